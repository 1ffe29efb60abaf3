/*
 * Builds the fixed layouts of the three New step forms and the handlers that move data between
 * their controls and public members. Each resource function builds its FormResource once, as a
 * function-local static, and returns it by reference to the form's base class. Handlers and
 * lookups find controls by name, so every name used in the code must match one in the resource
 * tables. formCreated loads the members into the controls each time a form is shown. OK copies the
 * control texts back into the members, and Cancel sets cancelled for the step to test.
 */
#include "setup/steps/new_dialogs.h"

#include "platform/controls.h"
#include "platform/resource_builders.h"

namespace {

using qvp::button;
using qvp::checkBox;
using qvp::ControlKind;
using qvp::ControlResource;
using qvp::label;
using qvp::textBox;

// A read-only, multi-line, vertically scrolling box of at most 80 characters, used for the preview
// lines of the raw file.
ControlResource previewBox(int id, const char* name, qvp::Rect rect) {
    return {.id = id,
            .kind = ControlKind::TextBox,
            .name = name,
            .rect = rect,
            .maxLength = 80,
            .readOnly = true,
            .multiLine = true,
            .verticalScroll = true};
}

// Shared by the layout and by NewFileDialog2::formCreated, so previewLines[k] lands in the box
// named at index k; the order must stay Line0 to Line4.
const char* const previewNames[5] = {"Line0Text", "Line1Text", "Line2Text", "Line3Text",
                                     "Line4Text"};

} // namespace

const qvp::FormResource& newFileDialog1Resource() {
    using enum qvp::ButtonRole;
    // Built on the first call only. The two option buttons share the ItemType group, so one item
    // type is chosen, and multiple choice is checked both here and in formCreated. The title boxes
    // take 40 characters and the short label 20, matching their captions.
    static const qvp::FormResource resource{
        .name = "NewFileDialog1",
        .caption = "Information on New Test or Scale",
        .rect = {0, 0, 178, 190},
        .placement = qvp::Placement::CentredOnParent,
        .sizeable = true,
        .controls = {
            button(101, "cb_OK", {5, 165, 45, 13}, "OK", Default),
            button(102, "cb_Cancel", {65, 165, 40, 13}, "Cancel", Cancel),
            button(103, "cb_Help", {120, 165, 40, 13}, "Help"),
            textBox(104, "TitleText1", {10, 15, 150, 15}, 40),
            textBox(105, "TitleText2", {10, 45, 150, 15}, 40),
            label(106, "TitleLabel1", {10, 5, 150, 10},
                  "First line of title (maximum of 40 characters)"),
            label(107, "TitleLabel2", {10, 35, 150, 10},
                  "Second line of title (maximum of 40 characters)"),
            textBox(108, "LabelText", {10, 80, 80, 15}, 20),
            label(109, "LabelLabel", {10, 70, 150, 11},
                  "Short label for plots (maximum of 20 characters)"),
            {.id = 110,
             .kind = ControlKind::OptionButton,
             .name = "MCOption",
             .rect = {40, 120, 80, 11},
             .text = "Multiple choice test",
             .checked = true,
             .group = "ItemType"},
            {.id = 111,
             .kind = ControlKind::OptionButton,
             .name = "SCOption",
             .rect = {40, 135, 40, 10},
             .text = "Scale",
             .group = "ItemType"},
            {.id = 112,
             .kind = ControlKind::GroupBox,
             .name = "ItemTypeGroup",
             .rect = {30, 105, 100, 45},
             .text = "Default item type"},
        }};
    return resource;
}

const qvp::FormResource& newFileDialog2Resource() {
    using enum qvp::ButtonRole;
    // The five preview boxes come from previewBox with the names in previewNames. ItemText and
    // LabelText take up to 50 characters, OmitText 5 and NlinesText 4; their texts reach the step
    // unconverted.
    static const qvp::FormResource resource{
        .name = "NewFileDialog2",
        .caption = "Information on Format of Data to be Analyzed",
        .rect = {256, 30, 251, 308},
        .placement = qvp::Placement::AtParentClient,
        .sizeable = true,
        .controls = {
            checkBox(101, "ItemCheck", {10, 10, 220, 11},
                     "Number of items and number of label characters are in first line", true),
            textBox(102, "ItemText", {10, 55, 80, 15}, 50),
            label(103, "ItemLabel", {25, 45, 55, 10}, "Number of items"),
            button(104, "OK", {25, 275, 40, 14}, "OK", Default),
            label(105, "LabelLabel", {10, 75, 85, 11}, "Number of label characters"),
            textBox(106, "LabelText", {10, 85, 30, 15}, 50, "0"),
            label(107, "OmitLabel", {115, 45, 118, 8}, "Character(s) indicating omitted choice"),
            textBox(108, "OmitText", {150, 55, 35, 15}, 5, " "),
            label(109, "FirstLinesLabel", {80, 105, 85, 11}, "First five lines of data file"),
            previewBox(110, previewNames[0], {25, 120, 210, 25}),
            label(111, "Line0Label", {5, 125, 15, 15}, "1"),
            previewBox(112, previewNames[1], {25, 150, 210, 25}),
            label(113, "Line1Label", {5, 155, 15, 15}, "2"),
            previewBox(114, previewNames[2], {25, 180, 210, 25}),
            label(115, "Line2Label", {5, 185, 16, 15}, "3"),
            textBox(116, "NlinesText", {115, 85, 30, 15}, 4),
            label(117, "NlinesLabel", {115, 75, 90, 10}, "Number of lines per subject"),
            button(118, "CancelButton", {110, 275, 40, 16}, "Cancel", Cancel),
            checkBox(119, "SelectionBox", {10, 25, 185, 11},
                     "Some items are used to select subsets of subjects", false),
            button(120, "HelpButton", {195, 275, 40, 14}, "Help"),
            previewBox(122, previewNames[3], {25, 210, 210, 25}),
            previewBox(123, previewNames[4], {25, 240, 210, 25}),
            label(124, "Line3Label", {5, 215, 20, 15}, "4"),
            label(125, "Line4Label", {5, 245, 20, 20}, "5"),
        }};
    return resource;
}

