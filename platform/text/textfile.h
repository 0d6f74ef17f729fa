// A text file as list entries: the load with its encoding found from the byte-order mark and its
// lines cut at CR, LF, CR LF and NUL, and the save of a list in a kept encoding.
#pragma once

#include "entrylist.h"
#include "parallelfor.h"
#include "textdecoding.h"
#include "textencoding.h"

#include <memory>
#include <optional>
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

    // A text file held open: its lines, or only what a LineKeeper keeps of them, can be read from
    // it, and read again.
    class Reader
    {
    public:
        // Opens the file; throws EFOpenError as load() does when it cannot.
        explicit Reader(const QString &path);
        ~Reader();
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;

        [[nodiscard]] TextEncoding encoding() const;
        // What load() gives, read now.
        [[nodiscard]] EntryList lines(const ParallelTuning &tuning = defaultTuning(),
                                      qsizetype maxEntries = EntryList::kMaxEntries) const;
        // Whether keptOfLines() can be had: not where a multi-byte ANSI code set decodes the file.
        [[nodiscard]] bool readsInOnePass() const;
        // What `keeper` keeps of lines(), in one pass that keeps no line; nothing when it keeps more
        // than `maxKept`. Throws what lines() throws, when it would.
        [[nodiscard]] std::optional<EntryList> keptOfLines(const LineKeeper::Maker &keeper,
                                                           const ParallelTuning &tuning = defaultTuning(),
                                                           qsizetype maxLines = EntryList::kMaxEntries,
                                                           qsizetype maxKept = EntryList::kMaxEntries) const;

    private:
        struct Open;
        std::unique_ptr<Open> m_open;
    };

    // Writes every entry followed by CR LF, after the byte-order mark, in `keptEncoding` when it
    // holds every entry exactly (reads back as the same code units), else in UTF-8, else (for a
    // stray surrogate) in UTF-16 little-endian, and gives the encoding written. The file is
    // flushed to the disk and then replaces the former one; only where the folder takes no new
    // file is a writable file overwritten in place. Throws EFCreateError when the file cannot be
    // created or written, with the system's reason; a replaced file is then left as it was.
    static TextEncoding save(const QString &path, const EntryList &entries, TextEncoding keptEncoding);
};
