/*
 * Tests the scripted platform's modal runs. Scripts queued with expectForm, expectMessage and
 * expectFileDialog are used up in order as the program opens forms, message boxes and file
 * dialogs. Each entry's actions are played against the open form, and any mismatch throws a
 * ScriptError whose message names what was expected and what came. The tests also cover the typing
 * rules of text boxes, font description parsing, forms with duplicate control names, keeping a
 * frame on screen, and how a file dialog picks its start folder.
 */
#include "sample_forms.h"

#include "platform/scripted/scripted_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using qvp::MessageResult;
using qvp::ScriptError;

namespace {

// Members are built in declaration order, so the scope ties ui to the code under test before
// dialog exists. They are destroyed in reverse order, so the dialog goes while the scope still
// holds ui.
class ScriptedForms : public ::testing::Test {
protected:
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope{ui};
    SampleDialog dialog;
};

// The message of the ScriptError that `run` throws.
template <class F> std::string failureOf(F run) {
    // Only a ScriptError is caught; any other exception passes through and fails the test on its
    // own.
    try {
        run();
    } catch (const ScriptError& error) {
        return error.what();
    }
    // A fixed text, so a search for an expected message fails and the test prints this instead of
    // an empty string.
    return "(no failure)";
}

TEST_F(ScriptedForms, FilledAndConfirmedThroughItsControls) {
    dialog.name = "Ann";
    // The script is queued before create, and create uses it up. expectText compares what the
    // control shows on opening with the member written into it. Choosing SOption unchecks MOption,
    // which the later expectChecked confirms.
    ui.expectForm("SampleDialog")
        .expectText("NameBox", "Ann")
        .expectChecked("MOption", true)
        .type("NameBox", "Robert")
        .type("LimitBox", "1234.56")
        .check("FlagCheck", true)
        .choose("SOption")
        .expectChecked("MOption", false)
        .select("ChoiceList", "Items")
        .click("cb_OK");
    // create returns true when the run ends through the OK button.
    EXPECT_TRUE(dialog.create(nullptr));
    ui.verifyDone();

    // "Robert" has six characters, one over the five the label announces, so the last one is
    // refused.
    EXPECT_EQ(dialog.name, "Rober");  // the typing limit
    // Refused characters are skipped and typing goes on with the next one, so of "1234.56" the 4
    // and the 6 drop out.
    EXPECT_EQ(dialog.limit, "123.5"); // the mask
    EXPECT_TRUE(dialog.flag);
    EXPECT_EQ(dialog.kind, 'S');
    // Index 1 is "Items" in the list Options, Items, Quit.
    EXPECT_EQ(dialog.choice, 1);
    EXPECT_FALSE(dialog.isShown());
    // Once the run has ended, the form's controls are gone, so a lookup by name throws.
    EXPECT_THROW(dialog.control("NameBox"), qvp::ControlError);

    // An opening records the controls as the form was first shown, before any scripted action: the
    // member text in NameBox and no list selection, -1.
    auto opened = ui.lastOpening("SampleDialog");
    EXPECT_EQ(opened.caption, "Sample Options");
    EXPECT_EQ(opened.control("NameBox").text, "Ann");
    EXPECT_EQ(opened.control("NameLabel").text, "Name (at most 5 characters)");
    EXPECT_EQ(opened.control("ChoiceList").entries,
              (std::vector<std::string>{"Options", "Items", "Quit"}));
    EXPECT_EQ(opened.control("ChoiceList").selected, -1);
}

// The limit applies only to typing; a longer member value is shown as it is and written back
// whole.
TEST_F(ScriptedForms, ProgramTextIsNeverCutByTheTypingLimit) {
    dialog.name = "a name far longer than five";
    ui.expectForm("SampleDialog").expectText("NameBox", dialog.name).click("cb_OK");
    dialog.create(nullptr);
    EXPECT_EQ(dialog.name, "a name far longer than five");
}

TEST_F(ScriptedForms, MultiLineBoxesTypeCrLfAndCountItInTheLimit) {
    LabelsForm form;
    form.labels = "Boys\r\nGirls";
    // Each typed newline enters as CR LF and counts as two characters, so "Ref" + CR LF + "Focal"
    // is 3 + 2 + 5 characters, and a further CR LF would not fit.
    ui.expectForm("LabelsForm")
        .expectText("LabelText", "Boys\r\nGirls")
        .type("LabelText", "Ref\nFocal\nOther")
        .click("cb_OK");
    form.create(nullptr);
    EXPECT_EQ(form.labels, "Ref\r\nFocal"); // ten characters: no room for another line
}

TEST_F(ScriptedForms, CloseBoxEndsWithoutHandlersEscIsCancelEnterIsOk) {
    dialog.name = "Ann";
    // The close box ends the run with result 0 and runs no handler, so nothing typed reaches the
    // members.
    ui.expectForm("SampleDialog").type("NameBox", "Bob").check("FlagCheck", true).closeBox();
    dialog.create(nullptr);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.handlersRun, 0);
    EXPECT_EQ(dialog.name, "Ann");
    EXPECT_FALSE(dialog.flag);
    EXPECT_FALSE(dialog.cancelled);

