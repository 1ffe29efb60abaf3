/*
 * Builds the main window and routes its menu to the steps and help boxes. The form resource, built
 * once, names the progress bar, status bar and two banner boxes that later code finds by name. The
 * constructor sets up the message boxes, file dialogs and help boxes and connects the menu, while
 * formCreated starts the banner timer and reads the plot layouts. Each menu step runs through
 * runStep, which turns a failed allocation into an error message. Painting works from an offscreen
 * bitmap: a step copies the window into it after drawing, and each paint copies it back.
 */
#include "app/quorvane_main.h"

#include "frame/frame_state.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "project/readable_file.h"
#include "project/state.h"

#include <new>
#include <string>
#include <utility>

namespace {

using qvp::ControlKind;

// Milliseconds from formCreated starting the timer to its tick, which removes both banner boxes,
// so the banners stay for ten seconds.
constexpr int bannerPeriodMs = 10000;

// These names are shared between the resource below and the later findControl and removeControl
// calls; a control renamed in one place only is no longer found, and setProgress, progress and
// showMenuHint then act as if it were absent.
const char* const statusBarName = "StatusBar";
const char* const progressBarName = "AnalysisProgressBar";
const char* const bannerNames[] = {"QuorvaneBlurb2", "QuorvaneBlurb3"};

// Every banner is a grey, bordered, centred multi-line text box; the two banners differ only in
// id, place, text and font.
qvp::ControlResource bannerBox(int id, const char* name, qvp::Rect rect, const char* text,
                               const char* font) {
    return {.id = id,
            .kind = ControlKind::TextBox,
            .name = name,
            .rect = rect,
            .text = text,
            .multiLine = true,
            .centred = true,
            .border = true,
            .font = font,
            .background = qvp::grey};
}

// Each top-level item's third string is the hint that showMenuHint puts in the status bar. The
// help popup lists its items in HelpTopic order with ids firstHelpItem + 0 to + 8, which
// connectMenu relies on when it maps id firstHelpItem + k to help box k.
qvp::FormResource makeQuorvaneMainResource() {
    using namespace mainMenu;
    return {
        .name = "QuorvaneMain",
        .caption = "Quorvane98",
        .rect = {83, 108, 415, 317},
        .sizeable = true,
        .background = qvp::white,
        .controls =
            {
                {.id = 120,
                 .kind = ControlKind::ProgressBar,
                 .name = progressBarName,
                 .rect = {315, 15, 60, 10},
                 .minimum = 0,
                 .maximum = 100},
                {.id = 121,
                 .kind = ControlKind::Label,
                 .name = "AnalysisLabel",
                 .rect = {330, 5, 35, 10},
                 .text = "Progress"},
                bannerBox(128, bannerNames[0], {75, 60, 174, 35},
                          "   Quorvane  Version of 31 July 2001", "14.Lucida Console"),
                bannerBox(129, bannerNames[1], {70, 120, 180, 30},
                          "Warning:  Data analyzed before this date must be reanalyzed.  ",
                          "10.Lucida Console"),
                {.id = 130, .kind = ControlKind::StatusBar, .name = statusBarName},
            },
        .menu =
            {
                {newItem, "&New", "Set up a new Quorvane project."},
                {editItem, "&Edit", "Edit a Quorvane project"},
                {analyzeItem, "&Analyze", "Analyze a Quorvane project"},
                {scoreItem, "Sco&re", "Compute trait score estimates"},
                {displayItem, "&Display", "Display a Quorvane project that has been analysed"},
                {plotFileItem, "&Plot file", "Set up a .qvw file with plotting commands"},
                {compareItem, "&Compare", "Compare two or more groups of subjects"},
                {settingsItem, "&Settings", "Change plotting parameters"},
                {exitItem, "E&xit", "Terminate processing by Quorvane"},
                {helpPopup,
                 "&Help",
                 "",
                 {
                     {firstHelpItem + 0, "About Quorvane", ""},
                     {firstHelpItem + 1, "About New", ""},
                     {firstHelpItem + 2, "About Edit", ""},
                     {firstHelpItem + 3, "About Analyze", ""},
                     {firstHelpItem + 4, "About Score", ""},
                     {firstHelpItem + 5, "About Display", ""},
                     {firstHelpItem + 6, "About Plot File", ""},
                     {firstHelpItem + 7, "About Compare", ""},
                     {firstHelpItem + 8, "About Settings", ""},
                 }},
            },
    };
}

// Every file dialog opens in the default project folder; only the title, the button caption and
// whether the chosen file must exist differ.
void setUpFileDialog(qvp::FileDialog& dialog, const char* title, const char* okCaption,
                     bool mustExist) {
    dialog.title = title;
    dialog.okCaption = okCaption;
    dialog.initialFolder = defaultProjectFolder();
    dialog.mustExist = mustExist;
}

void setUpBox(qvp::MessageBox& box, const char* caption, qvp::MessageButtons buttons,
              qvp::MessageIcon icon) {
    box.caption = caption;
    box.buttons = buttons;
    box.icon = icon;
}

} // namespace

