// The Qt layer driven through its widgets, as a user would, under the offscreen platform.

#include "sample_forms.h"
#include "support/qt_test_platform.h"
#include "support/test_files.h"

#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/text.h"
#include "platform/timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

// QUORVANE_TEST_OUTPUT_DIR comes from the build. Screenshots and PDFs written here are kept for
// inspection after the run.
std::string outputPath(const std::string& name) {
    return std::string(QUORVANE_TEST_OUTPUT_DIR) + "/" + name;
}

// Each step of a test runs from its own zero-delay single shot, so that a step that opens a
// nested modal run does not block the next one.
void later(std::function<void()> step) {
    QTimer::singleShot(0, std::move(step));
}

// Searches only the current modal window, returning nullptr when none is open, so a step must run
// while its form is up.
template <class T> T* child(const char* name) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal->findChild<T*>(name) : nullptr;
}

// A step that failed would leave its form open: end every modal run after a while.
class Watchdog {
public:
    // The timer repeats every 10 s. Each modal dialog it finds open is a failure and is ended with
    // done(0), so the blocked create returns and the test can finish.
    Watchdog() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "modal window " << modal->objectName().toStdString()
                              << " left open";
                modal->done(0);
            }
        });
        timer_.start(10000);
    }

private:
    QTimer timer_;
};

// A check or option button takes clicks on its indicator and text only.
void clickIndicator(QWidget* button) {
    // x 5 sits on the indicator at any button width.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
}

// qt is declared before scope, so the platform exists before the scope installs it as the current
// one, and the scope is gone again before the platform's reference is dropped.
class QtForms : public ::testing::Test {
protected:
    qvp::qt::QtPlatform& qt = qtTestPlatform("platform_test_qt_forms");
    qvp::PlatformScope scope{qt};
    Watchdog watchdog;
};

// The step is queued before create and runs inside the modal loop that create starts. Inside it, a
// second later is queued before clicking Help, because Help's box runs its own modal loop that
// holds the click until the box is closed. Return in NameBox presses the default OK, which gives
// result 1. List item 2 becomes choice 2.
TEST_F(QtForms, DialogFilledAndConfirmedThroughItsWidgets) {
    SampleDialog dialog;
    dialog.name = "a text longer than the limit";
    later([&] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), "SampleDialog");
        EXPECT_EQ(window->windowTitle(), "Sample Options");
        auto* nameBox = child<QLineEdit>("NameBox");
        EXPECT_EQ(nameBox->text(), "a text longer than the limit"); // never cut
        nameBox->selectAll();
        QTest::keyClicks(nameBox, "Robert");
        EXPECT_EQ(nameBox->text(), "Rober");
        auto* limitBox = child<QLineEdit>("LimitBox");
        limitBox->selectAll();
        QTest::keyClicks(limitBox, "1234.56");
        EXPECT_EQ(limitBox->text(), "123.5");
        clickIndicator(child<QCheckBox>("FlagCheck"));
        clickIndicator(child<QRadioButton>("SOption"));
        EXPECT_FALSE(child<QRadioButton>("MOption")->isChecked());
        auto* list = child<QListWidget>("ChoiceList");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        EXPECT_TRUE(qt.saveScreenshot(dialog, outputPath("sample_dialog.png")));
        later([] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Type a name.");
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>("cb_Help"), Qt::LeftButton);
        later([] { QTest::keyClick(child<QLineEdit>("NameBox"), Qt::Key_Return); });
    });
    EXPECT_TRUE(dialog.create(nullptr));

    EXPECT_EQ(dialog.name, "Rober");
    EXPECT_EQ(dialog.limit, "123.5");
    EXPECT_TRUE(dialog.flag);
    EXPECT_EQ(dialog.kind, 'S');
    EXPECT_EQ(dialog.choice, 2);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_GT(QImage(QString::fromStdString(outputPath("sample_dialog.png"))).width(), 100);
}

// Preset text is shown whole, but typing keeps the mask. A "1" at the end is refused. Backspace
// leaves "850", then the "7" and the "5" of "7.25" are refused, which gives "850.2".
TEST_F(QtForms, PresetTextBeyondTheMaskIsShownWholeAndTypingIsStillMasked) {
    SampleDialog dialog;
    dialog.limit = "8500"; // "###.#" could not type it
    later([] {
        auto* box = child<QLineEdit>("LimitBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "8500");
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, "1");
        EXPECT_EQ(box->text(), "8500");
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, "7.25");
        EXPECT_EQ(box->text(), "850.2");
        QTest::keyClick(box, Qt::Key_Return);
    });
    dialog.create(nullptr);
    EXPECT_EQ(dialog.limit, "850.2");

    // The second showing starts from the stored "850.2", and Return keeps it unchanged.
    later([] { QTest::keyClick(child<QLineEdit>("LimitBox"), Qt::Key_Return); });
    dialog.create(nullptr);
    EXPECT_EQ(dialog.limit, "850.2");
}

