/*
 * Lays out five modal dialogs as static form resources and gives each one a class that shows the
 * caller's values and collects the user's answers. The caller fills a dialog's fields and runs it.
 * formCreated copies those fields into the controls and, where the dialog has one, clears
 * cancelled. Each OK, Cancel or menu handler ends the dialog with 1 and writes the outcome back
 * into the fields for the caller to read. Controls are found by the names given in the resources,
 * so a name changed in one place must be changed in the other. The two navigation dialogs move
 * through items and options with wrapping index steps.
 */
#include "setup/edit_dialogs.h"

#include "platform/controls.h"
#include "project/number_text.h"

using qvp::CheckBox;
using qvp::FormResource;
using qvp::ListBox;
using qvp::OptionButton;
using qvp::TextBox;

namespace {

// Menu command ids for the two navigation dialogs, kept apart from the control ids 101 to 118. The
// resources' menu entries and the connectMenuClick calls must use these same values.
constexpr int menuNext = 1000;
constexpr int menuPrevious = 1001;
constexpr int menuQuit = 1002;

// Steps forward through count entries, wrapping from the last to the first: with count 10, index 3
// gives 4 and index 9 gives 0. An index of -1 also gives 0, and with a count of 0 or 1 the result
// is always 0.
int32_t nextIndex(int32_t index, int32_t count) {
    return index < count - 1 ? index + 1 : 0;
}

// Steps backward, wrapping from the first to the last: with count 10, index 4 gives 3 and index 0
// gives 9. Any index of 0 or less, -1 included, gives count - 1, which is -1 when count is 0.
int32_t previousIndex(int32_t index, int32_t count) {
    return index > 0 ? index - 1 : count - 1;
}

} // namespace

// The list's entries give choice its meaning: index 0 is Options, 1 is Items and 2 is Quit.
// Reordering them changes what NextEdit's caller receives.
const FormResource& nextEditResource() {
    using enum qvp::ControlKind;
    static const FormResource resource{.name = "NextEdit",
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
                                           {.id = 102,
                                            .kind = CommandButton,
                                            .name = "NextEditOK",
                                            .rect = {35, 70, 35, 15},
                                            .text = "OK"},
                                       }};
    return resource;
}

// A small form placed at the parent's client area, holding one item-number box of at most 5
// characters. OK and Cancel carry the default and cancel roles, and the menu uses the ids that
// NewEditItem connects.
const FormResource& newEditItemResource() {
    using enum qvp::ControlKind;
    static const FormResource resource{
        .name = "NewEditItem",
        .caption = "Next Item?",
        .rect = {600, 20, 116, 45},
        .placement = qvp::Placement::AtParentClient,
        .controls =
            {
                {.id = 102,
                 .kind = CommandButton,
                 .name = "cb_OK",
                 .rect = {5, 20, 30, 14},
                 .text = "OK",
                 .role = qvp::ButtonRole::Default},
                {.id = 103,
                 .kind = CommandButton,
                 .name = "cb_Cancel",
                 .rect = {40, 20, 30, 14},
                 .text = "Cancel",
                 .role = qvp::ButtonRole::Cancel},
                {.id = 104,
                 .kind = CommandButton,
                 .name = "cb_Help",
                 .rect = {75, 20, 30, 14},
                 .text = "Help"},
                {.id = 105,
                 .kind = TextBox,
                 .name = "NewEditItemText",
                 .rect = {5, 5, 35, 10},
                 .maxLength = 5},
                {.id = 106,
                 .kind = Label,
                 .name = "NextEditItemLabel",
                 .rect = {45, 5, 60, 10},
                 .text = "Enter item number"},
            },
        .menu = {
            {.id = menuNext, .text = "&Next", .hint = "Edit next item"},
            {.id = menuPrevious, .text = "&Previous", .hint = "Edit previous item"},
            {.id = menuQuit, .text = "&Quit", .hint = "Quit editing items"},
        }};
    return resource;
}

