/*
 * Declares three sample forms and the resources they are built from. Each resource is a
 * function-local static, so every form of a kind shares one description. A form's public members
 * are its values in and out: formCreated copies them into the controls each time the form comes
 * up, and the click handlers connected in the constructor end the dialog and copy control values
 * back. The batch and Qt tests drive these same forms by control name, so a changed name, mask or
 * limit here changes what those tests type and expect.
 */
#pragma once

// Small forms in the shape of the program's own, for the platform tests.

#include "platform/dialogs.h"
#include "platform/form.h"

#include <string>

// Built on the first call and shared by every SampleDialog. Handlers and tests find controls by
// their names, so each name must stay unique within the form.
inline const qvp::FormResource& sampleDialogResource() {
    using enum qvp::ControlKind;
    // NameBox keeps at most 5 characters, and LimitBox takes the mask ###.#, so typing 1234.56
    // there leaves 123.5 in the Qt test. MOption starts checked, so kind reads 'M' unless SOption
    // is chosen.
    static const qvp::FormResource resource{.name = "SampleDialog",
                                            .caption = "Sample Options",
                                            .rect = {0, 0, 200, 160},
                                            .controls = {
                                                {.id = 101,
                                                 .kind = CommandButton,
                                                 .name = "cb_OK",
                                                 .rect = {10, 140, 40, 14},
                                                 .text = "OK",
                                                 .role = qvp::ButtonRole::Default},
                                                {.id = 102,
                                                 .kind = CommandButton,
                                                 .name = "cb_Cancel",
                                                 .rect = {60, 140, 40, 14},
                                                 .text = "Cancel",
                                                 .role = qvp::ButtonRole::Cancel},
                                                {.id = 103,
                                                 .kind = CommandButton,
                                                 .name = "cb_Help",
                                                 .rect = {110, 140, 40, 14},
                                                 .text = "Help"},
                                                {.id = 104,
                                                 .kind = Label,
                                                 .name = "NameLabel",
                                                 .rect = {10, 5, 100, 10},
                                                 .text = "Name (at most 5 characters)"},
                                                {.id = 105,
                                                 .kind = TextBox,
                                                 .name = "NameBox",
                                                 .rect = {10, 15, 80, 14},
                                                 .maxLength = 5},
                                                {.id = 106,
                                                 .kind = MaskedTextBox,
                                                 .name = "LimitBox",
                                                 .rect = {100, 15, 40, 14},
                                                 .mask = "###.#"},
                                                {.id = 107,
                                                 .kind = CheckBox,
                                                 .name = "FlagCheck",
                                                 .rect = {10, 35, 100, 10},
                                                 .text = "Monotone"},
                                                {.id = 108,
                                                 .kind = GroupBox,
                                                 .name = "KindGroup",
                                                 .rect = {10, 50, 120, 40},
                                                 .text = "Item Type"},
                                                {.id = 109,
                                                 .kind = OptionButton,
                                                 .name = "MOption",
                                                 .rect = {20, 60, 80, 10},
                                                 .text = "Multiple choice",
                                                 .checked = true},
                                                {.id = 110,
                                                 .kind = OptionButton,
                                                 .name = "SOption",
                                                 .rect = {20, 75, 80, 10},
                                                 .text = "Scale"},
                                                {.id = 111,
                                                 .kind = ListBox,
                                                 .name = "ChoiceList",
                                                 .rect = {140, 35, 50, 50},
                                                 .entries = {"Options", "Items", "Quit"}},
                                            }};
    return resource;
}

// Members in and out, OK copies after ending, Cancel copies nothing, Help shows the form's
// own box and leaves the form open.
class SampleDialog : public qvp::Form {
public:
    std::string name;
    // Held and shown as typed text; nothing in the form parses it as a number.
    std::string limit = "2.0";
    bool flag = false;
    // Written only by okClick: 'S' when SOption is checked at OK, else 'M'. formCreated does not
    // copy it back, so each showing starts from the resource's checked option.
    char kind = 'M';
    // Index into ChoiceList's entries, so 1 is Items. The initial -1 is handed to select unchanged
    // when the form comes up.
    int choice = -1;
    // Reset by formCreated, so it only reports the latest showing. Only the Cancel button sets it;
    // the close box leaves it false.
    bool cancelled = false;
    // Counts handler calls across all showings. The close box runs no handler and adds nothing.
    int handlersRun = 0;
    qvp::MessageBox helpBox;

