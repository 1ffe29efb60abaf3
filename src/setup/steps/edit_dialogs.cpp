/*
 * Describes five Edit-step dialogs as static form resources and wires their buttons and menus to
 * handlers. A caller fills a form's public fields, opens it and reads the fields back afterwards.
 * formCreated copies the fields into controls and clears the flags, and each OK, Cancel or menu
 * handler ends the dialog, then stores control text, computed indices or a cancelled flag.
 * NextEdit picks what to edit next. NewEditItem and NewEditOption ask for an item number, or an
 * item and option number, with menu steps forward and back. ItemDialog and OptionDialog show one
 * item's or one option's data for change.
 */
#include "setup/steps/edit_dialogs.h"

#include "platform/controls.h"
#include "platform/resource_builders.h"
#include "project/navigation.h"
#include "project/number_text.h"

using qvp::button;
using qvp::CheckBox;
using qvp::checkBox;
using qvp::FormResource;
using qvp::label;
using qvp::ListBox;
using qvp::OptionButton;
using qvp::TextBox;
using qvp::textBox;

namespace {

// These menu ids are shared by both navigation forms, and each must match between the resource and
// the connectMenuClick calls in the constructors.
constexpr int menuNext = 1000;
constexpr int menuPrevious = 1001;
constexpr int menuQuit = 1002;

} // namespace

const FormResource& nextEditResource() {
    using enum qvp::ControlKind;
    // Built on the first call; the returned reference stays valid for the rest of the program.
    static const FormResource resource{
        .name = "NextEdit",
        .caption = "Next Edit Type?",
        .rect = {0, 0, 100, 99},
        .sizeable = true,
        .controls = {
            {.id = 101,
             .kind = ListBox,
             .name = "NextEditListBox",
             .rect = {25, 15, 50, 45},
             .verticalScroll = true,
             .entries = {"Options", "Items", "Quit"}},
            button(102, "NextEditOK", {35, 70, 35, 15}, "OK", qvp::ButtonRole::DefaultAndCancel),
        }};
    return resource;
}

const FormResource& newEditItemResource() {
    using enum qvp::ControlKind;
    // Handlers find controls by these names and menu entries by these ids, so renaming one here
    // means renaming it in the handlers too.
    static const FormResource resource{
        .name = "NewEditItem",
        .caption = "Next Item?",
        .rect = {600, 20, 116, 45},
        .placement = qvp::Placement::AtParentClient,
        .controls =
            {
                button(102, "cb_OK", {5, 20, 30, 14}, "OK", qvp::ButtonRole::Default),
                button(103, "cb_Cancel", {40, 20, 30, 14}, "Cancel", qvp::ButtonRole::Cancel),
                button(104, "cb_Help", {75, 20, 30, 14}, "Help"),
                textBox(105, "NewEditItemText", {5, 5, 35, 10}, 5),
                label(106, "NextEditItemLabel", {45, 5, 60, 10}, "Enter item number"),
            },
        .menu = {
            {.id = menuNext, .text = "&Next", .hint = "Edit next item"},
            {.id = menuPrevious, .text = "&Previous", .hint = "Edit previous item"},
            {.id = menuQuit, .text = "&Quit", .hint = "Quit editing items"},
        }};
    return resource;
}

const FormResource& newEditOptionResource() {
    using enum qvp::ControlKind;
    // The item-number box keeps the name NewEditItemText, which is the name NewEditOption's
    // handlers look up.
    static const FormResource resource{
        .name = "NewEditOption",
        .caption = "Next Option?",
        .rect = {600, 20, 118, 61},
        .placement = qvp::Placement::AtParentClient,
        .controls =
            {
                button(102, "cb_OK", {5, 35, 30, 14}, "OK", qvp::ButtonRole::Default),
                button(103, "cb_Cancel", {40, 35, 30, 14}, "Cancel", qvp::ButtonRole::Cancel),
                button(104, "cb_Help", {75, 35, 30, 14}, "Help"),
                textBox(105, "NewEditItemText", {5, 5, 35, 10}, 8),
                label(106, "NewEditItemLabel", {45, 5, 60, 10}, "Enter item number"),
                textBox(107, "NewEditOptionText", {5, 20, 35, 10}, 8),
                label(108, "NewEditOptionLabel", {45, 20, 60, 10}, "Enter option number"),
            },
        .menu = {
            {.id = menuNext, .text = "&Next"},
            {.id = menuPrevious, .text = "&Previous"},
            {.id = menuQuit, .text = "&Quit"},
        }};
    return resource;
}

const FormResource& itemDialogResource() {
    using enum qvp::ControlKind;
    // CorrectText takes at most two characters, which bounds the correct option that can be typed.
    static const FormResource resource{
        .name = "ItemDialog",
        .caption = "Item Information",
        .rect = {0, 0, 157, 178},
        .controls = {
            button(101, "cb_OK", {95, 70, 45, 14}, "OK", qvp::ButtonRole::Default),
            button(102, "cb_Cancel", {95, 90, 45, 14}, "Cancel", qvp::ButtonRole::Cancel),
            button(103, "cb_Help", {95, 110, 45, 14}, "Help"),
            textBox(104, "LabelBox", {15, 55, 40, 10}, 8),
            label(105, "LabelLabel", {15, 45, 70, 10}, "Item label (1-8 chars)"),
            {.id = 106,
             .kind = GroupBox,
             .name = "TypeGroup",
             .rect = {15, 75, 70, 50},
             .text = "Item Type"},
            {.id = 107,
             .kind = OptionButton,
             .name = "MCOption",
             .rect = {20, 90, 60, 10},
             .text = "Multiple choice",
             .group = "TypeGroup"},
            {.id = 108,
             .kind = OptionButton,
             .name = "SCOption",
             .rect = {20, 105, 60, 10},
             .text = "Scale",
             .group = "TypeGroup"},
            {.id = 109,
             .kind = MaskedTextBox,
             .name = "CorrectText",
             .rect = {90, 55, 45, 10},
             .maxLength = 2,
             .mask = "##"},
            label(110, "CorrectLabel", {90, 45, 45, 10}, "Correct Option"),
            {.id = 111,
             .kind = TextBox,
             .name = "ItemNumber",
             .rect = {30, 5, 25, 10},
             .maxLength = 5,
             .readOnly = true},
            label(112, "ItemNumberLabel", {15, 5, 15, 8}, "Item"),
            label(113, "NoOptionsLabel", {70, 5, 35, 10}, "No. Options"),
            {.id = 114,
             .kind = TextBox,
             .name = "NumberOptions",
             .rect = {110, 5, 25, 10},
             .readOnly = true},
            {.id = 115,
             .kind = TextBox,
             .name = "OmitFreq",
             .rect = {75, 25, 35, 10},
             .maxLength = 8,
             .readOnly = true},
            label(116, "OmitFreqLabel", {15, 25, 60, 10}, "Frequency omitted"),
            checkBox(117, "ReverseWtChkBox", {15, 135, 90, 10}, "Reverse option weights"),
            checkBox(118, "FormulaScrChkBox", {15, 150, 85, 10}, "Right - Wrong/(M-1)"),
        }};
    return resource;
}

const FormResource& optionDialogResource() {
    using enum qvp::ControlKind;
    // Only WeightText is editable here; the item, option and frequency boxes are read-only.
    static const FormResource resource{
        .name = "OptionDialog",
        .caption = "Option Information",
        .rect = {0, 0, 127, 74},
        .controls = {
            button(101, "cb_OK", {10, 50, 30, 14}, "OK", qvp::ButtonRole::Default),
            button(102, "cb_Cancel", {45, 50, 30, 14}, "Cancel", qvp::ButtonRole::Cancel),
            button(103, "cb_Help", {80, 50, 30, 14}, "Help"),
            label(104, "ItemLabel", {10, 5, 15, 10}, "Item"),
            {.id = 105,
             .kind = TextBox,
             .name = "ItemNumber",
             .rect = {25, 5, 25, 10},
             .readOnly = true},
            label(106, "OptionLabel", {65, 5, 25, 10}, "Option"),
            {.id = 107,
             .kind = TextBox,
             .name = "OptionNumber",
             .rect = {90, 5, 25, 10},
             .readOnly = true},
            label(108, "FreqLabel", {10, 20, 35, 10}, "Frequency"),
            {.id = 109,
             .kind = TextBox,
             .name = "Freq",
             .rect = {45, 20, 30, 10},
             .readOnly = true},
            label(110, "WeightLabel", {10, 35, 30, 10}, "Weight"),
            textBox(111, "WeightText", {45, 35, 40, 10}, 10),
        }};
    return resource;
}

