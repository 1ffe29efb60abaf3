/*
 * Checks that the example data files committed under the examples folder are exactly what
 * makeExampleFiles generates, and that no stray .dat file is left there. It also checks that the
 * standalone generator program writes the same files into a given folder and refuses wrong
 * arguments with the expected status and message. run captures a command's merged output and exit
 * status through popen, and firstDifferingLine turns a mismatch into a line a person can find.
 */
#include "example_data.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The line and the text of the first line where two texts differ, for a person to find it.
std::string firstDifferingLine(const std::string& expected, const std::string& seen) {
    std::size_t at = 0;
    while (at < expected.size() && at < seen.size() && expected[at] == seen[at])
        ++at;
    const std::size_t start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    const auto line = [from](const std::string& text) {
        return "\"" + text.substr(from, text.find('\n', from) - from) + "\"";
    };
    return "line " +
           std::to_string(1 + std::count(expected.begin(), expected.begin() + from, '\n')) +
           ": committed " + line(expected) + ", made " + line(seen);
}

struct ProgramRun {
    int exitStatus = -1;
    std::string output;
};

// Runs a command, its standard error with its output.
ProgramRun run(const std::string& command) {
    ProgramRun result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[256];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, read);
    const int status = ::pclose(pipe);
    // A command ended by a signal leaves -1, as a popen that fails does.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(ExampleFiles, TheGeneratorMakesTheCommittedFilesByteForByte) {
    std::set<std::string> made;
    for (const qvexamples::ExampleFile& file : qvexamples::makeExampleFiles()) {
        made.insert(file.name);
        const std::string committed =
            readFile(std::string(QUORVANE_EXAMPLES_DIR) + "/" + file.name);
        EXPECT_TRUE(committed == file.text)
            << file.name << " differs from what the generator makes, at "
            << firstDifferingLine(committed, file.text);
    }
    // A raw file left in examples/ that the generator no longer makes would go stale unseen.
    for (const auto& entry : fs::directory_iterator(QUORVANE_EXAMPLES_DIR)) {
        if (entry.path().extension() == ".dat") {
            EXPECT_TRUE(made.contains(entry.path().filename().string())) << entry.path();
        }
    }
}

TEST(ExampleFiles, TheGeneratorProgramWritesTheFilesOrSaysWhyNot) {
    TestFolder folder;
    const std::string program = QUORVANE_MAKE_EXAMPLES;
    // The folder is wrapped in single quotes so the shell passes it as one argument even if it
    // holds spaces.
    const ProgramRun written = run(program + " '" + folder.root + "'");
    EXPECT_EQ(written.exitStatus, 0) << written.output;
    for (const qvexamples::ExampleFile& file : qvexamples::makeExampleFiles())
        EXPECT_TRUE(readFile(folder.file(file.name)) == file.text) << file.name;

    const std::string missing = folder.file("missing");
    const struct {
        const char* what;
        std::string arguments;
        int exitStatus;
        std::string message;
    } refusals[] = {
        {"no folder", "", 2, "usage: quorvane_make_examples FOLDER\n"},
        {"two folders", " a b", 2, "usage: quorvane_make_examples FOLDER\n"},
        {"a folder that is not there", " '" + missing + "'", 1,
         "quorvane_make_examples: cannot write " + missing + "/arithmetic.dat\n"},
    };
    // Each argument string starts with its own space because it is appended straight to the
    // program name; the empty one runs the program with no argument.
    for (const auto& refusal : refusals) {
        const ProgramRun refused = run(program + refusal.arguments);
        EXPECT_EQ(refused.exitStatus, refusal.exitStatus) << refusal.what;
        EXPECT_EQ(refused.output, refusal.message) << refusal.what;
    }
    // The generator must not create the missing folder in order to write into it.
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace
