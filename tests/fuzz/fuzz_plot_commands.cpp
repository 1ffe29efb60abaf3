// A plot command file read page by page, each page checked to hold only positions within
// reach of the drawing and drawn, small, into pixels.

#include "plots/core/plot_command_reader.h"
#include "plots/pages/page_drawing.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <variant>

namespace {

// The reader leaves out what cannot be placed: what it gives lies within a million points of
// the margins, and the margins themselves too.
bool within(double value) {
    return std::isfinite(value) && std::fabs(value) <= 2e6;
}

bool within(const PagePoint& p) {
    return within(p.x) && within(p.y);
}

bool within(const PageRect& r) {
    return within(r.lowerLeft) && within(r.upperRight);
}

struct MarkWithin {
    bool operator()(const PlotLabel& m) const { return within(m.at); }
    bool operator()(const PlotPolyLine& m) const {
        for (const auto& piece : m.pieces)
            for (const PagePoint& p : piece)
                if (!within(p))
                    return false;
        return true;
    }
    bool operator()(const PlotBox& m) const { return within(m.area); }
    bool operator()(const PlotTicks& m) const {
        for (const PlotTick& tick : m.ticks)
            if (!within(tick.at))
                return false;
        return within(m.area);
    }
    bool operator()(const PlotAxisLabel& m) const { return within(m.area); }
    bool operator()(const PlotReferenceLines& m) const {
        for (const double at : m.at)
            if (!within(at))
                return false;
        return within(m.area);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::size_t offset = 0;
    PlotCommandReader reader(
        [&](char* to, std::size_t count) {
            const std::size_t taken = std::min(count, size - offset);
            std::memcpy(to, data + offset, taken);
            offset += taken;
            return taken;
        },
        [](const PlotCommandNote&) {});
    // The faces are looked up once for the whole run.
    static PageFonts fonts;
    PlotPage page;
    while (reader.nextPage(page)) {
        for (const PlotGraph& graph : page.graphs)
            for (const PlotMark& mark : graph.marks)
                if (!within(page.margins) || !std::visit(MarkWithin{}, mark))
                    __builtin_trap();
        const PaperSize pageSize = pageSizeOf(page, letterPaper);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 80, 80);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 0.1, 0.1);
        drawPlotPage(cr, page, pageSize, fonts);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    return 0;
}
