/*
 * Drives the Compare step's dialog forms through a scripted platform. Each test queues what the
 * user does on a form (typing, clicks, keys, menu commands) and any message the form raises, then
 * calls create and checks the fields the form leaves behind. TearDown fails when any queued step
 * was left unused. The tests cover the forms' captions and texts, the group-count check, the
 * file-count and label forms, the NextComp choice list and the two item-navigation forms, which
 * share a typed suite.
 */
#include "compare/steps/compare_dialogs.h"

#include "platform/scripted/scripted_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using qvp::MessageButtons;
using qvp::MessageIcon;
using qvp::MessageResult;

class CompareDialogs : public ::testing::Test {
protected:
    qvp::ScriptedPlatform ui;
    // scope refers to ui, so it must stay declared after ui: members are built in declaration
    // order and destroyed in reverse.
    qvp::PlatformScope scope{ui};

    // Every queued step must have been used; the transcript is printed when one was not.
    void TearDown() override { EXPECT_TRUE(ui.done()) << ui.transcriptText(); }

    // A help box is an information message whose only button is OK.
    void expectHelpBox() {
        ui.expectMessage("Help")
            .expectIcon(MessageIcon::Information)
            .expectButtons(MessageButtons::Ok)
            .press(MessageResult::Ok);
    }

    // The rejection of a typed item number shows the typed text with a stop icon and only an OK
    // button.
    void expectIncorrectItemNumber(const std::string& typed) {
        ui.expectMessage("Incorrect item number")
            .expectText(typed)
            .expectIcon(MessageIcon::Stop)
            .expectButtons(MessageButtons::Ok)
            .press(MessageResult::Ok);
    }
};

TEST_F(CompareDialogs, FormsShowTheirCaptionsAndTexts) {
    struct Text {
        const char* control;
        const char* text;
    };
    struct Case {
        qvp::Form& form;
        const char* caption;
        std::vector<Text> texts;
    };
    NumCompFiles numCompFiles;
    CompLabel compLabel;
    NextComp nextComp;
    NewCompItemOp newCompItemOp;
    NewCompItem newCompItem;
    const Case cases[] = {
        {numCompFiles,
         "Comparison of Files",
         {{"cb_OK", "OK"},
          {"cb_Cancel", "Cancel"},
          {"cb_Help", "Help"},
          {"NfilesList", "2"},
          {"NfilesLabel", "Enter the number of files to be compared"}}},
        {compLabel,
         "Subgroup Labels for Compare Step",
         {{"cb_OK", "OK"},
          {"CompLabelLabel", "Edit labels for each group (8 characters or less)"},
          {"CompLabelText", ""}}},
        {nextComp,
         "Next Comparison?",
         {{"NextCompOK", "OK"}, {"HelpButton", "Help"}, {"QuitButton", "Quit"}}},
        {newCompItemOp,
         "Next item and option to compare?",
         {{"cb_OK", "OK"},
          {"cb_Cancel", "Cancel"},
          {"cb_Help", "Help"},
          {"QuitButton", "Quit"},
          {"NextItemText", "1"},
          {"NextItemLabel", "Enter the number of next item to compare"},
          {"NextOptionText", "1"},
          {"NextOptionLabel", "Enter the number of next option to compare"}}},
        {newCompItem,
         "Next Item to Compare",
         {{"cb_OK", "OK"},
          {"cb_Cancel", "Cancel"},
          {"cb_Help", "Help"},
          {"QuitButton", "Quit"},
          {"NextItemText", "1"},
          {"NextItemLabel", "Enter the number of next item to compare"}}},
    };
    // Each form is shut by its close box as soon as it opens. The snapshot of that opening holds
    // the caption and each control's text as the form first shows them.
    for (const Case& c : cases) {
        const std::string& name = c.form.designerName();
        ui.expectForm(name).closeBox();
        c.form.create(nullptr);
        const qvp::FormSnapshot opened = ui.lastOpening(name);
        EXPECT_EQ(opened.caption, c.caption) << name;
        for (const Text& text : c.texts) {
            EXPECT_EQ(opened.control(text.control).text, text.text) << name << " " << text.control;
        }
    }
    // The five entries are in the order whose indices NextComp::selection takes: Densities is 2
    // and Toggle Print of Plots is 4.
    EXPECT_EQ(ui.lastOpening("NextComp").control("NextCompListBox").entries,
              (std::vector<std::string>{"Options", "Items", "Densities", "Scores",
                                        "Toggle Print of Plots"}));
    for (const qvp::Form* form :
         {static_cast<qvp::Form*>(&newCompItemOp), static_cast<qvp::Form*>(&newCompItem)}) {
        std::vector<std::string> menu;
        // Both navigation forms carry the same menu of four commands, ids 1000 to 1003 in this
        // order.
        for (const qvp::MenuItemResource& item : form->resource().menu) {
            menu.push_back(std::to_string(item.id) + " " + item.text);
        }
        EXPECT_EQ(menu, (std::vector<std::string>{"1000 Next", "1001 Previous",
                                                  "1002 Display Variable", "1003 Print"}))
            << form->designerName();
    }
    // The hint keeps its trailing blank.
    EXPECT_EQ(newCompItemOp.resource().findMenuItem(1000)->hint, "Compare the next option ");
}

