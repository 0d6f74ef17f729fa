/*
 * Keeps every "@"-holding token of every entry by cutting the list into contiguous index ranges
 * that run as parallel pieces. Each piece fills its own EntryList, and EntryList::concatenate
 * joins them in piece order, so tokens come out in entry order. The maxEntries limit is applied at
 * that join.
 */
#include "addressextraction.h"

#include <vector>

namespace {

void extractRange(const EntryList &entries, qsizetype from, qsizetype to, EntryList &kept)
{
    // Sharing the source's buffers lets a token that is a span of its entry be stored as an offset
    // and length into that entry. Only tokens whose quotes were undone (not inText) are appended
    // as their own text.
    kept.adoptBuffersOf(entries);
    // Each range has its own splitter, reused from entry to entry, so no splitter is shared
    // between threads.
    DelimitedText splitter;
    for (qsizetype i = from; i < to; ++i) {
        const QStringView entry = entries.at(i);
        AddressTokens::forEachIn(entry, splitter, [&](const DelimitedText::Token &token) {
            if (token.inText)
                kept.appendPartOf(entries, i, std::size_t(token.text.data() - entry.data()),
                                  std::size_t(token.text.size()));
            else
                kept.append(token.text);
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
    // The bounds count*i/pieces and count*(i+1)/pieces cover every index exactly once: 10 entries
    // in 3 pieces give [0,3), [3,6) and [6,10).
    parallelFor(pieces, [&](std::size_t i) {
        extractRange(entries, qsizetype(std::size_t(count) * i / pieces),
                     qsizetype(std::size_t(count) * (i + 1) / pieces), parts[i]);
    });
    return EntryList::concatenate(std::move(parts), maxEntries);
}
