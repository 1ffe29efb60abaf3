/*
 * Builds the in-memory response matrix, either by copying a vector (cut or padded with NUL bytes)
 * or by taking over a block read from the file, and sums each subject's option weights into a
 * score. computeMatrixScores first keeps the items that have options and are not skipped, and
 * fills a 256-entry weight table for each. When no kept item repeats an option code, the whole
 * matrix goes to sumResponseWeights. Otherwise it walks the subjects itself, comparing every
 * option only for the items with a repeated code.
 */
#include "estimation/core/response_matrix.h"

#include "project/fresh_memory.h"
#include "project/item_options.h"
#include "project/test_scores.h"

#include <algorithm>
#include <array>
#include <utility>

ResponseMatrix::ResponseMatrix(int32_t numSubjects, int32_t numItems,
                               const std::vector<char>& bytes)
    : numSubjects_(numSubjects), numItems_(numItems),
      bytes_(static_cast<std::size_t>(numSubjects) * static_cast<std::size_t>(numItems)) {
    // Copies the smaller of the given bytes and the matrix size; for example, 2 subjects by 3
    // items given 4 bytes copies 4 and fills the last 2 with NUL.
    const std::size_t kept = std::min(bytes.size(), bytes_.size());
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept), bytes_.data());
    std::fill(bytes_.data() + kept, bytes_.data() + bytes_.size(), '\0');
}

ResponseMatrix::ResponseMatrix(ByteBlock bytes, int32_t numSubjects, int32_t numItems)
    : numSubjects_(numSubjects), numItems_(numItems), bytes_(std::move(bytes)) {}

std::optional<ResponseMatrix> readResponseMatrix(const ReadableFile& responses, int32_t numSubjects,
                                                 int32_t numItems) {
    // Negative counts become 0, so the byte count asked of readFileBytes is never the product of a
    // negative number.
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

// Fills weightOfByte with the weight added for each response byte of one item. Adding 0 for a
// byte that matches nothing leaves a sum that starts at +0 unchanged, so the table gives the
// same bits as comparing every option, as long as no two options of the item share a code:
// true when two do.
bool fillItemWeights(std::span<const QVOptions> itemOptions, ByteWeights& weightOfByte) {
    // Cleared first so that every byte matching no option adds 0.
    weightOfByte.fill(0.0f);
    bool sharedCode = false;
    std::array<bool, 256> seen{};
    for (const QVOptions& option : itemOptions) {
        const auto code = static_cast<unsigned char>(option.optionCode);
        // Latches once any code repeats. The later option's weight then overwrites the earlier one
        // in the table, so the table alone no longer matches comparing every option.
        sharedCode = sharedCode || seen[code];
        seen[code] = true;
        weightOfByte[code] = option.weight;
    }
    return sharedCode;
}

} // namespace

void computeMatrixScores(const ResponseMatrix& responses, std::span<const QVItems> items,
                         std::span<const QVOptions> options, int32_t skipItem,
                         std::span<float> scores) {
    const std::vector<int32_t> starts = itemOptionStarts(items, options.size());
    // Only items present both in items and in each response row are scored; any items beyond the
    // shorter of the two are ignored.
    const auto numItems = static_cast<int32_t>(
        std::min<std::size_t>(items.size(), static_cast<std::size_t>(responses.numItems())));
    std::vector<int32_t> used;
    for (int32_t j = 0; j < numItems; ++j) {
        // Items with a negative start are left out, as is skipItem, so neither adds anything to
        // any score.
        if (j != skipItem && starts[j] >= 0) {
            used.push_back(j);
        }
    }
    std::vector<ByteWeights> weights;
    assignPrepared(weights, used.size());
    std::vector<char> sharedCode(used.size(), 0);
    bool sharedCodes = false;
    for (std::size_t u = 0; u < used.size(); ++u) {
        const int32_t j = used[u];
        const bool shared =
            fillItemWeights(options.subspan(starts[j], items[j].numItemOptions), weights[u]);
        sharedCode[u] = shared ? 1 : 0;
        sharedCodes = sharedCodes || shared;
    }
    const auto numSubjects = static_cast<std::size_t>(responses.numSubjects());
    if (!sharedCodes) {
        // Rows are read with the matrix's own item count as stride, not the number of kept items;
        // scores must hold at least numSubjects entries.
        sumResponseWeights(
            ResponseBytes{responses.bytes(), static_cast<std::size_t>(responses.numItems())}, used,
            weights, scores.first(numSubjects));
        return;
    }
    // For an item with a repeated code, every matching option adds its weight: two options coded
    // 'A' with weights 1 and 2 add 3 for a response 'A'.
    for (std::size_t s = 0; s < numSubjects; ++s) {
        const char* row = responses.subject(static_cast<int32_t>(s));
        float score = 0.0f;
        for (std::size_t u = 0; u < used.size(); ++u) {
            const int32_t j = used[u];
            if (sharedCode[u] == 0) {
                score += weights[u][static_cast<unsigned char>(row[j])];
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
