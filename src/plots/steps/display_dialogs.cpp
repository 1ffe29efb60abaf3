/*
 * Builds the layouts of four Display step dialogs and handles their clicks. Each resource function
 * builds its form on first call and keeps it in a function-local static, which the matching _Base
 * constructor hands to Form. The step writes a form's public members, calls create, and reads the
 * members back once the form closes. formCreated copies those members into the controls, and each
 * closing handler calls endDialog(1) and then sets the member the step reads. The two navigation
 * forms share one menu whose item ids are the constants below.
 */
#include "plots/steps/display_dialogs.h"

#include "platform/controls.h"
#include "platform/resource_builders.h"
#include "project/navigation.h"
#include "project/number_text.h"

using qvp::button;
using qvp::ButtonRole;
using qvp::ControlKind;
using qvp::FormResource;
using qvp::label;
using qvp::ListBox;
using qvp::MessageButtons;
using qvp::MessageIcon;
using qvp::MessageResult;
using qvp::TextBox;

namespace {

// The same constants label the menu items in navigationMenu and are passed to connectMenuClick in
// the constructors, so each handler finds its item.
constexpr int menuNext = 1000;
constexpr int menuPrevious = 1001;
constexpr int menuDisplayVariable = 1002;
constexpr int menuPrint = 1003;

// Both navigation forms get these four items in this order; only the hints differ, and NewSubj
// passes empty ones.
std::vector<qvp::MenuItemResource> navigationMenu(const char* nextHint, const char* previousHint) {
    return {
        {.id = menuNext, .text = "&Next", .hint = nextHint},
        {.id = menuPrevious, .text = "&Previous", .hint = previousHint},
        {.id = menuDisplayVariable, .text = "&Display Variable"},
        {.id = menuPrint, .text = "P&rint"},
    };
}

// One '#' is placed per digit and maxLength is the same count: digits 3 gives mask "###" and
// length 3, so item numbers have at most three digits and subject numbers at most seven.
qvp::ControlResource digitBox(int id, const char* name, qvp::Rect rect, int digits) {
    return {.id = id,
            .kind = ControlKind::MaskedTextBox,
            .name = name,
            .rect = rect,
            .maxLength = digits,
            .mask = std::string(static_cast<std::size_t>(digits), '#')};
}

// NextDisplay passes empty text because its Help handler fills in the paragraph for the selected
// entry each time.
void setUpHelpBox(qvp::MessageBox& box, const std::string& text) {
    box.caption = "Help";
    box.text = text;
    box.buttons = MessageButtons::Ok;
    box.icon = MessageIcon::Information;
}

} // namespace

// The 13 list entries are in the same order as the entry constants in the display step and the
// paragraphs of displayListHelpText, so an entry's index selects both its action and its help.
const FormResource& nextDisplayResource() {
    static const FormResource resource{
        .name = "NextDisplay",
        .caption = "Next Display?",
        .rect = {600, 20, 137, 152},
        .placement = qvp::Placement::AtParentClient,
        .controls = {
            {.id = 101,
             .kind = ControlKind::ListBox,
             .name = "NextDisplayListBox",
             .rect = {10, 10, 115, 110},
             .verticalScroll = true,
             .entries = {"Options", "Items", "Expected Score ", "Arc Length",
                         "Standard Error of Observed Score", "Distribution of Scores",
                         "Test Information Function", "Standard Error of Estimated Score",
                         "Reliability Function", "Principal Components",
                         "Individual Score Credibility", "Select Display Variable",
                         "Toggle Print of Plots"}},
            button(102, "NextDisplayOK", {10, 130, 30, 14}, "OK", ButtonRole::Default),
            button(103, "QuitButton", {55, 130, 30, 14}, "Quit"),
            button(104, "HelpButton", {100, 130, 30, 14}, "Help"),
        }};
    return resource;
}

// The number box takes three digits. The menu gives Next, Previous, Display Variable and Print
// beside the OK, Cancel, Help and Quit buttons.
const FormResource& newPlotItemResource() {
    static const FormResource resource{
        .name = "NewPlotItem",
        .caption = "Next Item?",
        .rect = {600, 20, 173, 56},
        .placement = qvp::Placement::AtParentClient,
        .controls =
            {
                button(102, "cb_OK", {5, 30, 35, 14}, "OK", ButtonRole::Default),
                button(103, "cb_Cancel", {45, 30, 35, 14}, "Cancel", ButtonRole::Cancel),
                button(104, "cb_Help", {85, 30, 35, 14}, "Help"),
                digitBox(105, "NextPlotText", {5, 5, 35, 15}, 3),
                label(106, "NextPlotLabel", {45, 8, 125, 10},
                      "Enter the number of next item to plot"),
                button(108, "QuitButton", {125, 30, 35, 14}, "Quit"),
            },
        .menu = navigationMenu("Plot the next item", "Plot the item before this one")};
    return resource;
}

