// How a text file reaches the check list: the existence test of the loads at start, and the text
// load that replaces the list's entries.
#pragma once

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
