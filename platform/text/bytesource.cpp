#include "bytesource.h"

#include "exception.h"
#include "systemerror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

ByteSource::ByteSource(int fd, QString path) : m_fd(fd), m_path(std::move(path))
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        throwReadError(errno);
    // A regular file is read up to its size at open, never beyond: what another program appends
    // meanwhile is not the file that was opened, and a file of /proc or /sys may give endless or
    // blocking content behind a size of 0.
    if (S_ISREG(status.st_mode)) {
        m_size = std::uint64_t(status.st_size);
        return;
    }
    // Pipes and devices, whose size the system does not know: read to the end.
    m_inMemory = true;
    constexpr qsizetype kStep = 1 << 20;
    for (;;) {
        const qsizetype done = m_copy.size();
        m_copy.resize(done + kStep);
        const ssize_t got = ::read(fd, m_copy.data() + done, std::size_t(kStep));
        if (got < 0 && errno == EINTR) {
            m_copy.resize(done);
            continue;
        }
        if (got < 0)
            throwReadError(errno);
        m_copy.resize(done + got);
        if (got == 0)
            break;
    }
    m_size = std::uint64_t(m_copy.size());
}

std::size_t ByteSource::read(std::uint64_t offset, char *into, std::size_t size) const
{
    if (offset >= m_size)
        return 0;
    size = std::size_t(std::min<std::uint64_t>(size, m_size - offset));
    if (m_inMemory) {
        std::memcpy(into, m_copy.constData() + offset, size);
        return size;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(m_fd, into + done, size - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throwReadError(errno);
        if (got == 0)
            break; // the file has shrunk meanwhile
        done += std::size_t(got);
    }
    return done;
}

void ByteSource::throwReadError(int errorNumber) const
{
    throw EFOpenError(
        QStringLiteral("Impossible de lire le fichier \"%1\". %2").arg(m_path, systemErrorText(errorNumber)));
}
