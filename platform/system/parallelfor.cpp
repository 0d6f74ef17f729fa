/*
 * Splits work into pieces on Qt's global pool: parallelPieces sizes the split from the thread
 * count and a tuning, and parallelFor runs one task per index and waits for all of them.
 */
#include "parallelfor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <QMutex>
#include <QtConcurrent/QtConcurrentMap>
#include <QThreadPool>
#include <vector>

int parallelThreads()
{
    return std::max(1, QThreadPool::globalInstance()->maxThreadCount());
}

std::size_t parallelPieces(std::size_t size, const ParallelTuning &tuning)
{
    const auto threads = std::size_t(parallelThreads());
    if (threads == 1 || size < tuning.threshold || size == 0)
        return 1;
    const std::size_t pieceSize = std::max<std::size_t>(1, tuning.pieceSize);
    const std::size_t maxPieces = tuning.maxPieces ? tuning.maxPieces : threads * 4;
    // With pieceSize 100 and 8 threads, 1000 units give 10 pieces, 50 units give 0 raised to 1,
    // and 10000 units give 100 cut to 32.
    return std::clamp<std::size_t>(size / pieceSize, 1, maxPieces);
}

void parallelFor(std::size_t count, const std::function<void(std::size_t)> &task)
{
    if (count <= 1) {
        if (count == 1)
            task(0);
        return;
    }
    std::vector<std::size_t> indexes(count);
    std::iota(indexes.begin(), indexes.end(), std::size_t(0));
    std::atomic<bool> failed = false;
    std::exception_ptr firstError;
    QMutex errorLock;
    QtConcurrent::blockingMap(indexes, [&](std::size_t index) {
        // Relaxed order is enough: the flag only makes tasks that have not started yet skip their
        // work. Running tasks finish, and the mutex guards firstError.
        if (failed.load(std::memory_order_relaxed))
            return;
        try {
            task(index);
        } catch (...) {
            const QMutexLocker locker(&errorLock);
            if (!firstError)
                firstError = std::current_exception();
            failed = true;
        }
    });
    if (firstError)
        std::rethrow_exception(firstError);
}
