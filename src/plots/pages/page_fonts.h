#pragma once

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

// The faces of the standard PostScript fonts for cairo: each font's URW twin, found through
// fontconfig the first time it is asked for. Only the twin itself is taken, never a face that
// fontconfig would put in its place, so that a narrow font always comes out narrow.
class PageFonts {
public:
    PageFonts();
    ~PageFonts();
    PageFonts(const PageFonts&) = delete;
    PageFonts& operator=(const PageFonts&) = delete;

    // The face of standardFonts()[index]; null when its twin is not installed.
    cairo_font_face_t* face(std::size_t index);

    // The message for a font whose twin is not installed.
    static std::string missingMessage(std::size_t index);

    // Text measured and drawn without hinting, so that it has the same widths on every kind
    // of page.
    static void setUnhinted(cairo_t* cr);

private:
    std::vector<cairo_font_face_t*> faces_;
    std::vector<bool> lookedUp_;
};