// Return adds lines here instead of confirming. The limit stops after "Ref", the line break and
// "Focal", so "Other" is dropped while the form stays open.
TEST_F(QtForms, EnterStartsANewLineInABoxThatWantsItAndTheLimitHolds) {
    LabelsForm form;
    later([] {
        auto* box = child<QTextEdit>("LabelText");
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClicks(box, "Ref");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "Focal");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "Other");
        EXPECT_TRUE(QApplication::activeModalWidget()); // still open
        QTest::mouseClick(child<QPushButton>("cb_OK"), Qt::LeftButton);
    });
    form.create(nullptr);
    EXPECT_EQ(form.labels, "Ref\r\nFocal");
}

// The close box ends with result 0 and runs no handler, so the typed "x" is not copied and
// cancelled stays false. Escape presses the Cancel-role button, which runs cancelClick.
TEST_F(QtForms, EscIsCancelTheCloseBoxRunsNoHandler) {
    SampleDialog dialog;
    dialog.name = "Ann";
    later([] {
        QTest::keyClicks(child<QLineEdit>("NameBox"), "x");
        QApplication::activeModalWidget()->close();
    });
    dialog.create(nullptr);
    EXPECT_EQ(dialog.handlersRun, 0);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_FALSE(dialog.cancelled);
    EXPECT_EQ(dialog.name, "Ann");

    later([] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    dialog.create(nullptr);
    EXPECT_EQ(dialog.handlersRun, 1);
    EXPECT_TRUE(dialog.cancelled);
}

// Menu actions are found by the object name "MenuItem" plus their id. Next from index 2 of 3 wraps
// to 0.
TEST_F(QtForms, NavigationMenuEndsTheForm) {
    NextItemForm form;
    form.index = 2;
    later([] {
        auto* next = QApplication::activeModalWidget()->findChild<QAction*>("MenuItem1000");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->text(), "&Next");
        next->trigger();
    });
    form.create(nullptr);
    EXPECT_EQ(form.index, 0);
}

// A Stop icon shows as Critical. Each Qt button pressed maps back to its MessageResult. Only the
// Retry case saves a picture of the box.
TEST_F(QtForms, MessageBoxAnsweredThroughItsButtons) {
    struct Case {
        qvp::MessageButtons buttons;
        QMessageBox::StandardButton pressed;
        qvp::MessageResult expected;
    };
    const Case cases[] = {
        {qvp::MessageButtons::YesNo, QMessageBox::No, qvp::MessageResult::No},
        {qvp::MessageButtons::YesNo, QMessageBox::Yes, qvp::MessageResult::Yes},
        {qvp::MessageButtons::RetryCancel, QMessageBox::Retry, qvp::MessageResult::Retry},
        {qvp::MessageButtons::RetryCancel, QMessageBox::Cancel, qvp::MessageResult::Cancel},
        {qvp::MessageButtons::Ok, QMessageBox::Ok, qvp::MessageResult::Ok},
    };
    qvp::MessageBox box{.text = "Standard error of expected score function negative",
                        .caption = "Negative Variance Check",
                        .icon = qvp::MessageIcon::Stop};
    for (const auto& c : cases) {
        box.buttons = c.buttons;
        // The step takes c by reference. It runs inside box.show(), while the loop's c is still in
        // scope.
        later([&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->windowTitle(), "Negative Variance Check");
            EXPECT_EQ(shown->icon(), QMessageBox::Critical);
            if (c.pressed == QMessageBox::Retry)
                shown->grab().save(QString::fromStdString(outputPath("message_box.png")));
            QTest::mouseClick(shown->button(c.pressed), Qt::LeftButton);
        });
        EXPECT_EQ(box.show(), c.expected);
    }
}

