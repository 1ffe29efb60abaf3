/*
 * Draws a PlotPage onto a cairo context: a PageDrawing is made for one call and draws the graphs
 * one after another, each mark in the order the graph lists it. Before a graph's marks, the sizes
 * of its tick labels on both axes are measured into xReach_ and yReach_, which the tick and
 * axis-label marks read to keep their gaps and which are cleared after the graph. Page positions
 * are measured from the margins with y up and turned into cairo's y-down device positions. A
 * missing font stops the page with a message; any other cairo fault is reported once at the end.
 */
#include "plots/pages/page_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

namespace {

// Tick marks point out of the rectangle; their labels and the axis labels keep these gaps.
constexpr double tickLength = 4.0;
constexpr double labelGap = 2.0;
// Reference lines are thin and dotted, so that they stand back behind the curves.
constexpr double referenceWidth = 0.4;
// One unit on, two off, starting with the on part.
constexpr double referenceDashes[] = {1.0, 2.0};

// How far the labels of the ticks of one axis reach out from the rectangle's side.
struct TickLabelReach {
    double ascent = 0.0;  // of the highest label above its baseline
    double descent = 0.0; // of the lowest one below it
    double width = 0.0;   // of the widest
};

class PageDrawing {
public:
    PageDrawing(cairo_t* cr, const PlotPage& page, PaperSize pageSize, PageFonts& fonts)
        : cr_(cr), page_(page), pageHeight_(pageSize.height), fonts_(fonts) {}

    // Stops at the first graph that fails and returns the message useFont left in error_; the
    // cairo status is checked only after all graphs, so a drawing fault is reported once for the
    // whole page.
    std::string draw() {
        PageFonts::setUnhinted(cr_);
        cairo_set_source_rgb(cr_, 0.0, 0.0, 0.0);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        for (const PlotGraph& graph : page_.graphs) {
            if (!drawGraph(graph))
                return error_;
        }
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
            return std::string("the page cannot be drawn: ") +
                   cairo_status_to_string(cairo_status(cr_));
        return {};
    }

private:
    // Device positions: cairo's y runs down from the page's top.
    double deviceX(double x) const { return page_.margins.x + x; }
    // For a 792-point page and a margin of 36, y = 100 becomes 792 - 136 = 656 from the top.
    double deviceY(double y) const { return pageHeight_ - (page_.margins.y + y); }

    bool useFont(const PlotFont& font) {
        cairo_font_face_t* face = fonts_.face(font.face);
        // A missing face stops the page: the message is kept in error_ and every caller passes
        // false on until draw returns it.
        if (face == nullptr) {
            error_ = PageFonts::missingMessage(font.face);
            return false;
        }
        cairo_set_font_face(cr_, face);
        cairo_set_font_size(cr_, font.size);
        return true;
    }

    cairo_text_extents_t extents(const std::string& text) {
        cairo_text_extents_t measured{};
        cairo_text_extents(cr_, text.c_str(), &measured);
        return measured;
    }

    // Strokes the whole path built since the last stroke with one width and dash pattern; an empty
    // dashes list draws it solid.
    void stroke(const PlotStroke& stroke) {
        cairo_set_line_width(cr_, stroke.width);
        cairo_set_dash(cr_, stroke.dashes.data(), static_cast<int>(stroke.dashes.size()),
                       stroke.dashOffset);
        cairo_stroke(cr_);
    }

    // Only adds a segment to the path; the caller strokes all its segments at once.
    void line(double x1, double y1, double x2, double y2) {
        cairo_move_to(cr_, deviceX(x1), deviceY(y1));
        cairo_line_to(cr_, deviceX(x2), deviceY(y2));
    }

