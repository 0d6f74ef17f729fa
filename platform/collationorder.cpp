#include "collationorder.h"

#include "parallelfor.h"

#include <algorithm>
#include <memory>
#include <numeric>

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

// The collation keys of all entries in one block, built and freed in parallel parts: a key is a
// small heap object, and a few million of them cost as much to free as to make.
class SortKeys
{
public:
    SortKeys(const EntryList &entries, const QLocale &locale, int parts)
        : m_keys(static_cast<QCollatorSortKey *>(
              ::operator new(sizeof(QCollatorSortKey) * std::size_t(entries.size())))),
          m_count(entries.size()), m_parts(parts), m_built(std::size_t(parts), 0)
    {
        try {
            parallelFor(std::size_t(m_parts), [&](std::size_t part) {
                QCollator collator(locale); // one per thread: a collator is not safe to share
                collator.setCaseSensitivity(Qt::CaseInsensitive);
                const qsizetype begin = partBegin(m_count, m_parts, part);
                const qsizetype end = partBegin(m_count, m_parts, part + 1);
                for (qsizetype i = begin; i < end; ++i) {
                    const QStringView text = entries.at(i);
                    new (m_keys + i)
                        QCollatorSortKey(collator.sortKey(QString::fromRawData(text.data(), text.size())));
                    ++m_built[std::size_t(part)];
                }
            });
        } catch (...) {
            release();
            throw;
        }
    }
    ~SortKeys() { release(); }
    SortKeys(const SortKeys &) = delete;
    SortKeys &operator=(const SortKeys &) = delete;

    // Equal keys are ordered by position, which makes the order total and the sort stable.
    [[nodiscard]] bool less(std::uint32_t a, std::uint32_t b) const
    {
        const int order = m_keys[a].compare(m_keys[b]);
        return order < 0 || (order == 0 && a < b);
    }

private:
    void release() noexcept
    {
        if (!m_keys)
            return;
        try {
            parallelFor(std::size_t(m_parts), [this](std::size_t part) {
                const qsizetype begin = partBegin(m_count, m_parts, part);
                std::destroy(m_keys + begin, m_keys + begin + m_built[std::size_t(part)]);
            });
        } catch (...) {
            // A thread could not be started: free what is left here.
            for (int part = 0; part < m_parts; ++part) {
                const qsizetype begin = partBegin(m_count, m_parts, part);
                std::destroy(m_keys + begin, m_keys + begin + m_built[std::size_t(part)]);
                m_built[std::size_t(part)] = 0;
            }
        }
        ::operator delete(m_keys);
        m_keys = nullptr;
    }

    QCollatorSortKey *m_keys;
    qsizetype m_count;
    int m_parts;
    std::vector<qsizetype> m_built; // keys made so far in each part
};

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

QCollator listCollator()
{
    QCollator collator;
    if (collator.locale().language() == QLocale::C)
        collator.setLocale(QLocale(QLocale::English));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

std::vector<std::uint32_t> collationOrder(const EntryList &entries, int maxThreads)
{
    const qsizetype count = entries.size();
    std::vector<std::uint32_t> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0u);
    if (count < 2)
        return order;

    const int threads = threadCountFor(count, maxThreads);
    const SortKeys keys(entries, listCollator().locale(), threads);
    const auto less = [&keys](std::uint32_t a, std::uint32_t b) { return keys.less(a, b); };

    if (count < 2 * kEntriesPerBucket) {
        std::sort(order.begin(), order.end(), less);
        return order;
    }

    // Sample sort: every entry goes to the bucket between two splitter entries, then each bucket
    // is sorted on its own. Position breaks ties, so the result is the one total order.
    const qsizetype buckets = std::clamp<qsizetype>(count / kEntriesPerBucket, 2, kMaxBuckets);
    const qsizetype samples = std::min(count, buckets * kOversampling);
    std::vector<std::uint32_t> sample(static_cast<std::size_t>(samples));
    for (qsizetype i = 0; i < samples; ++i)
        sample[std::size_t(i)] = std::uint32_t(partBegin(count, samples, i));
    std::sort(sample.begin(), sample.end(), less);
    std::vector<std::uint32_t> splitters;
    for (qsizetype i = 1; i < buckets; ++i)
        splitters.push_back(sample[std::size_t(i * samples / buckets)]);

    std::vector<std::uint16_t> bucketOf(static_cast<std::size_t>(count));
    std::vector<std::vector<qsizetype>> partSizes(static_cast<std::size_t>(threads),
                                                  std::vector<qsizetype>(std::size_t(buckets), 0));
    parallelFor(std::size_t(threads), [&](std::size_t part) {
        auto &sizes = partSizes[std::size_t(part)];
        for (qsizetype i = partBegin(count, threads, part); i < partBegin(count, threads, part + 1); ++i) {
            const auto bucket = std::upper_bound(splitters.begin(), splitters.end(), std::uint32_t(i), less) -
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
        for (std::size_t bucket = runs[std::size_t(part)]; bucket < runs[std::size_t(part) + 1]; ++bucket)
            std::sort(order.begin() + bucketStart[bucket], order.begin() + bucketStart[bucket + 1], less);
    });
    return order;
}
