// Fuzzes the save of a list and its load back: entries of any UTF-16 code units but CR, LF and
// NUL, in every encoding a list can keep. No character is ever turned into another.
//
// Input: the first byte chooses the encoding (its low three bits: UTF-8, UTF-16 LE, UTF-16 BE,
// or the ANSI code set windows-1252, UTF-8, KOI8-R or GB18030); the remaining bytes, as UTF-16
// code units low byte first, are the entries, cut at every CR, LF and NUL.
//
// Properties:
// - the save writes the kept encoding when the whole text reads back from it as itself, else UTF-8
//   when the text holds no stray surrogate, else UTF-16 little-endian, and says which it wrote;
// - the file holds exactly that encoding's byte-order mark, then every entry and CR LF: UTF-16
//   code units as they stand, UTF-8 by the reference encoder, an ANSI code set as Qt's own
//   encoder writes the whole text;
// - loading the file gives that encoding and exactly the same entries, in every encoding and
//   ANSI code set, multi-byte ones included (unless the bytes of an ANSI code set happen to begin
//   with a byte-order mark, which a load then follows, as for any file).
#include "fuzzsupport.h"
#include "referencetext.h"
#include "textfile.h"
#include "textfixtures.h"

#include <QStringDecoder>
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

bool hasStraySurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

TextEncoding expectedEncoding(const QString &text, TextEncoding kept)
{
    if (kept == TextEncoding::utf16LE() || kept == TextEncoding::utf16BE())
        return kept;
    if (!kept.isUtf8()) {
        const QByteArray codeSet = TextEncoding::ansiCodeSet();
        QStringEncoder encoder(codeSet.constData());
        QStringDecoder decoder(codeSet.constData());
        if (QString(decoder.decode(QByteArray(encoder.encode(text)))) == text)
            return kept;
    }
    if (!hasStraySurrogate(text))
        return kept.isUtf8() ? kept : TextEncoding::utf8();
    return TextEncoding::utf16LE();
}

QByteArray expectedBytes(const QString &text, TextEncoding encoding)
{
    QByteArray bytes = encoding.byteOrderMark();
    if (encoding.isUtf8())
        bytes += referenceEncodeUtf8(text);
    else if (encoding == TextEncoding::utf16LE() || encoding == TextEncoding::utf16BE())
        bytes += referenceEncodeUtf16(text, encoding == TextEncoding::utf16BE());
    else
        bytes += QByteArray(QStringEncoder(TextEncoding::ansiCodeSet().constData()).encode(text));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Choice &choice = kChoices[data[0] & 7];
    useAnsiCodeSet(choice.ansiCodeSet);
    const QStringList entries =
        size > 1 ? piecesBetween(textFromUtf16LE(data + 1, size - 1), QStringView(u"\r\n\0", 3))
                 : QStringList();
    const QString text =
        entries.isEmpty() ? QString() : entries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");

    const QString path = fuzzFilePath(QStringLiteral("saved.txt"));
    const TextEncoding written = TextFile::save(path, toEntryList(entries), choice.encoding);
    const TextEncoding expected = expectedEncoding(text, choice.encoding);
    FUZZ_CHECK_EQUAL(int(written.kind()), int(expected.kind()));
    const QByteArray bytes = readFileBytes(path);
    FUZZ_CHECK_EQUAL(bytes, expectedBytes(text, written));

    if (written.byteOrderMark().isEmpty() && startsWithByteOrderMark(bytes))
        return 0;
    const TextFile::Content loaded = TextFile::load(path, kSerialTuning);
    FUZZ_CHECK(loaded.encoding == (written.isUtf8() ? TextEncoding::utf8() : written));
    FUZZ_CHECK_EQUAL(toStringList(loaded.lines), entries);
    return 0;
}
