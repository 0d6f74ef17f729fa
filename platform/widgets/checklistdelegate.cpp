#include "checklistdelegate.h"

#include "checklistmodel.h"
#include "parallelfor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <functional>
#include <QFontMetricsF>
#include <vector>

namespace {

// How much wider than the sum of its characters' advances a text may be drawn, where those add up:
// kerning mostly draws a text narrower (by a tenth in "AVAVAV"), and rounding may add a pixel.
constexpr double kStrayPixels = 2;
// Rows kept per piece as candidates for the widest, and rows whose characters do not add up that
// are measured as drawn at the most.
constexpr std::size_t kCandidatesPerPiece = 8;
constexpr std::size_t kMostMeasured = 256;
// The widest texts measured are drawn by the delegate, which may round them otherwise: those
// within this of the widest, this many at the most.
constexpr double kRoundingPixels = 1;
constexpr int kMostDrawn = 8;

// Characters whose advances add up along a line: most of the Basic Multilingual Plane's letters,
// digits, punctuation and symbols, CJK included; not controls (a tab goes to the next stop),
// combining marks, surrogates, nor the scripts whose letters join or reorder.
bool addsUp(char16_t unit)
{
    if (unit < 0x20)
        return false;
    if (unit < 0x300)
        return true;
    if (unit < 0x370)
        return false; // combining diacritical marks
    if (unit < 0x590)
        return (unit < 0x483 || unit > 0x489); // Greek, Cyrillic (but its combining marks), Armenian
    if (unit < 0x1E00)
        return false; // Hebrew, Arabic, the Indic scripts, ...
    if (unit < 0x2DFF)
        return !(unit >= 0x20D0 && unit <= 0x20FF); // Latin and Greek extended, punctuation, symbols
    if (unit >= 0x3000 && unit < 0xA000)
        return !(unit >= 0x302A && unit <= 0x302F) && !(unit >= 0x3099 && unit <= 0x309A); // CJK
    if (unit >= 0xAC00 && unit < 0xD7A4)
        return true; // Hangul syllables
    if (unit >= 0xF900 && unit < 0xFB00)
        return true;
    return unit >= 0xFF01 && unit < 0xFFEF; // full-width forms
}

// The advance of every character in 64ths of a pixel, where known; negative where not yet looked
// up. Whole numbers add up without the latency of floating point.
class Advances
{
public:
    static constexpr double kUnit = 64;

    explicit Advances(const QFont &font) : m_metrics(font), m_table(0x10000, -1)
    {
        for (char16_t unit = 0x20; unit < 0x100; ++unit)
            lookUp(unit);
    }
    [[nodiscard]] std::int32_t at(char16_t unit) const { return m_table[unit]; }
    [[nodiscard]] const std::int32_t *table() const { return m_table.data(); }
    // The widest of the characters from U+0020 to `last`.
    [[nodiscard]] std::int32_t widestUpTo(char16_t last) const
    {
        return *std::max_element(m_table.begin() + 0x20, m_table.begin() + last + 1);
    }
    // The widest of the narrow characters (see Shape).
    [[nodiscard]] std::int32_t widestNarrow() const
    {
        std::int32_t widest = 0;
        for (char16_t unit = 0x20; unit < 0x80; ++unit) {
            if (isNarrow(unit))
                widest = std::max(widest, m_table[unit]);
        }
        return widest;
    }
    // Lower-case letters but m and w, digits, hyphen, full stop, solidus and low line: what most of
    // an address is made of, and narrower than the rest in every usual font.
    [[nodiscard]] static bool isNarrow(char16_t unit)
    {
        return (unit >= u'a' && unit <= u'z' && unit != u'm' && unit != u'w') ||
               (unit >= u'-' && unit <= u'9') || unit == u'_';
    }
    void lookUp(char16_t unit)
    {
        m_table[unit] = std::int32_t(std::lround(m_metrics.horizontalAdvance(QChar(unit)) * kUnit));
    }
    [[nodiscard]] double text(QStringView text) const { return m_metrics.horizontalAdvance(text.toString()); }
    [[nodiscard]] double widest() const { return m_metrics.maxWidth(); }

private:
    QFontMetricsF m_metrics;
    std::vector<std::int32_t> m_table;
};

struct Candidate
{
    std::int64_t
        estimate; // the sum of the advances in 64ths of a pixel, or the length of a row measured as drawn
    int row;
    friend bool operator>(const Candidate &a, const Candidate &b) { return a.estimate > b.estimate; }
};

// The largest few, kept in a min-heap.
class Largest
{
public:
    explicit Largest(std::size_t count) : m_count(count) {}
    void offer(std::int64_t estimate, int row)
    {
        if (full() && estimate <= m_heap.front().estimate)
            return;
        m_heap.push_back({estimate, row});
        std::push_heap(m_heap.begin(), m_heap.end(), std::greater<>());
        if (m_heap.size() > m_count) {
            std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<>());
            m_heap.pop_back();
        }
    }
    [[nodiscard]] bool full() const { return m_heap.size() == m_count; }
    // Every row offered and not kept is no larger than this.
    [[nodiscard]] std::int64_t leftOutBound() const { return full() ? m_heap.front().estimate : 0; }
    [[nodiscard]] std::vector<Candidate> largestFirst() const
    {
        std::vector<Candidate> sorted = m_heap;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        return sorted;
    }

private:
    std::size_t m_count;
    std::vector<Candidate> m_heap;
};

