/*
 * Test helpers for a scratch folder and for whole-file byte reads and writes. TempDir builds its
 * path from QUORVANE_TEST_OUTPUT_DIR and "tmp-" plus the given name. It empties that folder when
 * built and deletes it with all its contents when destroyed. file() only joins a name to the
 * folder and creates nothing; readAllBytes and writeAllBytes move a file's full content as raw
 * bytes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder under the test's build directory, removed at the end.
class TempDir {
public:
    explicit TempDir(const std::string& name)
        : root(std::filesystem::path(QUORVANE_TEST_OUTPUT_DIR) / ("tmp-" + name)) {
        // Removing first drops whatever an earlier run with the same name left behind, so each
        // test starts with an empty folder.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~TempDir() { std::filesystem::remove_all(root); }
    // Copies are deleted because each copy's destructor would remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (root / name).string(); }

private:
    std::filesystem::path root;
};

inline std::vector<unsigned char> readAllBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeAllBytes(const std::string& fileName, const std::vector<unsigned char>& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
