/*
 * Draws the heading of a plot, its boxed axes with tick marks, labels and reference lines, and its
 * curves, in two looks chosen by a Medium: screen and printer. The public entry points only pick
 * the medium. drawHeading, drawAxes and drawCurves each build their own PlotFrame from the same
 * layout and ticks, so everything they draw agrees. The printer routine runs all three in that
 * order; a screen caller calls them one at a time.
 */
#include "plots/drawing/plot_drawing.h"

#include "plots/drawing/plot_frame.h"
#include "project/conversions.h"
#include "project/format.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// What a plot looks like on one medium.
struct Medium {
    int32_t penWidth;
    qvp::Rgb referenceColour;
    qvp::Rgb tickColour;
    // Whether y tick marks are also drawn outside the right edge of the box.
    bool rightTickMarks;
    // Character units from the tick to where its x label starts, before the
    // corrections for decimals and negative ticks.
    int32_t xLabelShift;
};

constexpr Medium screen{1, qvp::darkRed, qvp::darkBlue, true, -2};
constexpr Medium printer{2, qvp::black, qvp::black, false, -1};

// Pens made here are never dashed; only the reference lines in drawAxes set the third field to
// true.
qvp::Pen solidPen(qvp::Rgb colour, const Medium& medium) {
    return {colour, medium.penWidth, false};
}

qvp::Pen curvePen(int32_t kind, const Medium& medium) {
    switch (kind) {
    case 0:
        return solidPen(qvp::black, medium);
    case 1:
        return solidPen(qvp::darkGreen, medium);
    case 2:
        return solidPen(qvp::darkRed, medium);
    default:
        return solidPen(qvp::darkBlue, medium);
    }
}

// Positions are worked out in double and saturated once, so that no layout
// value overflows an int on the way.
qvp::Point at(double x, double y) {
    return {truncateToInt(x), truncateToInt(y)};
}

int32_t drawnTicks(const AxisTicks& ticks) {
    // A negative count draws nothing and a count above capacity draws only capacity ticks, so
    // values is never read past its end.
    return std::clamp(ticks.count, 0, AxisTicks::capacity);
}

// How far the labels of an axis start left of their ticks, in character
// units: more for more digits, so that x labels stand about centred under
// their ticks and y labels clear of the box.
double labelShift(const AxisTicks& ticks, int32_t shift) {
    const int32_t n = drawnTicks(ticks);
    float largest = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        largest = std::max(largest, std::fabs(ticks.values[i]));
    }
    // One more than the number of integer digits.
    const double digits =
        largest > 0.0f ? std::floor(std::log10(static_cast<double>(largest))) + 2.0 : 0.0;
    // For example, ticks up to 250 with 1 decimal and the screen shift of -2 give digits =
    // floor(log10 250) + 2 = 4 and units = 1 + 4 − 2 = 3. With no decimals the result is one unit
    // less. A negative first or last tick adds one unit for the minus sign.
    double units = static_cast<double>(ticks.decimals) + digits + shift;
    if (ticks.decimals <= 0) {
        units -= 1.0;
    }
    // Only the first and last ticks are checked for a sign.
    if (n > 0 && (ticks.values[0] < 0.0f || ticks.values[n - 1] < 0.0f)) {
        units += 1.0;
    }
    return units;
}

void drawHeading(qvp::Canvas& canvas, const pagespec& layout, const PlotHeading& heading,
                 const Medium& medium) {
    const double h = layout.getCharHeight();
    const auto [x0, y0] = layout.getOrigin();
    canvas.setPen(solidPen(qvp::black, medium));
    canvas.setFont(layout.getFont());
    // The title lines and the caption sit above the box, measured up from the origin in character
    // heights.
    canvas.drawText(at(x0 - 10.0 * h, y0 - 20.0 * h), heading.title1);
    canvas.drawText(at(x0 - 10.0 * h, y0 - 15.0 * h), heading.title2);
    // Written exactly: the formatter's nudge would show subject 1000000 as 1000001.
    if (heading.index >= 0) {
        // The index is widened before 1 is added, so the largest int32 index cannot overflow.
        canvas.drawText(at(static_cast<double>(x0) + layout.getPlotWidth() / 3, y0 - 10.0 * h),
                        heading.caption + std::to_string(static_cast<int64_t>(heading.index) + 1));
    }
}

