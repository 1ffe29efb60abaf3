/*
 * Tests writePlotFilePages on small generated projects by parsing its text output back into pages
 * and graphs. SmallProject fills a QVScale and items of three options each, and write runs
 * setupTraitAxis before writePlotFilePages, an order every test goes through. pagesOf reduces the
 * output to one string per graph, graphLines picks out one graph's lines by its y label, and
 * listAfter pulls a coordinate list out of those lines. The tests check page order and cell
 * layout, the dash style and axes of option curves, that zero information and negative variance
 * never print as inf or nan, and the bounds check itemOptionsLieInArray.
 */
#include "plots/core/plot_file_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Number of evaluation points for every curve in SmallProject; testInformation holds two rows of
// this length.
constexpr int32_t points = 3;

// Items of three options A, B, C (B correct) over three evaluation points;
// the test information is positive everywhere unless a test changes it.
struct SmallProject {
    explicit SmallProject(int32_t numItems) {
        scale.title1 = "First title";
        scale.title2 = "Second title";
        scale.scoreLabel = "Exam";
        scale.numItems = numItems;
        scale.numEvalPoints = points;
        for (int32_t u = 0; u < points; ++u) {
            // Trait values -2, 0 and 2; score values are numItems times 0.2, 0.5 and 0.8, so 0.4,
            // 1 and 1.6 for two items.
            scale.traitValues[u] = -2.0f + 2.0f * static_cast<float>(u);
            scale.scoreValues[u] =
                static_cast<float>(numItems) * (0.2f + 0.3f * static_cast<float>(u));
            scale.arcLengthValues[u] = 5.0f * static_cast<float>(u);
            // Stored as 1000 times the score value, in the same thousandths that the option curves
            // below use.
            scale.expectedScoreCurve[u] = 1000.0f * scale.scoreValues[u];
            scale.scoreVarianceCurve[u] = 1000.0f;
            scale.scoreDensity[u] = 0.25f;
            // Two rows: the first row reads 1, 2, 3 and the second row, at points + u, reads 2, 3,
            // 4; the tests treat the second row as the score scale's information, whose standard
            // error is 1/sqrt of it.
            scale.testInformation[u] = 1.0f + static_cast<float>(u);
            scale.testInformation[points + u] = 2.0f + static_cast<float>(u);
        }
        for (int32_t i = 0; i < numItems; ++i) {
            QVItems item;
            item.numItemOptions = 3;
            // Option B, at index 1, is the key and the only option given weight 1.
            item.correctOption = 1;
            for (int32_t k = 0; k < 3; ++k) {
                // Item i's options sit at positions 3i to 3i + 2 of options, so items[1] points at
                // 3, 4 and 5.
                item.itemOptionIndex[k] = static_cast<int32_t>(options.size());
                QVOptions option;
                option.optionCode = static_cast<char>('A' + k);
                option.weight = k == 1 ? 1.0f : 0.0f;
                for (int32_t u = 0; u < points; ++u) {
                    // B rises 200, 500, 800 while A and C fall 400, 250, 100, so the three curves
                    // sum to 1000 at each point.
                    option.optionCurve[u] = k == 1 ? 200 + 300 * u : 400 - 150 * u;
                }
                options.push_back(option);
            }
            for (int32_t u = 0; u < points; ++u) {
                // Equals B's curve in thousandths times its weight of 1.
                item.expectedItemScore[u] = 0.2f + 0.3f * static_cast<float>(u);
                item.expectedItemScoreSe[u] = 50;
            }
            items.push_back(item);
        }
        // Set after the loop so that it counts all 3 * numItems options; it is 0 for a project
        // with no items.
        scale.numOptions = static_cast<int32_t>(options.size());
    }

