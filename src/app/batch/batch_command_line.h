#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The command line of quorvane-batch: a command, its files and its options, checked against
// what the command takes.
struct BatchCommand {
    std::string name;               // "new", "analyze", ...
    std::vector<std::string> files; // as given: the raw file, the projects, the folder
    std::vector<std::pair<std::string, std::string>> options; // in order; a flag's value is ""

    // The value of the option's last use, or nothing.
    std::optional<std::string> value(const std::string& option) const;
    bool flag(const std::string& option) const { return value(option).has_value(); }
    // Every use of the option, in order.
    std::vector<std::string> values(const std::string& option) const;
};

// What the command line asks for: a command to run, or a text to print and the exit status
// to end with (0 for --help, 2 for a command line the program refuses).
struct ParsedCommandLine {
    std::optional<BatchCommand> command;
    std::string text;
    int exitStatus = 0;
};

ParsedCommandLine parseBatchCommandLine(const std::vector<std::string>& arguments);

// The usage of every command, and the options of one with their defaults.
std::string batchUsage();
std::string batchCommandHelp(const std::string& command);
