#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// The 35 standard PostScript fonts and the faces of the URW base 35 set that stand in for
// them, with the same metrics.
struct StandardFont {
    std::string_view postScriptName; // "Helvetica-Narrow"
    std::string_view family;         // "Nimbus Sans Narrow"
    std::string_view style;          // "Regular"
};

std::span<const StandardFont> standardFonts();

// The index of the font of that PostScript name; nothing for a name outside the 35.
std::optional<std::size_t> standardFontIndex(std::string_view postScriptName);

// Helvetica-Narrow, the font every graph starts with.
std::size_t defaultGraphFont();
