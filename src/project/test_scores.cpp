#include "project/test_scores.h"

#include "project/file_bytes.h"
#include "project/parallel.h"
#include "project/readable_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

// Subjects handed to one thread at a time, and the responses the item-test correlations
// take at a time: the threads' blocks of items share them in the cache.
constexpr int64_t subjectsPerBlock = 1024;
constexpr std::size_t windowBytes = std::size_t{4} << 20;

// The responses of subject s, NUL-padded into padded where the bytes end early.
const char* responseRow(const ResponseBytes& responses, std::size_t s, std::vector<char>& padded) {
    const std::size_t begin = s * responses.numItems;
    if (begin + responses.numItems <= responses.bytes.size()) {
        return responses.bytes.data() + begin;
    }
    padded.assign(responses.numItems, '\0');
    if (begin < responses.bytes.size()) {
        std::copy(responses.bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                  responses.bytes.end(), padded.begin());
    }
    return padded.data();
}

// For each item the weight of every possible response byte. An item's codes
// are distinct, so the one matching weight is what a scan of its options
// would add.
std::vector<ByteWeights> weightsByResponse(const OptionTable& options, int32_t skipItem) {
    const std::size_t numItems = options.optionsPerItem.size();
    std::vector<ByteWeights> weights(numItems);
    std::size_t first = 0;
    for (std::size_t i = 0; i < numItems; ++i) {
        weights[i].fill(0.0f);
        auto count = static_cast<std::size_t>(std::max(options.optionsPerItem[i], 0));
        for (std::size_t k = count; k-- > 0;) {
            std::size_t at = first + k;
            if (at >= options.optionCodes.size() || at >= options.optionWeights.size()) {
                continue;
            }
            auto code = static_cast<unsigned char>(options.optionCodes[at]);
            // The first option with the code wins, as in a scan from the start.
            weights[i][code] =
                static_cast<int32_t>(i) == skipItem ? 0.0f : options.optionWeights[at];
        }
        first += count;
    }
    return weights;
}

// The items a test score adds up, as the columns of the response file, and the weight of
// every response byte of each.
struct ScoreWeights {
    std::vector<int32_t> columns;
    std::vector<ByteWeights> weights;
};

ScoreWeights scoreWeights(const OptionTable& options, int32_t skipItem, std::size_t numItems) {
    ScoreWeights score{std::vector<int32_t>(numItems), weightsByResponse(options, skipItem)};
    for (std::size_t i = 0; i < numItems; ++i) {
        score.columns[i] = static_cast<int32_t>(i);
    }
    return score;
}

} // namespace

void forEachResponseWindow(const ReadableFile& file, std::size_t numSubjects, std::size_t numItems,
                           const std::function<void(const ResponseWindow&)>& use) {
    const std::size_t subjectsPerWindow =
        numItems > 0 ? std::max<std::size_t>(1, windowBytes / numItems) : numSubjects;
    ByteBlock block(std::min(subjectsPerWindow, numSubjects) * numItems);
    for (std::size_t first = 0; first < numSubjects; first += subjectsPerWindow) {
        const std::size_t count = std::min(subjectsPerWindow, numSubjects - first);
        const std::size_t bytesRead =
            readBytesAt(file, block.data(), count * numItems, static_cast<off_t>(first * numItems));
        const std::size_t held = numItems > 0 ? bytesRead / numItems : (file.isOpen() ? count : 0);
        use(ResponseWindow{{block.view().first(count * numItems), numItems}, first, count, held});
    }
}

bool computeTestScores(const std::string& responseFile, int32_t numSubjects,
                       const OptionTable& options, int32_t skipItem,
                       std::vector<float>& testScores) {
    const std::size_t numItems = options.optionsPerItem.size();
    const WeightedColumns weights = testScoreColumns(options, skipItem, numItems);
    testScores.assign(static_cast<std::size_t>(std::max(numSubjects, 0)), 0.0f);
    // What the file does not hold reads as NUL, which the raw reader never accepts as a
    // response.
    forEachResponseWindow(
        ReadableFile(responseFile), testScores.size(), numItems, [&](const ResponseWindow& window) {
            weights.sum(window.responses,
                        std::span(testScores).subspan(window.first, window.count));
        });
    return testScoresVary(testScores);
}

