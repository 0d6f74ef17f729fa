/*
 * Reads a whole file only when it is a regular file and reports an errno code alongside the bytes.
 * writeAll pushes a buffer through a descriptor until every byte is written.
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
    // No bytes with error 0 means the file is not regular. notRegularFileText supplies the message
    // for that case.
    if (!S_ISREG(status.st_mode))
        return {std::nullopt, 0};
    QByteArray bytes;
    // st_size only sets the reserve. Reading continues until read returns 0, so a file that
    // changes size is still read to its end.
    bytes.reserve(qsizetype(status.st_size));
    char block[16384];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got == 0)
            return {bytes, 0};
        if (got > 0)
            bytes.append(block, qsizetype(got));
        else if (errno != EINTR)
            return {std::nullopt, errno};
    }
}

} // namespace

QString notRegularFileText()
{
    return QStringLiteral("Ce n'est pas un fichier ordinaire");
}

RegularFileContent readRegularFile(const QString &path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {std::nullopt, errno};
    // readOpenFile does not close the descriptor, so it is closed here on every path.
    RegularFileContent content = readOpenFile(fd);
    ::close(fd);
    return content;
}

// Returns 0 on success or the errno of the first failure other than EINTR. Short writes advance
// the data pointer and loop.
int writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= std::size_t(written);
    }
    return 0;
}
