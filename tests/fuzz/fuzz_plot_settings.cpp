// A plot settings file read into a layout record.

#include "fuzz_support.h"

#include "project/plot_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string fileName = fuzzFolder() + "/settings.txt";
    writeFuzzFile(fileName, {reinterpret_cast<const char*>(data), size});
    pagespec layout;
    layout.readFromFile(fileName);
    return 0;
}
