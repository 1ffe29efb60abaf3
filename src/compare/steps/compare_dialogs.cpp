/*
 * Builds the Compare step's five dialogs: the number of projects, the group labels, the list of
 * comparison kinds, and the navigators for the option and item comparison plots. Each layout is a
 * function-local static FormResource, built on first use and handed to the matching form's base
 * class. Each constructor connects buttons and menu items to handlers, and formCreated copies
 * public members into the controls when the form opens. The handlers end the dialog, with 1 for a
 * choice and 0 for Cancel, and write the user's choice back into members that the caller reads
 * after the dialog closes. Help texts are assembled from shared paragraphs.
 */
#include "compare/steps/compare_dialogs.h"

#include "plots/steps/display_dialogs.h"

#include "platform/controls.h"
#include "platform/resource_builders.h"
#include "project/limits.h"
#include "project/navigation.h"
#include "project/number_text.h"

#include <algorithm>

using qvp::button;
using qvp::ButtonRole;
using qvp::ControlKind;
using qvp::FormResource;
using qvp::label;
using qvp::ListBox;
using qvp::MenuItemResource;
using qvp::TextBox;

namespace {

// Menu command ids sit above every control id in these forms (101 to 111), so a menu id never
// names a control; both navigators connect the same four.
constexpr int menuNext = 1000;
constexpr int menuPrevious = 1001;
constexpr int menuDisplayVariable = 1002;
constexpr int menuPrint = 1003;

// One caption for the help boxes of NextComp, NewCompItemOp and NewCompItem.
constexpr const char* helpCaption = "Help";

// Every group's label on a line of its own, with its CR LF: with a smaller limit the labels
// of many groups fill the box and no label can be retyped.
constexpr int labelTextLimit = limits::maxCompareFiles * (static_cast<int>(groupLabelLength) + 2);

// These two lines end mid-sentence ("as a function of") and are finished by groupCurvesLines,
// which begins "the latent trait."
const char* const optionCurvesLine =
    "The curves show how the probability of choosing an option varies as a function of\n";
const char* const itemCurvesLine = "The curves show how the item score varies as a function of\n";
const char* const groupCurvesLines =
    "the latent trait.  There is one numbered curve for each group, in the order in which\n"
    "the files were chosen.  The first group is the reference group, and the others are\n"
    "focal groups.\n";
// Starts with "\n" so that, after text ending in a newline, it opens with a blank line; it has no
// final newline, so callers add their own.
const char* const difParagraph =
    "\n"
    "DIF, or differential item functioning, is a summary measure of how far the curve of a\n"
    "focal group is from the curve of the reference group.  It is shown to the right of the\n"
    "graph together with its standard error.  The larger the DIF, the more the two curves\n"
    "differ.  If the DIF measure is twice or more in size than the standard error, it\n"
    "may be said that the DIF measure is statistically significant, and that the focal\n"
    "reference groups do not respond to this item in the same way.";
const char* const densitiesHelp =
    "The curves show the estimated distributions of the latent trait among the subjects in\n"
    "the sample that has been analyzed for each group.  These curves are called the density\n"
    "function for the groups.  The vertical scale is defined by the requirement that the area\n"
    "under the curve be one, and is therefore not directly interpretable.";
const char* const scoresHelp =
    "The test scores for the reference group are plotted on the horizontal axis and the scores\n"
    "for each focal group are plotted on the vertical axis.  If the distribution of scores\n"
    "is about the same for the two groups, this curve will be close to the diagonal line shown.\n"
    "The score quantiles for each group are also shown.";
const char* const togglePrintHelp =
    "This option doesn't plot anything, but allows you to print the graphs that you select, or,\n"
    "if this has already been enabled, to stop printing the graphs.";

const char* const horizontalAxisLines =
    "The horizontal axis indicates what the test or scale is designed to measure.\n"
    "There are four ways of showing this:\n"
    "  - the score on the test or scale (the default choice)\n"
    "  - the rest score, meaning the score without counting this item\n"
    "  - the standard normal latent trait score used by Quorvane to calculate results\n"
    "  - the arc length along the curve defined by the possible probability values\n"
    "\n";
const char* const groupNumberLines =
    "There is one curve for each group, numbered in the order in which the files were\n"
    "chosen.  The first group is the reference group, and the others are focal groups.\n";
const char* const displayAndPrintLines =
    "Click on the Display Variable menu item to switch the horizontal axis between the\n"
    "score and the standard normal latent trait.\n"
    "Click on the Print menu item to print this plot.\n";

// entry is the NextComp list index, in list order (0 Options to 4 Toggle Print of Plots); any
// other value, quitSelection included, gives an empty text.
std::string nextCompHelpText(int32_t entry) {
    switch (entry) {
    case 0:
        return std::string(optionCurvesLine) + groupCurvesLines + difParagraph;
    case 1:
        return std::string(itemCurvesLine) + groupCurvesLines + difParagraph;
    case 2:
        return densitiesHelp;
    case 3:
        return scoresHelp;
    case 4:
        return togglePrintHelp;
    default:
        return {};
    }
}

// Fixed at construction of NewCompItemOp; the "\n\n" after difParagraph ends its last sentence and
// leaves a blank line before the menu instructions.
std::string optionNavigationHelpText() {
    return std::string(horizontalAxisLines) +
           "The vertical axis indicates the probability of choosing this option.\n" +
           groupNumberLines + difParagraph +
           "\n\n"
           "Click on the Next menu item to advance to the next option.\n"
           "Click on the Previous menu item to return to the previous option.\n" +
           displayAndPrintLines +
           "To compare a particular item and option, enter their numbers in the two boxes and\n"
           "click on the OK button.";
}

std::string itemNavigationHelpText() {
    return std::string(horizontalAxisLines) +
           "The vertical axis indicates the score on this particular item.\n" + groupNumberLines +
           difParagraph +
           "\n\n"
           "Click on the Next menu item to advance to the next item.\n"
           "Click on the Previous menu item to return to the previous item.\n" +
           displayAndPrintLines +
           "To compare a particular item, enter its number in the box and click on the OK button.";
}

// The hint, when given, is attached only to Next; NewCompItem passes an empty one.
std::vector<MenuItemResource> navigationMenu(std::string nextHint) {
    return {
        {.id = menuNext, .text = "Next", .hint = std::move(nextHint)},
        {.id = menuPrevious, .text = "Previous"},
        {.id = menuDisplayVariable, .text = "Display Variable"},
        {.id = menuPrint, .text = "Print"},
    };
}

// Item and option boxes take at most three characters through the "###" mask; the number itself is
// checked by the handlers and the step, not here.
qvp::ControlResource numberTextBox(int id, std::string name, qvp::Rect rect) {
    return {.id = id,
            .kind = ControlKind::MaskedTextBox,
            .name = std::move(name),
            .rect = rect,
            .maxLength = 3,
            .mask = "###"};
}

} // namespace

