#pragma once

#include "platform/canvas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qvp {

struct DrawOp {
    enum class Kind {
        Pen,
        Font,
        Line,
        Text,
        Fill,
        Copy,
        Attach,
        StartDocument,
        StartPage,
        EndPage,
        EndDocument
    };
    Kind kind = Kind::Line;
    Pen pen{};          // in force (Line, Text, Pen)
    std::string font{}; // in force (Text, Font): the description as given
    Point from{};       // Line; the top-left corner of a Text
    Point to{};         // Line
    std::string text{}; // Text; the printer name for Attach; the job name for StartDocument
    Rect rect{};        // Fill, Copy
    // Copy: what the source showed in the copied area at the time of the copy: its ops from
    // the last one that covered the area (a fill or a copy) on, as the ops before it no longer
    // show there. So a copy keeps one picture, however many were drawn before it.
    std::shared_ptr<const std::vector<DrawOp>> source{};
    Size sourceSize{};
};

std::string describe(const DrawOp& op);
// The ops one a line, the source of each copy after it, indented by two blanks a level.
std::string describePicture(const std::vector<DrawOp>& ops);
// Whether any op draws a line or a text, in the sources of copies too.
bool drawsAnything(const std::vector<DrawOp>& ops);

// What a recording canvas has been asked to draw, in order.
class Recording {
public:
    explicit Recording(Size size) : size_(size) {}
    Size size() const { return size_; }
    const std::vector<DrawOp>& ops() const { return ops_; }
    std::vector<DrawOp> ops(DrawOp::Kind kind) const;
    std::vector<DrawOp> lines() const { return ops(DrawOp::Kind::Line); }
    std::vector<DrawOp> texts() const { return ops(DrawOp::Kind::Text); }
    // Printer: the ops between the n-th StartPage (0-based) and its EndPage.
    std::vector<DrawOp> page(int index) const;
    int pageCount() const { return static_cast<int>(ops(DrawOp::Kind::StartPage).size()); }
    // Printer: the job name of each document, in the order they were started.
    std::vector<std::string> jobNames() const;
    void clear() { ops_.clear(); }
    std::string describe() const; // one op a line

    void add(DrawOp op);
    // Told of every op recorded, after it is recorded.
    void setObserver(std::function<void(const DrawOp&)> observer) {
        observer_ = std::move(observer);
    }

    // The drawing calls of a canvas. With keep false the pen and font in force still change
    // but nothing is recorded, as on a printer outside its document.
    void drawPen(const Pen& newPen, bool keep = true);
    void drawFont(std::string_view description, bool keep = true);
    void drawLine(Point from, Point to, bool keep = true);
    void drawText(Point topLeft, std::string_view text, bool keep = true);
    void fill(const Rect& area, bool keep = true);
    void copy(const Canvas& source, const Rect& area, bool keep = true);

    Pen pen{};
    std::string font = "8.MS Sans Serif";

private:
    Size size_;
    std::vector<DrawOp> ops_;
    std::function<void(const DrawOp&)> observer_;
};

class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(Size size) : recording_(std::make_shared<Recording>(size)) {}
    Recording& recording() { return *recording_; }
    const Recording& recording() const { return *recording_; }
    std::shared_ptr<const Recording> shared() const { return recording_; }

    Size size() const override { return recording_->size(); }
    void setPen(const Pen& pen) override;
    void setFont(std::string_view description) override;
    void drawLine(Point from, Point to) override;
    void drawText(Point topLeft, std::string_view text) override;
    void fillBackground(const Rect& area) override;
    void copyFrom(const Canvas& source, const Rect& area) override;

private:
    std::shared_ptr<Recording> recording_;
};

// Records only between attach and the end of a document, as a printer draws only then.
// Its size is a Letter page at 600 dots per inch.
class RecordingPrinterCanvas : public PrinterCanvas {
public:
    RecordingPrinterCanvas() : recording_(std::make_shared<Recording>(Size{5100, 6600})) {}
    Recording& recording() { return *recording_; }
    const Recording& recording() const { return *recording_; }
    std::shared_ptr<const Recording> shared() const { return recording_; }

    Size size() const override { return recording_->size(); }
    void setPen(const Pen& pen) override;
    void setFont(std::string_view description) override;
    void drawLine(Point from, Point to) override;
    void drawText(Point topLeft, std::string_view text) override;
    void fillBackground(const Rect& area) override;
    void copyFrom(const Canvas& source, const Rect& area) override;

    bool attach(const PrinterInfo& printer) override;
    bool isAttached() const override { return attached_; }
    bool startDocument(std::string_view jobName) override;
    bool startPage() override;
    bool endPage() override;
    bool endDocument() override;

private:
    bool drawing() const { return attached_ && inPage_; }
    std::shared_ptr<Recording> recording_;
    bool attached_ = false;
    bool inPage_ = false;
};

// The recording behind a canvas made by the scripted platform; throws std::logic_error for
// any other canvas.
const Recording& recordingOf(const Canvas& canvas);

} // namespace qvp
