/*
 * Finds the script cases under a tests folder, plays each one in a fresh temporary folder, and
 * compares the files written there with the expected ones. A case is a folder holding script.txt
 * under tests/SUB/cases/, named SUB_CASE, and the list is sorted by that name. runScriptCase
 * copies the case's other entries into the work folder, plays the script, and then checks each
 * regular file under expected against the file at the same relative path in the work folder.
 * Faults are gathered as messages, and the work folder is removed only when there are none.
 */
#include "script_case.h"

#include "player.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where two files first differ, said so that a person finds it.
std::string firstDifference(const std::string& expected, const std::string& written) {
    // For example, with expected "ab\ncd" and written "ab\nce", at stops at 4, line is 1 + 1 = 2,
    // and around quotes "cd" and "ce". When one text is a prefix of the other, at equals the
    // shorter length.
    std::size_t at = 0;
    while (at < expected.size() && at < written.size() && expected[at] == written[at])
        ++at;
    std::size_t line =
        1 + static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + at, '\n'));
    auto around = [at](const std::string& text) {
        // With at at 0 the search looks only at byte 0. A line with no newline before it starts at
        // 0, and one with no newline after it runs to the end, because a substr length of npos
        // takes the rest.
        std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
        start = start == std::string::npos ? 0 : start + 1;
        std::size_t end = text.find('\n', at);
        return "\"" + text.substr(start, end == std::string::npos ? end : end - start) + "\"";
    };
    return "differs at byte " + std::to_string(at) + " (line " + std::to_string(line) +
           "): expected " + around(expected) + ", written " + around(written) + " (" +
           std::to_string(expected.size()) + " bytes expected, " + std::to_string(written.size()) +
           " written)";
}

// A short work folder, as a user types paths into the forms' boxes.
fs::path makeWorkFolder() {
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array. On failure the
    // empty path tells runScriptCase to report it.
    char pattern[] = "/tmp/qvcaseXXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made != nullptr ? fs::path(made) : fs::path();
}

} // namespace

std::vector<ScriptCase> findScriptCases(const fs::path& testsFolder) {
    std::vector<ScriptCase> cases;
    for (const auto& sub : fs::directory_iterator(testsFolder)) {
        const fs::path casesFolder = sub.path() / "cases";
        // Entries that are not folders, or that have no cases folder, are skipped.
        if (!sub.is_directory() || !fs::is_directory(casesFolder))
            continue;
        for (const auto& folder : fs::directory_iterator(casesFolder))
            if (fs::is_regular_file(folder.path() / "script.txt"))
                cases.push_back(
                    {sub.path().filename().string() + "_" + folder.path().filename().string(),
                     folder.path()});
    }
    std::sort(cases.begin(), cases.end(),
              [](const ScriptCase& a, const ScriptCase& b) { return a.name < b.name; });
    return cases;
}

std::vector<std::string> runScriptCase(const ScriptCase& scriptCase) {
    std::vector<std::string> faults;
    const fs::path work = makeWorkFolder();
    if (work.empty())
        return {"cannot make a work folder under /tmp"};
    for (const auto& entry : fs::directory_iterator(scriptCase.folder)) {
        const std::string name = entry.path().filename().string();
        // script.txt is read from the case folder and expected is only compared, so neither is
        // copied. Subfolders are copied whole.
        if (name != "script.txt" && name != "expected")
            fs::copy(entry.path(), work / name, fs::copy_options::recursive);
    }

    PlayOutcome outcome = playScript((scriptCase.folder / "script.txt").string(), work.string());
    if (!outcome.passed)
        faults.push_back(outcome.message);

    const fs::path expected = scriptCase.folder / "expected";
    if (fs::is_directory(expected)) {
        // Recursive, so files in subfolders of expected are looked for at the same relative paths
        // in the work folder.
        for (const auto& entry : fs::recursive_directory_iterator(expected)) {
            if (!entry.is_regular_file())
                continue;
            const fs::path relative = fs::relative(entry.path(), expected);
            const fs::path written = work / relative;
            // A missing file is one fault, and its comparison is skipped.
            if (!fs::is_regular_file(written)) {
                faults.push_back(relative.string() + ": not written");
                continue;
            }
            std::string want = readAll(entry.path());
            std::string got = readAll(written);
            if (want != got)
                faults.push_back(relative.string() + ": " + firstDifference(want, got));
        }
    }
    // A failing case keeps its folder, and its path is added as the last fault.
    if (faults.empty())
        fs::remove_all(work);
    else
        faults.push_back("the run's files are kept in " + work.string());
    return faults;
}