TEST(GroupCount, OnlyOneToTheMostGroupsCanBeCompared) {
    struct Case {
        int32_t groups;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {1, std::nullopt},
        {2, std::nullopt},
        {20, std::nullopt},
        {21, "Number of files to compare too large."},
        {99, "Number of files to compare too large."},
        {0, "Number of files to compare must be at least 1."},
        {-3, "Number of files to compare must be at least 1."},
    };
    for (const Case& c : cases) {
        // The limit is passed in as 20. Counts 1 to 20 pass, anything above is too large, and zero
        // or less is below one.
        EXPECT_EQ(groupCountError(c.groups, 20), c.error) << c.groups;
    }
}

TEST_F(CompareDialogs, NumCompFilesReadsTheTypedNumber) {
    struct Case {
        const char* typed;
        const char* text;
        int32_t groups;
    };
    // The box keeps only the digits, at most two: "123" keeps "12", "a-7" keeps "7", and "05"
    // reads as 5. OK gives result 1 even for 0 or 21, which are left to groupCountError.
    const Case cases[] = {
        {"3", "3", 3}, {"20", "20", 20}, {"21", "21", 21}, {"123", "12", 12},
        {"0", "0", 0}, {"", "", 0},      {"a-7", "7", 7},  {"05", "05", 5},
    };
    NumCompFiles form;
    for (const Case& c : cases) {
        // Reset before each opening so the box shows "2" whatever the previous case kept.
        form.fileCountText = "2";
        ui.expectForm("NumCompFiles")
            .expectText("NfilesList", "2")
            .type("NfilesList", c.typed)
            .click("cb_OK");
        form.create(nullptr);
        EXPECT_EQ(form.fileCountText, c.text) << c.typed;
        EXPECT_EQ(form.groupCount(), c.groups) << c.typed;
        EXPECT_EQ(form.result(), 1) << c.typed;
    }
}

