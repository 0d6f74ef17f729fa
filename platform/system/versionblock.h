// Layout of the version block that the executable carries in an ELF section of its own,
// written by the program and read back from the executable file.
#pragma once

#include <cstdint>

inline constexpr char kVersionSectionName[] = ".parvane_version";
inline constexpr char kVersionBlockMagic[8] = {'P', 'V', 'V', 'E', 'R', 'S', '0', '1'};

struct VersionBlock
{
    char magic[8];
    std::uint32_t fileVersionMS; // major << 16 | minor
    std::uint32_t fileVersionLS; // build << 16 | revision
    std::uint32_t productVersionMS;
    std::uint32_t productVersionLS;
    char companyName[64];
    char fileDescription[128];
    char fileVersion[32];
    char productVersion[32];
};
