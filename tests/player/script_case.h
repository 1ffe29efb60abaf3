#pragma once

#include <filesystem>
#include <string>
#include <vector>

// An end-to-end case: a folder tests/<sub>/cases/<case>/ with script.txt, the input files the
// script uses and expected/, the files the run must write, compared byte for byte.
struct ScriptCase {
    std::string name; // <sub>_<case>
    std::filesystem::path folder;
};

// Every case folder under the tests folder, sorted by name.
std::vector<ScriptCase> findScriptCases(const std::filesystem::path& testsFolder);

// Copies the inputs into a fresh short work folder, plays the script there and compares the
// expected files. Empty when the case passed; otherwise what went wrong, one entry a fault.
std::vector<std::string> runScriptCase(const ScriptCase& scriptCase);
