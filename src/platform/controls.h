#pragma once

#include "platform/resource.h"

#include <string>
#include <string_view>
#include <vector>

namespace qvp {

class Control;
class Form;

// The backend's side of a shown control: told after every change the program makes, so that a
// widget shows the model's state. Changes made by the user come the other way (the user* calls).
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void refresh(Control& control) = 0;
};

// A control of a shown form. The control objects are the state: the same objects, and the same
// handlers on them, run under every backend. They exist only while their form is shown.
class Control {
public:
    Control(Form& form, const ControlResource& resource);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return resource_.name; }
    ControlKind kind() const { return resource_.kind; }
    const ControlResource& resource() const { return resource_; }
    Form& form() const { return form_; }

    // Caption or content, 8-bit text.
    const std::string& text() const { return text_; }
    void setText(std::string text);

    // Backend side.
    void attachPeer(ControlPeer* peer) { peer_ = peer; }
    ControlPeer* peer() const { return peer_; }
    void userSetText(std::string text) { text_ = std::move(text); } // no refresh: the widget has it

protected:
    void changed();

private:
    Form& form_;
    const ControlResource& resource_;
    std::string text_;
    ControlPeer* peer_ = nullptr;
};

// A multi-line box's text has CR LF line ends, as typed (Enter) and as the program sets them;
// the typing limit counts both characters.
class TextBox : public Control {
public:
    using Control::Control;
    // Whether typing may turn `current` into `candidate`: the typing limit, the digit mask and
    // digits-only apply to what the user adds; deleting is always allowed. Text set by the
    // program is never checked or cut.
    bool acceptsTyping(std::string_view current, std::string_view candidate) const;
    // What typing keys into the emptied box leaves in it, a key at a time: keys the limit or
    // the mask refuse are not taken, and in a multi-line box "\n" types Enter (CR LF).
    std::string typing(std::string_view keys) const;
};
class MaskedTextBox : public TextBox {
public:
    using TextBox::TextBox;
};
class RichTextBox : public TextBox {
public:
    using TextBox::TextBox;
};

class Label : public Control {
public:
    using Control::Control;
};
class CommandButton : public Control {
public:
    using Control::Control;
};
class GroupBox : public Control {
public:
    using Control::Control;
};
class PictureBox : public Control {
public:
    using Control::Control;
};
class StatusBar : public Control {
public:
    using Control::Control;
};

class CheckBox : public Control {
public:
    CheckBox(Form& form, const ControlResource& resource);
    bool checked() const { return checked_; }
    void setChecked(bool checked);
    void userSetChecked(bool checked) { checked_ = checked; }

private:
    bool checked_;
};

// Checking one option button unchecks the others of its group on the form.
class OptionButton : public Control {
public:
    OptionButton(Form& form, const ControlResource& resource);
    bool checked() const { return checked_; }
    void setChecked(bool checked);
    void userSetChecked(bool checked);

private:
    bool checked_;
};

// Single selection, unsorted.
class ListBox : public Control {
public:
    ListBox(Form& form, const ControlResource& resource);
    void addEntry(std::string entry);
    void clear();
    const std::vector<std::string>& entries() const { return entries_; }
    int count() const { return static_cast<int>(entries_.size()); }
    int selectedIndex() const { return selected_; } // -1: none
    void select(int index);                         // out of range: none
    void userSelect(int index) { selected_ = index; }

private:
    std::vector<std::string> entries_;
    int selected_ = -1;
};

class ProgressBar : public Control {
public:
    ProgressBar(Form& form, const ControlResource& resource);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    void setRange(int minimum, int maximum);
    int position() const { return position_; }
    void setPosition(int position); // shown at once, even while a step computes

private:
    int minimum_;
    int maximum_;
    int position_;
};

} // namespace qvp
