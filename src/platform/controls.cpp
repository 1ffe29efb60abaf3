#include "platform/controls.h"

#include "platform/form.h"

#include <algorithm>
#include <cctype>

namespace qvp {
namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A mask such as "###.#" lets the user type up to its digit count before its fixed character,
// the fixed character itself, then up to the digits after it.
bool fitsMask(std::string_view mask, std::string_view text) {
    std::size_t m = 0;
    for (char c : text) {
        if (isDigit(c)) {
            if (m >= mask.size() || mask[m] != '#')
                return false;
            ++m;
            continue;
        }
        // A fixed character may be typed early: skip the remaining digit places before it.
        auto fixed = mask.find(c, m);
        if (fixed == std::string_view::npos ||
            mask.substr(m, fixed - m).find_first_not_of('#') != std::string_view::npos)
            return false;
        m = fixed + 1;
    }
    return true;
}

} // namespace

Control::Control(Form& form, const ControlResource& resource)
    : form_(form), resource_(resource), text_(resource.text) {}

void Control::setText(std::string text) {
    text_ = std::move(text);
    changed();
}

void Control::changed() {
    if (peer_)
        peer_->refresh(*this);
}

std::string TextBox::typing(std::string_view keys) const {
    const bool multiLine = resource().multiLine;
    std::string typed;
    for (char c : keys) {
        if (multiLine && c == '\r')
            continue;
        const std::string key = multiLine && c == '\n' ? "\r\n" : std::string(1, c);
        if (acceptsTyping(typed, typed + key))
            typed += key;
    }
    return typed;
}

bool TextBox::acceptsTyping(std::string_view current, std::string_view candidate) const {
    // An unchanged text is no typing: a widget that checks the text the program set must let
    // it stand, and then go on refusing what the mask or the limit would not let the user add.
    if (candidate == current)
        return true;
    if (resource().readOnly)
        return false;
    if (candidate.size() < current.size())
        return true;
    if (resource().maxLength > 0 &&
        candidate.size() > static_cast<std::size_t>(resource().maxLength))
        return false;
    if (resource().digitsOnly && !std::ranges::all_of(candidate, isDigit))
        return false;
    if (!resource().mask.empty() && !fitsMask(resource().mask, candidate))
        return false;
    return true;
}

CheckBox::CheckBox(Form& form, const ControlResource& resource)
    : Control(form, resource), checked_(resource.checked) {}

void CheckBox::setChecked(bool checked) {
    checked_ = checked;
    changed();
}

OptionButton::OptionButton(Form& form, const ControlResource& resource)
    : Control(form, resource), checked_(resource.checked) {}

void OptionButton::userSetChecked(bool checked) {
    checked_ = checked;
    if (!checked)
        return;
    for (Control* other : form().controls()) {
        auto* option = dynamic_cast<OptionButton*>(other);
        if (option && option != this && option->resource().group == resource().group &&
            option->checked_) {
            option->checked_ = false;
            option->changed();
        }
    }
}

void OptionButton::setChecked(bool checked) {
    userSetChecked(checked);
    changed();
}

ListBox::ListBox(Form& form, const ControlResource& resource)
    : Control(form, resource), entries_(resource.entries) {}

void ListBox::addEntry(std::string entry) {
    entries_.push_back(std::move(entry));
    changed();
}

void ListBox::clear() {
    entries_.clear();
    selected_ = -1;
    changed();
}

void ListBox::select(int index) {
    selected_ = index >= 0 && index < count() ? index : -1;
    changed();
}

ProgressBar::ProgressBar(Form& form, const ControlResource& resource)
    : Control(form, resource), minimum_(resource.minimum), maximum_(resource.maximum),
      position_(resource.minimum) {}

void ProgressBar::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    changed();
}

void ProgressBar::setPosition(int position) {
    position_ = position;
    changed();
}

} // namespace qvp
