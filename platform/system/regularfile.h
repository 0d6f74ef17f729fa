// Whole small files read and written through the system's own calls, so that every failure
// comes back with the system's error number.
#pragma once

#include <cstddef>
#include <optional>
#include <QByteArray>
#include <QString>

struct RegularFileContent
{
    // The whole file, when it is a regular file and could be read.
    std::optional<QByteArray> bytes;
    // Otherwise the system's error number (EISDIR for a folder), or 0 when the path names a
    // pipe, a device or a socket.
    int error = 0;
};

// The reason given for a path that names a pipe, a device or a socket.
[[nodiscard]] QString notRegularFileText();

// Opens without blocking and reads from that same descriptor only when it is a regular file: a
// named pipe without a writer, even one swapped in after any earlier check, cannot hang the caller.
[[nodiscard]] RegularFileContent readRegularFile(const QString &path);

// Writes all the bytes to the descriptor; 0, or the system's error number of the write that failed.
[[nodiscard]] int writeAll(int fd, const char *data, std::size_t size);
