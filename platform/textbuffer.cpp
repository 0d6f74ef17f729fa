#include "textbuffer.h"

#include <new>
#include <sys/mman.h>

namespace {
// Below this a plain mapping would waste more than huge pages save.
constexpr std::size_t kHugePageWorthy = 4u << 20;
}

TextBuffer::TextBuffer(std::size_t capacity) : m_capacity(capacity)
{
    if (capacity == 0)
        return;
    if (capacity > (std::size_t(1) << 46))
        throw std::bad_alloc();
    m_mappedBytes = capacity * sizeof(char16_t);
    void *p = mmap(nullptr, m_mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    if (m_mappedBytes >= kHugePageWorthy)
        madvise(p, m_mappedBytes, MADV_HUGEPAGE);
    m_data = static_cast<char16_t *>(p);
}

TextBuffer::~TextBuffer()
{
    if (m_data)
        munmap(m_data, m_mappedBytes);
}
