#include "platform/qt/render_recording.h"

#include "platform/qt/qt_canvas.h"
#include "platform/qt/text.h"

#include <QApplication>
#include <QPrinter>

#include <cstdlib>

namespace qvp {
namespace {

void replay(const std::vector<DrawOp>& ops, qt::ImageCanvas& canvas) {
    for (const auto& op : ops) {
        switch (op.kind) {
        case DrawOp::Kind::Pen:
            canvas.setPen(op.pen);
            break;
        case DrawOp::Kind::Font:
            canvas.setFont(op.font);
            break;
        case DrawOp::Kind::Line:
            canvas.setPen(op.pen);
            canvas.drawLine(op.from, op.to);
            break;
        case DrawOp::Kind::Text:
            canvas.setFont(op.font);
            canvas.drawText(op.from, op.text);
            break;
        case DrawOp::Kind::Fill:
            canvas.fillBackground(op.rect);
            break;
        case DrawOp::Kind::Copy:
            if (op.source) {
                qt::ImageCanvas source(op.sourceSize);
                replay(*op.source, source);
                canvas.copyFrom(source, op.rect);
            }
            break;
        default: // printer document and page marks draw nothing
            break;
        }
    }
}

// Text needs an application object, even on an image.
void makeApplication() {
    static int argc = 1;
    static char name[] = "quorvane-render";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Kept to the end of the process: destroying it among the statics would crash.
        new QApplication(argc, argv);
    }
}

} // namespace

Rect drawnTextArea(const DrawOp& text, TextSurface surface) {
    makeApplication();
    // The devices the canvases draw on: an image as the window's, a printer as the printer
    // canvas sets it up. Kept for the process, as the application is.
    static const QImage* window = new QImage(1, 1, QImage::Format_RGB32);
    static const QPrinter* printer = [] {
        auto* made = new QPrinter(QPrinter::HighResolution);
        made->setOutputFormat(QPrinter::PdfFormat);
        made->setResolution(600);
        return made;
    }();
    const QPaintDevice& device =
        surface == TextSurface::window ? static_cast<const QPaintDevice&>(*window) : *printer;
    const QRect area = qt::drawnTextArea(device, qt::fontFor(text.font), text.from, text.text);
    return {area.x(), area.y(), area.width(), area.height()};
}

bool renderRecordingToPng(const Recording& recording, const std::string& path, std::string& error) {
    makeApplication();
    qt::ImageCanvas canvas(recording.size());
    replay(recording.ops(), canvas);
    if (!canvas.image().save(qt::toQFileName(path), "PNG")) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace qvp