// Like the item prompt, but with an item box and an option box of up to 8 characters each. The
// item box keeps the name NewEditItemText, which NewEditOption reads and writes.
const FormResource& newEditOptionResource() {
    using enum qvp::ControlKind;
    static const FormResource resource{.name = "NewEditOption",
                                       .caption = "Next Option?",
                                       .rect = {600, 20, 118, 61},
                                       .placement = qvp::Placement::AtParentClient,
                                       .controls =
                                           {
                                               {.id = 102,
                                                .kind = CommandButton,
                                                .name = "cb_OK",
                                                .rect = {5, 35, 30, 14},
                                                .text = "OK",
                                                .role = qvp::ButtonRole::Default},
                                               {.id = 103,
                                                .kind = CommandButton,
                                                .name = "cb_Cancel",
                                                .rect = {40, 35, 30, 14},
                                                .text = "Cancel",
                                                .role = qvp::ButtonRole::Cancel},
                                               {.id = 104,
                                                .kind = CommandButton,
                                                .name = "cb_Help",
                                                .rect = {75, 35, 30, 14},
                                                .text = "Help"},
                                               {.id = 105,
                                                .kind = TextBox,
                                                .name = "NewEditItemText",
                                                .rect = {5, 5, 35, 10},
                                                .maxLength = 8},
                                               {.id = 106,
                                                .kind = Label,
                                                .name = "NewEditItemLabel",
                                                .rect = {45, 5, 60, 10},
                                                .text = "Enter item number"},
                                               {.id = 107,
                                                .kind = TextBox,
                                                .name = "NewEditOptionText",
                                                .rect = {5, 20, 35, 10},
                                                .maxLength = 8},
                                               {.id = 108,
                                                .kind = Label,
                                                .name = "NewEditOptionLabel",
                                                .rect = {45, 20, 60, 10},
                                                .text = "Enter option number"},
                                           },
                                       .menu = {
                                           {.id = menuNext, .text = "&Next"},
                                           {.id = menuPrevious, .text = "&Previous"},
                                           {.id = menuQuit, .text = "&Quit"},
                                       }};
    return resource;
}

// The item form. Number, option count and omitted frequency are read-only displays, while the
// label and type are editable. The correct option takes two characters through the ## mask, and
// the two option buttons name TypeGroup as their group.
const FormResource& itemDialogResource() {
    using enum qvp::ControlKind;
    static const FormResource resource{.name = "ItemDialog",
                                       .caption = "Item Information",
                                       .rect = {0, 0, 157, 178},
                                       .controls = {
                                           {.id = 101,
                                            .kind = CommandButton,
                                            .name = "cb_OK",
                                            .rect = {95, 70, 45, 14},
                                            .text = "OK",
                                            .role = qvp::ButtonRole::Default},
                                           {.id = 102,
                                            .kind = CommandButton,
                                            .name = "cb_Cancel",
                                            .rect = {95, 90, 45, 14},
                                            .text = "Cancel",
                                            .role = qvp::ButtonRole::Cancel},
                                           {.id = 103,
                                            .kind = CommandButton,
                                            .name = "cb_Help",
                                            .rect = {95, 110, 45, 14},
                                            .text = "Help"},
                                           {.id = 104,
                                            .kind = TextBox,
                                            .name = "LabelBox",
                                            .rect = {15, 55, 40, 10},
                                            .maxLength = 8},
                                           {.id = 105,
                                            .kind = Label,
                                            .name = "LabelLabel",
                                            .rect = {15, 45, 70, 10},
                                            .text = "Item label (1-8 chars)"},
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
                                           {.id = 110,
                                            .kind = Label,
                                            .name = "CorrectLabel",
                                            .rect = {90, 45, 45, 10},
                                            .text = "Correct Option"},
                                           {.id = 111,
                                            .kind = TextBox,
                                            .name = "ItemNumber",
                                            .rect = {30, 5, 25, 10},
                                            .maxLength = 5,
                                            .readOnly = true},
                                           {.id = 112,
                                            .kind = Label,
                                            .name = "ItemNumberLabel",
                                            .rect = {15, 5, 15, 8},
                                            .text = "Item"},
                                           {.id = 113,
                                            .kind = Label,
                                            .name = "NoOptionsLabel",
                                            .rect = {70, 5, 35, 10},
                                            .text = "No. Options"},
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
                                           {.id = 116,
                                            .kind = Label,
                                            .name = "OmitFreqLabel",
                                            .rect = {15, 25, 60, 10},
                                            .text = "Frequency omitted"},
                                           {.id = 117,
                                            .kind = CheckBox,
                                            .name = "ReverseWtChkBox",
                                            .rect = {15, 135, 90, 10},
                                            .text = "Reverse option weights"},
                                           {.id = 118,
                                            .kind = CheckBox,
                                            .name = "FormulaScrChkBox",
                                            .rect = {15, 150, 85, 10},
                                            .text = "Right - Wrong/(M-1)"},
                                       }};
    return resource;
}

