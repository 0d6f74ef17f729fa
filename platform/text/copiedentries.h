// Entries copied one after the other, as a part of a list that is being read in pieces: the text
// goes to an arena of its own and each entry is kept as its length only, a third of what a list
// keeps for it, until the pieces are joined into one list.
#pragma once

#include "entrylist.h"
#include "pagedallocator.h"
#include "textarena.h"

#include <memory>
#include <vector>

class CopiedEntries
{
public:
    void append(QStringView text);
    [[nodiscard]] qsizetype size() const noexcept { return qsizetype(m_lengths.size()); }

    // One list of the pieces' entries, in order; each piece writes its own part of it, in
    // parallel. Throws EListCapacityError when they are more than `maxEntries`, before any memory
    // is taken for them.
    [[nodiscard]] static EntryList join(std::vector<CopiedEntries> pieces,
                                        qsizetype maxEntries = EntryList::kMaxEntries);

private:
    struct Buffer
    {
        std::size_t firstEntry; // the first entry whose text lies in it
        std::shared_ptr<const TextBuffer> buffer;
    };

    TextArena m_arena;
    std::vector<std::uint32_t, PagedAllocator<std::uint32_t>> m_lengths;
    std::vector<Buffer> m_buffers;
};
