/*
 * Parses numbers typed into the Edit step's boxes and applies an item dialog's edits to the shared
 * item and option arrays. textToInt, indexFromNumberText and weightFromText turn box text into
 * values and do not throw on bad input. buildItemFirstOption and itemOptionsInRange check where
 * each item's options sit before any edit runs. applyItemEdits then changes one item in place, and
 * setCorrectOption, reverseItemWeights and setFormulaScoreWeights rewrite that item's option
 * weights. Options are reached two ways, through itemOptionIndex[0] and through the firstOption
 * offset, so both must pass itemOptionsInRange first.
 */
#include "setup/edit_step.h"

#include "project/limits.h"
#include "project/sorts.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

bool isBlank(char c) {
    // These are the six blanks isspace accepts in the C locale; testing the characters directly
    // keeps the result the same in any locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns the index of the first non-blank character, or text.size() when the text is empty or all
// blanks.
std::size_t skipBlanks(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    return at;
}

std::size_t skipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at;
}

int32_t clampToInt32(int64_t value) {
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    // A value outside the 32-bit range is held at the nearer end, e.g. 3000000000 gives
    // 2147483647.
    return static_cast<int32_t>(value < lowest ? lowest : (value > highest ? highest : value));
}

// The number is read in the "C" locale whatever the user's locale says.
double parseDecimal(const std::string& number) {
    // Created on the first call and kept for the rest of the program; strtod_l reads with it, so
    // the decimal point is always '.'.
    static locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(number.c_str(), nullptr, classic);
}

// The option array index of option j of the item, as its first option index
// gives it.
std::size_t optionAt(const QVItems& item, int32_t j) {
    return static_cast<std::size_t>(item.itemOptionIndex[0]) + static_cast<std::size_t>(j);
}

void setCorrectOption(const ItemEdits& edits, QVItems& item, std::vector<QVOptions>& options) {
    // correctText is 1-based, so "3" gives index 2. Empty or non-number text gives -1 and is
    // refused below, which leaves the weights untouched.
    int32_t correct = indexFromNumberText(edits.correctText);
    if (correct == item.correctOption || correct < 0 || correct >= item.numItemOptions) {
        return;
    }
    item.correctOption = correct;
    // The new correct option gets weight 1 and the rest get 0, e.g. 4 options with "3" give 0, 0,
    // 1, 0.
    for (int32_t j = 0; j < item.numItemOptions; ++j) {
        options[optionAt(item, j)].weight = j == correct ? 1.0f : 0.0f;
    }
}

} // namespace

int32_t textToInt(std::string_view text) {
    std::size_t at = skipBlanks(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Past 2^32 the value is held at the range's end anyway.
    constexpr int64_t ceiling = int64_t{1} << 32;
    int64_t value = 0;
    // Every digit is consumed even after the value stops growing, and stopping at 2^32 keeps value
    // * 10 far from int64 overflow. For example, "99999999999" stops at 9999999999, which clamps
    // to 2147483647.
    for (; at < text.size() && isDigit(text[at]); ++at) {
        if (value < ceiling) {
            value = value * 10 + (text[at] - '0');
        }
    }
    return clampToInt32(negative ? -value : value);
}

int32_t indexFromNumberText(std::string_view text) {
    // Done in 64 bits so the minus one cannot overflow at the lowest int32: "1" gives 0 and ""
    // gives -1.
    return clampToInt32(int64_t{textToInt(text)} - 1);
}

std::optional<float> weightFromText(std::string_view text) {
    std::size_t start = skipBlanks(text);
    std::size_t at = start;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    // One digit before or after the point is enough to make a number, so ".5" and "5." count,
    // while "." or "-" alone gives 0.
    std::size_t integerEnd = skipDigits(text, at);
    bool hasDigits = integerEnd > at;
    at = integerEnd;
    if (at < text.size() && text[at] == '.') {
        std::size_t fractionEnd = skipDigits(text, at + 1);
        hasDigits = hasDigits || fractionEnd > at + 1;
        at = fractionEnd;
    }
    if (!hasDigits) {
        return 0.0f;
    }
    // An exponent counts only when digits follow its letter and sign.
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        // For example, "2e5x" reads as 2e5, but "2e" or "2e+" read as 2 because the letter and
        // sign are left out of the slice.
        std::size_t exponentDigits = at + 1;
        if (exponentDigits < text.size() &&
            (text[exponentDigits] == '+' || text[exponentDigits] == '-')) {
            ++exponentDigits;
        }
        std::size_t exponentEnd = skipDigits(text, exponentDigits);
        if (exponentEnd > exponentDigits) {
            at = exponentEnd;
        }
    }
    // Only the scanned slice reaches strtod_l, so "inf" gives 0 (no digits) and "0x10" reads as 0
    // because the scan stops at 'x'.
    double value = parseDecimal(std::string(text.substr(start, at - start)));
    // Both overflow cases give empty: "1e400" is infinite as a double, and "1e39" is finite but
    // past FLT_MAX.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

std::vector<int32_t> buildItemFirstOption(const std::vector<QVItems>& items) {
    // Each entry is a running total of the option counts before it, so counts 4, 5, 3 give 0, 4,
    // 9. The sum is kept in 64 bits and each entry is clamped.
    std::vector<int32_t> itemFirstOption(items.size());
    int64_t next = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        itemFirstOption[i] = clampToInt32(next);
        next += items[i].numItemOptions;
    }
    return itemFirstOption;
}

