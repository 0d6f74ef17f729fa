// Data-parallel work inside one handler: pieces run on Qt's global thread pool and the caller
// waits for all of them.
#pragma once

#include <cstddef>
#include <functional>

// When work is worth splitting, and into how small pieces; tests make both tiny.
struct ParallelTuning
{
    std::size_t threshold = 0; // work below this size runs on the calling thread alone
    std::size_t pieceSize = 0; // the smallest piece worth a task of its own
    std::size_t maxPieces = 0; // 0: four per thread, enough to even out uneven pieces
};

// How many threads the pool runs at once (at least 1).
[[nodiscard]] int parallelThreads();
// How many pieces `size` units of work become: 1 below the threshold or with one thread.
[[nodiscard]] std::size_t parallelPieces(std::size_t size, const ParallelTuning &tuning);
// Runs task(0) ... task(count - 1), in parallel where count > 1, and returns when all are done.
// The first exception a task throws is rethrown here; tasks not yet started are then skipped.
void parallelFor(std::size_t count, const std::function<void(std::size_t)> &task);
