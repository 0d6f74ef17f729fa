/*
 * Collects entries as lengths plus arena text, and joins several such pieces into one EntryList.
 * append records where each new arena buffer begins, so that join can rebuild every entry's offset
 * by summing the lengths within its buffer. join counts the entries and checks them against the
 * limit, then adds every buffer to the list on one thread, and finally fills each piece's spans in
 * parallel.
 */
#include "copiedentries.h"

#include "parallelfor.h"

void CopiedEntries::append(QStringView text)
{
    EntryList::checkLength(std::size_t(text.size()));
    // A new buffer starts at this entry, whose offset in it is therefore zero.
    if (m_arena.copy(text).newBuffer)
        m_buffers.push_back({m_lengths.size(), m_arena.buffer()});
    m_lengths.push_back(std::uint32_t(text.size()));
}

EntryList CopiedEntries::join(std::vector<CopiedEntries> pieces, qsizetype maxEntries)
{
    // Running totals give each piece's first position in the joined list: pieces of 3 and 2
    // entries give 0, 3, 5.
    std::vector<std::size_t> firsts(pieces.size() + 1, 0);
    for (std::size_t p = 0; p < pieces.size(); ++p)
        firsts[p + 1] = firsts[p] + pieces[p].m_lengths.size();
    EntryList::checkCount(firsts.back(), maxEntries);
    EntryList joined;
    if (firsts.back() == 0)
        return joined;
    std::vector<std::vector<std::uint16_t>> indexes(pieces.size());
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        for (const Buffer &buffer : pieces[p].m_buffers)
            indexes[p].push_back(joined.addBuffer(buffer.buffer));
    }
    joined.resizeForSpans(qsizetype(firsts.back()));
    // Within a buffer the texts follow one another: each starts where the one before ends.
    parallelFor(pieces.size(), [&](std::size_t p) {
        CopiedEntries &piece = pieces[p];
        joined.prepareSpans(qsizetype(firsts[p]), piece.size());
        std::size_t buffer = 0, offset = 0;
        for (std::size_t i = 0; i < piece.m_lengths.size(); ++i) {
            if (buffer < piece.m_buffers.size() && piece.m_buffers[buffer].firstEntry == i) {
                offset = 0;
                ++buffer;
            }
            joined.setSpan(qsizetype(firsts[p] + i), indexes[p][buffer - 1], offset, piece.m_lengths[i]);
            offset += piece.m_lengths[i];
        }
        // Given back here, by every thread, rather than by the caller alone at the end.
        piece = CopiedEntries();
    });
    return joined;
}
