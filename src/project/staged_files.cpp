#include "project/staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string_view>

namespace {

// A staged file is hidden beside its target: a dot, the target's name, this mark and random
// characters of the letters. No user names a file so, and the sweep of killed runs' files takes
// only this form.
constexpr std::string_view stagedMark = ".quorvane-staged-";
constexpr std::string_view stagedLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t stagedLetterCount = 6;

// Creates a file of its own beside target, as a plain create would (the user's umask gives
// its mode); its name, or empty when none can be made.
std::string createStagedFile(const std::string& target) {
    const std::filesystem::path path(target);
    const std::string start =
        (path.parent_path() / ("." + path.filename().string())).string() + std::string(stagedMark);
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, stagedLetters.size() - 1);
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name = start;
        for (std::size_t k = 0; k < stagedLetterCount; ++k)
            name += stagedLetters[pick(random)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}

bool writeAndSync(const std::string& fileName, const std::string& bytes) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    std::size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        ok = count > 0;
        if (ok)
            written += static_cast<std::size_t>(count);
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

std::string_view stagedTargetName(std::string_view fileName) {
    const std::size_t suffix = stagedMark.size() + stagedLetterCount;
    if (fileName.size() <= suffix + 1 || fileName.front() != '.')
        return {};
    const std::string_view letters = fileName.substr(fileName.size() - stagedLetterCount);
    if (fileName.substr(fileName.size() - suffix, stagedMark.size()) != stagedMark ||
        !std::all_of(letters.begin(), letters.end(),
                     [](char c) { return stagedLetters.find(c) != std::string_view::npos; }))
        return {};
    return fileName.substr(1, fileName.size() - suffix - 1);
}

StagedFiles::~StagedFiles() {
    discard();
}

std::string StagedFiles::stage(const std::string& target) {
    if (const auto earlier = staged_.find(target); earlier != staged_.end()) {
        std::remove(earlier->second.c_str());
        staged_.erase(earlier);
    }
    std::string name = createStagedFile(target);
    if (!name.empty())
        staged_[target] = name;
    return name;
}

bool StagedFiles::replaceable(const std::string& target) {
    struct stat info {};
    return ::stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

bool StagedFiles::putInPlace(const std::string& target) {
    const auto entry = staged_.find(target);
    if (entry == staged_.end() || std::rename(entry->second.c_str(), target.c_str()) != 0)
        return false;
    staged_.erase(entry);
    return true;
}

void StagedFiles::discard() {
    for (const auto& [target, name] : staged_)
        std::remove(name.c_str());
    staged_.clear();
}

void removeAbandonedStagedFiles(const std::vector<std::string>& targets) {
    namespace fs = std::filesystem;
    std::map<fs::path, std::set<std::string>> targetsByFolder;
    for (const std::string& target : targets) {
        const fs::path path(target);
        targetsByFolder[path.parent_path()].insert(path.filename().string());
    }
    for (const auto& [folder, names] : targetsByFolder) {
        std::error_code error;
        const fs::path listed = folder.empty() ? fs::path(".") : folder;
        for (fs::directory_iterator entry(listed, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string fileName = entry->path().filename().string();
            if (!names.contains(std::string(stagedTargetName(fileName))))
                continue;
            // Only a file: a link or folder of that name is not one a run made.
            struct stat info {};
            if (::lstat(entry->path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
                ::unlink(entry->path().c_str());
        }
    }
}

bool writeWholeFile(const std::string& target, const std::function<bool(std::ostream&)>& write) {
    std::ostringstream bytes;
    if (!write(bytes) || !bytes)
        return false;
    StagedFiles staged;
    const std::string name = staged.stage(target);
    return !name.empty() && StagedFiles::replaceable(target) && writeAndSync(name, bytes.str()) &&
           staged.putInPlace(target);
}
