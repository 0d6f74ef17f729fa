// How a text file reaches the check list: the existence test of the loads at start, the text
// load that replaces the list's entries, and the load that "Extraire" follows at once.
#pragma once

#include "entrylist.h"
#include "textfile.h"

#include <optional>

class CheckListModel;
class QString;

// True only for an existing regular file, symbolic links followed. A folder, a named pipe, a
// socket, a device, a dangling link and a link loop count as missing: the loads at start skip
// them without a word, and never open something that could block the window.
[[nodiscard]] bool FileExists(const QString &path);

// The entries become the file's lines, none checked and none current, in sorted order while the
// list is sorted; the list keeps the encoding the file was read in. Throws EFOpenError when the
// file cannot be opened or read and EListCapacityError when it has too many lines; the list is
// then left as it was.
void loadTextFile(CheckListModel &list, const QString &path);

// A load that "Extraire" follows at once, with one step between them that may fail (the drop
// stores the path there). The lines would never be shown, so the tokens that hold "@" are read
// in one pass over the file, without a list of the lines, where the file's encoding allows; the
// lines are read only when they are to be shown after all.
class LoadThenExtract
{
public:
    // The load: throws what loadTextFile throws, when it would, and leaves the list alone.
    explicit LoadThenExtract(const QString &path, qsizetype maxLines = EntryList::kMaxEntries,
                             qsizetype maxTokens = EntryList::kMaxEntries);

    // The step between failed: the list shows the lines, as the load alone leaves it.
    void showLines(CheckListModel &list);
    // "Extraire": the list shows the addresses and keeps the ANSI code page, as replaceByAddresses
    // leaves it; gives their number. With more than `maxTokens` of them, the list shows the lines
    // and EListCapacityError is thrown, as the extraction does.
    int showAddresses(CheckListModel &list);

private:
    TextFile::Reader m_reader;
    qsizetype m_maxLines;
    qsizetype m_maxTokens;
    bool m_onePass = false;
    std::optional<EntryList> m_addresses; // one pass: nothing when too many
    std::optional<EntryList> m_lines;     // read when needed, or when one pass cannot be had
};
