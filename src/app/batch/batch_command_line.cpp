/*
 * Checks a batch command line against one fixed table of commands and their options, and builds
 * both the general usage and each command's help text from that same table. parseBatchCommandLine
 * takes the command from the first argument, then walks the rest in order. Each argument becomes a
 * file, switches the rest to files after "--", ends with help, or names an option whose value is
 * checked against its choices and then its value kind. The file count is checked only at the end.
 * The result carries either the command or a message, with exit status 0 or 2. BatchCommand keeps
 * options in the order given, so value and values can choose between repeats.
 */
#include "app/batch/batch_command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace {

// One option of a command: valueName is what help shows after the name, choices (when given) are
// the only accepted values and replace valueName in help, and byDefault is text for help only;
// nothing here applies it.
struct OptionDescription {
    const char* name;
    const char* valueName; // nullptr: a flag
    const char* help;
    const char* byDefault;
    std::vector<std::string> choices{}; // empty: any value
};

// One command: minFiles and maxFiles bound the number of non-option arguments, and files is only
// the synopsis text shown in usage and in the refusal when the count is wrong.
struct CommandDescription {
    const char* name;
    const char* files; // the synopsis of the files
    std::size_t minFiles;
    std::size_t maxFiles;
    const char* summary;
    std::vector<OptionDescription> options;
};

// Built once on the first call and kept for the program's life, so the pointers handed out by
// findCommand and findOption stay valid; the order of entries is the order of the usage text.
const std::vector<CommandDescription>& commands() {
    static const std::vector<CommandDescription> descriptions{
        {"new",
         "RAW.dat",
         1,
         1,
         "Sets up a new project from a raw response file (.dat or .txt).",
         {
             {"--title", "TEXT", "first line of the title (at most 40 characters)",
              "the raw file's name and \" data\""},
             {"--second-title", "TEXT", "second line of the title (at most 40 characters)",
              "empty"},
             {"--score-label", "TEXT", "short label for plots (at most 20 characters)", "empty"},
             {"--scale", nullptr, "the items are scale items", "multiple-choice items"},
             {"--items", "N",
              "number of items, with the selection items; the counts are then not read from "
              "the first line",
              "read from the first line"},
             {"--label-chars", "L", "number of label characters of a subject (with --items)", "0"},
             {"--lines-per-subject", "K", "number of lines of a subject's record", "1"},
             {"--omit", "CHARS", "the characters that mark an omitted response (at most 5)",
              "one blank"},
             {"--selection-items", "LIST",
              "numbers of the items that select the subjects, separated by commas or blanks",
              "none"},
             {"--work-files", "STEM",
              "path and name of the project's files, without '.' and extension (with "
              "--selection-items)",
              "the raw file's, without its extension"},
         }},
        {"edit",
         "PROJECT.qv",
         1,
         1,
         "Changes items and option weights of a project; it must be analysed again after.",
         {
             {"--item", "N", "the item the options after it change (repeatable)", "none"},
             {"--label", "TEXT", "the item's label (at most 8 characters)", "unchanged"},
             {"--type", "TYPE", "the item's type", "unchanged", {"multiple-choice", "scale"}},
             {"--correct", "K",
              "the item's correct option; its weights become 1 for it and 0 for the others",
              "unchanged"},
             {"--reverse-weights", nullptr, "reverses the item's option weights in rank order",
              "off"},
             {"--formula-score", nullptr,
              "a multiple-choice item becomes a scale item weighted Right - Wrong/(M-1)", "off"},
             {"--weights", "W1,W2,...",
              "the weights of the item's options 1, 2, ... in turn, after the changes above; an "
              "empty entry leaves its option's weight",
              "unchanged"},
         }},
        {"analyze",
         "PROJECT.qv",
         1,
         1,
         "Estimates the option curves and everything derived from them.",
         {
             {"--display-values", "N", "number of evaluation points (at most 101)", "51"},
             {"--smoothing", "H", "smoothing parameter",
              "1.1 N^-0.2 for N subjects, to two decimals"},
             {"--lower", "L", "lower limit of the standard normal trait values",
              "-2.0, -2.5, -3.0 or -3.5 for up to 100, 1000, 10000 or more subjects"},
             {"--upper", "U", "upper limit of the standard normal trait values",
              "2.0, 2.5, 3.0 or 3.5 likewise"},
             {"--input-scores", nullptr, "ranks the subjects by the trait score table (.abi)",
              "the test scores"},
             {"--rest-scores", nullptr, "smooths each item against the rest scores",
              "the test scores"},
             {"--monotone", nullptr, "right answer option curves are forced to be monotonic",
              "off"},
             {"--continue-not-monotone",
              "ANSWER",
              "the answer to \"Monotonicity Check\": go on with an expected score that is not "
              "monotone",
              "yes",
              {"yes", "no"}},
             {"--continue-negative-variance",
              "ANSWER",
              "the answer to \"Negative Variance Check\": go on with a negative standard error",
              "yes",
              {"yes", "no"}},
         }},
        {"score",
         "PROJECT.qv",
         1,
         1,
         "Writes every subject's trait score estimate to the trait score table (.abi).",
         {}},
        {"plotfile",
         "PROJECT.qv",
         1,
         1,
         "Writes the plot command file (.qvw).",
         {
             {"--display-variable",
              "V",
              "the horizontal axis: 0 standard normal trait, 1 expected score, 2 expected rest "
              "score, 3 arc length",
              "1",
              {"0", "1", "2", "3"}},
         }},
        {"compare",
         "REFERENCE.qv FOCAL.qv...",
         1,
         1000,
         "Compares the groups of analysed projects for DIF and writes the DIF table (.cmp) "
         "beside the reference project.",
         {
             {"--group-label", "TEXT",
              "a group's label (at most 8 characters): the reference group's first, then the "
              "focal groups' in order (repeatable)",
              "the last 8 characters of the project's name"},
         }},
        {"export",
         "PROJECT.qv FOLDER",
         2,
         2,
         "Writes an analysed project's option curves, expected item scores, test curves, item "
         "table and, once scored, its subjects' trait scores as CSV files into FOLDER.",
         {}},
    };
    return descriptions;
}

