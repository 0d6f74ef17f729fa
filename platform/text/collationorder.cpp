#include "collationorder.h"

#include "parallelfor.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <QtEndian>
#include <unicode/ucol.h>

namespace {
// Below this many entries per thread, starting threads costs more than it saves.
constexpr qsizetype kMinEntriesPerThread = 1 << 15;

int threadCountFor(qsizetype count, int maxThreads)
{
    const int limit = maxThreads > 0 ? maxThreads : parallelThreads();
    return int(std::clamp<qsizetype>(count / kMinEntriesPerThread, 1, limit));
}

// Bounds of part `part` when `count` items are cut into `parts` nearly equal parts.
qsizetype partBegin(qsizetype count, qsizetype parts, qsizetype part)
{
    return count * part / parts;
}

struct CollatorCloser
{
    void operator()(UCollator *collator) const noexcept { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// The ICU collator that a case-insensitive QCollator makes for `locale`: the same ICU locale
// name, normalization on, secondary strength (accents count, case does not), digits and
// punctuation compared as they are. Null when ICU cannot make it.
Collator openCollator(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().replace(u'-', u'_').toLatin1();
    Collator collator(ucol_open(name.constData(), &status));
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status))
        return Collator();
    return collator;
}

// Writes the collation key of `text` into `key` and gives its length. ICU tells the length a
// key needs when the buffer is short: the second try fits.
std::size_t writeSortKey(const UCollator *collator, QStringView text, std::vector<std::uint8_t> &key)
{
    const auto *source = reinterpret_cast<const UChar *>(text.data());
    const auto length = std::int32_t(std::min<qsizetype>(text.size(), INT32_MAX));
    for (;;) {
        const auto size =
            std::size_t(ucol_getSortKey(collator, source, length, key.data(), std::int32_t(key.size())));
        if (size <= key.size())
            return size;
        key.resize(size);
    }
}

// Bytes copied into large chunks that never move, so that millions of short keys cost no heap
// block of their own and are freed in a few calls.
class KeyArena
{
public:
    const std::uint8_t *store(const std::uint8_t *bytes, std::size_t size)
    {
        if (m_free < size) {
            const std::size_t capacity = std::max(kChunkSize, size);
            m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(capacity));
            m_next = m_chunks.back().get();
            m_free = capacity;
        }
        std::uint8_t *const at = m_next;
        std::memcpy(at, bytes, size);
        m_next += size;
        m_free -= size;
        return at;
    }

private:
    static constexpr std::size_t kChunkSize = std::size_t(1) << 20;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::uint8_t *m_next = nullptr;
    std::size_t m_free = 0;
};

// An entry as the sort handles it: the first eight bytes of its key as one big-endian number
// (zeros after a shorter key), which settles most comparisons, and its position.
struct KeyedEntry
{
    std::uint64_t prefix;
    std::uint32_t index;
};

// ICU's collation keys of all entries, made in parallel parts, one collator per thread. An ICU
// key holds no zero byte but its last, so keys compare as C strings; the bytes after the first
// eight live in the arena of the part that made them.
class SortKeys
{
public:
    SortKeys(const EntryList &entries, const UCollator *collator, int parts)
        : m_prefixes(std::make_unique_for_overwrite<std::uint64_t[]>(std::size_t(entries.size()))),
          m_rests(std::make_unique_for_overwrite<const std::uint8_t *[]>(std::size_t(entries.size()))),
          m_arenas(std::size_t(parts))
    {
        const qsizetype count = entries.size();
        parallelFor(std::size_t(parts), [&](std::size_t part) {
            UErrorCode status = U_ZERO_ERROR;
            const Collator own(ucol_clone(collator, &status)); // a collator is not safe to share
            if (U_FAILURE(status))
                throw std::bad_alloc();
            KeyArena &arena = m_arenas[part];
            std::vector<std::uint8_t> key(256);
            for (qsizetype i = partBegin(count, parts, part); i < partBegin(count, parts, part + 1); ++i) {
                const std::size_t size = writeSortKey(own.get(), entries.at(i), key);
                std::uint8_t head[8] = {};
                std::memcpy(head, key.data(), std::min<std::size_t>(size, sizeof head));
                m_prefixes[std::size_t(i)] = qFromBigEndian<std::uint64_t>(head);
                m_rests[std::size_t(i)] =
                    size > sizeof head ? arena.store(key.data() + sizeof head, size - sizeof head) : nullptr;
            }
        });
    }

    [[nodiscard]] KeyedEntry keyed(std::uint32_t index) const { return {m_prefixes[index], index}; }

    // Equal keys are ordered by position, which makes the order total and the sort stable.
    [[nodiscard]] bool less(const KeyedEntry &a, const KeyedEntry &b) const
    {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        // A key of at most eight bytes ends with its zero inside the prefix, in the last byte at
        // the latest: equal prefixes then mean equal keys. Otherwise both keys go on.
        if ((a.prefix & 0xFF) != 0) {
            const int order = std::strcmp(reinterpret_cast<const char *>(m_rests[a.index]),
                                          reinterpret_cast<const char *>(m_rests[b.index]));
            if (order != 0)
                return order < 0;
        }
        return a.index < b.index;
    }

private:
    std::unique_ptr<std::uint64_t[]> m_prefixes;
    std::unique_ptr<const std::uint8_t *[]> m_rests; // null where the key fits its prefix
    std::vector<KeyArena> m_arenas;                  // one per part
};

