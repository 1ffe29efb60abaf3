#pragma once

#include "project/records.h"

#include <array>
#include <cstdint>
#include <functional>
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

// The bytes of a response file held in memory: numItems responses for each subject, one
// subject after another. Bytes beyond the end read as NUL, which matches no option.
struct ResponseBytes {
    std::span<const char> bytes;
    std::size_t numItems = 0;
};

// The weight each possible response byte adds to a score.
using ByteWeights = std::array<float, 256>;

// Some subjects' responses as a response file holds them: count subjects from subject first
// on, of whom the file held the first held whole (the rest read as NUL).
struct ResponseWindow {
    ResponseBytes responses;
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t held = 0;
};

// The responses of an open response file of numSubjects subjects, numItems each, read a
// window of whole subjects at a time into the same memory: use(window) for each window in
// order.
class ReadableFile;
void forEachResponseWindow(const ReadableFile& file, std::size_t numSubjects, std::size_t numItems,
                           const std::function<void(const ResponseWindow&)>& use);

// Some item columns of a response file with the weight of every response byte at each, laid
// out once for summing many subjects' responses.
class WeightedColumns {
public:
    WeightedColumns(std::span<const int32_t> columns, std::span<const ByteWeights> weights);
    // Each subject's sum of the weights at its responses to the columns, over the columns in
    // order, in single precision, for the subjects of sums (one entry each), side by side.
    void sum(const ResponseBytes& responses, std::span<float> sums) const;

private:
    std::vector<int32_t> columns_;
    // A row of the columns' weights for each response byte that weighs anything in one of
    // them, and one row of zeros that the other bytes share; rowOfByte_ is where each byte's
    // row starts.
    std::array<uint32_t, 256> rowOfByte_{};
    std::vector<float> weights_;
};

// Each subject's sum of weights[k] at its response to item columns[k], over k in order, in
// single precision, for the subjects of sums (one entry each).
void sumResponseWeights(const ResponseBytes& responses, std::span<const int32_t> columns,
                        std::span<const ByteWeights> weights, std::span<float> sums);

// The columns and weights of the test scores of computeTestScores, for the first numItems
// items of the table.
WeightedColumns testScoreColumns(const OptionTable& options, int32_t skipItem,
                                 std::size_t numItems);

// Fills testScores with numSubjects sums of the weights of the chosen
// options, read from the response file (numItems bytes per subject), leaving
// out skipItem (-1 for none). Responses the file does not hold count as
// matching no option. True when the scores vary.
bool computeTestScores(const std::string& responseFile, int32_t numSubjects,
                       const OptionTable& options, int32_t skipItem,
                       std::vector<float>& testScores);
bool computeTestScores(const ResponseBytes& responses, int32_t numSubjects,
                       const OptionTable& options, int32_t skipItem,
                       std::vector<float>& testScores);

// Stores in each item the correlation of its item score with the test
// score over the subjects who did not omit it; 0 when either has no spread.
void computeItemTestCorrelations(const std::string& responseFile, const OptionTable& options,
                                 std::vector<QVItems>& items, const std::vector<float>& testScores,
                                 const std::string& omitChars);
void computeItemTestCorrelations(const ResponseBytes& responses, const OptionTable& options,
                                 std::vector<QVItems>& items, const std::vector<float>& testScores,
                                 const std::string& omitChars);

// computeTestScores and computeItemTestCorrelations of a response file in one reading of it:
// each window's test scores, then its subjects' part of the correlations. True when the
// scores vary; the correlations are stored either way.
bool computeTestScoresAndCorrelations(const std::string& responseFile, int32_t numSubjects,
                                      const OptionTable& options, std::vector<QVItems>& items,
                                      const std::string& omitChars, std::vector<float>& testScores);
