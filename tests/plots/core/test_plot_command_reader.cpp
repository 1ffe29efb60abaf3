/*
 * Tests readPlotCommandText, which parses plot command text into pages of graphs whose marks are
 * placed in points, by rendering its result as one text line per mark and comparing. Pages from
 * the writer are read back and traced through each graph's mapping. Edited forms of the same file,
 * with other line ends, a byte order mark, extra blanks or other number spellings, must read the
 * same. A bad line must yield a fault naming its line and its cause, while marks that cannot be
 * placed are left out with a warning for their line.
 */
#include "plots/core/plot_command_file.h"
#include "plots/core/plot_command_reader.h"
#include "plots/core/standard_fonts.h"
#include "support/plot_command_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two decimals keep the expected texts short and ignore differences below a hundredth of a point.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string point(const PagePoint& p) {
    return number(p.x) + " " + number(p.y);
}

std::string rect(const PageRect& r) {
    return point(r.lowerLeft) + " " + point(r.upperRight);
}

// Looks up the face in standardFonts() by its index and writes its PostScript name and size.
std::string font(const PlotFont& f) {
    return std::string(standardFonts()[f.face].postScriptName) + " " + number(f.size);
}

// w before the width, then d before each dash length.
std::string stroke(const PlotStroke& s) {
    std::string text = "w" + number(s.width);
    for (const double dash : s.dashes)
        text += " d" + number(dash);
    return text;
}

std::string axis(PlotAxis a) {
    return a == PlotAxis::x ? "x" : "y";
}

// One line a mark, positions to the hundredth of a point.
struct MarkLine {
    std::string operator()(const PlotLabel& m) const {
        return "label " + point(m.at) + " " + font(m.font) + " \"" + m.text + "\"";
    }
    // Each piece is its own run of joined points, written after a | so that a broken line shows
    // where it splits.
    std::string operator()(const PlotPolyLine& m) const {
        std::string text = "polyline " + stroke(m.stroke);
        for (const auto& piece : m.pieces) {
            text += " |";
            for (const PagePoint& p : piece)
                text += " " + point(p);
        }
        return text;
    }
    std::string operator()(const PlotBox& m) const {
        return "box " + rect(m.area) + " " + stroke(m.stroke);
    }
    std::string operator()(const PlotTicks& m) const {
        std::string text = "ticks " + axis(m.axis) + " " + rect(m.area) + " " + font(m.font);
        for (const PlotTick& tick : m.ticks)
            text += " " + number(tick.at) + " \"" + tick.text + "\"";
        return text;
    }
    std::string operator()(const PlotAxisLabel& m) const {
        return "axislabel " + axis(m.axis) + " " + rect(m.area) + " " + font(m.font) + " \"" +
               m.text + "\"";
    }
    std::string operator()(const PlotReferenceLines& m) const {
        std::string text = "references " + rect(m.area);
        for (const double at : m.at)
            text += " " + number(at);
        return text;
    }
};

// With lines, each page names the line of its BeginPage.
std::string describe(const std::vector<PlotPage>& pages, bool lines = true) {
    std::string text;
    for (const PlotPage& page : pages) {
        // Writing - in place of the line lets files whose lines were shifted by edits compare
        // equal.
        text += "page " + (lines ? std::to_string(page.line) : std::string("-")) +
                (page.orientation == PageOrientation::landscape ? " landscape " : " portrait ") +
                point(page.margins) + "\n";
        for (const PlotGraph& graph : page.graphs) {
            text += " graph\n";
            for (const PlotMark& mark : graph.marks)
                text += "  " + std::visit(MarkLine{}, mark) + "\n";
        }
    }
    return text;
}

std::string describeRead(const std::string& file, bool lines = true) {
    const ReadPlotPages read = readPlotCommandText(file);
    // The message streamed after EXPECT_FALSE is only evaluated when the check fails, that is when
    // fault is set, so fault-> is read only then.
    EXPECT_FALSE(read.fault) << read.fault->line << ": " << read.fault->what;
    return describe(read.pages, lines);
}