    // Builds the trait axis for the display variable first, because writePlotFilePages takes it as
    // input; setupTraitAxis gets its own copy in variable, so whatever it does to that copy never
    // reaches the displayVariable passed on.
    std::string write(int32_t displayVariable) const {
        TraitAxis axis;
        int32_t variable = displayVariable;
        setupTraitAxis(variable, scale, points, axis);
        std::ostringstream out;
        writePlotFilePages(scale, items, options, displayVariable, axis, pagespec(), out);
        return out.str();
    }

    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
};

// A final newline adds no empty line, since getline stops at the end of input.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Each page as its graphs, each graph as its cell, its y label and the
// number of its caption: "3 0 Item Score 5". The title graph reads "title".
std::vector<std::vector<std::string>> pagesOf(const std::string& text) {
    std::vector<std::vector<std::string>> pages;
    std::string cell;
    std::string yLabel;
    std::string number;
    bool numberNext = false;
    for (const std::string& line : linesOf(text)) {
        if (line == "BeginPage") {
            pages.emplace_back();
        } else if (line == "BeginGraph") {
            cell = yLabel = number = "";
        } else if (line.starts_with("LowerLeftCorner ")) {
            // Drops the 16 characters of "LowerLeftCorner ", leaving the cell as "x y".
            cell = line.substr(16);
        } else if (line.starts_with("LabelY ;; ;")) {
            // Strips the 11-character prefix "LabelY ;; ;" and the 4-character suffix "; ;;".
            yLabel = line.substr(11, line.size() - 11 - 4);
        } else if (line == "LabelAtPoint \"Item \"") {
            numberNext = true;
        } else if (numberNext && line.starts_with("LabelAtPoint \"")) {
            // Keeps the text between the two quotes.
            number = line.substr(14, line.size() - 15);
            numberNext = false;
        } else if (line == "EndGraph" && !pages.empty()) {
            // A graph with no y label is the title graph; the pages.empty() check ignores a graph
            // that comes before any BeginPage.
            pages.back().push_back(yLabel.empty() ? "title"
                                                  : cell + " " + yLabel +
                                                        (number.empty() ? "" : " " + number));
        }
    }
    return pages;
}

// The lines of the count-th graph (from 0) whose y label is yLabel.
std::vector<std::string> graphLines(const std::string& text, const std::string& yLabel,
                                    int count = 0) {
    std::vector<std::string> graph;
    bool matched = false;
    for (const std::string& line : linesOf(text)) {
        if (line == "BeginGraph") {
            // Each graph starts afresh, so lines of earlier unmatched graphs never leak into the
            // result.
            graph.clear();
            matched = false;
        }
        graph.push_back(line);
        if (line == "LabelY ;; ;" + yLabel + "; ;;") {
            matched = true;
        }
        // count is decremented only for matching graphs, so count 1 returns the second graph with
        // this y label; the result is empty when there are fewer.
        if (line == "EndGraph" && matched && count-- == 0) {
            return graph;
        }
    }
    return {};
}

// The lines of the count-th list (from 0) after keyword (PolyLine, CoordinatesY ...), up to
// its semicolon.
std::vector<std::string> listAfter(const std::vector<std::string>& graph,
                                   const std::string& keyword, int count = 0) {
    auto start = std::find(graph.begin(), graph.end(), keyword);
    // Steps to the count-th occurrence of keyword, running off the end when there are fewer.
    while (start != graph.end() && count-- > 0) {
        start = std::find(start + 1, graph.end(), keyword);
    }
    if (start == graph.end()) {
        return {};
    }
    auto end = std::find(start, graph.end(), ";");
    // The keyword and the closing ";" are both left out; a list with no ";" runs to the end of
    // graph.
    return {start + 1, end};
}

