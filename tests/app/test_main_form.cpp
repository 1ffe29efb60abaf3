/*
 * Tests the main form through a scripted platform that stands in for the user and the screen. Most
 * tests use `MainFormTest`, which supplies a created main form and `ui`. They queue menu clicks,
 * expected forms and expected messages on `ui`, run the message loop, then check `verifyDone`, the
 * transcript or the drawing recordings. `SettingsFiles` creates and destroys the main form itself
 * inside a temporary current folder, so settings files can be placed before creation. `NextEntry`
 * is a small form used to show that a form the main form owns keeps its members between `create`
 * calls.
 */
#include "support/main_form_fixture.h"
#include "support/not_files.h"

#include "platform/scripted/recording.h"

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace {

using qvp::MessageButtons;
using qvp::MessageIcon;
using qvp::MessageResult;

// Matches whole transcript lines only, not parts of a line.
bool transcriptHas(const qvp::ScriptedPlatform& ui, const std::string& line) {
    const auto& lines = ui.transcript();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether the ops, or what they copied, draw a line ending at the point.
bool holdsLineTo(const std::vector<qvp::DrawOp>& ops, qvp::Point end) {
    // Recurses into the recording behind each copy, so a line drawn into a bitmap that was then
    // copied to the window still counts. A copy with no source is passed over.
    return std::any_of(ops.begin(), ops.end(), [end](const qvp::DrawOp& op) {
        return (op.kind == qvp::DrawOp::Kind::Line && op.to == end) ||
               (op.kind == qvp::DrawOp::Kind::Copy && op.source && holdsLineTo(*op.source, end));
    });
}

TEST(MainFormResource, MenuBarHoldsTheStepsExitAndTheHelpPopup) {
    const qvp::FormResource& resource = quorvaneMainResource();
    EXPECT_EQ(resource.caption, "Quorvane98");
    EXPECT_EQ(resource.rect, (qvp::Rect{83, 108, 415, 317}));
    EXPECT_TRUE(resource.sizeable);
    EXPECT_EQ(resource.background, qvp::white);

    struct Entry {
        int id;
        const char* text;
    };
    // The bar ids run from 1000 to 1009 in the order the entries appear.
    const Entry bar[] = {{1000, "&New"},     {1001, "&Edit"},     {1002, "&Analyze"},
                         {1003, "Sco&re"},   {1004, "&Display"},  {1005, "&Plot file"},
                         {1006, "&Compare"}, {1007, "&Settings"}, {1008, "E&xit"},
                         {1009, "&Help"}};
    ASSERT_EQ(resource.menu.size(), std::size(bar));
    for (std::size_t i = 0; i < std::size(bar); ++i) {
        EXPECT_EQ(resource.menu[i].id, bar[i].id);
        EXPECT_EQ(resource.menu[i].text, bar[i].text);
        // Only the last entry, Help, may hold items: for i = 9, `i + 1 < 10` is false, so its
        // popup must not be empty, while each earlier entry must have none.
        EXPECT_EQ(resource.menu[i].items.empty(), i + 1 < std::size(bar))
            << "the step commands stand on the menu bar itself";
    }
    const char* help[] = {"About Quorvane",  "About New",     "About Edit",
                          "About Analyze",   "About Score",   "About Display",
                          "About Plot File", "About Compare", "About Settings"};
    const auto& popup = resource.menu.back().items;
    ASSERT_EQ(popup.size(), std::size(help));
    for (std::size_t i = 0; i < std::size(help); ++i) {
        // The popup ids begin at 1010, right after Help's own 1009.
        EXPECT_EQ(popup[i].id, 1010 + static_cast<int>(i));
        EXPECT_EQ(popup[i].text, help[i]);
        // Help items carry no hint, which is why highlighting 1010 below leaves the status bar
        // unchanged.
        EXPECT_EQ(popup[i].hint, "");
    }
}

class MainForm : public MainFormTest {};

TEST_F(MainForm, HintsGoToTheStatusBarAndScoreAndSettingsLeaveThePreviousOne) {
    struct Case {
        int id;
        const char* shown; // nullptr: the status bar keeps what it had
    };
    const Case cases[] = {
        {1000, "Set up a new Quorvane project."},
        {1003, nullptr},
        {1001, "Edit a Quorvane project"},
        {1002, "Analyze a Quorvane project"},
        {1007, nullptr},
        {1004, "Display a Quorvane project that has been analysed"},
        {1005, "Set up a .qvw file with plotting commands"},
        {1006, "Compare two or more groups of subjects"},
        {1010, nullptr},
        {1008, "Terminate processing by Quorvane"},
    };
    // The bar starts empty, before any item is highlighted.
    auto& bar = main->control<qvp::StatusBar>("StatusBar");
    EXPECT_EQ(bar.text(), "");
    // Holds the last text actually shown, so a row with `nullptr` checks that the bar still shows
    // the previous row's hint.
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ui.highlightMenu(c.id);
        qvp::runMessageLoop();
        if (c.shown != nullptr)
            expected = c.shown;
        EXPECT_EQ(bar.text(), expected);
    }
    // Seven rows have a hint, so seven texts were sent. Score, Settings and the help item send no
    // status text at all, not even an empty one.
    EXPECT_EQ(ui.statusTexts().size(), 7u);
}

TEST_F(MainForm, BannerGoesAtTheFirstTickTenSecondsAfterStart) {
    EXPECT_NE(main->findControl("QuorvaneBlurb2"), nullptr);
    EXPECT_EQ(main->control("QuorvaneBlurb2").text(), "   Quorvane  Version of 31 July 2001");
    EXPECT_EQ(main->control("QuorvaneBlurb3").text(),
              "Warning:  Data analyzed before this date must be reanalyzed.  ");
    // At 9999 ms the banner is still up; one more millisecond reaches 10000 ms and removes both of
    // its labels.
    ui.elapse(9999);
    qvp::runMessageLoop();
    EXPECT_NE(main->findControl("QuorvaneBlurb3"), nullptr);
    ui.elapse(1);
    qvp::runMessageLoop();
    EXPECT_EQ(main->findControl("QuorvaneBlurb2"), nullptr);
    EXPECT_EQ(main->findControl("QuorvaneBlurb3"), nullptr);
    // Only that the progress bar and its label exist at this point is checked, not when they
    // appeared.
    ui.elapse(20000);
    qvp::runMessageLoop();
    EXPECT_NE(main->findControl("AnalysisProgressBar"), nullptr);
    EXPECT_EQ(main->control("AnalysisLabel").text(), "Progress");
}

TEST_F(MainForm, ProgressStartsAtZeroAndShowsEveryPosition) {
    // The starting value is not sent to the platform: the recorded list holds only the three
    // values set afterwards.
    EXPECT_EQ(main->progress(), 0);
    main->setProgress(20);
    main->setProgress(100);
    main->setProgress(0);
    // A repeated value, and a return to 0, are each recorded in call order.
    EXPECT_EQ(ui.progressValues(), (std::vector<int>{20, 100, 0}));
}

TEST_F(MainForm, OwnedBoxesAndFileDialogsAreSetUpAtCreation) {
    struct BoxCase {
        // A member pointer lets one loop check each box through `main->*c.box`.
        qvp::MessageBox QuorvaneMain::*box;
        const char* caption;
        MessageButtons buttons;
        MessageIcon icon;
    };
    const BoxCase boxes[] = {
        {&QuorvaneMain::inputErrorBox, "Input file error", MessageButtons::RetryCancel,
         MessageIcon::Information},
        {&QuorvaneMain::warningBox, "Warning", MessageButtons::Ok, MessageIcon::Exclamation},
        {&QuorvaneMain::monotonicityBox, "Monotonicity Check", MessageButtons::YesNo,
         MessageIcon::Information},
        {&QuorvaneMain::negativeVarianceBox, "Negative Variance Check", MessageButtons::YesNo,
         MessageIcon::Information},
        {&QuorvaneMain::errorBox, "Error", MessageButtons::Ok, MessageIcon::Stop},
        {&QuorvaneMain::finishedBox, "Finished", MessageButtons::Ok, MessageIcon::Information},
    };
    for (const BoxCase& c : boxes) {
        SCOPED_TRACE(c.caption);
        const qvp::MessageBox& box = main->*c.box;
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_EQ(box.icon, c.icon);
    }

    struct DialogCase {
        qvp::FileDialog QuorvaneMain::*dialog;
        const char* title;
        const char* okCaption;
        bool mustExist;
    };
    // The Compare and Score dialogs accept a name that does not exist yet; the other three require
    // an existing file.
    const DialogCase dialogs[] = {
        {&QuorvaneMain::newFileDialog, "NewFile", "OK", true},
        {&QuorvaneMain::analyzeFileDialog, "AnalyzeFile", "Open", true},
        {&QuorvaneMain::dispFileDialog, "DispFile", "Open", true},
        {&QuorvaneMain::compareFileDialog, "Files to Compare", "Open", false},
        {&QuorvaneMain::scoreFileDialog, "ScoreFile", "Open", false},
    };
    for (const DialogCase& c : dialogs) {
        SCOPED_TRACE(c.title);
        const qvp::FileDialog& dialog = main->*c.dialog;
        EXPECT_EQ(dialog.title, c.title);
        EXPECT_EQ(dialog.okCaption, c.okCaption);
        EXPECT_EQ(dialog.initialFolder, defaultProjectFolder());
        EXPECT_EQ(dialog.mustExist, c.mustExist);
        // No name is chosen before the dialog has been shown.
        EXPECT_EQ(dialog.chosenName(), "");
    }
    EXPECT_EQ(main->printDialog.title, "Printer Information");
}

TEST_F(MainForm, LimitsAreSetWhenTheMainFormIsCreated) {
    const ProgramState& state = programState();
    EXPECT_EQ(state.maxItems, 400);
    EXPECT_EQ(state.maxOptionsPerItem, 20);
    EXPECT_EQ(state.maxEvalPoints, 101);
    EXPECT_EQ(state.maxOptionCodes, 26);
    EXPECT_EQ(state.maxSelectionItems, 10);
    EXPECT_EQ(state.maxCompareFiles, 20);
    EXPECT_EQ(state.rawLineLength, 300);
    // The buffer is one longer than the raw line length (300 + 1).
    EXPECT_EQ(state.lineBufferSize, 301);
}

// The settings files are read from the current folder when the main form is created.
class SettingsFiles : public ::testing::Test {
protected:
    // The main form is not created here, so each test can write settings files first. The current
    // folder is switched to the temporary folder because the files are read from the current
    // folder.
    void SetUp() override {
        initGlobals();
        initFrameState();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.root);
    }
    // Undoes `SetUp` in reverse order and puts the current folder back for the tests that follow.
    void TearDown() override {
        destroyMainForm();
        releaseFrameState();
        std::filesystem::current_path(previous);
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before `createMainForm` reads it.
        std::ofstream(dir.file(name)) << text;
    }

    TestFolder dir;
    std::filesystem::path previous;
    qvp::ScriptedPlatform ui;
    // Declared after `ui` so it is destroyed first, which ends the platform scope while `ui` still
    // exists.
    qvp::PlatformScope scope{ui};
};

