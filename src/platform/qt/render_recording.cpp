#include "platform/qt/render_recording.h"

#include "platform/qt/qt_canvas.h"
#include "platform/qt/text.h"

#include <QApplication>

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

} // namespace

bool renderRecordingToPng(const Recording& recording, const std::string& path, std::string& error) {
    // Text needs an application object, even on an image.
    static int argc = 1;
    static char name[] = "quorvane-render";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Kept to the end of the process: destroying it among the statics would crash.
        new QApplication(argc, argv);
    }
    qt::ImageCanvas canvas(recording.size());
    replay(recording.ops(), canvas);
    if (!canvas.image().save(qt::toQFileName(path), "PNG")) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace qvp