const qvp::FormResource& selectFormResource() {
    using enum qvp::ButtonRole;
    // NselectBox takes at most three digits, so a typed count runs from 0 to 999. SelectStemText
    // is marked as a file name, and SelectIndexText holds up to 100 characters of indices.
    static const qvp::FormResource resource{
        .name = "SelectForm",
        .caption = "Specify items used to select subjects",
        .rect = {0, 0, 258, 133},
        .placement = qvp::Placement::CentredOnParent,
        .sizeable = false,
        .controls = {
            button(101, "cb_OK", {15, 100, 54, 14}, "OK", Default),
            button(102, "cb_Cancel", {95, 100, 53, 14}, "Cancel", Cancel),
            button(103, "cb_Help", {185, 100, 53, 14}, "Help"),
            {.id = 104,
             .kind = ControlKind::TextBox,
             .name = "NselectBox",
             .rect = {15, 10, 20, 10},
             .maxLength = 3,
             .digitsOnly = true},
            label(105, "NselectBoxLabel", {45, 10, 110, 10}, "Number of subject selection items"),
            textBox(106, "SelectIndexText", {15, 35, 230, 10}, 100),
            label(107, "SelectTextLabel", {15, 25, 135, 10},
                  "Enter indices of subject selection items:"),
            {.id = 108,
             .kind = ControlKind::TextBox,
             .name = "SelectStemText",
             .rect = {15, 75, 230, 11},
             .maxLength = 100,
             .fileName = true},
            label(109, "SelectStemLabel", {15, 60, 170, 11},
                  "Enter path and file name (without . and extension):"),
        }};
    return resource;
}

// Shown by the help button through helpBox, which receives it once, in the constructor.
const char* const NewFileDialog1::helpText =
    "A scale item has a numerical weight attached to each option,\n"
    "and these weights can take any value that you choose.  By default,\n"
    "the weights are defined by the characters that you use in your data file.\n"
    "But you can change these weights or modify them later in the Edit step.\n"
    "\n"
    "A multiple choice test item has only one right answer.\n"
    "The option that is the right answer is given a numerical weight\n"
    "of one, and all other options receive a weight of 0.  Thus,\n"
    "a multiple choice item is just a scale item with these specialized\n"
    "0/1 weights.\n"
    "\n"
    "The default choice of item type can be changed for any particular item\n"
    "in the Edit step if there is a mixture of item types.";

// Each name passed here must match a control in newFileDialog1Resource.
NewFileDialog1::NewFileDialog1() {
    connectClick("cb_OK", &NewFileDialog1::cb_OK_Click);
    connectClick("cb_Cancel", &NewFileDialog1::cb_Cancel_Click);
    connectClick("cb_Help", &NewFileDialog1::cb_Help_Click);
    helpBox.text = helpText;
}

void NewFileDialog1::formCreated() {
    // The item type is reset on every showing, so a Scale choice made earlier does not carry over;
    // cancelled is reset so that an earlier Cancel does not linger.
    control<qvp::OptionButton>("MCOption").setChecked(true);
    itemType = 'M';
    cancelled = false;
    control<qvp::TextBox>("TitleText1").setText(title1);
    control<qvp::TextBox>("TitleText2").setText(title2);
    control<qvp::TextBox>("LabelText").setText(shortLabel);
}

void NewFileDialog1::cb_OK_Click() {
    endDialog(1);
    title1 = control<qvp::TextBox>("TitleText1").text();
    title2 = control<qvp::TextBox>("TitleText2").text();
    shortLabel = control<qvp::TextBox>("LabelText").text();
    // itemType stays 'M', as set in formCreated, unless the Scale button is checked.
    if (control<qvp::OptionButton>("SCOption").checked()) {
        itemType = 'S';
    }
}

