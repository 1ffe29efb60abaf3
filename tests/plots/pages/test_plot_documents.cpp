/*
 * Converts plot command files into PDF, SVG and PostScript through convertPlotFile and checks the
 * results from outside the converter. pdfinfo, pdftoppm and pdftotext are run as shell commands,
 * and the SVG and PostScript text is searched for the exact coordinates the graph map gives. The
 * convert helper picks the document kind from the output's extension and gathers every warning the
 * converter reports. Later tests build a real multi-page plot file from an analysed project and
 * check page counts and captions. They also check warnings for points that cannot be placed, and
 * that a refused or failed conversion leaves the input, earlier outputs and the folder as they
 * were.
 */
#include "plots/pages/plot_documents.h"
#include "support/analysed_project.h"
#include "support/page_raster.h"
#include "support/plot_command_text.h"
#include "support/test_files.h"

#include "plots/core/axes.h"
#include "plots/core/plot_file_pages.h"
#include "project/staged_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// What a command prints on its standard output.
std::string outputOf(const std::string& command) {
    // Runs the command through the shell and returns everything it wrote to standard output; if
    // popen fails the result is empty, so a search in it fails the test instead of crashing.
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    // Reads in chunks of the buffer's size until fread returns 0, which ends the loop at end of
    // output and on a read error alike.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

// Counts occurrences of part in text, overlapping ones included, because each search restarts one
// character after the last match: count("aaa", "aa") is 2.
int count(const std::string& text, const std::string& part) {
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// The converter's result together with every warning its callback received, in the order they were
// reported.
struct Converted {
    PlotConversionResult result;
    std::vector<std::string> warnings;
};

// Converts input to output, taking the document kind from the output name; documentKindOf must
// recognise that extension, since its result is dereferenced without a check.
Converted convert(const std::string& input, const std::string& output,
                  PaperSize paper = letterPaper) {
    Converted converted;
    converted.result =
        convertPlotFile({input, output, *documentKindOf(output), paper},
                        [&](const std::string& warning) { converted.warnings.push_back(warning); });
    return converted;
}

// One landscape graph on letter paper, converted to each kind; every kind is held to the same
// geometry from the map.
TEST(PlotDocuments, EachKindPutsTheGraphWhereItsMapPutsIt) {
    TestFolder folder;
    const std::string input = folder.file("one.qvw");
    writeFile(input, oneGraphFile());

    // PDF: the page drawn back into pixels.
    ASSERT_TRUE(convert(input, folder.file("one.pdf")).result.converted);
    // Letter paper turned landscape: 11 by 8.5 inches is 792 by 612 points.
    EXPECT_NE(outputOf("pdfinfo " + folder.file("one.pdf")).find("Page size:       792 x 612 pts"),
              std::string::npos);
    // At 288 pixels per inch, a 72-point inch becomes 4 pixels per point, which is the scale
    // PageRaster is given below; -singlefile names the image one.png with no page number.
    ASSERT_EQ(std::system(("pdftoppm -r 288 -png -singlefile " + folder.file("one.pdf") + " " +
                           folder.file("one"))
                              .c_str()),
              0);
    expectOneGraphGeometry(
        PageRaster(cairo_image_surface_create_from_png(folder.file("one.png").c_str()), 4.0));

    // SVG: a page sized in points, the box and the dashed line where the map puts them.
    ASSERT_TRUE(convert(input, folder.file("one.svg")).result.converted);
    const std::string svg = readFile(folder.file("one.svg"));
    // The viewBox gives one user unit per point, so the SVG coordinates below are in points like
    // the PostScript ones.
    EXPECT_NE(svg.find("width=\"792pt\" height=\"612pt\" viewBox=\"0 0 792 612\""),
              std::string::npos);
    // The box runs from x 144 to 432 and from y 252 to 468, which is 288 by 216 points.
    EXPECT_NE(svg.find("d=\"M 144 468 L 432 468 L 432 252 L 144 252 Z"), std::string::npos);
    // The dashed line lies at y 306, half of 612, with a dash length of 3.
    EXPECT_NE(
        svg.find(
            "stroke-dasharray:3;stroke-miterlimit:10;\" d=\"M 172.800781 306 L 403.199219 306 \""),
        std::string::npos);

    // PostScript: a landscape letter page, the same box and dashed line.
    ASSERT_TRUE(convert(input, folder.file("one.ps")).result.converted);
    const std::string ps = readFile(folder.file("one.ps"));
    EXPECT_NE(ps.find("%%DocumentMedia: 279x216mm 792 612"), std::string::npos);
    // The same 288-by-216 box, drawn with re from its corner at 144 252.
    EXPECT_NE(ps.find("144 252 288 216 re S"), std::string::npos);
    // A 3-on, 3-off dash pattern, with the dashed line's ends rounded to three decimals.
    EXPECT_NE(ps.find("[ 3 3] 0 d\n172.801 306 m 403.199 306 l S"), std::string::npos);
}

// Two pages on A4, the first landscape and the second portrait; pdfinfo must report each page with
// its own orientation.
TEST(PlotDocuments, TurnsThePaperAsEachPageAsks) {
    TestFolder folder;
    const std::string input = folder.file("two.qvw");
    std::string portrait = oneGraphFile();
    // 9 is the length of "Landscape", so only the first occurrence of that word is swapped for
    // "Portrait".
    portrait.replace(portrait.find("Landscape"), 9, "Portrait");
    writeFile(input, oneGraphFile() + portrait);
    ASSERT_TRUE(convert(input, folder.file("two.pdf"), a4Paper).result.converted);
    // With -f 1 -l 2, pdfinfo prints a size line for each of the two pages.
    const std::string info = outputOf("pdfinfo -f 1 -l 2 " + folder.file("two.pdf"));
    EXPECT_NE(info.find("Page    1 size:  841.89 x 595.276 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  595.276 x 841.89 pts (A4)"), std::string::npos) << info;
}

// The plot command file of an analysed project of seven items, written by the Plot file
// step's pages for the expected score; its path.
std::string plotFileOfSmallProject(const std::string& folder) {
    // 200 subjects answering 7 items, with item 6 made a scale item and 21 evaluation points; the
    // page count and captions checked below depend on these numbers.
    AnalysedProjectLayout layout;
    layout.data.numSubjects = 200;
    layout.data.numItems = 7;
    layout.numEvalPoints = 21;
    layout.scaleItems = {6};
    const AnalysedProject project = buildAnalysedProject(folder, "exam", layout);
    int32_t displayVariable = 1;
    TraitAxis axis;
    // The trait axis is set up for display variable 1 before the pages are written, because
    // writePlotFilePages takes both.
    setupTraitAxis(displayVariable, project.scale, project.scale.numEvalPoints, axis);
    const std::string plotFile = project.path + ".qvw";
    writeWholeFile(plotFile, [&](std::ostream& out) {
        writePlotFilePages(project.scale, project.items, project.options, displayVariable, axis,
                           pagespec(), out);
        return true;
    });
    return plotFile;
}

TEST(PlotDocuments, ConvertsThePlotFileStepsFileOnePageForEachBeginPage) {
    TestFolder folder;
    const std::string input = plotFileOfSmallProject(folder.root);
    // Pages are counted by the BeginPage lines of the input, so every document kind is checked
    // against the same count.
    const int pages = count(readFile(input), "BeginPage\n");
    ASSERT_EQ(pages, 5);

    const Converted pdf = convert(input, folder.file("exam.pdf"));
    ASSERT_TRUE(pdf.result.converted) << pdf.result.message;
    EXPECT_TRUE(pdf.warnings.empty());
    EXPECT_NE(outputOf("pdfinfo " + folder.file("exam.pdf")).find("Pages:           5\n"),
              std::string::npos);
    const std::string text = outputOf("pdftotext -layout " + folder.file("exam.pdf") + " -");
    // The project caption appears exactly once on each page.
    EXPECT_EQ(count(text, "exam data"), pages);
    // Each item is captioned on its option page and on its item page.
    EXPECT_EQ(count(text, "Item") - count(text, "Item Score"), 14);
    for (const char* label : {"Probability", "Item Score", "Std Deviation of Score",
                              "Density of Score", "Information", "Standard Error", "Reliability"})
        EXPECT_NE(text.find(label), std::string::npos) << label;

    ASSERT_TRUE(convert(input, folder.file("exam.ps")).result.converted);
    EXPECT_NE(readFile(folder.file("exam.ps")).find("%%Pages: 5\n"), std::string::npos);

    const Converted svg = convert(input, folder.file("exam.svg"));
    ASSERT_TRUE(svg.result.converted);
    // SVG holds one page per file, so five pages give five numbered files ending in exam-5.svg,
    // and the unnumbered name itself is never written.
    EXPECT_EQ(svg.result.written, svgPageFiles(folder.file("exam.svg"), 5));
    EXPECT_EQ(svg.result.written.back(), folder.file("exam-5.svg"));
    for (const std::string& page : svg.result.written)
        EXPECT_NE(readFile(page).find("width=\"792pt\" height=\"612pt\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.file("exam.svg")));
}

// A point given as nan cannot be placed: the converter warns with the input's line number and
// still writes the page.
TEST(PlotDocuments, WarnsOfWhatCannotBePlacedAndConvertsTheRest) {
    TestFolder folder;
    const std::string input = folder.file("nan.qvw");
    std::string file = oneGraphFile();
    file.replace(file.find("9 0.25"), 6, "nan 0.25");
    writeFile(input, file);
    const Converted converted = convert(input, folder.file("nan.svg"));
    EXPECT_TRUE(converted.result.converted);
    EXPECT_EQ(converted.warnings,
              std::vector<std::string>{
                  input + ":32: warning: the point nan 0.25 cannot be placed and is left out"});
    // A single-page SVG keeps the output's own name, with no page number.
    EXPECT_EQ(converted.result.written, std::vector<std::string>{folder.file("nan.svg")});
}

// The size limit under which the first SVG page of the file is written and a later one is
// not, and that page's number.
std::pair<std::size_t, int> limitFailingALaterSvgPage(const std::string& input,
                                                      const std::string& folder) {
    // Finds the first page after page 1 whose size exceeds every earlier page's size by more than
    // 100 bytes. It returns a limit 50 bytes above that earlier maximum, together with the page's
    // 1-based number. With sizes 3000, 3020 and 3500 it returns 3070 and page 3: pages 1 and 2 fit
    // under the limit, and page 3 does not. {0, 0} means there is no such page.
    const std::vector<std::string> pages = convert(input, folder + "/sizes.svg").result.written;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const std::size_t size = readFile(pages[k]).size();
        if (k > 0 && size > largest + 100)
            return {largest + 50, static_cast<int>(k + 1)};
        largest = std::max(largest, size);
    }
    return {0, 0};
}

// Each case puts earlier bytes into every output the conversion would write and makes the
// conversion fail. It then checks that the input, those outputs and the folder beside them are
// unchanged.
TEST(PlotDocuments, AFailedConversionLeavesWhatWasThereAsItWas) {
    TestFolder folder;
    const std::string good = plotFileOfSmallProject(folder.root);
    const std::string bad = folder.file("bad.qvw");
    // A page with a PolyLine but no graph; its line, 42 in the written file, is the one the error
    // names.
    writeFile(bad, oneGraphFile() + "BeginPage\nPolyLine\n");
    const auto [svgLimit, svgPage] = limitFailingALaterSvgPage(good, folder.root);
    // Without a later page that grows past the earlier ones, the SVG size case could not fail at a
    // later page.
    ASSERT_GT(svgPage, 1);
    const std::string earlier = "bytes of an earlier conversion";
    const struct {
        const char* what;
        std::string input;
        std::string output;
        DocumentKind kind;
        std::size_t sizeLimit; // 0: none
        std::string message;
    } cases[] = {
        {"a bad line", bad, folder.file("out.pdf"), DocumentKind::pdf, 0,
         bad + ":42: PolyLine outside a graph"},
        {"a bad line after a good page, into SVG pages", bad, folder.file("out.svg"),
         DocumentKind::svg, 0, bad + ":42: PolyLine outside a graph"},
        {"a disk that fills as the pages are written", good, folder.file("out.pdf"),
         DocumentKind::pdf, 6000, folder.file("out.pdf") + ": cannot be written: File too large"},
        {"the same at a later one of several SVG pages", good, folder.file("out.svg"),
         DocumentKind::svg, svgLimit,
         folder.file("out-" + std::to_string(svgPage) + ".svg") + ": cannot be written: File too large"},
        {"the input named as the output", good, good, DocumentKind::pdf, 0,
         good + ": the file being converted: choose another output"},
    };
    for (const auto& c : cases) {
        // For SVG all five page files are seeded; for the other kinds only the single output is
        // seeded.
        const std::vector<std::string> outputs = c.kind == DocumentKind::svg
                                                     ? svgPageFiles(c.output, 5)
                                                     : std::vector<std::string>{c.output};
        // The input is not overwritten when it is also the output, so the later check of its bytes
        // still compares against the real input.
        for (const std::string& output : outputs)
            if (output != c.input)
                writeFile(output, earlier);
        const std::string input = readFile(c.input);
        PlotConversionResult result;
        {
            // The limit lives only in this block, so it is in place while convertPlotFile runs and
            // is gone before the files are read back.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit > 0)
                limit.emplace(c.sizeLimit);
            result = convertPlotFile({c.input, c.output, c.kind, letterPaper}, {});
        }
        EXPECT_FALSE(result.converted) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        EXPECT_EQ(readFile(c.input), input) << c.what;
        for (const std::string& output : outputs) {
            if (output != c.input) {
                EXPECT_EQ(readFile(output), earlier) << c.what << ": " << output;
            }
            // No staged file may be left beside any output after a failure.
            EXPECT_TRUE(stagedBeside(output).empty()) << c.what << ": " << output;
        }
    }
}

// Inputs that are not regular files, a missing input and an output that is a FIFO are each refused
// with a message naming the path.
TEST(PlotDocuments, RefusesWhatIsNoRegularFileAtOnce) {
    TestFolder folder;
    const std::string fifo = folder.file("fifo.qvw");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string input = folder.file("one.qvw");
    writeFile(input, oneGraphFile());
    const struct {
        std::string input;
        std::string output;
        std::string message;
    } cases[] = {
        {fifo, folder.file("out.pdf"),
         fifo + ": a FIFO (named pipe), not a file: only regular files are converted"},
        {folder.root, folder.file("out.pdf"),
         folder.root + ": a folder, not a file: only regular files are converted"},
        {folder.file("missing.qvw"), folder.file("out.pdf"),
         folder.file("missing.qvw") + ": no such file"},
        {input, fifo,
         fifo + ": a FIFO (named pipe), not a file: remove it or choose another output"},
    };
    for (const auto& c : cases) {
        const PlotConversionResult result =
            convertPlotFile({c.input, c.output, DocumentKind::pdf, letterPaper}, {});
        EXPECT_FALSE(result.converted);
        EXPECT_EQ(result.message, c.message);
    }
    // None of the cases creates out.pdf, even though it is the output of the first three.
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.pdf")));
}

} // namespace
