#include "executableinfo.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <memory>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The ELF file is read with <elf.h> alone rather than libelf: we need one section of one file,
// which takes a header, the section table and the section names, and nothing has to be installed.

namespace {

std::optional<QString> &pathOverride()
{
    static std::optional<QString> path;
    return path;
}

// Bounded reads from the file; everything outside it, or a failed read, gives nothing.
class FileReader
{
public:
    explicit FileReader(const QString &path) : m_file(path) {}

    [[nodiscard]] bool open() { return m_file.open(QIODevice::ReadOnly); }

    template <typename T> [[nodiscard]] std::optional<T> read(std::uint64_t offset)
    {
        T value;
        if (!readBytes(offset, sizeof(T), &value))
            return std::nullopt;
        return value;
    }

    [[nodiscard]] bool readBytes(std::uint64_t offset, std::uint64_t size, void *into)
    {
        const auto fileSize = std::uint64_t(m_file.size());
        if (offset > fileSize || size > fileSize - offset)
            return false;
        if (!m_file.seek(qint64(offset)))
            return false;
        return m_file.read(static_cast<char *>(into), qint64(size)) == qint64(size);
    }

private:
    QFile m_file;
};

template <typename Ehdr, typename Shdr> std::optional<VersionBlock> findVersionBlock(FileReader &reader)
{
    const auto header = reader.read<Ehdr>(0);
    if (!header || header->e_shoff == 0 || header->e_shentsize != sizeof(Shdr))
        return std::nullopt;

    // Extended numbering: counts that do not fit the header live in section 0.
    const auto first = reader.read<Shdr>(header->e_shoff);
    if (!first)
        return std::nullopt;
    const std::uint64_t count = header->e_shnum != 0 ? header->e_shnum : first->sh_size;
    const std::uint64_t namesIndex = header->e_shstrndx != SHN_XINDEX ? header->e_shstrndx : first->sh_link;
    if (count == 0 || count > 65536 || namesIndex >= count)
        return std::nullopt;

    std::vector<Shdr> sections(count);
    if (!reader.readBytes(header->e_shoff, count * sizeof(Shdr), sections.data()))
        return std::nullopt;
    const Shdr &names = sections[namesIndex];
    if (names.sh_type == SHT_NOBITS || names.sh_size > (1u << 24))
        return std::nullopt;
    std::vector<char> nameTable(names.sh_size + 1, '\0'); // the extra zero ends a cut name
    if (!reader.readBytes(names.sh_offset, names.sh_size, nameTable.data()))
        return std::nullopt;

    for (const Shdr &section : sections) {
        if (section.sh_name >= names.sh_size ||
            std::strcmp(&nameTable[section.sh_name], kVersionSectionName) != 0)
            continue;
        if (section.sh_type == SHT_NOBITS || section.sh_size < sizeof(VersionBlock))
            return std::nullopt;
        const auto block = reader.read<VersionBlock>(section.sh_offset);
        if (!block || std::memcmp(block->magic, kVersionBlockMagic, sizeof(kVersionBlockMagic)) != 0)
            return std::nullopt;
        return block;
    }
    return std::nullopt;
}

} // namespace

QString ExecutableInfo::path()
{
    if (const auto &path = pathOverride())
        return *path;
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath("/proc/self/exe", nullptr),
                                                               &std::free);
    if (resolved)
        return QFile::decodeName(resolved.get());
    // An executable replaced while it runs (a rebuild, an update) has no real path any more; the
    // link still names where it was, which is where its settings live.
    std::array<char, 4096> link{};
    const ssize_t length = ::readlink("/proc/self/exe", link.data(), link.size() - 1);
    if (length <= 0)
        return QString();
    QByteArray name(link.data(), length);
    const QByteArray deleted(" (deleted)");
    if (name.endsWith(deleted))
        name.chop(deleted.size());
    return QFile::decodeName(name);
}

void ExecutableInfo::overridePath(std::optional<QString> path)
{
    pathOverride() = std::move(path);
}

std::optional<VersionBlock> ExecutableInfo::versionBlock(const QString &file)
{
    FileReader reader(file);
    if (file.isEmpty() || !reader.open())
        return std::nullopt;
    const auto ident = reader.read<std::array<unsigned char, EI_NIDENT>>(0);
    if (!ident || std::memcmp(ident->data(), ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    // The block's numbers are stored in the byte order of the machine that wrote them, which is
    // the one that runs us: a file of the other byte order is not ours.
    constexpr unsigned char nativeOrder =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if ((*ident)[EI_DATA] != nativeOrder)
        return std::nullopt;
    switch ((*ident)[EI_CLASS]) {
    case ELFCLASS64:
        return findVersionBlock<Elf64_Ehdr, Elf64_Shdr>(reader);
    case ELFCLASS32:
        return findVersionBlock<Elf32_Ehdr, Elf32_Shdr>(reader);
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> ExecutableInfo::lastWriteTime(const QString &file)
{
    struct stat info;
    if (file.isEmpty() || ::stat(QFile::encodeName(file).constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;
    const qint64 msecs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    // Local time of that instant: the offset, daylight saving included, of the file's own date.
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
}