    // Widens reach to cover every tick label of that axis in every tick mark of the graph, each
    // measured in its own font; reach is only ever widened, so it must start at zero.
    bool reachOf(const PlotGraph& graph, PlotAxis axis, TickLabelReach& reach) {
        for (const PlotMark& mark : graph.marks) {
            const auto* ticks = std::get_if<PlotTicks>(&mark);
            if (ticks == nullptr || ticks->axis != axis)
                continue;
            if (!useFont(ticks->font))
                return false;
            for (const PlotTick& tick : ticks->ticks) {
                const cairo_text_extents_t e = extents(tick.text);
                // Cairo's y_bearing is negative above the baseline: with a bearing of -7 and a
                // height of 9, a label reaches 7 above its baseline and 2 below.
                reach.ascent = std::max(reach.ascent, -e.y_bearing);
                reach.descent = std::max(reach.descent, e.height + e.y_bearing);
                reach.width = std::max(reach.width, e.x_advance);
            }
        }
        return true;
    }

    bool drawGraph(const PlotGraph& graph) {
        // Both axes are measured before any mark is drawn, so tick and axis labels are placed the
        // same whatever order the marks come in.
        if (!reachOf(graph, PlotAxis::x, xReach_) || !reachOf(graph, PlotAxis::y, yReach_))
            return false;
        for (const PlotMark& mark : graph.marks) {
            const bool drawn = std::visit([this](const auto& m) { return drawMark(m); }, mark);
            if (!drawn)
                return false;
        }
        // Cleared so that the next graph's reaches start from zero.
        xReach_ = {};
        yReach_ = {};
        return true;
    }

    bool drawMark(const PlotLabel& label) {
        if (!useFont(label.font))
            return false;
        // The point is the start of the text's baseline.
        cairo_move_to(cr_, deviceX(label.at.x), deviceY(label.at.y));
        cairo_show_text(cr_, label.text.c_str());
        return true;
    }

    bool drawMark(const PlotPolyLine& polyLine) {
        for (const auto& piece : polyLine.pieces) {
            // Each piece starts a new subpath, so pieces are not joined to each other, but all are
            // stroked together with one pen.
            cairo_move_to(cr_, deviceX(piece.front().x), deviceY(piece.front().y));
            for (std::size_t i = 1; i < piece.size(); ++i)
                cairo_line_to(cr_, deviceX(piece[i].x), deviceY(piece[i].y));
        }
        stroke(polyLine.stroke);
        return true;
    }

    bool drawMark(const PlotBox& box) {
        const PageRect& a = box.area;
        // The height is negated because device y runs down: the rectangle grows upwards from the
        // device position of its lower-left corner.
        cairo_rectangle(cr_, deviceX(a.lowerLeft.x), deviceY(a.lowerLeft.y),
                        a.upperRight.x - a.lowerLeft.x, -(a.upperRight.y - a.lowerLeft.y));
        stroke(box.stroke);
        return true;
    }

    bool drawMark(const PlotTicks& ticks) {
        const PageRect& a = ticks.area;
        for (const PlotTick& tick : ticks.ticks) {
            // x ticks hang down from the bottom side and y ticks reach left from the left side,
            // tickLength long.
            if (ticks.axis == PlotAxis::x)
                line(tick.at, a.lowerLeft.y, tick.at, a.lowerLeft.y - tickLength);
            else
                line(a.lowerLeft.x, tick.at, a.lowerLeft.x - tickLength, tick.at);
        }
        stroke(ticks.stroke);
        if (!useFont(ticks.font))
            return false;
        for (const PlotTick& tick : ticks.ticks) {
            const cairo_text_extents_t e = extents(tick.text);
            if (ticks.axis == PlotAxis::x) {
                // Every x label shares one baseline, set so the tallest label's top keeps labelGap
                // below the tick ends; each label is centred on its tick by half its advance.
                const double baseline = a.lowerLeft.y - tickLength - labelGap - xReach_.ascent;
                cairo_move_to(cr_, deviceX(tick.at) - e.x_advance / 2, deviceY(baseline));
            } else {
                const double right = a.lowerLeft.x - tickLength - labelGap;
                // Right-aligned labelGap left of the tick ends; the baseline lies half the highest
                // ascent below the tick, so the label's body sits roughly centred on it.
                cairo_move_to(cr_, deviceX(right) - e.x_advance,
                              deviceY(tick.at - yReach_.ascent / 2));
            }
            cairo_show_text(cr_, tick.text.c_str());
        }
        return true;
    }

