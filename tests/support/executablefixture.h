// Files that stand in for an executable in tests: a small ELF file carrying a version block, and
// a chosen last-write time.
#pragma once

#include <cstdint>
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ExecutableFixture {

// The bytes of a version block with the given file version (major << 16 | minor, build << 16 | revision).
[[nodiscard]] QByteArray versionBlock(std::uint32_t fileVersionMS, std::uint32_t fileVersionLS);

// A minimal ELF file of the machine's byte order, 32- or 64-bit (ELFCLASS32 or ELFCLASS64), with a
// section-name table and one section of the given name and content.
[[nodiscard]] QByteArray elfWithSection(int elfClass, const QByteArray &sectionName,
                                        const QByteArray &content);

// Sets the file's last-write time (and access time) to the instant given.
[[nodiscard]] bool setLastWriteTime(const QString &path, const QDateTime &time);

} // namespace ExecutableFixture