// The same layout as the item form, but with a seven-digit box and a menu without hints.
const FormResource& newSubjResource() {
    static const FormResource resource{
        .name = "NewSubj",
        .caption = "Next Subject?",
        .rect = {600, 20, 173, 61},
        .placement = qvp::Placement::AtParentClient,
        .controls =
            {
                button(102, "cb_OK", {5, 35, 35, 14}, "OK", ButtonRole::Default),
                button(103, "cb_Cancel", {45, 35, 35, 14}, "Cancel", ButtonRole::Cancel),
                button(104, "cb_Help", {85, 35, 35, 14}, "Help"),
                label(105, "NextSubjLabel", {40, 8, 130, 10},
                      "Enter the number of next subject to plot"),
                digitBox(106, "NextSubjText", {5, 5, 30, 15}, 7),
                button(108, "QuitButton", {125, 35, 35, 14}, "Quit"),
            },
        .menu = navigationMenu("", "")};
    return resource;
}

// Entry order gives the displayVariable values noted in the header. The single button holds both
// the default and the cancel role because the form has no Cancel.
const FormResource& displayVarResource() {
    static const FormResource resource{
        .name = "DisplayVar",
        .caption = "Display Variable",
        .rect = {5, 90, 118, 74},
        .controls = {
            {.id = 101,
             .kind = ControlKind::ListBox,
             .name = "DispVarListBox",
             .rect = {20, 15, 75, 35},
             .entries = {"Standard Normal", "Expected Score", "Expected Rest Score", "Arc Length"}},
            button(102, "OK", {35, 55, 45, 14}, "OK", ButtonRole::DefaultAndCancel),
        }};
    return resource;
}

// Help text is left empty here because it depends on the entry selected when Help is pressed.
NextDisplay::NextDisplay() {
    setUpHelpBox(helpBox, {});
    connectClick("NextDisplayOK", &NextDisplay::NextDisplayOK_Click);
    connectClick("QuitButton", &NextDisplay::QuitButton_Click);
    connectClick("HelpButton", &NextDisplay::HelpButton_Click);
}

void NextDisplay::formCreated() {
    // The step sets plotType before create, so the list reopens on the previous choice.
    control<ListBox>("NextDisplayListBox").select(plotType);
}

// selectedIndex gives -1 when nothing is selected. The step's loop matches -1 to no entry and
// shows the list again.
void NextDisplay::NextDisplayOK_Click() {
    endDialog(1);
    plotType = control<ListBox>("NextDisplayListBox").selectedIndex();
}

// displayListQuit is the one value that ends the step's loop.
void NextDisplay::QuitButton_Click() {
    endDialog(1);
    plotType = displayListQuit;
}

// plotType is overwritten even though the form stays open. A later OK or Quit sets it again.
void NextDisplay::HelpButton_Click() {
    plotType = control<ListBox>("NextDisplayListBox").selectedIndex();
    if (plotType < 0) {
        return;
    }
    // plotType is 0 .. 12 here, so a paragraph is always found.
    helpBox.text = displayListHelpText(plotType);
    helpBox.show(this);
}

void setUpItemNumberBox(qvp::MessageBox& box) {
    box.caption = "Incorrect item number";
    box.icon = qvp::MessageIcon::Stop;
    box.buttons = qvp::MessageButtons::Ok;
}

// For example, "5" with itemCount 10 gives index 4. "11" is shown in the box, the text becomes
// "-1", and -1 is returned, which ends the step's browsing.
int32_t checkedItemIndex(std::string& itemText, int32_t itemCount, qvp::MessageBox& numberBox,
                         const qvp::Form* owner) {
    const int32_t index = indexFromNumberText(itemText);
    if (index >= 0 && index < itemCount) {
        return index;
    }
    numberBox.text = itemText;
    numberBox.show(owner);
    itemText = "-1";
    return -1;
}

NewPlotItem::NewPlotItem() {
    setUpItemNumberBox(numberBox);
    setUpHelpBox(helpBox, itemPlotHelpText());
    connectClick("cb_OK", &NewPlotItem::cb_OK_Click);
    connectClick("cb_Cancel", &NewPlotItem::cb_Cancel_Click);
    connectClick("cb_Help", &NewPlotItem::cb_Help_Click);
    connectClick("QuitButton", &NewPlotItem::QuitButton_Click);
    connectMenuClick(menuNext, &NewPlotItem::Next_Click);
    connectMenuClick(menuPrevious, &NewPlotItem::Previous_Click);
    connectMenuClick(menuDisplayVariable, &NewPlotItem::DisplayVariable_Click);
    connectMenuClick(menuPrint, &NewPlotItem::Print_Click);
}

