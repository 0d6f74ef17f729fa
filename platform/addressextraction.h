// The extraction of addresses: every token of every entry's delimited-text split that holds an
// at sign "@" (U+0040), whole, in order, duplicates kept.
#pragma once

#include "delimitedtext.h"
#include "entrylist.h"
#include "parallelfor.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Lists from some ten thousand entries on are split in pieces over the cores.
[[nodiscard]] ParallelTuning defaultExtractionTuning();

// Tokens that are spans of an entry share its buffer; only tokens whose doubled quotes were undone
// are copied. Throws EListCapacityError when more than `maxEntries` tokens would be kept.
[[nodiscard]] EntryList extractAddresses(const EntryList &entries,
                                         const ParallelTuning &tuning = defaultExtractionTuning(),
                                         qsizetype maxEntries = EntryList::kMaxEntries);

namespace AddressTokens {

// The position of the first "@" from `from` on, or -1.
[[nodiscard]] inline qsizetype indexOfAt(QStringView text, qsizetype from) noexcept
{
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
#if defined(__SSE2__)
    const __m128i at = _mm_set1_epi16(u'@');
    for (; n - from >= 8; from += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + from));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, at))))
            return from + std::countr_zero(mask) / 2;
    }
#endif
    for (; from < n; ++from) {
        if (s[from] == u'@')
            return from;
    }
    return -1;
}

// Calls keep(const DelimitedText::Token &) for every token of `entry` that holds "@", in order.
// A token that is a span of the entry (inText) lies at token.text.data() - entry.data().
template <typename Keep> void forEachIn(QStringView entry, DelimitedText &splitter, Keep &&keep)
{
    // No "@" in the entry, none in any of its tokens.
    qsizetype nextAt = indexOfAt(entry, 0);
    if (nextAt < 0)
        return;
    if (!DelimitedText::hasQuoteOrNul(entry)) {
        // Tokens are the runs between separators: each "@" is looked up in its own, and the
        // tokens without one are never cut out.
        qsizetype from = 0;
        while (nextAt >= 0) {
            const QStringView token = DelimitedText::tokenAround(entry, nextAt, from);
            keep(DelimitedText::Token{token, true});
            from = token.data() - entry.data() + token.size();
            nextAt = indexOfAt(entry, from);
        }
        return;
    }
    // Tokens come in order and do not overlap: following the next "@" tells which holds one.
    splitter.forEachToken(entry, [&](const DelimitedText::Token &token) {
        if (!token.inText) {
            if (token.text.contains(u'@'))
                keep(token);
            return true;
        }
        const qsizetype begin = token.text.data() - entry.data();
        const qsizetype end = begin + token.text.size();
        if (nextAt < begin) {
            nextAt = indexOfAt(entry, begin);
            if (nextAt < 0)
                return false; // no "@" further on
        }
        if (nextAt < end)
            keep(token);
        return true;
    });
}

} // namespace AddressTokens