// The option form shows item, option and frequency read-only. Only the weight box, up to 10
// characters, can be edited, and it is the one value OptionDialog reads back.
const FormResource& optionDialogResource() {
    using enum qvp::ControlKind;
    static const FormResource resource{.name = "OptionDialog",
                                       .caption = "Option Information",
                                       .rect = {0, 0, 127, 74},
                                       .controls = {
                                           {.id = 101,
                                            .kind = CommandButton,
                                            .name = "cb_OK",
                                            .rect = {10, 50, 30, 14},
                                            .text = "OK",
                                            .role = qvp::ButtonRole::Default},
                                           {.id = 102,
                                            .kind = CommandButton,
                                            .name = "cb_Cancel",
                                            .rect = {45, 50, 30, 14},
                                            .text = "Cancel",
                                            .role = qvp::ButtonRole::Cancel},
                                           {.id = 103,
                                            .kind = CommandButton,
                                            .name = "cb_Help",
                                            .rect = {80, 50, 30, 14},
                                            .text = "Help"},
                                           {.id = 104,
                                            .kind = Label,
                                            .name = "ItemLabel",
                                            .rect = {10, 5, 15, 10},
                                            .text = "Item"},
                                           {.id = 105,
                                            .kind = TextBox,
                                            .name = "ItemNumber",
                                            .rect = {25, 5, 25, 10},
                                            .readOnly = true},
                                           {.id = 106,
                                            .kind = Label,
                                            .name = "OptionLabel",
                                            .rect = {65, 5, 25, 10},
                                            .text = "Option"},
                                           {.id = 107,
                                            .kind = TextBox,
                                            .name = "OptionNumber",
                                            .rect = {90, 5, 25, 10},
                                            .readOnly = true},
                                           {.id = 108,
                                            .kind = Label,
                                            .name = "FreqLabel",
                                            .rect = {10, 20, 35, 10},
                                            .text = "Frequency"},
                                           {.id = 109,
                                            .kind = TextBox,
                                            .name = "Freq",
                                            .rect = {45, 20, 30, 10},
                                            .readOnly = true},
                                           {.id = 110,
                                            .kind = Label,
                                            .name = "WeightLabel",
                                            .rect = {10, 35, 30, 10},
                                            .text = "Weight"},
                                           {.id = 111,
                                            .kind = TextBox,
                                            .name = "WeightText",
                                            .rect = {45, 35, 40, 10},
                                            .maxLength = 10},
                                       }};
    return resource;
}

// Handlers are bound by control name, which must match the name in the resource.
NextEdit::NextEdit() {
    connectClick("NextEditOK", &NextEdit::NextEditOK_Click);
}

