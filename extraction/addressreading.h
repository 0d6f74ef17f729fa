// The addresses of a text file read in one pass: what extractAddresses() keeps of the file's
// lines, without the list of lines ever being made.
#pragma once

#include "entrylist.h"
#include "textfile.h"

#include <optional>

// The tokens that extractAddresses() keeps of reader.lines(), where reader.readsInOnePass():
// nothing when more than `maxTokens` would be kept. Throws what reader.lines() throws, when it would.
[[nodiscard]] std::optional<EntryList> readAddresses(const TextFile::Reader &reader,
                                                     const ParallelTuning &tuning = TextFile::defaultTuning(),
                                                     qsizetype maxLines = EntryList::kMaxEntries,
                                                     qsizetype maxTokens = EntryList::kMaxEntries);
