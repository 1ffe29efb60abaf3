/*
 * Records what a canvas is asked to draw as a list of DrawOp values, and writes such lists out as
 * text. RecordingCanvas and RecordingPrinterCanvas hand each drawing call on to a shared
 * Recording, which keeps the pen and font in force, appends the op and then tells its observer. A
 * copy stores the ops of its source that still show in the copied area, so describePicture and
 * drawsAnything recurse into those sources. The printer canvas lets ops be kept only while it is
 * attached and inside a page; the document and page calls themselves are recorded whenever they
 * succeed.
 */
#include "platform/scripted/recording.h"

#include <sstream>
#include <stdexcept>

namespace qvp {
namespace {

std::string describePen(const Pen& pen) {
    std::ostringstream out;
    out << "rgb(" << int(pen.colour.red) << "," << int(pen.colour.green) << ","
        << int(pen.colour.blue) << ") width " << pen.width << (pen.dashed ? " dashed" : " solid");
    return out.str();
}

std::string describeRect(const Rect& rect) {
    std::ostringstream out;
    out << "(" << rect.x << "," << rect.y << ") " << rect.width << "x" << rect.height;
    return out.str();
}

// The right and bottom edges are summed in long long, so that x + width cannot overflow int even
// for the largest sizes.
bool covers(const Rect& outer, const Rect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y &&
           static_cast<long long>(outer.x) + outer.width >=
               static_cast<long long>(inner.x) + inner.width &&
           static_cast<long long>(outer.y) + outer.height >=
               static_cast<long long>(inner.y) + inner.height;
}

// The ops that still show in the area: from the last fill or copy that covered it.
std::vector<DrawOp> showing(const std::vector<DrawOp>& ops, const Rect& area) {
    // The scan runs backwards and stops on the newest fill or copy that covers the whole area;
    // that op is kept too. When none covers it, first ends on the first op and the whole list is
    // kept.
    auto first = ops.end();
    while (first != ops.begin()) {
        --first;
        if ((first->kind == DrawOp::Kind::Fill || first->kind == DrawOp::Kind::Copy) &&
            covers(first->rect, area))
            break;
    }
    return {first, ops.end()};
}

DrawOp copyOp(const Canvas& source, const Rect& area) {
    const Recording& from = recordingOf(source);
    DrawOp op{.kind = DrawOp::Kind::Copy};
    op.rect = area;
    // The ops are copied when the copy is made, so later drawing on the source leaves this op
    // unchanged; copies of the DrawOp share the one list.
    op.source = std::make_shared<const std::vector<DrawOp>>(showing(from.ops(), area));
    op.sourceSize = from.size();
    return op;
}

} // namespace

std::string describe(const DrawOp& op) {
    std::ostringstream out;
    switch (op.kind) {
    case DrawOp::Kind::Pen:
        out << "pen " << describePen(op.pen);
        break;
    case DrawOp::Kind::Font:
        out << "font \"" << op.font << "\"";
        break;
    case DrawOp::Kind::Line:
        out << "line (" << op.from.x << "," << op.from.y << ")-(" << op.to.x << "," << op.to.y
            << ") " << describePen(op.pen);
        break;
    case DrawOp::Kind::Text:
        out << "text (" << op.from.x << "," << op.from.y << ") \"" << op.text << "\" font \""
            << op.font << "\"";
        break;
    case DrawOp::Kind::Fill:
        out << "fill " << describeRect(op.rect);
        break;
    case DrawOp::Kind::Copy:
        // The count is of the source's own ops, not those nested in its copies; describePicture
        // lists them instead.
        out << "copy " << describeRect(op.rect) << " from a canvas of " << op.sourceSize.width
            << "x" << op.sourceSize.height << " (" << (op.source ? op.source->size() : 0)
            << " ops)";
        break;
    case DrawOp::Kind::Attach:
        out << "attach \"" << op.text << "\"";
        break;
    case DrawOp::Kind::StartDocument:
        // The job name is left out: a picture of a document shows what it draws.
        out << "start document";
        break;
    case DrawOp::Kind::StartPage:
        out << "start page";
        break;
    case DrawOp::Kind::EndPage:
        out << "end page";
        break;
    case DrawOp::Kind::EndDocument:
        out << "end document";
        break;
    }
    return out.str();
}

namespace {

void describeInto(const std::vector<DrawOp>& ops, const std::string& indent, std::string& text) {
    for (const auto& op : ops) {
        // A copy is written here instead of through describe so that its source ops follow it,
        // indented one level deeper for each level of copies.
        if (op.kind == DrawOp::Kind::Copy) {
            text += indent + "copy " + describeRect(op.rect) + " from a canvas of " +
                    std::to_string(op.sourceSize.width) + "x" +
                    std::to_string(op.sourceSize.height) + ":\n";
            if (op.source)
                describeInto(*op.source, indent + "  ", text);
        } else {
            text += indent + describe(op) + "\n";
        }
    }
}

} // namespace

std::string describePicture(const std::vector<DrawOp>& ops) {
    std::string text;
    describeInto(ops, "", text);
    return text;
}

bool drawsAnything(const std::vector<DrawOp>& ops) {
    for (const auto& op : ops) {
        if (op.kind == DrawOp::Kind::Line || op.kind == DrawOp::Kind::Text)
            return true;
        // Lines or texts inside a copy's source count as drawing, at any depth of nested copies.
        if (op.kind == DrawOp::Kind::Copy && op.source && drawsAnything(*op.source))
            return true;
    }
    return false;
}

void Recording::add(DrawOp op) {
    ops_.push_back(std::move(op));
    // The observer runs after the op is stored, so the op it gets is the one in ops_.
    if (observer_)
        observer_(ops_.back());
}

std::vector<DrawOp> Recording::ops(DrawOp::Kind kind) const {
    std::vector<DrawOp> found;
    for (const auto& op : ops_)
        if (op.kind == kind)
            found.push_back(op);
    return found;
}

std::vector<DrawOp> Recording::page(int index) const {
    std::vector<DrawOp> found;
    // Pages counts from -1 so that the first StartPage is page 0. Asked for page 1, the ops after
    // the second StartPage up to its EndPage are returned; ops between an EndPage and the next
    // StartPage belong to no page.
    int pages = -1;
    bool inPage = false;
    for (const auto& op : ops_) {
        if (op.kind == DrawOp::Kind::StartPage) {
            ++pages;
            inPage = pages == index;
        } else if (op.kind == DrawOp::Kind::EndPage) {
            inPage = false;
        } else if (inPage) {
            found.push_back(op);
        }
    }
    return found;
}

std::vector<std::string> Recording::jobNames() const {
    std::vector<std::string> names;
    for (const auto& op : ops(DrawOp::Kind::StartDocument))
        names.push_back(op.text);
    return names;
}

std::string Recording::describe() const {
    std::string text;
    for (const auto& op : ops_)
        text += qvp::describe(op) + "\n";
    return text;
}

void Recording::drawPen(const Pen& newPen, bool keep) {
    // The pen changes whether or not the op is kept, so a later kept line or text draws with it.
    pen = newPen;
    if (keep)
        add({.kind = DrawOp::Kind::Pen, .pen = pen});
}

void Recording::drawFont(std::string_view description, bool keep) {
    font = std::string(description);
    if (keep)
        add({.kind = DrawOp::Kind::Font, .font = font});
}

void Recording::drawLine(Point from, Point to, bool keep) {
    if (keep)
        add({.kind = DrawOp::Kind::Line, .pen = pen, .from = from, .to = to});
}

void Recording::drawText(Point topLeft, std::string_view text, bool keep) {
    if (keep)
        add({.kind = DrawOp::Kind::Text,
             .pen = pen,
             .font = font,
             .from = topLeft,
             .text = std::string(text)});
}

void Recording::fill(const Rect& area, bool keep) {
    if (keep)
        add({.kind = DrawOp::Kind::Fill, .rect = area});
}

void Recording::copy(const Canvas& source, const Rect& area, bool keep) {
    // copyOp, and with it recordingOf on the source, runs only when the op is kept, so a copy that
    // is not kept never throws for a canvas of another kind.
    if (keep)
        add(copyOp(source, area));
}

void RecordingCanvas::setPen(const Pen& pen) {
    recording_->drawPen(pen);
}

void RecordingCanvas::setFont(std::string_view description) {
    recording_->drawFont(description);
}

void RecordingCanvas::drawLine(Point from, Point to) {
    recording_->drawLine(from, to);
}

void RecordingCanvas::drawText(Point topLeft, std::string_view text) {
    recording_->drawText(topLeft, text);
}

void RecordingCanvas::fillBackground(const Rect& area) {
    recording_->fill(area);
}

void RecordingCanvas::copyFrom(const Canvas& source, const Rect& area) {
    recording_->copy(source, area);
}

void RecordingPrinterCanvas::setPen(const Pen& pen) {
    recording_->drawPen(pen, drawing());
}

void RecordingPrinterCanvas::setFont(std::string_view description) {
    recording_->drawFont(description, drawing());
}

void RecordingPrinterCanvas::drawLine(Point from, Point to) {
    recording_->drawLine(from, to, drawing());
}

void RecordingPrinterCanvas::drawText(Point topLeft, std::string_view text) {
    recording_->drawText(topLeft, text, drawing());
}

void RecordingPrinterCanvas::fillBackground(const Rect& area) {
    recording_->fill(area, drawing());
}

void RecordingPrinterCanvas::copyFrom(const Canvas& source, const Rect& area) {
    recording_->copy(source, area, drawing());
}

// Attaching always succeeds and is recorded, whether or not a document or page is open.
bool RecordingPrinterCanvas::attach(const PrinterInfo& printer) {
    attached_ = true;
    recording_->add({.kind = DrawOp::Kind::Attach, .text = printer.name});
    return true;
}

bool RecordingPrinterCanvas::startDocument(std::string_view jobName) {
    if (!attached_)
        return false;
    recording_->add({.kind = DrawOp::Kind::StartDocument, .text = std::string(jobName)});
    return true;
}

bool RecordingPrinterCanvas::startPage() {
    // Only the attachment is checked here: a page can start whether or not a document was started.
    if (!attached_)
        return false;
    inPage_ = true;
    recording_->add({.kind = DrawOp::Kind::StartPage});
    return true;
}

bool RecordingPrinterCanvas::endPage() {
    // An EndPage is recorded only for an open page, so a second endPage in a row returns false and
    // records nothing.
    if (!inPage_)
        return false;
    inPage_ = false;
    recording_->add({.kind = DrawOp::Kind::EndPage});
    return true;
}

bool RecordingPrinterCanvas::endDocument() {
    if (!attached_)
        return false;
    // Closing the document also closes any open page so that drawing stops being kept, but no
    // EndPage op is recorded for it.
    inPage_ = false;
    recording_->add({.kind = DrawOp::Kind::EndDocument});
    return true;
}

// Both canvas kinds are tried in turn; a canvas of any other type throws, which copyOp passes on
// to the caller of copyFrom.
const Recording& recordingOf(const Canvas& canvas) {
    if (const auto* recording = dynamic_cast<const RecordingCanvas*>(&canvas))
        return recording->recording();
    if (const auto* printer = dynamic_cast<const RecordingPrinterCanvas*>(&canvas))
        return printer->recording();
    throw std::logic_error("not a recording canvas");
}

} // namespace qvp