void NewFileDialog1::cb_Cancel_Click() {
    endDialog(0);
    // The members keep what the step wrote before showing, and only cancelled tells the step to
    // stop.
    cancelled = true;
}

void NewFileDialog1::cb_Help_Click() {
    helpBox.show(this);
}

const char* const NewFileDialog2::helpText =
    "In this panel you must tell Quorvane how many items you are going to\n"
    "analyze, and also how many label characters are used for each subject.\n"
    "By default, these two numbers appear in the first line of the file.\n"
    "However, you may choose instead to put this information in the two boxes\n"
    "shown.  In this case, uncheck the box at the top of the panel.\n"
    "\n"
    "It is normal to have omitted responses, or responses that you wish to\n"
    "treat as omitted or missing.  By default Quorvane treats blanks as \n"
    "omitted responses.  However, if you use one or more other characters,\n"
    "then enter them in the omitted response box that is shown.\n"
    "\n"
    "Quorvane assumes that there are no blank lines for each subject's data.\n"
    "However, if you do have blank lines, or you are not sure that the number of\n"
    "lines per subject that Quorvane is using is correct, then fill in the box\n"
    "that is shown with the number of lines of data that there are per subject.\n"
    "\n"
    "You may want to select only a subset of subjects to process.  In this case,\n"
    "these are chosen according to the values of one or more items, and these\n"
    "these selection items are not actually analyzed.  The actual group selected\n"
    "is determined by the value(s) for these selection items in the key line(s).\n"
    "Quorvane will prompt you later to determine which items are selection items.\n"
    "Note that the total number of items appearing in the first line is the sum\n"
    "of the number of items to be analyzed and the number of selection items.\n"
    "\n"
    "The first five lines of the data file are shown so that you can check that\n"
    "the file is set up properly.";

NewFileDialog2::NewFileDialog2() {
    connectClick("OK", &NewFileDialog2::OK_Click);
    connectClick("CancelButton", &NewFileDialog2::CancelButton_Click);
    connectClick("HelpButton", &NewFileDialog2::HelpButton_Click);
    helpBox.text = helpText;
}

void NewFileDialog2::formCreated() {
    // Every showing starts with counts read from the first line, no subject selection, a single
    // blank as the omitted character and 0 label characters, whatever was entered last time.
    control<qvp::CheckBox>("ItemCheck").setChecked(true);
    control<qvp::CheckBox>("SelectionBox").setChecked(false);
    cancelled = false;
    control<qvp::TextBox>("OmitText").setText(" ");
    // previewLines has five entries, one for each name in previewNames.
    for (std::size_t k = 0; k < previewLines.size(); ++k) {
        control<qvp::TextBox>(previewNames[k]).setText(previewLines[k]);
    }
    control<qvp::TextBox>("LabelText").setText("0");
    control<qvp::TextBox>("ItemText").setText("");
    control<qvp::TextBox>("NlinesText").setText("");
}

void NewFileDialog2::OK_Click() {
    endDialog(1);
    // All texts are copied raw; the step converts the item and label counts and checks them.
    selectSubjects = control<qvp::CheckBox>("SelectionBox").checked();
    countsInFirstLine = control<qvp::CheckBox>("ItemCheck").checked();
    itemsText = control<qvp::TextBox>("ItemText").text();
    labelCharsText = control<qvp::TextBox>("LabelText").text();
    linesText = control<qvp::TextBox>("NlinesText").text();
    omitText = control<qvp::TextBox>("OmitText").text();
}

void NewFileDialog2::CancelButton_Click() {
    endDialog(1);
    cancelled = true;
}

void NewFileDialog2::HelpButton_Click() {
    helpBox.show(this);
}

SelectForm::SelectForm() {
    connectClick("cb_OK", &SelectForm::cb_OK_Click);
    connectClick("cb_Cancel", &SelectForm::cb_Cancel_Click);
    connectClick("cb_Help", &SelectForm::cb_Help_Click);
}

void SelectForm::formCreated() {
    // Count and stem come from the members, which the step sets before each showing; the indices
    // box is emptied each time, so after an error the indices must be typed again.
    control<qvp::TextBox>("NselectBox").setText(countText);
    control<qvp::TextBox>("SelectStemText").setText(stemText);
    control<qvp::TextBox>("SelectIndexText").setText("");
    cancelled = false;
}

// cancelled stays false from formCreated, so the step treats this closing as OK and reads the
// members as they were set before the form was shown.
void SelectForm::helpKeyPressed() {
    endDialog(1);
}

void SelectForm::cb_OK_Click() {
    endDialog(1);
    countText = control<qvp::TextBox>("NselectBox").text();
    indicesText = control<qvp::TextBox>("SelectIndexText").text();
    stemText = control<qvp::TextBox>("SelectStemText").text();
}

void SelectForm::cb_Cancel_Click() {
    endDialog(0);
    cancelled = true;
}

void SelectForm::cb_Help_Click() {}