    bool drawMark(const PlotAxisLabel& label) {
        if (!useFont(label.font))
            return false;
        const PageRect& a = label.area;
        const cairo_text_extents_t e = extents(label.text);
        if (label.axis == PlotAxis::x) {
            // Without tick labels the axis label keeps only the tick length and labelGap from the
            // side.
            const double reach = xReach_.ascent + xReach_.descent > 0.0
                                     ? tickLength + labelGap + xReach_.ascent + xReach_.descent
                                     : tickLength;
            const double top = a.lowerLeft.y - reach - labelGap;
            const double centre = (a.lowerLeft.x + a.upperRight.x) / 2;
            // Subtracting the negative y_bearing moves the baseline down so that the text's top
            // lies at top: a bearing of -8 puts the baseline 8 units lower.
            cairo_move_to(cr_, deviceX(centre) - e.x_advance / 2, deviceY(top) - e.y_bearing);
            cairo_show_text(cr_, label.text.c_str());
            return true;
        }
        const double reach =
            yReach_.width > 0.0 ? tickLength + labelGap + yReach_.width : tickLength;
        // Turned a quarter to the left, the text's descent faces right, towards the labels.
        const double right = deviceX(a.lowerLeft.x - reach - labelGap);
        // Subtracting the descent, y_bearing + height, places the baseline so that the turned
        // text's descent ends at right.
        const double baseline = right - (e.y_bearing + e.height);
        const double centre = (a.lowerLeft.y + a.upperRight.y) / 2;
        cairo_save(cr_);
        // After the turn the text runs upwards from the origin, so starting half its advance below
        // the centre centres it; save and restore keep the turn from reaching later marks.
        cairo_translate(cr_, baseline, deviceY(centre) + e.x_advance / 2);
        cairo_rotate(cr_, -std::numbers::pi / 2);
        cairo_move_to(cr_, 0.0, 0.0);
        cairo_show_text(cr_, label.text.c_str());
        cairo_restore(cr_);
        return true;
    }

    bool drawMark(const PlotReferenceLines& references) {
        const PageRect& a = references.area;
        // Each line spans the area's full height at its x, and all are stroked at once with the
        // fixed thin dotted pen rather than a stroke from the mark.
        for (const double x : references.at)
            line(x, a.lowerLeft.y, x, a.upperRight.y);
        cairo_set_line_width(cr_, referenceWidth);
        cairo_set_dash(cr_, referenceDashes, 2, 0.0);
        cairo_stroke(cr_);
        return true;
    }

    cairo_t* cr_;
    const PlotPage& page_;
    double pageHeight_;
    PageFonts& fonts_;
    TickLabelReach xReach_;
    TickLabelReach yReach_;
    std::string error_;
};

} // namespace

PaperSize pageSizeOf(const PlotPage& page, PaperSize paper) {
    // Example: letter paper of 612 by 792 gives 612 by 792 in portrait and 792 by 612 in
    // landscape, whichever way round the paper was given.
    const double shorter = std::min(paper.width, paper.height);
    const double longer = std::max(paper.width, paper.height);
    if (page.orientation == PageOrientation::portrait)
        return {shorter, longer};
    return {longer, shorter};
}

std::string drawPlotPage(cairo_t* cr, const PlotPage& page, PaperSize pageSize, PageFonts& fonts) {
    // Saving and restoring around the drawing keeps the font, colour, dash and line settings it
    // makes from reaching the caller's later use of cr.
    cairo_save(cr);
    std::string error = PageDrawing(cr, page, pageSize, fonts).draw();
    cairo_restore(cr);
    return error;
}