TEST_F(SettingsFiles, MissingFilesKeepTheDefaultsAndPresentOnesAreRead) {
    // The lines are read as a label, a number, the plot height (300), the plot width (400), the
    // origin (10 20) and the font.
    write("QVprint.txt", "Paper\n5\n300\n400\n10 20\n8.MS Sans Serif\n");
    ASSERT_NE(createMainForm(), nullptr);
    const ProgramState& state = programState();
    // No display or plot-command file was written, so both of these keep the same defaults: 350 by
    // 250 with origin (60, 110).
    for (const pagespec* kept : {&state.screenPageSpec, &state.postScriptPageSpec}) {
        EXPECT_EQ(kept->getPlotWidth(), 350);
        EXPECT_EQ(kept->getPlotHeight(), 250);
        EXPECT_EQ(kept->getOrigin(), std::make_pair(60, 110));
    }
    EXPECT_EQ(state.printerPageSpec.getPlotHeight(), 300);
    EXPECT_EQ(state.printerPageSpec.getPlotWidth(), 400);
    EXPECT_EQ(state.printerPageSpec.getOrigin(), std::make_pair(10, 20));
    // The font is read only up to the first space, so "8.MS Sans Serif" gives "8.MS".
    EXPECT_EQ(state.printerPageSpec.getFont(), "8.MS");
}

