#include "replacingfile.h"

#include "regularfile.h"
#include "systemerror.h"

#include <cerrno>
#include <QFileInfo>
#include <unistd.h>

ReplacingFile::ReplacingFile(const QString &path, Fallback fallback) : m_path(path), m_file(path)
{
    m_file.setDirectWriteFallback(fallback == Fallback::InPlaceWhereFolderRefuses);
}

ReplacingFile::Failure ReplacingFile::open()
{
    const QFileInfo info(m_path);
    if (info.isDir())
        return systemErrorText(EISDIR);
    if (info.exists()) {
        // The new file would replace a pipe or a device node by a regular file.
        if (!info.isFile())
            return notRegularFileText();
        // ... and replace a file even where its user may not write it.
        if (!info.isWritable())
            return systemErrorText(EACCES);
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return withoutTrailingStops(m_file.errorString());
    return std::nullopt;
}

ReplacingFile::Failure ReplacingFile::write(QByteArrayView bytes)
{
    if (const int error = writeAll(m_file.handle(), bytes.data(), std::size_t(bytes.size())))
        return abandon(error);
    return std::nullopt;
}

ReplacingFile::Failure ReplacingFile::restart()
{
    if (::lseek(m_file.handle(), 0, SEEK_SET) != 0 || ::ftruncate(m_file.handle(), 0) != 0)
        return abandon(errno);
    return std::nullopt;
}

ReplacingFile::Failure ReplacingFile::commit()
{
    // On the disk before it replaces the former file, so that a power cut leaves one of the two
    // whole; a file system that cannot flush at all (EINVAL) is no failure.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL)
        return abandon(errno);
    if (!m_file.commit())
        return withoutTrailingStops(m_file.errorString());
    return std::nullopt;
}

QString ReplacingFile::abandon(int errorNumber)
{
    m_file.cancelWriting();
    return systemErrorText(errorNumber);
}
