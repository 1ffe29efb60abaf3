/*
 * Drives the plot step's dialogs through a scripted platform: the NextDisplay list, the
 * NewPlotItem and NewSubj navigation forms, and the DisplayVar list. Each test queues what the
 * user does in a form and in any message box, then calls create and checks the fields the form
 * wrote back. TearDown fails any test whose queued steps were not all used. The two navigation
 * forms share one table through Navigation, which refers to each form's fields, so each behaviour
 * is checked once for both. Help texts are checked by phrases they must contain, in the order of
 * the display list.
 */
#include "plots/steps/display_dialogs.h"

#include "platform/scripted/scripted_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using qvp::FormScript;
using qvp::MessageButtons;
using qvp::MessageIcon;
using qvp::MessageResult;

namespace {

class DisplayDialogs : public ::testing::Test {
protected:
    qvp::ScriptedPlatform ui;
    // Declared after ui, so the scope is built after the platform it refers to and ends before it.
    qvp::PlatformScope scope{ui};

    // Every queued form and message must have been consumed; if not, the transcript of what
    // happened is printed.
    void TearDown() override { EXPECT_TRUE(ui.done()) << ui.transcriptText(); }

    // Queues the Help message box a form opens: the given text, an OK button and an information
    // icon.
    void expectHelp(const std::string& text) {
        ui.expectMessage("Help")
            .expectText(text)
            .expectButtons(MessageButtons::Ok)
            .expectIcon(MessageIcon::Information);
    }
};

// The entries the NextDisplay list must show, in order; an entry's position is the plotType it
// stands for, so Arc Length is 3.
const std::vector<std::string> displayList = {"Options",
                                              "Items",
                                              "Expected Score ",
                                              "Arc Length",
                                              "Standard Error of Observed Score",
                                              "Distribution of Scores",
                                              "Test Information Function",
                                              "Standard Error of Estimated Score",
                                              "Reliability Function",
                                              "Principal Components",
                                              "Individual Score Credibility",
                                              "Select Display Variable",
                                              "Toggle Print of Plots"};

// The form opens with plotType selected and writes the chosen position back; Quit sets
// displayListQuit.
TEST_F(DisplayDialogs, NextDisplayOpensWithTheLastChoice) {
    NextDisplay form;
    ui.expectForm("NextDisplay")
        .expectEntries("NextDisplayListBox", displayList)
        .expectSelected("NextDisplayListBox", 0)
        .select("NextDisplayListBox", "Arc Length")
        .click("NextDisplayOK");
    form.create(nullptr);
    // Arc Length is the fourth entry, so plotType becomes 3.
    EXPECT_EQ(form.plotType, 3);
    EXPECT_EQ(ui.lastOpening("NextDisplay").caption, "Next Display?");

    // The second opening starts from 3, the choice just made.
    ui.expectForm("NextDisplay")
        .expectSelected("NextDisplayListBox", 3)
        .select("NextDisplayListBox", 12)
        .click("NextDisplayOK");
    form.create(nullptr);
    EXPECT_EQ(form.plotType, 12);

    ui.expectForm("NextDisplay").expectSelected("NextDisplayListBox", 12).click("QuitButton");
    form.create(nullptr);
    EXPECT_EQ(form.plotType, displayListQuit);

    // Enter presses OK, Esc does nothing. Nothing selected gives -1.
    ui.expectForm("NextDisplay")
        .select("NextDisplayListBox", "Items")
        .escape()
        .expectSelected("NextDisplayListBox", 1)
        .enter();
    form.create(nullptr);
    EXPECT_EQ(form.plotType, 1);
    EXPECT_EQ(form.result(), 1);

    // -1 opens the form with nothing selected, and Enter then leaves -1.
    form.plotType = -1;
    ui.expectForm("NextDisplay").expectSelected("NextDisplayListBox", -1).enter();
    form.create(nullptr);
    EXPECT_EQ(form.plotType, -1);
}

TEST_F(DisplayDialogs, NextDisplayHelpShowsTheSelectedEntrysParagraph) {
    NextDisplay form;
    ui.expectForm("NextDisplay")
        .select("NextDisplayListBox", 4)
        .click("HelpButton")
        .expectSelected("NextDisplayListBox", 4)
        .closeBox();
    // The Help box shows the paragraph for entry 4 while the form stays open, and the close box
    // then keeps that selection.
    expectHelp(displayListHelpText(4));
    form.create(nullptr);
    EXPECT_EQ(form.plotType, 4);

    // With nothing selected Help shows nothing and the form stays open.
    form.plotType = -1;
    ui.expectForm("NextDisplay").click("HelpButton").click("QuitButton");
    form.create(nullptr);
    EXPECT_EQ(form.plotType, displayListQuit);
}

// Each phrase is looked up by plotType, so a phrase that sits in the wrong paragraph fails its
// case.
TEST_F(DisplayDialogs, HelpParagraphsFollowTheListOrder) {
    struct Case {
        int32_t plotType;
        const char* phrase;
    };
    const Case cases[] = {
        {0, "probability of choosing a particular option"},
        {0, "guessing level"},
        {1, "The vertical short lines centered on the curve indicate 95% regions of confidence"},
        {2, "test characteristic function"},
        {3, "response manifold"},
        {4, "standard deviation of the observed scores"},
        {5, "area under the curve"},
        {6, "more useful than the\nreliability coefficient"},
        {7, "the standard error of the optimal estimate plotted in green, and that for\n"
            "the conventional estimate plotted in red.\n"},
        {8, "value I by the transformation R = I/(I+1).  The curve plots this value.\n"},
        {9, "The default is 2.\n"},
        {10, "heavy solid line"},
        {11, "horizontal axis"},
        {12, "stops printing"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(displayListHelpText(c.plotType).find(c.phrase), std::string::npos)
            << c.plotType << ": " << c.phrase;
    }
    std::set<std::string> distinct;
    // Every plotType below displayListQuit has a non-empty paragraph ending in a newline, and all
    // the paragraphs differ.
    for (int32_t plotType = 0; plotType < displayListQuit; ++plotType) {
        const std::string& text = displayListHelpText(plotType);
        ASSERT_FALSE(text.empty()) << plotType;
        EXPECT_EQ(text.back(), '\n') << plotType;
        distinct.insert(text);
    }
    EXPECT_EQ(distinct.size(), 13u);
    // Types outside the list give an empty text.
    EXPECT_EQ(displayListHelpText(-1), "");
    EXPECT_EQ(displayListHelpText(displayListQuit), "");
}

// The item and subject help texts are checked for whole lines, including their exact spacing and
// line breaks.
TEST_F(DisplayDialogs, NavigationHelpTextsHoldTheirFixedLines) {
    struct Case {
        const char* form;
        const std::string& text;
        const char* line;
    };
    const Case cases[] = {
        {"item", itemPlotHelpText(),
         "The horizontal axis indicates what the test or scale is designed to measure.\n"
         "There are four ways of showing this:\n"
         "  - the score on the test or scale (the default choice)\n"
         "  - the rest score, meaning the score without counting this item\n"
         "  - the standard normal latent trait score used by Quorvane to calculate results\n"},
        {"item", itemPlotHelpText(),
         "For multiple choice items, the correct option curve is green, and the wrong options\n"
         "or distractors are in red.\n"},
        {"item", itemPlotHelpText(),
         "Click on the Next menu item to advance to the next item.\n"
         "Click on the Previous menu item to return  to the last item.\n"
         "Click on the Display Variable menu item to choose a different type of horizontal "
         "axis.\n"
         "Click on the Print menu item to print this plot.\n"},
        {"item", itemPlotHelpText(), "Click on the OK button.\n"},
        {"subject", credibilityPlotHelpText(),
         "There are four ways of showing this:\n"
         "  - the score on the test or scale (the default choice)\n"},
        {"subject", credibilityPlotHelpText(),
         "The two small vertical lines under the\n"
         "curve bracket a 95% confidence region for the true ability given the data.\n"
         "The vertical solid line indicates the subject's actual test score.\n"},
        {"subject", credibilityPlotHelpText(),
         "Click on the Next menu item to advance to the next subject.\n"
         "Click on the Previous menu item to return  to the last subject.\n"
         "Click on the Display Variable menu item to choose a different type of horizontal "
         "axis.\n"
         "Click on the Print menu item to print this plot.\n"},
        {"subject", credibilityPlotHelpText(),
         "subject's number in the box.\nClick on the OK "
         "button.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.text.find(c.line), std::string::npos) << c.form << ": " << c.line;
        EXPECT_EQ(c.text.back(), '\n') << c.form;
    }
}

// The two navigation forms seen through one shape, so that one table covers both.
struct Navigation {
    const char* name;
    const char* box;
    // The fields are held by reference, so writing through a Navigation sets the form's own
    // members.
    qvp::Form& form;
    int32_t& index;
    int32_t& count;
    std::string& text;
    int32_t& request;
    int32_t& toggle;
    bool& print;
};

class NavigationForms : public DisplayDialogs {
protected:
    NewPlotItem item;
    NewSubj subject;
    // Declared after item and subject, so both forms exist when the references are bound.
    std::vector<Navigation> forms{
        {"NewPlotItem", "NextPlotText", item, item.itemIndex, item.itemCount, item.itemText,
         item.displayVariableRequest, item.displayToggle, item.printRequested},
        {"NewSubj", "NextSubjText", subject, subject.subjectIndex, subject.subjectCount,
         subject.subjectText, subject.displayVariableRequest, subject.displayToggle,
         subject.printRequested},
    };
};

// Menu moves wrap at both ends, Quit sets the index to -1, and Cancel, Esc and the close box keep
// it. With 10 entries, Next from 9 gives 0 and Previous from 0 gives 9; with one entry both stay
// at 0.
TEST_F(NavigationForms, MovesWrapQuitAndCancelKeepsTheIndex) {
    struct Case {
        int32_t from;
        int32_t count;
        const char* action;
        int32_t to;
    };
    const Case cases[] = {
        {0, 10, "Next", 1},        {9, 10, "Next", 0},      {4, 10, "Previous", 3},
        {0, 10, "Previous", 9},    {0, 1, "Next", 0},       {0, 1, "Previous", 0},
        {5, 10, "QuitButton", -1}, {5, 10, "cb_Cancel", 5}, {5, 10, "escape", 5},
        {5, 10, "closebox", 5},
    };
    for (Navigation& nav : forms) {
        for (const Case& c : cases) {
            nav.index = c.from;
            nav.count = c.count;
            // 7 is typed every time but none of these actions takes it: the menu moves start from
            // the index, not from the box.
            FormScript& script = ui.expectForm(nav.name).type(nav.box, "7");
            const std::string action = c.action;
            if (action == "Next" || action == "Previous") {
                script.menu(action);
            } else if (action == "escape") {
                script.escape();
            } else if (action == "closebox") {
                script.closeBox();
            } else {
                script.click(action);
            }
            nav.form.create(nullptr);
            EXPECT_EQ(nav.index, c.to)
                << nav.name << " " << c.action << " from " << c.from << " of " << c.count;
        }
    }
}

// The box opens with the form's text, and OK or Enter take the typed 1-based number: 400 of 400
// sets the index to 399 and the text to "400".
TEST_F(NavigationForms, OpenWithTheirTextAndTakeATypedNumber) {
    for (Navigation& nav : forms) {
        nav.count = 400;
        nav.index = 0;
        nav.text = "12";
        ui.expectForm(nav.name).expectText(nav.box, "12").type(nav.box, "400").click("cb_OK");
        nav.form.create(nullptr);
        EXPECT_EQ(nav.index, 399) << nav.name;
        EXPECT_EQ(nav.text, "400") << nav.name;

        ui.expectForm(nav.name).expectText(nav.box, "400").type(nav.box, "1").enter();
        nav.form.create(nullptr);
        EXPECT_EQ(nav.index, 0) << nav.name;
        EXPECT_EQ(nav.text, "1") << nav.name;
    }
}

// The Display Variable menu ignores the request already set, here 3, and writes the form's toggle,
// which alternates 0, 1, 0, 1 from one opening to the next.
TEST_F(NavigationForms, DisplayVariableAsksForTheTraitAndTheScoreInTurn) {
    for (Navigation& nav : forms) {
        // The step writes the current display variable each time; the toggle is the form's.
        for (int32_t expected : {0, 1, 0, 1}) {
            nav.request = 3;
            ui.expectForm(nav.name).menu("Display Variable");
            nav.form.create(nullptr);
            EXPECT_EQ(nav.request, expected) << nav.name;
            EXPECT_EQ(nav.toggle, expected) << nav.name;
        }
        // Next touches neither the request nor the toggle; the toggle keeps the 1 it last had.
        nav.request = 2;
        ui.expectForm(nav.name).menu("Next");
        nav.form.create(nullptr);
        EXPECT_EQ(nav.request, 2) << nav.name;
        EXPECT_EQ(nav.toggle, 1) << nav.name;
    }
}

// Print flips printRequested each time and keeps the index: false becomes true, and true becomes
// false.
TEST_F(NavigationForms, PrintTogglesTheRequest) {
    for (Navigation& nav : forms) {
        nav.index = 2;
        nav.count = 5;
        for (bool before : {false, false, true}) {
            nav.print = before;
            ui.expectForm(nav.name).menu("Print");
            nav.form.create(nullptr);
            EXPECT_EQ(nav.print, !before) << nav.name;
            EXPECT_EQ(nav.index, 2) << nav.name;
        }
    }
}

TEST_F(NavigationForms, HelpShowsThePlotsHelpAndLeavesTheFormOpen) {
    // In the order of forms: the item form first, then the subject form.
    const std::string* texts[] = {&itemPlotHelpText(), &credibilityPlotHelpText()};
    for (std::size_t k = 0; k < forms.size(); ++k) {
        forms[k].index = 3;
        forms[k].count = 5;
        // Help leaves the form open until Cancel, which keeps the index at 3.
        ui.expectForm(forms[k].name).click("cb_Help").click("cb_Cancel");
        expectHelp(*texts[k]);
        forms[k].form.create(nullptr);
        EXPECT_EQ(forms[k].index, 3);
    }
}

// Both forms have the same four buttons and a four-entry menu; only the item form gives hints for
// menu items 1000 and 1001.
TEST_F(NavigationForms, CaptionsTextsAndMenus) {
    struct Case {
        Navigation& nav;
        const char* caption;
        const char* label;
        const char* labelText;
        const char* nextHint;
        const char* previousHint;
    };
    const Case cases[] = {
        {forms[0], "Next Item?", "NextPlotLabel", "Enter the number of next item to plot",
         "Plot the next item", "Plot the item before this one"},
        {forms[1], "Next Subject?", "NextSubjLabel", "Enter the number of next subject to plot", "",
         ""},
    };
    for (const Case& c : cases) {
        // Closing the form at once is enough, since the opening snapshot keeps what the form
        // showed.
        ui.expectForm(c.nav.name).closeBox();
        c.nav.form.create(nullptr);
        const qvp::FormSnapshot opened = ui.lastOpening(c.nav.name);
        EXPECT_EQ(opened.caption, c.caption);
        EXPECT_EQ(opened.control(c.label).text, c.labelText);
        const std::pair<const char*, const char*> buttons[] = {
            {"cb_OK", "OK"}, {"cb_Cancel", "Cancel"}, {"cb_Help", "Help"}, {"QuitButton", "Quit"}};
        for (const auto& [button, text] : buttons) {
            EXPECT_EQ(opened.control(button).text, text) << c.nav.name;
        }
        const qvp::FormResource& resource = c.nav.form.resource();
        ASSERT_EQ(resource.menu.size(), 4u);
        EXPECT_EQ(resource.findMenuItem(1000)->hint, c.nextHint);
        EXPECT_EQ(resource.findMenuItem(1001)->hint, c.previousHint);
        EXPECT_EQ(resource.findMenuItem(1002)->hint, "");
        EXPECT_EQ(resource.findMenuItem(1003)->hint, "");
    }
}

// A typed number outside 1 to itemCount, or no number, shows the box's content in a stop box and
// sets the index to -1 and the text to "-1". The box here keeps at most three characters and no
// letters: "1234" shows as "123", and "x" shows nothing.
TEST_F(DisplayDialogs, WrongItemNumberIsShownAndLeavesTheItemPlots) {
    struct Case {
        const char* typed;
        const char* shown; // what the box took, and the error box shows
    };
    const Case cases[] = {{"0", "0"}, {"", ""}, {"11", "11"}, {"1234", "123"}, {"x", ""}};
    NewPlotItem form;
    form.itemCount = 10;
    for (const Case& c : cases) {
        form.itemIndex = 4;
        form.itemText = "5";
        ui.expectForm("NewPlotItem").type("NextPlotText", c.typed).click("cb_OK");
        ui.expectMessage("Incorrect item number")
            .expectText(c.shown)
            .expectButtons(MessageButtons::Ok)
            .expectIcon(MessageIcon::Stop);
        form.create(nullptr);
        EXPECT_EQ(form.itemIndex, -1) << c.typed;
        EXPECT_EQ(form.itemText, "-1") << c.typed;
    }
}

// Retry returns to the form, which keeps asking until it gets a number from 1 to subjectCount: 51
// and an empty box fail, and 50 gives index 49.
TEST_F(DisplayDialogs, WrongSubjectNumberRetryTakesAnotherOne) {
    NewSubj form;
    form.subjectCount = 50;
    form.subjectIndex = 6;
    form.subjectText = "7";
    ui.expectForm("NewSubj")
        .type("NextSubjText", "51")
        .click("cb_OK")
        .type("NextSubjText", "")
        .click("cb_OK")
        .type("NextSubjText", "50")
        .click("cb_OK");
    ui.expectMessage("Subject number error")
        .expectText("51")
        .expectButtons(MessageButtons::RetryCancel)
        .expectIcon(MessageIcon::Stop)
        .press(MessageResult::Retry);
    ui.expectMessage("Subject number error").expectText("").press(MessageResult::Retry);
    form.create(nullptr);
    EXPECT_EQ(form.subjectIndex, 49);
    EXPECT_EQ(form.subjectText, "50");
}

// Every way out after a wrong number restores the index and text the form opened with. The box
// keeps seven characters, so "12345678" shows as "1234567".
TEST_F(DisplayDialogs, WrongSubjectNumberThenCancelShowsTheCurrentSubjectAgain) {
    struct Case {
        const char* name;
        std::function<void(FormScript&)> after; // what follows the error box
        MessageResult answer;
    };
    const Case cases[] = {
        {"Cancel in the error box", [](FormScript&) {}, MessageResult::Cancel},
        {"Retry, then Cancel", [](FormScript& s) { s.click("cb_Cancel"); }, MessageResult::Retry},
        {"Retry, then the close box", [](FormScript& s) { s.closeBox(); }, MessageResult::Retry},
    };
    NewSubj form;
    form.subjectCount = 50;
    for (const Case& c : cases) {
        form.subjectIndex = 6;
        form.subjectText = "7";
        FormScript& script =
            ui.expectForm("NewSubj").type("NextSubjText", "12345678").click("cb_OK");
        // Adds the steps that follow the error box to the same form script; after Cancel in the
        // error box there are none.
        c.after(script);
        ui.expectMessage("Subject number error").expectText("1234567").press(c.answer);
        form.create(nullptr);
        EXPECT_EQ(form.subjectIndex, 6) << c.name;
        EXPECT_EQ(form.subjectText, "7") << c.name;
    }
}

// The list opens on displayVariable and writes the selection back on OK; the close box keeps the
// old value even after a new selection.
TEST_F(DisplayDialogs, DisplayVarOpensWithTheCurrentVariable) {
    DisplayVar form;
    form.displayVariable = 2;
    ui.expectForm("DisplayVar")
        .expectEntries("DispVarListBox",
                       {"Standard Normal", "Expected Score", "Expected Rest Score", "Arc Length"})
        .expectSelected("DispVarListBox", 2)
        .select("DispVarListBox", "Arc Length")
        .click("OK");
    form.create(nullptr);
    EXPECT_EQ(form.displayVariable, 3);
    EXPECT_EQ(ui.lastOpening("DisplayVar").caption, "Display Variable");

    ui.expectForm("DisplayVar")
        .expectSelected("DispVarListBox", 3)
        .select("DispVarListBox", 0)
        .closeBox();
    form.create(nullptr);
    EXPECT_EQ(form.displayVariable, 3);

    // -1 opens the list with nothing selected, and OK leaves it at -1.
    form.displayVariable = -1;
    ui.expectForm("DisplayVar").expectSelected("DispVarListBox", -1).click("OK");
    form.create(nullptr);
    EXPECT_EQ(form.displayVariable, -1);

    // OK is the form's only button: Enter and Esc both press it.
    for (const bool escape : {false, true}) {
        // Enter selects 1 and Esc selects 2, so the two keys' results can be told apart.
        FormScript& script = ui.expectForm("DisplayVar").select("DispVarListBox", escape ? 2 : 1);
        escape ? script.escape() : script.enter();
        form.create(nullptr);
        EXPECT_EQ(form.displayVariable, escape ? 2 : 1) << (escape ? "Esc" : "Enter");
        EXPECT_EQ(form.result(), 1);
    }
}

} // namespace