// What one piece of the rows gives: the rows with the largest sums of advances, the longest rows
// whose characters do not add up, and the rows that hold a character not yet looked up.
struct Piece
{
    Largest summed{kCandidatesPerPiece};
    Largest drawn{kMostMeasured};
    std::size_t drawnCount = 0;
    std::vector<int> pending;
    std::vector<char16_t> unknown;
};

// What a text is made of, as far as its width goes: whether every unit lies from U+0020 to U+007F
// (ASCII) or to U+00FF (Latin-1), where the advances are known from the start, and how many of
// its units are narrow characters. Read sixteen units at a time.
struct Shape
{
    enum Kind
    {
        Ascii,
        Latin1,
        Other
    } kind = Other;
    qsizetype narrow = 0;
};

Shape shapeOf(const char16_t *units, qsizetype size)
{
    Shape shape;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The kind, from every unit or'ed together.
    const auto kindOf = [zero](__m128i above) {
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi16(above, 7), zero)) == 0xFFFF)
            return Shape::Ascii;
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi16(above, 8), zero)) == 0xFFFF)
            return Shape::Latin1;
        return Shape::Other;
    };
    if (size >= 8) {
        // Sixteen units at a time, narrowed to bytes: a unit past U+00FF becomes 0xFF or, past
        // U+7FFF, 0, which marks the text as holding a control; either way it is not Latin-1,
        // as `above` shows. A byte lies from `first` to `last` when, moved so that `first` is the
        // smallest signed byte, it is below the signed byte that follows `last`.
        const auto inRange = [](__m128i v, char first, char last) {
            return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(char(0x80 - first))),
                                  _mm_set1_epi8(char(0x80 + (last - first) + 1)));
        };
        __m128i below = zero, above = zero, narrow = zero, counts = zero;
        // The eight units at `lowAt` and the eight at `highAt`.
        const auto block = [&](qsizetype lowAt, qsizetype highAt) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + lowAt));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + highAt));
            above = _mm_or_si128(above, _mm_or_si128(low, high));
            const __m128i v = _mm_packus_epi16(low, high);
            below = _mm_or_si128(below, inRange(v, 0, 0x1F));
            const __m128i wide =
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('m')), _mm_cmpeq_epi8(v, _mm_set1_epi8('w')));
            return _mm_or_si128(
                _mm_or_si128(_mm_andnot_si128(wide, inRange(v, 'a', 'z')), inRange(v, '-', '9')),
                _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
        };
        // A narrow lane is -1: subtracting it counts one, up to 255 a lane before the counts are
        // added up.
        const auto addUp = [&] {
            narrow = _mm_add_epi64(narrow, _mm_sad_epu8(counts, zero));
            counts = zero;
        };
        qsizetype at = 0;
        for (int blocks = 0; size - at > 16; at += 16) {
            counts = _mm_sub_epi8(counts, block(at, at + 8));
            if (++blocks == 255) {
                addUp();
                blocks = 0;
            }
        }
        // The last block ends with the text: its last sixteen units or, in a text shorter than
        // that, its first and last eight. The lanes already counted are read again only.
        alignas(16) static const std::int8_t kCounted[32] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                                             0,  0,  0,  0,  0,  -1, -1, -1, -1, -1, -1,
                                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        const __m128i counted =
            size >= 16
                ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(kCounted + (size - at)))
                : _mm_unpacklo_epi64(_mm_set1_epi8(-1),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kCounted + size)));
        counts = _mm_sub_epi8(counts, _mm_and_si128(block(size >= 16 ? size - 16 : 0, size - 8), counted));
        addUp();
        if (_mm_movemask_epi8(below) != 0)
            return shape;
        shape.narrow = qsizetype(_mm_cvtsi128_si64(narrow)) +
                       qsizetype(_mm_cvtsi128_si64(_mm_unpackhi_epi64(narrow, narrow)));
        shape.kind = kindOf(above);
        return shape;
    }
