// Every Display plot of a real analysed project drawn on the Qt layer in the main window at
// its starting size, with the shipped plot settings: each is written as a PNG (and one
// printed page as a PDF) under build/tests/plots/pictures for a person to look at, every
// text and line must lie inside the window and inside a Letter and an A4 page, and no text
// around a plot may reach the line of its box, on the screen or on paper.

#include "support/analysed_project.h"

#include "support/plot_box_outline.h"
#include "support/qt_test_platform.h"
#include "support/test_files.h"

#include "app/application.h"
#include "app/quorvane_main.h"
#include "frame/frame_state.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/text.h"
#include "platform/scripted/recording.h"
#include "plots/core/principal_components.h"
#include "plots/drawing/display_plot.h"
#include "plots/drawing/plot_marks.h"
#include "plots/drawing/principal_component_plot.h"
#include "project/state.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// One plot of the gallery. name gives the picture's file name and the trace, heading gives the
// texts above the box, and values is what both drawing functions draw.
struct GalleryPlot {
    std::string name;
    PlotHeading heading;
    DisplayPlotValues values;
};

// The longest titles, score label and item label a project holds.
const std::string title1(40, 'T');
const std::string title2(40, 'W');

// Builds twelve plots for one axis. They are the option and item plots for the last item and for
// item 1, which SetUp makes the scale item, then the seven test plots and one credibility plot.
std::vector<GalleryPlot> everyPlot(const AnalysedProject& project, const TraitAxis& axis,
                                   int32_t displayVariable) {
    const PlotRecords records{project.scale, project.items, project.options};
    // The first numItems characters of the project's .exo file serve as the one response string
    // that the credibility plot is drawn for.
    const std::string responses =
        readFile(project.path + ".exo").substr(0, static_cast<std::size_t>(project.scale.numItems));
    const int32_t scaleItem = 1;
    const int32_t lastItem = project.scale.numItems - 1;
    auto itemHeading = [&](int32_t item) {
        return PlotHeading{title1, title2, project.items[item].label + " Item ", item};
    };
    std::vector<GalleryPlot> plots = {
        {"options", itemHeading(lastItem), optionPlot(records, lastItem, axis, displayVariable)},
        {"options_scale", itemHeading(scaleItem),
         optionPlot(records, scaleItem, axis, displayVariable)},
        {"item", itemHeading(lastItem), itemPlot(records, lastItem, axis, displayVariable)},
        {"item_scale", itemHeading(scaleItem), itemPlot(records, scaleItem, axis, displayVariable)},
    };
    // names[kind - 2] matches TestPlot values 2 to 8, one name each. Test plots carry no item
    // label and -1 as their number.
    const char* names[] = {"expected_score", "arc_length",  "observed_score_deviation",
                           "density",        "information", "estimated_score_error",
                           "reliability"};
    for (int32_t kind = 2; kind <= 8; ++kind)
        plots.push_back(
            {names[kind - 2],
             {title1, title2, "", -1},
             testPlot(static_cast<TestPlot>(kind), project.scale, axis, displayVariable)});
    plots.push_back({"credibility",
                     {title1, title2, " Subject ", 9999998},
                     credibilityPlot(records, std::vector<char>(responses.begin(), responses.end()),
                                     axis, displayVariable)});
    return plots;
}

// Where the Qt layer draws a recorded text on the device.
DrawnTextArea drawnOn(const QPaintDevice& device) {
    // The returned function holds device by reference, so the device must outlive every call to
    // it.
    return [&device](const qvp::DrawOp& op) {
        const QRect area =
            qvp::qt::drawnTextArea(device, qvp::qt::fontFor(op.font), op.from, op.text);
        return qvp::Rect{area.x(), area.y(), area.width(), area.height()};
    };
}

