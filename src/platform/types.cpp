/*
 * Clamps a rectangle's position into an area and parses dotted font descriptions, using two local
 * helpers that trim blanks and compare text without regard to case.
 */
#include "platform/types.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qvp {
namespace {

std::string_view trimmed(std::string_view text) {
    auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

Point keptInside(const Rect& frame, const Rect& area) {
    auto along = [](int start, int length, int areaStart, int areaLength) {
        // A frame at x 90 and width 20 in an area at 0 and width 100 gives last 80, so it moves to
        // 80; a frame of width 150 gives last -50, and the max brings it back to the area's start
        // 0.
        const int last = areaStart + areaLength - length; // the start that ends at the area's end
        return std::max(areaStart, std::min(start, last));
    };
    return {along(frame.x, frame.width, area.x, area.width),
            along(frame.y, frame.height, area.y, area.height)};
}

FontDescription FontDescription::parse(std::string_view description) {
    FontDescription font;
    std::string_view rest = trimmed(description);
    auto dot = rest.find('.');
    std::string_view first = trimmed(rest.substr(0, dot));
    int points = 0;
    auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), points);
    // The leading part is the point size only when all of it is a number; "Courier.Bold" leaves
    // points 0 and rest unchanged, so the face is read from the start.
    if (error == std::errc{} && end == first.data() + first.size()) {
        font.points = points;
        // A number with no dot after it leaves nothing, so "12" gives 12 points and an empty face.
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    }
    dot = rest.find('.');
    font.face = std::string(trimmed(rest.substr(0, dot)));
    // Each later dot-separated part is a style word; an unknown word is skipped and a repeated one
    // sets its flag again.
    while (dot != std::string_view::npos) {
        rest = rest.substr(dot + 1);
        dot = rest.find('.');
        std::string_view style = trimmed(rest.substr(0, dot));
        if (equalsIgnoringCase(style, "bold"))
            font.bold = true;
        else if (equalsIgnoringCase(style, "italic"))
            font.italic = true;
    }
    return font;
}

} // namespace qvp
