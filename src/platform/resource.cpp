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

} // namespace

const ControlResource* FormResource::findControl(std::string_view designerName) const {
    for (const auto& control : controls)
        if (control.name == designerName)
            return &control;
    return nullptr;
}

const MenuItemResource* FormResource::findMenuItem(int id) const {
    return findIn(menu, id);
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
