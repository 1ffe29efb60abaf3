#include "plots/core/plot_command_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

namespace {

// Significant digits of the general number format: positions and points are
// written with six, the reference lines and the tick lines with four.
constexpr int fullPrecision = 6;
constexpr int tickPrecision = 4;

// A block built in memory and appended to the caller's stream in one write.
// std::to_chars writes the general format of the "C" locale, so the block
// reads the same whatever locale the program or the stream is in.
class CommandBlock {
public:
    void text(std::string_view words) { buffer.append(words); }
    void line(std::string_view words) {
        buffer.append(words);
        endLine();
    }
    void endLine() { buffer.push_back('\n'); }

    void integer(int32_t value) {
        std::array<char, 16> digits{};
        const auto end = std::to_chars(digits.begin(), digits.end(), value).ptr;
        buffer.append(digits.begin(), end);
    }

    // Right-aligned in a field of at least width characters.
    void number(double value, int precision, std::size_t width = 0) {
        std::array<char, 32> digits{};
        const auto end = std::to_chars(digits.begin(), digits.end(), value,
                                       std::chars_format::general, precision)
                             .ptr;
        const auto length = static_cast<std::size_t>(end - digits.begin());
        if (length < width) {
            buffer.append(width - length, ' ');
        }
        buffer.append(digits.begin(), end);
    }

    // "x y" on a line of its own, at full precision.
    void point(double x, double y) {
        number(x, fullPrecision);
        buffer.push_back(' ');
        number(y, fullPrecision);
        endLine();
    }

    void quotedLabel(std::string_view label) {
        text("LabelAtPoint \"");
        text(label);
        line("\"");
    }

    void appendTo(std::ostream& out) const {
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    }

private:
    std::string buffer;
};

// Maps an axis's tick range onto the two units of the graph area that start
// at origin. A single tick (or equal end ticks) spans the one-unit range above
// it, as on the screen, so no position becomes infinite.
struct AxisMap {
    float origin = 0.0f;
    float first = 0.0f;
    float scale = 1.0f;

    float operator()(float value) const { return origin + (value - first) / scale; }
};

AxisMap axisMap(const PlotGraphAxis& axis) {
    const float first = axis.ticks.front();
    float range = axis.ticks.back() - first;
    if (range == 0.0f) {
        range = 1.0f;
    }
    return {static_cast<float>(0.15 * (axis.decimals + 10)), first, range / 2};
}

bool isFinite(float x, float y) {
    return std::isfinite(x) && std::isfinite(y);
}

void writeAxisLabel(std::string_view keyword, std::string_view label, CommandBlock& block) {
    block.text(keyword);
    block.text(" ;; ;");
    block.text(label);
    block.line("; ;;");
}

void writeTickLines(std::string_view keyword, const PlotGraphAxis& axis, const AxisMap& map,
                    CommandBlock& block) {
    block.line(keyword);
    for (const float tick : axis.ticks) {
        block.number(map(tick), tickPrecision);
        block.text(" \"");
        block.number(tick, tickPrecision);
        block.line("\"");
    }
    block.line(";");
}

void writeReferenceLines(std::span<const float, 5> referenceMarks, const AxisMap& x,
                         CommandBlock& block) {
    block.line("VerticalReferenceLines");
    const float right = x.origin + 2;
    for (const float mark : referenceMarks) {
        const float position = x(mark);
        if (x.origin < position && position <= right) {
            block.number(position, tickPrecision);
            block.text(" ");
        }
    }
    block.line(";");
}

void writeCurves(const PlotGraphCurves& curves, const AxisMap& x, const AxisMap& y,
                 CommandBlock& block) {
    const std::size_t points = curves.xValues.size();
    const std::array<std::size_t, 3> labelPoints{0, points / 2, points - 1};
    for (int32_t k = 0; k < curves.count; ++k) {
        const auto curve = curves.values.subspan(static_cast<std::size_t>(k) * points, points);
        block.line(curves.kinds[static_cast<std::size_t>(k)] == 0 ? "SetDash 0;  "
                                                                  : "SetDash 0 3;");
        block.line("PolyLine");
        for (std::size_t j = 0; j < points; ++j) {
            const float px = x(curves.xValues[j]);
            const float py = y(curve[j]);
            if (isFinite(px, py)) {
                block.point(px, py);
            }
        }
        block.line(";");
        if (curves.count > 1) {
            const std::string_view label = curves.labels.substr(static_cast<std::size_t>(k), 1);
            for (const std::size_t j : labelPoints) {
                const float px = x(curves.xValues[j]);
                const float py = y(curve[j]);
                if (isFinite(px, py)) {
                    block.quotedLabel(label);
                    block.point(px, py);
                }
            }
        }
    }
}

void writeErrorBars(const QVItems& item, const PlotGraphCurves& curves, const AxisMap& x,
                    const AxisMap& y, std::span<const float> yTicks, CommandBlock& block) {
    block.line("SetDash 0;");
    const float bottom = yTicks.front();
    const float top = yTicks.back();
    for (std::size_t j = 0; j < curves.xValues.size(); ++j) {
        const float extent = 2.0f * static_cast<float>(item.expectedItemScoreSe[j]) / 1000.0f;
        float low = curves.values[j] - extent;
        float high = curves.values[j] + extent;
        if (low < bottom) {
            low = bottom;
        }
        if (high > top) {
            high = top;
        }
        const float px = x(curves.xValues[j]);
        const float lowY = y(low);
        const float highY = y(high);
        if (!isFinite(px, lowY) || !std::isfinite(highY)) {
            continue;
        }
        block.text("Line ");
        block.number(px, fullPrecision, 6);
        block.text(" ");
        block.number(lowY, fullPrecision);
        block.text(" ");
        block.point(px, highY);
    }
}

} // namespace

