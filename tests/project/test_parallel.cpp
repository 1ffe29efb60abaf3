/*
 * Tests the parallel loop helpers. workerThreadCount takes the count that ThreadCountScope sets
 * only when the whole value is a positive decimal, and otherwise uses every core. parallelFor runs
 * each index once, hands indices out in ascending order, keeps a nested call on its calling thread
 * and rethrows a body's exception. parallelForBlocks covers a range in pieces no longer than the
 * block size. parallelForInOrder computes on workers but consumes each index in order on the
 * caller, and stops at the first consume that returns false.
 */
#include "project/parallel.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(WorkerThreadCount, TheVariableOrEveryCore) {
    ThreadCountScope variable;
    // hardware_concurrency may report 0, so at least one core is expected.
    const auto cores = static_cast<int32_t>(std::max(std::thread::hardware_concurrency(), 1u));
    variable.clear();
    EXPECT_EQ(workerThreadCount(), cores);
    struct Case {
        const char* value;
        int32_t expected;
    };
    // A leading space, trailing letters, zero, a negative number or an empty value all fall back
    // to the core count, so only a clean positive number is taken.
    const Case cases[] = {
        {"1", 1},    {"3", 3},       {"64", 64},    {"0", cores},  {"-2", cores},
        {"", cores}, {"two", cores}, {"4x", cores}, {" 4", cores},
    };
    for (const Case& c : cases) {
        variable.set(c.value);
        EXPECT_EQ(workerThreadCount(), c.expected) << '"' << c.value << '"';
    }
}

TEST(ParallelFor, RunsEveryIndexOnce) {
    for (const int32_t threads : {1, 2, 8, 50}) {
        // Running 0, 1 or 7 indices on up to 50 threads covers having more threads than work, and
        // a count of 0 must never call the body.
        for (const int64_t count : {0, 1, 7, 1000}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            parallelFor(
                count, [&](int64_t index) { ++runs[static_cast<std::size_t>(index)]; }, threads);
            for (int64_t index = 0; index < count; ++index) {
                EXPECT_EQ(runs[static_cast<std::size_t>(index)], 1)
                    << threads << " threads, index " << index << " of " << count;
            }
        }
    }
}

TEST(ParallelFor, BlocksCoverTheRangeInPieces) {
    std::vector<std::atomic<int>> runs(103);
    std::atomic<int64_t> longest{0};
    // Splitting 103 indices into blocks of 10 ends with a block of 3. A longest block of exactly
    // 10 shows that no block exceeds the size and that the size is actually used.
    parallelForBlocks(
        103, 10,
        [&](int64_t begin, int64_t end) {
            longest = std::max<int64_t>(longest, end - begin);
            for (int64_t index = begin; index < end; ++index) {
                ++runs[static_cast<std::size_t>(index)];
            }
        },
        4);
    for (const std::atomic<int>& run : runs) {
        EXPECT_EQ(run, 1);
    }
    EXPECT_EQ(longest, 10);
}

TEST(ParallelFor, ABodyMayWaitForASmallerIndex) {
    // Each index waits until the one before it is done: with indices handed out in
    // ascending order and run at once this ends, whatever the number of threads.
    std::mutex mutex;
    std::condition_variable changed;
    int64_t finished = 0;
    parallelFor(
        200,
        [&](int64_t index) {
            std::unique_lock<std::mutex> lock(mutex);
            // wait releases the mutex while it waits, so the body for the next smaller index can
            // take it and advance finished.
            changed.wait(lock, [&] { return finished == index; });
            ++finished;
            changed.notify_all();
        },
        6);
    EXPECT_EQ(finished, 200);
}

// Each of the 8 outer bodies runs 50 inner indices, for 400 runs in all. strays counts any inner
// body that ran on a thread other than the one that called the inner parallelFor.
TEST(ParallelFor, ARunInsideABodyStaysOnItsThread) {
    std::atomic<int> strays{0};
    std::atomic<int> runs{0};
    parallelFor(
        8,
        [&](int64_t) {
            const std::thread::id outer = std::this_thread::get_id();
            parallelFor(
                50,
                [&](int64_t) {
                    ++runs;
                    if (std::this_thread::get_id() != outer) {
                        ++strays;
                    }
                },
                8);
        },
        4);
    EXPECT_EQ(runs, 400);
    EXPECT_EQ(strays, 0);
}

TEST(ParallelFor, AnExceptionOfABodyReachesTheCaller) {
    for (const int32_t threads : {1, 4}) {
        // Index 17 throws, and the exception must leave parallelFor both when it runs alone and
        // when it runs on 4 threads.
        EXPECT_THROW(parallelFor(
                         100,
                         [](int64_t index) {
                             if (index == 17) {
                                 throw std::runtime_error("piece 17");
                             }
                         },
                         threads),
                     std::runtime_error);
    }
}

TEST(ParallelForInOrder, ConsumesInOrderOnTheCallingThread) {
    for (const int32_t threads : {1, 3, 8}) {
        std::vector<int64_t> results(500, -1);
        std::vector<int64_t> consumed;
        const std::thread::id caller = std::this_thread::get_id();
        bool onCaller = true;
        // Each consume must see the square that compute wrote for its index, run on the calling
        // thread, and receive the indices 0 to 499 in order.
        const bool finished = parallelForInOrder(
            500, [&](int64_t index) { results[static_cast<std::size_t>(index)] = index * index; },
            [&](int64_t index) {
                onCaller = onCaller && std::this_thread::get_id() == caller;
                EXPECT_EQ(results[static_cast<std::size_t>(index)], index * index);
                consumed.push_back(index);
                return true;
            },
            threads);
        EXPECT_TRUE(finished);
        EXPECT_TRUE(onCaller);
        ASSERT_EQ(consumed.size(), 500u);
        for (std::size_t k = 0; k < consumed.size(); ++k) {
            EXPECT_EQ(consumed[k], static_cast<int64_t>(k)) << threads << " threads";
        }
    }
}

TEST(ParallelForInOrder, AConsumeThatRefusesEndsTheRun) {
    for (const int32_t threads : {1, 4}) {
        std::vector<int64_t> consumed;
        // The first consume to return false is at index 41, so 42 indices (0 to 41) are consumed
        // and the run reports that it did not finish.
        const bool finished = parallelForInOrder(
            1000, [](int64_t) {},
            [&](int64_t index) {
                consumed.push_back(index);
                return index < 41;
            },
            threads);
        EXPECT_FALSE(finished);
        EXPECT_EQ(consumed.size(), 42u);
        EXPECT_EQ(consumed.back(), 41);
    }
}

TEST(ParallelForInOrder, AnExceptionOfAComputeReachesTheCaller) {
    for (const int32_t threads : {1, 4}) {
        std::vector<int64_t> consumed;
        EXPECT_THROW(parallelForInOrder(
                         100,
                         [](int64_t index) {
                             if (index == 30) {
                                 throw std::runtime_error("piece 30");
                             }
                         },
                         [&](int64_t index) {
                             consumed.push_back(index);
                             return true;
                         },
                         threads),
                     std::runtime_error);
        // Consumption goes in index order and cannot pass the compute that threw, so at most
        // indices 0 to 29 are consumed.
        EXPECT_LE(consumed.size(), 30u);
    }
}

} // namespace