    // Escape acts as the cancel button: its handler runs once, and the typed name is still not
    // written back.
    ui.expectForm("SampleDialog").type("NameBox", "Bob").escape();
    dialog.create(nullptr);
    EXPECT_EQ(dialog.handlersRun, 1);
    EXPECT_TRUE(dialog.cancelled);
    EXPECT_EQ(dialog.name, "Ann");

    // Enter acts as the default OK button, so "Bob" is written to name. verifyDone then confirms
    // that all three scripts were used.
    ui.expectForm("SampleDialog").type("NameBox", "Bob").enter();
    dialog.create(nullptr);
    EXPECT_FALSE(dialog.cancelled);
    EXPECT_EQ(dialog.name, "Bob");
    ui.verifyDone();
}

TEST_F(ScriptedForms, EnterAndEscDoNothingWithoutRoleButtons) {
    NextItemForm form; // a default button, no cancel button
    // Escape finds no cancel button and leaves the form open, so the Quit menu item can end it;
    // Quit sets index to -1, as in the navigation cases.
    ui.expectForm("NextItemForm").escape().menu("Quit");
    form.create(nullptr);
    EXPECT_EQ(form.index, -1);
}

TEST_F(ScriptedForms, MembersAreKeptBetweenShowings) {
    // Both scripts are queued before either run. Each create uses one, and the second checks that
    // the first OK's values are shown again.
    ui.expectForm("SampleDialog").type("NameBox", "Eve").check("FlagCheck", true).click("cb_OK");
    ui.expectForm("SampleDialog")
        .expectText("NameBox", "Eve")
        .expectChecked("FlagCheck", true)
        .click("cb_Cancel");
    dialog.create(nullptr);
    dialog.create(nullptr);
    ui.verifyDone();
    EXPECT_EQ(ui.openings("SampleDialog").size(), 2u);
    EXPECT_EQ(ui.lastOpening("SampleDialog").control("NameBox").text, "Eve");
}

TEST_F(ScriptedForms, HelpBoxIsANestedModalRunAndTheFormStaysOpen) {
    // The Help click opens a message box while the form stays open. The message entry, queued
    // after the form's, is used up inside that click, and then the form's script goes on to cb_OK.
    ui.expectForm("SampleDialog").click("cb_Help").click("cb_OK");
    ui.expectMessage("")
        .expectText("Type a name.")
        .expectButtons(qvp::MessageButtons::Ok)
        .expectIcon(qvp::MessageIcon::Information)
        .press(MessageResult::Ok);
    dialog.create(nullptr);
    ui.verifyDone();
    // 1 is the result of ending through OK, against 0 for the close box.
    EXPECT_EQ(dialog.result(), 1);
}

TEST_F(ScriptedForms, NavigationMenusWrapAround) {
    NextItemForm form;
    struct Case {
        int start;
        std::string item;
        int expected;
    };
    // Items match with or without the & marker. With three items, Next from 2 gives 0 and Previous
    // from 0 gives 2; Next from -1 starts at 0.
    const Case cases[] = {{2, "&Next", 0},    {0, "Next", 1},      {-1, "Next", 0},
                          {0, "Previous", 2}, {2, "&Previous", 1}, {1, "Quit", -1}};
    for (const auto& c : cases) {
        form.index = c.start;
        ui.expectForm("NextItemForm").menu(c.item);
        form.create(nullptr);
        EXPECT_EQ(form.index, c.expected) << c.item << " from " << c.start;
    }
    form.index = 0;
    // The box shows the index counted from one, so index 0 shows "1" and typing "3" gives index 2.
    ui.expectForm("NextItemForm").expectText("NextItemText", "1").type("NextItemText", "3").enter();
    form.create(nullptr);
    EXPECT_EQ(form.index, 2);
    ui.verifyDone();
}