// exam1.qv is created empty so that the dialog can pick an existing file. Each way of not
// confirming leaves run false and chosenName at the proposed name, even after typing "x". Typing
// exam1.qv and pressing Return yields the full path in folder.
TEST_F(QtForms, FileDialogCancelEscAndCloseBoxAreNotConfirmedOkTakesTheChosenName) {
    const auto folder = std::filesystem::path(outputPath("files"));
    std::filesystem::create_directories(folder);
    const std::string chosen = (folder / "exam1.qv").string();
    std::FILE* file = std::fopen(chosen.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    qvp::FileDialog files;
    files.title = "AnalyzeFile";
    files.okCaption = "Open";
    files.initialFolder = folder.string();
    files.filters = {{"Quorvane98 .qv files (*.qv)", "*.qv"}};
    files.setProposedName((folder / "quorvane.qv").string());
    struct Way {
        const char* name;
        std::function<void(QDialog*)> cancel;
    };
    const Way ways[] = {
        {"Cancel",
         [](QDialog* shown) {
             auto* buttons = shown->findChild<QDialogButtonBox*>();
             ASSERT_NE(buttons, nullptr);
             QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
         }},
        {"Esc in the name box",
         [](QDialog*) { QTest::keyClick(child<QLineEdit>("fileNameEdit"), Qt::Key_Escape); }},
        {"the close box", [](QDialog* shown) { shown->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        later([&way] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->windowTitle(), "AnalyzeFile");
            // A typed name is not taken when the user does not confirm it.
            QTest::keyClicks(child<QLineEdit>("fileNameEdit"), "x");
            way.cancel(shown);
        });
        EXPECT_FALSE(files.run());
        EXPECT_EQ(files.chosenName(), (folder / "quorvane.qv").string());
    }

    later([] {
        auto* name = child<QLineEdit>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->selectAll();
        QTest::keyClicks(name, "exam1.qv");
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_TRUE(files.run());
    EXPECT_EQ(files.chosenName(), chosen);
}

// On a new machine the proposed project folder does not exist yet: the dialog opens in the
// user's home folder, with the proposed file name.
TEST_F(QtForms, FileDialogWithoutItsFolderOpensAtHome) {
    // The expected home folder is made canonical because the dialog reports an absolute path.
    qvp::FileDialog files;
    files.title = "NewFile";
    files.initialFolder = "/no/such/quorvane";
    files.setProposedName("/no/such/quorvane/quorvane.dat");
    later([] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->directory().absolutePath().toStdString(),
                  std::filesystem::canonical(std::getenv("HOME")).string());
        EXPECT_EQ(child<QLineEdit>("fileNameEdit")->text().toStdString(), "quorvane.dat");
        shown->reject();
    });
    EXPECT_FALSE(files.run());
}

// New sits on the menu bar with a hint; Help opens a popup holding About. The banner font is
// written as size, a dot, then face.
const qvp::FormResource& mainResource() {
    using enum qvp::ControlKind;
    static const qvp::FormResource resource{
        .name = "MainSample",
        .caption = "Main Sample",
        .rect = {83, 108, 300, 200},
        .sizeable = true,
        .background = qvp::white,
        .controls =
            {{.id = 120, .kind = ProgressBar, .name = "Progress", .rect = {215, 15, 60, 10}},
             {.id = 128,
              .kind = TextBox,
              .name = "Banner",
              .rect = {60, 60, 174, 35},
              .text = "   Banner text",
              .multiLine = true,
              .centred = true,
              .border = true,
              .font = "14.Lucida Console",
              .background = qvp::grey},
             {.id = 130, .kind = StatusBar, .name = "Status"}},
        .menu = {{.id = 1000, .text = "&New", .hint = "Set up a new Quorvane project."},
                 {.id = 1001, .text = "&Help", .items = {{.id = 1010, .text = "About"}}}}};
    return resource;
}

// When the timer fires it removes Banner from the form. paints counts the calls of paint;
// selecting New puts its hint on the status bar.
class MainSample : public qvp::Form {
public:
    int newClicks = 0;
    int paints = 0;
    qvp::Timer bannerTimer{[this] { removeControl("Banner"); }};
    MainSample() : Form(mainResource()) {
        connectMenuClick(1000, [this] { ++newClicks; });
        connectMenuSelect(1000, [this] {
            control<qvp::StatusBar>("Status").setText(resource().findMenuItem(1000)->hint);
        });
    }

private:
    void paint() override { ++paints; }
};

// A form placed beside the main window comes up on the screen even when the main window is near
// the screen's right and bottom edges, as on a small screen.
TEST_F(QtForms, FormBesideTheMainWindowIsKeptOnTheScreen) {
    // Moves the window so that half of its frame lies past the screen's right and bottom edges.
    // processEvents applies the move before the child form is placed against it.
    MainSample main;
    ASSERT_TRUE(main.createModeless());
    QWidget* window = qt.widgetOf(main);
    const QRect screen = window->screen()->availableGeometry();
    window->move(screen.right() - window->frameGeometry().width() / 2,
                 screen.bottom() - window->frameGeometry().height() / 2);
    QApplication::processEvents();
    NextItemForm form;
    later([&] {
        QWidget* shown = QApplication::activeModalWidget();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(screen.contains(shown->frameGeometry()))
            << shown->frameGeometry().x() << "," << shown->frameGeometry().y() << " size "
            << shown->frameGeometry().width() << "x" << shown->frameGeometry().height() << " in "
            << screen.width() << "x" << screen.height();
        qobject_cast<QDialog*>(shown)->done(0);
    });
    // main is the parent, so the form is placed relative to main's client area.
    form.create(&main);
    main.destroy();
}

// Hovering New puts its hint on the status bar. Help has no hint, so the hint already there stays.
// The canvas lines are drawn before repaintNow, which must call paint at least once. After a 1 ms
// timer and a 50 ms wait, Banner is gone from the form and from the widget tree.
TEST_F(QtForms, MainFormMenuHintsProgressCanvasAndTimer) {
    MainSample main;
    ASSERT_TRUE(main.createModeless());
    auto* window = qobject_cast<QMainWindow*>(qt.widgetOf(main));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Main Sample");

    auto* newItem = window->findChild<QAction*>("MenuItem1000");
    ASSERT_NE(newItem, nullptr);
    EXPECT_TRUE(window->menuBar()->actions().contains(newItem)); // on the bar, no popup
    QMenuBar* bar = window->menuBar();
    auto hover = [bar](QAction* action) { // QTest::mouseMove moves no mouse under offscreen
        QPointF at = bar->actionGeometry(action).center();
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QApplication::processEvents();
    };
    hover(newItem);
    EXPECT_EQ(window->statusBar()->currentMessage(), "Set up a new Quorvane project.");
    hover(bar->actions().at(1)); // no hint there: the last one stays
    EXPECT_EQ(window->statusBar()->currentMessage(), "Set up a new Quorvane project.");
    newItem->trigger();
    EXPECT_EQ(main.newClicks, 1);

    main.control<qvp::ProgressBar>("Progress").setPosition(60);
    EXPECT_EQ(window->findChild<QProgressBar*>("Progress")->value(), 60);

    qvp::Canvas& canvas = main.windowCanvas();
    canvas.setPen({qvp::darkBlue, 2, false});
    canvas.drawLine({20, 150}, {300, 150});
    canvas.drawText({20, 160}, "Expected Score ");
    main.repaintNow();
    EXPECT_GT(main.paints, 0);

    main.bannerTimer.start(1);
    QTest::qWait(50);
    EXPECT_EQ(main.findControl("Banner"), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>("Banner"), nullptr);
    EXPECT_TRUE(qt.saveScreenshot(main, outputPath("main_sample.png")));
    main.destroy();
}

// The first and last rows holding a non-white pixel.
std::pair<int, int> inkRows(const QImage& image) {
    // Both stay -1 when every pixel is white.
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                first = first < 0 ? y : first;
                last = y;
            }
    return {first, last};
}

