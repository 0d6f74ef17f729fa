#include "pagedallocator.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it with EINVAL
#endif

namespace {
std::uintptr_t pageSize()
{
    static const auto size = std::uintptr_t(sysconf(_SC_PAGESIZE));
    return size;
}
} // namespace

void *PagedMemory::map(std::size_t bytes)
{
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

void PagedMemory::unmap(void *block, std::size_t bytes) noexcept
{
    if (block)
        munmap(block, bytes);
}

void PagedMemory::prepare(void *begin, std::size_t bytes) noexcept
{
    if (bytes == 0)
        return;
    const std::uintptr_t page = pageSize();
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes + page - 1) & ~(page - 1);
    // A refusal (an old kernel, memory short) changes nothing: the pages come on first touch.
    (void)madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
}
