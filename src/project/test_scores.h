#pragma once

#include "project/records.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Option codes and weights of all items, item after item, with each item's
// number of options; the options of item i start after those of the items
// before it.
struct OptionTable {
    std::vector<int32_t> optionsPerItem;
    std::vector<char> optionCodes;
    std::vector<float> optionWeights;
};

// Whether any two scores differ. A variance from single-precision running
// means is not a safe test: equal scores leave a rounding residue that reads
// as spread, and a small real spread can round away.
bool testScoresVary(std::span<const float> scores);

// Fills testScores with numSubjects sums of the weights of the chosen
// options, read from the response file (numItems bytes per subject), leaving
// out skipItem (-1 for none). Responses the file does not hold count as
// matching no option. True when the scores vary.
bool computeTestScores(const std::string& responseFile, int32_t numSubjects,
                       const OptionTable& options, int32_t skipItem,
                       std::vector<float>& testScores);

// Stores in each item the correlation of its item score with the test
// score over the subjects who did not omit it; 0 when either has no spread.
void computeItemTestCorrelations(const std::string& responseFile, const OptionTable& options,
                                 std::vector<QVItems>& items, const std::vector<float>& testScores,
                                 const std::string& omitChars);