// The static is built on the first call and lives until the program ends, so every call returns a
// reference to the same resource, and QuorvaneMain_Base hands that reference to Form.
const qvp::FormResource& quorvaneMainResource() {
    static const qvp::FormResource resource = makeQuorvaneMainResource();
    return resource;
}

// Only fields are set up here; the timer gets its handler but is not started, which formCreated
// does.
QuorvaneMain::QuorvaneMain(StepDrivers steps) : steps_(std::move(steps)) {
    using qvp::MessageButtons;
    using qvp::MessageIcon;
    setUpBox(inputErrorBox, "Input file error", MessageButtons::RetryCancel,
             MessageIcon::Information);
    setUpBox(warningBox, "Warning", MessageButtons::Ok, MessageIcon::Exclamation);
    setUpBox(monotonicityBox, "Monotonicity Check", MessageButtons::YesNo,
             MessageIcon::Information);
    setUpBox(negativeVarianceBox, "Negative Variance Check", MessageButtons::YesNo,
             MessageIcon::Information);
    setUpBox(finishedBox, "Finished", MessageButtons::Ok, MessageIcon::Information);

    // New, Analyze and Display demand an existing file, while Compare and Score accept a name that
    // does not exist yet.
    setUpFileDialog(newFileDialog, "NewFile", "OK", true);
    setUpFileDialog(analyzeFileDialog, "AnalyzeFile", "Open", true);
    setUpFileDialog(dispFileDialog, "DispFile", "Open", true);
    setUpFileDialog(compareFileDialog, "Files to Compare", "Open", false);
    setUpFileDialog(scoreFileDialog, "ScoreFile", "Open", false);
    printDialog.title = "Printer Information";

    // Help box k sits in slot k, the slot that menu id firstHelpItem + k opens and that helpBox
    // returns for topic k.
    for (std::size_t topic = 0; topic < helpTopicCount; ++topic)
        helpBoxes_[topic] = std::make_unique<HelpBox>(static_cast<HelpTopic>(topic));

    BannerTimer.setHandler([this] { BannerTimer_Timer(); });
    connectMenu();
}

void QuorvaneMain::connectMenu() {
    using namespace mainMenu;
    struct Command {
        int id;
        void (QuorvaneMain::*run)();
        bool showsHint;
    };
    // Score and Settings are the only commands that show no hint when highlighted; every command,
    // Exit included, runs its handler on click.
    static constexpr Command commands[] = {
        {newItem, &QuorvaneMain::newStep, true},
        {editItem, &QuorvaneMain::editStep, true},
        {analyzeItem, &QuorvaneMain::analyzeStep, true},
        {scoreItem, &QuorvaneMain::scoreStep, false},
        {displayItem, &QuorvaneMain::displayStep, true},
        {plotFileItem, &QuorvaneMain::plotFileStep, true},
        {compareItem, &QuorvaneMain::compareStep, true},
        {settingsItem, &QuorvaneMain::settingsStep, false},
        {exitItem, &QuorvaneMain::Exit_Click, true},
    };
    for (const Command& command : commands) {
        connectMenuClick(command.id, command.run);
        if (command.showsHint)
            connectMenuSelect(command.id, [this, id = command.id] { showMenuHint(id); });
    }
    // A click on help item k creates help box k, with this window passed to create.
    for (std::size_t topic = 0; topic < helpTopicCount; ++topic)
        connectMenuClick(firstHelpItem + static_cast<int>(topic),
                         [this, topic] { helpBoxes_[topic]->create(this); });
}

// Resets the progress bar, starts the banner timer, and reads the screen, printer and PostScript
// page layouts from their files by bare name.
void QuorvaneMain::formCreated() {
    setProgress(0);
    BannerTimer.start(bannerPeriodMs);

    // errorBox is set up here rather than in the constructor, so its caption, Ok button and Stop
    // icon apply once the window has been created.
    setUpBox(errorBox, "Error", qvp::MessageButtons::Ok, qvp::MessageIcon::Stop);
    setProgramLimits();
    ProgramState& state = programState();
    const std::pair<pagespec*, const char*> settingsFiles[] = {
        {&state.screenPageSpec, "QVdisplay.txt"},
        {&state.printerPageSpec, "QVprint.txt"},
        {&state.postScriptPageSpec, "QVpostscript.txt"},
    };
    // A missing file leaves its defaults without a word; one that is not a file is said to.
    for (const auto& [layout, name] : settingsFiles) {
        if (layout->readFromFile(name))
            continue;
        // The statement is empty when there is nothing to warn of; otherwise the note follows it,
        // so up to three warnings can appear, one per layout file.
        const std::string notAFile = notAFileStatement(name, fileKindAt(name));
        if (notAFile.empty())
            continue;
        warningBox.text = notAFile + " Quorvane reads only regular files, so the plot settings "
                                     "it would hold keep their defaults.";
        warningBox.show(this);
    }
}

