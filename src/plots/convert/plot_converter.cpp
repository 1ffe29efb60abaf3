/*
 * Acts as the command-line front end of the plot converter. It parses the arguments into an input,
 * an output, a paper size and a help flag, checks that the output's extension names a document
 * kind, and hands the job to convertPlotFile. A bad command line or extension prints one line with
 * the usage and gives the usage status; a refused conversion prints its message and gives the
 * refused status, while warnings go to err as they arrive.
 */
#include "plots/convert/plot_converter.h"

#include "plots/pages/plot_documents.h"

#include <filesystem>
#include <optional>

namespace {

constexpr const char* program = "quorvane-plot";
constexpr const char* usageLine =
    "usage: quorvane-plot FILE.qvw [-o OUT.ps|OUT.pdf|OUT.svg] [--paper letter|a4]";

constexpr const char* helpText =
    "Turns a plot command file (.qvw) of Quorvane's Plot file step into pages.\n"
    "\n"
    "  -o OUT           the output; its extension chooses the kind:\n"
    "                   .ps  PostScript, every page in one file (the default: FILE with .ps)\n"
    "                   .pdf PDF, every page in one file\n"
    "                   .svg SVG, one file a page: OUT for a file of one page,\n"
    "                        else OUT with -1, -2, ... before its extension\n"
    "  --paper letter|a4  the paper of every page (US Letter unless a4 is chosen)\n"
    "  --help           this help\n"
    "\n"
    "Exit status: 0 written, 1 input it cannot convert (one message FILE:LINE: what is wrong,\n"
    "nothing written), 2 a wrong command line.\n";

struct CommandLine {
    std::string input;
    std::string output;
    PaperSize paper = letterPaper;
    bool help = false;
};

// The command line, or the one-line message of what is wrong with it.
std::optional<CommandLine> parse(const std::vector<std::string>& arguments, std::string& wrong) {
    CommandLine line;
    bool optionsEnded = false;
    std::optional<std::string> output;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument as the option's value by advancing i, so the loop skips it; an
        // option given last sets wrong and yields nothing.
        const auto value = [&](const std::string& option) -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                wrong = option + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        // Anything after --, any word not starting with a dash, an empty argument and a lone - are
        // the input file; a second such word is refused.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (!line.input.empty()) {
                wrong = "one plot command file only, not also " + argument;
                return std::nullopt;
            }
            line.input = argument;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            // Parsing goes on after --help, so a bad later option still fails before help is
            // shown.
            line.help = true;
        } else if (argument == "-o") {
            // A repeated -o keeps its last value.
            output = value(argument);
            if (!output)
                return std::nullopt;
        } else if (argument == "--paper" || argument.starts_with("--paper=")) {
            const std::optional<std::string> paper =
                argument == "--paper" ? value(argument) : argument.substr(8);
            if (!paper)
                return std::nullopt;
            if (*paper == "letter") {
                line.paper = letterPaper;
            } else if (*paper == "a4") {
                line.paper = a4Paper;
            } else {
                wrong = "--paper takes letter or a4, not " + *paper;
                return std::nullopt;
            }
        } else {
            wrong = "unknown option " + argument;
            return std::nullopt;
        }
    }
    // Help needs no input file, so it returns before the input check.
    if (line.help)
        return line;
    if (line.input.empty()) {
        wrong = "no plot command file given";
        return std::nullopt;
    }
    // Without -o the output is the input with its extension replaced, so "plots/run.qvw" becomes
    // "plots/run.ps"; an extension given with -o is checked by the caller, not here.
    line.output =
        output ? *output : std::filesystem::path(line.input).replace_extension(".ps").string();
    return line;
}

} // namespace

int runPlotConverter(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    std::string wrong;
    const std::optional<CommandLine> line = parse(arguments, wrong);
    if (!line) {
        err << program << ": " << wrong << "; " << usageLine << "\n";
        return plotConverterExit::usage;
    }
    if (line->help) {
        out << usageLine << "\n\n" << helpText;
        return plotConverterExit::converted;
    }
    // An output extension with no document kind is a usage error, like a wrong option.
    const std::optional<DocumentKind> kind = documentKindOf(line->output);
    if (!kind) {
        err << program << ": -o " << line->output << ": the extension must be .ps, .pdf or .svg; "
            << usageLine << "\n";
        return plotConverterExit::usage;
    }
    // The conversion's warnings go to err one per line as they come; only the result decides the
    // exit status.
    const PlotConversionResult result =
        convertPlotFile({line->input, line->output, *kind, line->paper},
                        [&err](const std::string& warning) { err << warning << "\n"; });
    if (!result.converted) {
        err << result.message << "\n";
        return plotConverterExit::refused;
    }
    return plotConverterExit::converted;
}