// The static is built once, on the first call, and every NumCompFiles form shares it afterwards;
// the other resource functions below work the same way.
const FormResource& numCompFilesResource() {
    static const FormResource resource{
        .name = "NumCompFiles",
        .caption = "Comparison of Files",
        .rect = {453, 124, 203, 61},
        .controls = {
            button(101, "cb_OK", {10, 30, 53, 14}, "OK", ButtonRole::Default),
            button(102, "cb_Cancel", {70, 30, 53, 14}, "Cancel", ButtonRole::Cancel),
            button(103, "cb_Help", {130, 30, 53, 14}, "Help"),
            {.id = 104,
             .kind = ControlKind::MaskedTextBox,
             .name = "NfilesList",
             .rect = {10, 10, 15, 12},
             .maxLength = 2,
             .mask = "##"},
            label(105, "NfilesLabel", {30, 10, 135, 10},
                  "Enter the number of files to be compared"),
        }};
    return resource;
}

// The multiline box takes Return as a new line (wantReturn), so Enter pressed in it starts another
// label instead of pressing OK.
const FormResource& compLabelResource() {
    static const FormResource resource{
        .name = "CompLabel",
        .caption = "Subgroup Labels for Compare Step",
        .rect = {13, 112, 165, 166},
        .controls = {
            // The only button: Esc presses it, Enter too outside the box of labels.
            button(101, "cb_OK", {70, 140, 30, 16}, "OK", ButtonRole::DefaultAndCancel),
            {.id = 102,
             .kind = ControlKind::Label,
             .name = "CompLabelLabel",
             .rect = {5, 5, 150, 15},
             .text = "Edit labels for each group (8 characters or less)",
             .wordWrap = true},
            {.id = 103,
             .kind = ControlKind::TextBox,
             .name = "CompLabelText",
             .rect = {60, 30, 65, 105},
             .maxLength = labelTextLimit,
             .multiLine = true,
             .verticalScroll = true,
             .wantReturn = true},
        }};
    return resource;
}

