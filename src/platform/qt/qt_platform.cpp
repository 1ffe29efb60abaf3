#include "platform/qt/qt_platform.h"

#include "platform/form.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_form.h"
#include "platform/qt/text.h"
#include "platform/timer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <filesystem>

#include <clocale>
#include <cstdlib>
#include <map>

namespace qvp::qt {

class QtPlatformImpl {
public:
    std::unique_ptr<QApplication> application;
    std::map<const Form*, std::unique_ptr<QtFormPeer>> shown;
    std::vector<std::unique_ptr<QtFormPeer>> closing; // closed windows, deleted after their events
    QObject context;                                  // queued work dies with the platform
    std::map<Timer*, std::unique_ptr<QTimer>> timers;
    std::string pdfPath;
    bool quitRequested = false;

    QWidget* windowOf(const Form* form) const {
        auto it = shown.find(form);
        return it == shown.end() ? nullptr : it->second->window();
    }
};

namespace {

// How long a screenshot waits for a window just shown to reach the screen.
constexpr int exposureWaitMs = 5000;

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

MessageResult fromQtButton(int button, MessageButtons offered) {
    switch (button) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Retry:
        return MessageResult::Retry;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    case QMessageBox::Cancel:
        return MessageResult::Cancel;
    default: // closed by its title bar: the box's escape answer
        return offered == MessageButtons::Ok      ? MessageResult::Ok
               : offered == MessageButtons::YesNo ? MessageResult::No
                                                  : MessageResult::Cancel;
    }
}

QString filterText(const FileFilter& filter) {
    QString description = toQString(filter.description);
    if (description.contains('('))
        return description;
    return description + " (" + toQString(filter.pattern) + ")";
}

bool hasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// The widest box QMessageBox makes on a screen of that width: the whole screen up to 1024
// pixels, else 480 pixels less, at most 1000. A label wider than the box is cut at its edge.
int widestMessageBox(int screenWidth) {
    return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
}

// How wide a line stands as a label lays it out.
int lineWidth(const QFontMetrics& metrics, const QString& line) {
    return metrics
        .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                      Qt::AlignLeft | Qt::TextExpandTabs, line)
        .width();
}

// The text's lines as they stand within `room` pixels: a line that fits stays whole, a longer
// one is broken where Qt breaks lines (after a blank, a hyphen or a slash), and a word wider
// than the room where the room ends.
QStringList linesWithin(const QString& text, const QFont& font, int room) {
    const QFontMetrics metrics(font);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (const QString& line : text.split('\n')) {
        if (lineWidth(metrics, line) <= room) {
            lines << line;
            continue;
        }
        QTextLayout layout(line, font);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
            piece.setLineWidth(room);
            QString shown = line.mid(piece.textStart(), piece.textLength());
            // The blanks a line is broken at are not shown at its end.
            while (shown.endsWith(' '))
                shown.chop(1);
            lines << shown;
        }
        layout.endLayout();
    }
    return lines;
}

// The texts keep their own line ends, laid out for narrower fonts than the mapped ones: the
// label is made as wide as the widest line, as far as the box can be wide, so that its word
// wrap does not break those lines again. A line wider than the box is broken here: the label
// would run past the box's edge and be cut there.
void fitLines(QMessageBox& box, QWidget* owner) {
    QLabel* label = nullptr;
    for (QLabel* candidate : box.findChildren<QLabel*>())
        if (candidate->text() == box.text())
            label = candidate;
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!label || !box.layout() || !screen)
        return;
    const int widest = widestMessageBox(screen->availableGeometry().width());
    // The room is what the box leaves its label beside the icon, the margins and the spacing.
    label->setMinimumWidth(widest);
    box.layout()->activate();
    const int room = widest - (box.layout()->totalMinimumSize().width() - widest);
    const QStringList lines = linesWithin(box.text(), label->font(), room);
    const QFontMetrics metrics(label->font());
    int shownWidth = 0;
    for (const QString& line : lines)
        shownWidth = std::max(shownWidth, lineWidth(metrics, line));
    box.setText(lines.join('\n'));
    label->setMinimumWidth(std::min(shownWidth, room));
}

} // namespace

std::unique_ptr<QtPlatform> QtPlatform::create(int& argc, char** argv, std::string& error) {
    if (!QApplication::instance() && !hasDisplay()) {
        error = "No display found (DISPLAY and WAYLAND_DISPLAY are not set). Start the program "
                "on a desktop, or without one under a virtual display: xvfb-run ./run";
        return nullptr;
    }
    auto impl = std::make_unique<QtPlatformImpl>();
    if (!QApplication::instance())
        impl->application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // QApplication takes the process locale from the environment; numbers stay "C".
    std::setlocale(LC_NUMERIC, "C");
    return std::unique_ptr<QtPlatform>(new QtPlatform(std::move(impl)));
}

QtPlatform::QtPlatform(std::unique_ptr<QtPlatformImpl> impl) : impl_(std::move(impl)) {}

QtPlatform::~QtPlatform() {
    impl_->timers.clear();
    for (auto& [form, peer] : impl_->shown)
        peer->detach();
    impl_->shown.clear();
    impl_->closing.clear();
}

void QtPlatform::usePdfPrinter(std::string path) {
    impl_->pdfPath = std::move(path);
}

QWidget* QtPlatform::widgetOf(const Form& form) const {
    return impl_->windowOf(&form);
}