NextEdit::NextEdit() {
    connectClick("NextEditOK", &NextEdit::NextEditOK_Click);
}

void NextEdit::formCreated() {
    // Preselects the entry chosen last time, since choice keeps its value between openings.
    control<ListBox>("NextEditListBox").select(choice);
}

void NextEdit::NextEditOK_Click() {
    endDialog(1);
    // The order of the list entries fixes choice: 0 is Options, 1 is Items and 2 is Quit.
    choice = control<ListBox>("NextEditListBox").selectedIndex();
}

NewEditItem::NewEditItem() {
    connectClick("cb_OK", &NewEditItem::cb_OK_Click);
    connectClick("cb_Cancel", &NewEditItem::cb_Cancel_Click);
    connectMenuClick(menuNext, &NewEditItem::Next_Click);
    connectMenuClick(menuPrevious, &NewEditItem::Previous_Click);
    connectMenuClick(menuQuit, &NewEditItem::Quit_Click);
}

void NewEditItem::formCreated() {
    // Shows the last typed item number and clears cancelled so an earlier cancel doesn't carry
    // over.
    control<TextBox>("NewEditItemText").setText(itemText);
    cancelled = false;
}

void NewEditItem::cb_OK_Click() {
    endDialog(1);
    itemText = control<TextBox>("NewEditItemText").text();
    // The 1-based text becomes a 0-based index: "12" gives 11, and an empty box gives -1, the same
    // value Quit sets.
    itemIndex = indexFromNumberText(itemText);
}

void NewEditItem::cb_Cancel_Click() {
    endDialog(1);
    // cancelled is the only sign of a cancel; itemIndex is left as it was.
    cancelled = true;
}

void NewEditItem::Next_Click() {
    endDialog(1);
    // itemCount, set by the caller before the form opens, is the bound passed to nextIndex.
    itemIndex = nextIndex(itemIndex, itemCount);
}

void NewEditItem::Previous_Click() {
    endDialog(1);
    itemIndex = previousIndex(itemIndex, itemCount);
}

void NewEditItem::Quit_Click() {
    endDialog(1);
    // -1 is Quit's result and lies outside every valid index.
    itemIndex = -1;
}

NewEditOption::NewEditOption() {
    connectClick("cb_OK", &NewEditOption::cb_OK_Click);
    connectClick("cb_Cancel", &NewEditOption::cb_Cancel_Click);
    connectMenuClick(menuNext, &NewEditOption::Next_Click);
    connectMenuClick(menuPrevious, &NewEditOption::Previous_Click);
    connectMenuClick(menuQuit, &NewEditOption::Quit_Click);
}

void NewEditOption::formCreated() {
    control<TextBox>("NewEditItemText").setText(itemText);
    control<TextBox>("NewEditOptionText").setText(optionText);
    cancelled = false;
}

void NewEditOption::cb_OK_Click() {
    endDialog(1);
    itemText = control<TextBox>("NewEditItemText").text();
    optionText = control<TextBox>("NewEditOptionText").text();
    itemIndex = indexFromNumberText(itemText);
    // Both boxes convert the same way, so an empty option box gives optionIndex -1.
    optionIndex = indexFromNumberText(optionText);
}

void NewEditOption::cb_Cancel_Click() {
    endDialog(1);
    cancelled = true;
}

void NewEditOption::Next_Click() {
    endDialog(1);
    // Steps within the item while options remain. With 4 options, index 2 goes to 3, and index 3
    // moves on to the next item's option 0. itemOptionCount must be the current item's option
    // count.
    if (optionIndex < itemOptionCount - 1) {
        ++optionIndex;
        return;
    }
    itemIndex = nextIndex(itemIndex, itemCount);
    optionIndex = 0;
}