// The entry order must match nextCompHelpText and the step's switch on the selection: index 0 is
// Options, 4 is Toggle Print.
const FormResource& nextCompResource() {
    static const FormResource resource{
        .name = "NextComp",
        .caption = "Next Comparison?",
        .rect = {529, 72, 122, 92},
        .placement = qvp::Placement::AtParentClient,
        .controls = {
            {.id = 101,
             .kind = ControlKind::ListBox,
             .name = "NextCompListBox",
             .rect = {20, 10, 75, 50},
             .entries = {"Options", "Items", "Densities", "Scores", "Toggle Print of Plots"}},
            button(102, "NextCompOK", {5, 70, 30, 15}, "OK", ButtonRole::Default),
            button(103, "HelpButton", {85, 70, 30, 14}, "Help"),
            button(105, "QuitButton", {45, 70, 30, 16}, "Quit"),
        }};
    return resource;
}

const FormResource& newCompItemOpResource() {
    static const FormResource resource{
        .name = "NewCompItemOp",
        .caption = "Next item and option to compare?",
        .rect = {459, 115, 180, 68},
        .placement = qvp::Placement::AtParentClient,
        .controls =
            {
                // Neither the default nor the cancel button: Enter and Esc do nothing here.
                button(102, "cb_OK", {5, 35, 35, 14}, "OK"),
                button(103, "cb_Cancel", {50, 35, 40, 14}, "Cancel"),
                button(104, "cb_Help", {140, 35, 30, 14}, "Help"),
                numberTextBox(105, "NextItemText", {5, 5, 20, 12}),
                label(106, "NextItemLabel", {30, 5, 140, 10},
                      "Enter the number of next item to compare"),
                numberTextBox(107, "NextOptionText", {5, 20, 20, 13}),
                label(108, "NextOptionLabel", {30, 20, 146, 10},
                      "Enter the number of next option to compare"),
                button(111, "QuitButton", {100, 35, 30, 14}, "Quit"),
            },
        .menu = navigationMenu("Compare the next option ")};
    return resource;
}

const FormResource& newCompItemResource() {
    static const FormResource resource{
        .name = "NewCompItem",
        .caption = "Next Item to Compare",
        .rect = {459, 115, 173, 55},
        .placement = qvp::Placement::AtParentClient,
        .controls =
            {
                numberTextBox(102, "NextItemText", {5, 5, 20, 15}),
                label(103, "NextItemLabel", {30, 5, 135, 10},
                      "Enter the number of next item to compare"),
                button(104, "cb_OK", {5, 25, 35, 15}, "OK", ButtonRole::Default),
                button(105, "cb_Cancel", {45, 25, 35, 15}, "Cancel", ButtonRole::Cancel),
                button(106, "cb_Help", {130, 25, 30, 14}, "Help"),
                button(108, "QuitButton", {90, 25, 30, 14}, "Quit"),
            },
        .menu = navigationMenu({})};
    return resource;
}

// The upper bound is checked first; for example, with maxGroups 5, a count of 7 is too large,
// while 0 or a negative count gets the "at least 1" message.
std::optional<std::string> groupCountError(int32_t groupCount, int32_t maxGroups) {
    if (groupCount > maxGroups) {
        return "Number of files to compare too large.";
    }
    if (groupCount < 1) {
        return "Number of files to compare must be at least 1.";
    }
    return std::nullopt;
}

NumCompFiles::NumCompFiles() {
    connectClick("cb_OK", &NumCompFiles::cb_OK_Click);
    connectClick("cb_Cancel", &NumCompFiles::cb_Cancel_Click);
}

int32_t NumCompFiles::groupCount() const {
    return textToInt(fileCountText);
}

void NumCompFiles::formCreated() {
    control<TextBox>("NfilesList").setText(fileCountText);
}

// Result 1 is what runCompareStep requires to go on; the text is stored only on OK.
void NumCompFiles::cb_OK_Click() {
    endDialog(1);
    fileCountText = control<TextBox>("NfilesList").text();
}