bool itemOptionsInRange(const std::vector<QVItems>& items,
                        const std::vector<int32_t>& itemFirstOption, std::size_t numOptions) {
    // Done in 64 bits so first + count cannot overflow for starts near the int32 limit.
    const auto fits = [numOptions](int64_t first, int64_t count) {
        return first >= 0 && first + count <= static_cast<int64_t>(numOptions);
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        int32_t count = items[i].numItemOptions;
        // The cap on count keeps reverseItemWeights' fixed-size arrays from overflowing. Both
        // starts are checked because applyItemEdits reaches options through each of them.
        if (count < 0 || count > limits::maxOptionsPerItem || !fits(itemFirstOption[i], count) ||
            !fits(items[i].itemOptionIndex[0], count)) {
            return false;
        }
    }
    return true;
}

void applyItemEdits(const ItemEdits& edits, QVItems& item, int32_t firstOption,
                    std::vector<QVOptions>& options) {
    // The order matters. The correct option is set before formula scoring, which reads
    // item.correctOption, and formula scoring sets type 'S' after the dialog's type is stored.
    // This item must already have passed itemOptionsInRange.
    item.itemType = edits.typeChar;
    item.label = edits.labelText;
    setCorrectOption(edits, item, options);
    if (edits.reverseWeights) {
        // Reversal reaches the options through the firstOption offset, while the other two steps
        // go through itemOptionIndex[0].
        reverseItemWeights(item.numItemOptions, options.data() + firstOption);
    }
    if (edits.formulaScore) {
        setFormulaScoreWeights(item, options);
    }
}

void reverseItemWeights(int32_t numItemOptions, QVOptions* itemOptions) {
    // The weights are copied first because the loop below overwrites weights it still needs to
    // read; numItemOptions must not exceed maxOptionsPerItem.
    std::array<float, limits::maxOptionsPerItem> weights{};
    std::array<int32_t, limits::maxOptionsPerItem> order{};
    for (int32_t j = 0; j < numItemOptions; ++j) {
        weights[j] = itemOptions[j].weight;
    }
    indexSortFloat(numItemOptions, weights.data(), order.data());
    // order[j] is the option at sort rank j, and it takes the weight of rank M-1-j, so ranks pair
    // from both ends. When order is ascending, weights 0, 1, 2 become 2, 1, 0.
    for (int32_t j = 0; j < numItemOptions; ++j) {
        itemOptions[order[j]].weight = weights[order[numItemOptions - 1 - j]];
    }
}

void setFormulaScoreWeights(QVItems& item, std::vector<QVOptions>& options) {
    item.itemType = 'S';
    int32_t count = item.numItemOptions;
    // With a single option there is no wrong answer to share a penalty; a
    // lone option that is not the correct one gets 0.
    float wrongWeight = count > 1 ? -1.0f / static_cast<float>(count - 1) : 0.0f;
    for (int32_t j = 0; j < count; ++j) {
        // When correctOption is -1 or lies outside the options, every option gets the wrong
        // weight.
        options[optionAt(item, j)].weight = j == item.correctOption ? 1.0f : wrongWeight;
    }
}
