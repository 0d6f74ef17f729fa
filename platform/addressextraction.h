// The extraction of addresses: every token of every entry's delimited-text split that holds an
// at sign "@" (U+0040), whole, in order, duplicates kept.
#pragma once

#include "entrylist.h"
#include "parallelfor.h"

// Lists from some ten thousand entries on are split in pieces over the cores.
[[nodiscard]] ParallelTuning defaultExtractionTuning();

// Tokens that are spans of an entry share its buffer; only tokens whose doubled quotes were undone
// are copied. Throws EListCapacityError when more than `maxEntries` tokens would be kept.
[[nodiscard]] EntryList extractAddresses(const EntryList &entries,
                                         const ParallelTuning &tuning = defaultExtractionTuning(),
                                         qsizetype maxEntries = EntryList::kMaxEntries);
