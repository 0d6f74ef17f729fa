// Fuzzes the text load of a file from its raw bytes: every byte-order mark, odd lengths, invalid
// UTF-8, lone surrogates, NULs and every kind of line end, under four ANSI code sets.
//
// Input: the first byte chooses the ANSI code set (its low two bits) and the piece size of the
// parallel load (the other six); the remaining bytes are the file.
//
// Properties:
// - the load gives what a decoder written here from the rule gives: the mark's encoding, else
//   the ANSI code set; UTF-8 with one U+FFFD for each maximal invalid part, UTF-16 as it stands
//   with an odd last byte dropped, an ANSI code set through Qt's own decoder; the text cut into
//   lines at CR, LF, CR LF and NUL. So no entry holds CR, LF or NUL;
// - the parallel load, in pieces of a few bytes, gives exactly the serial one, and so does the
//   line decoder fed the bytes a few at a time, as a large file is read in blocks;
// - the addresses read in one pass, serially and in pieces, are exactly what the extraction keeps
//   of the loaded lines; a limit one below the lines refuses them as the load does, and a limit
//   one below the tokens gives none;
// - saving the entries in the kept encoding and loading that file gives the same entries wherever
//   the encoding holds them: always for UTF-8 and UTF-16 (U+FFFD reads back as itself), for a
//   single-byte ANSI code set when every character has its own byte, and for a multi-byte one a
//   second round trip changes nothing more. Saved bytes that happen to begin with a byte-order
//   mark are read in that mark's encoding, as any such file is, and are left out.
#include "addressextraction.h"
#include "addressreading.h"
#include "exception.h"
#include "fuzzsupport.h"
#include "linedecoder.h"
#include "referencetext.h"
#include "textfile.h"
#include "textfixtures.h"

#include <algorithm>
#include <array>
#include <memory>
#include <QStringDecoder>