// A settings file that is not a file is not read, not even waited on as a FIFO no one writes:
// a warning names it, its settings keep their defaults and the other files are read.
TEST_F(SettingsFiles, OneThatIsNotAFileIsNamedAndKeepsTheDefaults) {
    write("QVprint.txt", "Paper\n5\n300\n400\n10 20\n8.MS Sans Serif\n");
    ::alarm(60); // a start that waits on the FIFO fails the test instead of hanging it
    // Each kind of non-file is placed, in turn, where the display settings file would be.
    for (const NotAFile& notFile : notFiles()) {
        SCOPED_TRACE(notFile.name);
        notFile.make(dir.file("QVdisplay.txt"));
        // Resets the globals left by the previous pass before the form is created again.
        initGlobals();
        // The warning is queued before creation because creating the form shows it.
        ui.expectMessage("Warning")
            .expectText(notAFileStatement("QVdisplay.txt", notFile.kind) +
                        " Quorvane reads only regular files, so the plot settings it would hold "
                        "keep their defaults.")
            .expectButtons(MessageButtons::Ok)
            .expectIcon(MessageIcon::Exclamation)
            .press(MessageResult::Ok);
        ASSERT_NE(createMainForm(), nullptr);
        ui.verifyDone();
        const ProgramState& state = programState();
        EXPECT_EQ(state.screenPageSpec.getPlotWidth(), 350);
        EXPECT_EQ(state.screenPageSpec.getOrigin(), std::make_pair(60, 110));
        // The print settings are still read from QVprint.txt although the display file was
        // rejected.
        EXPECT_EQ(state.printerPageSpec.getPlotWidth(), 400);
        destroyMainForm();
        // `remove_all` removes whatever kind was made there, including a folder with contents, so
        // the next kind can be made at the same path.
        std::filesystem::remove_all(dir.file("QVdisplay.txt"));
    }
    ::alarm(0);
}

