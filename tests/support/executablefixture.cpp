/*
 * Builds byte images and file settings for tests that need an executable: a version block, a
 * minimal ELF file with one named section, and a chosen last-write time. buildElf computes every
 * offset before it writes anything, so the header fields and the bytes behind them agree.
 * elfWithSection picks the 32- or 64-bit ELF structures. setLastWriteTime calls utimensat
 * directly.
 */
#include "executablefixture.h"

#include "versionblock.h"

#include <bit>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>

namespace ExecutableFixture {

namespace {

// Copies the object's raw bytes in native byte order, so it is meant only for plain structs such
// as the ELF headers.
template <typename T> void append(QByteArray &bytes, const T &value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

template <typename Ehdr, typename Shdr>
QByteArray buildElf(unsigned char elfClass, const QByteArray &sectionName, const QByteArray &content)
{
    // Layout: header, section names, content, section table (null, names, content).
    const QByteArray names = QByteArray(1, '\0') + ".shstrtab" + '\0' + sectionName + '\0';
    const std::size_t namesOffset = sizeof(Ehdr);
    // The names table is "\0.shstrtab\0" followed by the section name and a NUL. Offset 0 is the
    // empty name that the null section needs, and ".shstrtab" starts at offset 1.
    const std::size_t contentOffset = namesOffset + std::size_t(names.size());
    std::size_t tableOffset = contentOffset + std::size_t(content.size());
    // Rounds up to a multiple of 8 for the section table. For example, a 64-byte header, 16 bytes
    // of names and 5 bytes of content give 85, which becomes 88.
    tableOffset = (tableOffset + 7) & ~std::size_t(7);

    Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elfClass;
    header.e_ident[EI_DATA] = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_version = EV_CURRENT;
    header.e_shoff = tableOffset;
    header.e_ehsize = sizeof(Ehdr);
    header.e_shentsize = sizeof(Shdr);
    // There are three sections: null, names and content. e_shstrndx 1 points to the names table,
    // and with no program headers the file has no segments.
    header.e_shnum = 3;
    header.e_shstrndx = 1;

    Shdr nullSection{};
    Shdr namesSection{};
    namesSection.sh_name = 1;
    namesSection.sh_type = SHT_STRTAB;
    namesSection.sh_offset = namesOffset;
    namesSection.sh_size = std::size_t(names.size());
    Shdr contentSection{};
    // sizeof counts the literal's NUL, giving 10, so the section's name starts at offset 11, just
    // past ".shstrtab\0".
    contentSection.sh_name = 1 + sizeof(".shstrtab");
    contentSection.sh_type = SHT_PROGBITS;
    contentSection.sh_offset = contentOffset;
    contentSection.sh_size = std::size_t(content.size());

    QByteArray bytes;
    append(bytes, header);
    bytes += names;
    bytes += content;
    // Only ever grows the array, since tableOffset is at least the current size, and it pads the
    // gap with zero bytes.
    bytes.resize(qsizetype(tableOffset), '\0');
    append(bytes, nullSection);
    append(bytes, namesSection);
    append(bytes, contentSection);
    return bytes;
}

} // namespace

QByteArray versionBlock(std::uint32_t fileVersionMS, std::uint32_t fileVersionLS)
{
    VersionBlock block{};
    // The struct is value-initialised, so every field that is not set here stays zero.
    std::memcpy(block.magic, kVersionBlockMagic, sizeof(block.magic));
    block.fileVersionMS = fileVersionMS;
    block.fileVersionLS = fileVersionLS;
    return QByteArray(reinterpret_cast<const char *>(&block), sizeof(block));
}

QByteArray elfWithSection(int elfClass, const QByteArray &sectionName, const QByteArray &content)
{
    // Any value other than ELFCLASS32 gives a 64-bit file.
    if (elfClass == ELFCLASS32)
        return buildElf<Elf32_Ehdr, Elf32_Shdr>(ELFCLASS32, sectionName, content);
    return buildElf<Elf64_Ehdr, Elf64_Shdr>(ELFCLASS64, sectionName, content);
}

bool setLastWriteTime(const QString &path, const QDateTime &time)
{
    const qint64 msecs = time.toMSecsSinceEpoch();
    timespec times[2];
    times[0].tv_sec = time_t(msecs / 1000);
    times[0].tv_nsec = long(msecs % 1000) * 1000000;
    // times[0] is the access time and times[1] the modification time; both are set to the same
    // instant.
    times[1] = times[0];
    // AT_FDCWD resolves a relative path against the current directory, and flags 0 follows a
    // symbolic link.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace ExecutableFixture