#endif
    char16_t highest = 0;
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t unit = units[at];
        if (unit < 0x20)
            return shape;
        highest = std::max(highest, unit);
        shape.narrow += Advances::isNarrow(unit);
    }
    shape.kind = highest < 0x80 ? Shape::Ascii : highest < 0x100 ? Shape::Latin1 : Shape::Other;
    return shape;
}

// The sum of the advances of Latin-1 text, four chains at a time.
std::int64_t sumLatin1(const char16_t *units, qsizetype size, const std::int32_t *table)
{
    std::int64_t a = 0, b = 0, c = 0, d = 0;
    qsizetype at = 0;
    for (; size - at >= 4; at += 4) {
        a += table[units[at]];
        b += table[units[at + 1]];
        c += table[units[at + 2]];
        d += table[units[at + 3]];
    }
    for (; at < size; ++at)
        a += table[units[at]];
    return a + b + c + d;
}

// Each advance is rounded by up to half a 64th of a pixel: a sum is kept from falling short.
std::int64_t roundedUp(std::int64_t total, qsizetype size)
{
    return total + (size + 1) / 2;
}

double pixels(std::int64_t sum)
{
    return double(sum) / Advances::kUnit;
}

enum class Sum
{
    Known,
    Pending,
    Drawn
};

// Sums the advances of the text's characters; a character not looked up yet is noted in `piece`,
// where there is one, for later.
Sum sumAdvances(QStringView text, const Advances &advances, std::int64_t &sum, Piece *piece)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    std::int64_t total = 0;
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t unit = units[at];
        const std::int32_t advance = advances.at(unit);
        if (advance >= 0) {
            total += advance;
            continue;
        }
        if (!addsUp(unit) || !piece)
            return Sum::Drawn;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t other = units[i];
            if (advances.at(other) < 0 && addsUp(other))
                piece->unknown.push_back(other);
        }
        return Sum::Pending;
    }
    sum = roundedUp(total, size);
    return Sum::Known;
}

double strayBound(std::int64_t estimate)
{
    return pixels(estimate) + kStrayPixels;
}

} // namespace