void NumCompFiles::cb_Cancel_Click() {
    endDialog(0);
}

CompLabel::CompLabel() {
    connectClick("cb_OK", &CompLabel::cb_OK_Click);
}

void CompLabel::formCreated() {
    // Labels are joined with CR LF, the line break of the multiline box; the first has no
    // separator before it, and an empty label list gives an empty box.
    std::string text;
    for (std::size_t group = 0; group < labels.size(); ++group) {
        if (group > 0) {
            text += "\r\n";
        }
        text += labels[group];
    }
    control<TextBox>("CompLabelText").setText(text);
}

void CompLabel::cb_OK_Click() {
    endDialog(1);
    const std::string text = control<TextBox>("CompLabelText").text();
    // lineStart moves past each CR LF in turn; a value above the text's size means the lines ran
    // out.
    std::size_t lineStart = 0;
    for (std::string& label : labels) {
        // The test is ">" rather than ">=": substr at exactly text.size() is valid and gives an
        // empty label, as for the line after a trailing CR LF.
        if (lineStart > text.size()) {
            label.clear();
            continue;
        }
        // Lines are split only on CR LF; a lone LF stays inside a label.
        std::size_t lineEnd = text.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = text.size();
        }
        // Longer lines are cut, not rejected. For example, text "ab\r\ncdefghijk" gives "ab", then
        // "cdefghij"; lineStart then becomes 15 > 13, so a third label is cleared.
        label = text.substr(lineStart, std::min(lineEnd - lineStart, groupLabelLength));
        lineStart = lineEnd + 2;
    }
}

NextComp::NextComp() {
    helpBox.caption = helpCaption;
    connectClick("NextCompOK", &NextComp::NextCompOK_Click);
    connectClick("QuitButton", &NextComp::QuitButton_Click);
    connectClick("HelpButton", &NextComp::HelpButton_Click);
}

void NextComp::formCreated() {
    control<ListBox>("NextCompListBox").select(selection);
}

void NextComp::NextCompOK_Click() {
    endDialog(1);
    // run() switches on this value; -1, with nothing selected, falls to its default case and the
    // list opens again.
    selection = control<ListBox>("NextCompListBox").selectedIndex();
}

void NextComp::QuitButton_Click() {
    endDialog(1);
    // 5 is one past the last entry, so it cannot be confused with a list index; run() clears the
    // window and returns.
    selection = quitSelection;
}

void NextComp::HelpButton_Click() {
    // Help also overwrites selection, without ending the dialog; with nothing selected, no help is
    // shown.
    selection = control<ListBox>("NextCompListBox").selectedIndex();
    if (selection < 0) {
        return;
    }
    helpBox.text = nextCompHelpText(selection);
    helpBox.show(this);
}

NewCompItemOp::NewCompItemOp() {
    // numberBox is prepared here and later passed to checkedItemIndex, which reports a typed item
    // number that cannot be used.
    setUpItemNumberBox(numberBox);
    helpBox.caption = helpCaption;
    helpBox.text = optionNavigationHelpText();
    connectClick("cb_OK", &NewCompItemOp::cb_OK_Click);
    connectClick("cb_Cancel", &NewCompItemOp::cb_Cancel_Click);
    connectClick("cb_Help", &NewCompItemOp::cb_Help_Click);
    connectClick("QuitButton", &NewCompItemOp::QuitButton_Click);
    connectMenuClick(menuNext, &NewCompItemOp::Next_Click);
    connectMenuClick(menuPrevious, &NewCompItemOp::Previous_Click);
    connectMenuClick(menuDisplayVariable, &NewCompItemOp::DisplayVariable_Click);
    connectMenuClick(menuPrint, &NewCompItemOp::Print_Click);
}

void NewCompItemOp::formCreated() {
    // The step sets both texts before each opening to the shown plot's 1-based numbers; for
    // example, item index 0 and option index 2 show "1" and "3".
    control<TextBox>("NextItemText").setText(itemText);
    control<TextBox>("NextOptionText").setText(optionText);
}