// A page as the Plot file step writes it: the header of the default layout, the title graph
// and one captioned item graph with two curves and error bars in row 1, column 2.
std::string programsPage() {
    std::ostringstream out;
    writePlotPageHeader(pagespec(), out);
    // The title is given as Latin-1 bytes with inner quotes, so the reader's conversion to UTF-8
    // shows up in the result.
    writePlotTitleGraph("Exam \xE9t\xE9 \"A\"", "", out);
    std::vector<QVItems> items(5);
    // Gives the first curve's middle point a standard error of 100, a ±0.2 bar; the other two bars
    // come out zero length.
    items[4].expectedItemScoreSe[1] = 100;
    const std::array<float, 3> xTicks{0.0f, 0.5f, 1.0f};
    const std::array<float, 2> yTicks{0.0f, 1.0f};
    // Only 0.25 is a reference line; the -100 entries fall left of the x range.
    const std::array<float, 5> marks{0.25f, -100.0f, -100.0f, -100.0f, -100.0f};
    const std::array<float, 3> xValues{0.0f, 0.5f, 1.0f};
    const std::array<float, 6> values{0.0f, 0.5f, 1.0f, 1.0f, 0.5f, 0.0f};
    const std::array<int32_t, 2> kinds{0, 1};
    writePlotGraph("Item ", 4, items, {xTicks, 1, "Arc Length"}, {yTicks, 1, "Probability"}, marks,
                   {xValues, 2, values, kinds, "AB"}, 1, 2, true, out);
    writePlotPageEnd(out);
    return out.str();
}

TEST(PlotCommandReader, PlacesThePlotFileStepsPageThroughEachGraphsMap) {
    // The title graph maps 8.5 by 6 coordinates onto 9 by 6.5 inches; the item graph maps the
    // square 1.65 .. 3.65 onto 2 inches from (6, 0) inches, so a value v of the curves lies
    // at 432 + 144 v across and 144 v up.
    EXPECT_EQ(describeRead(programsPage()),
              "page 1 landscape 60.00 110.00\n"
              " graph\n"
              "  label 38.12 468.00 Helvetica-Narrow-Bold 24.00 \"Exam \xC3\xA9t\xC3\xA9 \"A\"\"\n"
              "  label 38.12 448.50 Helvetica-Narrow-Bold 24.00 \"\"\n"
              " graph\n"
              "  label 442.80 162.00 Helvetica-Narrow 10.00 \"Item \"\n"
              "  label 478.80 162.00 Helvetica-Narrow 10.00 \"5\"\n"
              "  box 432.00 0.00 576.00 144.00 w0.50\n"
              "  axislabel x 432.00 0.00 576.00 144.00 Helvetica-Narrow 15.00 \"Arc Length\"\n"
              "  axislabel y 432.00 0.00 576.00 144.00 Helvetica-Narrow 15.00 \"Probability\"\n"
              "  references 432.00 0.00 576.00 144.00 468.00\n"
              "  ticks x 432.00 0.00 576.00 144.00 Helvetica-Narrow 10.00 432.00 \"0\" 504.00 "
              "\"0.5\" 576.00 \"1\"\n"
              "  ticks y 432.00 0.00 576.00 144.00 Helvetica-Narrow 10.00 0.00 \"0\" 144.00 \"1\"\n"
              "  polyline w0.50 | 432.00 0.00 504.00 72.00 576.00 144.00\n"
              "  label 432.00 0.00 Helvetica-Narrow 10.00 \"A\"\n"
              "  label 504.00 72.00 Helvetica-Narrow 10.00 \"A\"\n"
              "  label 576.00 144.00 Helvetica-Narrow 10.00 \"A\"\n"
              "  polyline w0.50 d3.00 | 432.00 144.00 504.00 72.00 576.00 0.00\n"
              "  label 432.00 144.00 Helvetica-Narrow 10.00 \"B\"\n"
              "  label 504.00 72.00 Helvetica-Narrow 10.00 \"B\"\n"
              "  label 576.00 0.00 Helvetica-Narrow 10.00 \"B\"\n"
              "  polyline w0.50 | 432.00 0.00 432.00 0.00\n"
              "  polyline w0.50 | 504.00 43.20 504.00 100.80\n"
              "  polyline w0.50 | 576.00 144.00 576.00 144.00\n");
}

