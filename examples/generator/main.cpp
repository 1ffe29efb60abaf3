#include "example_data.h"
#include "project/staged_files.h"

#include <iostream>
#include <string>

// Writes the example raw response files into the folder given, each whole or not at all.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quorvane_make_examples FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    for (const qvexamples::ExampleFile& file : qvexamples::makeExampleFiles()) {
        const std::string target = folder + "/" + file.name;
        const bool written = writeWholeFile(target, [&file](std::ostream& out) {
            out << file.text;
            return static_cast<bool>(out);
        });
        if (!written) {
            std::cerr << "quorvane_make_examples: cannot write " << target << '\n';
            return 1;
        }
    }
    return 0;
}
