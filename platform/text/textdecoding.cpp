#include "textdecoding.h"

#include "copiedentries.h"
#include "exception.h"

#include <algorithm>
#include <bit>
#include <QMutex>
#include <QStringDecoder>
#include <QtEndian>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr std::size_t kReadBlock = 256u << 10; // fits the cache beside what it decodes into
constexpr std::size_t kSearchWindow = 64u << 10;

// Counts the lines of a text given in parts, as LineDecoder cuts them: every CR, LF or NUL ends a
// line, the LF of a CR LF excepted, and text after the last line end makes a last line.
class LineCounter
{
public:
    // Single bytes: the ANSI code sets with a byte table and UTF-8, whose line ends are bytes of
    // their own that no sequence holds.
    void bytes(const unsigned char *p, std::size_t size)
    {
        std::size_t i = 0;
#if defined(__SSE2__)
        for (; size - i >= 16; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            chunk(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0A)))),
                  unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D)))),
                  unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))), 16);
        }
#endif
        for (; i < size; ++i)
            unit(p[i]);
    }

    // Whole UTF-16 code units, two bytes each, low byte first unless BigEndian.
    template <bool BigEndian> void units(const unsigned char *p, std::size_t count)
    {
        std::size_t i = 0;
#if defined(__SSE2__)
        for (; count - i >= 8; i += 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * i));
            if constexpr (BigEndian)
                v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
            const auto mask = [&v](short unit) {
                const __m128i equal = _mm_cmpeq_epi16(v, _mm_set1_epi16(unit));
                return unsigned(_mm_movemask_epi8(_mm_packs_epi16(equal, _mm_setzero_si128())));
            };
            chunk(mask(0x0A), mask(0x0D), mask(0), 8);
        }
#endif
        for (; i < count; ++i)
            unit(BigEndian ? qFromBigEndian<quint16>(p + 2 * i) : qFromLittleEndian<quint16>(p + 2 * i));
    }

    [[nodiscard]] std::uint64_t lines() const noexcept
    {
        return m_lines + (m_open ? 1 : 0);
    }
    [[nodiscard]] std::uint64_t lineEnds() const noexcept
    {
        return m_lineEnds;
    }

private:
    // `width` units whose line feeds, carriage returns and NULs are the bits of the masks.
    void chunk(unsigned lf, unsigned cr, unsigned nul, int width)
    {
        const unsigned ends = lf | cr | nul;
        const unsigned pairedLF = lf & ((cr << 1) | (m_afterCR ? 1u : 0u));
        m_lineEnds += unsigned(std::popcount(ends));
        m_lines += unsigned(std::popcount(ends) - std::popcount(pairedLF));
        m_afterCR = (cr >> (width - 1)) & 1u;
        m_open = !((ends >> (width - 1)) & 1u);
    }
    void unit(unsigned u)
    {
        if (u == 0x0A || u == 0x0D || u == 0) {
            ++m_lineEnds;
            if (!(u == 0x0A && m_afterCR))
                ++m_lines;
            m_afterCR = u == 0x0D;
            m_open = false;
        } else {
            m_afterCR = false;
            m_open = true;
        }
    }

    std::uint64_t m_lines = 0; // lines ended so far
    std::uint64_t m_lineEnds = 0;
    bool m_afterCR = false;
    bool m_open = false; // text after the last line end
};

// Cuts text already decoded, line ends included, into lines: calls line(offset, length).
template <typename Line> void forEachLineIn(const char16_t *s, std::size_t size, Line &&line)
{
    std::size_t start = 0;
    bool afterCR = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t u = s[i];
        if (u != 0x0A && u != 0x0D && u != 0) {
            afterCR = false;
            continue;
        }
        if (!(u == 0x0A && afterCR))
            line(start, i - start);
        afterCR = u == 0x0D;
        start = i + 1;
    }
    if (start < size)
        line(start, size - start);
}

// Writes each line as a span of its list, in the places counted for it; counts what it was given,
// so that a file that changed since it was counted is noticed.
class SpanSink : public LineDecoder::Sink
{
public:
    SpanSink(EntryList &list, std::uint16_t buffer, std::uint64_t first, std::uint64_t count)
        : m_list(list), m_buffer(buffer), m_next(first), m_end(first + count)
    {
    }
    void line(const char16_t *, std::size_t offset, std::size_t length) override
    {
        if (m_next < m_end)
            m_list.setSpan(qsizetype(m_next), m_buffer, offset, std::uint32_t(length));
        ++m_next;
    }
    [[nodiscard]] bool filledItsPlaces() const noexcept { return m_next == m_end; }

private:
    EntryList &m_list;
    std::uint16_t m_buffer;
    std::uint64_t m_next;
    std::uint64_t m_end;
};

