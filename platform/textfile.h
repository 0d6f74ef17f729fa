// A text file as list entries: the load with its encoding found from the byte-order mark and its
// lines cut at CR, LF, CR LF and NUL, and the save of a list in a kept encoding.
#pragma once

#include "entrylist.h"
#include "parallelfor.h"
#include "textencoding.h"

#include <QString>

class TextFile
{
public:
    struct Content
    {
        EntryList lines;
        TextEncoding encoding;
    };

    // Files from a few MiB on are decoded in pieces over the cores.
    [[nodiscard]] static ParallelTuning defaultTuning();

    // Reads the whole file. Throws EFOpenError ("Impossible d'ouvrir le fichier ...") when it cannot
    // be opened or read, EListCapacityError when it has more lines than `maxEntries`.
    [[nodiscard]] static Content load(const QString &path, const ParallelTuning &tuning = defaultTuning(),
                                      qsizetype maxEntries = EntryList::kMaxEntries);

    // Writes the byte-order mark of `encoding`, then every entry followed by CR LF. The file is
    // replaced only once it is complete. Throws EFCreateError when it cannot be created or written;
    // the former file is then left as it was.
    static void save(const QString &path, const EntryList &entries, TextEncoding encoding);
};
