// The extraction of addresses: every token of every entry's delimited-text split that holds an
// at sign "@" (U+0040), whole, in order, duplicates kept.
#pragma once

#include "delimitedtext.h"
#include "entrylist.h"
#include "parallelfor.h"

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
    const auto isAt = [](char16_t c) { return c == u'@'; };
#if defined(__SSE2__)
    const auto atLanes = [](__m128i v) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(u'@')); };
    const qsizetype at = DelimitedText::firstStop(text.utf16(), text.size(), from, atLanes, isAt);
#else
    const qsizetype at = DelimitedText::firstStop(text.utf16(), text.size(), from, nullptr, isAt);
#endif
    return at < text.size() ? at : -1;
}

// The position of the first "@", quote or NUL from `from` on; the text's size when none.
[[nodiscard]] inline qsizetype atQuoteOrNul(QStringView text, qsizetype from) noexcept
{
    const auto isStop = [](char16_t c) { return c == u'@' || c == u'"' || c == 0; };
#if defined(__SSE2__)
    const auto stopLanes = [](__m128i v) {
        return _mm_or_si128(
            _mm_cmpeq_epi16(v, _mm_set1_epi16(u'@')),
            _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'"')), _mm_cmpeq_epi16(v, _mm_setzero_si128())));
    };
    return DelimitedText::firstStop(text.utf16(), text.size(), from, stopLanes, isStop);
#else
    return DelimitedText::firstStop(text.utf16(), text.size(), from, nullptr, isStop);
#endif
}

// Calls keep(const DelimitedText::Token &) for every token of `entry` that holds "@", in order.
// A token that is a span of the entry (inText) lies at token.text.data() - entry.data().
template <typename Keep> void forEachIn(QStringView entry, DelimitedText &splitter, Keep &&keep)
{
    // Up to the first quote, tokens are the runs between separators: each "@" is looked up in its
    // own, and the tokens without one are never cut out.
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = atQuoteOrNul(entry, from);
        if (at == entry.size())
            return; // no "@" further on
        if (entry[at] != u'@')
            break;
        const QStringView token = DelimitedText::tokenAround(entry, at, from);
        keep(DelimitedText::Token{token, true});
        from = token.data() - entry.data() + token.size();
    }
    qsizetype nextAt = indexOfAt(entry, from);
    if (nextAt < 0)
        return;
    // From the end of a token on the split goes on as it would have: a quote opens a token only at
    // its start, and the tokens it may give without "@" (an empty one at a comma) are not kept.
    // Tokens come in order and do not overlap: following the next "@" tells which holds one.
    splitter.forEachToken(entry.sliced(from), [&](const DelimitedText::Token &token) {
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
