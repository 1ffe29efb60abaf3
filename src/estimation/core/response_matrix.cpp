#include "estimation/core/response_matrix.h"

#include "project/item_options.h"

#include <array>
#include <fstream>
#include <utility>

ResponseMatrix::ResponseMatrix(int32_t numSubjects, int32_t numItems, std::vector<char> bytes)
    : numSubjects_(numSubjects), numItems_(numItems), bytes_(std::move(bytes)) {
    bytes_.resize(static_cast<std::size_t>(numSubjects_) * static_cast<std::size_t>(numItems_));
}

std::optional<ResponseMatrix> readResponseMatrix(const std::string& fileName, int32_t numSubjects,
                                                 int32_t numItems) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    const std::size_t size = static_cast<std::size_t>(std::max(numSubjects, 0)) *
                             static_cast<std::size_t>(std::max(numItems, 0));
    std::vector<char> bytes(size, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    return ResponseMatrix(std::max(numSubjects, 0), std::max(numItems, 0), std::move(bytes));
}

namespace {

// Weight added for each response byte of one item. Adding 0 for a byte that
// matches nothing leaves a sum that starts at +0 unchanged, so the table
// gives the same bits as comparing every option, as long as no two options
// of the item share a code.
struct ItemWeightTable {
    std::array<float, 256> weightOfByte{};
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
    for (int32_t j = 0; j < numItems; ++j) {
        if (j != skipItem && starts[j] >= 0) {
            used.push_back(j);
            tables.push_back(itemWeightTable(options.subspan(starts[j], items[j].numItemOptions)));
        }
    }
    for (int32_t s = 0; s < responses.numSubjects(); ++s) {
        const char* row = responses.subject(s);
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
