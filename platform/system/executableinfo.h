// What the program knows of its own executable file: where it is, the version block it carries
// and when it was last written.
#pragma once

#include "versionblock.h"

#include <optional>
#include <QDateTime>
#include <QString>

class ExecutableInfo
{
public:
    // The running executable's full path, symbolic links resolved; empty when the system cannot
    // tell. Asked anew at every call.
    [[nodiscard]] static QString path();
    // Makes path() give this path instead (tests point the routines at a file of their own);
    // nothing restores the real path.
    static void overridePath(std::optional<QString> path);

    // The version block in the section kVersionSectionName of an ELF file, when the file has such
    // a section and it begins with the block's magic.
    [[nodiscard]] static std::optional<VersionBlock> versionBlock(const QString &file);

    // The file's last-write time in local time, converted with the offset in force on that date;
    // follows a symbolic link. Nothing when the file cannot be read or is a folder.
    [[nodiscard]] static std::optional<QDateTime> lastWriteTime(const QString &file);
};
