// Fresh memory for large arrays and text: mapped on its own and handed to the kernel to be made
// ready in one call per block (MADV_POPULATE_WRITE) before it is written. On a virtual machine a
// page fault on fresh memory costs tens of microseconds; made ready ahead, a page costs about half
// as much, and the thread that writes a block pays for it, so the cost spreads over the cores.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace PagedMemory {
// Blocks from this size on are mapped on their own; smaller ones come from the heap.
inline constexpr std::size_t kMappedFrom = std::size_t(256) << 10;
// Reserves `bytes` of address space; throws std::bad_alloc when it cannot be had.
[[nodiscard]] void *map(std::size_t bytes);
void unmap(void *block, std::size_t bytes) noexcept;
// Makes the pages that [begin, begin + bytes) touches ready for writing. Harmless where the
// system cannot (older kernels): the pages then come on first touch as usual.
void prepare(void *begin, std::size_t bytes) noexcept;
} // namespace PagedMemory

// An allocator for std::vector: large blocks are mapped and made ready at once, and elements are
// default-initialised, so that resize() of plain numbers writes nothing a writer will overwrite.
// An allocator made with `prepare` false leaves its blocks to be made ready by their writers, part
// by part, where several threads write one block.
template <typename T> class PagedAllocator
{
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;

    PagedAllocator() noexcept = default;
    explicit PagedAllocator(bool prepare) noexcept : m_prepare(prepare) {}
    template <typename U>
    PagedAllocator(const PagedAllocator<U> &other) noexcept : m_prepare(other.prepares())
    {
    }

    [[nodiscard]] bool prepares() const noexcept { return m_prepare; }

    [[nodiscard]] T *allocate(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < PagedMemory::kMappedFrom)
            return std::allocator<T>().allocate(count);
        void *block = PagedMemory::map(bytes);
        if (m_prepare)
            PagedMemory::prepare(block, bytes);
        return static_cast<T *>(block);
    }
    void deallocate(T *block, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < PagedMemory::kMappedFrom)
            std::allocator<T>().deallocate(block, count);
        else
            PagedMemory::unmap(block, bytes);
    }

    template <typename U> void construct(U *at) noexcept(noexcept(::new (static_cast<void *>(at)) U))
    {
        ::new (static_cast<void *>(at)) U;
    }
    template <typename U, typename... Args> void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }

    // Any one frees what another allocated.
    template <typename U> friend bool operator==(const PagedAllocator &, const PagedAllocator<U> &) noexcept
    {
        return true;
    }

private:
    bool m_prepare = true;
};
