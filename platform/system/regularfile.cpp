/*
 * Reads and writes whole files through plain system calls. readRegularFile opens without blocking
 * and passes the descriptor to readOpenFile, which checks its type with fstat before any read.
 * writeAll loops until every byte is taken.
 */
#include "regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RegularFileContent readOpenFile(int fd)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        return {std::nullopt, errno};
    if (S_ISDIR(status.st_mode))
        return {std::nullopt, EISDIR};
    if (!S_ISREG(status.st_mode))
        return {std::nullopt, 0};
    // Read straight into a buffer of the size the system gives; a file that grows goes on.
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    // A 100-byte file that grows to 120 fills the buffer, then a spill read appends the other 20;
    // a file whose size reads as 0 is read wholly through the spill.
    for (;;) {
        char spill[16384];
        const bool full = filled == bytes.size();
        const ssize_t got = full ? ::read(fd, spill, sizeof spill)
                                 : ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (got == 0) {
            // A file that shrank ends early, so the buffer is cut to the bytes read.
            bytes.truncate(filled);
            return {bytes, 0};
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {std::nullopt, errno};
        }
        if (full)
            bytes.append(spill, qsizetype(got));
        filled += got;
    }
}

} // namespace

QString notRegularFileText()
{
    return QStringLiteral("Ce n'est pas un fichier ordinaire");
}

RegularFileContent readRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {std::nullopt, errno};
    RegularFileContent content = readOpenFile(fd);
    ::close(fd);
    return content;
}

int writeAll(int fd, const char *data, std::size_t size)
{
    // A write may take only part of the buffer, so the rest goes out from where it stopped, and
    // EINTR retries.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO; // nothing taken, and no reason given
        data += written;
        size -= std::size_t(written);
    }
    return 0;
}
