/*
 * Holds a list of text entries as spans into shared UTF-16 buffers. Each entry is a packed 64-bit
 * value, with the buffer index above bit 48 and the offset below it, plus a separate length.
 * append copies text into an arena the list owns. appendList and concatenate share the other
 * lists' buffers and only remap buffer indices, so the text itself is not copied. permute reorders
 * the spans without touching any text.
 */
#include "entrylist.h"

#include "exception.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
constexpr std::size_t kArenaUnits = 1u << 20;
}

void EntryList::checkCount(std::size_t count, qsizetype maxEntries)
{
    if (count > std::size_t(maxEntries))
        throw EListCapacityError(QStringLiteral("Impossible d'insérer une ligne"));
}

void EntryList::checkLength(std::size_t length)
{
    if (length > kMaxLength)
        throw EListCapacityError(QStringLiteral("Impossible d'insérer une ligne"));
}

// A buffer already held is found by pointer and its index is reused, so a buffer shared through
// several lists is stored only once.
std::uint16_t EntryList::addBuffer(BufferPtr buffer)
{
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        if (m_buffers[i] == buffer)
            return std::uint16_t(i);
    }
    if (m_buffers.size() >= kMaxBuffers)
        throw std::length_error("EntryList: too many buffers");
    // m_bufferData keeps raw pointers at the same indices as m_buffers.
    m_bufferData.push_back(buffer.get());
    m_buffers.push_back(std::move(buffer));
    return std::uint16_t(m_buffers.size() - 1);
}

void EntryList::append(QStringView text)
{
    const std::size_t length = std::size_t(text.size());
    checkLength(length);
    if (!m_ownArena || m_ownArena->capacity() - m_ownArena->size() < length) {
        // Each new arena at least doubles, so the buffer count stays logarithmic.
        const std::size_t previous = m_ownArena ? m_ownArena->capacity() : 0;
        // A new arena is at least 2^20 units, large enough for the text, and twice the previous
        // arena. For example, a full arena of 2^20 units followed by a 10-unit append gives a new
        // arena of 2^21 units.
        m_ownArena = std::make_shared<TextBuffer>(std::max({kArenaUnits, length, previous * 2}));
        m_ownArenaIndex = addBuffer(m_ownArena);
    }
    const std::size_t offset = m_ownArena->size();
    // Empty text copies nothing but still appends a zero-length span.
    if (length)
        std::memcpy(m_ownArena->data() + offset, text.utf16(), length * sizeof(char16_t));
    m_ownArena->setSize(offset + length);
    appendSpan(m_ownArenaIndex, offset, std::uint32_t(length));
}

void EntryList::appendList(const EntryList &other)
{
    std::vector<std::uint16_t> remap(other.m_buffers.size());
    for (std::size_t i = 0; i < other.m_buffers.size(); ++i)
        remap[i] = addBuffer(other.m_buffers[i]);
    m_offsets.reserve(m_offsets.size() + other.m_offsets.size());
    for (std::uint64_t packed : other.m_offsets)
        m_offsets.push_back((std::uint64_t(remap[packed >> 48]) << 48) | (packed & (kMaxOffset - 1)));
    m_lengths.insert(m_lengths.end(), other.m_lengths.begin(), other.m_lengths.end());
}

EntryList EntryList::concatenate(std::vector<EntryList> parts)
{
    if (parts.empty())
        return {};
    // The first part is moved in, so its buffer indices stay valid without remapping.
    EntryList joined = std::move(parts.front());
    qsizetype total = joined.size();
    for (std::size_t i = 1; i < parts.size(); ++i)
        total += parts[i].size();
    joined.reserve(total);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        joined.appendList(parts[i]);
        // Each part drops its references once it has been appended; joined now holds its own
        // references to the shared buffers.
        parts[i].clear();
    }
    return joined;
}

void EntryList::adoptBuffersOf(const EntryList &source)
{
    // Copied spans index the source's buffers, so this list must start with no buffers of its own.
    Q_ASSERT(m_buffers.empty());
    m_buffers = source.m_buffers;
    m_bufferData = source.m_bufferData;
}

void EntryList::reserve(qsizetype count)
{
    m_offsets.reserve(std::size_t(count));
    m_lengths.reserve(std::size_t(count));
}

void EntryList::clear()
{
    // Assigning empty vectors also frees their capacity, which clear() on a vector would keep.
    m_offsets = {};
    m_lengths = {};
    m_buffers.clear();
    m_bufferData.clear();
    m_ownArena.reset();
    // The arena is released, so the next append starts a new one.
    m_ownArenaIndex = 0;
}

void EntryList::permute(const std::vector<std::uint32_t> &order)
{
    // Entry i of the result is the old entry order[i], so the result has order.size() entries.
    std::vector<std::uint64_t> offsets(order.size());
    std::vector<std::uint32_t> lengths(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        offsets[i] = m_offsets[order[i]];
        lengths[i] = m_lengths[order[i]];
    }
    m_offsets = std::move(offsets);
    m_lengths = std::move(lengths);
}

void EntryList::squeeze()
{
    m_offsets.shrink_to_fit();
    m_lengths.shrink_to_fit();
}
