// A raw response file made into a project by the New step's core. The first bytes of the input
// choose the layout the user typed: counts line or not, items, label characters, lines per
// subject, selection items, item type; the rest is the file.

#include "fuzz_support.h"

#include "setup/core/new_project.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 6)
        return 0;
    const std::string folder = fuzzFolder();
    NewProjectInput input;
    input.rawFile = folder + "/raw.dat";
    input.projectPath = folder + "/raw";
    input.countsInFirstLine = (data[0] & 1) != 0;
    input.defaultItemType = (data[0] & 2) != 0 ? 'S' : 'M';
    input.omitChars = (data[0] & 4) != 0 ? " " : "9 ";
    input.numItems = data[1] % 64;
    input.numLabelChars = data[2] % 16;
    input.linesPerSubject = std::to_string(data[3] % 4);
    for (int k = 0; k < data[4] % 3; ++k)
        input.selectionIndices.push_back(k * (data[5] % 5 + 1));
    input.title1 = "fuzz";
    writeFuzzFile(input.rawFile, {reinterpret_cast<const char*>(data) + 6, size - 6});
    buildNewProject(input, {});
    return 0;
}