std::vector<std::string> itemGraphs(const std::string& yLabel, int32_t first, int32_t last) {
    // Six cells in a 3 by 2 grid, the top row at y 3.5 and the bottom row at 0; item i takes cell
    // (i - 1) % 6, so item 7 starts its page in "0 3.5".
    const char* cells[] = {"0 3.5", "3 3.5", "6 3.5", "0 0", "3 0", "6 0"};
    std::vector<std::string> graphs{"title"};
    for (int32_t i = first; i <= last; ++i) {
        graphs.push_back(std::string(cells[(i - 1) % 6]) + " " + yLabel + " " + std::to_string(i));
    }
    return graphs;
}

// Summary graphs without an expected score graph; among the cases below only display variable 1
// gives this.
const std::vector<std::string> summaryWithoutExpectedScore{
    "title",           "3 3.5 Std Deviation of Score", "6 3.5 Density of Score",
    "0 0 Information", "3 0 Standard Error",           "6 0 Reliability"};

std::vector<std::string> summaryWithExpectedScore() {
    std::vector<std::string> graphs = summaryWithoutExpectedScore;
    // The expected score graph takes the top-left cell, which is otherwise left empty.
    graphs.insert(graphs.begin() + 1, "0 3.5 Expected Score");
    return graphs;
}

TEST(PlotFilePages, SixItemsToAPageThenTheSummaryPage) {
    const struct {
        int32_t numItems;
        int32_t displayVariable;
        std::vector<std::vector<std::string>> pages;
    } cases[] = {
        {6,
         1,
         {itemGraphs("Probability", 1, 6), itemGraphs("Item Score", 1, 6),
          summaryWithoutExpectedScore}},
        // The second page of each kind holds the seventh item alone, in the first cell.
        {7,
         0,
         {itemGraphs("Probability", 1, 6), itemGraphs("Probability", 7, 7),
          itemGraphs("Item Score", 1, 6), itemGraphs("Item Score", 7, 7),
          summaryWithExpectedScore()}},
        {2,
         3,
         {itemGraphs("Probability", 1, 2), itemGraphs("Item Score", 1, 2),
          summaryWithExpectedScore()}},
        {0, 2, {summaryWithExpectedScore()}},
    };
    // Each case expects the probability pages for all items, then the item score pages, then one
    // summary page; with no items only the summary page remains.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.numItems) + " items, display variable " +
                     std::to_string(c.displayVariable));
        const std::string text = SmallProject(c.numItems).write(c.displayVariable);
        EXPECT_EQ(pagesOf(text), c.pages);
        const auto lines = linesOf(text);
        // pagesOf counts only BeginPage, so these checks add that every page is also closed and
        // that nothing lies outside the pages.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "EndPage"),
                  static_cast<long>(c.pages.size()));
        EXPECT_EQ(lines.front(), "BeginPage");
        EXPECT_EQ(lines.back(), "EndPage");
    }
}