// The lines and texts of a recording that reach outside area, texts as drawn on the device.
std::vector<std::string> outside(const qvp::Recording& recording, const QPaintDevice& device,
                                 const QRect& area) {
    std::vector<std::string> found;
    const DrawnTextArea drawn = drawnOn(device);
    for (const qvp::DrawOp& op : recording.ops()) {
        QRect covered;
        // Lines are normalized so that one drawn right to left or bottom to top still gives a
        // valid rectangle. Fills and other operations are not checked.
        if (op.kind == qvp::DrawOp::Kind::Line) {
            covered = QRect(QPoint(op.from.x, op.from.y), QPoint(op.to.x, op.to.y)).normalized();
        } else if (op.kind == qvp::DrawOp::Kind::Text) {
            const qvp::Rect text = drawn(op);
            covered = QRect(text.x, text.y, text.width, text.height);
        } else {
            continue;
        }
        // contains needs the whole rectangle inside, so a text that reaches even one dot past the
        // edge is reported.
        if (!area.contains(covered))
            found.push_back(qvp::describe(op));
    }
    return found;
}

// A printed page as it lands on paper of that size at 600 dots per inch, a quarter of its
// size, for a person to look at.
bool savePrintedPage(const qvp::Recording& page, const QSize& paper, const std::string& path) {
    // Only lines and texts are replayed, on white, at the full paper size in dots.
    QImage image(paper, QImage::Format_RGB32);
    image.fill(Qt::white);
    // 600 dots per inch divided by 0.0254 m per inch is 23622 dots per meter. QPainter sizes fonts
    // from these values, so texts come out as large as on a 600 dpi printer.
    constexpr int dotsPerMeter = 23622; // 600 dpi
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    for (const qvp::DrawOp& op : page.ops()) {
        if (op.kind == qvp::DrawOp::Kind::Line) {
            painter.setPen(qvp::qt::qtPen(op.pen));
            painter.drawLine(op.from.x, op.from.y, op.to.x, op.to.y);
        } else if (op.kind == qvp::DrawOp::Kind::Text) {
            qvp::qt::drawTextAt(painter, qvp::qt::fontFor(op.font), op.from, op.text);
        }
    }
    painter.end();
    // Scaling by a quarter turns a page 4800 dots wide into a picture 1200 pixels wide, keeping
    // its proportions.
    return image.scaled(paper / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(qvp::qt::toQString(path), "PNG");
}

class QtDisplayGallery : public ::testing::Test {
protected:
    // Globals and frame state come before the main form. The shipped screen and printer settings
    // are read into the program state that both drawing paths use. The project is built with item
    // 1 as its only scale item.
    void SetUp() override {
        initGlobals();
        initFrameState();
        main = createMainForm();
        ASSERT_NE(main, nullptr);
        main->removeBanner();
        ProgramState& state = programState();
        ASSERT_TRUE(state.screenPageSpec.readFromFile(settings / "QVdisplay.txt"));
        ASSERT_TRUE(state.printerPageSpec.readFromFile(settings / "QVprint.txt"));
        AnalysedProjectLayout layout;
        layout.scaleItems = {1};
        project = buildAnalysedProject(dir.root, "gallery", layout);
        project.scale.scoreLabel = std::string(20, 'S');
        fs::create_directories(pictures);
    }
    void TearDown() override {
        // Tears down in reverse order: the main form goes before the frame state it was created
        // on.
        destroyMainForm();
        releaseFrameState();
    }

    // Members are built in declaration order, so the Qt platform exists before scope installs it
    // for the whole test.
    qvp::qt::QtPlatform& qt = qtTestPlatform("plots_test_qt_display_gallery");
    qvp::PlatformScope scope{qt};
    const fs::path settings = fs::path(QUORVANE_SOURCE_DIR) / "settings";
    // Pictures go into the parent of the test output folder.
    const fs::path pictures = fs::path(QUORVANE_TEST_OUTPUT_DIR).parent_path() / "pictures";
    TestFolder dir;
    AnalysedProject project;
    QuorvaneMain* main = nullptr;
};

// The plots place their texts a whole number of character units apart, one character a unit.
TEST_F(QtDisplayGallery, ShippedFontsAreNoWiderThanTheirCharacterUnits) {
    // A 600 dpi PDF printer measures the printed font the way printing would.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    auto& window = dynamic_cast<qvp::qt::ImageCanvas&>(main->windowCanvas());
    struct Medium {
        const char* name;
        const pagespec& layout;
        const QPaintDevice& device;
    };
    const Medium media[] = {{"screen", programState().screenPageSpec, window.image()},
                            {"printer", programState().printerPageSpec, printer}};
    const std::string characters = "-0123456789.%SWo";
    for (const Medium& medium : media) {
        const QRect area = qvp::qt::drawnTextArea(
            medium.device, qvp::qt::fontFor(medium.layout.getFont()), {0, 0}, characters);
        // right() is inclusive, so right() + 1 is the width in dots from 0. With a unit of 10
        // dots, the 16 characters may take at most 160.
        EXPECT_LE(area.right() + 1,
                  medium.layout.getCharHeight() * static_cast<int>(characters.size()))
            << medium.name << ": " << characters.size() << " characters of "
            << medium.layout.getFont() << " take " << area.right() + 1 << " dots";
    }
}

TEST_F(QtDisplayGallery, EveryPlotFitsTheWindowAndThePages) {
    const pagespec& screen = programState().screenPageSpec;
    const pagespec& paper = programState().printerPageSpec;
    auto& window = dynamic_cast<qvp::qt::ImageCanvas&>(main->windowCanvas());
    const qvp::Size client = main->clientSize();
    const QRect windowArea(0, 0, client.width, client.height);

    struct Page {
        const char* name;
        QPageSize::PageSizeId size;
        std::unique_ptr<QPrinter> printer;
    };
    // Both pages print at 600 dpi, so their paint rectangles give page sizes in dots at that
    // resolution.
    Page pages[] = {{"Letter", QPageSize::Letter, nullptr}, {"A4", QPageSize::A4, nullptr}};
    for (Page& page : pages) {
        page.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        page.printer->setOutputFormat(QPrinter::PdfFormat);
        page.printer->setPageSize(QPageSize(page.size));
        page.printer->setResolution(600);
    }

    for (int32_t variable = 0; variable <= 3; ++variable) {
        TraitAxis axis;
        int32_t shown = variable;
        // A copy goes to setupTraitAxis, so the loop counter stays as it is whatever the call does
        // with its argument.
        setupTraitAxis(shown, project.scale, project.scale.numEvalPoints, axis);
        for (const GalleryPlot& plot : everyPlot(project, axis, variable)) {
            SCOPED_TRACE(plot.name + " on display variable " + std::to_string(variable));
            // The screen recording has the window's client size. The paper recording starts at 0
            // by 0 and is checked against each page afterwards.
            qvp::RecordingCanvas onScreen({client.width, client.height});
            drawDisplayPlot(onScreen, screen, plot.heading, axis, plot.values);
            for (const std::string& op : outside(onScreen.recording(), window.image(), windowArea))
                ADD_FAILURE() << "outside the window of " << client.width << "x" << client.height
                              << ": " << op;
            for (const std::string& op :
                 textsOnBoxOutline(onScreen.recording().ops(), screen, 1, drawnOn(window.image())))
                ADD_FAILURE() << "on the box line on the screen: " << op;
            qvp::RecordingCanvas onPaper({0, 0});
            drawPrintedDisplayPlot(onPaper, paper, plot.heading, axis, plot.values);
            // The Letter printer measures the texts for the paper outline check; both printers
            // share the same resolution.
            for (const std::string& op :
                 textsOnBoxOutline(onPaper.recording().ops(), paper, 2, drawnOn(*pages[0].printer)))
                ADD_FAILURE() << "on the box line on paper: " << op;
            for (Page& page : pages) {
                // Recorded coordinates start at the paint rectangle's corner, so only its size is
                // compared, from 0, 0.
                const QRect area = page.printer->pageLayout().paintRectPixels(600);
                for (const std::string& op :
                     outside(onPaper.recording(), *page.printer, QRect(QPoint(0, 0), area.size())))
                    ADD_FAILURE() << "outside a " << page.name << " page: " << op;
            }
            // One printed item page, on display variable 1, is saved as a picture on Letter paper.
            if (variable == 1 && plot.name == "item") {
                const QRect letter = pages[0].printer->pageLayout().paintRectPixels(600);
                EXPECT_TRUE(savePrintedPage(onPaper.recording(), letter.size(),
                                            (pictures / "item_printed_letter.png").string()));
            }
            // Screenshots are taken of every plot for variable 1, and of the option plot alone for
            // the other variables. Those others get a _variable suffix in the file name.
            if (variable != 1 && plot.name != "options")
                continue;
            // The window is cleared, drawn and copied offscreen in that order before the
            // screenshot, so the picture holds this plot only.
            window.fillBackground({0, 0, client.width, client.height});
            drawDisplayPlot(window, screen, plot.heading, axis, plot.values);
            main->copyWindowToOffscreen();
            const std::string name =
                plot.name +
                (variable == 1 ? std::string() : "_variable" + std::to_string(variable));
            EXPECT_TRUE(qt.saveScreenshot(*main, (pictures / (name + ".png")).string()));
        }
    }

    // The principal component plot, drawn on the screen only.
    for (int32_t variable = 0; variable <= 3; ++variable) {
        SCOPED_TRACE("principal components on display variable " + std::to_string(variable));
        TraitAxis axis;
        int32_t shown = variable;
        setupTraitAxis(shown, project.scale, project.scale.numEvalPoints, axis);
        // The components depend on the items, options and number of points, not on the display
        // variable; only the axis changes between turns.
        const CurvePrincipalComponents components = computeCurvePrincipalComponents(
            2, project.items, project.options, project.scale.numEvalPoints);
        // Drawing needs computed components, so the test stops here when they were not found.
        ASSERT_TRUE(components.computed);
        const PrincipalComponentPlot plot{
            title1, title2, 0, 1, axis.xValues, project.items, project.options, components.scores};
        qvp::RecordingCanvas onScreen({client.width, client.height});
        drawPrincipalComponentPlot(onScreen, screen, plot);
        for (const std::string& op : outside(onScreen.recording(), window.image(), windowArea))
            ADD_FAILURE() << "outside the window: " << op;
        for (const std::string& op :
             textsOnBoxOutline(onScreen.recording().ops(), screen, 1, drawnOn(window.image())))
            ADD_FAILURE() << "on the box line on the screen: " << op;
        if (variable != 1)
            continue;
        window.fillBackground({0, 0, client.width, client.height});
        drawPrincipalComponentPlot(window, screen, plot);
        main->copyWindowToOffscreen();
        EXPECT_TRUE(
            qt.saveScreenshot(*main, (pictures / "principal_components_window.png").string()));
    }

    // The printed page of an item plot.
    TraitAxis axis;
    int32_t variable = 1;
    setupTraitAxis(variable, project.scale, project.scale.numEvalPoints, axis);
    // Index 2 is the item plot of the last item, the third entry everyPlot builds.
    const GalleryPlot item = everyPlot(project, axis, variable)[2];
    const fs::path pdf = pictures / "item_printed.pdf";
    // The PDF is removed first so that its existence afterwards shows this run wrote it. More than
    // 1000 bytes shows a page was drawn into it.
    fs::remove(pdf);
    qvp::qt::QtPrinterCanvas printer(pdf.string());
    // attach must succeed before printPlotPage can draw through this printer.
    ASSERT_TRUE(printer.attach({"PDF"}));
    printPlotPage(printer, "Quorvane - gallery - Item 1", [&](qvp::Canvas& page) {
        drawPrintedDisplayPlot(page, paper, item.heading, axis, item.values);
    });
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_GT(fs::file_size(pdf), 1000u);
}

} // namespace
