// The executable's version block, in an ELF section of its own. Compiled into the executable
// itself: in a static library the linker would leave it out, as nothing refers to it.
#include "versionblock.h"

#include <string_view>

static_assert(std::string_view(kVersionSectionName) == ".parvane_version",
              "the section attribute below must name the version section");

namespace {

constexpr std::uint32_t versionWord(std::uint32_t high, std::uint32_t low)
{
    return high << 16 | low;
}

[[gnu::used, gnu::section(".parvane_version")]] const VersionBlock kVersionBlock = {
    {kVersionBlockMagic[0], kVersionBlockMagic[1], kVersionBlockMagic[2], kVersionBlockMagic[3],
     kVersionBlockMagic[4], kVersionBlockMagic[5], kVersionBlockMagic[6], kVersionBlockMagic[7]},
    versionWord(1, 21),
    versionWord(2, 1),
    versionWord(1, 0),
    versionWord(0, 0),
    "Tavrik",
    "Extraction d'adresses électroniques",
    "1.21.2.1",
    "1.0.0.0",
};

} // namespace
