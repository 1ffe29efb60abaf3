/*
 * Drives each edit-step form on its own through the scripted platform. A test queues the expected
 * form with its checks and user actions, calls create, then checks the members the form wrote
 * back. The tests cover NextEdit's remembered choice, the wrapping Previous/Next menus of
 * NewEditItem and NewEditOption, and how typed one-based numbers become zero-based indexes after
 * being cut to a fixed length. They also check which members OK, Cancel, Escape and the close box
 * change in ItemDialog and OptionDialog, and each form's caption and control texts.
 */
#include "setup/steps/edit_dialogs.h"

#include "platform/scripted/scripted_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Members are built in declaration order and destroyed in reverse. So scope installs ui only after
// ui exists and removes it before ui is destroyed.
class EditDialogs : public ::testing::Test {
protected:
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope{ui};

    // If ui reports script entries that were never played, the test fails and the transcript is
    // printed.
    void TearDown() override { EXPECT_TRUE(ui.done()) << ui.transcriptText(); }
};

TEST_F(EditDialogs, NextEditShowsTheLastChoice) {
    NextEdit form;
    ui.expectForm("NextEdit")
        .expectEntries("NextEditListBox", {"Options", "Items", "Quit"})
        .expectSelected("NextEditListBox", 0)
        .select("NextEditListBox", "Items")
        .click("NextEditOK");
    // The choice is the zero-based list index, so Items gives 1.
    form.create(nullptr);
    EXPECT_EQ(form.choice, 1);
    EXPECT_EQ(ui.lastOpening("NextEdit").caption, "Next Edit Type?");

    // The next opening preselects the previous choice, 1, and the close box leaves it unchanged.
    ui.expectForm("NextEdit").expectSelected("NextEditListBox", 1).closeBox();
    form.create(nullptr);
    EXPECT_EQ(form.choice, 1);

    // Enter and Esc press OK, the only button.
    ui.expectForm("NextEdit").select("NextEditListBox", "Quit").enter();
    form.create(nullptr);
    EXPECT_EQ(form.choice, 2);
    ui.expectForm("NextEdit").select("NextEditListBox", "Options").escape();
    form.create(nullptr);
    EXPECT_EQ(form.choice, 0);
}

// With choice -1 the list opens with nothing selected, and OK keeps -1.
TEST_F(EditDialogs, NextEditWithNothingSelectedGivesMinusOne) {
    NextEdit form;
    form.choice = -1;
    ui.expectForm("NextEdit").expectSelected("NextEditListBox", -1).click("NextEditOK");
    form.create(nullptr);
    EXPECT_EQ(form.choice, -1);
}

// Next from 9 of 10 wraps to 0 and Previous from 0 wraps to 9. From -1, Next gives 0 and Previous
// gives 9. Quit gives -1 from any start, and with a single item both moves stay at 0.
TEST_F(EditDialogs, NewEditItemMenuMovesAndWraps) {
    struct Case {
        int32_t from;
        int32_t count;
        const char* menu;
        int32_t to;
    };
    const Case cases[] = {
        {0, 10, "Previous", 9}, {0, 10, "Next", 1},  {9, 10, "Next", 0},
        {4, 10, "Previous", 3}, {-1, 10, "Next", 0}, {-1, 10, "Previous", 9},
        {3, 10, "Quit", -1},    {0, 1, "Next", 0},   {0, 1, "Previous", 0},
    };
    // One form serves every case, so each case sets both index and count before create.
    NewEditItem form;
    for (const Case& c : cases) {
        form.itemIndex = c.from;
        form.itemCount = c.count;
        ui.expectForm("NewEditItem").menu(c.menu);
        form.create(nullptr);
        EXPECT_EQ(form.itemIndex, c.to) << c.menu << " from " << c.from << " of " << c.count;
    }
}

// The box holds a one-based number, and the index is that number minus one with no range check. So
// 0 gives -1 and -4 gives -5. Text with no digits, or empty text, also gives -1. The text is cut
// to five characters before conversion: 1234567 is kept as 12345, which gives index 12344.
TEST_F(EditDialogs, NewEditItemTypedNumberIsTheIndexPlusOne) {
    struct Case {
        const char* typed;
        std::string text;
        int32_t index;
    };
    const Case cases[] = {
        {"3", "3", 2},      {"0", "0", -1}, {"-4", "-4", -5},
        {"abc", "abc", -1}, {"", "", -1},   {"1234567", "12345", 12344},
    };
    NewEditItem form;
    form.itemCount = 10;
    for (const Case& c : cases) {
        // OK writes both members back, so both are reset before each case.
        form.itemText = "1";
        form.itemIndex = 0;
        ui.expectForm("NewEditItem")
            .expectText("NewEditItemText", "1")
            .type("NewEditItemText", c.typed)
            .click("cb_OK");
        form.create(nullptr);
        EXPECT_EQ(form.itemText, c.text) << c.typed;
        EXPECT_EQ(form.itemIndex, c.index) << c.typed;
    }
}

