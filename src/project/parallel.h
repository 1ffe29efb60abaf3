#pragma once

#include <cstdint>
#include <functional>

// Spreading independent pieces of a computation over the processor's cores with the standard
// library's threads. The pieces may finish in any order; whatever must happen in order (a
// running total, a file written row by row, the progress bar) is left to the calling thread.

// The number of threads a computation uses: the whole number in the environment variable
// QUORVANE_THREADS when it holds a positive one (1 keeps every computation on the calling
// thread), otherwise every core of the machine.
int32_t workerThreadCount();

// Calls body(index) once for every index from 0 to count - 1 on up to threads threads, the
// calling thread among them, and returns when every call has returned. Indices are handed out
// in ascending order and each is run at once by the thread that took it, so a body may wait
// for a smaller index to reach some point. The first exception a body throws is thrown here
// once the others have stopped; indices not yet handed out are not run then. A run started
// inside a body runs on the thread that starts it.
void parallelFor(int64_t count, const std::function<void(int64_t)>& body,
                 int32_t threads = workerThreadCount());

// The same over ranges: body(begin, end) for consecutive ranges of at most blockSize indices
// that together cover 0 .. count - 1.
void parallelForBlocks(int64_t count, int64_t blockSize,
                       const std::function<void(int64_t, int64_t)>& body,
                       int32_t threads = workerThreadCount());

// Calls compute(index) for every index as parallelFor does, and consume(index) on the calling
// thread in ascending order of index, each as soon as compute(index) has returned, so that
// results can be written out while later ones are computed. A consume that returns false ends
// the run: no further consume is called, no further compute is started, and the result is
// false. With one thread the two alternate on the calling thread, index after index.
bool parallelForInOrder(int64_t count, const std::function<void(int64_t)>& compute,
                        const std::function<bool(int64_t)>& consume,
                        int32_t threads = workerThreadCount());
