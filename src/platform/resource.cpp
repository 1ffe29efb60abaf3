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

} // namespace qvp