// Cancel sets cancelled and keeps the index even after a number was typed, and Help before it
// changes nothing. The close box also keeps the index but leaves cancelled false, although it was
// true from the first opening. Escape acts as Cancel.
TEST_F(EditDialogs, NewEditItemCancelAndCloseBoxKeepTheIndex) {
    NewEditItem form;
    form.itemIndex = 4;
    form.itemCount = 10;
    ui.expectForm("NewEditItem").type("NewEditItemText", "8").click("cb_Help").click("cb_Cancel");
    form.create(nullptr);
    EXPECT_TRUE(form.cancelled);
    EXPECT_EQ(form.itemIndex, 4);

    ui.expectForm("NewEditItem").type("NewEditItemText", "8").closeBox();
    form.create(nullptr);
    EXPECT_FALSE(form.cancelled);
    EXPECT_EQ(form.itemIndex, 4);

    ui.expectForm("NewEditItem").escape();
    form.create(nullptr);
    EXPECT_TRUE(form.cancelled);
}

// Next moves to the following option and, after the item's last option, to option 0 of the next
// item, wrapping from item 2 to item 0. Previous from option 0 moves to the previous item with
// optionIndex -1: item 0 option 0 becomes item 2, -1. Quit sets itemIndex to -1 and keeps the
// option.
TEST_F(EditDialogs, NewEditOptionMenuStepsAcrossItems) {
    struct Case {
        int32_t item;
        int32_t option;
        int32_t optionCount;
        const char* menu;
        int32_t itemAfter;
        int32_t optionAfter;
    };
    // Three items; the current one has optionCount options.
    const Case cases[] = {
        {0, 0, 4, "Next", 0, 1},     {0, 3, 4, "Next", 1, 0},      {2, 2, 3, "Next", 0, 0},
        {1, 2, 3, "Previous", 1, 1}, {1, 0, 3, "Previous", 0, -1}, {0, 0, 4, "Previous", 2, -1},
        {1, 1, 3, "Quit", -1, 1},
    };
    NewEditOption form;
    form.itemCount = 3;
    for (const Case& c : cases) {
        form.itemIndex = c.item;
        form.optionIndex = c.option;
        form.itemOptionCount = c.optionCount;
        ui.expectForm("NewEditOption").menu(c.menu);
        form.create(nullptr);
        EXPECT_EQ(form.itemIndex, c.itemAfter) << c.menu << " from " << c.item << "," << c.option;
        EXPECT_EQ(form.optionIndex, c.optionAfter)
            << c.menu << " from " << c.item << "," << c.option;
    }
}

// The item text is cut to eight characters, so 123456789 becomes 12345678 and index 12345677.
// NewEditItem cuts to five. An option number of 0 gives -1. Cancel afterwards keeps both indexes,
// even though a new option number was typed.
TEST_F(EditDialogs, NewEditOptionTypedNumbers) {
    NewEditOption form;
    form.itemText = "2";
    form.optionText = "3";
    form.itemCount = 5;
    ui.expectForm("NewEditOption")
        .expectText("NewEditItemText", "2")
        .expectText("NewEditOptionText", "3")
        .type("NewEditItemText", "123456789")
        .type("NewEditOptionText", "0")
        .click("cb_OK");
    form.create(nullptr);
    EXPECT_EQ(form.itemText, "12345678");
    EXPECT_EQ(form.itemIndex, 12345677);
    EXPECT_EQ(form.optionIndex, -1);

    form.itemIndex = 1;
    form.optionIndex = 2;
    ui.expectForm("NewEditOption").type("NewEditOptionText", "4").click("cb_Cancel");
    form.create(nullptr);
    EXPECT_TRUE(form.cancelled);
    EXPECT_EQ(form.itemIndex, 1);
    EXPECT_EQ(form.optionIndex, 2);
}

// Shares EditDialogs' scripted platform and one ItemDialog. openAs fills the texts the dialog
// shows, and only the item type changes between tests.
class ItemDialogs : public EditDialogs {
protected:
    ItemDialog form;

    void openAs(char type) {
        form.itemNumberText = "3";
        form.optionCountText = "4";
        form.omittedText = "7";
        form.correctText = "2";
        form.labelText = "Q3";
        form.typeChar = type;
    }
};