TEST_F(CompareDialogs, NumCompFilesCancelHelpAndCloseBoxKeepTheText) {
    NumCompFiles form;
    // Help shows nothing and leaves the form open.
    ui.expectForm("NumCompFiles").type("NfilesList", "7").click("cb_Help").click("cb_Cancel");
    // Cancel drops the typed 7: the text stays "2" and the result is 0.
    form.create(nullptr);
    EXPECT_EQ(form.fileCountText, "2");
    EXPECT_EQ(form.result(), 0);

    ui.expectForm("NumCompFiles").type("NfilesList", "7").escape();
    form.create(nullptr);
    EXPECT_EQ(form.fileCountText, "2");

    ui.expectForm("NumCompFiles").type("NfilesList", "7").closeBox();
    form.create(nullptr);
    EXPECT_EQ(form.fileCountText, "2");

    // Enter acts as OK and keeps the typed 4.
    ui.expectForm("NumCompFiles").type("NfilesList", "4").enter();
    form.create(nullptr);
    EXPECT_EQ(form.fileCountText, "4");

    // The taken text is kept across openings, so the box opens showing 4.
    ui.expectForm("NumCompFiles").expectText("NfilesList", "4").closeBox();
    form.create(nullptr);
}

TEST_F(CompareDialogs, CompLabelShowsOneLabelALine) {
    CompLabel form;
    form.labels = {" grade10", "ference1", "   girls"};
    // Labels are shown one per line, joined by CR-LF, with leading blanks kept. OK on the
    // unchanged text gives back the same labels.
    ui.expectForm("CompLabel")
        .expectText("CompLabelText", " grade10\r\nference1\r\n   girls")
        .click("cb_OK");
    form.create(nullptr);
    EXPECT_EQ(form.labels, (std::vector<std::string>{" grade10", "ference1", "   girls"}));
}

TEST_F(CompareDialogs, CompLabelTakesALabelFromEachLine) {
    struct Case {
        const char* typed;
        std::size_t groups;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"Boys\nGirls", 2, {"Boys", "Girls"}},
        {"Reference1\nab ", 2, {"Referenc", "ab "}},
        {"only", 3, {"only", "", ""}},
        {"a\nb\nc", 2, {"a", "b"}},
        {"x\n\ny", 3, {"x", "", "y"}},
        {"x\n", 2, {"x", ""}},
        {"", 2, {"", ""}},
    };
    CompLabel form;
    for (const Case& c : cases) {
        // The label count comes from the vector's size before opening, not from the typed lines.
        // Missing lines give empty labels and extra lines are dropped. Each line is cut to eight
        // characters, so "Reference1" becomes "Referenc" while "ab " keeps its trailing blank.
        form.labels.assign(c.groups, "old");
        ui.expectForm("CompLabel").type("CompLabelText", c.typed).click("cb_OK");
        form.create(nullptr);
        EXPECT_EQ(form.labels, c.labels) << c.typed;
    }
}

TEST_F(CompareDialogs, CompLabelHoldsTwentyFullLabels) {
    CompLabel form;
    form.labels.assign(20, "        ");
    std::string typed;
    std::vector<std::string> expected;
    // Each label, "group A!" to "group T!", is exactly eight characters, so none of the twenty is
    // cut.
    for (char group = 'A'; group < 'A' + 20; ++group) {
        expected.push_back(std::string("group ") + group + "!");
        typed += (typed.empty() ? "" : "\n") + expected.back();
    }
    ui.expectForm("CompLabel").type("CompLabelText", typed).click("cb_OK");
    form.create(nullptr);
    EXPECT_EQ(form.labels, expected);
}

// Esc presses OK, the form's only button, which takes the labels; the close box keeps them.
TEST_F(CompareDialogs, CompLabelEscTakesTheLabelsTheCloseBoxKeepsThem) {
    struct Case {
        const char* name;
        std::function<void(qvp::FormScript&)> end;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"Esc", [](qvp::FormScript& form) { form.escape(); }, {"new", "names"}},
        {"close box", [](qvp::FormScript& form) { form.closeBox(); }, {"    ref1", "    foc1"}},
    };
    CompLabel form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same two labels, so the close box can be seen to keep them.
        form.labels = {"    ref1", "    foc1"};
        c.end(ui.expectForm("CompLabel").type("CompLabelText", "new\nnames"));
        form.create(nullptr);
        EXPECT_EQ(form.labels, c.labels);
    }
}

