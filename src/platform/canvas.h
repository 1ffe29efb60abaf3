#pragma once

#include "platform/types.h"

#include <string>
#include <string_view>

namespace qvp {

// A drawing surface in device units, y growing downward: the window's client area in pixels,
// an off-screen bitmap, or a printer page (600 dots per inch). Nothing is clipped.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual Size size() const = 0;
    virtual void setPen(const Pen& pen) = 0;
    // A description such as "5.Courier"; see FontDescription. The point size is converted at
    // the canvas's own resolution.
    virtual void setFont(std::string_view description) = 0;
    virtual void drawLine(Point from, Point to) = 0;
    // The text's top-left corner at the point, black, transparent background, current font.
    virtual void drawText(Point topLeft, std::string_view text) = 0;
    // Fills with the background colour, white.
    virtual void fillBackground(const Rect& area) = 0;
    // Source copy of the area of `source` to the same place on this canvas.
    virtual void copyFrom(const Canvas& source, const Rect& area) = 0;

    void moveTo(Point point) { current_ = point; }
    void lineTo(Point point) {
        drawLine(current_, point);
        current_ = point;
    }

private:
    Point current_;
};

struct PrinterInfo {
    std::string name{};
    friend bool operator==(const PrinterInfo&, const PrinterInfo&) = default;
};

// Drawing before attach, or outside a page, draws nothing.
class PrinterCanvas : public Canvas {
public:
    virtual bool attach(const PrinterInfo& printer) = 0;
    virtual bool isAttached() const = 0;
    // `jobName`, UTF-8, names the job in the print queue, and the file a PDF printer writes
    // for it, where the printer names files after their jobs.
    virtual bool startDocument(std::string_view jobName) = 0;
    virtual bool startPage() = 0;
    virtual bool endPage() = 0;
    virtual bool endDocument() = 0;
};

} // namespace qvp
