#pragma once

#include "project/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The item and option edits of the Edit step, apart from its dialogs.

// A typed whole number as the runtime reads one: leading blanks, an optional
// sign, decimal digits up to the first other character; a text without
// digits gives 0. Values beyond the 32-bit range are held at its ends.
int32_t textToInt(std::string_view text);

// The 0-based index of a 1-based number typed into a navigation box.
int32_t indexFromNumberText(std::string_view text);

// A typed weight: an optional sign, digits with an optional decimal point and
// exponent, read up to the first other character; a text without a number
// gives 0. Empty when the number is beyond the range of a 32-bit float.
std::optional<float> weightFromText(std::string_view text);

// Entry i is the index in the option array of item i's first option, counted
// from the items' option counts.
std::vector<int32_t> buildItemFirstOption(const std::vector<QVItems>& items);

// Whether every item's options lie inside the option array, found either by
// itemFirstOption or by the item's first option index. Only a damaged file
// fails this; editing it would reach past the options.
bool itemOptionsInRange(const std::vector<QVItems>& items,
                        const std::vector<int32_t>& itemFirstOption, std::size_t numOptions);

// What the item dialog hands back on OK.
struct ItemEdits {
    char typeChar = 'M';
    std::string labelText;
    std::string correctText; // 1-based
    bool reverseWeights = false;
    bool formulaScore = false;
};

// Applies the edits to an item in order: type and label, a new correct option
// (weights 1 and 0), reversed weights, formula-score weights. firstOption is
// the item's entry of itemFirstOption.
void applyItemEdits(const ItemEdits& edits, QVItems& item, int32_t firstOption,
                    std::vector<QVOptions>& options);

// Gives the option with the smallest weight the largest weight, the second
// smallest the second largest, and so on; ties pair as the index sort orders
// them.
void reverseItemWeights(int32_t numItemOptions, QVOptions* itemOptions);

// Makes the item a scale item weighted Right - Wrong/(M-1): 1 for the correct
// option, -1/(M-1) for the others.
void setFormulaScoreWeights(QVItems& item, std::vector<QVOptions>& options);