TEST_F(CompareDialogs, NextCompOpensWithTheLastChoice) {
    NextComp form;
    // With no entry chosen yet, the list opens unselected and OK leaves selection at -1.
    ui.expectForm("NextComp").expectSelected("NextCompListBox", -1).click("NextCompOK");
    form.create(nullptr);
    EXPECT_EQ(form.selection, -1);

    // The selection is the chosen entry's index, and each later opening preselects it.
    ui.expectForm("NextComp").select("NextCompListBox", "Densities").click("NextCompOK");
    form.create(nullptr);
    EXPECT_EQ(form.selection, 2);

    // Enter presses OK; Esc does nothing.
    ui.expectForm("NextComp")
        .expectSelected("NextCompListBox", 2)
        .escape()
        .select("NextCompListBox", "Toggle Print of Plots")
        .enter();
    form.create(nullptr);
    EXPECT_EQ(form.selection, 4);
    EXPECT_EQ(form.result(), 1);

    // The close box keeps the last selection.
    ui.expectForm("NextComp").expectSelected("NextCompListBox", 4).closeBox();
    form.create(nullptr);
    EXPECT_EQ(form.selection, 4);
}

TEST_F(CompareDialogs, NextCompQuitIsFiveWhateverIsSelected) {
    NextComp form;
    // Quit sets selection to quitSelection whether no entry, the first or the last was selected.
    for (int selected : {-1, 0, 4}) {
        auto& script = ui.expectForm("NextComp");
        if (selected >= 0) {
            script.select("NextCompListBox", selected);
        }
        script.click("QuitButton");
        form.create(nullptr);
        EXPECT_EQ(form.selection, NextComp::quitSelection) << selected;
    }
    // The next step's list opens with nothing selected.
    ui.expectForm("NextComp").expectSelected("NextCompListBox", -1).closeBox();
    form.create(nullptr);
}

TEST_F(CompareDialogs, NextCompHelpExplainsTheSelectedEntry) {
    struct Case {
        int entry;
        const char* line;
    };
    const Case cases[] = {
        {0, "The curves show how the probability of choosing an option varies"},
        {1, "The curves show how the item score varies as a function of\n"},
        {2, "under the curve be one, and is therefore not directly interpretable."},
        {3, "The score quantiles for each group are also shown."},
        {4, "if this has already been enabled, to stop printing the graphs."},
    };
    // This paragraph, on weighing a DIF measure against twice its standard error, belongs only to
    // the help for entries 0 and 1, Options and Items.
    const std::string significance =
        "differ.  If the DIF measure is twice or more in size than the standard error, it\n";
    NextComp form;
    for (const Case& c : cases) {
        // The close box after Help keeps the entry that was explained.
        ui.expectForm("NextComp").select("NextCompListBox", c.entry).click("HelpButton").closeBox();
        expectHelpBox();
        form.create(nullptr);
        EXPECT_EQ(form.selection, c.entry);
        // helpBox keeps the text it last showed, so each entry's own line can be searched for.
        EXPECT_NE(form.helpBox.text.find(c.line), std::string::npos) << c.entry;
        EXPECT_EQ(form.helpBox.text.find(significance) != std::string::npos, c.entry < 2)
            << c.entry;
    }
}

TEST_F(CompareDialogs, NextCompHelpWithNothingSelectedShowsNothing) {
    NextComp form;
    // Help with no entry selected raises no message, none being queued, and the form stays open
    // for the selection and OK that follow.
    ui.expectForm("NextComp").click("HelpButton").select("NextCompListBox", 1).click("NextCompOK");
    form.create(nullptr);
    EXPECT_EQ(form.selection, 1);
}

// What the two navigation forms share, run on both.
template <class F> class NavigationForms : public CompareDialogs {
protected:
    F form;
    // name is built from form, so form must stay declared first.
    const std::string name = form.designerName();

    // this-> is needed because ui lives in a base that depends on the template parameter.
    qvp::FormScript& expectForm() { return this->ui.expectForm(name); }
    void open() { form.create(nullptr); }
};

