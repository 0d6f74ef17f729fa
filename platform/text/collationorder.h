// The order in which a sorted list shows its entries: ascending by the collation of the user's
// locale, letter case ignored, entries that collate equal kept in their given order.
#pragma once

#include "entrylist.h"

#include <cstdint>
#include <QLocale>
#include <vector>

// The locale whose collation the list follows: the user's collation locale (what QCollator
// picks). The C and POSIX locales have no collation of their own (Qt then compares code units,
// case and all), so there ICU's root order, which English uses, stands in.
[[nodiscard]] QLocale listCollationLocale();

// Positions of the entries in sorted order: entry i of the sorted list is entries.at(order[i]).
// Entries collate as a case-insensitive QCollator of listCollationLocale() would. Large lists
// are keyed and sorted on several threads (at most maxThreads; 0: one per core); the result is
// the same for any number of threads. An entry longer than INT32_MAX code units collates by its
// first INT32_MAX units, the most ICU takes.
[[nodiscard]] std::vector<std::uint32_t> collationOrder(const EntryList &entries, int maxThreads = 0);