// The first paint finds no bitmap, so it makes one of the client size, captures the window into it
// and draws nothing more. Later paints copy the bitmap back over the bitmap's own size, so after
// the window grows, the part beyond the first size is not restored.
void QuorvaneMain::paint() {
    FrameState& frame = frameState();
    qvp::Canvas& window = windowCanvas();
    qvp::Size client = clientSize();
    qvp::Rect area{0, 0, client.width, client.height};
    if (!frame.offscreenCanvas) {
        frame.offscreenCanvas = qvp::platform().createBitmapCanvas(client);
        frame.offscreenCanvas->copyFrom(window, area);
        return;
    }
    qvp::Size kept = frame.offscreenCanvas->size();
    window.copyFrom(*frame.offscreenCanvas, {0, 0, kept.width, kept.height});
}

// Makes the bitmap if no paint has made it yet, then copies the window over the bitmap's size, so
// that the next paint restores what a step drew.
void QuorvaneMain::copyWindowToOffscreen() {
    FrameState& frame = frameState();
    if (!frame.offscreenCanvas)
        frame.offscreenCanvas = qvp::platform().createBitmapCanvas(clientSize());
    qvp::Size kept = frame.offscreenCanvas->size();
    frame.offscreenCanvas->copyFrom(windowCanvas(), {0, 0, kept.width, kept.height});
    // What a step draws goes into the window's picture only; the window system shows it when
    // the window paints, and nothing else would make it paint before the next form opens.
    repaintNow();
}

// The window goes with the main form when the application ends.
void QuorvaneMain::closeBoxPressed() {
    qvp::quitMessageLoop();
}

// Exit ends the message loop just as the close box does.
void QuorvaneMain::Exit_Click() {
    qvp::quitMessageLoop();
}

// Does nothing when the status bar has been removed or the id names no menu item.
void QuorvaneMain::showMenuHint(int menuId) {
    const qvp::MenuItemResource* item = resource().findMenuItem(menuId);
    if (auto* bar = findControl<qvp::StatusBar>(statusBarName); bar != nullptr && item != nullptr)
        bar->setText(item->hint);
}

void QuorvaneMain::BannerTimer_Timer() {
    removeBanner();
}

// Removes both banner boxes by name; both the timer's tick and a step, through StepFrame, reach
// this method.
void QuorvaneMain::removeBanner() {
    for (const char* name : bannerNames)
        removeControl(name);
}

// Without the progress bar, setProgress does nothing and progress reads 0.
void QuorvaneMain::setProgress(int position) {
    if (auto* bar = findControl<qvp::ProgressBar>(progressBarName))
        bar->setPosition(position);
}

int QuorvaneMain::progress() {
    auto* bar = findControl<qvp::ProgressBar>(progressBarName);
    return bar != nullptr ? bar->position() : 0;
}

// A step asks for memory only after checking its counts against its files; what a large but
// sound project still cannot get ends the step, not the program. Whatever the step was writing
// is dropped as the unwinding goes.
void QuorvaneMain::runStep(const StepDriver& step) {
    // An empty driver, which is a step the program is built without, runs nothing.
    if (!step)
        return;
    try {
        step(*this);
    } catch (const std::bad_alloc&) {
        // The bar is set back to 0 so that it does not stay at the failed step's last position.
        setProgress(0);
        showError("There is not enough memory for this step.");
    }
}

void QuorvaneMain::newStep() {
    runStep(steps_.newStep);
}

void QuorvaneMain::editStep() {
    runStep(steps_.editStep);
}

void QuorvaneMain::analyzeStep() {
    runStep(steps_.analyzeStep);
}

void QuorvaneMain::scoreStep() {
    runStep(steps_.scoreStep);
}

void QuorvaneMain::displayStep() {
    runStep(steps_.displayStep);
}

void QuorvaneMain::plotFileStep() {
    runStep(steps_.plotFileStep);
}

void QuorvaneMain::compareStep() {
    runStep(steps_.compareStep);
}

void QuorvaneMain::settingsStep() {
    runStep(steps_.settingsStep);
}