// Sorts a run of positions through a packed copy of their prefixes, which stays in the
// processor's cache while it is sorted.
void sortRun(std::uint32_t *first, std::uint32_t *last, const SortKeys &keys,
             std::vector<KeyedEntry> &scratch)
{
    scratch.clear();
    for (const std::uint32_t *at = first; at != last; ++at)
        scratch.push_back(keys.keyed(*at));
    std::sort(scratch.begin(), scratch.end(),
              [&keys](const KeyedEntry &a, const KeyedEntry &b) { return keys.less(a, b); });
    for (const KeyedEntry &entry : scratch)
        *first++ = entry.index;
}

// Splitters: many enough that a bucket's keys stay in the processor's cache while it is sorted,
// drawn from an oversampled, sorted sample so that buckets come out nearly even.
constexpr qsizetype kEntriesPerBucket = 2048;
constexpr qsizetype kMaxBuckets = 1 << 16;
constexpr qsizetype kOversampling = 8;

// Cuts [0, count) into runs of whole buckets with about count / parts entries each.
std::vector<std::size_t> bucketRuns(const std::vector<qsizetype> &bucketStart, qsizetype count, int parts)
{
    std::vector<std::size_t> runs{0};
    for (int part = 1; part < parts; ++part) {
        const auto at =
            std::lower_bound(bucketStart.begin(), bucketStart.end(), partBegin(count, parts, part));
        runs.push_back(std::max(runs.back(), std::size_t(at - bucketStart.begin())));
    }
    runs.push_back(bucketStart.size() - 1);
    return runs;
}
} // namespace

QLocale listCollationLocale()
{
    const QLocale locale = QLocale().collation();
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

std::vector<std::uint32_t> collationOrder(const EntryList &entries, int maxThreads)
{
    const qsizetype count = entries.size();
    std::vector<std::uint32_t> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0u);
    if (count < 2)
        return order;
    const Collator collator = openCollator(listCollationLocale());
    if (!collator)
        return order; // without ICU's data every key is the same, as QCollator's would be

    const int threads = threadCountFor(count, maxThreads);
    const SortKeys keys(entries, collator.get(), threads);
    const auto less = [&keys](const KeyedEntry &a, const KeyedEntry &b) { return keys.less(a, b); };
    if (count < 2 * kEntriesPerBucket) {
        std::vector<KeyedEntry> scratch;
        sortRun(order.data(), order.data() + count, keys, scratch);
        return order;
    }

    // Sample sort: every entry goes to the bucket between two splitter entries, then each bucket
    // is sorted on its own. Position breaks ties, so the result is the one total order.
    const qsizetype buckets = std::clamp<qsizetype>(count / kEntriesPerBucket, 2, kMaxBuckets);
    const qsizetype samples = std::min(count, buckets * kOversampling);
    std::vector<KeyedEntry> sample;
    sample.reserve(std::size_t(samples));
    for (qsizetype i = 0; i < samples; ++i)
        sample.push_back(keys.keyed(std::uint32_t(partBegin(count, samples, i))));
    std::sort(sample.begin(), sample.end(), less);
    std::vector<KeyedEntry> splitters;
    for (qsizetype i = 1; i < buckets; ++i)
        splitters.push_back(sample[std::size_t(i * samples / buckets)]);

    std::vector<std::uint16_t> bucketOf(static_cast<std::size_t>(count));
    std::vector<std::vector<qsizetype>> partSizes(static_cast<std::size_t>(threads),
                                                  std::vector<qsizetype>(std::size_t(buckets), 0));
    parallelFor(std::size_t(threads), [&](std::size_t part) {
        auto &sizes = partSizes[std::size_t(part)];
        for (qsizetype i = partBegin(count, threads, part); i < partBegin(count, threads, part + 1); ++i) {
            const auto bucket =
                std::upper_bound(splitters.begin(), splitters.end(), keys.keyed(std::uint32_t(i)), less) -
                splitters.begin();
            bucketOf[std::size_t(i)] = std::uint16_t(bucket);
            ++sizes[std::size_t(bucket)];
        }
    });
    // Where each part writes into each bucket: buckets in order, parts in order within a bucket.
    std::vector<qsizetype> bucketStart(std::size_t(buckets) + 1, 0);
    qsizetype next = 0;
    for (qsizetype bucket = 0; bucket < buckets; ++bucket) {
        bucketStart[std::size_t(bucket)] = next;
        for (auto &sizes : partSizes) {
            const qsizetype size = sizes[std::size_t(bucket)];
            sizes[std::size_t(bucket)] = next;
            next += size;
        }
    }
    bucketStart[std::size_t(buckets)] = count;
    parallelFor(std::size_t(threads), [&](std::size_t part) {
        auto &cursor = partSizes[std::size_t(part)];
        for (qsizetype i = partBegin(count, threads, part); i < partBegin(count, threads, part + 1); ++i)
            order[std::size_t(cursor[bucketOf[std::size_t(i)]]++)] = std::uint32_t(i);
    });
    const std::vector<std::size_t> runs = bucketRuns(bucketStart, count, threads);
    parallelFor(std::size_t(threads), [&](std::size_t part) {
        std::vector<KeyedEntry> scratch;
        for (std::size_t bucket = runs[std::size_t(part)]; bucket < runs[std::size_t(part) + 1]; ++bucket)
            sortRun(order.data() + bucketStart[bucket], order.data() + bucketStart[bucket + 1], keys,
                    scratch);
    });
    return order;
}