WeightedColumns::WeightedColumns(std::span<const int32_t> columns,
                                 std::span<const ByteWeights> weights)
    : columns_(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min(columns.size(), weights.size()))) {
    // The weights of one response byte for every column side by side: the few bytes that
    // stand for the options then keep their weights in the nearest cache, and the table is
    // the size of those few rows. A weight of any other bits than +0 has its row, so every
    // sum adds the very weights of the columns.
    const std::size_t numColumns = columns_.size();
    std::array<bool, 256> weighs{};
    std::size_t rows = 1;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        for (std::size_t k = 0; k < numColumns && !weighs[byte]; ++k) {
            weighs[byte] = std::bit_cast<uint32_t>(weights[k][byte]) != 0;
        }
        rowOfByte_[byte] = weighs[byte] ? static_cast<uint32_t>(rows++ * numColumns) : 0;
    }
    weights_.assign(rows * numColumns, 0.0f);
    for (std::size_t byte = 0; byte < 256; ++byte) {
        if (weighs[byte]) {
            for (std::size_t k = 0; k < numColumns; ++k) {
                weights_[rowOfByte_[byte] + k] = weights[k][byte];
            }
        }
    }
}

void WeightedColumns::sum(const ResponseBytes& responses, std::span<float> sums) const {
    const std::size_t numColumns = columns_.size();
    const std::span<const int32_t> columns = columns_;
    parallelForBlocks(
        static_cast<int64_t>(sums.size()), subjectsPerBlock, [&](int64_t begin, int64_t end) {
            // Four subjects at a time: each sum is one chain of additions in item order, and
            // four chains side by side keep the adder busy.
            std::vector<char> padded[4];
            const float* const table = weights_.data();
            const uint32_t* const rowOf = rowOfByte_.data();
            auto s = static_cast<std::size_t>(begin);
            for (; s + 4 <= static_cast<std::size_t>(end); s += 4) {
                const auto* row0 =
                    reinterpret_cast<const unsigned char*>(responseRow(responses, s, padded[0]));
                const auto* row1 = reinterpret_cast<const unsigned char*>(
                    responseRow(responses, s + 1, padded[1]));
                const auto* row2 = reinterpret_cast<const unsigned char*>(
                    responseRow(responses, s + 2, padded[2]));
                const auto* row3 = reinterpret_cast<const unsigned char*>(
                    responseRow(responses, s + 3, padded[3]));
                float sum0 = 0.0f;
                float sum1 = 0.0f;
                float sum2 = 0.0f;
                float sum3 = 0.0f;
                for (std::size_t k = 0; k < numColumns; ++k) {
                    const auto column = static_cast<std::size_t>(columns[k]);
                    const float* weight = table + k;
                    sum0 += weight[rowOf[row0[column]]];
                    sum1 += weight[rowOf[row1[column]]];
                    sum2 += weight[rowOf[row2[column]]];
                    sum3 += weight[rowOf[row3[column]]];
                }
                sums[s] = sum0;
                sums[s + 1] = sum1;
                sums[s + 2] = sum2;
                sums[s + 3] = sum3;
            }
            for (; s < static_cast<std::size_t>(end); ++s) {
                const auto* row =
                    reinterpret_cast<const unsigned char*>(responseRow(responses, s, padded[0]));
                float sum = 0.0f;
                for (std::size_t k = 0; k < numColumns; ++k) {
                    sum += table[rowOf[row[columns[k]]] + k];
                }
                sums[s] = sum;
            }
        });
}

void sumResponseWeights(const ResponseBytes& responses, std::span<const int32_t> columns,
                        std::span<const ByteWeights> weights, std::span<float> sums) {
    WeightedColumns(columns, weights).sum(responses, sums);
}