namespace {

constexpr std::array<const char *, 4> kAnsiCodeSets{"windows-1252", "UTF-8", "GB18030", "KOI8-R"};

struct Expected
{
    QStringList lines;
    TextEncoding encoding;
};

Expected expectedLoad(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {referenceLines(referenceDecodeUtf8(bytes.sliced(3))), TextEncoding::utf8()};
    if (bytes.startsWith("\xFF\xFE"))
        return {referenceLines(referenceDecodeUtf16(bytes.sliced(2), false)), TextEncoding::utf16LE()};
    if (bytes.startsWith("\xFE\xFF"))
        return {referenceLines(referenceDecodeUtf16(bytes.sliced(2), true)), TextEncoding::utf16BE()};
    if (TextEncoding::ansiIsUtf8())
        return {referenceLines(referenceDecodeUtf8(bytes)), TextEncoding::ansi()};
    QStringDecoder decoder(TextEncoding::ansiCodeSet().constData(),
                           QStringConverter::Flag::ConvertInitialBom);
    return {referenceLines(QString(decoder.decode(bytes))), TextEncoding::ansi()};
}

// The line decoder fed a few bytes at a time, as a large file is read in blocks: a sequence, a
// code unit or a CR LF cut between two blocks must give what one pass gives. A multi-byte ANSI
// code set goes through Qt's decoder instead and is left out.
void checkDecodedInChunks(QByteArrayView bytes, const Expected &expected, std::size_t chunk)
{
    LineDecoder::Input input = LineDecoder::Input::Utf8;
    qsizetype start = 0;
    if (expected.encoding == TextEncoding::utf8()) {
        start = 3;
    } else if (expected.encoding == TextEncoding::utf16LE() || expected.encoding == TextEncoding::utf16BE()) {
        input = expected.encoding == TextEncoding::utf16LE() ? LineDecoder::Input::Utf16LE
                                                             : LineDecoder::Input::Utf16BE;
        start = 2;
    } else if (!TextEncoding::ansiIsUtf8()) {
        if (!TextEncoding::ansiByteTable())
            return;
        input = LineDecoder::Input::SingleByte;
    }
    const QByteArrayView text = bytes.sliced(start);
    const std::size_t unitBytes = start == 2 ? 2 : 1;
    if (std::size_t(text.size()) < unitBytes)
        return;
    // As large as the load makes it: one code unit for each byte, or for each pair of bytes.
    auto buffer = std::make_shared<TextBuffer>(std::size_t(text.size()) / unitBytes);
    EntryList lines;
    LineDecoder decoder(input, TextEncoding::ansiByteTable(), *buffer, 0, lines, lines.addBuffer(buffer));
    for (qsizetype at = 0; at < text.size(); at += qsizetype(chunk))
        decoder.feed(text.data() + at, std::size_t(std::min(qsizetype(chunk), text.size() - at)));
    decoder.finish();
    FUZZ_CHECK(decoder.end() <= buffer->capacity());
    buffer->setSize(decoder.end());
    FUZZ_CHECK_EQUAL(toStringList(lines), expected.lines);
}

// Saves the lines in the encoding and loads them again; nothing when the saved file begins with
// a byte-order mark that the lines' encoding did not put there.
std::optional<TextFile::Content> roundTrip(const QStringList &lines, TextEncoding encoding)
{
    const QString path = fuzzFilePath(QStringLiteral("saved.txt"));
    TextFile::save(path, toEntryList(lines), encoding);
    if (encoding.byteOrderMark().isEmpty() && startsWithByteOrderMark(readFileBytes(path)))
        return std::nullopt;
    return TextFile::load(path, kSerialTuning);
}

void checkRoundTrip(const QStringList &lines, TextEncoding encoding)
{
    const TextEncoding reloadedEncoding = encoding.isUtf8() ? TextEncoding::utf8() : encoding;
    const bool singleByteAnsi = encoding == TextEncoding::ansi() && TextEncoding::ansiByteTable();
    if (encoding == TextEncoding::ansi() && !encoding.isUtf8() && !singleByteAnsi) {
        // A multi-byte code set: whatever the first save replaced stays as it then was.
        const auto once = roundTrip(lines, encoding);
        if (!once)
            return;
        const QStringList first = toStringList(once->lines);
        const auto twice = roundTrip(first, encoding);
        if (twice)
            FUZZ_CHECK_EQUAL(toStringList(twice->lines), first);
        return;
    }
    if (singleByteAnsi && !ansiHasEveryUnit(lines))
        return;
    const auto reloaded = roundTrip(lines, encoding);
    if (!reloaded)
        return;
    FUZZ_CHECK(reloaded->encoding == reloadedEncoding);
    FUZZ_CHECK_EQUAL(toStringList(reloaded->lines), lines);
}

void checkAddressesInOnePass(const QString &path, const EntryList &lines, std::size_t pieceSize)
{
    const TextFile::Reader reader(path);
    if (!reader.readsInOnePass())
        return; // a multi-byte ANSI code set: the window loads, then extracts
    const QStringList expected = toStringList(extractAddresses(lines, kSerialTuning));
    for (const ParallelTuning &tuning : {kSerialTuning, smallPiecesTuning(pieceSize)}) {
        const std::optional<EntryList> found = readAddresses(reader, tuning);
        FUZZ_CHECK(found.has_value());
        FUZZ_CHECK_EQUAL(toStringList(*found), expected);
    }
    if (!lines.isEmpty()) {
        bool refused = false;
        try {
            (void)readAddresses(reader, kSerialTuning, lines.size() - 1);
        } catch (const EListCapacityError &) {
            refused = true;
        }
        FUZZ_CHECK(refused);
    }
    if (!expected.isEmpty())
        FUZZ_CHECK(!readAddresses(reader, smallPiecesTuning(pieceSize), EntryList::kMaxEntries,
                                  expected.size() - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    useAnsiCodeSet(kAnsiCodeSets[data[0] & 3]);
    const std::size_t pieceSize = 1 + (data[0] >> 2);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString path = fuzzFilePath(QStringLiteral("load.txt"));
    writeFileBytes(path, bytes);

    const Expected expected = expectedLoad(bytes);
    const TextFile::Content serial = TextFile::load(path, kSerialTuning);
    const QStringList lines = toStringList(serial.lines);
    FUZZ_CHECK(serial.encoding == expected.encoding);
    FUZZ_CHECK_EQUAL(lines, expected.lines);
    for (const QString &line : lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)));

    const TextFile::Content parallel = TextFile::load(path, smallPiecesTuning(pieceSize));
    FUZZ_CHECK(parallel.encoding == serial.encoding);
    FUZZ_CHECK_EQUAL(toStringList(parallel.lines), lines);

    checkDecodedInChunks(bytes, expected, pieceSize);
    checkAddressesInOnePass(path, serial.lines, pieceSize);

    // One entry over the limit is refused as a whole.
    if (!lines.isEmpty()) {
        bool refused = false;
        try {
            (void)TextFile::load(path, kSerialTuning, lines.size() - 1);
        } catch (const EListCapacityError &) {
            refused = true;
        }
        FUZZ_CHECK(refused);
    }

    checkRoundTrip(lines, serial.encoding);
    return 0;
}