void NewEditOption::Previous_Click() {
    endDialog(1);
    // Steps back within the item. From option 0 it moves to the previous item and sets optionIndex
    // to -1.
    if (optionIndex > 0) {
        --optionIndex;
        return;
    }
    itemIndex = previousIndex(itemIndex, itemCount);
    optionIndex = -1;
}

void NewEditOption::Quit_Click() {
    endDialog(1);
    // Only itemIndex is set; optionIndex keeps its last value.
    itemIndex = -1;
}

ItemDialog::ItemDialog() {
    connectClick("cb_OK", &ItemDialog::cb_OK_Click);
    connectClick("cb_Cancel", &ItemDialog::cb_Cancel_Click);
    connectClick("ReverseWtChkBox", &ItemDialog::ReverseWtChkBox_Click);
}

void ItemDialog::formCreated() {
    control<TextBox>("ItemNumber").setText(itemNumberText);
    control<TextBox>("NumberOptions").setText(optionCountText);
    control<TextBox>("OmitFreq").setText(omittedText);
    control<TextBox>("LabelBox").setText(labelText);
    // A scale item has no correct option to show.
    if (typeChar == 'M') {
        control<TextBox>("CorrectText").setText(correctText);
    }
    control<OptionButton>("MCOption").setChecked(typeChar == 'M');
    control<OptionButton>("SCOption").setChecked(typeChar == 'S');
    // The two edit flags start false on every open, so only this opening's clicks and checks can
    // set them.
    reverseWeights = false;
    formulaScore = false;
    cancelled = false;
}

void ItemDialog::cb_OK_Click() {
    endDialog(1);
    // The read-only boxes are read back too, so their fields keep what was shown.
    itemNumberText = control<TextBox>("ItemNumber").text();
    optionCountText = control<TextBox>("NumberOptions").text();
    correctText = control<TextBox>("CorrectText").text();
    labelText = control<TextBox>("LabelBox").text();
    // typeChar is still the type the item had when the form opened: formula
    // scoring applies to multiple-choice items only.
    if (typeChar == 'S' && control<CheckBox>("ReverseWtChkBox").checked()) {
        // Reversal is taken only for items that were scale items when the form opened.
        reverseWeights = true;
    }
    if (typeChar == 'M' && control<CheckBox>("FormulaScrChkBox").checked()) {
        formulaScore = true;
    }
    // If neither type button is checked, typeChar keeps the type the item had at opening.
    if (control<OptionButton>("MCOption").checked()) {
        typeChar = 'M';
    } else if (control<OptionButton>("SCOption").checked()) {
        typeChar = 'S';
    }
    cancelled = false;
}

void ItemDialog::cb_Cancel_Click() {
    endDialog(1);
    cancelled = true;
}

void ItemDialog::ReverseWtChkBox_Click() {
    // Each click on the box flips reverseWeights from the false that formCreated set when the form
    // opened.
    reverseWeights = !reverseWeights;
}

OptionDialog::OptionDialog() {
    connectClick("cb_OK", &OptionDialog::cb_OK_Click);
    connectClick("cb_Cancel", &OptionDialog::cb_Cancel_Click);
}

void OptionDialog::formCreated() {
    control<TextBox>("ItemNumber").setText(itemText);
    control<TextBox>("OptionNumber").setText(optionText);
    control<TextBox>("Freq").setText(frequencyText);
    // All four boxes are filled from fields the caller sets before opening the form.
    control<TextBox>("WeightText").setText(weightText);
    cancelled = false;
}

void OptionDialog::cb_OK_Click() {
    endDialog(1);
    // Only the weight text comes back, unparsed; cancelled stays false from formCreated.
    weightText = control<TextBox>("WeightText").text();
}

void OptionDialog::cb_Cancel_Click() {
    endDialog(1);
    // weightText keeps what the caller set, since Cancel reads no control.
    cancelled = true;
}
