#include "project/fresh_memory.h"

#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// Making pages ready changes no byte: not of a range that starts and ends inside pages, of
// several megabytes across the system's ranges, on one thread and on several.
TEST(PrepareFreshPages, KeepsWhatTheMemoryHolds) {
    ThreadCountScope threads;
    for (const int32_t count : {1, 3}) {
        threads.set(count);
        for (const std::size_t size :
             {std::size_t{100}, std::size_t{70000}, std::size_t{5} << 20}) {
            std::vector<uint8_t> bytes(size + 8192);
            std::iota(bytes.begin(), bytes.end(), uint8_t{7});
            const std::vector<uint8_t> before = bytes;
            prepareFreshPages(bytes.data() + 1001, size);
            EXPECT_EQ(bytes, before) << size << " bytes, " << count << " threads";
        }
    }
}

// The values assigned, into fresh memory or into the vector's own.
TEST(AssignPrepared, AssignsTheValues) {
    std::vector<int32_t> values;
    for (const std::size_t count : {std::size_t{0}, std::size_t{3}, std::size_t{1} << 20,
                                    std::size_t{1000}, std::size_t{(1 << 20) + 5}}) {
        assignPrepared(values, count, int32_t{-4});
        EXPECT_EQ(values, std::vector<int32_t>(count, -4)) << count;
    }
}

} // namespace
