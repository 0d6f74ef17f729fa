// Fuzzes the save of a list and its load back: entries of any UTF-16 code units but CR, LF and
// NUL, in every encoding a list can keep.
//
// Input: the first byte chooses the encoding (its low three bits: UTF-8, UTF-16 LE, UTF-16 BE,
// or the ANSI code set windows-1252, UTF-8, KOI8-R or GB18030); the remaining bytes, as UTF-16
// code units low byte first, are the entries, cut at every CR, LF and NUL.
//
// Properties:
// - the file holds exactly the encoding's byte-order mark, then every entry and CR LF: UTF-16
//   code units as they stand, UTF-8 with a stray surrogate as U+FFFD, an ANSI code set as Qt's
//   own encoder writes the whole text;
// - loading the file gives the mark's encoding and the same entries: exactly in UTF-16, with each
//   stray surrogate read as U+FFFD in UTF-8, and in a single-byte ANSI code set when every
//   character has its own byte (and the file does not happen to begin with a byte-order mark).
#include "fuzzsupport.h"
#include "referencetext.h"
#include "textfile.h"
#include "textfixtures.h"

#include <QStringEncoder>

namespace {

struct Choice
{
    TextEncoding encoding;
    const char *ansiCodeSet;
};

const Choice kChoices[8] = {
    {TextEncoding::utf8(), "windows-1252"},    {TextEncoding::utf16LE(), "windows-1252"},
    {TextEncoding::utf16BE(), "windows-1252"}, {TextEncoding::ansi(), "windows-1252"},
    {TextEncoding::ansi(), "UTF-8"},           {TextEncoding::ansi(), "KOI8-R"},
    {TextEncoding::ansi(), "GB18030"},         {TextEncoding::utf8(), "GB18030"},
};

QByteArray expectedBytes(const QStringList &entries, TextEncoding encoding)
{
    QByteArray bytes = encoding.byteOrderMark();
    const QString text =
        entries.isEmpty() ? QString() : entries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (encoding.isUtf8())
        bytes += referenceEncodeUtf8(text);
    else if (encoding == TextEncoding::utf16LE() || encoding == TextEncoding::utf16BE())
        bytes += referenceEncodeUtf16(text, encoding == TextEncoding::utf16BE());
    else
        bytes += QByteArray(QStringEncoder(TextEncoding::ansiCodeSet().constData()).encode(text));
    return bytes;
}

QString withStraySurrogatesReplaced(QStringView text)
{
    QString result = text.toString();
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result[i].isHighSurrogate() && i + 1 < result.size() && result[i + 1].isLowSurrogate())
            ++i;
        else if (result[i].isSurrogate())
            result[i] = QChar(QChar::ReplacementCharacter);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Choice &choice = kChoices[data[0] & 7];
    useAnsiCodeSet(choice.ansiCodeSet);
    const TextEncoding encoding = choice.encoding;
    const QStringList entries =
        size > 1 ? piecesBetween(textFromUtf16LE(data + 1, size - 1), QStringView(u"\r\n\0", 3))
                 : QStringList();

    const QString path = fuzzFilePath(QStringLiteral("saved.txt"));
    TextFile::save(path, toEntryList(entries), encoding);
    const QByteArray bytes = readFileBytes(path);
    FUZZ_CHECK_EQUAL(bytes, expectedBytes(entries, encoding));

    const bool singleByteAnsi = encoding == TextEncoding::ansi() && TextEncoding::ansiByteTable();
    QStringList expected = entries;
    if (encoding.isUtf8()) {
        for (QString &entry : expected)
            entry = withStraySurrogatesReplaced(entry);
    } else if (encoding == TextEncoding::ansi()) {
        if (!singleByteAnsi || !ansiHasEveryUnit(entries) || startsWithByteOrderMark(bytes))
            return 0;
    }
    const TextFile::Content loaded = TextFile::load(path, kSerialTuning);
    FUZZ_CHECK(loaded.encoding == (encoding.isUtf8() ? TextEncoding::utf8() : encoding));
    FUZZ_CHECK_EQUAL(toStringList(loaded.lines), expected);
    return 0;
}
