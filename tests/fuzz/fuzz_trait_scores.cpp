// A trait score table read back for the subjects of a project. The first byte chooses how many
// subjects the project has; the rest is the table.

#include "fuzz_support.h"

#include "estimation/core/trait_score_table.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string fileName = fuzzFolder() + "/scores.abi";
    writeFuzzFile(fileName, {reinterpret_cast<const char*>(data) + 1, size - 1});
    std::vector<float> scores;
    readTraitScores(fileName, data[0], scores);
    return 0;
}