TEST(PlotFilePages, OptionCurvesSolidForTheKeyOrEveryOptionOfAScaleItem) {
    SmallProject project(2);
    // The second item becomes a scale item whose options, at positions 3 to 5, weigh 0, 2 and 4.
    project.items[1].itemType = 'S';
    for (int32_t k = 0; k < 3; ++k) {
        project.options[static_cast<std::size_t>(3 + k)].weight = static_cast<float>(2 * k);
    }
    const std::string text = project.write(1);

    // Collects the SetDash lines of a graph, one for each option curve in these graphs.
    const auto dashes = [](const std::vector<std::string>& graph) {
        std::vector<std::string> found;
        for (const std::string& line : graph) {
            if (line.starts_with("SetDash")) {
                found.push_back(line);
            }
        }
        return found;
    };
    const auto keyed = graphLines(text, "Probability", 0);
    // Only the key B is solid; A and C of the multiple-choice item are dashed.
    EXPECT_EQ(dashes(keyed),
              (std::vector<std::string>{"SetDash 0 3;", "SetDash 0;  ", "SetDash 0 3;"}));
    EXPECT_EQ(std::count(keyed.begin(), keyed.end(), "LabelAtPoint \"B\""), 3);
    // The curve of option B, 0.2, 0.5 and 0.8, over the probability axis from 1.65 to 3.65.
    EXPECT_EQ(listAfter(keyed, "PolyLine", 1),
              (std::vector<std::string>{"1.65 2.05", "2.65 2.65", "3.65 3.25"}));
    // Every option of the scale item is solid, whatever its weight.
    EXPECT_EQ(dashes(graphLines(text, "Probability", 1)),
              (std::vector<std::string>{"SetDash 0;  ", "SetDash 0;  ", "SetDash 0;  "}));

    // The item score axis: 0 to 1 for the multiple-choice item, the weights' range for the
    // scale item.
    EXPECT_EQ(listAfter(graphLines(text, "Item Score", 0), "CoordinatesY"),
              (std::vector<std::string>{"1.65 \"0\"", "2.05 \"0.2\"", "2.45 \"0.4\"",
                                        "2.85 \"0.6\"", "3.25 \"0.8\"", "3.65 \"1\""}));
    // Weights 0 to 4 give ticks 0 to 4 at steps of 0.5 along the y axis.
    EXPECT_EQ(
        listAfter(graphLines(text, "Item Score", 1), "CoordinatesY"),
        (std::vector<std::string>{"1.5 \"0\"", "2 \"1\"", "2.5 \"2\"", "3 \"3\"", "3.5 \"4\""}));
}

TEST(PlotFilePages, ZeroScalesAndValuesThatAreNotFiniteGiveOnlyNumbers) {
    SmallProject project(1);
    // A scale item whose options all weigh 2: its axis is the single tick 2.
    project.items[0].itemType = 'S';
    for (QVOptions& option : project.options) {
        // All three options of the single item are set, since it owns positions 0 to 2.
        option.weight = 2.0f;
    }
    // No information at the middle point of the score scale, and a negative stored
    // variance at the first point.
    project.scale.testInformation[points + 1] = 0.0f;
    // A variance of -40 has no real square root.
    project.scale.scoreVarianceCurve[0] = -40.0f;
    const std::string text = project.write(1);

    // Neither the zero information nor the negative variance may print a non-finite number.
    for (const char* word : {"inf", "nan"}) {
        EXPECT_EQ(text.find(word), std::string::npos) << word;
    }
    const auto item = graphLines(text, "Item Score");
    EXPECT_EQ(listAfter(item, "CoordinatesY"), (std::vector<std::string>{"1.5 \"2\""}));

    // The standard error 1/sqrt(2) and 1/sqrt(4) at the two other points, on an axis up to
    // 0.8 that no missing point stretched.
    const auto error = graphLines(text, "Standard Error");
    // The middle point, where the information is zero, is left out, leaving 2 points.
    EXPECT_EQ(listAfter(error, "PolyLine").size(), 2u);
    const auto ticks = listAfter(error, "CoordinatesY");
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.back(), "3.65 \"0.8\"");

    // The deviation of the negative variance lies on the bottom edge.
    const auto deviation = listAfter(graphLines(text, "Std Deviation of Score"), "PolyLine");
    // All three points are kept, including the one with the negative variance.
    ASSERT_EQ(deviation.size(), 3u);
    EXPECT_TRUE(deviation[0].ends_with(" 1.5")) << deviation[0];
}

TEST(PlotFilePages, OptionsMustLieInTheOptionArray) {
    SmallProject project(2);
    // The options of two items fill indices 0 to 5, so a size of 6 holds them all while a size of
    // 5 leaves index 5 outside.
    EXPECT_TRUE(itemOptionsLieInArray(project.items, project.options.size()));
    EXPECT_FALSE(itemOptionsLieInArray(project.items, project.options.size() - 1));
    // A negative index fails even though the array size is right.
    project.items[1].itemOptionIndex[0] = -1;
    EXPECT_FALSE(itemOptionsLieInArray(project.items, project.options.size()));
}

} // namespace
