/*
 * Small helpers that read and write whole text files in binary mode, so line endings pass through
 * unchanged, and that build paths in the test output folder.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Files of the report tests, in the test's output folder.
inline std::string outputPath(const std::string& name) {
    return std::string(QUORVANE_TEST_OUTPUT_DIR) + "/" + name;
}

inline std::string readText(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// getline drops each '\n' but keeps any '\r'; a last line without a newline is still returned.
inline std::vector<std::string> readLines(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline void writeText(const std::string& fileName, const std::string& text) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << text;
}
