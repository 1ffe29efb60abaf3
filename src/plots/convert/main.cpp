/*
 * Passes the arguments after the program name to the converter and returns its exit status.
 */
#include "plots/convert/plot_converter.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return runPlotConverter(arguments, std::cout, std::cerr);
}
