// A compact list of UTF-16 strings: each entry is a span of a shared TextBuffer, so ten million
// entries cost twelve bytes each and no heap string of their own.
#pragma once

#include "pagedallocator.h"
#include "textarena.h"
#include "textbuffer.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <QStringView>
#include <vector>

class EntryList
{
public:
    using BufferPtr = std::shared_ptr<const TextBuffer>;
    static constexpr std::size_t kMaxBuffers = 1u << 16;
    static constexpr std::size_t kMaxOffset = std::size_t(1) << 48;
    // The list model counts rows in an int.
    static constexpr qsizetype kMaxEntries = INT_MAX - 1;
    static constexpr std::size_t kMaxLength = UINT32_MAX;

    // Throws EListCapacityError ("Impossible d'insérer une ligne") when a list of `count` entries,
    // or an entry of `length` code units, cannot be held.
    static void checkCount(std::size_t count, qsizetype maxEntries = kMaxEntries)
    {
        if (count > std::size_t(maxEntries))
            refuse();
    }
    static void checkLength(std::size_t length)
    {
        if (length > kMaxLength)
            refuse();
    }
    [[noreturn]] static void refuse();

    [[nodiscard]] qsizetype size() const noexcept { return qsizetype(m_lengths.size()); }
    [[nodiscard]] bool isEmpty() const noexcept { return m_lengths.empty(); }
    [[nodiscard]] QStringView at(qsizetype index) const noexcept
    {
        const std::uint64_t packed = m_offsets[std::size_t(index)];
        const TextBuffer *buffer = m_bufferData[packed >> 48];
        return QStringView(buffer->data() + (packed & (kMaxOffset - 1)),
                           qsizetype(m_lengths[std::size_t(index)]));
    }

    // Registers a buffer that spans may point into; gives its index for appendSpan.
    std::uint16_t addBuffer(BufferPtr buffer);
    void appendSpan(std::uint16_t buffer, std::size_t offset, std::uint32_t length)
    {
        m_offsets.push_back((std::uint64_t(buffer) << 48) | offset);
        m_lengths.push_back(length);
    }
    // Copies the text into a buffer the list owns.
    void append(QStringView text);
    // Appends every entry of another list, sharing its buffers.
    void appendList(const EntryList &other);
    // One list of all the parts' entries, in order, sharing their buffers; the parts are copied
    // into their places in parallel and released. Throws EListCapacityError when the parts
    // together hold more than `maxEntries` entries, before any memory is taken for them.
    [[nodiscard]] static EntryList concatenate(std::vector<EntryList> parts,
                                               qsizetype maxEntries = kMaxEntries);
    // Makes room for exactly `count` entries, to be written with setSpan (several threads may
    // write different entries at once); the entries hold nothing until written. Each writer first
    // makes its own entries ready (prepareSpans), so that the first touch of the memory is shared.
    void resizeForSpans(qsizetype count);
    void prepareSpans(qsizetype first, qsizetype count) noexcept;
    void setSpan(qsizetype index, std::uint16_t buffer, std::size_t offset, std::uint32_t length) noexcept
    {
        m_offsets[std::size_t(index)] = (std::uint64_t(buffer) << 48) | offset;
        m_lengths[std::size_t(index)] = length;
    }
    // Registers every buffer of `source` under the same indexes, so that appendPartOf can take
    // parts of its entries without copying. Only on a list that has no buffer yet.
    void adoptBuffersOf(const EntryList &source);
    // Appends `length` code units of entry `index` of `source`, from `from` on, as a span of the
    // same buffer (see adoptBuffersOf).
    void appendPartOf(const EntryList &source, qsizetype index, std::size_t from, std::size_t length)
    {
        m_offsets.push_back(source.m_offsets[std::size_t(index)] + from);
        m_lengths.push_back(std::uint32_t(length));
    }
    void reserve(qsizetype count);
    void clear();
    // Reorders the entries: entry i becomes the former entry order[i].
    void permute(const std::vector<std::uint32_t> &order);
    // Drops spare capacity once a list is complete.
    void squeeze();

private:
    template <typename T> using Array = std::vector<T, PagedAllocator<T>>;

    Array<std::uint64_t> m_offsets; // buffer index << 48 | offset
    Array<std::uint32_t> m_lengths;
    std::vector<BufferPtr> m_buffers;
    std::vector<const TextBuffer *> m_bufferData; // raw view of m_buffers for at()
    TextArena m_ownArena;                         // where append() copies to
    std::uint16_t m_ownArenaIndex = 0;
};
