#pragma once

#include "platform/types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvp {

enum class ControlKind {
    TextBox,       // single or multi-line edit box
    MaskedTextBox, // digit-masked edit box ("##", "###.#" ...)
    RichTextBox,   // multi-line, shown read-only
    Label,
    CommandButton,
    CheckBox,
    OptionButton,
    GroupBox,
    ListBox,
    ProgressBar,
    PictureBox,
    StatusBar // along the bottom edge of its form; the rect is ignored
};

// Enter presses the default button, Esc the cancel button; neither does anything on a form
// whose resource names no button for it.
enum class ButtonRole { None, Default, Cancel, DefaultAndCancel };

struct ControlResource {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    std::string name{}; // designer name: the key for code, scripts and Qt's objectName
    Rect rect{};        // dialog units, relative to the form's client area
    std::string text{}; // initial text (caption of buttons, labels, check boxes, group boxes)

    // Text boxes.
    int maxLength = 0;  // typing limit; 0 = none. Never cuts text the program sets.
    std::string mask{}; // digit mask: '#' = one digit, other characters fixed ("###.#")
    bool digitsOnly = false;
    bool readOnly = false;
    bool multiLine = false;
    bool verticalScroll = false;
    bool wantReturn = false; // Enter starts a new line instead of pressing the default button
    bool centred = false;    // text boxes and labels
    bool border = false;
    bool fileName = false; // holds a file name: the file system's bytes, not Latin-1

    // Labels.
    bool wordWrap = false;

    // Buttons, check boxes, option buttons.
    ButtonRole role = ButtonRole::None;
    bool checked = false; // initial state of check and option buttons
    std::string group{};  // option buttons with the same group exclude each other

    // List boxes: entries added when the form opens.
    std::vector<std::string> entries{};

    // Progress bars.
    int minimum = 0;
    int maximum = 100;

    std::string font{}; // a font description for this control alone; empty = the form's font
    std::optional<Rgb> background{};
};

struct MenuItemResource {
    int id = 0;
    std::string text{}; // with its '&' accelerator mark
    std::string hint{}; // stored with the item; shown only by a select handler that shows it
    std::vector<MenuItemResource> items{}; // non-empty: a popup menu
};

enum class Placement {
    CentredOnParent,
    AtParentClient // rect.x, rect.y are dialog units from the parent's client area
};

// A dialog resource: everything the generated base class of a form needs to build it.
struct FormResource {
    std::string name{};    // the form's designer name, its class name ("NewFileDialog1")
    std::string caption{}; // window title
    Rect rect{};           // dialog units; x, y used only with AtParentClient
    Placement placement = Placement::CentredOnParent;
    bool sizeable = false;
    std::string font = "8.MS Sans Serif";
    std::optional<Rgb> background{};
    std::vector<ControlResource> controls{};
    std::vector<MenuItemResource> menu{}; // the form's menu bar; empty = none

    const ControlResource* findControl(std::string_view designerName) const;
    const MenuItemResource* findMenuItem(int id) const;
    // A command of the menu by its text, with or without its '&' marks ("Next", "&Next").
    const MenuItemResource* findMenuItem(std::string_view text) const;
    // The box that has the keyboard focus when the form opens, as in a dialog of the window
    // system: the first one-line box the user can type into, so that a number typed at once
    // goes into it; nullptr when there is none.
    const ControlResource* firstTypingBox() const;
};

} // namespace qvp