// Text drawn at (10, 20) starts no higher than row 20 and ends before row 40. A dark red pen must
// not tint it: red equals blue in every pixel of the inked rows.
TEST_F(QtForms, TextHasItsTopLeftCornerAtThePointAndPensDoNotColourIt) {
    auto canvas = qt.createBitmapCanvas({60, 60});
    canvas->setPen({qvp::darkRed, 1, false});
    canvas->setFont("12.MS Sans Serif");
    canvas->drawText({10, 20}, "o");
    const QImage& image = dynamic_cast<const qvp::qt::ImageCanvas&>(*canvas).image();
    auto [first, last] = inkRows(image);
    EXPECT_GE(first, 20);
    EXPECT_LT(last, 20 + 20);
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(qRed(image.pixel(x, y)), qBlue(image.pixel(x, y))) << "coloured text";
}

// The first and last columns holding a non-white pixel.
std::pair<int, int> inkColumns(const QImage& image) {
    // Both stay -1 for an all-white image. A column stops at its first ink, since only which
    // columns hold ink matters.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return {first, last};
}

// A plot lays its texts out one character a character unit, and its settings size the units
// for Courier, whose characters are 0.6 em wide; the face standing in for it is a little
// wider, and wider still once the font engine rounds it to whole pixels.
TEST_F(QtForms, CourierTextsKeepCouriersPitchAndLieWhereTheirAreaSays) {
    struct Case {
        const char* font;
        double pitch; // pixels a character at 96 dots per inch
    };
    const Case cases[] = {
        {"5.Courier", 4.0}, {"8.Courier", 6.4}, {"7.Lucida Console", 5.6}, {"12.Courier New", 9.6}};
    const std::string digits = "0123456789";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        auto canvas = qt.createBitmapCanvas({200, 40});
        canvas->setFont(c.font);
        canvas->drawText({10, 10}, digits);
        const QImage& image = dynamic_cast<const qvp::qt::ImageCanvas&>(*canvas).image();
        ASSERT_EQ(image.logicalDpiX(), 96);
        const auto [first, last] = inkColumns(image);
        EXPECT_GE(first, 10);
        EXPECT_LT(last, 10 + c.pitch * static_cast<double>(digits.size()));
        const auto [top, bottom] = inkRows(image);
        const QRect area =
            qvp::qt::drawnTextArea(image, qvp::qt::fontFor(c.font), {10, 10}, digits);
        EXPECT_LE(area.width(), std::ceil(c.pitch * static_cast<double>(digits.size())));
        EXPECT_TRUE(area.contains(QRect(QPoint(first, top), QPoint(last, bottom))))
            << "ink from " << first << "," << top << " to " << last << "," << bottom
            << " outside the area at " << area.x() << "," << area.y() << " " << area.width() << "x"
            << area.height();
    }
}

