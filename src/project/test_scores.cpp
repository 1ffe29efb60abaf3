#include "project/test_scores.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr std::size_t readBufferSize = 1 << 20;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads the response file subject by subject; a missing or short file
// yields NUL bytes, which the raw reader never accepts as responses.
class ResponseRows {
public:
    ResponseRows(const std::string& fileName, std::size_t numItems)
        : file(std::fopen(fileName.c_str(), "rb")), row(numItems) {
        if (file) {
            std::setvbuf(file.get(), nullptr, _IOFBF, readBufferSize);
        }
    }

    const std::vector<char>& next() {
        std::size_t got = file ? std::fread(row.data(), 1, row.size(), file.get()) : 0;
        std::fill(row.begin() + static_cast<std::ptrdiff_t>(got), row.end(), '\0');
        return row;
    }

private:
    FilePtr file;
    std::vector<char> row;
};

using ByteWeights = std::array<float, 256>;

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

} // namespace

bool computeTestScores(const std::string& responseFile, int32_t numSubjects,
                       const OptionTable& options, int32_t skipItem,
                       std::vector<float>& testScores) {
    const std::size_t numItems = options.optionsPerItem.size();
    const std::vector<ByteWeights> weights = weightsByResponse(options, skipItem);
    testScores.assign(static_cast<std::size_t>(std::max(numSubjects, 0)), 0.0f);
    ResponseRows rows(responseFile, numItems);
    for (float& score : testScores) {
        const std::vector<char>& row = rows.next();
        for (std::size_t i = 0; i < numItems; ++i) {
            score += weights[i][static_cast<unsigned char>(row[i])];
        }
    }
    return testScoresVary(testScores);
}

bool testScoresVary(std::span<const float> scores) {
    const auto [lowest, highest] = std::minmax_element(scores.begin(), scores.end());
    return lowest != scores.end() && *lowest != *highest;
}

void computeItemTestCorrelations(const std::string& responseFile, const OptionTable& options,
                                 std::vector<QVItems>& items, const std::vector<float>& testScores,
                                 const std::string& omitChars) {
    const std::size_t numItems = std::min(options.optionsPerItem.size(), items.size());
    const std::vector<ByteWeights> weights = weightsByResponse(options, -1);

    // Item score of every response byte: the 0/1 key score of a
    // multiple-choice item, the option weight of any other.
    std::vector<ByteWeights> itemScore(numItems);
    std::array<bool, 256> omitted{};
    for (char c : omitChars) {
        omitted[static_cast<unsigned char>(c)] = true;
    }
    std::size_t first = 0;
    for (std::size_t i = 0; i < numItems; ++i) {
        const QVItems& item = items[i];
        auto count = static_cast<std::size_t>(std::max(options.optionsPerItem[i], 0));
        if (item.itemType == 'M') {
            itemScore[i].fill(0.0f);
            std::size_t at = first + static_cast<std::size_t>(item.correctOption);
            if (item.correctOption >= 0 && static_cast<std::size_t>(item.correctOption) < count &&
                at < options.optionCodes.size()) {
                itemScore[i][static_cast<unsigned char>(options.optionCodes[at])] = 1.0f;
            }
        } else {
            itemScore[i] = weights[i];
        }
        first += count;
    }

    struct Sums {
        int64_t n = 0;
        float x = 0, xx = 0, y = 0, yy = 0, xy = 0;
    };
    std::vector<Sums> sums(numItems);
    ResponseRows rows(responseFile, options.optionsPerItem.size());
    for (float y : testScores) {
        const std::vector<char>& row = rows.next();
        for (std::size_t i = 0; i < numItems; ++i) {
            auto r = static_cast<unsigned char>(row[i]);
            if (omitted[r]) {
                continue;
            }
            float x = itemScore[i][r];
            Sums& s = sums[i];
            ++s.n;
            s.y += y;
            s.yy += y * y;
            s.x += x;
            s.xx += x * x;
            s.xy += x * y;
        }
    }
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
