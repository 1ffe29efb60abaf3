/*
 * Supplies cairo font faces for the standard fonts through fontconfig, looking each one up only
 * when it is first asked for and keeping the answer, null included. lookUp asks fontconfig for its
 * best match to a family and style and accepts it only when the match carries both names, so a
 * substitute is refused. The faces are owned here and destroyed with the object.
 */
#include "plots/pages/page_fonts.h"

#include "plots/core/standard_fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <string_view>

namespace {

// Whether the pattern holds value among its values of the property.
bool holdsString(FcPattern* pattern, const char* property, std::string_view value) {
    FcChar8* held = nullptr;
    // Reads the property's values by index until fontconfig reports no more, so a font listed
    // under several names still matches.
    for (int i = 0; FcPatternGetString(pattern, property, i, &held) == FcResultMatch; ++i)
        if (value == reinterpret_cast<const char*>(held))
            return true;
    return false;
}

// The face of that family and style, or null where fontconfig finds only another.
cairo_font_face_t* lookUp(const StandardFont& font) {
    FcPattern* pattern = FcPatternCreate();
    const std::string family(font.family);
    const std::string style(font.style);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    // Configuration and default substitution fill in the pattern before matching; the check below
    // then rejects a match that substitution led to another family or style.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return nullptr;
    cairo_font_face_t* face = nullptr;
    if (holdsString(match, FC_FAMILY, font.family) && holdsString(match, FC_STYLE, font.style))
        face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    // A face that cairo could not create is treated as not installed.
    if (face != nullptr && cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        face = nullptr;
    }
    return face;
}

} // namespace

PageFonts::PageFonts()
    : faces_(standardFonts().size(), nullptr), lookedUp_(standardFonts().size(), false) {}

PageFonts::~PageFonts() {
    for (cairo_font_face_t* face : faces_)
        if (face != nullptr)
            cairo_font_face_destroy(face);
}

cairo_font_face_t* PageFonts::face(std::size_t index) {
    if (index >= faces_.size())
        return nullptr;
    if (!lookedUp_[index]) {
        // Marked before the lookup so that a font that is not found is not looked up again; an
        // index out of range is never looked up.
        lookedUp_[index] = true;
        faces_[index] = lookUp(standardFonts()[index]);
    }
    return faces_[index];
}

std::string PageFonts::missingMessage(std::size_t index) {
    const StandardFont& font = standardFonts()[index];
    return "the font " + std::string(font.family) + " " + std::string(font.style) + " (for " +
           std::string(font.postScriptName) +
           ") is not installed: the Debian package fonts-urw-base35 holds it";
}

void PageFonts::setUnhinted(cairo_t* cr) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    // Cairo copies the options, so they can be destroyed at once.
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}
