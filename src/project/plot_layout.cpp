/*
 * Holds one medium's plot layout, with its defaults, and reads it from a settings file. The
 * setters store whatever they are given and report success. readFromFile reads, one line each, the
 * label, character height, plot height, plot width, the origin's x and y together, and the font.
 */
#include "project/plot_layout.h"

#include "project/readable_stream.h"

#include <limits>

// The font and label start padded with spaces, and keep that text until a file replaces them.
pagespec::pagespec() : font("5.Courier" + std::string(10, ' ')), label(80, ' ') {}

bool pagespec::setCharHeight(int32_t value) {
    charHeight = value;
    return true;
}

bool pagespec::setPlotWidth(int32_t value) {
    plotWidth = value;
    return true;
}

bool pagespec::setPlotHeight(int32_t value) {
    plotHeight = value;
    return true;
}

bool pagespec::setOrigin(std::pair<int32_t, int32_t> origin) {
    originX = origin.first;
    originY = origin.second;
    return true;
}

bool pagespec::setFont(const std::string& value) {
    font = value;
    return true;
}

namespace {

// Once one item fails to read the stream stays failed, so every later field
// keeps its previous value; a failed read never stores into the field.
void readWord(std::istream& in, std::string& field) {
    std::string word;
    if (in >> word) {
        field = word;
    }
}

void readInt(std::istream& in, int32_t& field) {
    int32_t value;
    if (in >> value) {
        field = value;
    }
}

void skipRestOfLine(std::istream& in) {
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

} // namespace

bool pagespec::readFromFile(const std::string& fileName) {
    ReadableStream in(fileName);
    if (!in) {
        return false;
    }
    // With the classic locale, numbers read the same whatever the program's global locale is.
    in.imbue(std::locale::classic());
    readWord(in, label);
    // Anything after the item on a line is discarded, so a line may carry trailing words.
    skipRestOfLine(in);
    readInt(in, charHeight);
    skipRestOfLine(in);
    readInt(in, plotHeight);
    skipRestOfLine(in);
    readInt(in, plotWidth);
    skipRestOfLine(in);
    readInt(in, originX);
    readInt(in, originY);
    skipRestOfLine(in);
    readWord(in, font);
    // True once the file opens, even when some items failed to read.
    return true;
}