TEST_F(SettingsFiles, ShippedFilesSuitTheirMedia) {
    const std::filesystem::path shipped = QUORVANE_SETTINGS_DIR;
    for (const char* name : {"QVdisplay.txt", "QVprint.txt", "QVpostscript.txt"})
        std::filesystem::copy_file(shipped / name, dir.file(name));
    auto* main = createMainForm();
    ASSERT_NE(main, nullptr);
    const ProgramState& state = programState();

    // The screen plot, its titles and its axis captions fit the main window's client area.
    const pagespec& screen = state.screenPageSpec;
    const qvp::Size client = main->clientSize();
    const int h = screen.getCharHeight();
    const auto [x0, y0] = screen.getOrigin();
    // Leaves room of ten character heights left of the origin and twenty above it.
    EXPECT_GE(x0 - 10 * h, 0);
    EXPECT_GE(y0 - 20 * h, 0);
    EXPECT_LE(x0 + screen.getPlotWidth() + h, client.width);
    // Below the origin, the plot height plus ten character heights must fit in the client area.
    EXPECT_LE(y0 + screen.getPlotHeight() + 10 * h, client.height);
    EXPECT_EQ(screen.getFont(), "5.Courier");

    // The printed plot fits a Letter page at 600 dots per inch.
    const pagespec& printer = state.printerPageSpec;
    const auto [px, py] = printer.getOrigin();
    EXPECT_GE(px - 10 * printer.getCharHeight(), 0);
    EXPECT_GE(py - 20 * printer.getCharHeight(), 0);
    // 5100 and 6600 are 8.5 and 11 inches at 600 dots per inch.
    EXPECT_LE(px + printer.getPlotWidth() + printer.getCharHeight(), 5100);
    EXPECT_LE(py + printer.getPlotHeight() + 10 * printer.getCharHeight(), 6600);

    // The plot command file's pages: a landscape Letter page in thousandths of an inch.
    const pagespec& postScript = state.postScriptPageSpec;
    // 8500 by 11000 thousandths is 8.5 by 11 inches, with the width taking the longer side.
    EXPECT_EQ(postScript.getPlotHeight(), 8500);
    EXPECT_EQ(postScript.getPlotWidth(), 11000);
}

