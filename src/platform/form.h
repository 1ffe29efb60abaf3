#pragma once

#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/resource.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvp {

// Thrown when code asks a form for a control it does not have, or while it is hidden.
class ControlError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The backend's side of a shown form.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    virtual Canvas& windowCanvas() = 0; // client area, pixels
    virtual Size clientSize() const = 0;
    virtual Size outerSize() const = 0; // with frame and title bar
    virtual void repaintNow() = 0;      // invalidate the whole window and paint it at once
    virtual void controlRemoved(Control& control) = 0; // called before the control goes
};

// A form built from its dialog resource: a modal dialog (create) or the modeless main form
// (createModeless). The object lives long; its controls exist only while it is shown, and the
// members of derived classes keep their values between showings.
//
// A form class derives from a generated-style base that holds the resource and connects the
// handlers, e.g.
//     class NewFileDialog1_Base : public qvp::Form {
//         NewFileDialog1_Base() : Form(newFileDialog1Resource()) {}
//     };
//     class NewFileDialog1 : public NewFileDialog1_Base {
//         NewFileDialog1() { connectClick("cb_OK", &NewFileDialog1::cb_OK_Click); }
//         void formCreated() override { control<TextBox>("TitleText1").setText(title1); }
//         void cb_OK_Click() { endDialog(1); title1 = control<TextBox>("TitleText1").text(); }
//     };
class Form {
public:
    explicit Form(FormResource resource);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const FormResource& resource() const { return resource_; }
    const std::string& designerName() const { return resource_.name; }

    // Builds the controls, runs formCreated, shows the form modally over `parent` and returns
    // when it has ended; the controls are gone afterwards. False, at once and with nothing
    // changed, when the resource cannot make a form (no name or a control name twice).
    bool create(Form* parent);
    // The main form: builds, runs formCreated, shows, and returns at once.
    bool createModeless();
    // Closes a shown modeless form; its controls go.
    void destroy();

    // Marks the end of the modal run; the calling handler goes on, the form closes after it.
    void endDialog(int result);
    bool isShown() const { return shown_; }
    bool endRequested() const { return endRequested_; }
    int result() const { return result_; }
    Form* parent() const { return parent_; }

    // Controls by designer name, while shown.
    template <class T = Control> T& control(std::string_view name) {
        Control& found = controlNamed(name);
        if (auto* typed = dynamic_cast<T*>(&found))
            return *typed;
        throw ControlError(kindMismatch(name));
    }
    template <class T = Control> T* findControl(std::string_view name) {
        auto it = controls_.find(name);
        return it == controls_.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }
    bool removeControl(std::string_view name); // true when it was there
    std::vector<Control*> controls() const;    // in resource order

    // Handlers are kept across showings. A click fires after a check box or option button has
    // taken its new state.
    void connectClick(std::string_view controlName, std::function<void()> handler);
    template <class F> void connectClick(std::string_view controlName, void (F::*handler)()) {
        connectClick(controlName, [this, handler] { (static_cast<F*>(this)->*handler)(); });
    }
    void connectMenuClick(int menuId, std::function<void()> handler);
    template <class F> void connectMenuClick(int menuId, void (F::*handler)()) {
        connectMenuClick(menuId, [this, handler] { (static_cast<F*>(this)->*handler)(); });
    }
    // The item is highlighted (hover or keyboard).
    void connectMenuSelect(int menuId, std::function<void()> handler);
    template <class F> void connectMenuSelect(int menuId, void (F::*handler)()) {
        connectMenuSelect(menuId, [this, handler] { (static_cast<F*>(this)->*handler)(); });
    }

    // Drawing on the shown form's client area.
    Canvas& windowCanvas();
    Size clientSize() const;
    Size outerSize() const;
    void repaintNow();

    // User actions, as the backends and the script deliver them.
    void clickControl(Control& control); // a button, check box or option button: state, handler
    void runClickHandler(const Control& control); // the widget has already taken its state
    void pressEnter();                            // the default button, if the resource names one
    void pressEscape();                           // the cancel button, if the resource names one
    void pressHelpKey() { helpKeyPressed(); }
    void pressCloseBox() { closeBoxPressed(); } // ends without running any handler
    void chooseMenuItem(int menuId);
    void highlightMenuItem(int menuId);
    void paintRequested() { paint(); }
    bool hasDefaultButton() const;
    bool hasCancelButton() const;

    void attachPeer(FormPeer* peer) { peer_ = peer; }
    FormPeer* peer() const { return peer_; }

protected:
    // The programmer's create handler: members into controls. Runs before the form is shown.
    virtual void formCreated() {}
    virtual void helpKeyPressed() {}
    virtual void paint() {}
    // Default: a modal form ends with 0, a modeless one is destroyed.
    virtual void closeBoxPressed();

private:
    bool buildControls();
    void releaseControls();
    Control& controlNamed(std::string_view name);
    std::string kindMismatch(std::string_view name) const;
    Control* roleButton(bool defaultRole) const;

    FormResource resource_;
    std::map<std::string, std::unique_ptr<Control>, std::less<>> controls_;
    std::map<std::string, std::function<void()>, std::less<>> clickHandlers_;
    std::map<int, std::function<void()>> menuClickHandlers_;
    std::map<int, std::function<void()>> menuSelectHandlers_;
    Form* parent_ = nullptr;
    FormPeer* peer_ = nullptr;
    bool shown_ = false;
    bool modeless_ = false;
    bool endRequested_ = false;
    int result_ = 0;
};

} // namespace qvp
