/*
 * Checks the item edit helpers on small hand-built items: swapping option weights so the largest
 * pairs with the smallest, turning an item into formula scoring, applying one dialog's edits in
 * order, and finding where each item's options start in the shared option list, with a check that
 * a layout stays inside it. OneItem builds a single item whose option indices run 0 to n-1 into
 * its own options vector, so weights() reads the weights back in the item's option order.
 */
#include "setup/core/item_edits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One item of count options starting at option 0, with the given weights.
struct OneItem {
    // The item under test; its itemOptionIndex maps option j to element j of options.
    QVItems item;
    // Holds exactly the item's options in index order, so a pointer to its data is a pointer to
    // the item's first option.
    std::vector<QVOptions> options;

    // numItemOptions is the number of weights, and only the first that many entries of
    // itemOptionIndex are set; every option is default-constructed apart from its weight.
    OneItem(char type, int32_t correct, const std::vector<float>& weights) {
        item.itemType = type;
        item.label = "Q1";
        item.numItemOptions = static_cast<int32_t>(weights.size());
        item.correctOption = correct;
        for (std::size_t j = 0; j < weights.size(); ++j) {
            item.itemOptionIndex[j] = static_cast<int32_t>(j);
            QVOptions option;
            option.weight = weights[j];
            options.push_back(option);
        }
    }

    // Because the indices are the identity, this order is both the vector order and the item's
    // option order.
    std::vector<float> weights() const {
        std::vector<float> result;
        for (const QVOptions& option : options) {
            result.push_back(option.weight);
        }
        return result;
    }
};