// Hands each line to the keeper, with the list of what this piece keeps.
class KeeperSink : public LineDecoder::Sink
{
public:
    KeeperSink(LineKeeper &keeper, CopiedEntries &kept) : m_keeper(keeper), m_kept(kept) {}
    void line(const char16_t *units, std::size_t offset, std::size_t length) override
    {
        ++m_lines;
        m_keeper.keep(QStringView(units + offset, qsizetype(length)), m_kept);
    }
    [[nodiscard]] std::uint64_t lines() const noexcept { return m_lines; }

private:
    LineKeeper &m_keeper;
    CopiedEntries &m_kept;
    std::uint64_t m_lines = 0;
};

} // namespace

// What a thread needs to take a piece: a block to read into and, for a one-pass read, a scratch
// buffer to decode into. Kept for the next piece, so that fresh memory is touched once per thread.
class TextDecoding::Workspaces
{
public:
    struct Workspace
    {
        std::vector<char> block;
        std::unique_ptr<TextBuffer> scratch;
    };

    [[nodiscard]] std::unique_ptr<Workspace> take()
    {
        const QMutexLocker locker(&m_lock);
        if (m_free.empty())
            return std::make_unique<Workspace>();
        std::unique_ptr<Workspace> workspace = std::move(m_free.back());
        m_free.pop_back();
        return workspace;
    }
    void give(std::unique_ptr<Workspace> workspace)
    {
        const QMutexLocker locker(&m_lock);
        m_free.push_back(std::move(workspace));
    }
    // Gives the memory back to the system, one workspace a thread: unmapping costs as much as the
    // first touch did, and should not fall on one thread alone.
    ~Workspaces()
    {
        parallelFor(m_free.size(), [this](std::size_t i) { m_free[i].reset(); });
    }

private:
    QMutex m_lock;
    std::vector<std::unique_ptr<Workspace>> m_free;
};

TextDecoding::TextDecoding(const ByteSource &source) : m_source(source)
{
    unsigned char head[3] = {};
    const std::size_t got = source.read(0, reinterpret_cast<char *>(head), sizeof head);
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
        if (!TextEncoding::ansiIsUtf8()) {
            m_table = TextEncoding::ansiByteTable();
            m_input = LineDecoder::Input::SingleByte;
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
        if (got < unit)
            break;
        for (std::size_t i = 0; i + unit <= got; i += unit) {
            if (isLineFeedAt(window.data() + i))
                return at + i + unit;
        }
        at += got - got % unit;
    }
    return 0;
}

// Piece boundaries from the first byte after the mark to the end of the file, each at a line
// start; pieces without a line feed of their own merge with the one before.
std::vector<std::uint64_t> TextDecoding::pieceBounds(std::size_t pieces) const
{
    const std::uint64_t end = m_source.size();
    const std::uint64_t unit = unitBytes();
    const std::uint64_t units = (end - m_start) / unit;
    std::vector<std::uint64_t> nominal(pieces + 1);
    for (std::size_t i = 0; i < pieces; ++i)
        nominal[i] = m_start + units * i / pieces * unit;
    nominal[pieces] = end;
    // Each search starts one unit early, so that a line feed just before the nominal place counts.
    std::vector<std::uint64_t> found(pieces + 1, 0);
    parallelFor(pieces - 1, [&](std::size_t i) {
        const std::uint64_t from = std::max(nominal[i + 1], m_start + unit) - unit;
        found[i + 1] = lineStartAfter(from, nominal[i + 2]);
    });
    std::vector<std::uint64_t> bounds{m_start};
    for (std::size_t i = 1; i < pieces; ++i) {
        if (found[i] > bounds.back() && found[i] < end)
            bounds.push_back(found[i]);
    }
    bounds.push_back(end);
    return bounds;
}

template <typename Take>
void TextDecoding::readBlocks(std::uint64_t begin, std::uint64_t end, std::vector<char> &block,
                              Take &&take) const
{
    block.resize(std::size_t(std::min<std::uint64_t>(kReadBlock, end - begin)));
    for (std::uint64_t at = begin; at < end;) {
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(block.size(), end - at));
        const std::size_t got = m_source.read(at, block.data(), wanted);
        if (got == 0)
            break; // the file has shrunk meanwhile
        take(block.data(), got);
        at += got;
    }
}

