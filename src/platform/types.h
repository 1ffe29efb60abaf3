#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvp {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Left, top, width, height. In a resource these are dialog units; on a canvas, device units.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The place of `frame` moved as little as needed to lie inside `area`; a frame larger than the
// area keeps its top-left corner in it.
Point keptInside(const Rect& frame, const Rect& area);

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb grey{192, 192, 192};
inline constexpr Rgb darkRed{128, 0, 0};
inline constexpr Rgb darkGreen{0, 128, 0};
inline constexpr Rgb darkBlue{0, 0, 128};

struct Pen {
    Rgb colour = black;
    int width = 1;
    bool dashed = false;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// A font description "points.face[.style]", such as "5.Courier", "8.MS Sans Serif" or
// "12.MS Sans Serif.Bold". Blanks around the parts are ignored; the description text itself
// is kept unchanged by whoever stores it.
struct FontDescription {
    int points = 0;
    std::string face{};
    bool bold = false;
    bool italic = false;

    // A description without a leading number gives 0 points; the backends then use their
    // default size. The face and style keep their spelling; style words are matched without
    // regard to case.
    static FontDescription parse(std::string_view description);
    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

} // namespace qvp