// Output goes to a PDF file in place of a real printer; the empty path afterwards ends that. A
// page wider than 4000 dots shows the 600 dpi resolution.
TEST_F(QtForms, PrinterCanvasWritesAPdfThroughTheInstalledPrinter) {
    const std::string path = outputPath("printed.pdf");
    std::filesystem::remove(path);
    qt.usePdfPrinter(path);
    auto printer = qt.createPrinterCanvas();
    auto found = qvp::PrintDialog{}.defaultPrinter();
    ASSERT_TRUE(found);
    ASSERT_TRUE(printer->attach(*found));
    EXPECT_GT(printer->size().width, 4000); // 600 dots per inch
    ASSERT_TRUE(printer->startDocument("Quorvane - exam - Item 1"));
    ASSERT_TRUE(printer->startPage());
    printer->setPen({qvp::black, 2, true});
    printer->drawLine({600, 600}, {3000, 600});
    printer->setFont("5.Courier");
    printer->drawText({600, 700}, "Item 1");
    EXPECT_TRUE(printer->endPage());
    EXPECT_TRUE(printer->endDocument());
    qt.usePdfPrinter("");
    EXPECT_GT(std::filesystem::file_size(path), 500u);
}

// A PDF text string: UTF-16, high byte first, after a byte-order mark, in parentheses, each
// byte that is a parenthesis or a backslash escaped.
std::string pdfTextString(const std::string& utf8) {
    // Each UTF-16 unit is written high byte (row) first, then low byte (cell). A "(" becomes 0x00,
    // a backslash and "(".
    std::string text = "(\xFE\xFF";
    for (const QChar unit : QString::fromUtf8(utf8)) {
        for (const char byte : {static_cast<char>(unit.row()), static_cast<char>(unit.cell())}) {
            if (byte == '(' || byte == ')' || byte == '\\')
                text += '\\';
            text += byte;
        }
    }
    return text + ")";
}

// The job name becomes the printer's document name, which Qt writes as the PDF's title (and
// gives CUPS as the job's title); each document is a file of its own.
TEST_F(QtForms, PrinterCanvasNamesEachDocumentsJob) {
    // The second document goes to a file of its own named path plus ".2.pdf". Each file must carry
    // its own title and not the other's.
    const std::string path = outputPath("named.pdf");
    const std::string files[] = {path, path + ".2.pdf"};
    const std::string names[] = {"Quorvane - exam - Item 1", "Quorvane - exam (2) - Subject 12"};
    for (const std::string& file : files)
        std::filesystem::remove(file);
    qt.usePdfPrinter(path);
    auto printer = qt.createPrinterCanvas();
    auto found = qvp::PrintDialog{}.defaultPrinter();
    ASSERT_TRUE(found);
    ASSERT_TRUE(printer->attach(*found));
    for (const std::string& name : names) {
        ASSERT_TRUE(printer->startDocument(name));
        ASSERT_TRUE(printer->startPage());
        printer->drawText({600, 700}, "Item 1");
        printer->endPage();
        printer->endDocument();
    }
    qt.usePdfPrinter("");
    for (std::size_t d = 0; d < 2; ++d) {
        SCOPED_TRACE(files[d]);
        // readFile comes from the shared test file support and returns the whole PDF as bytes, so
        // the title search is a plain byte search.
        const std::string pdf = readFile(files[d]);
        EXPECT_NE(pdf.find("/Title " + pdfTextString(names[d])), std::string::npos);
        EXPECT_EQ(pdf.find("/Title " + pdfTextString(names[1 - d])), std::string::npos);
    }
}

} // namespace
