#include "mq32_LISTES.h"

#include "listboxinterface.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <QtConcurrent/QtConcurrentMap>
#include <QThread>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Below this many entries a search takes about a millisecond on one core: not worth the threads.
constexpr int kParallelThreshold = 1 << 16;

using CaseTable = std::array<char16_t, 0x10000>;

// The upper case of every UTF-16 code unit; a code unit whose upper case needs more than one
// stays as it is. Built once, so the search never maps a character twice.
const CaseTable &upperCaseTable()
{
    static const CaseTable table = [] {
        CaseTable t;
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t upper = QChar::toUpper(c);
            t[c] = upper <= 0xFFFF ? char16_t(upper) : char16_t(c);
        }
        return t;
    }();
    return table;
}

// Finds the upper-cased needle in upper-cased entries without building either text.
//
// Fast path, eight positions at a time: a position is a candidate when each of its first few
// code units, with bit 0x20 set, equals the needle's unit with bit 0x20 set. For ASCII units that
// holds for every unit that upper-cases to the needle's (an ASCII unit upper-cases by the ASCII
// rule, and a non-ASCII needle unit is never reached by an ASCII one), so in an ASCII entry the
// candidates are a superset of the matches. Each candidate is checked exactly through the table.
// An entry that holds a non-ASCII unit and no match so far is searched again the exact way,
// position by position, since a unit such as U+0131 upper-cases to an ASCII letter. The result is
// therefore that of comparing the two upper-cased texts.
class Matcher
{
public:
    explicit Matcher(const QString &text) : m_upper(upperCaseTable())
    {
        m_needle.reserve(std::size_t(text.size()));
        for (QChar c : text)
            m_needle.push_back(m_upper[c.unicode()]);
        m_filtered = std::min(m_needle.size(), kMaxFiltered);
#ifdef __SSE2__
        for (std::size_t k = 0; k < m_filtered; ++k)
            m_vectorNeedle[k] = _mm_set1_epi16(short(m_needle[k] | 0x20));
#endif
    }

    [[nodiscard]] bool isEmpty() const
    {
        return m_needle.empty();
    }

    [[nodiscard]] bool foundIn(QStringView entry) const
    {
        // The number of units the fast path compares is fixed at compile time, so that it unrolls.
        switch (m_filtered) {
        case 1:
            return foundIn<1>(entry);
        case 2:
            return foundIn<2>(entry);
        default:
            return foundIn<kMaxFiltered>(entry);
        }
    }

private:
    static constexpr std::size_t kMaxFiltered = 3;

    template <std::size_t Filtered> [[nodiscard]] bool foundIn(QStringView entry) const
    {
        const std::size_t length = std::size_t(entry.size());
        if (length < m_needle.size())
            return false;
        const char16_t *text = entry.utf16();
        const std::size_t lastStart = length - m_needle.size();
#ifdef __SSE2__
        // A block reads its eight positions and the units after them that the filter compares.
        constexpr std::size_t blockUnits = 8 + Filtered - 1;
        if (length >= blockUnits) {
            __m128i seen = _mm_setzero_si128();
            for (std::size_t block = 0; block <= lastStart; block += 8) {
                // The last block is moved back to end with the entry; positions it repeats do no harm.
                const std::size_t at = std::min(block, length - blockUnits);
                unsigned mask = candidates<Filtered>(text + at, seen);
                if (lastStart - at < 7)
                    mask &= (1u << (lastStart - at + 1)) - 1;
                for (; mask; mask &= mask - 1) {
                    if (matchesAt(text + at + std::size_t(std::countr_zero(mask))))
                        return true;
                }
                if (at != block)
                    break;
            }
            // The blocks read every unit of the entry, so "seen" tells whether one is not ASCII.
            const __m128i nonAscii = _mm_and_si128(seen, _mm_set1_epi16(short(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(nonAscii, _mm_setzero_si128())) == 0xFFFF)
                return false;
        }
#endif
        for (std::size_t i = 0; i <= lastStart; ++i) {
            if (matchesAt(text + i))
                return true;
        }
        return false;
    }

#ifdef __SSE2__
    // One bit per position of the eight that start at text, set for a candidate; every unit read
    // is also or-ed into seen.
    template <std::size_t Filtered>
    [[nodiscard]] unsigned candidates(const char16_t *text, __m128i &seen) const
    {
        __m128i all = _mm_set1_epi16(-1);
        for (std::size_t k = 0; k < Filtered; ++k) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + k));
            seen = _mm_or_si128(seen, units);
            all = _mm_and_si128(
                all, _mm_cmpeq_epi16(_mm_or_si128(units, _mm_set1_epi16(0x20)), m_vectorNeedle[k]));
        }
        return unsigned(_mm_movemask_epi8(_mm_packs_epi16(all, _mm_setzero_si128())));
    }
