/*
 * Build the four control kinds that dialog resources list most: each sets the id, kind, designer
 * name, rect and text, plus at most one field of its own, and leaves every other field at the
 * default that ControlResource declares, so a control built here has no mask, is not read-only or
 * multi-line and uses the form's font. The designated initializers have to name the fields in the
 * order the struct declares them.
 */
#pragma once

#include "platform/resource.h"

#include <string>
#include <utility>

// Short forms for the controls that dialog resources list most; anything with
// more styles is written out field by field.

namespace qvp {

// The role decides whether Enter, Esc, both or neither press this button.
inline ControlResource button(int id, std::string name, Rect rect, std::string text,
                              ButtonRole role = ButtonRole::None) {
    return {.id = id,
            .kind = ControlKind::CommandButton,
            .name = std::move(name),
            .rect = rect,
            .text = std::move(text),
            .role = role};
}

// The initial text goes in unchecked against maxLength, which limits only what the user types.
inline ControlResource textBox(int id, std::string name, Rect rect, int maxLength,
                               std::string text = {}) {
    return {.id = id,
            .kind = ControlKind::TextBox,
            .name = std::move(name),
            .rect = rect,
            .text = std::move(text),
            .maxLength = maxLength};
}

inline ControlResource label(int id, std::string name, Rect rect, std::string text) {
    return {.id = id,
            .kind = ControlKind::Label,
            .name = std::move(name),
            .rect = rect,
            .text = std::move(text)};
}

// The check box starts checked only when `checked` is true.
inline ControlResource checkBox(int id, std::string name, Rect rect, std::string text,
                                bool checked = false) {
    return {.id = id,
            .kind = ControlKind::CheckBox,
            .name = std::move(name),
            .rect = rect,
            .text = std::move(text),
            .checked = checked};
}

} // namespace qvp