    // Connects by control name, so each name must match one in sampleDialogResource.
    SampleDialog() : Form(sampleDialogResource()) {
        connectClick("cb_OK", &SampleDialog::okClick);
        connectClick("cb_Cancel", &SampleDialog::cancelClick);
        connectClick("cb_Help", &SampleDialog::helpClick);
        helpBox.text = "Type a name.";
    }

private:
    // Runs on every showing, so a second create shows the values the previous OK stored. LimitBox
    // is a MaskedTextBox but is reached through the TextBox interface for its text.
    void formCreated() override {
        control<qvp::TextBox>("NameBox").setText(name);
        control<qvp::TextBox>("LimitBox").setText(limit);
        control<qvp::CheckBox>("FlagCheck").setChecked(flag);
        control<qvp::ListBox>("ChoiceList").select(choice);
        cancelled = false;
    }
    // endDialog(1) comes first. The reads after it still see the typed values, as the batch test's
    // "Bea" shows, and 1 becomes the form's result().
    void okClick() {
        ++handlersRun;
        endDialog(1);
        name = control<qvp::TextBox>("NameBox").text();
        limit = control<qvp::TextBox>("LimitBox").text();
        flag = control<qvp::CheckBox>("FlagCheck").checked();
        kind = control<qvp::OptionButton>("SOption").checked() ? 'S' : 'M';
        choice = control<qvp::ListBox>("ChoiceList").selectedIndex();
    }
    // Ends with 0 and copies nothing back, so every value member keeps what it held before the
    // showing.
    void cancelClick() {
        ++handlersRun;
        endDialog(0);
        cancelled = true;
    }
    // Shows the help box owned by this form without ending the dialog, so the form stays open for
    // the next step.
    void helpClick() {
        ++handlersRun;
        helpBox.show(this);
    }
};

// Placed at the parent's client area, at x 600. The Qt test puts the main window near the screen's
// corner to check that the form is still moved onto the screen.
inline const qvp::FormResource& navigationResource() {
    using enum qvp::ControlKind;
    static const qvp::FormResource resource{
        .name = "NextItemForm",
        .caption = "Next Item?",
        .rect = {600, 20, 100, 60},
        .placement = qvp::Placement::AtParentClient,
        .controls = {{.id = 101,
                      .kind = CommandButton,
                      .name = "cb_OK",
                      .rect = {5, 40, 40, 13},
                      .text = "OK",
                      .role = qvp::ButtonRole::Default},
                     {.id = 102,
                      .kind = MaskedTextBox,
                      .name = "NextItemText",
                      .rect = {5, 10, 40, 13},
                      .mask = "###"}},
        .menu = {{.id = 1000, .text = "&Next", .hint = "Edit next item"},
                 {.id = 1001, .text = "&Previous", .hint = "Edit previous item"},
                 {.id = 1002, .text = "&Quit", .hint = "Quit editing items"}}};
    return resource;
}

// A navigation form over `count` entries: Next and Previous wrap, Quit gives -1, OK takes the
// typed 1-based number.
class NextItemForm : public qvp::Form {
public:
    // 0-based position among count entries; -1 means the user chose Quit.
    int index = 0;
    int count = 3;

    NextItemForm() : Form(navigationResource()) {
        // Next wraps. With count 3: 0 gives 1, 2 gives 0, and a negative index also gives 0.
        connectMenuClick(1000, [this] {
            endDialog(1);
            index = index >= count - 1 || index < 0 ? 0 : index + 1;
        });
        // Previous wraps the other way. With count 3: 0 gives 2, and a negative index gives 2 too.
        connectMenuClick(1001, [this] {
            endDialog(1);
            index = index <= 0 ? count - 1 : index - 1;
        });
        connectMenuClick(1002, [this] {
            endDialog(1);
            index = -1;
        });
        // The leading "0" makes empty text parse as 0, giving index -1, the same as Quit. A typed
        // "3" parses as "03", so index becomes 2.
        connectClick("cb_OK", [this] {
            endDialog(1);
            index = std::stoi("0" + control<qvp::TextBox>("NextItemText").text()) - 1;
        });
    }

private:
    // Shows the 1-based number, so index 2 shows "3".
    void formCreated() override {
        control<qvp::TextBox>("NextItemText").setText(std::to_string(index + 1));
    }
};

// multiLine with wantReturn makes Enter add a line instead of pressing the default OK. maxLength
// 10 counts across all lines.
inline const qvp::FormResource& labelsResource() {
    using enum qvp::ControlKind;
    static const qvp::FormResource resource{.name = "LabelsForm",
                                            .caption = "Subgroup Labels",
                                            .rect = {0, 0, 140, 150},
                                            .controls = {{.id = 101,
                                                          .kind = CommandButton,
                                                          .name = "cb_OK",
                                                          .rect = {5, 130, 40, 13},
                                                          .text = "OK",
                                                          .role = qvp::ButtonRole::Default},
                                                         {.id = 102,
                                                          .kind = TextBox,
                                                          .name = "LabelText",
                                                          .rect = {5, 5, 100, 100},
                                                          .maxLength = 10,
                                                          .multiLine = true,
                                                          .verticalScroll = true,
                                                          .wantReturn = true}}};
    return resource;
}

// A multi-line box where Enter starts a new line; OK copies it.
class LabelsForm : public qvp::Form {
public:
    // Lines come back joined by "\r\n": "Ref", the break and "Focal" fill the 10-character limit,
    // so any further typing is refused.
    std::string labels;
    LabelsForm() : Form(labelsResource()) {
        connectClick("cb_OK", [this] {
            endDialog(1);
            labels = control<qvp::TextBox>("LabelText").text();
        });
    }

private:
    void formCreated() override { control<qvp::TextBox>("LabelText").setText(labels); }
};
