/*
 * Checks the plot converter's command line in two ways. First it runs in process through
 * runPlotConverter, with string streams standing in for standard output and error. Then it runs as
 * a program started by the shell with the display variables removed from its environment. A table
 * pairs argument lists with an exit status and the exact error text: 0 for success, 2 for a wrong
 * command line (the message ends with the usage line) and 1 for an input that cannot be converted.
 * The files written by the successful rows are then checked by their first bytes.
 */
#include "plots/convert/plot_converter.h"
#include "support/plot_command_text.h"
#include "support/test_files.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ConverterRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Output and error go to separate streams, so a test can tell which stream a message went to.
ConverterRun run(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    ConverterRun result;
    result.status = runPlotConverter(arguments, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Every command-line error ends with this after "; ", and help prints it as its first line.
const std::string usage =
    "usage: quorvane-plot FILE.qvw [-o OUT.ps|OUT.pdf|OUT.svg] [--paper letter|a4]";

TEST(PlotConverter, AnswersEachCommandLineWithItsStatusAndOneMessage) {
    TestFolder folder;
    const std::string input = folder.file("exam.qvw");
    writeFile(input, oneGraphFile());
    const std::string fifo = folder.file("fifo.qvw");
    // The named pipe is a path that exists but is not a regular file; mode 0600 limits it to the
    // current user.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string binary = folder.file("binary.qvw");
    writeFile(binary, std::string("BeginPage\n\0\x01\x02", 13));
    // Each row holds the arguments, the exit status and the whole standard error text, which is
    // empty on success.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{input}, 0, ""},
        {{input, "-o", folder.file("exam.pdf"), "--paper", "a4"}, 0, ""},
        {{"--paper=letter", "-o", folder.file("exam.svg"), "--", input}, 0, ""},
        {{}, 2, "quorvane-plot: no plot command file given; " + usage + "\n"},
        {{input, "--colour"}, 2, "quorvane-plot: unknown option --colour; " + usage + "\n"},
        {{input, "-o"}, 2, "quorvane-plot: -o needs a value; " + usage + "\n"},
        {{input, "--paper", "a5"},
         2,
         "quorvane-plot: --paper takes letter or a4, not a5; " + usage + "\n"},
        {{input, input},
         2,
         "quorvane-plot: one plot command file only, not also " + input + "; " + usage + "\n"},
        {{input, "-o", folder.file("exam.png")},
         2,
         "quorvane-plot: -o " + folder.file("exam.png") +
             ": the extension must be .ps, .pdf or .svg; " + usage + "\n"},
        {{folder.file("missing.qvw")}, 1, folder.file("missing.qvw") + ": no such file\n"},
        {{fifo}, 1, fifo + ": a FIFO (named pipe), not a file: only regular files are converted\n"},
        {{binary},
         1,
         binary + ":2: a byte that is not text (0x00): this is not a plot command file\n"},
    };
    // Standard output must stay empty on every row, whether it succeeds or fails. The expected
    // error text is streamed with the status so a failure shows which row it came from.
    for (const auto& c : cases) {
        const ConverterRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.err;
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    // The default output is the input with .ps in place of its extension.
    EXPECT_TRUE(readFile(folder.file("exam.ps")).starts_with("%!PS-Adobe-3.0\n"));
    // The three successful rows each left one file, and each file's first bytes show its format:
    // the default .ps, and the -o targets .pdf and .svg.
    EXPECT_TRUE(readFile(folder.file("exam.pdf")).starts_with("%PDF-"));
    EXPECT_TRUE(readFile(folder.file("exam.svg")).starts_with("<?xml"));
    // The binary input failed, so no default output was left beside it.
    EXPECT_FALSE(std::filesystem::exists(folder.file("binary.ps")));
}

// Help exits with 0 and writes the usage line to standard output, not to standard error.
TEST(PlotConverter, HelpGoesToStandardOutput) {
    const ConverterRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with(usage + "\n")) << help.out;
    EXPECT_EQ(help.err, "");
}

// The program as a user runs it, with no display: its exit status and its output file.
TEST(PlotConverter, RunsWithoutADisplay) {
    TestFolder folder;
    const std::string input = folder.file("exam.qvw");
    writeFile(input, oneGraphFile());
    const std::string program = QUORVANE_PLOT_CONVERTER;
    const auto status = [&](const std::string& arguments) {
        // env -u unsets DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM. Single quotes keep the
        // program path as one shell word, and standard error is discarded because only the status
        // is compared.
        const int raw = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                     program + "' " + arguments + " 2>/dev/null")
                                        .c_str());
        // std::system returns a wait status. A program ended by a signal maps to -1, which matches
        // none of the expected codes.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status("'" + input + "' -o '" + folder.file("exam.pdf") + "'"), 0);
    EXPECT_TRUE(readFile(folder.file("exam.pdf")).starts_with("%PDF-"));
    // The built program keeps the in-process codes: 1 for a missing input and 2 for an unknown
    // option.
    EXPECT_EQ(status("'" + folder.file("missing.qvw") + "'"), 1);
    EXPECT_EQ(status("--wrong"), 2);
}

} // namespace