// Each case builds its own platform, scope and dialog, so a failed script cannot leak into the
// next case. Messages are matched as substrings.
TEST(ScriptMismatches, SayWhatWasExpectedAndWhatCame) {
    using qvp::ScriptedPlatform;
    const qvp::MessageBox error{.text = "Unable to open file x.qv",
                                .caption = "Error",
                                .buttons = qvp::MessageButtons::Ok,
                                .icon = qvp::MessageIcon::Stop};
    // The error box is shown with no owner form.
    auto showError = [&](ScriptedPlatform&, SampleDialog&) { error.show(); };
    auto showDialog = [](ScriptedPlatform&, SampleDialog& dialog) { dialog.create(nullptr); };
    struct Case {
        std::string name;
        std::function<void(ScriptedPlatform&)> script;
        std::function<void(ScriptedPlatform&, SampleDialog&)> run;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"another modal run",
         [](ScriptedPlatform& ui) { ui.expectForm("SampleDialog").click("cb_OK"); }, showError,
         "the script expected form SampleDialog, but message box \"Error\": \"Unable to open "
         "file x.qv\" [OK, stop] came"},
        {"another message text",
         [](ScriptedPlatform& ui) {
             ui.expectMessage("Error").expectText("File is not a .qv file");
         },
         showError, "the script expected the text \"File is not a .qv file\""},
        {"another icon",
         [](ScriptedPlatform& ui) {
             ui.expectMessage("Error").expectIcon(qvp::MessageIcon::Exclamation);
         },
         showError, "the script expected the icon exclamation"},
        {"a button the box lacks",
         [](ScriptedPlatform& ui) { ui.expectMessage("Error").press(MessageResult::Retry); },
         showError, "the script presses Retry, which the box does not offer"},
        {"an unscripted run", [](ScriptedPlatform&) {}, showDialog,
         "unexpected form SampleDialog: the script has no more entries"},
        {"a form left open",
         [](ScriptedPlatform& ui) { ui.expectForm("SampleDialog").type("NameBox", "x"); },
         showDialog, "form SampleDialog is still open after the script's last action"},
        {"an action after the end",
         [](ScriptedPlatform& ui) {
             ui.expectForm("SampleDialog").click("cb_OK").click("cb_Cancel");
         },
         showDialog, "form SampleDialog had ended before the script's click cb_Cancel"},
        {"an unknown control",
         [](ScriptedPlatform& ui) { ui.expectForm("SampleDialog").click("cb_Print"); }, showDialog,
         "form SampleDialog: no control cb_Print"},
        {"a text check",
         [](ScriptedPlatform& ui) { ui.expectForm("SampleDialog").expectText("NameBox", "Ann"); },
         showDialog, "form SampleDialog: NameBox shows \"\", the script expected \"Ann\""},
        {"a missing list entry",
         [](ScriptedPlatform& ui) { ui.expectForm("SampleDialog").select("ChoiceList", "Plots"); },
         showDialog, "ChoiceList lists [\"Options\", \"Items\", \"Quit\"]"},
        {"a run that never came", [](ScriptedPlatform& ui) { ui.expectFileDialog("NewFile"); },
         [](ScriptedPlatform& ui, SampleDialog&) { ui.verifyDone(); },
         "the script expected file dialog \"NewFile\", but nothing came"},
    };
    // The expected text must appear anywhere in the ScriptError message; "(no failure)" fails
    // every case.
    for (const auto& c : cases) {
        ScriptedPlatform ui;
        qvp::PlatformScope scope(ui);
        SampleDialog dialog;
        c.script(ui);
        std::string message = failureOf([&] { c.run(ui, dialog); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": got\n" << message;
    }
}

TEST_F(ScriptedForms, FailureMessageCarriesTheTranscript) {
    // A message entry is queued that the program never shows, so verifyDone must fail.
    ui.expectForm("SampleDialog").type("NameBox", "Zed").click("cb_OK");
    ui.expectMessage("Finished");
    dialog.create(nullptr);
    std::string message = failureOf([&] { ui.verifyDone(); });
    // The failure message replays what happened so far, from the form's opening to each typed
    // text.
    EXPECT_NE(message.find("form SampleDialog opened"), std::string::npos) << message;
    EXPECT_NE(message.find("type \"Zed\" into NameBox"), std::string::npos) << message;
}

TEST_F(ScriptedForms, FileDialogCancelKeepsTheProposedOrLastName) {
    qvp::FileDialog files;
    files.title = "AnalyzeFile";
    files.filters = {{"Quorvane98 .qv files (*.qv)", "*.qv"}};
    files.setProposedName("/home/q/quorvane/quorvane.qv");
    // Cancelling leaves chosenName at the proposed name at first, and later at the last chosen
    // name.
    ui.expectFileDialog("AnalyzeFile").expectProposedName("/home/q/quorvane/quorvane.qv").cancel();
    ui.expectFileDialog("AnalyzeFile").expectFilters(files.filters).choose("/tmp/q/exam1.qv");
    ui.expectFileDialog("AnalyzeFile").cancel();

    EXPECT_FALSE(files.run());
    EXPECT_EQ(files.chosenName(), "/home/q/quorvane/quorvane.qv");
    EXPECT_TRUE(files.run());
    EXPECT_EQ(files.chosenName(), "/tmp/q/exam1.qv");
    EXPECT_FALSE(files.run());
    EXPECT_EQ(files.chosenName(), "/tmp/q/exam1.qv");
    ui.verifyDone();
}

TEST_F(ScriptedForms, PrintDialogFindsOnlyAConfiguredPrinter) {
    qvp::PrintDialog print;
    // No default printer exists until one is set on the scripted platform.
    EXPECT_FALSE(print.defaultPrinter());
    ui.setDefaultPrinter(qvp::PrinterInfo{"Office"});
    EXPECT_EQ(print.defaultPrinter(), qvp::PrinterInfo{"Office"});
}

TEST(TextBoxTyping, LimitsAndMasksApplyToWhatIsTyped) {
    using enum qvp::ControlKind;
    struct Case {
        qvp::ControlResource resource;
        std::string current;
        std::string candidate;
        bool accepted;
    };
    // maxLength cases show that a candidate over the limit is refused unless it is shorter than
    // the current text. With mask "##" only digits fit, two at most. With "###.#" a point may
    // follow one to three digits, and one digit may follow the point. A current text the mask
    // could not type is kept and may shrink, but it may not grow.
    const Case cases[] = {
        {{.kind = TextBox, .name = "a", .maxLength = 3}, "ab", "abc", true},
        {{.kind = TextBox, .name = "a", .maxLength = 3}, "abc", "abcd", false},
        {{.kind = TextBox, .name = "a", .maxLength = 3}, "abcdef", "abcde", true}, // deleting
        {{.kind = MaskedTextBox, .name = "a", .mask = "##"}, "1", "12", true},
        {{.kind = MaskedTextBox, .name = "a", .mask = "##"}, "12", "123", false},
        {{.kind = MaskedTextBox, .name = "a", .mask = "##"}, "", "x", false},
        {{.kind = MaskedTextBox, .name = "a", .mask = "###.#"}, "250", "250.", true},
        {{.kind = MaskedTextBox, .name = "a", .mask = "###.#"}, "2", "2.", true},
        {{.kind = MaskedTextBox, .name = "a", .mask = "###.#"}, "2.5", "2.55", false},
        {{.kind = MaskedTextBox, .name = "a", .mask = "###.#"}, "250", "2501", false},
        {{.kind = MaskedTextBox, .name = "a", .mask = "###.#"}, "2.", "2..", false},
        // A text the program set stands, though the mask could not type it.
        {{.kind = MaskedTextBox, .name = "a", .mask = "###.#"}, "8500", "8500", true},
        {{.kind = MaskedTextBox, .name = "a", .mask = "###.#"}, "8500", "85001", false},
        {{.kind = MaskedTextBox, .name = "a", .mask = "###.#"}, "8500", "850", true},
        {{.kind = TextBox, .name = "a", .maxLength = 3, .digitsOnly = true}, "1", "1a", false},
        {{.kind = TextBox, .name = "a", .readOnly = true}, "x", "xy", false},
    };
    // The form only owns the boxes; it is never created.
    qvp::Form form(qvp::FormResource{.name = "F"});
    for (const auto& c : cases) {
        qvp::TextBox box(form, c.resource);
        EXPECT_EQ(box.acceptsTyping(c.current, c.candidate), c.accepted)
            << "mask " << c.resource.mask << " limit " << c.resource.maxLength << ": " << c.current
            << " -> " << c.candidate;
    }
}

TEST(FontDescriptions, PointsFaceAndStyle) {
    struct Case {
        std::string text;
        qvp::FontDescription font;
    };
    // Parts split at '.' with their spaces trimmed, so "5.Courier" plus trailing blanks parses to
    // 5 points of Courier. Without a leading number the points are 0. A third part, "Bold" or
    // "italic", sets the style.
    const Case cases[] = {
        {"5.Courier          ", {5, "Courier", false, false}},
        {"8.MS Sans Serif", {8, "MS Sans Serif", false, false}},
        {"12.MS Sans Serif.Bold", {12, "MS Sans Serif", true, false}},
        {"8.MS", {8, "MS", false, false}},
        {"Courier", {0, "Courier", false, false}},
        {" 10 . Lucida Console . italic", {10, "Lucida Console", false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvp::FontDescription::parse(c.text), c.font) << c.text;
}

TEST(Resources, FormWithDuplicateNamesCannotBeCreated) {
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope(ui);
    qvp::Form form(
        qvp::FormResource{.name = "Twice",
                          .controls = {{.id = 1, .kind = qvp::ControlKind::Label, .name = "x"},
                                       {.id = 2, .kind = qvp::ControlKind::Label, .name = "x"}}});
    // create fails before anything opens: with no script entries, an opened form would have made
    // verifyDone fail.
    EXPECT_FALSE(form.create(nullptr));
    ui.verifyDone();
}

} // namespace

TEST(KeptInside, MovesAsLittleAsNeeded) {
    struct Case {
        qvp::Rect frame;
        qvp::Point kept;
    };
    const qvp::Rect screen{0, 0, 1280, 900};
    // The point returned moves the frame just enough to fit. Example: x 1327 with width 300 on a
    // 1280-wide screen becomes 1280 - 300 = 980, and y 850 with height 200 on a 900-high screen
    // becomes 700.
    const Case cases[] = {
        {{100, 100, 300, 200}, {100, 100}}, // inside: stays
        {{1327, 40, 300, 200}, {980, 40}},  // right of the screen: back to its edge
        {{-50, 850, 300, 200}, {0, 700}},   // left and below
        {{200, -30, 300, 200}, {200, 0}},   // above
        {{500, 300, 1500, 1000}, {0, 0}},   // larger than the screen: its corner shows
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvp::keptInside(c.frame, screen), c.kept) << c.frame.x << "," << c.frame.y;
    // On a screen at x 1280 and 640 wide, the right edge is 1920, so a 100-wide frame moves to
    // 1820.
    EXPECT_EQ(qvp::keptInside({1900, 10, 100, 100}, {1280, 0, 640, 480}), (qvp::Point{1820, 10}))
        << "a second screen to the right";
}

TEST(FileDialogStartFolder, ProposedFolderThenInitialFolderThenHome) {
    // Falls back to "/" when HOME is unset.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/";
    // The temp directory serves as a folder that surely exists.
    const std::string existing = std::filesystem::temp_directory_path().string();
    struct Case {
        std::string proposed;
        std::string initial;
        std::string opens;
    };
    // The proposed name's folder is tried first, then initialFolder, then home. A bare file name
    // with no folder, and an empty initialFolder, go to home.
    const Case cases[] = {
        {existing + "/exam.qv", "/no/such/folder", existing},
        {"/no/such/folder/exam.qv", existing, existing},
        {"/no/such/folder/exam.qv", "/no/such/folder", home},
        {"exam.qv", "", home},
    };
    for (const Case& c : cases) {
        qvp::FileDialog dialog;
        dialog.initialFolder = c.initial;
        EXPECT_EQ(dialog.startFolder(c.proposed), c.opens) << c.proposed << " " << c.initial;
    }
}
