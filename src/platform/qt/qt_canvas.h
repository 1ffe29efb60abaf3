#pragma once

#include "platform/canvas.h"

#include <QFont>
#include <QImage>
#include <QPen>
#include <QPrinter>

#include <memory>
#include <string>

class QPainter;

namespace qvp::qt {

// A canvas over an image: the window's client area (the window paints from it) and the
// off-screen bitmap.
class ImageCanvas : public Canvas {
public:
    explicit ImageCanvas(Size size);
    const QImage& image() const { return image_; }
    // Grows the image to at least `size`, keeping what it shows.
    void ensureSize(Size size);

    Size size() const override { return {image_.width(), image_.height()}; }
    void setPen(const Pen& pen) override;
    void setFont(std::string_view description) override;
    void drawLine(Point from, Point to) override;
    void drawText(Point topLeft, std::string_view text) override;
    void fillBackground(const Rect& area) override;
    void copyFrom(const Canvas& source, const Rect& area) override;

private:
    QImage image_;
    QPen pen_;
    QFont font_;
};

// The printer through QPrinter at 600 dots per inch. Drawing outside a page draws nothing.
// A document's job name is the QPrinter's document name: Qt gives it to CUPS as the job's
// title, which a CUPS PDF printer can name its files after, and writes it as a PDF's title.
class QtPrinterCanvas : public PrinterCanvas {
public:
    // An empty `pdfPath` prints to the named printer; otherwise each document becomes a PDF:
    // pdfPath, then pdfPath.2.pdf, pdfPath.3.pdf ...
    explicit QtPrinterCanvas(std::string pdfPath);
    ~QtPrinterCanvas() override;

    Size size() const override;
    void setPen(const Pen& pen) override;
    void setFont(std::string_view description) override;
    void drawLine(Point from, Point to) override;
    void drawText(Point topLeft, std::string_view text) override;
    void fillBackground(const Rect& area) override;
    void copyFrom(const Canvas& source, const Rect& area) override;

    bool attach(const PrinterInfo& printer) override;
    bool isAttached() const override { return printer_ != nullptr; }
    bool startDocument(std::string_view jobName) override;
    bool startPage() override;
    bool endPage() override;
    bool endDocument() override;

private:
    std::string pdfPath_;
    int documents_ = 0;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    bool inDocument_ = false;
    bool pageStarted_ = false;
    bool inPage_ = false;
    QPen pen_;
    QFont font_;
};

// Shared by both canvases: pens, fonts and texts as the program means them.
QPen qtPen(const Pen& pen);
void drawTextAt(QPainter& painter, const QFont& font, Point topLeft, std::string_view text);
// What drawTextAt covers on a device: the text's line, as wide as its characters, and its
// glyphs.
QRect drawnTextArea(const QPaintDevice& device, const QFont& font, Point topLeft,
                    std::string_view text);

} // namespace qvp::qt
