/*
 * Runs the batch program on its arguments, drawing progress only when standard error is a
 * terminal.
 */
#include "app/batch/batch_run.h"

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return runBatchProgram(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