// Exact, case-sensitive match on the first table entry with that name; nullptr when none matches.
const CommandDescription* findCommand(const std::string& name) {
    for (const CommandDescription& described : commands())
        if (name == described.name)
            return &described;
    return nullptr;
}

const OptionDescription* findOption(const CommandDescription& command, const std::string& name) {
    for (const OptionDescription& option : command.options)
        if (name == option.name)
            return &option;
    return nullptr;
}

// Puts the separator before every word after the first, e.g. {"yes", "no"} with ", " gives "yes,
// no".
std::string joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : separator) + word;
    return text;
}

// What the value of an option must be beyond a text: the forms read numbers leniently (a text
// without one is 0), so a typing error on a command line would go unnoticed.
enum class ValueKind { wholeNumber, itemNumber, number, numbers, wholeNumbers };

// Options missing from this map, such as --title, --omit or --label, take any text unchecked.
const std::map<std::string, ValueKind, std::less<>>& valueKinds() {
    static const std::map<std::string, ValueKind, std::less<>> kinds{
        {"--items", ValueKind::wholeNumber},
        {"--label-chars", ValueKind::wholeNumber},
        {"--lines-per-subject", ValueKind::wholeNumber},
        {"--selection-items", ValueKind::wholeNumbers},
        {"--item", ValueKind::itemNumber},
        {"--correct", ValueKind::itemNumber},
        {"--weights", ValueKind::numbers},
        {"--display-values", ValueKind::wholeNumber},
        {"--smoothing", ValueKind::number},
        {"--lower", ValueKind::number},
        {"--upper", ValueKind::number},
    };
    return kinds;
}