// The step sets itemText to the shown item's 1-based number before each create.
void NewPlotItem::formCreated() {
    control<TextBox>("NextPlotText").setText(itemText);
}

// A wrong number leaves the item plots, after saying so.
void NewPlotItem::cb_OK_Click() {
    itemText = control<TextBox>("NextPlotText").text();
    itemIndex = checkedItemIndex(itemText, itemCount, numberBox, this);
    endDialog(1);
}

// itemIndex keeps the value the step gave it, so the same item is plotted again.
void NewPlotItem::cb_Cancel_Click() {
    endDialog(1);
}

void NewPlotItem::cb_Help_Click() {
    helpBox.show(this);
}

// -1 ends the step's browse loop.
void NewPlotItem::QuitButton_Click() {
    endDialog(1);
    itemIndex = -1;
}

// The step plots whatever index this gives; a value outside 0 .. itemCount-1 ends browsing.
void NewPlotItem::Next_Click() {
    endDialog(1);
    itemIndex = nextIndex(itemIndex, itemCount);
}

void NewPlotItem::Previous_Click() {
    endDialog(1);
    itemIndex = previousIndex(itemIndex, itemCount);
}

// The step compares displayVariableRequest with its current variable after the form closes and
// rebuilds the axis when they differ.
void NewPlotItem::DisplayVariable_Click() {
    endDialog(1);
    toggleDisplayVariable(displayToggle, displayVariableRequest);
}

// The step clears printRequested before each create, so one click prints the plot shown behind the
// form once.
void NewPlotItem::Print_Click() {
    endDialog(1);
    printRequested = !printRequested;
}

// Unlike the item form, this box offers Retry and Cancel so that a wrong subject number can be
// typed again.
NewSubj::NewSubj() {
    numberBox.caption = "Subject number error";
    numberBox.buttons = MessageButtons::RetryCancel;
    numberBox.icon = MessageIcon::Stop;
    setUpHelpBox(helpBox, credibilityPlotHelpText());
    connectClick("cb_OK", &NewSubj::cb_OK_Click);
    connectClick("cb_Cancel", &NewSubj::cb_Cancel_Click);
    connectClick("cb_Help", &NewSubj::cb_Help_Click);
    connectClick("QuitButton", &NewSubj::QuitButton_Click);
    connectMenuClick(menuNext, &NewSubj::Next_Click);
    connectMenuClick(menuPrevious, &NewSubj::Previous_Click);
    connectMenuClick(menuDisplayVariable, &NewSubj::DisplayVariable_Click);
    connectMenuClick(menuPrint, &NewSubj::Print_Click);
}

void NewSubj::formCreated() {
    control<TextBox>("NextSubjText").setText(subjectText);
}

// The members change only when the number is valid, so that Retry followed by Cancel or the
// close box, and Cancel in the error box, all show the current subject again.
void NewSubj::cb_OK_Click() {
    const std::string typed = control<TextBox>("NextSubjText").text();
    const int32_t index = indexFromNumberText(typed);
    if (index >= 0 && index < subjectCount) {
        subjectText = typed;
        subjectIndex = index;
        endDialog(1);
        return;
    }
    numberBox.text = typed;
    // Any other result, such as Retry, leaves the form open with the typed text still in the box.
    if (numberBox.show(this) == MessageResult::Cancel) {
        endDialog(1);
    }
}

void NewSubj::cb_Cancel_Click() {
    endDialog(1);
}

void NewSubj::cb_Help_Click() {
    helpBox.show(this);
}

// -1 ends the step's browse loop over subjects.
void NewSubj::QuitButton_Click() {
    endDialog(1);
    subjectIndex = -1;
}

void NewSubj::Next_Click() {
    endDialog(1);
    subjectIndex = nextIndex(subjectIndex, subjectCount);
}

void NewSubj::Previous_Click() {
    endDialog(1);
    subjectIndex = previousIndex(subjectIndex, subjectCount);
}

void NewSubj::DisplayVariable_Click() {
    endDialog(1);
    toggleDisplayVariable(displayToggle, displayVariableRequest);
}

void NewSubj::Print_Click() {
    endDialog(1);
    printRequested = !printRequested;
}

DisplayVar::DisplayVar() {
    connectClick("OK", &DisplayVar::OK_Click);
}

void DisplayVar::formCreated() {
    control<ListBox>("DispVarListBox").select(displayVariable);
}

// The step passes the new value to changeDisplayVariable only when it differs from the current
// one.
void DisplayVar::OK_Click() {
    endDialog(1);
    displayVariable = control<ListBox>("DispVarListBox").selectedIndex();
}
