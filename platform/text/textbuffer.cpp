#include "textbuffer.h"

#include "pagedallocator.h"

#include <algorithm>
#include <new>

TextBuffer::TextBuffer(std::size_t capacity) : m_capacity(capacity)
{
    if (capacity == 0)
        return;
    if (capacity > (std::size_t(1) << 46))
        throw std::bad_alloc();
    m_mappedBytes = capacity * sizeof(char16_t);
    void *p = PagedMemory::map(m_mappedBytes);
    // Not advised for huge pages: where the system compacts memory for them on demand, the first
    // big buffer after the page cache has filled stalls for up to a second, while small pages are
    // touched by the decoding threads in parallel at a steady cost.
    m_data = static_cast<char16_t *>(p);
}

TextBuffer::~TextBuffer()
{
    PagedMemory::unmap(m_data, m_mappedBytes);
}

void TextBuffer::prepare(std::size_t from, std::size_t units) noexcept
{
    if (from >= m_capacity)
        return;
    PagedMemory::prepare(m_data + from, std::min(units, m_capacity - from) * sizeof(char16_t));
}
