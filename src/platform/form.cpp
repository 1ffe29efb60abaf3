/*
 * Creates a form's controls from its resource for the length of one showing, either modal through
 * create, where the platform runs the form and the controls are released when that returns, or
 * modeless through createModeless until destroy. Clicks, Enter, Escape and menu choices run the
 * handlers connected by control name or menu id. The backend's peer, cleared on release, serves
 * the window canvas and sizes, which come back empty without it. shown_ and modeless_ refuse a
 * second showing and route the close box.
 */
#include "platform/form.h"

#include "platform/platform.h"

#include <set>

namespace qvp {
namespace {

// One class per ControlKind; nullptr only for a kind outside the enumerators.
std::unique_ptr<Control> makeControl(Form& form, const ControlResource& resource) {
    switch (resource.kind) {
    case ControlKind::TextBox:
        return std::make_unique<TextBox>(form, resource);
    case ControlKind::MaskedTextBox:
        return std::make_unique<MaskedTextBox>(form, resource);
    case ControlKind::RichTextBox:
        return std::make_unique<RichTextBox>(form, resource);
    case ControlKind::Label:
        return std::make_unique<Label>(form, resource);
    case ControlKind::CommandButton:
        return std::make_unique<CommandButton>(form, resource);
    case ControlKind::CheckBox:
        return std::make_unique<CheckBox>(form, resource);
    case ControlKind::OptionButton:
        return std::make_unique<OptionButton>(form, resource);
    case ControlKind::GroupBox:
        return std::make_unique<GroupBox>(form, resource);
    case ControlKind::ListBox:
        return std::make_unique<ListBox>(form, resource);
    case ControlKind::ProgressBar:
        return std::make_unique<ProgressBar>(form, resource);
    case ControlKind::PictureBox:
        return std::make_unique<PictureBox>(form, resource);
    case ControlKind::StatusBar:
        return std::make_unique<StatusBar>(form, resource);
    }
    return nullptr;
}

// DefaultAndCancel answers both Enter and Escape. Default answers only Enter, any other role only
// Escape: role Default with defaultRole false gives (true == false), false.
bool hasRole(const ControlResource& control, bool defaultRole) {
    if (control.kind != ControlKind::CommandButton || control.role == ButtonRole::None)
        return false;
    if (control.role == ButtonRole::DefaultAndCancel)
        return true;
    return (control.role == ButtonRole::Default) == defaultRole;
}

} // namespace

Form::Form(FormResource resource) : resource_(std::move(resource)) {}

// A modeless form destroyed while shown closes its window first, and only while a platform is
// still installed.
Form::~Form() {
    if (Platform* implementation = installedPlatform(); shown_ && modeless_ && implementation)
        implementation->closeModeless(*this);
}

// All names are checked before any control is made, so a resource with an empty or repeated name
// leaves controls_ empty; emplace would otherwise drop the second control of a repeated name.
bool Form::buildControls() {
    if (resource_.name.empty())
        return false;
    std::set<std::string, std::less<>> names;
    for (const auto& control : resource_.controls)
        if (control.name.empty() || !names.insert(control.name).second)
            return false;
    for (const auto& control : resource_.controls)
        controls_.emplace(control.name, makeControl(*this, control));
    return true;
}

// Clearing peer_ and shown_ lets the same form be shown again.
void Form::releaseControls() {
    controls_.clear();
    peer_ = nullptr;
    shown_ = false;
}

bool Form::create(Form* parent) {
    if (shown_ || !buildControls())
        return false;
    parent_ = parent;
    modeless_ = false;
    endRequested_ = false;
    result_ = 0;
    // Fresh state precedes formCreated, so its handlers see result_ 0 and no end request.
    shown_ = true;
    struct Release {
        Form& form;
        ~Release() { form.releaseControls(); }
    } release{*this};
    formCreated();
    platform().runModal(*this);
    return true;
}

bool Form::createModeless() {
    if (shown_ || !buildControls())
        return false;
    parent_ = nullptr;
    modeless_ = true;
    endRequested_ = false;
    result_ = 0;
    shown_ = true;
    try {
        formCreated();
        platform().showModeless(*this);
    } catch (...) {
        // A window shown before the throw would outlive the form it shows.
        if (peer_ != nullptr)
            platform().closeModeless(*this);
        releaseControls();
        throw;
    }
    return true;
}

void Form::destroy() {
    // A modal form ends through endDialog, not here.
    if (!shown_ || !modeless_)
        return;
    platform().closeModeless(*this);
    releaseControls();
}

// Only records the request and the result; nothing here closes the window.
void Form::endDialog(int result) {
    endRequested_ = true;
    result_ = result;
}

Control& Form::controlNamed(std::string_view name) {
    auto it = controls_.find(name);
    if (it != controls_.end())
        return *it->second;
    // Tells apart asking a form that is not shown from asking for a name it lacks.
    if (!shown_)
        throw ControlError("form " + resource_.name + " is not shown: no control " +
                           std::string(name));
    throw ControlError("form " + resource_.name + " has no control " + std::string(name));
}

std::string Form::kindMismatch(std::string_view name) const {
    return "control " + std::string(name) + " of form " + resource_.name +
           " is not of the kind asked for";
}

bool Form::removeControl(std::string_view name) {
    auto it = controls_.find(name);
    if (it == controls_.end())
        return false;
    // The peer hears of the removal while the control still exists.
    if (peer_)
        peer_->controlRemoved(*it->second);
    controls_.erase(it);
    return true;
}

// Resource order, skipping removed controls; roleButton therefore takes the first matching button
// in that order.
std::vector<Control*> Form::controls() const {
    std::vector<Control*> ordered;
    for (const auto& control : resource_.controls) {
        auto it = controls_.find(control.name);
        if (it != controls_.end())
            ordered.push_back(it->second.get());
    }
    return ordered;
}

void Form::connectClick(std::string_view controlName, std::function<void()> handler) {
    // Connecting again replaces the earlier handler; an empty function is skipped by
    // runClickHandler.
    clickHandlers_.insert_or_assign(std::string(controlName), std::move(handler));
}

void Form::connectMenuClick(int menuId, std::function<void()> handler) {
    menuClickHandlers_.insert_or_assign(menuId, std::move(handler));
}

void Form::connectMenuSelect(int menuId, std::function<void()> handler) {
    menuSelectHandlers_.insert_or_assign(menuId, std::move(handler));
}

Canvas& Form::windowCanvas() {
    if (!peer_)
        throw ControlError("form " + resource_.name + " is not shown: no window canvas");
    return peer_->windowCanvas();
}

Size Form::clientSize() const {
    return peer_ ? peer_->clientSize() : Size{};
}

Size Form::outerSize() const {
    return peer_ ? peer_->outerSize() : Size{};
}

void Form::repaintNow() {
    if (peer_)
        peer_->repaintNow();
}

void Form::clickControl(Control& control) {
    // The state changes before the handler runs, so the handler sees the new check; an option
    // button also unchecks the rest of its group.
    if (auto* check = dynamic_cast<CheckBox*>(&control))
        check->setChecked(!check->checked());
    else if (auto* option = dynamic_cast<OptionButton*>(&control))
        option->setChecked(true);
    runClickHandler(control);
}

void Form::runClickHandler(const Control& control) {
    auto it = clickHandlers_.find(control.name());
    if (it != clickHandlers_.end() && it->second)
        it->second();
}

Control* Form::roleButton(bool defaultRole) const {
    for (Control* control : controls())
        if (hasRole(control->resource(), defaultRole))
            return control;
    return nullptr;
}

bool Form::hasDefaultButton() const {
    return roleButton(true) != nullptr;
}

bool Form::hasCancelButton() const {
    return roleButton(false) != nullptr;
}

void Form::pressEnter() {
    // Enter on a form without a default button does nothing; Escape likewise without a cancel
    // button.
    if (Control* button = roleButton(true))
        clickControl(*button);
}

void Form::pressEscape() {
    if (Control* button = roleButton(false))
        clickControl(*button);
}

void Form::chooseMenuItem(int menuId) {
    auto it = menuClickHandlers_.find(menuId);
    if (it != menuClickHandlers_.end() && it->second)
        it->second();
}

void Form::highlightMenuItem(int menuId) {
    auto it = menuSelectHandlers_.find(menuId);
    if (it != menuSelectHandlers_.end() && it->second)
        it->second();
}

void Form::closeBoxPressed() {
    // The close box destroys a modeless form and ends a modal one with result 0.
    if (modeless_)
        destroy();
    else
        endDialog(0);
}

} // namespace qvp