TEST_F(ItemDialogs, OpensWithTheItem) {
    openAs('M');
    ui.expectForm("ItemDialog")
        .expectText("ItemNumber", "3")
        .expectText("NumberOptions", "4")
        .expectText("OmitFreq", "7")
        .expectText("CorrectText", "2")
        .expectText("LabelBox", "Q3")
        .expectChecked("MCOption", true)
        .expectChecked("SCOption", false)
        .expectChecked("ReverseWtChkBox", false)
        .expectChecked("FormulaScrChkBox", false)
        .click("cb_OK");
    form.create(nullptr);
    EXPECT_EQ(form.typeChar, 'M');
    EXPECT_EQ(form.correctText, "2");
    EXPECT_FALSE(form.reverseWeights);
    EXPECT_FALSE(form.formulaScore);
    EXPECT_FALSE(form.cancelled);
    EXPECT_EQ(ui.lastOpening("ItemDialog").caption, "Item Information");
}

// For a scale item the correct-option box opens empty, and OK leaves correctText empty.
TEST_F(ItemDialogs, ScaleItemShowsNoCorrectOption) {
    openAs('S');
    ui.expectForm("ItemDialog")
        .expectText("CorrectText", "")
        .expectChecked("SCOption", true)
        .expectChecked("MCOption", false)
        .click("cb_OK");
    form.create(nullptr);
    EXPECT_EQ(form.correctText, "");
}

// The reverse box sets its flag for both item types. The formula box sets its flag only for a
// multiple-choice item, and on a scale item the flag stays false.
TEST_F(ItemDialogs, CheckBoxesSetTheFlagsAtOk) {
    struct Case {
        const char* name;
        char type;
        bool reverse;
        bool formula;
        bool reverseAfter;
        bool formulaAfter;
    };
    const Case cases[] = {
        {"reverse a multiple-choice item", 'M', true, false, true, false},
        {"reverse a scale item", 'S', true, false, true, false},
        {"formula score a multiple-choice item", 'M', false, true, false, true},
        {"formula score has no effect on a scale item", 'S', false, true, false, false},
        {"both on a multiple-choice item", 'M', true, true, true, true},
    };
    for (const Case& c : cases) {
        // Every case sets both boxes explicitly, true or false, so no flag depends on an earlier
        // case.
        openAs(c.type);
        ui.expectForm("ItemDialog")
            .check("ReverseWtChkBox", c.reverse)
            .check("FormulaScrChkBox", c.formula)
            .click("cb_OK");
        form.create(nullptr);
        EXPECT_EQ(form.reverseWeights, c.reverseAfter) << c.name;
        EXPECT_EQ(form.formulaScore, c.formulaAfter) << c.name;
    }
}

// The flag follows the box's final state, not whether it was ever checked.
TEST_F(ItemDialogs, ReverseCheckedAndUncheckedIsClear) {
    openAs('M');
    ui.expectForm("ItemDialog")
        .check("ReverseWtChkBox", true)
        .check("ReverseWtChkBox", false)
        .click("cb_OK");
    form.create(nullptr);
    EXPECT_FALSE(form.reverseWeights);
}

// OK cuts the label to eight characters and keeps only the digits of the correct option:
// Vocabulary becomes Vocabula and a1b23 becomes 12. Choosing the scale button sets typeChar to S.
TEST_F(ItemDialogs, OkReadsTypeLabelAndCorrectOption) {
    openAs('M');
    ui.expectForm("ItemDialog")
        .type("LabelBox", "Vocabulary")
        .type("CorrectText", "a1b23")
        .choose("SCOption")
        .click("cb_OK");
    form.create(nullptr);
    EXPECT_EQ(form.labelText, "Vocabula");
    EXPECT_EQ(form.correctText, "12");
    EXPECT_EQ(form.typeChar, 'S');
}

// The close box drops the typed label and the type choice, but the reverse check still sets
// reverseWeights.
TEST_F(ItemDialogs, CloseBoxKeepsTheMembersButTheReverseClick) {
    openAs('M');
    ui.expectForm("ItemDialog")
        .type("LabelBox", "New")
        .choose("SCOption")
        .check("ReverseWtChkBox", true)
        .closeBox();
    form.create(nullptr);
    EXPECT_EQ(form.labelText, "Q3");
    EXPECT_EQ(form.typeChar, 'M');
    EXPECT_TRUE(form.reverseWeights);
    EXPECT_FALSE(form.cancelled);
}

// Escape, and Cancel after Help, both set cancelled and drop the typed label.
TEST_F(ItemDialogs, CancelAndEscape) {
    for (bool escape : {false, true}) {
        openAs('M');
        // Holding the builder by reference lets each pass finish the same script in its own way.
        auto& script = ui.expectForm("ItemDialog").type("LabelBox", "New");
        if (escape) {
            script.escape();
        } else {
            script.click("cb_Help").click("cb_Cancel");
        }
        form.create(nullptr);
        EXPECT_TRUE(form.cancelled);
        EXPECT_EQ(form.labelText, "Q3");
    }
}

