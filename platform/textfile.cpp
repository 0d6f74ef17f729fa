/*
 * Opens text files for reading and writes lists back to disk. openTextFile() makes sure the path
 * names a regular file; a Reader then keeps it open through Reader::Open, which owns the
 * descriptor, a ByteSource over it and a TextDecoding over that source, and every Reader query
 * goes to that TextDecoding. save() checks the target, writes through a QSaveFile in blocks
 * encoded by a TextEncoder, and commits only after every entry is written. Failures become
 * EFOpenError or EFCreateError with a French message naming the absolute path and the system's
 * reason.
 */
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
#include <utility>

namespace {

// Encoded bytes gathered before each write, 1 MiB.
constexpr qsizetype kWriteBlock = 1 << 20;
// How many entries ahead of the one being encoded the prefetch reaches.
constexpr qsizetype kPrefetchAhead = 16;

// Closes the descriptor when it leaves scope unless released, so each throw in openTextFile()
// leaves no descriptor open.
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

// Reason given both when reading and when saving refuse something other than a regular file.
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
        throw openError(fullPath, QString::fromUtf8(kNotRegularFile));
    // Once the file is known to be regular, reads go back to blocking normally.
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // The caller owns the descriptor from here on.
    return fd.release();
}

} // namespace

ParallelTuning TextFile::defaultTuning()
{
    return ParallelTuning{4u << 20, 1u << 20};
}

struct TextFile::Reader::Open
{
    // Members are built in declaration order: the descriptor, then the source reading it, then the
    // decoding, which reads the mark during its construction; they are destroyed in reverse,
    // closing the descriptor last.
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
    // If Open cannot be made, the descriptor is closed before the exception goes on.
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

bool TextFile::Reader::findsAddresses() const
{
    return m_open->decoding.findsAddresses();
}

std::optional<EntryList> TextFile::Reader::addresses(const ParallelTuning &tuning, qsizetype maxLines,
                                                     qsizetype maxTokens) const
{
    return m_open->decoding.addresses(tuning, maxLines, maxTokens);
}

TextFile::Content TextFile::load(const QString &path, const ParallelTuning &tuning, qsizetype maxEntries)
{
    // The reader is local, so the file stays open only while its lines are read.
    const Reader reader(path);
    return Content{reader.lines(tuning, maxEntries), reader.encoding()};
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
    // QSaveFile writes into a temporary file that takes the place of the target only on commit().
    QSaveFile file(path);
    // Unbuffered, since the encoder already gathers bytes into blocks of about kWriteBlock.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw createError(fullPath, file.errorString());

    TextEncoder encoder(encoding);
    auto flush = [&] {
        const QByteArrayView bytes = encoder.bytes();
        // A short write counts as a failure; cancelWriting() abandons the save, so commit() never
        // replaces the former file.
        if (!bytes.isEmpty() && file.write(bytes.data(), bytes.size()) != bytes.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throw writeError(fullPath, reason);
        }
        encoder.clear();
    };
    // The mark goes first; for an ANSI code set other than UTF-8 it is empty.
    encoder.appendBytes(encoding.byteOrderMark());
    const qsizetype count = entries.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Entries lie scattered over a large text: ask for the text of later ones in advance.
        if (i + kPrefetchAhead < count)
            __builtin_prefetch(entries.at(i + kPrefetchAhead).data());
        encoder.appendLine(entries.at(i));
        // A block may pass kWriteBlock by the bytes of one entry before it is written.
        if (encoder.bytes().size() >= kWriteBlock)
            flush();
    }
    // Writes what is left; with no entries the file holds only the mark, and flush() skips an
    // empty write.
    flush();
    if (!file.commit())
        throw writeError(fullPath, file.errorString());
}
