#include "textbuffer.h"

#include <new>
#include <sys/mman.h>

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
    // Not advised for huge pages: where the system compacts memory for them on demand, the first
    // big buffer after the page cache has filled stalls for up to a second, while small pages are
    // touched by the decoding threads in parallel at a steady cost.
    m_data = static_cast<char16_t *>(p);
}

TextBuffer::~TextBuffer()
{
    if (m_data)
        munmap(m_data, m_mappedBytes);
}
