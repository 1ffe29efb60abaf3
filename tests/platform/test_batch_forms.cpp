// The batch platform: forms answered through their controls, each showing from its own answer;
// what has no answer, or does not fit its box, stops the run; message boxes as one line each.

#include "platform/batch/batch_platform.h"
#include "platform/controls.h"
#include "sample_forms.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using qvp::BatchPlatform;
using qvp::BatchStop;
using qvp::FormUser;
using qvp::MessageButtons;
using qvp::MessageIcon;
using qvp::MessageResult;

// The status and message of the stop the call ends with; -1 when it ends without one.
template <class Call> std::pair<int, std::string> stopOf(Call call) {
    // Only BatchStop is caught. Any other exception leaves the test with its own failure.
    try {
        call();
    } catch (const BatchStop& stop) {
        return {stop.exitStatus(), stop.what()};
    }
    return {-1, ""};
}

// Each answerForm answer is used by exactly one showing, in the order queued. The last argument of
// type is the command-line option named in a stop message.
TEST(BatchForms, EachShowingTakesTheNextAnswerThroughTheFormsHandlers) {
    std::ostringstream messages;
    BatchPlatform ui(messages, false);
    qvp::PlatformScope scope(ui);
    ui.answerForm("SampleDialog", [](FormUser& user) {
        // Holds only if formCreated copied the preset name into the box before the answer ran.
        EXPECT_EQ(user.text("NameBox"), "Ann");
        user.type("NameBox", "Bea", "--name");
        user.check("FlagCheck", true);
        user.check("SOption", true);
        user.select("ChoiceList", "Items");
        user.click("cb_OK");
    });
    ui.answerForm("SampleDialog", [](FormUser& user) { user.click("cb_Cancel"); });
    SampleDialog form;
    form.name = "Ann";
    form.create(nullptr);
    EXPECT_EQ(form.name, "Bea");
    EXPECT_TRUE(form.flag);
    EXPECT_EQ(form.kind, 'S');
    EXPECT_EQ(form.choice, 1);
    form.create(nullptr);
    EXPECT_TRUE(form.cancelled);
    // One handler for OK and one for Cancel. No Help or close box ran.
    EXPECT_EQ(form.handlersRun, 2);
    EXPECT_TRUE(ui.formShown("SampleDialog"));
    EXPECT_EQ(ui.unaskedAnswers(), "");

    // Both queued answers are used up, so a third showing stops with status 1. The message names
    // both the caption and the designer name.
    const auto [status, message] = stopOf([&] { form.create(nullptr); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(message.find("\"Sample Options\" (SampleDialog)"), std::string::npos) << message;
    EXPECT_FALSE(form.isShown());
}

// The one-off answer is used first; answerEveryShowing then serves every later showing. A menu is
// matched by its text with or without the ampersand, so "Next" finds "&Next".
TEST(BatchForms, AnswersForEveryShowingAndMenusByTheirText) {
    std::ostringstream messages;
    BatchPlatform ui(messages, false);
    qvp::PlatformScope scope(ui);
    ui.answerForm("NextItemForm", [](FormUser& user) { user.menu("Next"); });
    ui.answerEveryShowing("NextItemForm", [](FormUser& user) { user.menu("&Quit"); });
    NextItemForm form;
    form.create(nullptr);
    EXPECT_EQ(form.index, 1);
    // Each showing starts at index 0 and gets Quit, so each ends at -1.
    for (int showing = 0; showing < 3; ++showing) {
        form.index = 0;
        form.create(nullptr);
        EXPECT_EQ(form.index, -1);
    }
}

// Each bad value stops with status 2, like a wrong command line. The message carries the option
// and the reason, and it comes before OK's handler copies anything.
TEST(BatchForms, ValuesABoxWouldCutOrCannotHoldStopTheRunAsAWrongCommandLine) {
    struct Case {
        const char* box;
        std::string value;
        const char* said;
    };
    const Case cases[] = {
        {"NameBox", "Annabel", "takes at most 5 characters"},
        {"LimitBox", "2.5x", "and only digits"},
        {"NameBox", "\xe6\x97\xa5", "Latin-1"}, // a CJK character
        {"NameBox", "\xff", "Latin-1"},         // no UTF-8 at all
    };
    for (const Case& c : cases) {
        std::ostringstream messages;
        BatchPlatform ui(messages, false);
        qvp::PlatformScope scope(ui);
        ui.answerForm("SampleDialog", [&c](FormUser& user) {
            user.type(c.box, c.value, "--value");
            user.click("cb_OK");
        });
        SampleDialog form;
        const auto [status, message] = stopOf([&] { form.create(nullptr); });
        EXPECT_EQ(status, 2) << c.value;
        EXPECT_NE(message.find("--value"), std::string::npos) << message;
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        EXPECT_EQ(form.name, "") << "nothing was taken from the form";
    }

    // Typed text arrives as UTF-8 and is stored as Latin-1, one byte per character: "Zo" and a
    // two-byte sequence become three bytes.
    std::ostringstream messages;
    BatchPlatform ui(messages, false);
    qvp::PlatformScope scope(ui);
    ui.answerForm("SampleDialog", [](FormUser& user) {
        user.type("NameBox", "Zo\xc3\xab", "--name");
        user.click("cb_OK");
    });
    SampleDialog form;
    form.create(nullptr);
    EXPECT_EQ(form.name, "Zo\xeb") << "a form's text is Latin-1";
}

// Builds a MessageBox field by field for the tables below.
qvp::MessageBox box(const char* caption, const char* text, MessageButtons buttons,
                    MessageIcon icon) {
    qvp::MessageBox made;
    made.caption = caption;
    made.text = text;
    made.buttons = buttons;
    made.icon = icon;
    return made;
}

// A message prints as caption, ": " and text on one line. Whitespace runs holding a line break
// fold to one space, while the double space inside one line stays. With an empty caption, only the
// text is printed. A Stop icon ends the run unless its text was allowed by goOnAfterError. A box
// needing a choice ends it unless a question answer was set for its caption, which is then printed
// after the text.
TEST(BatchForms, MessagesAreLinesAndErrorsEndTheRun) {
    struct Case {
        qvp::MessageBox shown;
        int stopStatus; // -1: the step goes on
        std::string line;
    };
    const Case cases[] = {
        {box("Finished", "The step is finished.\n\nOpen file \n/tmp/a b.itm or go on.",
             MessageButtons::Ok, MessageIcon::Information),
         -1, "Finished: The step is finished. Open file /tmp/a b.itm or go on.\n"},
        {box("", "  A help text  \n  of two lines", MessageButtons::Ok, MessageIcon::Information),
         -1, "A help text of two lines\n"},
        {box("Warning", "Item 3 has only one option.", MessageButtons::Ok,
             MessageIcon::Exclamation),
         -1, "Warning: Item 3 has only one option.\n"},
        {box("Error", "Printer failure", MessageButtons::Ok, MessageIcon::Stop), -1,
         "Error: Printer failure\n"},
        {box("Error", "File is not a .qv file", MessageButtons::Ok, MessageIcon::Stop), 1,
         "Error: File is not a .qv file\n"},
        {box("Input file error", "Unable to open file x.dat", MessageButtons::RetryCancel,
             MessageIcon::Information),
         1, "Input file error: Unable to open file x.dat\n"},
        {box("Monotonicity Check", "Not monotone.  Continue?", MessageButtons::YesNo,
             MessageIcon::Information),
         -1, "Monotonicity Check: Not monotone.  Continue? No\n"},
        {box("Negative Variance Check", "Negative.", MessageButtons::YesNo,
             MessageIcon::Information),
         1, "Negative Variance Check: Negative.\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream messages;
        BatchPlatform ui(messages, false);
        // Allowances are set per case on a fresh platform, before the scope installs it.
        ui.goOnAfterError("Printer failure");
        ui.answerQuestion("Monotonicity Check", MessageResult::No);
        qvp::PlatformScope scope(ui);
        MessageResult pressed = MessageResult::Cancel;
        const auto [status, message] = stopOf([&] { pressed = c.shown.show(); });
        EXPECT_EQ(status, c.stopStatus) << c.line;
        EXPECT_EQ(messages.str(), c.line);
        // pressed is only checked when the run went on, since a stop leaves it at its Cancel
        // start.
        if (status == -1) {
            EXPECT_EQ(pressed, c.shown.buttons == MessageButtons::YesNo ? MessageResult::No
                                                                        : MessageResult::Ok);
        }
        // The caption is recorded even when the box stopped the run.
        EXPECT_TRUE(ui.messageShown(c.shown.caption));
    }
}

// Answers queue per dialog title and are taken in turn. unaskedAnswers lists the ones not yet
// used.
TEST(BatchForms, FileDialogsTakeTheirNamesInTurn) {
    std::ostringstream messages;
    BatchPlatform ui(messages, false);
    qvp::PlatformScope scope(ui);
    ui.answerFileDialog("Files to Compare", "/p/ref.qv");
    ui.answerFileDialog("Files to Compare", "/p/focal.qv");
    ui.answerFileDialog("NewFile", "/p/raw.dat");
    EXPECT_NE(ui.unaskedAnswers(), "");
    qvp::FileDialog dialog;
    dialog.title = "Files to Compare";
    ASSERT_TRUE(dialog.run());
    EXPECT_EQ(dialog.chosenName(), "/p/ref.qv");
    ASSERT_TRUE(dialog.run());
    EXPECT_EQ(dialog.chosenName(), "/p/focal.qv");
    EXPECT_EQ(ui.unaskedAnswers(), "the file dialog \"NewFile\"");
    // Both "Files to Compare" answers are used, and the NewFile one does not match this title, so
    // the run stops with status 1.
    EXPECT_EQ(stopOf([&] { dialog.run(); }).first, 1);
}

// One progress bar and one menu item, enough for the session below to drive the bar.
const qvp::FormResource& progressWindowResource() {
    static const qvp::FormResource resource{.name = "ProgressWindow",
                                            .rect = {0, 0, 100, 50},
                                            .controls = {{.id = 101,
                                                          .kind = qvp::ControlKind::ProgressBar,
                                                          .name = "Bar",
                                                          .rect = {5, 5, 60, 10}}},
                                            .menu = {{.id = 1000, .text = "&Run"}}};
    return resource;
}

// Without a terminal the bar is never drawn. With one, it is redrawn in place with "\r" over 40
// cells, so 50% is 20 '#' and 20 spaces. Before a message the line is erased with "\r\x1b[K", so
// the message starts on its own line, and the bar is drawn again after it. Position 0 erases the
// bar and leaves an empty line.
TEST(BatchForms, TheProgressBarIsDrawnOnlyWhereAskedAndMessagesComeOnTheirOwnLines) {
    for (const bool terminal : {false, true}) {
        std::ostringstream messages;
        BatchPlatform ui(messages, terminal);
        qvp::PlatformScope scope(ui);
        qvp::Form window(progressWindowResource());
        window.connectMenuClick(1000, [&window] {
            auto& bar = window.control<qvp::ProgressBar>("Bar");
            bar.setPosition(50);
            box("Warning", "Half way.", MessageButtons::Ok, MessageIcon::Exclamation).show();
            bar.setPosition(100);
            bar.setPosition(0);
        });
        // The session picks Run on the main form once the message loop runs, so the bar moves and
        // the message shows inside runMessageLoop.
        ui.setSession([](qvp::Form& main) { main.chooseMenuItem(1000); });
        ASSERT_TRUE(window.createModeless());
        ui.runMessageLoop();
        window.destroy();
        const std::string shown = messages.str();
        if (!terminal) {
            EXPECT_EQ(shown, "Warning: Half way.\n");
            continue;
        }
        const std::string half =
            "\rProgress [" + std::string(20, '#') + std::string(20, ' ') + "] 50%";
        const std::string erase = "\r\x1b[K";
        EXPECT_EQ(shown, half + erase + "Warning: Half way.\n" + half + "\rProgress [" +
                             std::string(40, '#') + "] 100%" + erase);
    }
}

} // namespace
