#include "textfile.h"

#include "bytesource.h"
#include "exception.h"
#include "systemerror.h"
#include "textdecoding.h"
#include "textencoder.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr auto kNotRegularFile = "Ce n'est pas un fichier ordinaire";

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

// Writes every byte, going on after a write cut short; false, with errno set, when the system
// refuses.
bool writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// Writes the byte-order mark of `encoding`, then every entry and CR LF in it. False, with the
// file part written, at the first entry the encoding cannot hold (UTF-8 holds every character,
// UTF-16 every code unit); nothing, with errno set, when the system refuses a write.
std::optional<bool> writeEntries(int fd, const EntryList &entries, TextEncoding encoding)
{
    TextEncoder encoder(encoding);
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
        if (encoder.bytes().size() >= kWriteBlock) {
            if (!writeAll(fd, encoder.bytes()))
                return std::nullopt;
            encoder.clear();
        }
    }
    if (!writeAll(fd, encoder.bytes()))
        return std::nullopt;
    return true;
}

} // namespace

ParallelTuning TextFile::defaultTuning()
{
    return ParallelTuning{4u << 20, 1u << 20};
}

TextFile::Content TextFile::load(const QString &path, const ParallelTuning &tuning, qsizetype maxEntries)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // Not blocking in open(): a named pipe without a writer must not hang the window.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        throw openError(fullPath, errno);
    struct stat status;
    if (fstat(fd.get(), &status) != 0)
        throw openError(fullPath, errno);
    if (S_ISDIR(status.st_mode))
        throw openError(fullPath, EISDIR);
    // A pipe, a device or a socket may never end or block the window: only regular files are text.
    if (!S_ISREG(status.st_mode))
        throw openError(fullPath, QString::fromUtf8(kNotRegularFile));
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

    const ByteSource source(fd.get(), fullPath);
    const TextDecoding decoding(source);
    Content content{decoding.lines(tuning), decoding.encoding()};
    EntryList::checkCount(std::size_t(content.lines.size()), maxEntries);
    return content;
}

TextEncoding TextFile::save(const QString &path, const EntryList &entries, TextEncoding keptEncoding)
{
    const QFileInfo info(path);
    const QString fullPath = info.absoluteFilePath();
    // The temporary file would replace even a read-only file: refuse what a direct write would.
    if (info.exists() && !info.isDir() && !info.isWritable())
        throw createError(fullPath, systemErrorText(EACCES));
    // The temporary file would replace a pipe or a device node by a regular file.
    if (info.exists() && !info.isDir() && !info.isFile())
        throw createError(fullPath, QString::fromUtf8(kNotRegularFile));
    QSaveFile file(path);
    // A folder that takes no new file (no temporary one beside the old) still lets a file that may
    // be written be overwritten in place; anywhere else the file is replaced whole or not at all.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw createError(fullPath, file.errorString());

    // Written straight to the descriptor, so that a failure gives the system's reason (Qt reports
    // a write cut short by a full disk or a size limit as "Unknown error").
    const int fd = file.handle();
    const auto fail = [&](int errorNumber) {
        file.cancelWriting();
        return writeError(fullPath, systemErrorText(errorNumber));
    };
    TextEncoding encoding = keptEncoding;
    // Nearly every list fits its kept encoding, so each entry is checked as it is written; one
    // that does not fit starts the file again in an encoding that holds more.
    for (;;) {
        const std::optional<bool> written = writeEntries(fd, entries, encoding);
        if (!written)
            throw fail(errno);
        if (*written)
            break;
        encoding = encoding.isUtf8() ? TextEncoding::utf16LE() : TextEncoding::utf8();
        if (::lseek(fd, 0, SEEK_SET) != 0 || ::ftruncate(fd, 0) != 0)
            throw fail(errno);
    }
    // On the disk before it replaces the former file, so that a power cut leaves one of the two
    // whole. Qt syncs on commit too, but ignores a failure there.
    if (::fsync(fd) != 0)
        throw fail(errno);
    if (!file.commit())
        throw writeError(fullPath, file.errorString());
    return encoding;
}