TextDecoding::PieceCount TextDecoding::countPiece(std::uint64_t begin, std::uint64_t end,
                                                  std::vector<char> &block) const
{
    LineCounter counter;
    std::uint64_t bytes = 0;
    readBlocks(begin, end, block, [&](const char *data, std::size_t size) {
        const auto *p = reinterpret_cast<const unsigned char *>(data);
        // Blocks hold whole code units, but for an odd last byte, which the decoder drops.
        if (m_input == LineDecoder::Input::Utf16LE)
            counter.units<false>(p, size / 2);
        else if (m_input == LineDecoder::Input::Utf16BE)
            counter.units<true>(p, size / 2);
        else
            counter.bytes(p, size);
        bytes += size;
    });
    return PieceCount{counter.lines(), bytes / unitBytes() - counter.lineEnds()};
}

void TextDecoding::throwChanged() const
{
    throw EFOpenError(
        QStringLiteral("Impossible de lire le fichier \"%1\". Le fichier a changé pendant sa lecture")
            .arg(m_source.path()));
}

// A multi-byte code set: Qt's stateful decoder in blocks into one buffer, line ends included;
// then the lines are counted, and cut.
EntryList TextDecoding::linesThroughQt(qsizetype maxEntries) const
{
    QStringDecoder decoder(TextEncoding::ansiCodeSet().constData(),
                           QStringConverter::Flag::ConvertInitialBom);
    const std::uint64_t blocks = (m_source.size() - m_start + kReadBlock - 1) / kReadBlock;
    const std::size_t perBlock =
        std::max<std::size_t>(std::size_t(decoder.requiredSpace(qsizetype(kReadBlock))), 2 * kReadBlock) + 16;
    const std::size_t capacity = std::size_t(blocks) * perBlock;
    auto buffer = std::make_shared<TextBuffer>(capacity);
    std::size_t size = 0;
    std::vector<char> block;
    readBlocks(m_start, m_source.size(), block, [&](const char *data, std::size_t got) {
        const QString text = decoder.decode(QByteArrayView(data, qsizetype(got)));
        const auto units = std::size_t(text.size());
        if (size + units > capacity)
            throw std::length_error("decoder output larger than announced");
        buffer->prepare(size, units);
        std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), units, buffer->data() + size);
        size += units;
    });
    buffer->setSize(size);

    LineCounter counter;
    counter.units<Q_BYTE_ORDER == Q_BIG_ENDIAN>(reinterpret_cast<const unsigned char *>(buffer->data()),
                                                size);
    EntryList::checkCount(counter.lines(), maxEntries);
    EntryList lines;
    const std::uint16_t index = lines.addBuffer(buffer);
    lines.resizeForSpans(qsizetype(counter.lines()));
    qsizetype next = 0;
    forEachLineIn(buffer->data(), size, [&](std::size_t offset, std::size_t length) {
        EntryList::checkLength(length);
        lines.setSpan(next++, index, offset, std::uint32_t(length));
    });
    return lines;
}