// {3, 1, 2} shows the pairing: the largest 3 at position 0 and the smallest 1 at position 1 swap
// weights, and the middle 2 has no partner and stays, giving {1, 3, 2}. A single option and an
// empty item come back unchanged.
TEST(EditReverseWeights, PairsSmallestWithLargest) {
    struct Case {
        std::vector<float> before;
        std::vector<float> after;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
        {{3, 1, 2}, {1, 3, 2}},
        // Ties pair as the heap sort orders them: (2, 2, 1, 1) sorts to (3, 2, 1, 0).
        {{2, 2, 1, 1}, {1, 1, 2, 2}},
        {{0.5f}, {0.5f}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        OneItem one('S', 0, c.before);
        // The function gets only a count and a pointer to the first option, so it can touch
        // nothing outside that span.
        reverseItemWeights(one.item.numItemOptions, one.options.data());
        EXPECT_EQ(one.weights(), c.after);
    }
}

// With the pointer moved one option in and a count of 2, only the middle pair 1 and 2 swap; the
// outer 9s prove nothing before or after the span is written.
TEST(EditReverseWeights, OnlyTheItemsOwnOptionsMove) {
    OneItem one('S', 0, {9, 1, 2, 9});
    reverseItemWeights(2, one.options.data() + 1);
    EXPECT_EQ(one.weights(), (std::vector<float>{9, 2, 1, 9}));
}

// With four options and the key at 2, the key gets 1 and each wrong option gets -1 / (4 - 1) =
// -1/3; the item also turns from 'M' to 'S'. With two options the wrong one gets -1 / (2 - 1) =
// -1.
TEST(EditFormulaScore, RightMinusWrongOverOptionsLessOne) {
    OneItem four('M', 2, {0, 0, 1, 0});
    setFormulaScoreWeights(four.item, four.options);
    EXPECT_EQ(four.item.itemType, 'S');
    EXPECT_EQ(four.weights(), (std::vector<float>{-1.0f / 3, -1.0f / 3, 1, -1.0f / 3}));

    OneItem two('M', 0, {1, 0});
    setFormulaScoreWeights(two.item, two.options);
    EXPECT_EQ(two.weights(), (std::vector<float>{1, -1}));
}

// One option would divide by 4 - 1's counterpart 1 - 1 = 0; instead the only option gets 1 when it
// is the key and 0 when the key, here 1, names no option.
TEST(EditFormulaScore, SingleOptionGetsNoInfiniteWeight) {
    OneItem correct('M', 0, {0.5f});
    setFormulaScoreWeights(correct.item, correct.options);
    EXPECT_EQ(correct.weights(), (std::vector<float>{1}));

    OneItem notCorrect('M', 1, {0.5f});
    setFormulaScoreWeights(notCorrect.item, notCorrect.options);
    EXPECT_EQ(notCorrect.weights(), (std::vector<float>{0}));
}

// The correct option in each edit is typed text counted from 1 ("3" becomes correctOption 2). Per
// the cases: a new key resets the weights to 1 on the key and 0 elsewhere; retyping the current
// key keeps whatever weights were there; text of 0, above the count or empty leaves the key and
// weights alone; a type change alone touches no weight; reversal keeps type and key; formula
// scoring wins over reversal and is worked out from the key typed in the same edit.
TEST(EditItemEdits, AppliesTheDialogInOrder) {
    struct Case {
        const char* name;
        char type;
        int32_t correct;
        std::vector<float> before;
        ItemEdits edits;
        char typeAfter;
        int32_t correctAfter;
        std::vector<float> after;
    };
    const Case cases[] = {
        {"new correct option",
         'M',
         0,
         {1, 0, 0, 0},
         {'M', "Q1", "3", false, false},
         'M',
         2,
         {0, 0, 1, 0}},
        {"same correct option keeps odd weights",
         'M',
         1,
         {0.5f, 2, 0, 0},
         {'M', "Q1", "2", false, false},
         'M',
         1,
         {0.5f, 2, 0, 0}},
        {"option above the count",
         'M',
         0,
         {1, 0, 0, 0},
         {'M', "Q1", "5", false, false},
         'M',
         0,
         {1, 0, 0, 0}},
        {"option 0", 'M', 0, {1, 0, 0, 0}, {'M', "Q1", "0", false, false}, 'M', 0, {1, 0, 0, 0}},
        {"empty correct text",
         'M',
         0,
         {1, 0, 0, 0},
         {'M', "Q1", "", false, false},
         'M',
         0,
         {1, 0, 0, 0}},
        {"type only", 'M', 0, {1, 0, 0, 0}, {'S', "Q1", "1", false, false}, 'S', 0, {1, 0, 0, 0}},
        {"scale item given a correct option",
         'S',
         1,
         {1, 2, 3},
         {'S', "Q1", "3", false, false},
         'S',
         2,
         {0, 0, 1}},
        {"reversed multiple choice keeps type and key",
         'M',
         1,
         {0, 1, 0},
         {'M', "Q1", "2", true, false},
         'M',
         1,
         {1, 0, 0}},
        {"formula score",
         'M',
         0,
         {1, 0, 0, 0},
         {'M', "Q1", "1", false, true},
         'S',
         0,
         {1, -1.0f / 3, -1.0f / 3, -1.0f / 3}},
        {"formula score replaces reversal",
         'M',
         0,
         {1, 0, 0, 0},
         {'M', "Q1", "1", true, true},
         'S',
         0,
         {1, -1.0f / 3, -1.0f / 3, -1.0f / 3}},
        {"formula score after a new key",
         'M',
         0,
         {1, 0, 0, 0},
         {'M', "Q1", "2", false, true},
         'S',
         1,
         {-1.0f / 3, 1, -1.0f / 3, -1.0f / 3}},
    };
    for (const Case& c : cases) {
        OneItem one(c.type, c.correct, c.before);
        // Each case starts from a fresh OneItem so no edit carries into the next case.
        applyItemEdits(c.edits, one.item, 0, one.options);
        // The case name is streamed into each failure so a failing row of the table can be told
        // apart.
        EXPECT_EQ(one.item.itemType, c.typeAfter) << c.name;
        EXPECT_EQ(one.item.correctOption, c.correctAfter) << c.name;
        EXPECT_EQ(one.weights(), c.after) << c.name;
    }
}

// The label text is taken over as typed, here longer than the fixture's "Q1".
TEST(EditItemEdits, LabelIsReplaced) {
    OneItem one('M', 0, {1, 0});
    applyItemEdits({'M', "Vocab 12", "1", false, false}, one.item, 0, one.options);
    EXPECT_EQ(one.item.label, "Vocab 12");
}

// Lays items' options back to back in one shared list: counts {3, 2, 4} give indices 0-2, 3-4 and
// 5-8, with first holding the running total.
std::vector<QVItems> itemsWithCounts(const std::vector<int32_t>& counts) {
    std::vector<QVItems> items;
    int32_t first = 0;
    for (int32_t count : counts) {
        QVItems item;
        item.numItemOptions = count;
        for (int32_t j = 0; j < count; ++j) {
            item.itemOptionIndex[j] = first + j;
        }
        first += count;
        items.push_back(item);
    }
    return items;
}

// Each item's first option is the sum of the counts before it: 0, 0 + 3 = 3, 3 + 2 = 5. No items
// give an empty list.
TEST(EditItemFirstOption, CountsFromTheOptionCounts) {
    EXPECT_EQ(buildItemFirstOption(itemsWithCounts({3, 2, 4})), (std::vector<int32_t>{0, 3, 5}));
    EXPECT_TRUE(buildItemFirstOption({}).empty());
}

// The three items use options 0 to 8, so a total of 9 passes and 8 fails because the last item
// reaches index 8. The stray index 8 lies below 9 yet still fails, since item 2's first option
// should be index 3; a negative count also fails.
TEST(EditItemFirstOption, DamagedLayoutsAreFound) {
    std::vector<QVItems> items = itemsWithCounts({3, 2, 4});
    EXPECT_TRUE(itemOptionsInRange(items, buildItemFirstOption(items), 9));
    EXPECT_FALSE(itemOptionsInRange(items, buildItemFirstOption(items), 8));

    std::vector<QVItems> strayIndex = items;
    strayIndex[1].itemOptionIndex[0] = 8;
    EXPECT_FALSE(itemOptionsInRange(strayIndex, buildItemFirstOption(strayIndex), 9));

    std::vector<QVItems> negative = items;
    negative[2].numItemOptions = -1;
    EXPECT_FALSE(itemOptionsInRange(negative, buildItemFirstOption(negative), 9));
}

} // namespace
