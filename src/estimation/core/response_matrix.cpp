#include "estimation/core/response_matrix.h"

#include "project/item_options.h"
#include "project/test_scores.h"

#include <algorithm>
#include <array>
#include <utility>

ResponseMatrix::ResponseMatrix(int32_t numSubjects, int32_t numItems,
                               const std::vector<char>& bytes)
    : numSubjects_(numSubjects), numItems_(numItems),
      bytes_(static_cast<std::size_t>(numSubjects) * static_cast<std::size_t>(numItems)) {
    const std::size_t kept = std::min(bytes.size(), bytes_.size());
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept), bytes_.data());
    std::fill(bytes_.data() + kept, bytes_.data() + bytes_.size(), '\0');
}

ResponseMatrix::ResponseMatrix(ByteBlock bytes, int32_t numSubjects, int32_t numItems)
    : numSubjects_(numSubjects), numItems_(numItems), bytes_(std::move(bytes)) {}

std::optional<ResponseMatrix> readResponseMatrix(const ReadableFile& responses, int32_t numSubjects,
                                                 int32_t numItems) {
    const int32_t subjects = std::max(numSubjects, 0);
    const int32_t items = std::max(numItems, 0);
    FileBytes file = readFileBytes(responses, static_cast<std::size_t>(subjects) *
                                                  static_cast<std::size_t>(items));
    if (!file.opened) {
        return std::nullopt;
    }
    return ResponseMatrix(std::move(file.block), subjects, items);
}

namespace {

// Weight added for each response byte of one item. Adding 0 for a byte that
// matches nothing leaves a sum that starts at +0 unchanged, so the table
// gives the same bits as comparing every option, as long as no two options
// of the item share a code.
struct ItemWeightTable {
    ByteWeights weightOfByte{};
    bool sharedCode = false;
};

ItemWeightTable itemWeightTable(std::span<const QVOptions> itemOptions) {
    ItemWeightTable table;
    std::array<bool, 256> seen{};
    for (const QVOptions& option : itemOptions) {
        const auto code = static_cast<unsigned char>(option.optionCode);
        table.sharedCode = table.sharedCode || seen[code];
        seen[code] = true;
        table.weightOfByte[code] = option.weight;
    }
    return table;
}

} // namespace

void computeMatrixScores(const ResponseMatrix& responses, std::span<const QVItems> items,
                         std::span<const QVOptions> options, int32_t skipItem,
                         std::span<float> scores) {
    const std::vector<int32_t> starts = itemOptionStarts(items, options.size());
    const auto numItems = static_cast<int32_t>(
        std::min<std::size_t>(items.size(), static_cast<std::size_t>(responses.numItems())));
    std::vector<int32_t> used;
    std::vector<ItemWeightTable> tables;
    bool sharedCodes = false;
    for (int32_t j = 0; j < numItems; ++j) {
        if (j != skipItem && starts[j] >= 0) {
            used.push_back(j);
            tables.push_back(itemWeightTable(options.subspan(starts[j], items[j].numItemOptions)));
            sharedCodes = sharedCodes || tables.back().sharedCode;
        }
    }
    const auto numSubjects = static_cast<std::size_t>(responses.numSubjects());
    if (!sharedCodes) {
        std::vector<ByteWeights> weights(tables.size());
        for (std::size_t u = 0; u < tables.size(); ++u) {
            weights[u] = tables[u].weightOfByte;
        }
        sumResponseWeights(
            ResponseBytes{responses.bytes(), static_cast<std::size_t>(responses.numItems())}, used,
            weights, scores.first(numSubjects));
        return;
    }
    for (std::size_t s = 0; s < numSubjects; ++s) {
        const char* row = responses.subject(static_cast<int32_t>(s));
        float score = 0.0f;
        for (std::size_t u = 0; u < used.size(); ++u) {
            const int32_t j = used[u];
            if (!tables[u].sharedCode) {
                score += tables[u].weightOfByte[static_cast<unsigned char>(row[j])];
                continue;
            }
            for (const QVOptions& option : options.subspan(starts[j], items[j].numItemOptions)) {
                if (option.optionCode == row[j]) {
                    score += option.weight;
                }
            }
        }
        scores[s] = score;
    }
}
