// The work behind the list's commands that needs no window: the extraction that replaces the
// list, and the texts and clipboard of the copy commands.
#pragma once

#include "entrylist.h"

#include <QString>

class CheckListModel;

// Replaces the entries by the tokens that hold "@" (unchecked, none current, sorted while the list
// is sorted) and sets the kept encoding to the ANSI code page; gives the number of entries.
// Throws EListCapacityError when more than `maxEntries` tokens would be kept; the list is then
// left as it was.
int replaceByAddresses(CheckListModel &list, qsizetype maxEntries = EntryList::kMaxEntries);

// The confirmation of both copy commands, with the number of entries copied.
[[nodiscard]] QString copyConfirmation(int count);

// Empties the clipboard of everything it held, in every format, then puts the text on it.
void putOnClipboard(const QString &text);