void drawAxes(qvp::Canvas& canvas, const pagespec& layout, const PlotAxes& axes,
              const Medium& medium) {
    const PlotFrame frame(layout, axes.x, axes.y);
    const double h = frame.charHeight();
    const double left = frame.left();
    const double top = frame.top();
    const double right = frame.right();
    const double bottom = frame.bottom();

    canvas.setPen(solidPen(qvp::darkBlue, medium));
    // The four sides of the box are dark blue on both media, whatever tickColour is.
    canvas.drawLine(at(left, bottom), at(right, bottom));
    canvas.drawLine(at(left, top), at(right, top));
    canvas.drawLine(at(left, top), at(left, bottom));
    canvas.drawLine(at(right, top), at(right, bottom));

    // The x caption starts half its nominal width, a character being h wide,
    // before the first third of the box.
    const int64_t captionWidth = static_cast<int64_t>(axes.xLabel.size()) * frame.charHeight();
    // The halving is integer division. A 9-character caption with h = 10 is 90 wide, so it starts
    // 45 units before left + width / 3.
    canvas.drawText(at(left + layout.getPlotWidth() / 3 - static_cast<double>(captionWidth / 2),
                       bottom + 8.0 * h),
                    axes.xLabel);
    canvas.drawText(at(left - 10.0 * h, top - 8.0 * h), axes.yLabel);

    // Only the first mark is tested. When it is above -100, all five are drawn and labelled as the
    // 5%, 25%, 50%, 75% and 95% points.
    if (axes.referenceMarks[0] > -100.0f) {
        canvas.setPen({medium.referenceColour, medium.penWidth, true});
        std::array<int32_t, 5> marks{};
        for (std::size_t k = 0; k < marks.size(); ++k) {
            marks[k] = frame.deviceX(axes.referenceMarks[k]);
            canvas.drawLine({marks[k], frame.top()}, {marks[k], frame.bottom()});
        }
        canvas.setFont(layout.getFont());
        constexpr std::array<std::string_view, 5> percents{" 5%", "25%", "50%", "75%", "95%"};
        for (std::size_t k = 0; k < marks.size(); ++k) {
            canvas.drawText(at(marks[k], top - 3.0 * h), percents[k]);
        }
    }

    canvas.setPen(solidPen(medium.tickColour, medium));
    const int32_t nx = drawnTicks(axes.x);
    const int32_t ny = drawnTicks(axes.y);
    for (int32_t i = 0; i < nx; ++i) {
        const double p = frame.deviceX(axes.x.values[i]);
        canvas.drawLine(at(p, bottom), at(p, bottom + h));
    }
    for (int32_t j = 0; j < ny; ++j) {
        // Tick marks use tickY, measured up from the bottom, while curves use deviceY, measured
        // down from the top; the two agree at the first and last ticks.
        const double q = frame.tickY(axes.y.values[j]);
        canvas.drawLine(at(left, q), at(left - h, q));
        if (medium.rightTickMarks) {
            canvas.drawLine(at(right, q), at(right + h, q));
        }
    }

    const double xShift = h * labelShift(axes.x, medium.xLabelShift);
    for (int32_t i = 0; i < nx; ++i) {
        // Each x label is anchored at its tick's truncated offset from the left edge, then moved
        // left by the digit-dependent shift so that it sits roughly centred under the tick.
        const double p = left + std::trunc(frame.unitsFromLeft(axes.x.values[i]));
        canvas.drawText(at(p - xShift, bottom + 4.0 * h),
                        formatFixed(axes.x.values[i], axes.x.decimals));
    }
    // Beyond 14 labels the left edge has no room for them.
    if (ny < 15) {
        // y labels use a fixed base shift of 4 on both media, which puts them left of the box, one
        // character height above their ticks.
        const double yShift = h * labelShift(axes.y, 4);
        for (int32_t j = 0; j < ny; ++j) {
            const double q = frame.tickY(axes.y.values[j]);
            canvas.drawText(at(left - yShift, q - h),
                            formatFixed(axes.y.values[j], axes.y.decimals));
        }
    }
}

