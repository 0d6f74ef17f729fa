// The bytes of a file opened for reading, read at any offset and from several threads at once:
// straight from the file where it is a regular one, else from a copy read in once (a pipe, a
// device), so that a big file never needs a second full-size copy in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <QByteArray>
#include <QString>

class ByteSource
{
public:
    // Takes the open descriptor (not its ownership); `path` names the file in error messages.
    ByteSource(int fd, QString path);

    [[nodiscard]] std::uint64_t size() const noexcept { return m_size; }
    [[nodiscard]] const QString &path() const noexcept { return m_path; }
    // Reads up to `size` bytes at `offset`; fewer only where the file ends sooner.
    // Throws EFOpenError when the system cannot read the file.
    std::size_t read(std::uint64_t offset, char *into, std::size_t size) const;

private:
    [[noreturn]] void throwReadError(int errorNumber) const;

    int m_fd;
    QString m_path;
    bool m_inMemory = false;
    QByteArray m_copy;
    std::uint64_t m_size = 0;
};