WeightedColumns testScoreColumns(const OptionTable& options, int32_t skipItem,
                                 std::size_t numItems) {
    const ScoreWeights weights = scoreWeights(options, skipItem, numItems);
    return WeightedColumns(weights.columns, weights.weights);
}

bool computeTestScores(const ResponseBytes& responses, int32_t numSubjects,
                       const OptionTable& options, int32_t skipItem,
                       std::vector<float>& testScores) {
    const WeightedColumns weights = testScoreColumns(
        options, skipItem, std::min(options.optionsPerItem.size(), responses.numItems));
    testScores.assign(static_cast<std::size_t>(std::max(numSubjects, 0)), 0.0f);
    weights.sum(responses, testScores);
    return testScoresVary(testScores);
}

bool testScoresVary(std::span<const float> scores) {
    const auto [lowest, highest] = std::minmax_element(scores.begin(), scores.end());
    return lowest != scores.end() && *lowest != *highest;
}

namespace {

// The sums of the item-test correlations, gathered a window of subjects at a time.
class CorrelationSums {
public:
    CorrelationSums(const OptionTable& options, const std::vector<QVItems>& items,
                    const std::string& omitChars, std::size_t numItems)
        : numItems(numItems), scoreOfByte(256 * numItems), sums(numItems) {
        const std::vector<ByteWeights> weights = weightsByResponse(options, -1);
        for (char c : omitChars) {
            omitted[static_cast<unsigned char>(c)] = true;
        }
        // Item score of every response byte: the 0/1 key score of a multiple-choice item, the
        // option weight of any other; the bytes' rows side by side so that the few bytes that
        // occur keep theirs in the nearest cache.
        std::size_t first = 0;
        for (std::size_t i = 0; i < numItems; ++i) {
            const QVItems& item = items[i];
            auto count = static_cast<std::size_t>(std::max(options.optionsPerItem[i], 0));
            ByteWeights itemScore = weights[i];
            if (item.itemType == 'M') {
                itemScore.fill(0.0f);
                std::size_t at = first + static_cast<std::size_t>(item.correctOption);
                if (item.correctOption >= 0 &&
                    static_cast<std::size_t>(item.correctOption) < count &&
                    at < options.optionCodes.size()) {
                    itemScore[static_cast<unsigned char>(options.optionCodes[at])] = 1.0f;
                }
            }
            for (std::size_t byte = 0; byte < 256; ++byte) {
                scoreOfByte[byte * numItems + i] = itemScore[byte];
            }
            first += count;
        }
    }

    // Adds the subjects of window, whose test scores are scores, after those added before.
    // Each item's sums run over the subjects in order, whichever thread gathers them: a thread
    // takes a block of items through the window's subjects, which the first block to read
    // them brings into the cache the cores share. An omitted response adds zeros, which
    // change no sum: none is ever -0.
    void add(const ResponseBytes& window, std::span<const float> scores) {
        const int64_t blocks = workerThreadCount();
        const auto itemsPerBlock = static_cast<int64_t>((numItems + blocks - 1) / blocks);
        parallelForBlocks(
            static_cast<int64_t>(numItems), itemsPerBlock, [&](int64_t firstItem, int64_t endItem) {
                const auto first = static_cast<std::size_t>(firstItem);
                const auto width = static_cast<std::size_t>(endItem - firstItem);
                // The block's sums in a place of its own while it adds: no other thread
                // writes where they stand.
                std::vector<Sums> block(sums.begin() + static_cast<std::ptrdiff_t>(first),
                                        sums.begin() + static_cast<std::ptrdiff_t>(first + width));
                std::vector<char> padded;
                for (std::size_t s = 0; s < scores.size(); ++s) {
                    const auto* row =
                        reinterpret_cast<const unsigned char*>(responseRow(window, s, padded)) +
                        first;
                    const float* score = scoreOfByte.data() + first;
                    const float y = scores[s];
                    for (std::size_t k = 0; k < width; ++k) {
                        const bool answered = !omitted[row[k]];
                        const float itemX = answered ? score[row[k] * numItems + k] : 0.0f;
                        const float itemY = answered ? y : 0.0f;
                        Sums& sum = block[k];
                        sum.n += answered ? 1 : 0;
                        sum.y += itemY;
                        sum.yy += itemY * itemY;
                        sum.x += itemX;
                        sum.xx += itemX * itemX;
                        sum.xy += itemX * itemY;
                    }
                }
                std::copy(block.begin(), block.end(),
                          sums.begin() + static_cast<std::ptrdiff_t>(first));
            });
    }

