#include "plots/core/plot_command_file.h"

#include "plots/core/general_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Significant digits of the general number format: positions and points are
// written with six, the reference lines and the tick lines with four.
constexpr int fullPrecision = 6;
constexpr int tickPrecision = 4;

// A block built in memory and appended to the caller's stream in one write.
// Numbers take the general format of the "C" locale, so the block reads the
// same whatever locale the program or the stream is in. Characters are
// written straight into the room kept after the used part.
class CommandBlock {
public:
    void text(std::string_view words) {
        std::memcpy(room(words.size()), words.data(), words.size());
        used += words.size();
    }
    void line(std::string_view words) {
        text(words);
        endLine();
    }
    void character(char c) {
        *room(1) = c;
        ++used;
    }
    void endLine() { character('\n'); }

    void integer(int32_t value) {
        char* const at = room(16);
        used += static_cast<std::size_t>(std::to_chars(at, at + 16, value).ptr - at);
    }

    void number(double value, int precision) {
        used += formatGeneral(value, precision, room(generalNumberRoom));
    }

    // "x y" on a line of its own, x already written out, y at full precision.
    void point(std::string_view x, double y) {
        text(x);
        character(' ');
        number(y, fullPrecision);
        endLine();
    }

    // "x y" on a line of its own, at full precision.
    void point(double x, double y) {
        number(x, fullPrecision);
        character(' ');
        number(y, fullPrecision);
        endLine();
    }

    void quotedLabel(std::string_view label) {
        text("LabelAtPoint \"");
        text(label);
        line("\"");
    }

    void reserve(std::size_t size) {
        if (size > buffer.size()) {
            buffer.resize(size);
        }
    }

    void appendTo(std::ostream& out) const {
        out.write(buffer.data(), static_cast<std::streamsize>(used));
    }

    // The view of the characters written so far.
    std::string_view written() const { return {buffer.data(), used}; }

private:
    // At least size characters of room after the used part.
    char* room(std::size_t size) {
        if (used + size > buffer.size()) {
            buffer.resize(std::max(2 * buffer.size(), used + size));
        }
        return buffer.data() + used;
    }

    std::vector<char> buffer;
    std::size_t used = 0;
};

// Maps an axis's tick range onto the two units of the graph area that start
// at origin. A single tick (or equal end ticks, or ends too far apart for a
// float to hold the range) spans the one-unit range above it, as on the
// screen, so no scale becomes zero or infinite.
struct AxisMap {
    float origin = 0.0f;
    float first = 0.0f;
    float scale = 1.0f;

    float operator()(float value) const { return origin + (value - first) / scale; }
};

AxisMap axisMap(const PlotGraphAxis& axis) {
    const float first = axis.ticks.front();
    float range = axis.ticks.back() - first;
    if (range == 0.0f || !std::isfinite(range)) {
        range = 1.0f;
    }
    return {static_cast<float>(0.15 * (axis.decimals + 10)), first, range / 2};
}

bool isFinite(float x, float y) {
    return std::isfinite(x) && std::isfinite(y);
}

// The x position of every evaluation point with its text at full precision, written out once
// for all the curves, labels and error bars of a graph.
class PointPositions {
public:
    PointPositions(std::span<const float> xValues, const AxisMap& x) {
        positions_.reserve(xValues.size());
        ends_.reserve(xValues.size());
        texts_.reserve(xValues.size() * 8);
        for (const float value : xValues) {
            const float position = x(value);
            positions_.push_back(position);
            if (std::isfinite(position)) {
                texts_.number(position, fullPrecision);
            }
            ends_.push_back(texts_.written().size());
        }
    }

    float position(std::size_t j) const { return positions_[j]; }
    std::string_view text(std::size_t j) const {
        const std::size_t start = j == 0 ? 0 : ends_[j - 1];
        return texts_.written().substr(start, ends_[j] - start);
    }

private:
    std::vector<float> positions_;
    CommandBlock texts_;
    std::vector<std::size_t> ends_;
};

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
        if (!isFinite(tick, map(tick))) {
            continue;
        }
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

void writeCurves(const PlotGraphCurves& curves, const PointPositions& x, const AxisMap& y,
                 CommandBlock& block) {
    const std::size_t points = curves.xValues.size();
    const std::array<std::size_t, 3> labelPoints{0, points / 2, points - 1};
    for (int32_t k = 0; k < curves.count; ++k) {
        const auto curve = curves.values.subspan(static_cast<std::size_t>(k) * points, points);
        block.line(curves.kinds[static_cast<std::size_t>(k)] == 0 ? "SetDash 0;  "
                                                                  : "SetDash 0 3;");
        block.line("PolyLine");
        for (std::size_t j = 0; j < points; ++j) {
            const float py = y(curve[j]);
            if (isFinite(x.position(j), py)) {
                block.point(x.text(j), py);
            }
        }
        block.line(";");
        if (curves.count > 1) {
            const std::string_view label = curves.labels.substr(static_cast<std::size_t>(k), 1);
            for (const std::size_t j : labelPoints) {
                const float py = y(curve[j]);
                if (isFinite(x.position(j), py)) {
                    block.quotedLabel(label);
                    block.point(x.text(j), py);
                }
            }
        }
    }
}

void writeErrorBars(const QVItems& item, const PlotGraphCurves& curves, const PointPositions& x,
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
        const float lowY = y(low);
        const float highY = y(high);
        if (!isFinite(x.position(j), lowY) || !std::isfinite(highY)) {
            continue;
        }
        // The first x right-aligned in six characters.
        const std::string_view px = x.text(j);
        block.text("Line ");
        block.text(std::string_view("      ").substr(std::min<std::size_t>(px.size(), 6)));
        block.text(px);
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
    // Room for the point lines of the curves and the bars, and for the frame around them.
    const auto pointLines =
        curves.xValues.size() * (static_cast<std::size_t>(std::max(curves.count, 0)) + 2);
    block.reserve(pointLines * 28 + 2048);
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
    const PointPositions positions(curves.xValues, x);
    writeCurves(curves, positions, y, block);
    if (errorBars) {
        writeErrorBars(items[static_cast<std::size_t>(index)], curves, positions, y, yAxis.ticks,
                       block);
    }
    block.line("EndGraph");
    block.appendTo(out);
}
