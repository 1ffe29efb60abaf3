#pragma once

#include "project/staged_files.h"

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A fresh folder of its own for a test, removed at the end. Its path is short, as the
// path a user types into a form's box can be.
class TestFolder {
public:
    TestFolder() {
        char pattern[] = "/tmp/qvtestXXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr)
            throw std::runtime_error("no test folder can be made under /tmp");
        root = made;
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::string file(const std::string& name) const { return root + "/" + name; }

    std::string root;
};

// The whole file as bytes; empty when it cannot be read (a folder included).
inline std::string readFile(const std::string& fileName) {
    if (!std::filesystem::is_regular_file(fileName))
        return {};
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the file at path is named as a staged file of any target: hidden, and holding the
// staging mark.
inline bool isStagedFile(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return name.starts_with('.') && name.find(".quorvane-staged-") != std::string::npos;
}

// What staging left beside target: the files of its folder named as its staged files.
inline std::vector<std::string> stagedBeside(const std::string& target) {
    const std::filesystem::path path(target);
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error))
        if (isStagedFileOf(entry.path().filename().string(), target))
            found.push_back(entry.path().string());
    return found;
}

// The permission bits of what name leads to, in octal as chmod takes them ("0664"); "none"
// when nothing is there.
inline std::string permissionsOf(const std::string& name) {
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0)
        return "none";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return text;
}

// The file's lines without their line ends.
inline std::vector<std::string> readLines(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every file and folder under a folder with a file's bytes (a link's target after "-> ", empty
// for anything else), to see that a run wrote, added and removed nothing.
inline std::map<std::string, std::string> folderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string& seen = contents[entry.path().string()];
        if (entry.is_symlink())
            seen = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            seen = readFile(entry.path());
    }
    return contents;
}

// Contents as folderContents gives them, less the empty lock files beside projects: a run that
// only read a project leaves its lock file there for the next run.
inline std::map<std::string, std::string>
withoutLockFiles(std::map<std::string, std::string> contents) {
    std::erase_if(contents, [](const auto& entry) {
        return entry.first.ends_with(".qv.lock") && entry.second.empty();
    });
    return contents;
}

// A name a run of the program stages target under, of the form its sweep of killed runs'
// files takes.
inline std::string stagedNameOf(const std::string& target) {
    const std::filesystem::path path(target);
    return (path.parent_path() / ("." + path.filename().string() + ".quorvane-staged-a1B2c3"))
        .string();
}

inline void writeFile(const std::string& fileName, const std::string& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Makes a file or folder that no one can write while it lives, root included (root writes past
// the permission bits, so for root it is also made immutable), and makes it writable again at
// the end. A folder can still be searched. made() is false where the system lets nothing do
// that.
class UnwritableFile {
public:
    explicit UnwritableFile(std::string fileName) : fileName_(std::move(fileName)) {
        using std::filesystem::perms;
        const perms search = std::filesystem::is_directory(fileName_)
                                 ? perms::owner_exec | perms::group_exec | perms::others_exec
                                 : perms::none;
        std::filesystem::permissions(fileName_, perms::owner_read | perms::group_read |
                                                    perms::others_read | search);
        immutable_ = ::geteuid() == 0 && runQuietly("chattr +i '" + fileName_ + "'");
        made_ = ::geteuid() != 0 || immutable_;
    }
    ~UnwritableFile() {
        if (immutable_)
            runQuietly("chattr -i '" + fileName_ + "'");
        std::error_code ignored;
        std::filesystem::permissions(fileName_, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;

    bool made() const { return made_; }

private:
    static bool runQuietly(const std::string& command) {
        return std::system((command + " 2>/dev/null").c_str()) == 0;
    }

    std::string fileName_;
    bool immutable_ = false;
    bool made_ = false;
};

// While it lives, files that this process writes can grow to `bytes` and no further: writes
// past it fail as on a full disk, for root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        applied_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool applied() const { return applied_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool applied_ = false;
};
