// The order in which a sorted list shows its entries: ascending by the collation of the user's
// locale, letter case ignored, entries that collate equal kept in their given order.
#pragma once

#include "entrylist.h"

#include <cstdint>
#include <QCollator>
#include <vector>

// The collator of the user's locale that ignores letter case. The C and POSIX locales have no
// collation of their own (Qt then compares code units, case and all), so there ICU's root
// order, which English uses, stands in.
[[nodiscard]] QCollator listCollator();

// Positions of the entries in sorted order: entry i of the sorted list is entries.at(order[i]).
// Large lists are keyed and sorted on several threads (at most maxThreads; 0: one per core),
// one collator per thread; the result is the same for any number of threads.
[[nodiscard]] std::vector<std::uint32_t> collationOrder(const EntryList &entries, int maxThreads = 0);