    void store(std::vector<QVItems>& items) const {
        for (std::size_t i = 0; i < numItems; ++i) {
            const Sums& s = sums[i];
            double correlation = 0.0;
            if (s.n > 0) {
                auto n = static_cast<double>(s.n);
                double mx = s.x / n;
                double my = s.y / n;
                double vx = s.xx / n - mx * mx;
                double vy = s.yy / n - my * my;
                if (vx * vy > 0.0) {
                    correlation = (s.xy / n - mx * my) / std::sqrt(vx * vy);
                }
            }
            items[i].itemTestCorrelation = static_cast<float>(correlation);
        }
    }

private:
    struct Sums {
        int64_t n = 0;
        float x = 0, xx = 0, y = 0, yy = 0, xy = 0;
    };

    std::size_t numItems;
    std::array<bool, 256> omitted{};
    std::vector<float> scoreOfByte;
    std::vector<Sums> sums;
};

} // namespace

void computeItemTestCorrelations(const std::string& responseFile, const OptionTable& options,
                                 std::vector<QVItems>& items, const std::vector<float>& testScores,
                                 const std::string& omitChars) {
    const std::size_t fileItems = options.optionsPerItem.size();
    CorrelationSums sums(options, items, omitChars, std::min(fileItems, items.size()));
    forEachResponseWindow(ReadableFile(responseFile), testScores.size(), fileItems,
                          [&](const ResponseWindow& window) {
                              sums.add(window.responses,
                                       std::span(testScores).subspan(window.first, window.count));
                          });
    sums.store(items);
}

bool computeTestScoresAndCorrelations(const std::string& responseFile, int32_t numSubjects,
                                      const OptionTable& options, std::vector<QVItems>& items,
                                      const std::string& omitChars,
                                      std::vector<float>& testScores) {
    const std::size_t fileItems = options.optionsPerItem.size();
    const WeightedColumns weights = testScoreColumns(options, -1, fileItems);
    CorrelationSums sums(options, items, omitChars, std::min(fileItems, items.size()));
    testScores.assign(static_cast<std::size_t>(std::max(numSubjects, 0)), 0.0f);
    forEachResponseWindow(ReadableFile(responseFile), testScores.size(), fileItems,
                          [&](const ResponseWindow& window) {
                              const std::span<float> scores =
                                  std::span(testScores).subspan(window.first, window.count);
                              weights.sum(window.responses, scores);
                              sums.add(window.responses, scores);
                          });
    sums.store(items);
    return testScoresVary(testScores);
}

void computeItemTestCorrelations(const ResponseBytes& responses, const OptionTable& options,
                                 std::vector<QVItems>& items, const std::vector<float>& testScores,
                                 const std::string& omitChars) {
    CorrelationSums sums(
        options, items, omitChars,
        std::min({options.optionsPerItem.size(), items.size(), responses.numItems}));
    // The bytes held a window at a time, as a file is read.
    const std::size_t subjectsPerWindow =
        std::max<std::size_t>(1, windowBytes / std::max<std::size_t>(responses.numItems, 1));
    for (std::size_t first = 0; first < testScores.size(); first += subjectsPerWindow) {
        const std::size_t count = std::min(subjectsPerWindow, testScores.size() - first);
        const std::size_t from = std::min(first * responses.numItems, responses.bytes.size());
        sums.add(ResponseBytes{responses.bytes.subspan(from), responses.numItems},
                 std::span(testScores).subspan(first, count));
    }
    sums.store(items);
}
