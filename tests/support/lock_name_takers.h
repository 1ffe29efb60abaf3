#pragma once

#include "support/test_files.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What can stand at a lock file's name without being a lock file, each made at lock, with the
// links pointing into a folder of their own. unchanged() tells whether that folder, and the
// file with bytes, mode and time of its own that some links point to, are as they were made.
class LockNameTakers {
public:
    struct Taker {
        const char* name;
        std::function<void(const std::string& lock)> make;
    };

    LockNameTakers() {
        namespace fs = std::filesystem;
        writeFile(target_, "precious bytes");
        fs::permissions(target_, targetMode);
        fs::last_write_time(target_, fs::last_write_time(target_) - std::chrono::hours(24));
        targetTime_ = fs::last_write_time(target_);
        writeFile(empty_, "");
        contents_ = folderContents(elsewhere_.root);
    }

    std::vector<Taker> takers() const {
        namespace fs = std::filesystem;
        return {
            {"a dangling link",
             [this](const std::string& lock) {
                 fs::create_symlink(elsewhere_.file("missing"), lock);
             }},
            {"a link to a file elsewhere",
             [this](const std::string& lock) { fs::create_symlink(target_, lock); }},
            {"a link to an empty file",
             [this](const std::string& lock) { fs::create_symlink(empty_, lock); }},
            {"a link to a folder",
             [this](const std::string& lock) { fs::create_symlink(elsewhere_.root, lock); }},
            {"a link to itself", [](const std::string& lock) { fs::create_symlink(lock, lock); }},
            {"a FIFO", [](const std::string& lock) { ::mkfifo(lock.c_str(), 0666); }},
            {"a folder", [](const std::string& lock) { fs::create_directory(lock); }},
            {"a file with bytes", [](const std::string& lock) { writeFile(lock, "notes\n"); }},
        };
    }

    bool unchanged() const {
        namespace fs = std::filesystem;
        return folderContents(elsewhere_.root) == contents_ &&
               fs::status(target_).permissions() == targetMode &&
               fs::last_write_time(target_) == targetTime_;
    }

private:
    static constexpr std::filesystem::perms targetMode =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

    TestFolder elsewhere_;
    std::string target_ = elsewhere_.file("precious");
    std::string empty_ = elsewhere_.file("empty");
    std::filesystem::file_time_type targetTime_;
    std::map<std::string, std::string> contents_;
};
