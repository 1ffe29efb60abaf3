/*
 * Draws the program's canvases with Qt: ImageCanvas paints into a white QImage that grows but
 * never shrinks, and QtPrinterCanvas paints onto a QPrinter's pages, either to a named printer or
 * into numbered PDF files. A printer canvas needs the order attach, startDocument, then startPage
 * and endPage for each page, then endDocument. Drawing outside a page is ignored. Both canvases
 * share qtPen and drawTextAt, so lines and texts come out alike on screen and paper.
 */
#include "platform/qt/qt_canvas.h"

#include "platform/qt/text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinterInfo>

namespace qvp::qt {
namespace {

QColor qtColour(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// Qt anchors a point at the baseline; a rectangle's top-left corner is the text's.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;

// With TextDontClip the 1×1 rectangle only fixes where the text starts; the text runs past it.
QRect anchor(Point topLeft) {
    return {topLeft.x, topLeft.y, 1, 1};
}

// Lines stay hard-edged pixel for pixel, while texts are smoothed.
void prepare(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

} // namespace

QPen qtPen(const Pen& pen) {
    QPen result(qtColour(pen.colour), pen.width, pen.dashed ? Qt::DashLine : Qt::SolidLine);
    // Qt's default square cap would stretch each end by half the pen width; a flat cap stops at
    // the end points.
    result.setCapStyle(Qt::FlatCap);
    return result;
}

void drawTextAt(QPainter& painter, const QFont& font, Point topLeft, std::string_view text) {
    // Both drawing and drawnTextArea fit the font to the painter's own device, so what is measured
    // matches what is drawn.
    painter.setFont(fontOnDevice(font, *painter.device()));
    painter.setPen(Qt::black); // pens do not colour texts
    // The text leaves the pixels between its glyphs as they were.
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(anchor(topLeft), textFlags, toQString(text));
}

QRect drawnTextArea(const QPaintDevice& device, const QFont& font, Point topLeft,
                    std::string_view text) {
    const QFontMetrics metrics(fontOnDevice(font, device), &device);
    const QString shown = toQString(text);
    // The line box has the font's full height and the text's advance width, starting at the
    // top-left corner.
    const QRect line = metrics.boundingRect(anchor(topLeft), textFlags, shown);
    // The glyph box is measured from a baseline at the origin; shifting it down by the ascent puts
    // it on the real baseline. Taking the union adds whatever overhangs the line, such as an
    // italic tail.
    const QRect glyphs =
        metrics.boundingRect(shown).translated(line.left(), line.top() + metrics.ascent());
    return line.united(glyphs);
}

// A zero or negative size still makes a 1×1 image, because a QImage without any pixels cannot be
// painted on.
ImageCanvas::ImageCanvas(Size size)
    : image_(std::max(size.width, 1), std::max(size.height, 1), QImage::Format_RGB32),
      pen_(qtPen(Pen{})), font_(fontFor("8.MS Sans Serif")) {
    image_.fill(Qt::white);
}

// Each side only grows. For example, 100×50 asked for 80×70 becomes 100×70. The old pixels stay at
// the origin and the new strip is white.
void ImageCanvas::ensureSize(Size size) {
    if (size.width <= image_.width() && size.height <= image_.height())
        return;
    QImage grown(std::max(size.width, image_.width()), std::max(size.height, image_.height()),
                 QImage::Format_RGB32);
    grown.fill(Qt::white);
    QPainter painter(&grown);
    painter.drawImage(0, 0, image_);
    // Painting has to end before the painter's target image is moved into image_.
    painter.end();
    image_ = std::move(grown);
}

void ImageCanvas::setPen(const Pen& pen) {
    pen_ = qtPen(pen);
}

void ImageCanvas::setFont(std::string_view description) {
    font_ = fontFor(description);
}

void ImageCanvas::drawLine(Point from, Point to) {
    // Each call opens and closes its own painter, so no painter stays active on the image between
    // calls, for example while ensureSize replaces it.
    QPainter painter(&image_);
    prepare(painter);
    painter.setPen(pen_);
    painter.drawLine(from.x, from.y, to.x, to.y);
}

void ImageCanvas::drawText(Point topLeft, std::string_view text) {
    QPainter painter(&image_);
    prepare(painter);
    drawTextAt(painter, font_, topLeft, text);
}

void ImageCanvas::fillBackground(const Rect& area) {
    QPainter painter(&image_);
    // The area is painted white whatever pen is set.
    painter.fillRect(area.x, area.y, area.width, area.height, Qt::white);
}

void ImageCanvas::copyFrom(const Canvas& source, const Rect& area) {
    // Copying works only from another ImageCanvas; from itself or from any other kind of canvas
    // nothing happens.
    const auto* from = dynamic_cast<const ImageCanvas*>(&source);
    if (!from || from == this)
        return;
    QPainter painter(&image_);
    // The source pixels replace the target's rather than blending with them. The area has the same
    // coordinates in both images.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(area.x, area.y), from->image_,
                      QRect(area.x, area.y, area.width, area.height));
}

QtPrinterCanvas::QtPrinterCanvas(std::string pdfPath)
    : pdfPath_(std::move(pdfPath)), pen_(qtPen(Pen{})), font_(fontFor("5.Courier")) {}

QtPrinterCanvas::~QtPrinterCanvas() {
    // Ends a painter that is still open because endDocument was never called.
    if (painter_ && painter_->isActive())
        painter_->end();
}

// Zero until a printer is attached; otherwise the page's printable area in device pixels at the
// printer's resolution.
Size QtPrinterCanvas::size() const {
    if (!printer_)
        return {};
    QRect page = printer_->pageLayout().paintRectPixels(printer_->resolution());
    return {page.width(), page.height()};
}

void QtPrinterCanvas::setPen(const Pen& pen) {
    pen_ = qtPen(pen);
}

void QtPrinterCanvas::setFont(std::string_view description) {
    font_ = fontFor(description);
}

void QtPrinterCanvas::drawLine(Point from, Point to) {
    if (!inPage_)
        return;
    painter_->setPen(pen_);
    painter_->drawLine(from.x, from.y, to.x, to.y);
}

void QtPrinterCanvas::drawText(Point topLeft, std::string_view text) {
    if (inPage_)
        drawTextAt(*painter_, font_, topLeft, text);
}

void QtPrinterCanvas::fillBackground(const Rect& area) {
    if (inPage_)
        painter_->fillRect(area.x, area.y, area.width, area.height, Qt::white);
}

void QtPrinterCanvas::copyFrom(const Canvas& source, const Rect& area) {
    const auto* from = dynamic_cast<const ImageCanvas*>(&source);
    if (inPage_ && from)
        painter_->drawImage(QPoint(area.x, area.y), from->image(),
                            QRect(area.x, area.y, area.width, area.height));
}

bool QtPrinterCanvas::attach(const PrinterInfo& printer) {
    // An unknown printer name returns false and leaves any printer attached before in place.
    if (pdfPath_.empty()) {
        QPrinterInfo info = QPrinterInfo::printerInfo(toQString(printer.name));
        if (info.isNull())
            return false;
        printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else {
        // With a PDF path, the name in `printer` plays no part.
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
    }
    // Both kinds of output are set to 600 dots per inch, whatever resolution Qt first chose.
    printer_->setResolution(600);
    return true;
}

bool QtPrinterCanvas::startDocument(std::string_view jobName) {
    if (!printer_ || inDocument_)
        return false;
    printer_->setDocName(QString::fromUtf8(jobName.data(), static_cast<qsizetype>(jobName.size())));
    if (!pdfPath_.empty()) {
        // The first document is written to pdfPath as given. For example, with out.pdf the second
        // is out.pdf.2.pdf and the third out.pdf.3.pdf.
        ++documents_;
        std::string name = pdfPath_;
        if (documents_ > 1)
            name += "." + std::to_string(documents_) + ".pdf";
        printer_->setOutputFileName(toQFileName(name));
    }
    inDocument_ = true;
    // The next startPage then opens a new painter, which begins this document's output.
    pageStarted_ = false;
    return true;
}

bool QtPrinterCanvas::startPage() {
    if (!inDocument_ || inPage_)
        return false;
    // The first page begins with QPainter::begin, which starts the job and its first page; each
    // later page needs newPage.
    if (!pageStarted_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(printer_.get())) {
            // Dropping the failed painter keeps endDocument from ending one that never began.
            painter_.reset();
            return false;
        }
        painter_->setRenderHint(QPainter::Antialiasing, false);
        pageStarted_ = true;
    } else if (!printer_->newPage()) {
        return false;
    }
    inPage_ = true;
    return true;
}

bool QtPrinterCanvas::endPage() {
    if (!inPage_)
        return false;
    // Only the drawing window closes here; the next newPage or the painter's end puts the page
    // out.
    inPage_ = false;
    return true;
}

bool QtPrinterCanvas::endDocument() {
    if (!inDocument_)
        return false;
    inDocument_ = false;
    inPage_ = false;
    // Ending the painter finishes the job or writes the PDF. A document without pages has no
    // painter and puts nothing out.
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    return true;
}

} // namespace qvp::qt