#endif

    [[nodiscard]] bool matchesAt(const char16_t *text) const
    {
        for (std::size_t k = 0; k < m_needle.size(); ++k) {
            if (m_upper[text[k]] != m_needle[k])
                return false;
        }
        return true;
    }

    const CaseTable &m_upper;
    std::vector<char16_t> m_needle;
    std::size_t m_filtered = 0; // how many leading needle units the fast path compares
#ifdef __SSE2__
    __m128i m_vectorNeedle[kMaxFiltered] = {};
#endif
};

// The first entry of [begin, end) that holds the needle, or -1; gives up once an entry below the
// current one is known to match (stopAt). Entries are asked for a few ahead of the one searched,
// and their text prefetched, so that the reads from memory overlap the search.
int firstMatch(const ListBoxInterface &list, const Matcher &matcher, int begin, int end,
               const std::atomic<int> &stopAt)
{
    constexpr int kAhead = 16; // a power of two
    std::array<QStringView, kAhead> ahead;
    const auto fetch = [&](int index) {
        const QStringView text = list.itemText(index);
        if (!text.isEmpty()) {
            __builtin_prefetch(text.utf16());
            __builtin_prefetch(text.utf16() + text.size() - 1);
        }
        ahead[std::size_t(index & (kAhead - 1))] = text;
    };
    for (int i = begin; i < end && i - begin < kAhead; ++i)
        fetch(i);
    for (int i = begin; i < end && i < stopAt.load(std::memory_order_relaxed); ++i) {
        const QStringView text = ahead[std::size_t(i & (kAhead - 1))];
        if (end - i > kAhead)
            fetch(i + kAhead);
        if (matcher.foundIn(text))
            return i;
    }
    return -1;
}

// The same search cut into chunks over the cores: each chunk stops at its first match, or as soon
// as a lower match is known, and the lowest match wins, so the result is that of one pass.
int firstMatchInParallel(const ListBoxInterface &list, const Matcher &matcher, int begin, int end)
{
    struct Chunk
    {
        int begin;
        int end;
    };
    const int threads = std::max(1, QThread::idealThreadCount());
    const int chunkCount = threads * 8;
    const qint64 chunkSize = (qint64(end) - begin + chunkCount - 1) / chunkCount;
    std::vector<Chunk> chunks;
    for (qint64 from = begin; from < end; from += chunkSize)
        chunks.push_back({int(from), int(std::min<qint64>(from + chunkSize, end))});

    std::atomic<int> best{INT_MAX};
    QtConcurrent::blockingMap(chunks, [&](const Chunk &chunk) {
        const int found = firstMatch(list, matcher, chunk.begin, chunk.end, best);
        int known = best.load(std::memory_order_relaxed);
        while (found >= 0 && found < known &&
               !best.compare_exchange_weak(known, found, std::memory_order_relaxed)) {
        }
    });
    return best.load() == INT_MAX ? -1 : best.load();
}

} // namespace

void SelectFirstMatch(ListBoxInterface &list, const QString &text, int start)
{
    Q_ASSERT(start >= 0);
    const Matcher matcher(text);
    const int count = list.itemCount();
    start = std::max(start, 0);
    // An empty text is found nowhere, not even in an empty entry.
    if (matcher.isEmpty() || start >= count)
        return;
    const int found = count - start >= kParallelThreshold && QThread::idealThreadCount() > 1
                          ? firstMatchInParallel(list, matcher, start, count)
                          : firstMatch(list, matcher, start, count, std::atomic<int>(INT_MAX));
    if (found >= 0)
        list.selectItem(found);
}