TEST_F(MainForm, WindowRepaintsFromTheCopyMadeAtItsFirstPaint) {
    FrameState& frame = frameState();
    ASSERT_NE(frame.offscreenCanvas, nullptr) << "showing the window paints it";
    // Showing the window made the one offscreen bitmap so far.
    ASSERT_EQ(ui.bitmapRecordings().size(), 1u);
    EXPECT_EQ(frame.offscreenCanvas->size(), main->clientSize());
    ASSERT_EQ(frame.screenCanvas, &main->windowCanvas());

    // A line is drawn on the window, copied offscreen, then partly cleared on the window. A
    // repaint that comes from the copy must still hold the line.
    frame.screenCanvas->drawLine({1, 2}, {30, 40});
    main->copyWindowToOffscreen();
    frame.screenCanvas->fillBackground({0, 0, 10, 10});
    ui.exposeMainForm();
    qvp::runMessageLoop();

    const auto& ops = ui.windowRecording("QuorvaneMain").ops();
    ASSERT_FALSE(ops.empty());
    const qvp::DrawOp& repaint = ops.back();
    ASSERT_EQ(repaint.kind, qvp::DrawOp::Kind::Copy);
    // The repaint copies the whole client area, not only the exposed part.
    EXPECT_EQ(repaint.rect, (qvp::Rect{0, 0, main->clientSize().width, main->clientSize().height}));
    ASSERT_NE(repaint.source, nullptr);
    EXPECT_TRUE(holdsLineTo(*repaint.source, {30, 40}))
        << "the copy holds the plot drawn before it";
    // The repaint reuses the first bitmap instead of making a new one.
    EXPECT_EQ(ui.bitmapRecordings().size(), 1u) << "the copy is made once";
}

TEST_F(MainForm, PrinterIsAttachedOnceARunAndItsAbsenceIsReported) {
    // No default printer is set yet, so the first attach fails and shows the error.
    ui.expectMessage("Error").expectText("Printer failure").press(MessageResult::Ok);
    EXPECT_FALSE(main->attachDefaultPrinter());
    ui.verifyDone();
    EXPECT_FALSE(programState().printerReady);

    ui.setDefaultPrinter(qvp::PrinterInfo{"pdf"});
    EXPECT_TRUE(main->attachDefaultPrinter());
    EXPECT_TRUE(programState().printerReady);
    EXPECT_TRUE(frameState().printerCanvas->isAttached());
    // A second attach after success still returns true.
    EXPECT_TRUE(main->attachDefaultPrinter());
    // Two asks are counted, the failed first and the successful second. A failure does not stop
    // the next attach from asking; only a success does.
    auto asked =
        std::count_if(ui.transcript().begin(), ui.transcript().end(),
                      [](const std::string& line) { return line.starts_with("default printer:"); });
    EXPECT_EQ(asked, 2) << "a printer once attached is not asked for again";
}

// A small navigation form in the shape of the program's own.
const qvp::FormResource& nextEntryResource() {
    using enum qvp::ControlKind;
    // Built once and shared by every `NextEntry`. OK has the default role, so Enter presses it,
    // and Cancel has the cancel role, so Escape presses it. The mask allows three digits. The menu
    // ids 1000 to 1002 belong to this form's own menu.
    static const qvp::FormResource resource{
        .name = "NextEntry",
        .caption = "Next Entry?",
        .rect = {600, 20, 100, 60},
        .placement = qvp::Placement::AtParentClient,
        .controls = {{.id = 101,
                      .kind = CommandButton,
                      .name = "cb_OK",
                      .rect = {5, 40, 40, 14},
                      .text = "OK",
                      .role = qvp::ButtonRole::Default},
                     {.id = 102,
                      .kind = CommandButton,
                      .name = "cb_Cancel",
                      .rect = {50, 40, 40, 14},
                      .text = "Cancel",
                      .role = qvp::ButtonRole::Cancel},
                     {.id = 103,
                      .kind = MaskedTextBox,
                      .name = "EntryText",
                      .rect = {5, 5, 30, 12},
                      .mask = "###"}},
        .menu = {{1000, "&Next", ""}, {1001, "&Previous", ""}, {1002, "&Quit", ""}}};
    return resource;
}