EntryList TextDecoding::lines(const ParallelTuning &tuning, qsizetype maxEntries) const
{
    if (m_throughQt)
        return linesThroughQt(maxEntries);
    const std::uint64_t size = m_source.size() > m_start ? m_source.size() - m_start : 0;
    if (size == 0)
        return {};
    const std::vector<std::uint64_t> bounds = pieceBounds(parallelPieces(size, tuning));
    const std::size_t pieces = bounds.size() - 1;
    Workspaces workspaces;

    // First the lines are counted, so that a file with too many is refused before the memory for
    // them is taken, and each piece knows where its lines go.
    std::vector<PieceCount> counts(pieces);
    parallelFor(pieces, [&](std::size_t i) {
        auto workspace = workspaces.take();
        counts[i] = countPiece(bounds[i], bounds[i + 1], workspace->block);
        workspaces.give(std::move(workspace));
    });
    std::vector<std::uint64_t> firstLine(pieces + 1, 0);
    for (std::size_t i = 0; i < pieces; ++i)
        firstLine[i + 1] = firstLine[i] + counts[i].lines;
    EntryList::checkCount(firstLine[pieces], maxEntries);

    // Never more code units than bytes (UTF-8, one byte a unit) or than byte pairs (UTF-16).
    auto buffer = std::make_shared<TextBuffer>(std::size_t(size / unitBytes()));
    EntryList lines;
    const std::uint16_t bufferIndex = lines.addBuffer(buffer);
    lines.resizeForSpans(qsizetype(firstLine[pieces]));
    std::vector<std::size_t> decodedEnds(pieces, 0);
    std::vector<char> complete(pieces, 0);
    parallelFor(pieces, [&](std::size_t i) {
        auto workspace = workspaces.take();
        const std::size_t offset = std::size_t((bounds[i] - m_start) / unitBytes());
        buffer->prepare(offset, std::size_t(counts[i].units));
        lines.prepareSpans(qsizetype(firstLine[i]), qsizetype(counts[i].lines));
        SpanSink sink(lines, bufferIndex, firstLine[i], counts[i].lines);
        LineDecoder decoder(m_input, m_table, *buffer, offset, sink);
        readBlocks(bounds[i], bounds[i + 1], workspace->block,
                   [&](const char *data, std::size_t got) { decoder.feed(data, got); });
        decoder.finish();
        decodedEnds[i] = decoder.end();
        complete[i] = sink.filledItsPlaces();
        workspaces.give(std::move(workspace));
    });
    if (std::find(complete.begin(), complete.end(), 0) != complete.end())
        throwChanged();
    buffer->setSize(*std::max_element(decodedEnds.begin(), decodedEnds.end()));
    return lines;
}

std::optional<EntryList> TextDecoding::keptOfLines(const ParallelTuning &tuning, qsizetype maxLines,
                                                   qsizetype maxKept, const LineKeeper::Maker &keeper) const
{
    if (m_throughQt)
        throw std::logic_error("TextDecoding::keptOfLines: not in one pass for this code set");
    const std::uint64_t size = m_source.size() > m_start ? m_source.size() - m_start : 0;
    if (size == 0)
        return EntryList();
    const std::vector<std::uint64_t> bounds = pieceBounds(parallelPieces(size, tuning));
    const std::size_t pieces = bounds.size() - 1;
    Workspaces workspaces;
    std::vector<CopiedEntries> parts(pieces);
    std::vector<std::uint64_t> lineCounts(pieces, 0);
    const std::size_t unit = std::size_t(unitBytes());
    parallelFor(pieces, [&](std::size_t i) {
        auto workspace = workspaces.take();
        // Room for a block's code units, one more that a cut sequence may give, and a line under way.
        const std::size_t blockUnits = kReadBlock / unit + 2;
        if (!workspace->scratch) {
            workspace->scratch = std::make_unique<TextBuffer>(2 * blockUnits);
            workspace->scratch->prepare(0, workspace->scratch->capacity());
        }
        const std::unique_ptr<LineKeeper> pieceKeeper = keeper();
        KeeperSink sink(*pieceKeeper, parts[i]);
        LineDecoder decoder(m_input, m_table, *workspace->scratch, 0, sink);
        readBlocks(bounds[i], bounds[i + 1], workspace->block, [&](const char *data, std::size_t got) {
            // The lines handed out are done with: the one under way moves to the start.
            if (decoder.end() != decoder.unfinished())
                decoder.restartIn(*workspace->scratch);
            const std::size_t needed = decoder.unfinished() + got / unit + 2;
            if (needed > workspace->scratch->capacity()) {
                // A long line: a larger scratch buffer, which is kept while it is not too large.
                auto larger =
                    std::make_unique<TextBuffer>(std::max(needed, 2 * workspace->scratch->capacity()));
                larger->prepare(0, larger->capacity());
                decoder.restartIn(*larger);
                workspace->scratch = std::move(larger);
            }
            decoder.feed(data, got);
        });
        decoder.finish();
        lineCounts[i] = sink.lines();
        if (workspace->scratch->capacity() > 8 * blockUnits)
            workspace->scratch.reset();
        workspaces.give(std::move(workspace));
    });
    std::uint64_t lineCount = 0, keptCount = 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        lineCount += lineCounts[i];
        keptCount += std::uint64_t(parts[i].size());
    }
    EntryList::checkCount(lineCount, maxLines);
    if (keptCount > std::uint64_t(maxKept))
        return std::nullopt;
    return CopiedEntries::join(std::move(parts), maxKept);
}