int CheckListDelegate::widestRowWidth(const QStyleOptionViewItem &option, const CheckListModel &model) const
{
    const int rows = model.rowCount();
    if (rows == 0)
        return 0;
    const auto shown = [&model](int row) { return model.text(row).left(CheckListModel::kDisplayLimit); };
    Advances advances(option.font);

    const std::size_t pieces = parallelPieces(std::size_t(rows), ParallelTuning{65536, 16384});
    std::vector<Piece> parts(pieces);
    // Bounds from above on a text's sum, from its shape alone.
    const std::int64_t widestAscii = advances.widestUpTo(0x7F), widestLatin1 = advances.widestUpTo(0xFF);
    const std::int64_t widestNarrow = advances.widestNarrow();
    parallelFor(pieces, [&](std::size_t p) {
        // Filled apart and moved in at the end: neighbouring pieces share cache lines.
        Piece piece;
        const int first = int(std::size_t(rows) * p / pieces),
                  last = int(std::size_t(rows) * (p + 1) / pieces);
        for (int row = first; row < last; ++row) {
            const QStringView text = shown(row);
            const qsizetype size = text.size();
            const Shape shape = shapeOf(text.utf16(), size);
            if (shape.kind != Shape::Other) {
                // A text that cannot be among the widest so far is not summed.
                const std::int64_t bound =
                    shape.kind == Shape::Ascii
                        ? shape.narrow * widestNarrow + (size - shape.narrow) * widestAscii
                        : size * widestLatin1;
                if (piece.summed.full() && roundedUp(bound, size) <= piece.summed.leftOutBound())
                    continue;
                piece.summed.offer(roundedUp(sumLatin1(text.utf16(), size, advances.table()), size), row);
                continue;
            }
            std::int64_t sum = 0;
            switch (sumAdvances(text, advances, sum, &piece)) {
            case Sum::Known:
                piece.summed.offer(sum, row);
                break;
            case Sum::Pending:
                piece.pending.push_back(row);
                break;
            case Sum::Drawn:
                ++piece.drawnCount;
                piece.drawn.offer(shown(row).size(), row);
                break;
            }
        }
        parts[p] = std::move(piece);
    });

    // The characters not looked up yet, then the rows that held them; the pieces' candidates
    // together.
    for (const Piece &piece : parts) {
        for (const char16_t unit : piece.unknown) {
            if (advances.at(unit) < 0)
                advances.lookUp(unit);
        }
    }
    Largest summed(kCandidatesPerPiece * pieces + kCandidatesPerPiece);
    Largest drawn(kMostMeasured);
    std::size_t drawnCount = 0;
    std::int64_t leftOut = 0; // no row left out of the candidates sums more
    for (const Piece &piece : parts) {
        for (const Candidate &candidate : piece.summed.largestFirst())
            summed.offer(candidate.estimate, candidate.row);
        leftOut = std::max(leftOut, piece.summed.leftOutBound());
        for (const Candidate &candidate : piece.drawn.largestFirst())
            drawn.offer(candidate.estimate, candidate.row);
        drawnCount += piece.drawnCount;
        for (const int row : piece.pending) {
            std::int64_t sum = 0;
            if (sumAdvances(shown(row), advances, sum, nullptr) == Sum::Known) {
                summed.offer(sum, row);
            } else {
                ++drawnCount;
                drawn.offer(shown(row).size(), row);
            }
        }
    }
    leftOut = std::max(leftOut, summed.leftOutBound());

    // The text of the candidates is measured, widest sum first, until no row left can be wider;
    // the rows then found widest are measured as the delegate draws them, and so are the rows
    // whose characters do not add up.
    double widestText = -1;
    std::vector<std::pair<double, int>> texts;
    const std::vector<Candidate> bySum = summed.largestFirst();
    bool proven = false;
    for (const Candidate &candidate : bySum) {
        if (widestText >= strayBound(std::max(candidate.estimate, leftOut))) {
            proven = true;
            break;
        }
        // A candidate that sums no more than the rows left out is bounded as they are, below; one
        // is measured all the same, for what a row adds to its text.
        if (candidate.estimate <= leftOut && !texts.empty())
            break;
        const double text = advances.text(shown(candidate.row));
        texts.emplace_back(text, candidate.row);
        widestText = std::max(widestText, text);
    }
    proven = proven || leftOut == 0 || widestText >= strayBound(leftOut);

    int widest = 0;
    double frame = 0; // what a row adds to its text: the check box, margins
    const auto measure = [&](int row) {
        const int width = sizeHint(option, model.index(row)).width();
        frame = std::max(frame, width - advances.text(shown(row)));
        widest = std::max(widest, width);
    };
    std::sort(texts.begin(), texts.end(), std::greater<>());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].first < widestText - kRoundingPixels)
            break;
        if (int(i) < kMostDrawn)
            measure(texts[i].second);
        else // drawn no wider than measured, give or take the rounding
            widest = std::max(widest, int(std::ceil(frame + texts[i].first + kRoundingPixels)));
    }
    if (!proven)
        widest = std::max(widest, int(std::ceil(frame + strayBound(leftOut))));

    const std::vector<Candidate> byLength = drawn.largestFirst();
    for (const Candidate &candidate : byLength)
        measure(candidate.row);
    if (drawnCount > byLength.size()) {
        // Too many to measure: the others are no longer than the shortest measured, and none of
        // their characters is wider than the font's widest.
        widest =
            std::max(widest, int(std::ceil(frame + double(byLength.back().estimate) * advances.widest())));
    }
    return widest;
}