// Each handler ends the dialog with 1 and then updates the members, which stay on the object
// between `create` calls.
class NextEntry : public qvp::Form {
public:
    // Zero-based, shown one-based in the text box; -1 after Quit.
    int index = 0;
    int count = 3;
    bool cancelled = false;

    NextEntry() : Form(nextEntryResource()) {
        connectClick("cb_OK", &NextEntry::cb_OK_Click);
        connectClick("cb_Cancel", &NextEntry::cb_Cancel_Click);
        connectMenuClick(1000, &NextEntry::Next_Click);
        connectMenuClick(1001, &NextEntry::Previous_Click);
        connectMenuClick(1002, &NextEntry::Quit_Click);
    }

private:
    // Runs at each `create`, so the box shows `index + 1`, and `cancelled` is cleared even when
    // the form is then left by its close box.
    void formCreated() override {
        control<qvp::TextBox>("EntryText").setText(std::to_string(index + 1));
        cancelled = false;
    }
    void cb_OK_Click() {
        endDialog(1);
        // The text is still read after `endDialog`. For "3", `atoi` gives 3 and `index` becomes 2;
        // empty or non-digit text gives 0 and `index` becomes -1.
        index = std::atoi(control<qvp::TextBox>("EntryText").text().c_str()) - 1;
    }
    void cb_Cancel_Click() {
        endDialog(1);
        cancelled = true;
    }
    void Next_Click() {
        endDialog(1);
        // Wraps: from 2 (count - 1) or from -1 to 0, otherwise one more.
        index = index >= count - 1 || index == -1 ? 0 : index + 1;
    }
    void Previous_Click() {
        endDialog(1);
        // From 0 or below, including -1, to `count - 1`, which is 2; otherwise one less.
        index = index <= 0 ? count - 1 : index - 1;
    }
    void Quit_Click() {
        endDialog(1);
        index = -1;
    }
};

TEST_F(MainForm, OwnedFormKeepsItsMembersFromOneStepToTheNext) {
    NextEntry& form = main->form<NextEntry>();
    // `form<T>` gives the same object on every call.
    EXPECT_EQ(&form, &main->form<NextEntry>());

    struct Case {
        const char* action;
        int before;
        int after;
    };
    // Each row is the index before the menu click and the index after it, following the wrap rules
    // of the handlers.
    const Case cases[] = {{"Next", 2, 0},     {"Next", 0, 1},     {"Next", -1, 0},
                          {"Previous", 0, 2}, {"Previous", 2, 1}, {"Quit", 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.before));
        main->form<NextEntry>().index = c.before;
        ui.expectForm("NextEntry").menu(c.action);
        // `create` runs the form modally until the queued menu click ends it.
        main->form<NextEntry>().create(main);
        EXPECT_EQ(main->form<NextEntry>().index, c.after);
    }

    // A later step finds what the last one left, and the form opens with it.
    main->form<NextEntry>().index = 1;
    // Index 1 opens as "2". Typing "3" and pressing Enter presses OK, so `index` becomes 2.
    ui.expectForm("NextEntry").expectText("EntryText", "2").type("EntryText", "3").enter();
    main->form<NextEntry>().create(main);
    // The next opening shows "3" from that index; Escape presses Cancel, which sets `cancelled`.
    ui.expectForm("NextEntry").expectText("EntryText", "3").escape();
    main->form<NextEntry>().create(main);
    ui.verifyDone();
    EXPECT_EQ(form.index, 2);
    EXPECT_TRUE(form.cancelled);
}