// Rewrites every line of a file.
std::string eachLine(const std::string& file, const std::function<std::string(std::string)>& edit) {
    // getline drops each newline, so edit must supply any line end it wants.
    std::istringstream in(file);
    std::string edited;
    for (std::string line; std::getline(in, line);)
        edited += edit(line);
    return edited;
}

// A blank line and blanks around the line, and a tab beside each blank between numbers.
std::string spreadOut(std::string line) {
    // Lines with a quote or a ';' keep their inner spacing, since blanks inside quoted texts and
    // label forms are read as text. On other lines each blank becomes blank-tab-blank, and the
    // search resumes 3 past the replacement so the inserted blank is not replaced again.
    if (line.find_first_of("\";") == std::string::npos)
        for (std::size_t i = line.find(' '); i != std::string::npos; i = line.find(' ', i + 3))
            line.replace(i, 1, " \t ");
    // Adds an empty line and a line of only blanks and a tab before the line, and blanks and a tab
    // around it.
    return "\n \t\n  " + line + " \t \n";
}

std::string withPlusAndExponent(std::string line) {
    // Only a line reading exactly "1 1.1" is rewritten, into the same two numbers spelled +1 and
    // 11e-1.
    return (line == "1 1.1" ? std::string("+1 11e-1") : line) + "\n";
}

TEST(PlotCommandReader, ReadsTheFileAsAUserMayHaveEditedIt) {
    const std::string file = programsPage() + oneGraphFile();
    const struct {
        const char* edit;
        std::string file;
    } cases[] = {
        {"CR LF line ends", eachLine(file, [](std::string line) { return line + "\r\n"; })},
        {"CR line ends", eachLine(file, [](std::string line) { return line + "\r"; })},
        {"no line end after the last line", file.substr(0, file.size() - 1)},
        {"a byte order mark", "\xEF\xBB\xBF" + file},
        {"blank lines, and blanks and tabs around the fields", eachLine(file, spreadOut)},
        {"numbers with a plus sign and an exponent", eachLine(file, withPlusAndExponent)},
    };
    // Read without line numbers, because edits such as spreadOut shift them.
    const std::string expected = describeRead(file, false);
    for (const auto& c : cases)
        EXPECT_EQ(describeRead(c.file, false), expected) << c.edit;
}

// The one-graph file with its graph's body (the lines from LowerLeftCorner up to EndGraph)
// replaced.
std::string withGraphBody(const std::string& body, const std::string& pageHeader = "") {
    return "BeginPage\n" + pageHeader +
           "LineWidth 0.5\n"
           "BeginGraph\n"
           "LowerLeftCorner 0 0\n"
           "GraphSize 1 1\n"
           "GraphCoordinates 0 1 0 1\n" +
           body + "EndGraph\nEndPage\n";
}