// ASCII digits only, no sign or point; leading zeros pass ("007"), and the length is not bounded.
bool isWholeNumber(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number with at least one nonzero digit: "0" and "000" are refused, "01" is accepted.
bool isItemNumber(std::string_view text) {
    return isWholeNumber(text) && text.find_first_not_of('0') != std::string_view::npos;
}

// A number as the forms read one: an optional sign, digits with an optional point and exponent.
bool isNumber(std::string_view text) {
    // One leading sign is removed first because from_chars does not accept '+'; the later
    // starts_with('-') check then refuses a second sign, as in "+-3" or "--3", which from_chars
    // alone would read as negative.
    if (text.starts_with('+') || text.starts_with('-'))
        text.remove_prefix(1);
    double value = 0.0;
    // Requiring end to reach the text's end refuses trailing text such as "2x"; an out-of-range
    // value like "1e999" gives an error code, and isfinite refuses "inf" and "nan", which
    // from_chars would accept. Worked example: "-1.5e2" becomes "1.5e2", reads as 150 and passes.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && !text.starts_with('-') && ec == std::errc() &&
           end == text.data() + text.size() && std::isfinite(value);
}

// The entries of a list separated by commas (and, for whole numbers, blanks).
std::vector<std::string> entriesOf(const std::string& list, const char* separators) {
    // Empty entries are kept: "1,,2" gives "1", "", "2", an empty list gives one empty entry, and
    // "3, 5" split on ", " gives "3", "", "5"; the callers skip empty entries.
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find_first_of(separators, start);
        entries.push_back(list.substr(start, end - start));
        if (end == std::string::npos)
            return entries;
        start = end + 1;
    }
}