using NavigationFormTypes = ::testing::Types<NewCompItemOp, NewCompItem>;
TYPED_TEST_SUITE(NavigationForms, NavigationFormTypes);

TYPED_TEST(NavigationForms, DisplayVariableSwitchesBetweenScoreAndTrait) {
    auto& form = this->form;
    // The item position is set so the test can check that Display Variable never moves it.
    form.itemIndex = 2;
    form.itemCount = 5;
    // The step asks for what is shown; the form's own state decides what comes next.
    for (int32_t expected : {0, 1, 0}) {
        // Set to 1 before every opening, yet the result alternates 0, 1, 0. It matches
        // displayToggle, which flips on each Display Variable.
        form.displayVariableRequest = 1;
        this->expectForm().menu("Display Variable");
        this->open();
        EXPECT_EQ(form.displayVariableRequest, expected);
        EXPECT_EQ(form.displayToggle, expected);
        EXPECT_EQ(form.itemIndex, 2);
    }
}

TYPED_TEST(NavigationForms, PrintInvertsTheFlag) {
    auto& form = this->form;
    form.itemIndex = 1;
    form.itemCount = 5;
    // Each Print flips printRequested, false to true and back, without moving the item;
    // displayVariableRequest reads 1 afterwards.
    for (bool expected : {true, false}) {
        this->expectForm().menu("Print");
        this->open();
        EXPECT_EQ(form.printRequested, expected);
        EXPECT_EQ(form.itemIndex, 1);
        EXPECT_EQ(form.displayVariableRequest, 1);
    }
}

TYPED_TEST(NavigationForms, CancelCloseBoxAndQuit) {
    auto& form = this->form;
    form.itemIndex = 3;
    form.itemCount = 5;
    form.itemText = "4";
    // Cancel drops the typed 2: item and text stay, and the result is 0.
    this->expectForm().type("NextItemText", "2").click("cb_Cancel");
    this->open();
    EXPECT_EQ(form.itemIndex, 3);
    EXPECT_EQ(form.itemText, "4");
    EXPECT_EQ(form.result(), 0);

    this->expectForm().type("NextItemText", "2").closeBox();
    this->open();
    EXPECT_EQ(form.itemIndex, 3);
    EXPECT_EQ(form.itemText, "4");

    // The box opens with itemText. Quit sets itemIndex to -1 and leaves the text.
    this->expectForm().expectText("NextItemText", "4").click("QuitButton");
    this->open();
    EXPECT_EQ(form.itemIndex, -1);
    EXPECT_EQ(form.itemText, "4");
}

TEST_F(CompareDialogs, EnterAndEscDoNothingForOptionsAndAreOkAndCancelForItems) {
    NewCompItemOp options;
    options.itemIndex = 3;
    options.itemCount = 5;
    options.itemText = "4";
    // The option form ignores Enter and Esc, so the script still needs Cancel to close it.
    ui.expectForm("NewCompItemOp").type("NextItemText", "2").enter().escape().click("cb_Cancel");
    options.create(nullptr);
    EXPECT_EQ(options.itemIndex, 3);
    EXPECT_EQ(options.itemText, "4");

    NewCompItem items;
    items.itemIndex = 3;
    items.itemCount = 5;
    items.itemText = "4";
    // On the item form Enter acts as OK: "2" becomes index 1 and the text "2".
    ui.expectForm("NewCompItem").type("NextItemText", "2").enter();
    items.create(nullptr);
    EXPECT_EQ(items.itemIndex, 1);
    EXPECT_EQ(items.itemText, "2");
    // Esc acts as Cancel: the typed 5 is dropped and index 1 stays.
    ui.expectForm("NewCompItem").type("NextItemText", "5").escape();
    items.create(nullptr);
    EXPECT_EQ(items.itemIndex, 1);
    EXPECT_EQ(items.itemText, "2");
}