void writePlotPageHeader(const pagespec& layout, std::ostream& out) {
    CommandBlock block;
    block.line("BeginPage");
    block.line("PageOrientation Landscape");
    const auto [originX, originY] = layout.getOrigin();
    block.text("LeftMargin   ");
    block.integer(originX);
    block.endLine();
    block.text("BottomMargin ");
    block.integer(originY);
    block.endLine();
    block.text("PageSize     ");
    block.number(layout.getPlotHeight() / 1000.0, fullPrecision);
    block.text(" ");
    block.number(layout.getPlotWidth() / 1000.0, fullPrecision);
    block.endLine();
    block.line("LineWidth    0.5");
    block.appendTo(out);
}

void writePlotPageEnd(std::ostream& out) {
    CommandBlock block;
    block.line("EndPage");
    block.appendTo(out);
}

void writePlotTitleGraph(std::string_view title1, std::string_view title2, std::ostream& out) {
    CommandBlock block;
    block.line("BeginGraph");
    block.line("LowerLeftCorner  0.0 0.0");
    block.line("GraphSize        9.0 6.5");
    block.line("GraphCoordinates 0.0 8.5 0.0 6.0");
    block.line("SetFont 24 Helvetica-Narrow-Bold");
    block.quotedLabel(title1);
    block.line(" 0.5 6.00 ");
    block.quotedLabel(title2);
    block.line(" 0.5 5.75 ");
    block.line("EndGraph");
    block.appendTo(out);
}

void writePlotGraph(std::string_view caption, int32_t index, std::span<const QVItems> items,
                    const PlotGraphAxis& xAxis, const PlotGraphAxis& yAxis,
                    std::span<const float, 5> referenceMarks, const PlotGraphCurves& curves,
                    int32_t row, int32_t column, bool errorBars, std::ostream& out) {
    const AxisMap x = axisMap(xAxis);
    const AxisMap y = axisMap(yAxis);
    CommandBlock block;
    block.line("BeginGraph");
    block.text("LowerLeftCorner ");
    block.integer(3 * column);
    block.text(" ");
    block.number(3.5 * (1 - row), fullPrecision);
    block.endLine();
    block.line("GraphSize 2 2");
    block.text("GraphCoordinates ");
    block.number(x.origin, fullPrecision);
    block.text(" ");
    block.number(x.origin + 2, fullPrecision);
    block.text(" ");
    block.number(y.origin, fullPrecision);
    block.text(" ");
    block.number(y.origin + 2, fullPrecision);
    block.endLine();
    if (index >= 0) {
        block.quotedLabel(caption);
        block.point(x.origin + 0.15, y.origin + 2.25);
        block.text("LabelAtPoint \"");
        block.integer(index + 1);
        block.line("\"");
        block.point(x.origin + 0.65, y.origin + 2.25);
    }
    block.line("SetFont 15 Helvetica-Narrow");
    block.line("DrawAxes Box");
    writeAxisLabel("LabelX", xAxis.label, block);
    writeAxisLabel("LabelY", yAxis.label, block);
    writeReferenceLines(referenceMarks, x, block);
    block.line("SetFont 10 Helvetica-Narrow");
    writeTickLines("CoordinatesX", xAxis, x, block);
    writeTickLines("CoordinatesY", yAxis, y, block);
    block.line("SetFont 10 Helvetica-Narrow");
    writeCurves(curves, x, y, block);
    if (errorBars) {
        writeErrorBars(items[static_cast<std::size_t>(index)], curves, x, y, yAxis.ticks, block);
    }
    block.line("EndGraph");
    block.appendTo(out);
}