TEST(PlotCommandReader, TakesEditedCommandsAsTheyAreMeant) {
    const struct {
        const char* edit;
        std::string file;
        std::string expected;
    } cases[] = {
        {"a portrait page keeps its margins",
         withGraphBody("", "PageOrientation Portrait\nLeftMargin 10\nBottomMargin 20.5\n"),
         "page 1 portrait 10.00 20.50\n graph\n"},
        {"a font, a dash pattern and a line width hold until the graph ends",
         withGraphBody("SetFont 12 Times-Bold\nSetDash 1 6 2;\nLineWidth 2\n"
                       "LabelAtPoint \"a\"\n0 0\nLine 0 0 1 1\n") +
             "BeginPage\nBeginGraph\nLowerLeftCorner 0 0\nGraphSize 1 1\n"
             "GraphCoordinates 0 1 0 1\nLabelAtPoint \"b\"\n1 1\nLine 0 0 1 1\nEndGraph\n"
             "EndPage\n",
         "page 1 landscape 0.00 0.00\n graph\n"
         "  label 0.00 0.00 Times-Bold 12.00 \"a\"\n"
         "  polyline w2.00 d6.00 d2.00 | 0.00 0.00 72.00 72.00\n"
         "page 15 landscape 0.00 0.00\n graph\n"
         "  label 72.00 72.00 Helvetica-Narrow 10.00 \"b\"\n"
         "  polyline w1.00 | 0.00 0.00 72.00 72.00\n"},
        {"a text holding quotes, a list over two lines, a tick line ending its list",
         withGraphBody("LabelAtPoint \"say \"hi\";\" \n0.5 0.5\nVerticalReferenceLines 0.25\n"
                       "0.5 ;\nCoordinatesX\n0 \"zero\" ;\n"),
         "page 1 landscape 0.00 0.00\n graph\n"
         "  label 36.00 36.00 Helvetica-Narrow 10.00 \"say \"hi\";\"\n"
         "  references 0.00 0.00 72.00 72.00 18.00 36.00\n"
         "  ticks x 0.00 0.00 72.00 72.00 Helvetica-Narrow 10.00 0.00 \"zero\"\n"},
        {"UTF-8 stays, Latin-1 becomes UTF-8",
         withGraphBody("LabelAtPoint \"\xC3\xA9t\xC3\xA9\"\n0 0\nLabelX ;; ;\xE9t\xE9; ;;\n"),
         "page 1 landscape 0.00 0.00\n graph\n"
         "  label 0.00 0.00 Helvetica-Narrow 10.00 \"\xC3\xA9t\xC3\xA9\"\n"
         "  axislabel x 0.00 0.00 72.00 72.00 Helvetica-Narrow 10.00 \"\xC3\xA9t\xC3\xA9\"\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeRead(c.file), c.expected) << c.edit;
}

TEST(PlotCommandReader, LeavesOutWhatCannotBePlacedAndNamesItsLine) {
    const struct {
        const char* what;
        std::string file;
        std::string expected;
        std::vector<int64_t> warnedLines;
    } cases[] = {
        {"points that are not finite break the line",
         withGraphBody("PolyLine\n0 0\n1 0\nnan 1\n1 1\n0 inf\n0 0.5\n0.5 0.5\n;\n"),
         "page 1 landscape 0.00 0.00\n graph\n"
         "  polyline w0.50 | 0.00 0.00 72.00 0.00 | 0.00 36.00 36.00 36.00\n",
         {10, 12}},
        {"a point too far from the page to be drawn",
         withGraphBody("Line 0 0 1e300 1\nLine 0 0 1 1\n"),
         "page 1 landscape 0.00 0.00\n graph\n  polyline w0.50 | 0.00 0.00 72.00 72.00\n",
         {7}},
        {"a graph whose y coordinates span no range is warned of once, where they stand",
         "BeginPage\nBeginGraph\nLowerLeftCorner 0 0\nGraphSize 1 1\n"
         "GraphCoordinates 0 1 3 3\nDrawAxes Box\nPolyLine\n0 3\n1 3\n;\nCoordinatesY\n3 \"3\"\n"
         ";\nCoordinatesX\n0 \"0\"\n;\nEndGraph\nEndPage\n",
         "page 1 landscape 0.00 0.00\n graph\n"
         "  box 0.00 0.00 72.00 72.00 w1.00\n"
         "  ticks y 0.00 0.00 72.00 72.00 Helvetica-Narrow 10.00\n"
         "  ticks x 0.00 0.00 72.00 72.00 Helvetica-Narrow 10.00 0.00 \"0\"\n",
         {5}},
        {"a margin that is not finite leaves the page empty",
         "BeginPage\nLeftMargin nan\n" + withGraphBody("DrawAxes Box\n").substr(10),
         "page 1 landscape nan 0.00\n",
         {2}},
    };
    for (const auto& c : cases) {
        const ReadPlotPages read = readPlotCommandText(c.file);
        EXPECT_FALSE(read.fault) << c.what;
        EXPECT_EQ(describe(read.pages), c.expected) << c.what;
        std::vector<int64_t> warned;
        for (const PlotCommandNote& note : read.warnings)
            warned.push_back(note.line);
        EXPECT_EQ(warned, c.warnedLines) << c.what;
    }
}

TEST(PlotCommandReader, RefusesABadLineNamingIt) {
    const std::string graph = "BeginPage\nBeginGraph\nLowerLeftCorner 0 0\nGraphSize 1 1\n"
                              "GraphCoordinates 0 1 0 1\n";
    const struct {
        std::string file;
        int64_t line;
        std::string what;
    } cases[] = {
        {"", 0, "the file is empty"},
        {"\n \n", 0, "the file holds no page (no BeginPage)"},
        {"BeginPage\nLeftMargin six\n", 2, "\"six\" is not a number"},
        {"BeginPage\nPageSize 8.5\n", 2, "PageSize takes 2 numbers"},
        {"BeginPage\nPageOrientation Sideways\n", 2, "PageOrientation takes Landscape or Portrait"},
        {"BeginPage\nLineWidth 0\n", 2,
         "LineWidth takes a width in points above 0 and at most 1000000, not \"0\""},
        {"BeginPage\nMoveTo 1 2\n", 2, "unknown command \"MoveTo\""},
        {"BeginPage\n1 2\n", 2, "a line of numbers where a command belongs: \"1 2\""},
        {"BeginGraph\nEndGraph\n", 1,
         "a graph outside a page: BeginGraph where no BeginPage is open"},
        {"BeginPage\nEndPage\nBeginGraph\n", 3,
         "a graph outside a page: BeginGraph where no BeginPage is open"},
        {"BeginPage\nDrawAxes Box\n", 2, "DrawAxes outside a graph"},
        {"BeginPage\nBeginGraph\nLeftMargin 1\n", 3, "LeftMargin inside a graph"},
        {"BeginPage\nBeginGraph\nEndPage\n", 3,
         "EndPage inside the graph begun at line 2 (its EndGraph is missing)"},
        {"BeginPage\nBeginPage\n", 2,
         "BeginPage inside the page begun at line 1 (its EndPage is missing)"},
        {"BeginPage\nEndGraph\n", 2, "EndGraph without a BeginGraph"},
        {"BeginPage\nBeginGraph\n\n", 3, "the file ends inside the graph begun at line 2"},
        {"BeginPage\nBeginGraph\nDrawAxes Box\n", 3, "DrawAxes before the graph's LowerLeftCorner"},
        {graph + "PolyLine\n0 0\n1 1\nEndGraph\n", 9,
         "the PolyLine list of line 6 ends without its ';'"},
        {graph + "PolyLine\n0 0 1\n;\n", 7,
         "a point of the PolyLine list of line 6 takes 2 numbers (x y)"},
        {graph + "PolyLine\n0 x\n;\n", 7, "\"x\" is not a number"},
        {graph + "VerticalReferenceLines\n0.5\nSetFont 10 Helvetica\n", 8,
         "the VerticalReferenceLines list of line 6 ends without its ';'"},
        {graph + "CoordinatesX\n0 zero\n;\n", 7,
         "a tick of the CoordinatesX list of line 6 takes its position and its label in double "
         "quotes"},
        {graph + "SetDash 0 3\n", 6, "the SetDash list ends without its ';'"},
        {graph + "SetDash 0 0 0;\n", 6, "SetDash takes dash lengths that are not all 0"},
        {graph + "SetFont 10 Arial\n", 6,
         "unknown font \"Arial\": not one of the 35 standard PostScript fonts"},
        {graph + "SetFont big Helvetica\n", 6, "\"big\" is not a number"},
        {graph + "SetFont 20000 Helvetica\n", 6,
         "SetFont takes a size in points above 0 and at most 10000, not \"20000\""},
        {graph + "LabelAtPoint Hello\n", 6, "LabelAtPoint takes a text in double quotes"},
        {graph + "LabelAtPoint \"Hello\"\nEndGraph\n", 7,
         "the LabelAtPoint of line 6 takes its position (x y) on the next line"},
        {graph + "LabelX Score\n", 6, "LabelX takes its label as ;; ;label; ;;"},
        {graph + "DrawAxes Grid\n", 6, "DrawAxes takes Box"},
        {graph + "Line 0 0 1\n", 6, "Line takes 4 numbers"},
        {"BeginPage\n\x01\x02\x03\n", 2,
         "a byte that is not text (0x01): this is not a plot command file"},
        {"BeginPage\n" + std::string(1100000, 'x') + "\n", 2,
         "a line longer than 1048576 bytes: this is not a plot command file"},
    };
    for (const auto& c : cases) {
        const ReadPlotPages read = readPlotCommandText(c.file);
        // ASSERT ends the test before fault-> would be read when no fault was set.
        ASSERT_TRUE(read.fault) << c.what;
        EXPECT_EQ(std::to_string(read.fault->line) + ": " + read.fault->what,
                  std::to_string(c.line) + ": " + c.what);
    }
}

} // namespace