// OK cuts the weight text to ten characters, so -12345.678901 becomes -12345.678, and Enter acts
// as OK. Cancel then keeps the previous text, even though 5 was typed.
TEST_F(EditDialogs, OptionDialogShowsTheOptionAndReadsTheWeight) {
    OptionDialog form;
    form.itemText = "2";
    form.optionText = "3";
    form.frequencyText = "41";
    form.weightText = "0.66";
    ui.expectForm("OptionDialog")
        .expectText("ItemNumber", "2")
        .expectText("OptionNumber", "3")
        .expectText("Freq", "41")
        .expectText("WeightText", "0.66")
        .type("WeightText", "-12345.678901")
        .enter();
    form.create(nullptr);
    EXPECT_FALSE(form.cancelled);
    EXPECT_EQ(form.weightText, "-12345.678");
    EXPECT_EQ(ui.lastOpening("OptionDialog").caption, "Option Information");

    ui.expectForm("OptionDialog").type("WeightText", "5").click("cb_Cancel");
    form.create(nullptr);
    EXPECT_TRUE(form.cancelled);
    EXPECT_EQ(form.weightText, "-12345.678");
}

// Each form is opened and closed by its close box. The caption and static control texts recorded
// for that opening are then compared.
TEST_F(EditDialogs, FormsShowTheirCaptionsAndTexts) {
    struct Text {
        const char* control;
        const char* text;
    };
    struct Case {
        // A reference, so each case drives the form object declared below rather than a copy.
        qvp::Form& form;
        const char* caption;
        std::vector<Text> texts;
    };
    NextEdit nextEdit;
    NewEditItem newEditItem;
    NewEditOption newEditOption;
    ItemDialog itemDialog;
    OptionDialog optionDialog;
    const Case cases[] = {
        {nextEdit, "Next Edit Type?", {{"NextEditOK", "OK"}}},
        {newEditItem,
         "Next Item?",
         {{"cb_OK", "OK"},
          {"cb_Cancel", "Cancel"},
          {"cb_Help", "Help"},
          {"NextEditItemLabel", "Enter item number"}}},
        {newEditOption,
         "Next Option?",
         {{"cb_OK", "OK"},
          {"cb_Cancel", "Cancel"},
          {"cb_Help", "Help"},
          {"NewEditItemLabel", "Enter item number"},
          {"NewEditOptionLabel", "Enter option number"}}},
        {itemDialog,
         "Item Information",
         {{"cb_OK", "OK"},
          {"cb_Cancel", "Cancel"},
          {"cb_Help", "Help"},
          {"LabelLabel", "Item label (1-8 chars)"},
          {"TypeGroup", "Item Type"},
          {"MCOption", "Multiple choice"},
          {"SCOption", "Scale"},
          {"CorrectLabel", "Correct Option"},
          {"ItemNumberLabel", "Item"},
          {"NoOptionsLabel", "No. Options"},
          {"OmitFreqLabel", "Frequency omitted"},
          {"ReverseWtChkBox", "Reverse option weights"},
          {"FormulaScrChkBox", "Right - Wrong/(M-1)"}}},
        {optionDialog,
         "Option Information",
         {{"cb_OK", "OK"},
          {"cb_Cancel", "Cancel"},
          {"cb_Help", "Help"},
          {"ItemLabel", "Item"},
          {"OptionLabel", "Option"},
          {"FreqLabel", "Frequency"},
          {"WeightLabel", "Weight"}}},
    };
    for (const Case& c : cases) {
        // designerName is the key that matches the form object to its script entry and to its
        // snapshot.
        const std::string& name = c.form.designerName();
        ui.expectForm(name).closeBox();
        c.form.create(nullptr);
        qvp::FormSnapshot opened = ui.lastOpening(name);
        EXPECT_EQ(opened.caption, c.caption) << name;
        for (const Text& text : c.texts) {
            EXPECT_EQ(opened.control(text.control).text, text.text) << name << " " << text.control;
        }
    }
    // NewEditItem's menu resource has three entries, ids 1000 to 1002, whose hints are next,
    // previous and quit.
    EXPECT_EQ(newEditItem.resource().menu.size(), 3u);
    EXPECT_EQ(newEditItem.resource().findMenuItem(1000)->hint, "Edit next item");
    EXPECT_EQ(newEditItem.resource().findMenuItem(1001)->hint, "Edit previous item");
    EXPECT_EQ(newEditItem.resource().findMenuItem(1002)->hint, "Quit editing items");
}

} // namespace
