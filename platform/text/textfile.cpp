#include "textfile.h"

#include "bytesource.h"
#include "exception.h"
#include "regularfile.h"
#include "replacingfile.h"
#include "systemerror.h"
#include "textdecoding.h"
#include "textencoder.h"

#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qsizetype kWriteBlock = 1 << 20;
constexpr qsizetype kPrefetchAhead = 16;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

EFOpenError openError(const QString &fullPath, const QString &reason)
{
    return EFOpenError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2").arg(fullPath, reason));
}

EFOpenError openError(const QString &fullPath, int errorNumber)
{
    return openError(fullPath, systemErrorText(errorNumber));
}

EFCreateError createError(const QString &fullPath, const QString &reason)
{
    return EFCreateError(QStringLiteral("Impossible de créer le fichier \"%1\". %2")
                             .arg(fullPath, withoutTrailingStops(reason)));
}

EFCreateError writeError(const QString &fullPath, const QString &reason)
{
    return EFCreateError(QStringLiteral("Impossible d'écrire dans le fichier \"%1\". %2")
                             .arg(fullPath, withoutTrailingStops(reason)));
}

// Writes the byte-order mark of `encoding`, then every entry and CR LF in it. False, with the
// file part written, at the first entry the encoding cannot hold (UTF-8 holds every character,
// UTF-16 every code unit).
bool writeEntries(ReplacingFile &file, const QString &fullPath, const EntryList &entries,
                  TextEncoding encoding)
{
    TextEncoder encoder(encoding);
    const auto flush = [&] {
        if (const ReplacingFile::Failure failure = file.write(encoder.bytes()))
            throw writeError(fullPath, *failure);
        encoder.clear();
    };
    encoder.appendBytes(encoding.byteOrderMark());
    const qsizetype count = entries.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Entries lie scattered over a large text: ask for the text of later ones in advance.
        if (i + kPrefetchAhead < count)
            __builtin_prefetch(entries.at(i + kPrefetchAhead).data());
        const QStringView entry = entries.at(i);
        if (!encoder.holds(entry))
            return false;
        encoder.appendLine(entry);
        if (encoder.bytes().size() >= kWriteBlock)
            flush();
    }
    flush();
    return true;
}

// Opens a regular file for reading; throws EFOpenError otherwise.
int openTextFile(const QString &path, const QString &fullPath)
{
    // Not blocking in open(): a named pipe without a writer must not hang the window.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        throw openError(fullPath, errno);
    struct stat status;
    if (fstat(fd.get(), &status) != 0)
        throw openError(fullPath, errno);
    if (S_ISDIR(status.st_mode))
        throw openError(fullPath, EISDIR);
    // A pipe, a device or a socket may never end or block the window: only regular files are text.
    if (!S_ISREG(status.st_mode))
        throw openError(fullPath, notRegularFileText());
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd.release();
}

} // namespace

ParallelTuning TextFile::defaultTuning()
{
    return ParallelTuning{4u << 20, 1u << 20};
}

struct TextFile::Reader::Open
{
    Open(int descriptor, const QString &fullPath)
        : fd(descriptor), source(fd.get(), fullPath), decoding(source)
    {
    }

    FileDescriptor fd;
    ByteSource source;
    TextDecoding decoding;
};

TextFile::Reader::Reader(const QString &path)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    const int fd = openTextFile(path, fullPath);
    try {
        m_open = std::make_unique<Open>(fd, fullPath);
    } catch (...) {
        ::close(fd);
        throw;
    }
}

TextFile::Reader::~Reader() = default;

TextEncoding TextFile::Reader::encoding() const
{
    return m_open->decoding.encoding();
}

EntryList TextFile::Reader::lines(const ParallelTuning &tuning, qsizetype maxEntries) const
{
    return m_open->decoding.lines(tuning, maxEntries);
}

bool TextFile::Reader::readsInOnePass() const
{
    return m_open->decoding.readsInOnePass();
}

std::optional<EntryList> TextFile::Reader::keptOfLines(const LineKeeper::Maker &keeper,
                                                       const ParallelTuning &tuning, qsizetype maxLines,
                                                       qsizetype maxKept) const
{
    return m_open->decoding.keptOfLines(tuning, maxLines, maxKept, keeper);
}

TextFile::Content TextFile::load(const QString &path, const ParallelTuning &tuning, qsizetype maxEntries)
{
    const Reader reader(path);
    return Content{reader.lines(tuning, maxEntries), reader.encoding()};
}

TextEncoding TextFile::save(const QString &path, const EntryList &entries, TextEncoding keptEncoding)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // A folder that takes no new file still lets a file that may be written be overwritten in
    // place; anywhere else the file is replaced whole or not at all.
    ReplacingFile file(path, ReplacingFile::Fallback::InPlaceWhereFolderRefuses);
    if (const ReplacingFile::Failure failure = file.open())
        throw createError(fullPath, *failure);
    TextEncoding encoding = keptEncoding;
    // Nearly every list fits its kept encoding, so each entry is checked as it is written; one
    // that does not fit starts the file again in an encoding that holds more.
    while (!writeEntries(file, fullPath, entries, encoding)) {
        encoding = encoding.isUtf8() ? TextEncoding::utf16LE() : TextEncoding::utf8();
        if (const ReplacingFile::Failure failure = file.restart())
            throw writeError(fullPath, *failure);
    }
    if (const ReplacingFile::Failure failure = file.commit())
        throw writeError(fullPath, *failure);
    return encoding;
}
