/*
 * Decides a file's encoding from its first bytes and turns the text after the mark into an
 * EntryList. For UTF-8, UTF-16 and single-byte ANSI code sets, lines() sizes one shared TextBuffer
 * from the byte count and splits the bytes at line starts with pieceBounds(). Parallel
 * decodePiece() calls then run a LineDecoder each into its own region of that buffer, and the
 * parts are concatenated in order. A multi-byte ANSI code set goes instead through
 * linesThroughQt(), one sequential pass of Qt's stateful decoder. The m_input, m_start, m_table
 * and m_throughQt chosen by the constructor steer every later call.
 */
#include "textdecoding.h"

#include <algorithm>
#include <QStringDecoder>
#include <stdexcept>

namespace {
constexpr std::size_t kReadBlock = 256u << 10; // fits the cache beside what it decodes into
// Bytes read at a time while looking for a line feed near a piece boundary.
constexpr std::size_t kSearchWindow = 64u << 10;
} // namespace

TextDecoding::TextDecoding(const ByteSource &source) : m_source(source)
{
    unsigned char head[3] = {};
    const std::size_t got = source.read(0, reinterpret_cast<char *>(head), sizeof head);
    // A file of one or two bytes cannot carry the UTF-8 mark; `got` guards each test, so bytes
    // that were not read are never compared.
    if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        m_encoding = TextEncoding::utf8();
        m_start = 3;
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        m_encoding = TextEncoding::utf16LE();
        m_input = LineDecoder::Input::Utf16LE;
        m_start = 2;
    } else if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        m_encoding = TextEncoding::utf16BE();
        m_input = LineDecoder::Input::Utf16BE;
        m_start = 2;
    } else {
        m_encoding = TextEncoding::ansi();
        // Where the ANSI code set is UTF-8, m_input keeps its Utf8 default, so a file without a
        // mark decodes as UTF-8 and not through Qt.
        if (!TextEncoding::ansiIsUtf8()) {
            m_table = TextEncoding::ansiByteTable();
            m_input = LineDecoder::Input::SingleByte;
            // A multi-byte code set has no byte table, so lines() hands it to linesThroughQt().
            m_throughQt = m_table == nullptr;
        }
    }
}

std::uint64_t TextDecoding::unitBytes() const noexcept
{
    return m_input == LineDecoder::Input::Utf16LE || m_input == LineDecoder::Input::Utf16BE ? 2 : 1;
}

bool TextDecoding::isLineFeedAt(const unsigned char *unit) const noexcept
{
    // Compared byte by byte at positions aligned on units: a line feed is 0A 00 in little-endian
    // and 00 0A in big-endian, so an 0A that is half of another unit is not taken.
    if (m_input == LineDecoder::Input::Utf16LE)
        return unit[0] == 0x0A && unit[1] == 0;
    if (m_input == LineDecoder::Input::Utf16BE)
        return unit[0] == 0 && unit[1] == 0x0A;
    return unit[0] == 0x0A;
}

// The position just after the first line feed that begins at or after `from` and ends by
// `limit`; zero when there is none.
std::uint64_t TextDecoding::lineStartAfter(std::uint64_t from, std::uint64_t limit) const
{
    const std::uint64_t unit = unitBytes();
    std::vector<unsigned char> window(kSearchWindow);
    for (std::uint64_t at = from; at + unit <= limit;) {
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(window.size(), limit - at));
        const std::size_t got = m_source.read(at, reinterpret_cast<char *>(window.data()), wanted);
        // Fewer bytes than one unit means the limit or the file's end has been reached.
        if (got < unit)
            break;
        for (std::size_t i = 0; i + unit <= got; i += unit) {
            if (isLineFeedAt(window.data() + i))
                return at + i + unit;
        }
        // Advances by whole units only, so an odd byte at the end of a window is read again at the
        // start of the next one and the scan stays aligned; with unit 2 and got 65535 it moves on
        // by 65534.
        at += got - got % unit;
    }
    // Zero cannot be a real answer, since a position just after a line feed is at least one unit.
    return 0;
}

// Piece boundaries from the first byte after the mark to the end of the file, each at a line
// start; pieces without a line feed of their own merge with the one before.
std::vector<std::uint64_t> TextDecoding::pieceBounds(std::size_t pieces) const
{
    const std::uint64_t end = m_source.size();
    const std::uint64_t unit = unitBytes();
    // Nominal places fall on whole units after the mark: with m_start 3, end 103, unit 1 and 4
    // pieces, units is 100 and they are 3, 28, 53, 78, then 103.
    const std::uint64_t units = (end - m_start) / unit;
    std::vector<std::uint64_t> nominal(pieces + 1);
    for (std::size_t i = 0; i < pieces; ++i)
        nominal[i] = m_start + units * i / pieces * unit;
    nominal[pieces] = end;
    // Each search starts one unit early, so that a line feed just before the nominal place counts.
    std::vector<std::uint64_t> found(pieces + 1, 0);
    // One search per inner boundary, run in parallel; each looks no further than the next nominal
    // place.
    parallelFor(pieces - 1, [&](std::size_t i) {
        // The max keeps `from` at or after m_start when a nominal place is m_start itself, as in a
        // tiny file: with m_start 3 and unit 1 it gives 3, not 2.
        const std::uint64_t from = std::max(nominal[i + 1], m_start + unit) - unit;
        found[i + 1] = lineStartAfter(from, nominal[i + 2]);
    });
    std::vector<std::uint64_t> bounds{m_start};
    for (std::size_t i = 1; i < pieces; ++i) {
        // A search that found nothing (zero), repeated the previous boundary or reached the end is
        // dropped, merging its piece into the one before: found 0, 60, 60 gives bounds 3, 60, 103.
        if (found[i] > bounds.back() && found[i] < end)
            bounds.push_back(found[i]);
    }
    bounds.push_back(end);
    return bounds;
}