// How many curves the set's arrays hold in full, at most its count.
int32_t heldCurves(const CurveSet& curves) {
    // A point count of 0 or less holds no curves.
    if (curves.points <= 0) {
        return 0;
    }
    const auto points = static_cast<std::size_t>(curves.points);
    int32_t held = 0;
    // Curves are counted from the first, and the first curve whose values, grid, kind or label
    // would run past its array ends the count. For example, with 10 points, a count of 3 and 25
    // values, the third curve needs 30 values, so 2 are held.
    while (held < curves.count) {
        const auto next = static_cast<std::size_t>(held) + 1;
        const std::size_t gridNeeded = curves.oneGridPerCurve ? next * points : points;
        // A label is needed only when there are two or more curves, just as drawCurves draws
        // labels only then.
        const bool labelled = curves.count > 1;
        if (curves.values.size() < next * points || curves.x.size() < gridNeeded ||
            curves.kinds.size() < next || (labelled && curves.labels.size() < next)) {
            break;
        }
        ++held;
    }
    return held;
}

void drawCurves(qvp::Canvas& canvas, const pagespec& layout, const CurveSet& curves,
                const AxisTicks& x, const AxisTicks& y, const Medium& medium) {
    const PlotFrame frame(layout, x, y);
    canvas.setFont(layout.getFont());
    canvas.setPen(solidPen(qvp::black, medium));
    const int32_t n = curves.points;
    const int32_t held = heldCurves(curves);
    // One buffer of optional points is reused for every curve; an empty entry breaks the line on
    // both sides of that point.
    std::vector<std::optional<qvp::Point>> points(static_cast<std::size_t>(std::max(n, 0)));
    for (int32_t c = 0; c < held; ++c) {
        canvas.setPen(curvePen(curves.kinds[c], medium));
        const std::size_t first = static_cast<std::size_t>(c) * points.size();
        const std::size_t gridFirst = curves.oneGridPerCurve ? first : 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const float px = curves.x[gridFirst + i];
            const float value = curves.values[first + i];
            // The reset keeps a point of the previous curve from carrying over when this curve's
            // point is not finite.
            points[i].reset();
            if (std::isfinite(px) && std::isfinite(value)) {
                points[i] = qvp::Point{frame.deviceX(px), frame.deviceY(value)};
            }
        }
        // A segment joins two neighbouring points only when both exist, so one missing point
        // removes two segments.
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (points[i - 1] && points[i]) {
                canvas.drawLine(*points[i - 1], *points[i]);
            }
        }
        if (curves.count > 1) {
            const std::string label(1, curves.labels[c]);
            // With 10 points the label goes at indexes 0, 5 and 9, each only if that point exists.
            // A held curve has at least one point, so size() − 1 cannot wrap; with one point all
            // three indexes are 0.
            for (std::size_t i : {std::size_t{0}, points.size() / 2, points.size() - 1}) {
                if (points[i]) {
                    canvas.drawText(*points[i], label);
                }
            }
        }
    }
}

} // namespace

void drawPlotHeading(qvp::Canvas& canvas, const pagespec& layout, const PlotHeading& heading) {
    drawHeading(canvas, layout, heading, screen);
}

void drawScreenAxes(qvp::Canvas& canvas, const pagespec& layout, const PlotAxes& axes) {
    drawAxes(canvas, layout, axes, screen);
}

void drawCurveSet(qvp::Canvas& canvas, const pagespec& layout, const CurveSet& curves,
                  const AxisTicks& x, const AxisTicks& y) {
    drawCurves(canvas, layout, curves, x, y, screen);
}

void drawPrinterPlot(qvp::Canvas& canvas, const pagespec& layout, const PlotHeading& heading,
                     const PlotAxes& axes, const CurveSet& curves) {
    drawHeading(canvas, layout, heading, printer);
    drawAxes(canvas, layout, axes, printer);
    drawCurves(canvas, layout, curves, axes.x, axes.y, printer);
}