// What is wrong with the option's value; empty when nothing is.
std::string valueError(const std::string& option, const std::string& value) {
    // An option without a value kind has nothing more to check, so its error is empty.
    const auto kind = valueKinds().find(option);
    if (kind == valueKinds().end())
        return {};
    switch (kind->second) {
    case ValueKind::wholeNumber:
        if (isWholeNumber(value))
            return {};
        return option + " takes a whole number, not \"" + value + "\"";
    case ValueKind::itemNumber:
        if (isItemNumber(value))
            return {};
        return option + " takes a number from 1, not \"" + value + "\"";
    case ValueKind::number:
        if (isNumber(value))
            return {};
        return option + " takes a number, not \"" + value + "\"";
    // An empty entry is let through here because it means the option's weight stays, e.g. "1,,0"
    // changes only options 1 and 3.
    case ValueKind::numbers:
        for (const std::string& entry : entriesOf(value, ","))
            if (!entry.empty() && !isNumber(entry))
                return option + " takes numbers separated by commas, not \"" + entry + "\"";
        return {};
    case ValueKind::wholeNumbers:
        // Each non-empty entry must be an item number from 1, so "3 0" is refused at "0".
        for (const std::string& entry : entriesOf(value, ", "))
            if (!entry.empty() && !isItemNumber(entry))
                return option + " takes item numbers separated by commas or blanks, not \"" +
                       entry + "\"";
        return {};
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Every refusal exits with status 2 and names the command when there is one, e.g. refused("edit",
// "unknown option --x") gives "quorvane-batch edit: unknown option --x" and then "Try
// 'quorvane-batch edit --help'.".
ParsedCommandLine refused(const std::string& command, const std::string& message) {
    return {std::nullopt,
            "quorvane-batch" + (command.empty() ? "" : " " + command) + ": " + message +
                "\nTry 'quorvane-batch " + (command.empty() ? "" : command + " ") + "--help'.\n",
            2};
}

} // namespace

// Scans from the end so that the last of repeated options wins; a flag that was given yields an
// empty string, not nullopt.
std::optional<std::string> BatchCommand::value(const std::string& option) const {
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == option)
            return it->second;
    return std::nullopt;
}

// All values of the option in command-line order, for options given more than once such as --item
// or --group-label.
std::vector<std::string> BatchCommand::values(const std::string& option) const {
    std::vector<std::string> found;
    for (const auto& [name, value] : options)
        if (name == option)
            found.push_back(value);
    return found;
}

std::string batchUsage() {
    std::string text = "Usage:\n";
    for (const CommandDescription& described : commands())
        text += "  quorvane-batch " + std::string(described.name) + " " + described.files +
                (described.options.empty() ? "" : " [options]") + "\n";
    text += "  quorvane-batch COMMAND --help\n\n"
            "Runs one step of Quorvane without a window. Each message the step shows is a line "
            "on standard error.\nExit status: 0 when the step finished, 1 when it ended with an "
            "error, 2 for a wrong command line.\n";
    return text;
}

// An unknown command falls back to the general usage; an option with choices shows them joined by
// '|', e.g. "--type multiple-choice|scale".
std::string batchCommandHelp(const std::string& command) {
    const CommandDescription* described = findCommand(command);
    if (described == nullptr)
        return batchUsage();
    std::string text = "Usage: quorvane-batch " + std::string(described->name) + " " +
                       described->files + (described->options.empty() ? "" : " [options]") + "\n" +
                       described->summary + "\n";
    if (!described->options.empty())
        text += "\nOptions:\n";
    for (const OptionDescription& option : described->options) {
        std::string value;
        if (option.valueName != nullptr)
            value = " " + (option.choices.empty() ? std::string(option.valueName)
                                                  : joined(option.choices, "|"));
        text += "  " + std::string(option.name) + value + "\n      " + option.help +
                " (default: " + option.byDefault + ")\n";
    }
    return text;
}

// No arguments is a wrong command line (status 2), while a leading --help or -h asks for usage and
// exits 0.
ParsedCommandLine parseBatchCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return {std::nullopt, batchUsage(), 2};
    if (arguments.front() == "--help" || arguments.front() == "-h")
        return {std::nullopt, batchUsage(), 0};
    // The command must come first; an option placed before it is taken as an unknown command.
    const CommandDescription* described = findCommand(arguments.front());
    if (described == nullptr)
        return refused("", "unknown command " + arguments.front());

    BatchCommand command;
    command.name = described->name;
    bool onlyFiles = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An argument not starting with '-', or a lone "-", is a file; after "--" every argument
        // is a file, even "--help".
        if (onlyFiles || !argument.starts_with("-") || argument == "-") {
            command.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        // Help stops parsing at once with status 0, so arguments after it are never checked.
        if (argument == "--help" || argument == "-h")
            return {std::nullopt, batchCommandHelp(described->name), 0};
        // Splits "--name=value" at the first '=', so "--title=a=b" gives the value "a=b".
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionDescription* option = findOption(*described, name);
        if (option == nullptr)
            return refused(described->name, "unknown option " + name);
        std::string value;
        // A flag with any '=' is refused, even "--scale=" with nothing after it.
        if (option->valueName == nullptr) {
            if (equals != std::string::npos)
                return refused(described->name, "the option " + name + " takes no value");
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return refused(described->name,
                           "the option " + name + " needs a value " + option->valueName);
        }
        // Choices are checked before the value kind, e.g. "--display-variable 4" is refused here.
        if (!option->choices.empty() &&
            std::ranges::find(option->choices, value) == option->choices.end())
            return refused(described->name, "the option " + name + " takes " +
                                                joined(option->choices, ", ") + ", not \"" + value +
                                                "\"");
        if (const std::string error = valueError(name, value); !error.empty())
            return refused(described->name, error);
        // Any option may repeat; all repeats are kept in order for value and values to choose
        // from.
        command.options.emplace_back(name, std::move(value));
    }
    // The file count is checked only after every argument, so files may come before, between or
    // after options; e.g. compare accepts 1 to 1000 files and export exactly 2.
    if (command.files.size() < described->minFiles || command.files.size() > described->maxFiles)
        return refused(described->name,
                       std::string("the command takes ") + described->files +
                           (command.files.size() < described->minFiles ? ", which are not all given"
                                                                       : ", and no more files"));
    // Success carries an empty message and status 0.
    return {std::move(command), {}, 0};
}
