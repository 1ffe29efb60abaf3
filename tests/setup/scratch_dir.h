/*
 * Gives each test its own empty folder, named after its suite and test, under the build's test
 * output directory. It also has helpers that write and read whole files as raw bytes. scratchDir
 * deletes anything an earlier run left in that folder before recreating it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

// A fresh folder per test under the build tree, with helpers for the small
// files the tests write and read.
inline std::filesystem::path scratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // A slash in a suite or test name would add a path level, so each slash becomes an underscore.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    std::filesystem::path dir = std::filesystem::path(QUORVANE_TEST_OUTPUT_DIR) / "scratch" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
