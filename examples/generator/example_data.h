#pragma once

#include <string>
#include <vector>

namespace qvexamples {

// One raw response file of the examples: its name and its whole text.
struct ExampleFile {
    std::string name;
    std::string text;
};

// The example raw response files, each made from fixed seeds, the same bytes on every machine:
// a multiple-choice arithmetic test, a second group that took it, and a rating scale.
std::vector<ExampleFile> makeExampleFiles();

} // namespace qvexamples
