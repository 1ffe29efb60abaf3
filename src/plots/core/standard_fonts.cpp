/*
 * Holds a fixed table of the standard PostScript fonts, each paired with the family and style of
 * the face drawn in its place, and answers lookups into it. The indexes that standardFontIndex and
 * defaultGraphFont return are positions in the span that standardFonts gives, so the order of the
 * table is part of what they mean.
 */
#include "plots/core/standard_fonts.h"

#include <array>

namespace {

// This order fixes every index a caller keeps: inserting or moving an entry shifts the index of
// each font after it. Each PostScript name appears once, so the first match a search finds is the
// only one.
constexpr std::array<StandardFont, 35> fonts{{
    {"Times-Roman", "Nimbus Roman", "Regular"},
    {"Times-Bold", "Nimbus Roman", "Bold"},
    {"Times-Italic", "Nimbus Roman", "Italic"},
    {"Times-BoldItalic", "Nimbus Roman", "Bold Italic"},
    {"Helvetica", "Nimbus Sans", "Regular"},
    {"Helvetica-Bold", "Nimbus Sans", "Bold"},
    {"Helvetica-Oblique", "Nimbus Sans", "Italic"},
    {"Helvetica-BoldOblique", "Nimbus Sans", "Bold Italic"},
    {"Helvetica-Narrow", "Nimbus Sans Narrow", "Regular"},
    {"Helvetica-Narrow-Bold", "Nimbus Sans Narrow", "Bold"},
    {"Helvetica-Narrow-Oblique", "Nimbus Sans Narrow", "Oblique"},
    {"Helvetica-Narrow-BoldOblique", "Nimbus Sans Narrow", "Bold Oblique"},
    {"Courier", "Nimbus Mono PS", "Regular"},
    {"Courier-Bold", "Nimbus Mono PS", "Bold"},
    {"Courier-Oblique", "Nimbus Mono PS", "Italic"},
    {"Courier-BoldOblique", "Nimbus Mono PS", "Bold Italic"},
    {"AvantGarde-Book", "URW Gothic", "Book"},
    {"AvantGarde-BookOblique", "URW Gothic", "Book Oblique"},
    {"AvantGarde-Demi", "URW Gothic", "Demi"},
    {"AvantGarde-DemiOblique", "URW Gothic", "Demi Oblique"},
    {"Bookman-Light", "URW Bookman", "Light"},
    {"Bookman-LightItalic", "URW Bookman", "Light Italic"},
    {"Bookman-Demi", "URW Bookman", "Demi"},
    {"Bookman-DemiItalic", "URW Bookman", "Demi Italic"},
    {"NewCenturySchlbk-Roman", "C059", "Roman"},
    {"NewCenturySchlbk-Italic", "C059", "Italic"},
    {"NewCenturySchlbk-Bold", "C059", "Bold"},
    {"NewCenturySchlbk-BoldItalic", "C059", "Bold Italic"},
    {"Palatino-Roman", "P052", "Roman"},
    {"Palatino-Italic", "P052", "Italic"},
    {"Palatino-Bold", "P052", "Bold"},
    {"Palatino-BoldItalic", "P052", "Bold Italic"},
    {"Symbol", "Standard Symbols PS", "Regular"},
    {"ZapfChancery-MediumItalic", "Z003", "Medium Italic"},
    {"ZapfDingbats", "D050000L", "Regular"},
}};

} // namespace

std::span<const StandardFont> standardFonts() {
    // The span refers to the namespace-level array, which lives for the whole program, so it stays
    // valid after the call returns.
    return fonts;
}

std::optional<std::size_t> standardFontIndex(std::string_view postScriptName) {
    // A linear scan of 35 entries. Names compare exactly, case included, so a name that differs
    // only in case gives nothing.
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i].postScriptName == postScriptName) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t defaultGraphFont() {
    // The unchecked dereference relies on this name being in the table; renaming or removing that
    // entry would dereference an empty optional.
    return *standardFontIndex("Helvetica-Narrow");
}
