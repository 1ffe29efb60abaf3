/*
 * Reads a plot command file one page at a time. A LineSplitter pulls bytes from the caller's
 * source and cuts them into lines. The Parser takes the keyword of each non-blank line, looks it
 * up in a table that says where the command may stand, and fills the caller's PlotPage with the
 * page and the graphs inside it. Graph commands turn coordinates into page points through a
 * GraphMap built from LowerLeftCorner, GraphSize and GraphCoordinates. A malformed file stops
 * reading with one fault that the reader keeps, while a value that cannot be placed only leaves
 * its mark out and goes to the optional warning sink.
 */
#include "plots/core/plot_command_reader.h"

#include "plots/core/standard_fonts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

namespace {

// The number of bytes asked of the source per fill; a longer line is built up across several
// fills.
constexpr std::size_t chunkSize = 1 << 16;
// No line of a plot command file comes near this; a longer one is not held whole.
constexpr std::size_t longestLine = 1 << 20;
// Graph corners and sizes are given in inches and held on the page in points, at 72 to the inch.
constexpr double pointsPerInch = 72.0;
// The drawing holds positions in fixed point with 24 bits before the binary point: what lies
// further than this from the page has no place on it. Widths, sizes and dashes keep to it too.
constexpr double farthestPosition = 1e6;
// The font engine takes sizes up to 65535 pixels to the em; the largest page is far smaller.
constexpr double largestFontSize = 1e4;

// Only space and tab count as blanks. CR and LF never reach the parser, because LineSplitter cuts
// lines at them.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Strips blanks from both ends without copying. The result is a view into the same characters and
// is valid only while they live.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Checks UTF-8 by its standard rules. Lead bytes C0, C1 and F5 to FF are refused. So is a sequence
// cut off by the end of the text, or one with a byte not of the form 10xxxxxx. A decoded value
// below the smallest for its length, above U+10FFFF or among the surrogates is refused too.
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // The smallest value each length may carry: E0 80 80 decodes to 0, which is below 0x800,
        // so it is refused as an overlong form.
        const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The text as UTF-8: as it is when it is valid UTF-8, else read as Latin-1, the program's own
// encoding of titles and labels.
std::string asUtf8(std::string_view text) {
    // The text is taken whole one way or the other: one invalid sequence sends every byte through
    // the Latin-1 path.
    if (isValidUtf8(text))
        return std::string(text);
    std::string converted;
    converted.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            converted += c;
        } else {
            // A Latin-1 byte of 0x80 or more is its own code point and takes two bytes. For 0xE9
            // the lead is 0xC0 | 0xE9 >> 6 = 0xC3 and the next byte is 0x80 | 0x29 = 0xA9.
            converted += static_cast<char>(0xC0 | byte >> 6);
            converted += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return converted;
}

// A field as a message quotes it: shortened when long.
std::string quoted(std::string_view field) {
    constexpr std::size_t longest = 40;
    // The field is cut at 40 bytes before it is converted, so the message stays short whatever the
    // line holds; the ellipsis then goes inside the closing quote.
    std::string text = asUtf8(field.substr(0, longest));
    return "\"" + text + (field.size() > longest ? "...\"" : "\"");
}

std::optional<double> parseNumber(std::string_view field) {
    // std::from_chars takes no leading plus sign, so one is dropped. "+-3" keeps its plus and
    // fails, and so does a lone "+".
    if (field.size() > 1 && field.front() == '+' && field[1] != '-')
        field.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be a number: "12pt" parses 12 but stops short of the end, so it is
    // refused. A value out of double range also gives an error. "inf" and "nan" pass here and are
    // left to the range checks that follow.
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

std::string numberText(double value) {
    char text[32];
    // Ten significant digits, in fixed or exponent form, whichever is shorter: 1e6 prints as
    // 1000000.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

bool placeable(double position) {
    // NaN and the infinities fail isfinite, and anything beyond a million points in either
    // direction fails the range.
    return std::isfinite(position) && std::fabs(position) <= farthestPosition;
}

// The lines of the file, without their ends: LF, CR LF and CR each end one. A UTF-8 byte order
// mark at the start of the file is passed over.
class LineSplitter {
public:
    explicit LineSplitter(PlotCommandReader::ByteSource source)
        : source_(std::move(source)), buffer_(chunkSize) {}

    // The next line; false at the end of the file, or at a line too long to be one of a plot
    // command file (tooLong() then tells).
    bool next(std::string& line) {
        // The line is built up across fills, because a line may straddle the end of one chunk.
        line.clear();
        // Whether any byte of this line has been seen. At the end of the file, a last line without
        // its line end is returned only when it holds something.
        bool started = false;
        for (;;) {
            // When the source is spent, the bytes read so far, if any, form the last line; an
            // empty remainder after the final line end is not a line.
            if (pos_ == end_ && !fill())
                return started && count();
            // A CR ended the previous line, and an LF right after it belongs to that same line
            // end, even when it comes in the next chunk. So "a\r\nb" gives "a" and "b", while
            // "a\r\rb" gives "a", "" and "b".
            if (skipLineFeed_) {
                skipLineFeed_ = false;
                if (buffer_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            const char* begin = buffer_.data() + pos_;
            const char* limit = buffer_.data() + end_;
            const char* stop = begin;
            while (stop != limit && *stop != '\n' && *stop != '\r')
                ++stop;
            line.append(begin, stop);
            pos_ += static_cast<std::size_t>(stop - begin);
            started = started || stop != begin;
            // The length is checked after each append, so at most one chunk beyond longestLine is
            // ever held.
            if (line.size() > longestLine) {
                tooLong_ = true;
                // The overlong line is still counted, so number() names it in the message.
                count();
                return false;
            }
            if (stop != limit) {
                // A CR is remembered so that an LF after it is not taken as the end of an empty
                // line.
                skipLineFeed_ = *stop == '\r';
                ++pos_;
                return count();
            }
        }
    }

    // The count of lines handed out so far; after next() it is the number, counting from 1, of the
    // line just returned.
    int64_t number() const { return number_; }
    bool tooLong() const { return tooLong_; }
    // Every byte taken from the source, the byte order mark included.
    std::uintmax_t bytesRead() const { return bytesRead_; }

private:
    // Refills from the start of the buffer. A short read is not the end, because the next call
    // simply fills again; a fill that leaves no byte to read ends the file.
    bool fill() {
        pos_ = 0;
        end_ = source_(buffer_.data(), buffer_.size());
        bytesRead_ += end_;
        // Only the first fill can hold the mark, and only when it brings all 3 of its bytes.
        if (atStart_ && end_ >= 3 && std::string_view(buffer_.data(), 3) == "\xEF\xBB\xBF")
            pos_ = 3;
        atStart_ = false;
        return pos_ < end_;
    }
    bool count() {
        ++number_;
        return true;
    }

    PlotCommandReader::ByteSource source_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atStart_ = true;
    bool skipLineFeed_ = false;
    bool tooLong_ = false;
    int64_t number_ = 0;
    std::uintmax_t bytesRead_ = 0;
};

// Each command has one entry in commandTable, and the parser's switches choose how it is handled.
enum class Command {
    beginPage,
    endPage,
    pageOrientation,
    leftMargin,
    bottomMargin,
    pageSize,
    lineWidth,
    beginGraph,
    endGraph,
    lowerLeftCorner,
    graphSize,
    graphCoordinates,
    setFont,
    labelAtPoint,
    drawAxes,
    labelX,
    labelY,
    verticalReferenceLines,
    coordinatesX,
    coordinatesY,
    setDash,
    polyLine,
    line,
};

// Where a command may stand.
enum class Place { file, page, graph, pageOrGraph };

struct CommandEntry {
    std::string_view keyword;
    Command command;
    Place place;
};

// A line's keyword is matched here exactly and case-sensitively; the array size must equal the
// number of entries listed.
constexpr std::array<CommandEntry, 23> commandTable{{
    {"BeginPage", Command::beginPage, Place::file},
    {"EndPage", Command::endPage, Place::page},
    {"PageOrientation", Command::pageOrientation, Place::page},
    {"LeftMargin", Command::leftMargin, Place::page},
    {"BottomMargin", Command::bottomMargin, Place::page},
    {"PageSize", Command::pageSize, Place::page},
    {"LineWidth", Command::lineWidth, Place::pageOrGraph},
    {"BeginGraph", Command::beginGraph, Place::page},
    {"EndGraph", Command::endGraph, Place::graph},
    {"LowerLeftCorner", Command::lowerLeftCorner, Place::graph},
    {"GraphSize", Command::graphSize, Place::graph},
    {"GraphCoordinates", Command::graphCoordinates, Place::graph},
    {"SetFont", Command::setFont, Place::graph},
    {"LabelAtPoint", Command::labelAtPoint, Place::graph},
    {"DrawAxes", Command::drawAxes, Place::graph},
    {"LabelX", Command::labelX, Place::graph},
    {"LabelY", Command::labelY, Place::graph},
    {"VerticalReferenceLines", Command::verticalReferenceLines, Place::graph},
    {"CoordinatesX", Command::coordinatesX, Place::graph},
    {"CoordinatesY", Command::coordinatesY, Place::graph},
    {"SetDash", Command::setDash, Place::graph},
    {"PolyLine", Command::polyLine, Place::graph},
    {"Line", Command::line, Place::graph},
}};

// A linear search of the table; it returns null for a keyword not in the table, an empty one
// included.
const CommandEntry* findCommand(std::string_view keyword) {
    for (const CommandEntry& entry : commandTable)
        if (entry.keyword == keyword)
            return &entry;
    return nullptr;
}

// The map of one graph from its coordinates onto its rectangle, in points from the margins.
struct GraphMap {
    // The lower left corner in inches, x then y, from LowerLeftCorner.
    std::optional<std::array<double, 2>> corner;
    // The width and height in inches, from GraphSize.
    std::optional<std::array<double, 2>> size;
    std::optional<std::array<double, 4>> coordinates; // xmin xmax ymin ymax

    // Whether the corner and the size give a rectangle on the page.
    bool areaSound() const {
        // Both corners of the rectangle, converted to points, must be finite and within
        // farthestPosition; a missing corner or size fails.
        return corner && size && placeable(pointsPerInch * (*corner)[0]) &&
               placeable(pointsPerInch * (*corner)[1]) &&
               placeable(pointsPerInch * ((*corner)[0] + (*size)[0])) &&
               placeable(pointsPerInch * ((*corner)[1] + (*size)[1]));
    }
    // Whether positions across the axis can be placed, other than for positions of their own.
    bool axisSound(PlotAxis axis) const {
        // The area must be sound first, because at() also uses the corner and the size.
        if (!areaSound() || !coordinates)
            return false;
        const std::size_t first = axis == PlotAxis::x ? 0 : 2;
        const double low = (*coordinates)[first];
        const double high = (*coordinates)[first + 1];
        // high - low is checked too, because two finite bounds such as -1e308 and 1e308 can differ
        // by infinity; equal bounds would divide by zero in at().
        return std::isfinite(low) && std::isfinite(high) && std::isfinite(high - low) &&
               high != low;
    }
    PageRect area() const {
        const double left = pointsPerInch * (*corner)[0];
        const double bottom = pointsPerInch * (*corner)[1];
        return {{left, bottom},
                {pointsPerInch * ((*corner)[0] + (*size)[0]),
                 pointsPerInch * ((*corner)[1] + (*size)[1])}};
    }
    double at(PlotAxis axis, double value) const {
        const std::size_t across = axis == PlotAxis::x ? 0 : 1;
        const std::size_t first = axis == PlotAxis::x ? 0 : 2;
        const double low = (*coordinates)[first];
        const double high = (*coordinates)[first + 1];
        // Maps [low, high] linearly onto the side of the rectangle. With a corner x of 1 inch, a
        // width of 4 inches and x coordinates from 0 to 10, the value 5 lands at 72 * (1 + 0.5 *
        // 4) = 216 points. Bounds given high to low flip the axis. Callers check axisSound first.
        return pointsPerInch * ((*corner)[across] + (value - low) / (high - low) * (*size)[across]);
    }
};

} // namespace

// Holds all reading state behind the reader's pointer. One Parser reads one source from start to
// end, page by page, and keeps its fault once one is set.
struct PlotCommandReader::Parser {
    Parser(ByteSource source, WarningSink sink) : lines(std::move(source)), warn(std::move(sink)) {}

    LineSplitter lines;
    WarningSink warn;
    // Set by fail(); from then on next() returns false without reading.
    std::optional<PlotCommandNote> fault;
    // Set when the source is spent, so later calls read nothing more.
    bool ended = false;
    // Counts pages read in full, so that a file with no page can be told apart from one whose
    // pages have all been read.
    int64_t pagesRead = 0;

    // keyword, rest and parts are views into this string. They go stale when the next line is read
    // into it, so each handler uses them before it calls continuation().
    std::string text; // the line at hand
    std::string_view keyword;
    std::string_view rest; // what follows the keyword
    std::vector<std::string_view> parts;
    // The values parsed by numbersOfLine(), in the order of parts.
    std::vector<double> numbers;

    // The page being read.
    PlotPage* page = nullptr;
    // The width set by a page-level LineWidth; each graph starts its stroke with it.
    double pageLineWidth = 1.0;
    // Becomes false once a margin cannot be placed; EndPage then drops the page's graphs.
    bool marginsSound = true;

    // The graph being read.
    PlotGraph graph;
    // The corner, size and coordinates set so far in the graph being read; reset at each
    // BeginGraph.
    GraphMap map;
    // The font for the labels and ticks that follow; each mark takes the font as it stands when
    // that mark is read.
    PlotFont font;
    // The width and dash pattern for the polylines and segments that follow.
    PlotStroke stroke;
    int64_t graphLine = 0;

    // Returns false, so a handler can stop with return fail(...). By default the fault names the
    // line just read; a caller passes 0 for a fault of the whole file.
    bool fail(std::string what, int64_t line = -1) {
        fault = PlotCommandNote{line < 0 ? lines.number() : line, std::move(what)};
        return false;
    }

    // Warnings go only to a sink that was given; without one they are dropped and reading goes on
    // as before.
    void warnAt(int64_t line, std::string what) {
        if (warn)
            warn(PlotCommandNote{line, std::move(what)});
    }

    // The next line that is not blank, split into its keyword and the rest; false at the end
    // of the file or at a fault.
    bool nextLine(bool& atEnd) {
        // continuation() needs atEnd to tell the end of the file apart from a fault.
        atEnd = false;
        for (;;) {
            if (!lines.next(text)) {
                // The splitter gives up on an overlong line, and that is a fault, unlike the end
                // of the file.
                if (lines.tooLong())
                    return fail("a line longer than " + std::to_string(longestLine) +
                                " bytes: this is not a plot command file");
                atEnd = true;
                return false;
            }
            for (const char c : text) {
                const auto byte = static_cast<unsigned char>(c);
                // Any control byte other than tab, and also DEL, shows that the input is not text;
                // the message gives the byte in hex.
                if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "0x%02X", byte);
                    return fail(std::string("a byte that is not text (") + hex +
                                "): this is not a plot command file");
                }
            }
            const std::string_view line = trimmed(text);
            // Blank lines, and lines of blanks only, are skipped wherever they stand, inside lists
            // too.
            if (line.empty())
                continue;
            std::size_t end = 0;
            // The keyword stops at a blank, a ';' or a '"', so "LabelX;; ;x; ;;" gives the keyword
            // LabelX. A line that starts with ';' or '"' has an empty keyword.
            while (end < line.size() && !isBlank(line[end]) && line[end] != ';' && line[end] != '"')
                ++end;
            keyword = line.substr(0, end);
            // For "SetFont 12 Times-Roman", rest is "12 Times-Roman".
            rest = trimmed(line.substr(end));
            return true;
        }
    }

    // Splits text at blanks and tabs; a semicolon is a field of its own wherever it stands.
    void split(std::string_view fieldsText) {
        // For example, "1 2;" gives "1", "2" and ";", and "a;;b" gives "a", ";", ";" and "b".
        parts.clear();
        std::size_t i = 0;
        while (i < fieldsText.size()) {
            if (isBlank(fieldsText[i])) {
                ++i;
                continue;
            }
            if (fieldsText[i] == ';') {
                parts.push_back(fieldsText.substr(i, 1));
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < fieldsText.size() && !isBlank(fieldsText[end]) && fieldsText[end] != ';')
                ++end;
            parts.push_back(fieldsText.substr(i, end - i));
            i = end;
        }
    }

    bool number(std::string_view field, double& value) {
        const std::optional<double> parsed = parseNumber(field);
        if (!parsed)
            return fail(quoted(field) + " is not a number");
        value = *parsed;
        return true;
    }

    // The rest of the line as exactly count numbers.
    bool numbersOfLine(std::size_t count) {
        split(rest);
        if (parts.size() != count)
            return fail(std::string(keyword) + " takes " + std::to_string(count) +
                        (count == 1 ? " number" : " numbers"));
        numbers.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            if (!number(parts[i], numbers[i]))
                return false;
        return true;
    }

    // The rest of the line as one number in (0, farthestPosition].
    bool lengthOfLine(std::string_view what, double& value) {
        if (!numbersOfLine(1))
            return false;
        // The test is written as a negation so that NaN, which fails every comparison, is refused
        // too.
        if (!(numbers[0] > 0.0 && numbers[0] <= farthestPosition))
            return fail(std::string(keyword) + " takes " + std::string(what) +
                        " in points above 0 and at most " + numberText(farthestPosition) +
                        ", not " + quoted(parts[0]));
        value = numbers[0];
        return true;
    }

    bool noArguments() {
        if (!rest.empty())
            return fail(std::string(keyword) + " takes nothing after it, not " + quoted(rest));
        return true;
    }

    // A text between double quotes that stands alone: from the first quote to the last.
    bool quotedText(std::string_view field, std::string& textOut) {
        field = trimmed(field);
        // Only the two ends are checked, so quotes inside the text stay part of it.
        if (field.size() < 2 || field.front() != '"' || field.back() != '"')
            return fail(std::string(keyword) + " takes a text in double quotes");
        // The quotes are stripped and the text is turned into UTF-8; an empty "" gives an empty
        // text.
        textOut = asUtf8(field.substr(1, field.size() - 2));
        return true;
    }

    // Called only for a command that may not stand where it was found, and it always returns
    // false. BeginPage is reached here only inside a page, where page is set. Otherwise the
    // table's place chooses the message: LowerLeftCorner in a page is reported as outside a graph,
    // and PageSize in a graph as inside one.
    bool wrongPlace(const CommandEntry& entry, bool inGraph) {
        switch (entry.command) {
        case Command::beginPage:
            return fail("BeginPage inside the page begun at line " + std::to_string(page->line) +
                        " (its EndPage is missing)");
        case Command::beginGraph:
        case Command::endPage:
            if (inGraph)
                return fail(std::string(keyword) + " inside the graph begun at line " +
                            std::to_string(graphLine) + " (its EndGraph is missing)");
            break;
        case Command::endGraph:
            return fail("EndGraph without a BeginGraph");
        default:
            break;
        }
        if (entry.place == Place::graph)
            return fail(std::string(keyword) + " outside a graph");
        return fail(std::string(keyword) + " inside a graph");
    }

    // The next line that is not blank, which must be there: the file ending is a fault.
    bool continuation(const std::string& whatIsOpen) {
        // Inside an open page, graph or list, running out of lines is a fault; a fault from
        // nextLine is passed up unchanged.
        bool atEnd = false;
        if (nextLine(atEnd))
            return true;
        if (atEnd)
            return fail("the file ends inside " + whatIsOpen);
        return false;
    }

    std::string listName(std::string_view listKeyword, int64_t line) const {
        return "the " + std::string(listKeyword) + " list of line " + std::to_string(line);
    }

    // A keyword that starts a line of a list: the list's ';' is missing.
    bool listBrokenOff(std::string_view listKeyword, int64_t line) {
        return fail(listName(listKeyword, line) + " ends without its ';'");
    }

    // The command of the next line that is not blank, within whatIsOpen; null at a fault.
    const CommandEntry* nextCommand(const std::string& whatIsOpen) {
        // An unknown keyword leaves a fault through unknown() and gives null, so the caller only
        // has to check for null.
        if (!continuation(whatIsOpen))
            return nullptr;
        const CommandEntry* entry = findCommand(keyword);
        if (entry == nullptr)
            unknown();
        return entry;
    }

    // --- the page ---

    bool readPage() {
        // The caller's page may be left over from an earlier call, so every field is set afresh
        // before reading.
        PlotPage& p = *page;
        p.line = lines.number();
        // Landscape is used unless a PageOrientation says otherwise.
        p.orientation = PageOrientation::landscape;
        p.margins = {};
        p.graphs.clear();
        pageLineWidth = 1.0;
        marginsSound = true;
        if (!noArguments())
            return false;
        const std::string open = "the page begun at line " + std::to_string(p.line);
        for (;;) {
            const CommandEntry* entry = nextCommand(open);
            if (entry == nullptr)
                return false;
            switch (entry->command) {
            case Command::endPage:
                if (!noArguments())
                    return false;
                // With a margin that cannot be placed, the graphs have been read and checked in
                // full but are dropped; the page itself is still returned.
                if (!marginsSound)
                    p.graphs.clear();
                return true;
            case Command::pageOrientation:
                split(rest);
                if (parts.size() == 1 && parts[0] == "Landscape")
                    p.orientation = PageOrientation::landscape;
                else if (parts.size() == 1 && parts[0] == "Portrait")
                    p.orientation = PageOrientation::portrait;
                else
                    return fail("PageOrientation takes Landscape or Portrait");
                break;
            case Command::leftMargin:
            case Command::bottomMargin:
                if (!numbersOfLine(1))
                    return false;
                (entry->command == Command::leftMargin ? p.margins.x : p.margins.y) = numbers[0];
                // The margin is stored even when it cannot be placed, and reading goes on so that
                // the rest of the page is still checked.
                if (!placeable(numbers[0])) {
                    marginsSound = false;
                    warnAt(lines.number(), "the margin " + quoted(parts[0]) +
                                               " cannot be placed: the page is left empty");
                }
                break;
            case Command::pageSize:
                // The page size must be two numbers, but it is not kept.
                if (!numbersOfLine(2))
                    return false;
                break;
            case Command::lineWidth:
                // This sets the width that each later graph starts with; graphs already read keep
                // theirs.
                if (!lengthOfLine("a width", pageLineWidth))
                    return false;
                break;
            case Command::beginGraph:
                // readGraph appends the graph to this page when it reaches EndGraph.
                if (!noArguments() || !readGraph())
                    return false;
                break;
            default:
                return wrongPlace(*entry, false);
            }
        }
    }

    bool unknown() {
        // There are three cases: numbers where a keyword belongs, as in a line "1 2"; a line that
        // starts with ';' or '"' and so has no keyword; and any other unknown word.
        if (parseNumber(keyword))
            return fail("a line of numbers where a command belongs: " + quoted(trimmed(text)));
        if (keyword.empty())
            return fail("a line that is no command: " + quoted(trimmed(text)));
        return fail("unknown command " + quoted(keyword));
    }

    // --- the graph ---

    bool readGraph() {
        // Every graph starts fresh, with no marks, no map, the default font at 10 points and a
        // solid stroke of the page's line width.
        graphLine = lines.number();
        graph.marks.clear();
        map = GraphMap();
        font = PlotFont{defaultGraphFont(), 10.0};
        stroke = PlotStroke{pageLineWidth, {}, 0.0};
        const std::string open = "the graph begun at line " + std::to_string(graphLine);
        for (;;) {
            const CommandEntry* entry = nextCommand(open);
            if (entry == nullptr)
                return false;
            // Page-only commands and BeginPage found here each get wrongPlace's message.
            if (entry->place != Place::graph && entry->place != Place::pageOrGraph)
                return wrongPlace(*entry, true);
            if (entry->command == Command::endGraph) {
                if (!noArguments())
                    return false;
                // The graph goes onto the page only at its EndGraph, so a graph cut short by a
                // fault is not added.
                page->graphs.push_back(std::move(graph));
                // Leaves graph empty after the move, ready for the next BeginGraph.
                graph = PlotGraph();
                return true;
            }
            if (!graphCommand(entry->command))
                return false;
        }
    }

    // Every command that readGraph lets through has its own case here.
    bool graphCommand(Command command) {
        switch (command) {
        case Command::lineWidth:
            return lengthOfLine("a width", stroke.width);
        case Command::lowerLeftCorner:
            return mapNumbers(map.corner, "corner");
        case Command::graphSize:
            return mapNumbers(map.size, "size");
        case Command::graphCoordinates:
            return coordinates();
        case Command::setFont:
            return setFont();
        case Command::setDash:
            return setDash();
        case Command::labelAtPoint:
            return label();
        case Command::drawAxes:
            split(rest);
            if (parts.size() != 1 || parts[0] != "Box")
                return fail("DrawAxes takes Box");
            // The whole map must be given, even though the box uses only the corner and the size.
            if (!mapped())
                return false;
            // An area that cannot be placed was warned of when it was set, so the box is left out
            // without another warning. The box uses solid(), so it never takes a dash pattern.
            if (map.areaSound())
                graph.marks.emplace_back(PlotBox{map.area(), solid()});
            return true;
        case Command::labelX:
        case Command::labelY:
            return axisLabel(command == Command::labelX ? PlotAxis::x : PlotAxis::y);
        case Command::verticalReferenceLines:
            return referenceLines();
        case Command::coordinatesX:
        case Command::coordinatesY:
            return ticks(command == Command::coordinatesX ? PlotAxis::x : PlotAxis::y);
        case Command::polyLine:
            return polyLine();
        case Command::line:
            return segment();
        default:
            return false;
        }
    }

    // The current width without any dash pattern, used for boxes and tick marks.
    PlotStroke solid() const { return PlotStroke{stroke.width, {}, 0.0}; }

    template <std::size_t count>
    bool mapNumbers(std::optional<std::array<double, count>>& into, std::string_view what) {
        if (!numbersOfLine(count))
            return false;
        std::array<double, count> values{};
        std::copy(numbers.begin(), numbers.end(), values.begin());
        // The values are kept even when they cannot be placed, so that mapped() counts them as
        // given; the marks that need them are left out instead.
        into = values;
        const bool finite =
            std::all_of(values.begin(), values.end(), [](double v) { return placeable(v); });
        // The warning is given once, here where the values stand; place() and the areaSound checks
        // then drop marks without a word.
        if (!finite)
            warnAt(lines.number(), "the graph's " + std::string(what) +
                                       " cannot be placed: what the graph places is left out");
        return true;
    }

    bool coordinates() {
        if (!mapNumbers(map.coordinates, "coordinates"))
            return false;
        const auto& c = *map.coordinates;
        // Values that cannot be placed were already warned of by mapNumbers, so the range checks
        // below are skipped.
        if (!std::all_of(c.begin(), c.end(), [](double v) { return placeable(v); }))
            return true;
        for (const PlotAxis axis : {PlotAxis::x, PlotAxis::y}) {
            const std::size_t first = axis == PlotAxis::x ? 0 : 2;
            // "GraphCoordinates 0 0 5 10" warns for x only, and axisSound then refuses x.
            if (c[first] == c[first + 1])
                warnAt(lines.number(), std::string("the graph's ") +
                                           (axis == PlotAxis::x ? "x" : "y") +
                                           " coordinates span no range (" + numberText(c[first]) +
                                           " to " + numberText(c[first + 1]) +
                                           "): what the graph places across them is "
                                           "left out");
        }
        return true;
    }

    // Whether the graph's map is there for a command that places something.
    bool mapped() {
        // The first missing piece is named, in the order corner, size, coordinates.
        const char* missing = !map.corner        ? "LowerLeftCorner"
                              : !map.size        ? "GraphSize"
                              : !map.coordinates ? "GraphCoordinates"
                                                 : nullptr;
        if (missing != nullptr)
            return fail(std::string(keyword) + " before the graph's " + missing);
        return true;
    }

    // The point (x, y) of the graph's coordinates on the page; nothing, with a warning that
    // names the line where the point stands, where it cannot be placed, and without one where
    // the graph's map is the cause (it was warned of where it stands).
    std::optional<PagePoint> place(double x, double y, int64_t line) {
        // Both axes are checked, because a point needs both; any trouble with them was warned of
        // where the map was set.
        if (!map.axisSound(PlotAxis::x) || !map.axisSound(PlotAxis::y))
            return std::nullopt;
        const PagePoint point{map.at(PlotAxis::x, x), map.at(PlotAxis::y, y)};
        // Even in a sound map, a point far outside the coordinate range can land beyond
        // farthestPosition: with x coordinates from 0 to 1 on a width of 1 inch, x = 1e5 lands
        // near 7.2e6 points.
        if (placeable(point.x) && placeable(point.y))
            return point;
        warnAt(line, "the point " + numberText(x) + " " + numberText(y) +
                         " cannot be placed and is left out");
        return std::nullopt;
    }

    std::optional<double> placeAlong(PlotAxis axis, double value, int64_t line) {
        // Works like place() but on one axis only, for ticks and reference lines.
        if (!map.axisSound(axis))
            return std::nullopt;
        const double position = map.at(axis, value);
        if (placeable(position))
            return position;
        warnAt(line, "the position " + numberText(value) + " cannot be placed and is left out");
        return std::nullopt;
    }

    bool setFont() {
        split(rest);
        if (parts.size() != 2)
            return fail("SetFont takes a size in points and a PostScript font name");
        double size = 0.0;
        if (!number(parts[0], size))
            return false;
        // The negated test refuses NaN along with sizes out of range.
        if (!(size > 0.0 && size <= largestFontSize))
            return fail("SetFont takes a size in points above 0 and at most " +
                        numberText(largestFontSize) + ", not " + quoted(parts[0]));
        // The name must be one that standardFontIndex knows; the index is stored, not the name.
        const std::optional<std::size_t> face = standardFontIndex(parts[1]);
        if (!face)
            return fail("unknown font " + quoted(parts[1]) +
                        ": not one of the 35 standard PostScript fonts");
        font = PlotFont{*face, size};
        return true;
    }

    // "SetDash offset length...;": the lengths of dashes and gaps in turn, none for solid.
    bool setDash() {
        split(rest);
        // The ';' must end the line. "SetDash 0 3 2;" gives an offset of 0 with dashes 3 and 2,
        // while "SetDash 0;" gives a solid line.
        if (parts.empty() || parts.back() != ";")
            return fail("the SetDash list ends without its ';'");
        parts.pop_back();
        if (parts.empty())
            return fail("SetDash takes an offset before its ';'");
        std::vector<double> values(parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // A ';' left after the last one was removed stands before other fields, as in "SetDash
            // 0; 3;".
            if (parts[i] == ";")
                return fail("nothing may follow the ';' that ends the SetDash list");
            if (!number(parts[i], values[i]))
                return false;
            // The offset may be negative but no larger in size than farthestPosition; the lengths
            // after it must be 0 or more. The negated test also refuses NaN.
            if (!(std::fabs(values[i]) <= farthestPosition) || (i > 0 && values[i] < 0.0))
                return fail("SetDash takes lengths in points from 0 to " +
                            numberText(farthestPosition) + ", not " + quoted(parts[i]));
        }
        // Lengths that are all 0 would make a pattern of no length.
        if (values.size() > 1 &&
            std::all_of(values.begin() + 1, values.end(), [](double v) { return v == 0.0; }))
            return fail("SetDash takes dash lengths that are not all 0");
        // The stroke changes only after every value has passed, so a refused SetDash leaves the
        // old pattern in place.
        stroke.dashOffset = values[0];
        stroke.dashes.assign(values.begin() + 1, values.end());
        return true;
    }

    bool label() {
        std::string labelText;
        // The text is checked before the map, so a bad text is the fault reported even in a graph
        // without a map.
        if (!quotedText(rest, labelText) || !mapped())
            return false;
        // Kept for messages, because reading the next line changes lines.number().
        const int64_t labelLine = lines.number();
        if (!continuation("the LabelAtPoint of line " + std::to_string(labelLine)))
            return false;
        // The position is the whole of the next line: LabelAtPoint "peak" followed by a line "3.5
        // 12".
        split(trimmed(text));
        if (parts.size() != 2 || !parseNumber(parts[0]) || !parseNumber(parts[1]))
            return fail("the LabelAtPoint of line " + std::to_string(labelLine) +
                        " takes its position (x y) on the next line");
        // The point is placed on the position's own line, so any warning names that line.
        const std::optional<PagePoint> at =
            place(*parseNumber(parts[0]), *parseNumber(parts[1]), lines.number());
        if (at)
            graph.marks.emplace_back(PlotLabel{*at, std::move(labelText), font});
        return true;
    }

    // "LabelX ;; ;text; ;;".
    bool axisLabel(PlotAxis axis) {
        // For example, rest ";; ;Time (s); ;;" starts and ends with ";;". With those removed and
        // the rest trimmed, it is ";Time (s);", whose outer semicolons enclose the label "Time
        // (s)".
        std::string_view inner = rest;
        const bool delimited =
            inner.size() >= 4 && inner.starts_with(";;") && inner.ends_with(";;");
        if (delimited)
            inner = trimmed(inner.substr(2, inner.size() - 4));
        // The inside must itself be framed by ';'; ";; ;; ;;" gives an empty label.
        if (!delimited || inner.size() < 2 || inner.front() != ';' || inner.back() != ';')
            return fail(std::string(keyword) + " takes its label as ;; ;label; ;;");
        if (!mapped())
            return false;
        // The label takes the graph's whole rectangle and the axis it labels; with an area that
        // cannot be placed it is left out without another warning.
        if (map.areaSound())
            graph.marks.emplace_back(
                PlotAxisLabel{map.area(), axis, asUtf8(inner.substr(1, inner.size() - 2)), font});
        return true;
    }

    // Numbers up to a ';', on the rest of the line and on the lines after it.
    bool referenceLines() {
        if (!mapped())
            return false;
        // The line of the keyword, kept for naming the list in messages after later lines are
        // read.
        const int64_t listLine = lines.number();
        // When the area cannot be placed an empty rectangle is used, and the mark is dropped at
        // the end.
        PlotReferenceLines references{map.areaSound() ? map.area() : PageRect{}, {}};
        split(rest);
        for (;;) {
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (parts[i] == ";") {
                    // The ';' must be the last field on its line, so "1 2; 3" is refused.
                    if (i + 1 != parts.size())
                        return fail("nothing may follow the ';' that ends " +
                                    listName("VerticalReferenceLines", listLine));
                    if (map.areaSound())
                        graph.marks.emplace_back(std::move(references));
                    return true;
                }
                double value = 0.0;
                if (!number(parts[i], value))
                    return false;
                // Each value is placed along x as it is read; a value that cannot be placed is
                // warned of with its own line and dropped, while the others stay.
                if (const auto at = placeAlong(PlotAxis::x, value, lines.number()))
                    references.at.push_back(*at);
            }
            // The list may run over several lines, as in "VerticalReferenceLines 1 2" followed by
            // "3 4;".
            if (!continuation(listName("VerticalReferenceLines", listLine)))
                return false;
            // A line whose keyword is a command means the ';' is missing, so that line is reported
            // rather than read as numbers.
            if (findCommand(keyword) != nullptr)
                return listBrokenOff("VerticalReferenceLines", listLine);
            // parts must be split from the new text, because the old parts point into the line it
            // replaced.
            split(trimmed(text));
        }
    }

    // Lines of a position and its quoted label, up to a line of ';'.
    bool ticks(PlotAxis axis) {
        // Nothing may follow CoordinatesX or CoordinatesY on their own line; the ticks start on
        // the next line.
        if (!noArguments() || !mapped())
            return false;
        const int64_t listLine = lines.number();
        const std::string_view listKeyword = axis == PlotAxis::x ? "CoordinatesX" : "CoordinatesY";
        PlotTicks marks{map.areaSound() ? map.area() : PageRect{}, axis, {}, font, solid()};
        for (;;) {
            if (!continuation(listName(listKeyword, listLine)))
                return false;
            const std::string_view line = trimmed(text);
            // A line holding only ';' ends the list, and so does a ';' after a tick's label.
            if (line == ";")
                break;
            if (findCommand(keyword) != nullptr)
                return listBrokenOff(listKeyword, listLine);
            // The position ends at a blank or at the opening quote, so both 2.5 "a" and 2.5"a" can
            // be read.
            std::size_t end = 0;
            while (end < line.size() && !isBlank(line[end]) && line[end] != '"')
                ++end;
            double value = 0.0;
            if (!number(line.substr(0, end), value))
                return false;
            // The label is the rest of the line: 10 "ten"; gives position 10 and label ten, and
            // ends the list.
            std::string_view label = trimmed(line.substr(end));
            const bool ends = label.ends_with(';');
            if (ends)
                label = trimmed(label.substr(0, label.size() - 1));
            // Every tick must have a quoted label, though an empty "" is allowed.
            if (label.size() < 2 || label.front() != '"' || label.back() != '"')
                return fail("a tick of " + listName(listKeyword, listLine) +
                            " takes its position and its label in double quotes");
            // A tick that cannot be placed is warned of and dropped; the rest of the list stays.
            if (const auto at = placeAlong(axis, value, lines.number()))
                marks.ticks.push_back({*at, asUtf8(label.substr(1, label.size() - 2))});
            if (ends)
                break;
        }
        // As with reference lines, a list on an area that cannot be placed is read in full and
        // then dropped.
        if (map.areaSound())
            graph.marks.emplace_back(std::move(marks));
        return true;
    }

    // Lines of one point each, up to a ';'.
    bool polyLine() {
        if (!noArguments() || !mapped())
            return false;
        const int64_t listLine = lines.number();
        // The stroke is taken as it stands at the PolyLine, dashes included.
        PlotPolyLine line{{}, stroke};
        // True when the next placed point must start a new piece: at the start, and after any
        // point that cannot be placed.
        bool broken = true;
        for (;;) {
            if (!continuation(listName("PolyLine", listLine)))
                return false;
            if (findCommand(keyword) != nullptr)
                return listBrokenOff("PolyLine", listLine);
            split(trimmed(text));
            // The ';' may follow the last point, as in "3 4;", or stand alone on its own line.
            const bool ends = !parts.empty() && parts.back() == ";";
            if (ends)
                parts.pop_back();
            if (!parts.empty()) {
                if (parts.size() != 2)
                    return fail("a point of " + listName("PolyLine", listLine) +
                                " takes 2 numbers (x y)");
                double x = 0.0;
                double y = 0.0;
                if (!number(parts[0], x) || !number(parts[1], y))
                    return false;
                // Points A and B, then one that cannot be placed, then C and D, give two pieces, A
                // to B and C to D, so no segment is drawn across the gap.
                if (const auto point = place(x, y, lines.number())) {
                    if (broken)
                        line.pieces.emplace_back();
                    line.pieces.back().push_back(*point);
                    broken = false;
                } else {
                    broken = true;
                }
            }
            if (ends)
                break;
        }
        // A piece of one point draws nothing and is removed; if no piece is left, the polyline is
        // not added.
        std::erase_if(line.pieces, [](const auto& piece) { return piece.size() < 2; });
        if (!line.pieces.empty())
            graph.marks.emplace_back(std::move(line));
        return true;
    }

    bool segment() {
        // The count of numbers is checked before the map, so a malformed line is reported first.
        if (!numbersOfLine(4) || !mapped())
            return false;
        const int64_t line = lines.number();
        const std::optional<PagePoint> from = place(numbers[0], numbers[1], line);
        // The end point is placed only when the start point was, so a segment that cannot be drawn
        // gives at most one warning.
        const std::optional<PagePoint> to =
            from ? place(numbers[2], numbers[3], line) : std::optional<PagePoint>();
        // The segment is stored as a polyline of one piece with the current stroke.
        if (from && to)
            graph.marks.emplace_back(PlotPolyLine{{{*from, *to}}, stroke});
        return true;
    }

    // Reads the next page into into. It returns false both at the end of the file and at a fault;
    // the fault field tells which.
    bool next(PlotPage& into) {
        // A fault or the end is final, so later calls return false at once.
        if (fault || ended)
            return false;
        bool atEnd = false;
        if (!nextLine(atEnd)) {
            // A fault from nextLine, such as an overlong line, has already been recorded.
            if (!atEnd)
                return false;
            ended = true;
            // Only a file with no page at all is a fault at its end. bytesRead counts raw bytes,
            // so a file holding only blank lines or a byte order mark is told that it holds no
            // page.
            if (pagesRead == 0)
                return fail(lines.bytesRead() == 0 ? "the file is empty"
                                                   : "the file holds no page (no BeginPage)",
                            0);
            return false;
        }
        const CommandEntry* entry = findCommand(keyword);
        if (entry == nullptr)
            return unknown();
        // Outside a page only BeginPage may stand; BeginGraph gets a message of its own.
        if (entry->command != Command::beginPage) {
            if (entry->command == Command::beginGraph)
                return fail("a graph outside a page: BeginGraph where no BeginPage is open");
            return fail(std::string(keyword) + " outside a page");
        }
        // page is set only while that page is being read, so handlers and wrongPlace may use it
        // then and at no other time.
        page = &into;
        const bool read = readPage();
        page = nullptr;
        // A page counts only when it has been read up to its EndPage.
        if (read)
            ++pagesRead;
        return read;
    }
};

PlotCommandReader::PlotCommandReader(ByteSource source, WarningSink warn)
    : parser_(std::make_unique<Parser>(std::move(source), std::move(warn))) {}

PlotCommandReader::~PlotCommandReader() = default;

bool PlotCommandReader::nextPage(PlotPage& page) {
    return parser_->next(page);
}

// Empty while reading goes well; once set, it stays set.
const std::optional<PlotCommandNote>& PlotCommandReader::fault() const {
    return parser_->fault;
}

// The raw bytes taken from the source so far, counted per fill, so this can run ahead of the lines
// already parsed.
std::uintmax_t PlotCommandReader::bytesRead() const {
    return parser_->lines.bytesRead();
}
