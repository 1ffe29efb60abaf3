/*
 * Converts a plot command file into a PostScript, PDF or SVG document, with one SVG file per page.
 * The input is read twice through independent readers: a checking pass counts the pages, passes
 * warnings on and fails on a fault or unread bytes, then every target is checked before anything
 * is written. In the second pass DocumentWriter draws pages through drawPlotPage into files staged
 * by StagedFiles, sharing one reader so that each SVG file continues where the last stopped. The
 * staged files are put in place only after a final check that the input holds no further page.
 */
#include "plots/pages/plot_documents.h"

#include "plots/core/plot_command_reader.h"
#include "project/readable_file.h"
#include "project/staged_files.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>

namespace {

std::string lowerCase(std::string text) {
    // Converting through unsigned char keeps bytes above 127 valid input for std::tolower.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string noteText(const std::string& file, const PlotCommandNote& note,
                     const std::string& kind = {}) {
    std::string text = file + ":";
    if (note.line > 0)
        text += std::to_string(note.line) + ":";
    return text + " " + kind + note.what;
}

PlotCommandReader::ByteSource sourceOf(const ReadableFile& file) {
    // Each source keeps its own offset from 0, so the checking and drawing readers each read the
    // file from its start; the file is held by reference and must outlive the source.
    return [&file, offset = off_t{0}](char* to, std::size_t count) mutable {
        const std::size_t read = file.readAt(to, count, offset);
        offset += static_cast<off_t>(read);
        return read;
    };
}

// Why the input does not open, as a message that names it.
std::string unopenedMessage(const std::string& input, const ReadableFile& file) {
    // A file that opened as something other than a regular file is named by its kind; otherwise
    // stat tells a missing path from one that cannot be read.
    if (const std::string kind = fileKindWords(file.kind()); !kind.empty())
        return input + ": " + kind + ", not a file: only regular files are converted";
    struct stat info {};
    if (::stat(input.c_str(), &info) != 0 && errno == ENOENT)
        return input + ": no such file";
    return input + ": cannot be read: " + std::strerror(errno);
}

// Why the output cannot be written at target; empty where it can.
std::string unwritableReason(const std::string& target, const ReadableFile& input) {
    if (const std::string kind = fileKindWords(fileKindAt(target)); !kind.empty())
        return target + ": " + kind + ", not a file: remove it or choose another output";
    // Comparing identities also catches the input reached through another path, which a comparison
    // of names would miss.
    if (identityAt(target) == input.identity())
        return target + ": the file being converted: choose another output";
    return {};
}

std::string writeFailure(const std::string& target, int error) {
    std::string text = target + ": cannot be written";
    // An error of 0 adds no reason.
    if (error != 0)
        text += std::string(": ") + std::strerror(error);
    return text;
}

// Where a document's bytes go, and why the first write that failed did.
struct DocumentStream {
    std::ostream& out;
    int error = 0;
};

// Cairo calls this for each chunk of output; only the first failure's errno is kept, and returning
// a write error puts the surface into an error state.
cairo_status_t writeToStream(void* closure, const unsigned char* data, unsigned int length) {
    auto& stream = *static_cast<DocumentStream*>(closure);
    stream.out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    if (stream.out)
        return CAIRO_STATUS_SUCCESS;
    if (stream.error == 0)
        stream.error = errno;
    return CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

Surface createSurface(DocumentKind kind, DocumentStream& out, PaperSize size) {
    switch (kind) {
    case DocumentKind::postScript:
        return Surface(
            cairo_ps_surface_create_for_stream(writeToStream, &out, size.width, size.height));
    case DocumentKind::pdf: {
        Surface surface(
            cairo_pdf_surface_create_for_stream(writeToStream, &out, size.width, size.height));
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "quorvane-plot");
        return surface;
    }
    case DocumentKind::svg: {
        Surface surface(
            cairo_svg_surface_create_for_stream(writeToStream, &out, size.width, size.height));
        // Sized in points, the page prints at its size.
        cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PT);
        return surface;
    }
    }
    return nullptr;
}

void setPageSize(DocumentKind kind, cairo_surface_t* surface, PaperSize size) {
    // SVG has one page per file, so its size never changes; PostScript and PDF take each page's
    // size before it is drawn.
    if (kind == DocumentKind::postScript)
        cairo_ps_surface_set_size(surface, size.width, size.height);
    else if (kind == DocumentKind::pdf)
        cairo_pdf_surface_set_size(surface, size.width, size.height);
}

// Draws the next pageCount pages of the reader into one document written to out.
class DocumentWriter {
public:
    DocumentWriter(const PlotConversion& conversion, PlotCommandReader& reader, PageFonts& fonts)
        : conversion_(conversion), reader_(reader), fonts_(fonts) {}

