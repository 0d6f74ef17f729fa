#include "addressextraction.h"

#include "delimitedtext.h"

#include <vector>

namespace {

void extractRange(const EntryList &entries, qsizetype from, qsizetype to, EntryList &kept)
{
    kept.adoptBuffersOf(entries);
    DelimitedText splitter;
    for (qsizetype i = from; i < to; ++i) {
        const QStringView entry = entries.at(i);
        // No "@" in the entry, none in any of its tokens.
        qsizetype nextAt = entry.indexOf(u'@');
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
                nextAt = entry.indexOf(u'@', begin);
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
    EntryList kept = std::move(parts.front());
    if (pieces > 1) {
        kept.reserve(qsizetype(total));
        for (std::size_t i = 1; i < pieces; ++i) {
            kept.appendList(parts[i]);
            parts[i].clear();
        }
    }
    return kept;
}
