#pragma once

#include "plots/pages/page_drawing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Plot command files turned into documents: every page of a file in one PostScript or PDF
// file, or one SVG file a page.

enum class DocumentKind { postScript, pdf, svg };

// The kind an output name's extension asks for (.ps, .pdf, .svg, in any case); nothing for
// another.
std::optional<DocumentKind> documentKindOf(const std::string& outputName);

// The files an SVG document of pageCount pages is written to: output itself for one page,
// else output with -1, -2, ... before its extension.
std::vector<std::string> svgPageFiles(const std::string& output, int64_t pageCount);

struct PlotConversion {
    std::string input;
    std::string output;
    DocumentKind kind = DocumentKind::postScript;
    PaperSize paper = letterPaper;
};

struct PlotConversionResult {
    bool converted = false;
    // Why not: one line, "FILE:LINE: what is wrong" (without the line where there is none).
    std::string message;
    int64_t pages = 0;
    std::vector<std::string> written;
};

// Converts the file whole or not at all: the input is read through once to check it, each of
// its warnings given to warn as a line "FILE:LINE: warning: ...", and then again page by page
// as the pages are drawn, so that only one page is held at a time. The output is staged beside
// its name and put in place only once every page is written; a file that stood there keeps its
// bytes when the conversion fails. Only a regular file is read; a FIFO or a device is refused
// at once.
PlotConversionResult convertPlotFile(const PlotConversion& conversion,
                                     const std::function<void(const std::string&)>& warn);