    // Writes the next pageCount pages into target through out.
    bool write(const std::string& target, std::ostream& out, int64_t pageCount) {
        // Each call starts a new document and clears what the previous call left; the reader keeps
        // its place, so successive calls draw successive pages.
        DocumentStream stream{out};
        failure_.clear();
        writeError_ = 0;
        Surface surface;
        Context cr;
        std::string drawingError;
        for (int64_t k = 0; k < pageCount && drawingError.empty(); ++k) {
            // The checking pass counted these pages, so running out here means the input changed
            // or failed since.
            if (!reader_.nextPage(page_))
                return changed();
            // The document takes the size of its first page as it begins.
            const PaperSize size = pageSizeOf(page_, conversion_.paper);
            if (!surface) {
                surface = createSurface(conversion_.kind, stream, size);
                cr.reset(cairo_create(surface.get()));
            } else {
                setPageSize(conversion_.kind, surface.get(), size);
            }
            // Drawing stops at the first page that fails; page_ keeps that page so that its line
            // is named in the message.
            drawingError = drawPlotPage(cr.get(), page_, size, fonts_);
            // An SVG document holds a single page and gets no page break.
            if (drawingError.empty() && conversion_.kind != DocumentKind::svg)
                cairo_show_page(cr.get());
        }
        // The context is released before the surface is finished, so the finished document holds
        // all that was drawn.
        cr.reset();
        cairo_surface_finish(surface.get());
        // A write that failed is the output's fault, whatever the drawing made of it.
        writeError_ = stream.error;
        if (writeError_ != 0 || !out)
            return false;
        if (!drawingError.empty()) {
            failure_ = noteText(conversion_.input, {page_.line, drawingError});
            return false;
        }
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            failure_ = target + ": " + cairo_status_to_string(cairo_surface_status(surface.get()));
            return false;
        }
        return true;
    }

    // The error of the write that failed, where the output itself failed.
    int writeError() const { return writeError_; }

    // The file ending or failing where the check found a page.
    bool changed() {
        // A fault the reader reports is named with its line; otherwise the input simply ran short
        // of the counted pages.
        failure_ = reader_.fault() ? noteText(conversion_.input, *reader_.fault())
                                   : conversion_.input + ": changed while it was converted";
        return false;
    }

    // Why the last write failed, empty where writing the output failed.
    const std::string& failure() const { return failure_; }

private:
    const PlotConversion& conversion_;
    PlotCommandReader& reader_;
    PageFonts& fonts_;
    PlotPage page_;
    std::string failure_;
    int writeError_ = 0;
};

PlotConversionResult failed(std::string message) {
    PlotConversionResult result;
    result.message = std::move(message);
    return result;
}

} // namespace

std::optional<DocumentKind> documentKindOf(const std::string& outputName) {
    // The extension is compared without regard to case, so "Plot.PDF" gives pdf; no extension or
    // another one gives no kind.
    const std::string extension = lowerCase(std::filesystem::path(outputName).extension().string());
    if (extension == ".ps")
        return DocumentKind::postScript;
    if (extension == ".pdf")
        return DocumentKind::pdf;
    if (extension == ".svg")
        return DocumentKind::svg;
    return std::nullopt;
}

std::vector<std::string> svgPageFiles(const std::string& output, int64_t pageCount) {
    // A single page keeps the given name; otherwise each page gets its number before the
    // extension, so "out/plot.svg" with 3 pages gives out/plot-1.svg to out/plot-3.svg, and 0
    // pages give no files.
    if (pageCount == 1)
        return {output};
    const std::filesystem::path path(output);
    std::vector<std::string> files;
    for (int64_t k = 1; k <= pageCount; ++k) {
        std::filesystem::path page = path;
        page.replace_filename(path.stem().string() + "-" + std::to_string(k) +
                              path.extension().string());
        files.push_back(page.string());
    }
    return files;
}

PlotConversionResult convertPlotFile(const PlotConversion& conversion,
                                     const std::function<void(const std::string&)>& warn) {
    const ReadableFile input(conversion.input);
    if (!input.isOpen())
        return failed(unopenedMessage(conversion.input, input));

    int64_t pageCount = 0;
    {
        // Only the checking reader reports warnings; the drawing reader below gets no note
        // handler, so each warning is passed on once.
        PlotCommandReader check(sourceOf(input), [&](const PlotCommandNote& note) {
            if (warn)
                warn(noteText(conversion.input, note, "warning: "));
        });
        PlotPage page;
        while (check.nextPage(page))
            ++pageCount;
        if (check.fault())
            return failed(noteText(conversion.input, *check.fault()));
        // A file whose pages end before its last byte fails here rather than being converted in
        // part.
        if (check.bytesRead() < input.size())
            return failed(conversion.input + ": cannot be read whole");
    }

    const std::vector<std::string> targets = conversion.kind == DocumentKind::svg
                                                 ? svgPageFiles(conversion.output, pageCount)
                                                 : std::vector<std::string>{conversion.output};
    // Every target is checked before any is written, so a bad second target stops the conversion
    // before the first is staged.
    for (const std::string& target : targets)
        if (std::string reason = unwritableReason(target, input); !reason.empty())
            return failed(std::move(reason));

    PlotCommandReader reader(sourceOf(input));
    PageFonts fonts;
    DocumentWriter writer(conversion, reader, fonts);
    StagedFiles staged;
    // PostScript and PDF put every page in one file; SVG puts one page in each target.
    const int64_t pagesPerFile = conversion.kind == DocumentKind::svg ? 1 : pageCount;
    for (const std::string& target : targets) {
        // errno is cleared so that the value read after the write comes from that write and not
        // from earlier calls.
        errno = 0;
        const bool written = staged.write(
            target, [&](std::ostream& out) { return writer.write(target, out, pagesPerFile); });
        // The stream's recorded error is preferred, since later calls may have changed errno.
        const int error = writer.writeError() != 0 ? writer.writeError() : errno;
        if (!written)
            return failed(writer.failure().empty() ? writeFailure(target, error)
                                                   : writer.failure());
    }
    PlotPage after;
    // A page or fault beyond the counted ones means the input grew or changed after the check;
    // nothing has been put in place yet.
    if (reader.nextPage(after) || reader.fault())
        return failed(conversion.input + ": changed while it was converted");
    for (const std::string& target : targets) {
        // Targets are put in place only now, after every one has been written and the input
        // confirmed.
        errno = 0;
        if (!staged.putInPlace(target))
            return failed(writeFailure(target, errno));
    }
    PlotConversionResult result;
    result.converted = true;
    result.pages = pageCount;
    result.written = targets;
    return result;
}