// Opens the list on the entry held in choice, so a later run starts at the last answer given.
void NextEdit::formCreated() {
    control<ListBox>("NextEditListBox").select(choice);
}

// Stores the selected entry's index in choice for the caller, in the list's order: 0 Options, 1
// Items, 2 Quit.
void NextEdit::NextEditOK_Click() {
    endDialog(1);
    choice = control<ListBox>("NextEditListBox").selectedIndex();
}

// The Next, Previous and Quit menu commands close the form too, each leaving its result in
// itemIndex.
NewEditItem::NewEditItem() {
    connectClick("cb_OK", &NewEditItem::cb_OK_Click);
    connectClick("cb_Cancel", &NewEditItem::cb_Cancel_Click);
    connectMenuClick(menuNext, &NewEditItem::Next_Click);
    connectMenuClick(menuPrevious, &NewEditItem::Previous_Click);
    connectMenuClick(menuQuit, &NewEditItem::Quit_Click);
}

// Shows the number typed last time. Clearing cancelled here keeps a Cancel from an earlier run
// from carrying over into this one.
void NewEditItem::formCreated() {
    control<TextBox>("NewEditItemText").setText(itemText);
    cancelled = false;
}

// Keeps the typed text for the next opening and turns it into itemIndex through
// indexFromNumberText; cancelled stays false.
void NewEditItem::cb_OK_Click() {
    endDialog(1);
    itemText = control<TextBox>("NewEditItemText").text();
    itemIndex = indexFromNumberText(itemText);
}

// Leaves itemIndex and itemText as they were. The caller tells a Cancel apart only by cancelled,
// since the dialog's result is 1 here as well.
void NewEditItem::cb_Cancel_Click() {
    endDialog(1);
    cancelled = true;
}

// Moves to the following item, wrapping past itemCount, so item 9 of 10 becomes 0. itemText is not
// updated here.
void NewEditItem::Next_Click() {
    endDialog(1);
    itemIndex = nextIndex(itemIndex, itemCount);
}

// Moves to the preceding item, wrapping from 0 to itemCount - 1.
void NewEditItem::Previous_Click() {
    endDialog(1);
    itemIndex = previousIndex(itemIndex, itemCount);
}

// -1 marks that the user quit. cancelled stays false, so Quit and Cancel can be told apart.
void NewEditItem::Quit_Click() {
    endDialog(1);
    itemIndex = -1;
}

// Bound like NewEditItem's, with the same menu ids.
NewEditOption::NewEditOption() {
    connectClick("cb_OK", &NewEditOption::cb_OK_Click);
    connectClick("cb_Cancel", &NewEditOption::cb_Cancel_Click);
    connectMenuClick(menuNext, &NewEditOption::Next_Click);
    connectMenuClick(menuPrevious, &NewEditOption::Previous_Click);
    connectMenuClick(menuQuit, &NewEditOption::Quit_Click);
}

// Both boxes show the numbers typed last time, and cancelled is cleared on each opening.
void NewEditOption::formCreated() {
    control<TextBox>("NewEditItemText").setText(itemText);
    control<TextBox>("NewEditOptionText").setText(optionText);
    cancelled = false;
}

// Both indexes are taken from the typed texts, and the texts are kept for the next opening.
void NewEditOption::cb_OK_Click() {
    endDialog(1);
    itemText = control<TextBox>("NewEditItemText").text();
    optionText = control<TextBox>("NewEditOptionText").text();
    itemIndex = indexFromNumberText(itemText);
    optionIndex = indexFromNumberText(optionText);
}

// Leaves both indexes and both texts as they were.
void NewEditOption::cb_Cancel_Click() {
    endDialog(1);
    cancelled = true;
}

// Steps to the next option of the current item, and from its last option to the first option of
// the next item. With itemOptionCount 4, option 2 becomes 3, and option 3 becomes option 0 of
// itemIndex + 1, wrapping past itemCount. itemOptionCount is not changed here when the item
// changes.
void NewEditOption::Next_Click() {
    endDialog(1);
    if (optionIndex < itemOptionCount - 1) {
        ++optionIndex;
        return;
    }
    itemIndex = nextIndex(itemIndex, itemCount);
    optionIndex = 0;
}

