/*
 * Draws the first page of a plot command text onto a white cairo image and checks where things
 * land, and checks that the page fonts supply a face for every standard font, with the expected
 * widths. rasterOf reads the text, sizes the surface from the page or from letter paper at four
 * pixels per point, and hands the surface to PageRaster. textWidth measures the advance of one
 * string at size 10 on a throwaway surface.
 */
#include "plots/core/standard_fonts.h"
#include "plots/pages/page_drawing.h"
#include "plots/pages/page_fonts.h"
#include "support/page_raster.h"
#include "support/plot_command_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr double pixelsPerPoint = 4.0;

// The first page of the file drawn on white pixels through the drawing the documents use.
PageRaster rasterOf(const std::string& file) {
    const ReadPlotPages read = readPlotCommandText(file);
    EXPECT_FALSE(read.fault);
    const PaperSize size = pageSizeOf(read.pages.at(0), letterPaper);
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(size.width * pixelsPerPoint),
        static_cast<int>(size.height * pixelsPerPoint));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Scaling after the white paint lets the page be drawn in points while the raster keeps four
    // pixels for each point.
    cairo_scale(cr, pixelsPerPoint, pixelsPerPoint);
    PageFonts fonts;
    // An empty string means the page was drawn without a fault.
    EXPECT_EQ(drawPlotPage(cr, read.pages.at(0), size, fonts), "");
    cairo_destroy(cr);
    // The surface is not destroyed here; it is returned inside the PageRaster together with the
    // scale.
    return PageRaster(surface, pixelsPerPoint);
}

TEST(PlotPageDrawing, PutsTheBoxLinesDashesAndLabelsWhereTheGraphsMapPutsThem) {
    expectOneGraphGeometry(rasterOf(oneGraphFile()));
}

double textWidth(PageFonts& fonts, const char* name, const char* text) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PageFonts::setUnhinted(cr);
    cairo_set_font_face(cr, fonts.face(*standardFontIndex(name)));
    cairo_set_font_size(cr, 10);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, text, &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // The advance, not the ink extent, is the width a line of text occupies.
    return extents.x_advance;
}

TEST(PageFonts, FindsEveryStandardFontsTwinAndTheNarrowOnesAreNarrow) {
    PageFonts fonts;
    for (std::size_t i = 0; i < standardFonts().size(); ++i)
        EXPECT_NE(fonts.face(i), nullptr) << PageFonts::missingMessage(i);
    // Helvetica-Narrow is Helvetica at 82 percent of its width.
    const char* text = "Probability of Item Score";
    for (const auto& [narrow, wide] : {std::pair{"Helvetica-Narrow", "Helvetica"},
                                       std::pair{"Helvetica-Narrow-Bold", "Helvetica-Bold"}}) {
        const double ratio = textWidth(fonts, narrow, text) / textWidth(fonts, wide, text);
        EXPECT_NEAR(ratio, 0.82, 0.02) << narrow;
    }
    // Courier keeps its pitch of 0.6 em.
    EXPECT_NEAR(textWidth(fonts, "Courier", "iiiii"), 30.0, 0.01);
}

} // namespace
