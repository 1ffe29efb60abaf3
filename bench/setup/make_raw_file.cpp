// Writes the benchmarks' generated raw response file, for runs of whole programs (see
// bench/side_by_side.sh): quorvane_bench_raw_file FILE [SUBJECTS [ITEMS]], 100,000 subjects of
// 400 items by default, 200 items a line.

#include "support/fixture_data.h"

#include <charconv>
#include <cstring>
#include <iostream>

namespace {

bool readCount(const char* text, int32_t& count) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, count);
    return error == std::errc() && stop == end && count > 0;
}

} // namespace

int main(int argc, char** argv) {
    FixtureLayout layout;
    layout.numSubjects = 100000;
    layout.numItems = 400;
    layout.itemsPerLine = 200;
    layout.seed = 20261215;
    if (argc < 2 || argc > 4 || (argc > 2 && !readCount(argv[2], layout.numSubjects)) ||
        (argc > 3 && !readCount(argv[3], layout.numItems))) {
        std::cerr << "usage: quorvane_bench_raw_file FILE [SUBJECTS [ITEMS]]\n";
        return 2;
    }
    writeFixtureRawFile(argv[1], layout);
    return 0;
}