// Steps back one option. From option 0 it moves to the previous item, wrapping to the last, and
// sets optionIndex to -1, because itemOptionCount belongs to the item just left.
void NewEditOption::Previous_Click() {
    endDialog(1);
    if (optionIndex > 0) {
        --optionIndex;
        return;
    }
    itemIndex = previousIndex(itemIndex, itemCount);
    optionIndex = -1;
}

// Only itemIndex becomes -1; optionIndex keeps its value.
void NewEditOption::Quit_Click() {
    endDialog(1);
    itemIndex = -1;
}

// Clicks on the reverse-weights box are bound as well, and they do not close the form.
ItemDialog::ItemDialog() {
    connectClick("cb_OK", &ItemDialog::cb_OK_Click);
    connectClick("cb_Cancel", &ItemDialog::cb_Cancel_Click);
    connectClick("ReverseWtChkBox", &ItemDialog::ReverseWtChkBox_Click);
}

// Fills the displays and the label from the caller's text and checks the option button matching
// typeChar. A typeChar other than 'M' or 'S' leaves both buttons unchecked by these calls.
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
    // Both flags start false on each opening.
    reverseWeights = false;
    formulaScore = false;
    cancelled = false;
}

// Copies the editable values and the read-only displays back into the fields. CorrectText is read
// as a TextBox although the resource makes it a masked box, and for a scale item formCreated did
// not fill it.
void ItemDialog::cb_OK_Click() {
    endDialog(1);
    itemNumberText = control<TextBox>("ItemNumber").text();
    optionCountText = control<TextBox>("NumberOptions").text();
    correctText = control<TextBox>("CorrectText").text();
    labelText = control<TextBox>("LabelBox").text();
    // typeChar is still the type the item had when the form opened: formula
    // scoring applies to multiple-choice items only.
    if (typeChar == 'S' && control<CheckBox>("ReverseWtChkBox").checked()) {
        reverseWeights = true;
    }
    if (typeChar == 'M' && control<CheckBox>("FormulaScrChkBox").checked()) {
        formulaScore = true;
    }
    // The type changes only after both flags are decided. With neither button checked, typeChar
    // keeps its value.
    if (control<OptionButton>("MCOption").checked()) {
        typeChar = 'M';
    } else if (control<OptionButton>("SCOption").checked()) {
        typeChar = 'S';
    }
    cancelled = false;
}

// Leaves every field except cancelled as it was.
void ItemDialog::cb_Cancel_Click() {
    endDialog(1);
    cancelled = true;
}

// Flips reverseWeights on each click of the box while the form stays open.
void ItemDialog::ReverseWtChkBox_Click() {
    reverseWeights = !reverseWeights;
}

OptionDialog::OptionDialog() {
    connectClick("cb_OK", &OptionDialog::cb_OK_Click);
    connectClick("cb_Cancel", &OptionDialog::cb_Cancel_Click);
}

// Shows item, option and frequency for reading only, and the current weight for editing.
void OptionDialog::formCreated() {
    control<TextBox>("ItemNumber").setText(itemText);
    control<TextBox>("OptionNumber").setText(optionText);
    control<TextBox>("Freq").setText(frequencyText);
    control<TextBox>("WeightText").setText(weightText);
    cancelled = false;
}

// Only the weight is read back, stored as typed with no number check here. cancelled keeps the
// false set in formCreated.
void OptionDialog::cb_OK_Click() {
    endDialog(1);
    weightText = control<TextBox>("WeightText").text();
}

// weightText keeps the value the caller set before opening.
void OptionDialog::cb_Cancel_Click() {
    endDialog(1);
    cancelled = true;
}