TEST_F(MainForm, CloseBoxEndsAFormWithoutItsHandlersUnlikeCancel) {
    NextEntry& form = main->form<NextEntry>();
    form.index = 1;
    form.cancelled = true;
    ui.expectForm("NextEntry").type("EntryText", "3").closeBox();
    form.create(main);
    // The close box runs no button handler, so the typed "3" is ignored.
    EXPECT_EQ(form.index, 1) << "the typed number is not taken";
    EXPECT_FALSE(form.cancelled) << "the create handler cleared it";
    // The close box leaves result 0, while Cancel's `endDialog(1)` leaves 1.
    EXPECT_EQ(form.result(), 0);

    ui.expectForm("NextEntry").type("EntryText", "3").click("cb_Cancel");
    form.create(main);
    EXPECT_EQ(form.index, 1);
    EXPECT_TRUE(form.cancelled);
    EXPECT_EQ(form.result(), 1);
    ui.verifyDone();
}

TEST(Application, ExitAndTheCloseBoxBothEndWithStatusZero) {
    for (bool viaCloseBox : {false, true}) {
        SCOPED_TRACE(viaCloseBox ? "close box" : "Exit");
        qvp::ScriptedPlatform ui;
        qvp::PlatformScope scope(ui);
        // The ending action is queued before the program runs.
        if (viaCloseBox)
            ui.closeMainForm();
        else
            ui.clickMenu(mainMenu::exitItem);
        // Queued after the exit and never consumed, so `ui.done()` is false afterwards.
        ui.highlightMenu(mainMenu::newItem); // never reached: the loop has ended
        EXPECT_EQ(runQuorvane({}), 0);
        EXPECT_FALSE(ui.done());
        // The frame no longer points at a main form once the run has ended.
        EXPECT_EQ(frameState().mainForm, nullptr);
        EXPECT_TRUE(transcriptHas(ui, "form QuorvaneMain closed"));
    }
}

// The menu runs the steps it was handed; a step that runs out of memory ends with a message and
// the program goes on.
class MainFormWithSteps : public MainFormTest {
protected:
    // Only Analyze and Score are given drivers. Analyze records its run and sets progress to 40,
    // and Score throws out of memory.
    StepDrivers steps() override {
        StepDrivers drivers;
        drivers.analyzeStep = [this](StepFrame& frame) {
            ran.push_back("analyze");
            frame.setProgress(40);
        };
        drivers.scoreStep = [](StepFrame&) { throw std::bad_alloc(); };
        return drivers;
    }
    std::vector<std::string> ran;
};

TEST_F(MainFormWithSteps, MenuRunsItsStepsAndOutOfMemoryEndsOnlyTheStep) {
    ui.clickMenu(mainMenu::analyzeItem);
    ui.clickMenu(mainMenu::scoreItem);
    // Queued between the clicks so the error is expected after Score and before the second
    // Analyze.
    ui.expectMessage("Error").expectText("There is not enough memory for this step.");
    ui.clickMenu(mainMenu::displayItem); // not built into this frame: nothing happens
    ui.clickMenu(mainMenu::analyzeItem);
    qvp::runMessageLoop();
    ui.verifyDone();
    // Analyze ran a second time, so the program went on after the Score step failed.
    EXPECT_EQ(ran, (std::vector<std::string>{"analyze", "analyze"}));
    // The failed step and the missing Display step leave the progress Analyze set.
    EXPECT_EQ(main->progress(), 40);
}

TEST(Application, NoMainFormEndsAtOnceWithStatusMinusOne) {
    qvp::ScriptedPlatform ui;
    qvp::PlatformScope scope(ui);
    initGlobals();
    initFrameState();
    ui.clickMenu(mainMenu::exitItem);
    // The factory returns no form, so `execute` gives -1 without running the loop, and the queued
    // Exit click is never consumed.
    ApplicationClass application([]() -> QuorvaneMain* { return nullptr; });
    EXPECT_EQ(application.execute(), -1);
    EXPECT_FALSE(ui.done()) << "the message loop never ran";
    EXPECT_TRUE(ui.transcript().empty()) << "nothing was shown";
    releaseFrameState();
}

} // namespace