// Read back from the window system, not painted afresh: a picture the window was never asked to
// show again is not in it. A window just shown is on the screen once the window system has
// exposed it, which its first paint follows.
bool QtPlatform::saveScreenshot(const Form& form, const std::string& path) const {
    QWidget* window = impl_->windowOf(&form);
    if (!window || !window->screen() || !window->windowHandle())
        return false;
    const QDeadlineTimer deadline(exposureWaitMs);
    while (!window->windowHandle()->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QPixmap shown = window->screen()->grabWindow(window->winId());
    return !shown.isNull() && shown.save(toQFileName(path), "PNG");
}

void QtPlatform::runModal(Form& form) {
    auto peer = std::make_unique<QtFormPeer>(form, impl_->windowOf(form.parent()), false);
    QDialog* dialog = peer->dialog();
    impl_->shown[&form] = std::move(peer);
    struct Forget {
        QtPlatformImpl& impl;
        const Form& form;
        ~Forget() {
            impl.shown.at(&form)->detach();
            impl.shown.erase(&form);
        }
    } forget{*impl_, form};
    if (!form.endRequested())
        dialog->exec();
}

void QtPlatform::showModeless(Form& form) {
    auto peer = std::make_unique<QtFormPeer>(form, nullptr, true);
    QWidget* window = peer->window();
    impl_->shown[&form] = std::move(peer);
    window->show();
    if (auto* client = window->findChild<QWidget*>("ClientArea"))
        client->setFocus();
}

void QtPlatform::closeModeless(Form& form) {
    auto it = impl_->shown.find(&form);
    if (it == impl_->shown.end())
        return;
    // The close may come from one of the window's own handlers: delete it once they are done.
    it->second->detach();
    it->second->window()->hide();
    impl_->closing.push_back(std::move(it->second));
    impl_->shown.erase(it);
    QTimer::singleShot(0, &impl_->context, [impl = impl_.get()] { impl->closing.clear(); });
}

void QtPlatform::runMessageLoop() {
    if (impl_->quitRequested) {
        impl_->quitRequested = false;
        return;
    }
    QApplication::exec();
    impl_->quitRequested = false;
}

void QtPlatform::quitMessageLoop() {
    impl_->quitRequested = true;
    QCoreApplication::quit();
}

MessageResult QtPlatform::showMessage(const MessageBox& box, const Form* owner) {
    QWidget* ownerWindow = impl_->windowOf(owner);
    QMessageBox dialog(qtIcon(box.icon), toQMessageText(box.caption), QString(),
                       qtButtons(box.buttons), ownerWindow);
    dialog.setObjectName("MessageBox");
    // A path may hold what would read as markup.
    dialog.setTextFormat(Qt::PlainText);
    dialog.setText(toQMessageText(box.text));
    // A box is a window of its own and inherits no font: it takes its owner's form font.
    dialog.setFont(fontFor(owner ? owner->resource().font : FormResource{}.font));
    fitLines(dialog, ownerWindow);
    return fromQtButton(dialog.exec(), box.buttons);
}

std::optional<std::string> QtPlatform::runFileDialog(const FileDialog& dialog,
                                                     const std::string& proposedName,
                                                     const Form* owner) {
    QFileDialog files(impl_->windowOf(owner), toQString(dialog.title));
    files.setObjectName("FileDialog");
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(dialog.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    files.setLabelText(QFileDialog::Accept, toQString(dialog.okCaption));
    QStringList filters;
    for (const auto& filter : dialog.filters)
        filters << filterText(filter);
    if (!filters.isEmpty())
        files.setNameFilters(filters);
    const std::string folder = dialog.startFolder(proposedName);
    files.setDirectory(toQFileName(folder));
    // A name whose folder is not there is proposed by its file name in the folder shown.
    if (!proposedName.empty())
        files.selectFile(
            toQFileName(std::filesystem::path(proposedName).parent_path() == folder
                            ? proposedName
                            : std::filesystem::path(proposedName).filename().string()));
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
        return std::nullopt;
    return fromQFileName(files.selectedFiles().front());
}

std::optional<PrinterInfo> QtPlatform::defaultPrinter() {
    if (!impl_->pdfPath.empty())
        return PrinterInfo{"PDF file " + impl_->pdfPath};
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return std::nullopt;
    return PrinterInfo{fromQString(info.printerName())};
}

std::unique_ptr<Canvas> QtPlatform::createBitmapCanvas(Size size) {
    return std::make_unique<ImageCanvas>(size);
}

std::unique_ptr<PrinterCanvas> QtPlatform::createPrinterCanvas() {
    return std::make_unique<QtPrinterCanvas>(impl_->pdfPath);
}

void QtPlatform::timerStarted(Timer& timer) {
    auto qtTimer = std::make_unique<QTimer>();
    qtTimer->setInterval(timer.periodMs());
    QObject::connect(qtTimer.get(), &QTimer::timeout, [&timer] { timer.tick(); });
    qtTimer->start();
    impl_->timers[&timer] = std::move(qtTimer);
}

void QtPlatform::timerStopped(Timer& timer) {
    auto it = impl_->timers.find(&timer);
    if (it == impl_->timers.end())
        return;
    // A timer may stop itself from its own tick.
    it->second->stop();
    it->second.release()->deleteLater();
    impl_->timers.erase(it);
}

} // namespace qvp::qt
