/*
 * Stores each entry as a packed 64-bit word, with the buffer index in the top 16 bits and the
 * offset in the low 48, beside a 32-bit length, so at() takes two array reads and one pointer hop.
 * Buffers are held by shared pointer and registered once. Every path that takes spans from another
 * list first maps that list's indexes through addBuffer. After the size is fixed, concatenate and
 * the sequence resizeForSpans, prepareSpans, setSpan let several threads fill separate ranges.
 */
#include "entrylist.h"

#include "exception.h"
#include "parallelfor.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

void EntryList::refuse()
{
    throw EListCapacityError(QStringLiteral("Impossible d'insérer une ligne"));
}

std::uint16_t EntryList::addBuffer(BufferPtr buffer)
{
    // A buffer already registered gets its old index back, found by comparing pointers, so
    // registering a buffer twice costs no index.
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        if (m_buffers[i] == buffer)
            return std::uint16_t(i);
    }
    // The limit of 65536 comes from the 16 bits an index has in a packed offset.
    if (m_buffers.size() >= kMaxBuffers)
        throw std::length_error("EntryList: too many buffers");
    m_bufferData.push_back(buffer.get());
    m_buffers.push_back(std::move(buffer));
    return std::uint16_t(m_buffers.size() - 1);
}

void EntryList::append(QStringView text)
{
    checkLength(std::size_t(text.size()));
    const TextArena::Place place = m_ownArena.copy(text);
    // Only a fresh arena buffer is registered. Earlier arena buffers stay in m_buffers, which
    // keeps them alive for the spans that already point into them.
    if (place.newBuffer)
        m_ownArenaIndex = addBuffer(m_ownArena.buffer());
    appendSpan(m_ownArenaIndex, place.offset, std::uint32_t(text.size()));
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

EntryList EntryList::concatenate(std::vector<EntryList> parts, qsizetype maxEntries)
{
    std::size_t total = 0;
    for (const EntryList &part : parts)
        total += part.m_lengths.size();
    checkCount(total, maxEntries);
    if (total == 0)
        return {}; // holds on to none of the parts' buffers
    // A single part is moved out whole, with its buffer indexes as they stand.
    if (parts.size() == 1)
        return std::move(parts.front());
    EntryList joined;
    // Each part's buffers get their index in the joined list; then every part is copied into its
    // place by a thread of its own, which also pays for the first touch of that place.
    std::vector<std::vector<std::uint16_t>> remaps(parts.size());
    std::vector<std::size_t> firsts(parts.size() + 1, 0);
    // Buffers are registered on this thread only, because addBuffer grows vectors that all parts
    // share.
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (const BufferPtr &buffer : parts[p].m_buffers)
            remaps[p].push_back(joined.addBuffer(buffer));
        // Prefix sums of the part sizes: parts of 3, 0 and 5 entries get firsts 0, 3, 3 and 8, so
        // each thread writes a range of its own.
        firsts[p + 1] = firsts[p] + parts[p].m_lengths.size();
    }
    joined.resizeForSpans(qsizetype(total));
    parallelFor(parts.size(), [&](std::size_t p) {
        const EntryList &part = parts[p];
        joined.prepareSpans(qsizetype(firsts[p]), part.size());
        const std::vector<std::uint16_t> &remap = remaps[p];
        std::uint64_t *offsets = joined.m_offsets.data() + firsts[p];
        for (std::size_t i = 0; i < part.m_offsets.size(); ++i) {
            const std::uint64_t packed = part.m_offsets[i];
            offsets[i] = (std::uint64_t(remap[packed >> 48]) << 48) | (packed & (kMaxOffset - 1));
        }
        std::copy(part.m_lengths.begin(), part.m_lengths.end(), joined.m_lengths.begin() + firsts[p]);
    });
    return joined;
}

void EntryList::resizeForSpans(qsizetype count)
{
    Array<std::uint64_t> offsets{PagedAllocator<std::uint64_t>(false)};
    Array<std::uint32_t> lengths{PagedAllocator<std::uint32_t>(false)};
    offsets.resize(std::size_t(count));
    lengths.resize(std::size_t(count));
    // Any entries held before are dropped.
    m_offsets = std::move(offsets);
    m_lengths = std::move(lengths);
}

void EntryList::prepareSpans(qsizetype first, qsizetype count) noexcept
{
    PagedMemory::prepare(m_offsets.data() + first, std::size_t(count) * sizeof(std::uint64_t));
    PagedMemory::prepare(m_lengths.data() + first, std::size_t(count) * sizeof(std::uint32_t));
}

void EntryList::adoptBuffersOf(const EntryList &source)
{
    // Indexes are copied as they stand, which is why the list must have none of its own yet.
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
    // Assigning empty arrays gives their memory back, where clear() would keep the capacity.
    m_offsets = {};
    m_lengths = {};
    m_buffers.clear();
    m_bufferData.clear();
    // With a fresh arena, the next append starts a new buffer, which is registered again at index
    // 0.
    m_ownArena = TextArena();
    m_ownArenaIndex = 0;
}

void EntryList::permute(const std::vector<std::uint32_t> &order)
{
    Array<std::uint64_t> offsets(order.size());
    Array<std::uint32_t> lengths(order.size());
    // The result has order.size() entries, a repeated index gives a repeated entry, and each index
    // must be below size(). For example, order {2, 0, 1} on a, b, c gives c, a, b.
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