TYPED_TEST(NavigationForms, TypedItemOutsideTheItemsLeavesThePlots) {
    struct Case {
        const char* typed;
        bool accepted;
        int32_t index;
    };
    // With ten items, 1 to 10 map to indices 0 to 9 and the text keeps the typed number. 0, 11,
    // 999 and an empty box raise the message with the typed text and set the index to -1 and the
    // text to "-1".
    const Case cases[] = {
        {"3", true, 2},   {"10", true, 9}, {"1", true, 0},     {"11", false, -1},
        {"0", false, -1}, {"", false, -1}, {"999", false, -1},
    };
    auto& form = this->form;
    form.itemCount = 10;
    for (const Case& c : cases) {
        form.itemIndex = 4;
        form.itemText = "5";
        this->expectForm().type("NextItemText", c.typed).click("cb_OK");
        if (!c.accepted) {
            this->expectIncorrectItemNumber(c.typed);
        }
        this->open();
        EXPECT_EQ(form.itemIndex, c.index) << c.typed;
        EXPECT_EQ(form.itemText, c.accepted ? c.typed : "-1") << c.typed;
    }
}

TYPED_TEST(NavigationForms, HelpLeavesTheFormOpen) {
    auto& form = this->form;
    form.itemIndex = 0;
    form.itemCount = 3;
    // Help shows its box without closing the form, so the Next that follows still moves from item
    // 0 to 1.
    this->expectForm().click("cb_Help").menu("Next");
    this->expectHelpBox();
    this->open();
    EXPECT_EQ(form.itemIndex, 1);
    EXPECT_NE(form.helpBox.text.find("There are four ways of showing this:"), std::string::npos);
    EXPECT_NE(form.helpBox.text.find("reference groups do not respond to this item in the same"),
              std::string::npos);
}

TEST_F(CompareDialogs, NewCompItemOpStepsThroughTheOptionsOfEveryItem) {
    struct Case {
        int32_t item;
        int32_t option;
        int32_t optionCount;
        int32_t previousOptionCount;
        const char* menu;
        int32_t itemAfter;
        int32_t optionAfter;
    };
    // Three items; the current one has optionCount options, the one before previousOptionCount.
    const Case cases[] = {
        {0, 0, 4, 2, "Next", 0, 1},     {0, 3, 4, 2, "Next", 1, 0},
        {2, 2, 3, 5, "Next", 0, 0},     {1, 2, 3, 4, "Previous", 1, 1},
        {1, 0, 3, 4, "Previous", 0, 3}, {0, 0, 4, 2, "Previous", 2, 1},
    };
    NewCompItemOp form;
    form.itemCount = 3;
    // Next from option 3 of 4 goes to option 0 of the next item, and from item 2, option 2 of 3,
    // it wraps to item 0. Previous from option 0 of item 1 goes to option 3, the last of the
    // previous item's 4. From item 0 it wraps to item 2, option 1, the last of previousOptionCount
    // 2.
    for (const Case& c : cases) {
        form.itemIndex = c.item;
        form.optionIndex = c.option;
        form.itemOptionCount = c.optionCount;
        form.previousItemOptionCount = c.previousOptionCount;
        ui.expectForm("NewCompItemOp").menu(c.menu);
        form.create(nullptr);
        EXPECT_EQ(form.itemIndex, c.itemAfter) << c.menu << " from " << c.item << "," << c.option;
        EXPECT_EQ(form.optionIndex, c.optionAfter)
            << c.menu << " from " << c.item << "," << c.option;
    }
}

