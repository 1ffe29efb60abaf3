#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

// A page drawn into pixels, looked at in points from its top left corner, as cairo places
// them; a pixel is dark when it is nearer black than white. Needs cairo.

struct InkBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double centreX() const { return (left + right) / 2; }
    double centreY() const { return (top + bottom) / 2; }
};

class PageRaster {
public:
    // Takes over the surface, pixelsPerPoint pixels to the point.
    PageRaster(cairo_surface_t* surface, double pixelsPerPoint)
        : surface_(surface, cairo_surface_destroy), scale_(pixelsPerPoint) {
        cairo_surface_flush(surface);
    }

    bool valid() const {
        return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS &&
               cairo_image_surface_get_width(surface_.get()) > 0;
    }

    bool dark(double x, double y) const { return darkPixel(pixel(x), pixel(y)); }

    // The share of dark pixels within the area, in points: a row or a column where it is one
    // pixel high or wide.
    double darkShare(double left, double top, double right, double bottom) const {
        int count = 0;
        int darkCount = 0;
        for (int py = pixel(top); py <= pixel(bottom); ++py)
            for (int px = pixel(left); px <= pixel(right); ++px, ++count)
                darkCount += darkPixel(px, py) ? 1 : 0;
        return count == 0 ? 0.0 : static_cast<double>(darkCount) / count;
    }

    // The bounds of the dark pixels within the area, in points; nothing where none is dark.
    std::optional<InkBox> inkIn(double left, double top, double right, double bottom) const {
        std::optional<InkBox> box;
        for (int py = pixel(top); py <= pixel(bottom); ++py)
            for (int px = pixel(left); px <= pixel(right); ++px) {
                if (!darkPixel(px, py))
                    continue;
                const double x = px / scale_;
                const double y = py / scale_;
                if (!box)
                    box = InkBox{x, y, x, y};
                box->left = std::min(box->left, x);
                box->right = std::max(box->right, x + 1 / scale_);
                box->top = std::min(box->top, y);
                box->bottom = std::max(box->bottom, y + 1 / scale_);
            }
        return box;
    }

private:
    int pixel(double points) const { return static_cast<int>(points * scale_); }

    bool darkPixel(int px, int py) const {
        cairo_surface_t* s = surface_.get();
        if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(s) ||
            py >= cairo_image_surface_get_height(s))
            return false;
        const unsigned char* row =
            cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s);
        uint32_t argb = 0;
        std::copy(row + 4 * px, row + 4 * px + 4, reinterpret_cast<unsigned char*>(&argb));
        const uint32_t alpha = argb >> 24;
        // Transparent counts as the white of the paper.
        const uint32_t sum =
            ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF) + 3 * (0xFF - alpha);
        return sum < 3 * 128;
    }

    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
    double scale_;
};

// Checks a picture of oneGraphFile() (support/plot_command_text.h) against its map: on the
// page, cairo's y running down from the top, the rectangle spans x 144 to 432 and y 252 to
// 468, and a graph coordinate (x, y) lies at (144 + 28.8 x, 468 - 216 y).
inline void expectOneGraphGeometry(const PageRaster& page) {
    ASSERT_TRUE(page.valid());
    const struct {
        double x;
        double y;
        bool dark;
        const char* what;
    } points[] = {
        {144, 330, true, "the box's left side"},    {432, 330, true, "the box's right side"},
        {200, 252, true, "the box's top"},          {200, 468, true, "the box's bottom"},
        {147, 330, false, "inside the box"},        {200, 255, false, "inside the box"},
        {170, 414, false, "before the solid line"}, {406, 414, false, "after the solid line"},
        {144, 470, true, "the x tick at 0"},        {288, 470, true, "the x tick at 5"},
        {432, 470, true, "the x tick at 10"},       {216, 470, false, "between x ticks"},
        {142, 252, true, "the y tick at 1"},        {142, 468, true, "the y tick at 0"},
        {142, 360, false, "between y ticks"},
    };
    for (const auto& p : points)
        EXPECT_EQ(page.dark(p.x, p.y), p.dark) << p.what << " at " << p.x << " " << p.y;
    // The solid line at y 0.25 from x 1 to 9, whole.
    EXPECT_GT(page.darkShare(174, 414, 402, 414), 0.99);
    // The dashed line at y 0.75: 3 points on and 3 off from its start at x 172.8.
    for (int period = 0; period < 6; ++period) {
        const double start = 172.8 + 6 * period;
        EXPECT_TRUE(page.dark(start + 1.5, 306)) << "dash " << period;
        EXPECT_FALSE(page.dark(start + 4.5, 306)) << "gap " << period;
    }
    const double dashed = page.darkShare(174, 306, 402, 306);
    EXPECT_GT(dashed, 0.35);
    EXPECT_LT(dashed, 0.65);
    // The reference line at x 5, dotted, from the bottom to the top.
    const double dotted = page.darkShare(288, 320, 288, 400);
    EXPECT_GT(dotted, 0.15);
    EXPECT_LT(dotted, 0.7);
    EXPECT_TRUE(page.inkIn(287, 254, 289, 262));
    EXPECT_TRUE(page.inkIn(287, 458, 289, 466));

    // The x tick labels centred below their ticks.
    const std::optional<InkBox> five = page.inkIn(276, 472.5, 300, 490);
    const std::optional<InkBox> ten = page.inkIn(420, 472.5, 444, 490);
    ASSERT_TRUE(five && ten);
    EXPECT_NEAR(five->centreX(), 288, 1.0);
    EXPECT_NEAR(ten->centreX(), 432, 1.0);
    EXPECT_GT(five->top, 473);
    // The y tick labels right-aligned left of their ticks, centred on them.
    const std::optional<InkBox> one = page.inkIn(120, 244, 139.5, 260);
    ASSERT_TRUE(one);
    EXPECT_NEAR(one->centreY(), 252, 1.0);
    EXPECT_LT(one->right, 139.0);
    EXPECT_GT(one->right, 134.0);
    // The x label centred below the x tick labels.
    const std::optional<InkBox> xLabel = page.inkIn(180, five->bottom + 0.5, 396, 520);
    ASSERT_TRUE(xLabel);
    EXPECT_NEAR(xLabel->centreX(), 288, 2.0);
    EXPECT_LT(xLabel->top - five->bottom, 5.0);
    // The y label turned a quarter, centred, left of the y tick labels.
    const std::optional<InkBox> yLabel = page.inkIn(60, 262, one->left - 0.5, 458);
    ASSERT_TRUE(yLabel);
    EXPECT_GT(yLabel->bottom - yLabel->top, 3 * (yLabel->right - yLabel->left));
    EXPECT_NEAR(yLabel->centreY(), 360, 2.0);
    EXPECT_LT(one->left - yLabel->right, 5.0);
    // The caption's baseline starts at its point (1, 1.1): "Item" has nothing below it.
    const std::optional<InkBox> caption = page.inkIn(165, 215, 200, 240);
    ASSERT_TRUE(caption);
    EXPECT_NEAR(caption->left, 172.8, 1.5);
    EXPECT_NEAR(caption->bottom, 230.4, 0.75);
}
