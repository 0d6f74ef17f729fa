// One large block of UTF-16 code units, allocated once in a mapping of its own and handed back
// whole: the first touch of fresh memory is what costs most on big files.
#pragma once

#include <cstddef>

class TextBuffer
{
public:
    // Room for `capacity` code units; throws std::bad_alloc when the memory cannot be had.
    explicit TextBuffer(std::size_t capacity);
    ~TextBuffer();
    TextBuffer(const TextBuffer &) = delete;
    TextBuffer &operator=(const TextBuffer &) = delete;

    [[nodiscard]] char16_t *data() noexcept { return m_data; }
    [[nodiscard]] const char16_t *data() const noexcept { return m_data; }
    [[nodiscard]] std::size_t capacity() const noexcept { return m_capacity; }
    // Code units in use; the rest of the capacity is free room.
    [[nodiscard]] std::size_t size() const noexcept { return m_size; }
    void setSize(std::size_t size) noexcept { m_size = size; }
    // Makes the pages of `units` code units from `from` on ready for writing (see PagedMemory);
    // the thread about to write them calls it, on its own part of the buffer.
    void prepare(std::size_t from, std::size_t units) noexcept;

private:
    char16_t *m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::size_t m_mappedBytes = 0;
};