TEST_F(CompareDialogs, NewCompItemOpReadsBothNumbers) {
    NewCompItemOp form;
    form.itemCount = 6;
    form.itemText = "4";
    form.optionText = "2";
    form.itemIndex = 3;
    form.optionIndex = 1;
    ui.expectForm("NewCompItemOp")
        .expectText("NextItemText", "4")
        .expectText("NextOptionText", "2")
        .type("NextItemText", "6")
        .type("NextOptionText", "1234")
        .click("cb_OK");
    form.create(nullptr);
    // Item "6" of six gives index 5. The option box keeps three characters, so "1234" becomes
    // "123", read as 123 - 1 = 122.
    EXPECT_EQ(form.itemIndex, 5);
    EXPECT_EQ(form.optionText, "123");
    EXPECT_EQ(form.optionIndex, 122);

    // The option number is the step's to check; a wrong item number is the form's.
    for (const char* option : {"0", ""}) {
        ui.expectForm("NewCompItemOp")
            .type("NextItemText", "2")
            .type("NextOptionText", option)
            .click("cb_OK");
        form.create(nullptr);
        // An option of 0 or an empty box gives optionIndex -1, while item "2" is still taken as
        // index 1.
        EXPECT_EQ(form.itemIndex, 1) << option;
        EXPECT_EQ(form.optionIndex, -1) << option;
    }

    ui.expectForm("NewCompItemOp")
        .type("NextItemText", "7")
        .type("NextOptionText", "3")
        .click("cb_OK");
    expectIncorrectItemNumber("7");
    form.create(nullptr);
    // Item 7 of six is rejected and gives index -1, but option 3 is still read as index 2.
    EXPECT_EQ(form.itemIndex, -1);
    EXPECT_EQ(form.optionIndex, 2);
    // The help text is in place although Help was never pressed.
    EXPECT_NE(form.helpBox.text.find("probability of choosing this option"), std::string::npos);
}

TEST_F(CompareDialogs, NewCompItemMenuMovesAndWraps) {
    struct Case {
        int32_t from;
        int32_t count;
        const char* menu;
        int32_t to;
    };
    const Case cases[] = {
        {0, 10, "Next", 1},     {9, 10, "Next", 0},     {-1, 10, "Next", 0},
        {4, 10, "Previous", 3}, {0, 10, "Previous", 9}, {-1, 10, "Previous", 9},
        {0, 1, "Next", 0},      {0, 1, "Previous", 0},
    };
    NewCompItem form;
    // Next past the last item wraps to 0, and Previous before the first wraps to count - 1. From
    // -1, with no item, Next gives 0 and Previous 9. With one item both stay on 0.
    for (const Case& c : cases) {
        form.itemIndex = c.from;
        form.itemCount = c.count;
        ui.expectForm("NewCompItem").menu(c.menu);
        form.create(nullptr);
        EXPECT_EQ(form.itemIndex, c.to) << c.menu << " from " << c.from << " of " << c.count;
    }
}

TEST_F(CompareDialogs, NewCompItemShowsTheNumberTypedLast) {
    NewCompItem form;
    form.itemCount = 4;
    // OK keeps "3" as the text the next opening shows.
    ui.expectForm("NewCompItem").type("NextItemText", "3").click("cb_OK");
    form.create(nullptr);
    ui.expectForm("NewCompItem")
        .expectText("NextItemText", "3")
        .type("NextItemText", "5")
        .click("cb_OK");
    // 5 of four items is rejected, and the text becomes "-1".
    expectIncorrectItemNumber("5");
    form.create(nullptr);

    // The step starts the item plots at the first item again; the box still shows "-1".
    form.itemIndex = 0;
    // Resetting itemIndex leaves itemText alone, so OK reads "-1" and rejects it again.
    ui.expectForm("NewCompItem").expectText("NextItemText", "-1").click("cb_OK");
    expectIncorrectItemNumber("-1");
    form.create(nullptr);
    EXPECT_EQ(form.itemIndex, -1);
    // The item form's help text speaks of the item score rather than an option.
    EXPECT_NE(form.helpBox.text.find("the score on this particular item"), std::string::npos);
}

} // namespace