void TextDecoding::decodePiece(const std::shared_ptr<TextBuffer> &buffer, std::uint64_t begin,
                               std::uint64_t end, EntryList &lines, std::size_t &decodedEnd) const
{
    // The buffer has one unit per byte or byte pair, and a piece decodes into no more units than
    // it has, so pieces writing from their own offsets never overlap.
    const std::size_t offset = std::size_t((begin - m_start) / unitBytes());
    LineDecoder decoder(m_input, m_table, *buffer, offset, lines, lines.addBuffer(buffer));
    std::vector<char> block(std::size_t(std::min<std::uint64_t>(kReadBlock, end - begin)));
    for (std::uint64_t at = begin; at < end;) {
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(block.size(), end - at));
        const std::size_t got = m_source.read(at, block.data(), wanted);
        if (got == 0)
            break; // the file has shrunk meanwhile
        decoder.feed(block.data(), got);
        at += got;
    }
    decoder.finish();
    // The unit just after this piece's output, which may fall short of the next piece's offset.
    decodedEnd = decoder.end();
}

// A multi-byte code set: Qt's stateful decoder in blocks, its output cut into lines.
EntryList TextDecoding::linesThroughQt() const
{
    // ConvertInitialBom keeps a leading U+FEFF as a character instead of dropping it.
    QStringDecoder decoder(TextEncoding::ansiCodeSet().constData(),
                           QStringConverter::Flag::ConvertInitialBom);
    // Blocks rounded up: 600 KiB after the mark gives 3 blocks of 256 KiB.
    const std::uint64_t blocks = (m_source.size() - m_start + kReadBlock - 1) / kReadBlock;
    const std::size_t perBlock =
        std::max<std::size_t>(std::size_t(decoder.requiredSpace(qsizetype(kReadBlock))), 2 * kReadBlock) + 16;
    // Each block gets the larger of Qt's announced space and two units per byte, plus 16.
    const std::size_t capacity = std::size_t(blocks) * perBlock;
    auto buffer = std::make_shared<TextBuffer>(capacity);
    EntryList lines;
    LineDecoder lineDecoder(LineDecoder::Input::Utf16LE, nullptr, *buffer, 0, lines, lines.addBuffer(buffer));
    std::vector<char> block(kReadBlock);
    for (std::uint64_t at = m_start; at < m_source.size();) {
        const std::size_t got = m_source.read(at, block.data(), block.size());
        if (got == 0)
            break;
        const QString text = decoder.decode(QByteArrayView(block.data(), qsizetype(got)));
        // Stops with std::length_error before the decoder's output could pass the end of the
        // buffer.
        if (lineDecoder.end() + std::size_t(text.size()) > capacity)
            throw std::length_error("decoder output larger than announced");
        lineDecoder.feedUnits(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
        at += got;
    }
    lineDecoder.finish();
    buffer->setSize(lineDecoder.end());
    return lines;
}

EntryList TextDecoding::lines(const ParallelTuning &tuning) const
{
    if (m_throughQt)
        return linesThroughQt();
    // A file no longer than its mark has no lines.
    const std::uint64_t size = m_source.size() > m_start ? m_source.size() - m_start : 0;
    if (size == 0)
        return {};
    // Never more code units than bytes (UTF-8, one byte a unit) or than byte pairs (UTF-16).
    auto buffer = std::make_shared<TextBuffer>(std::size_t(size / unitBytes()));
    const std::vector<std::uint64_t> bounds = pieceBounds(parallelPieces(size, tuning));
    const std::size_t pieces = bounds.size() - 1;
    std::vector<EntryList> parts(pieces);
    std::vector<std::size_t> decodedEnds(pieces, 0);
    parallelFor(pieces, [&](std::size_t i) {
        decodePiece(buffer, bounds[i], bounds[i + 1], parts[i], decodedEnds[i]);
    });
    // The buffer's used size is the furthest end any piece reached.
    buffer->setSize(*std::max_element(decodedEnds.begin(), decodedEnds.end()));
    // Parts are concatenated in piece order, which is the order of the lines in the file.
    return EntryList::concatenate(std::move(parts));
}