void NewCompItemOp::cb_OK_Click() {
    endDialog(1);
    itemText = control<TextBox>("NextItemText").text();
    optionText = control<TextBox>("NextOptionText").text();
    // The option is not checked against the item here; showOptions replaces an option outside the
    // item's options with option 1 and shows an error.
    optionIndex = indexFromNumberText(optionText);
    itemIndex = checkedItemIndex(itemText, itemCount, numberBox, this);
}

void NewCompItemOp::cb_Cancel_Click() {
    // The indexes keep the values the step set, so showOptions draws the same item and option
    // again.
    endDialog(0);
}

void NewCompItemOp::cb_Help_Click() {
    helpBox.show(this);
}

void NewCompItemOp::QuitButton_Click() {
    endDialog(1);
    // Ends with 1, not 0: the step leaves the option plots when itemIndex is below 0.
    itemIndex = -1;
}

void NewCompItemOp::Next_Click() {
    endDialog(1);
    // The option advances within the item; past its last option it goes to option 0 of the item
    // nextIndex gives. For example, with itemOptionCount 4, option index 3 moves to the next item.
    if (optionIndex < itemOptionCount - 1) {
        ++optionIndex;
        return;
    }
    optionIndex = 0;
    itemIndex = nextIndex(itemIndex, itemCount);
}

void NewCompItemOp::Previous_Click() {
    endDialog(1);
    if (optionIndex > 0) {
        --optionIndex;
        return;
    }
    // Before option 0 comes the last option of the item before. For example, with
    // previousItemOptionCount 3, that item opens at option index 2.
    optionIndex = previousItemOptionCount - 1;
    itemIndex = previousIndex(itemIndex, itemCount);
}

void NewCompItemOp::DisplayVariable_Click() {
    endDialog(1);
    // The step compares displayVariableRequest with its current display variable after the dialog
    // closes and rebuilds the axis only when they differ.
    toggleDisplayVariable(displayToggle, displayVariableRequest);
}

void NewCompItemOp::Print_Click() {
    endDialog(1);
    // The step sets printRequested to false before each opening, so one click asks to print the
    // plot just shown; afterNavigation prints it and clears the flag.
    printRequested = !printRequested;
}

NewCompItem::NewCompItem() {
    setUpItemNumberBox(numberBox);
    helpBox.caption = helpCaption;
    helpBox.text = itemNavigationHelpText();
    connectClick("cb_OK", &NewCompItem::cb_OK_Click);
    connectClick("cb_Cancel", &NewCompItem::cb_Cancel_Click);
    connectClick("cb_Help", &NewCompItem::cb_Help_Click);
    connectClick("QuitButton", &NewCompItem::QuitButton_Click);
    connectMenuClick(menuNext, &NewCompItem::Next_Click);
    connectMenuClick(menuPrevious, &NewCompItem::Previous_Click);
    connectMenuClick(menuDisplayVariable, &NewCompItem::DisplayVariable_Click);
    connectMenuClick(menuPrint, &NewCompItem::Print_Click);
}

void NewCompItem::formCreated() {
    control<TextBox>("NextItemText").setText(itemText);
}

void NewCompItem::cb_OK_Click() {
    endDialog(1);
    itemText = control<TextBox>("NextItemText").text();
    // itemText is kept even when the number is rejected, and the step never resets it, so the box
    // reopens with what was typed.
    itemIndex = checkedItemIndex(itemText, itemCount, numberBox, this);
}

// The step shows the same item again.
void NewCompItem::cb_Cancel_Click() {
    endDialog(0);
}

void NewCompItem::cb_Help_Click() {
    helpBox.show(this);
}

void NewCompItem::QuitButton_Click() {
    endDialog(1);
    // Ends with 1 so the step reads itemIndex; -1 ends showItems' loop.
    itemIndex = -1;
}

void NewCompItem::Next_Click() {
    endDialog(1);
    // No options to step through: Next and Previous move whole items.
    itemIndex = nextIndex(itemIndex, itemCount);
}

void NewCompItem::Previous_Click() {
    endDialog(1);
    itemIndex = previousIndex(itemIndex, itemCount);
}

void NewCompItem::DisplayVariable_Click() {
    endDialog(1);
    toggleDisplayVariable(displayToggle, displayVariableRequest);
}

void NewCompItem::Print_Click() {
    // As in NewCompItemOp, the step clears this flag before each opening and prints the shown item
    // plot when it comes back true.
    endDialog(1);
    printRequested = !printRequested;
}
