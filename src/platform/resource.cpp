/*
 * Looks up a form resource's parts: a control by designer name, a menu command by id or by text,
 * and the box that takes the focus first. Both menu searches go depth first through the popups,
 * and only items with no sub-items match, so a popup's own id or text never matches.
 */
#include "platform/resource.h"

namespace qvp {
namespace {

const MenuItemResource* findIn(const std::vector<MenuItemResource>& items, int id) {
    for (const auto& item : items) {
        if (item.items.empty() && item.id == id)
            return &item;
        if (const auto* found = findIn(item.items, id))
            return found;
    }
    return nullptr;
}

// Each '&' is dropped and the character after it kept as it is: "Save &As" gives "Save As", "&&"
// gives one '&', and a '&' at the very end stays.
std::string withoutAccelerators(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

const MenuItemResource* findTextIn(const std::vector<MenuItemResource>& items,
                                   std::string_view text) {
    for (const auto& item : items) {
        // An exact match is tried first; otherwise both sides lose their marks, so "&Next", "Next"
        // and "Ne&xt" all match one another.
        if (item.items.empty() &&
            (item.text == text || withoutAccelerators(item.text) == withoutAccelerators(text)))
            return &item;
        if (const auto* found = findTextIn(item.items, text))
            return found;
    }
    return nullptr;
}

} // namespace

const ControlResource* FormResource::findControl(std::string_view designerName) const {
    // The first control with the name wins if two share it; the comparison is exact and
    // case-sensitive.
    for (const auto& control : controls)
        if (control.name == designerName)
            return &control;
    return nullptr;
}

const MenuItemResource* FormResource::findMenuItem(int id) const {
    return findIn(menu, id);
}

const MenuItemResource* FormResource::findMenuItem(std::string_view text) const {
    return findTextIn(menu, text);
}

// Multi-line boxes are passed over: in them Enter may start a line instead of confirming.
const ControlResource* FormResource::firstTypingBox() const {
    for (const auto& control : controls) {
        const bool box =
            control.kind == ControlKind::TextBox || control.kind == ControlKind::MaskedTextBox;
        if (box && !control.readOnly && !control.multiLine)
            return &control;
    }
    return nullptr;
}

} // namespace qvp
