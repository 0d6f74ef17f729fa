#include "textfile.h"

#include "bytesource.h"
#include "exception.h"
#include "systemerror.h"
#include "textdecoding.h"
#include "textencoder.h"

#include <cerrno>
#include <fcntl.h>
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

void TextFile::save(const QString &path, const EntryList &entries, TextEncoding encoding)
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw createError(fullPath, file.errorString());

    TextEncoder encoder(encoding);
    auto flush = [&] {
        const QByteArrayView bytes = encoder.bytes();
        if (!bytes.isEmpty() && file.write(bytes.data(), bytes.size()) != bytes.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throw writeError(fullPath, reason);
        }
        encoder.clear();
    };
    encoder.appendBytes(encoding.byteOrderMark());
    const qsizetype count = entries.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Entries lie scattered over a large text: ask for the text of later ones in advance.
        if (i + kPrefetchAhead < count)
            __builtin_prefetch(entries.at(i + kPrefetchAhead).data());
        encoder.appendLine(entries.at(i));
        if (encoder.bytes().size() >= kWriteBlock)
            flush();
    }
    flush();
    if (!file.commit())
        throw writeError(fullPath, file.errorString());
}
