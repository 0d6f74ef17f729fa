#include "addressextraction.h"

#include "delimitedtext.h"

#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The position of the first "@" from `from` on, or -1. Inline: it runs once or twice per entry.
qsizetype indexOfAt(QStringView text, qsizetype from)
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

void extractRange(const EntryList &entries, qsizetype from, qsizetype to, EntryList &kept)
{
    kept.adoptBuffersOf(entries);
    DelimitedText splitter;
    for (qsizetype i = from; i < to; ++i) {
        const QStringView entry = entries.at(i);
        // No "@" in the entry, none in any of its tokens.
        qsizetype nextAt = indexOfAt(entry, 0);
        if (nextAt < 0)
            continue;
        // Tokens come in order and do not overlap: following the next "@" tells which holds one.
        splitter.forEachToken(entry, [&](const DelimitedText::Token &token) {
            if (!token.inText) {
                if (token.text.contains(u'@'))
                    kept.append(token.text);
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
                kept.appendPartOf(entries, i, std::size_t(begin), std::size_t(end - begin));
            return true;
        });
    }
}

} // namespace

ParallelTuning defaultExtractionTuning()
{
    return ParallelTuning{32768, 8192};
}

EntryList extractAddresses(const EntryList &entries, const ParallelTuning &tuning, qsizetype maxEntries)
{
    const qsizetype count = entries.size();
    const std::size_t pieces = parallelPieces(std::size_t(count), tuning);
    std::vector<EntryList> parts(pieces);
    parallelFor(pieces, [&](std::size_t i) {
        extractRange(entries, qsizetype(std::size_t(count) * i / pieces),
                     qsizetype(std::size_t(count) * (i + 1) / pieces), parts[i]);
    });
    std::size_t total = 0;
    for (const EntryList &part : parts)
        total += std::size_t(part.size());
    EntryList::checkCount(total, maxEntries);
    if (total == 0)
        return {}; // holds on to none of the entries' buffers
    return EntryList::concatenate(std::move(parts));
}
