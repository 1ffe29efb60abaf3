#include "project/staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string_view>

namespace {

// A staged file is hidden beside its target: a dot, the target's name, this mark and random
// characters of the letters (a name too long for that keeps only its start, below). No user
// names a file so, and the sweep of killed runs' files takes only this form.
constexpr std::string_view stagedMark = ".quorvane-staged-";
constexpr std::string_view stagedLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t stagedLetterCount = 6;
constexpr std::size_t nameHashDigits = 16;

// The longest file name the folder of target takes.
std::size_t longestNameBeside(const std::filesystem::path& target) {
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

// FNV-1a over the name, in hexadecimal digits.
std::string nameHash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text(nameHashDigits, '0');
    for (std::size_t k = nameHashDigits; k-- > 0; hash >>= 4)
        text[k] = digits[hash & 0xf];
    return text;
}

// What every staged name of target holds before its random letters. A name too long to stage
// whole within the folder's longest name keeps its start, cut between characters, then the mark,
// a hash of the whole name and a dash, so that two long names that share their start still
// stage under names of their own. Where the whole name has the mark before its letters, this
// form has hex digits, so no staged name is of both forms.
std::string stagedNameStart(const std::filesystem::path& target) {
    const std::string name = target.filename().string();
    const std::size_t longest = longestNameBeside(target);
    if (1 + name.size() + stagedMark.size() + stagedLetterCount <= longest)
        return "." + name + std::string(stagedMark);
    const std::size_t fixed = 1 + stagedMark.size() + nameHashDigits + 1 + stagedLetterCount;
    std::size_t cut = std::min(name.size(), longest > fixed ? longest - fixed : 0);
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80)
        --cut;
    return "." + name.substr(0, cut) + std::string(stagedMark) + nameHash(name) + "-";
}

bool isStagedNameWithStart(std::string_view fileName, std::string_view start) {
    return fileName.size() == start.size() + stagedLetterCount && fileName.starts_with(start) &&
           std::all_of(fileName.begin() + static_cast<std::ptrdiff_t>(start.size()), fileName.end(),
                       [](char c) { return stagedLetters.find(c) != std::string_view::npos; });
}

// Creates a file of its own beside target, as a plain create would (the user's umask gives
// its mode); its name, or empty when none can be made.
std::string createStagedFile(const std::string& target) {
    const std::filesystem::path path(target);
    const std::string start = (path.parent_path() / stagedNameStart(path)).string();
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

// Gives the staged file the permission bits of the regular file it is to replace, as a plain
// rewrite of that file would leave them; a new file keeps the mode of its create. Changed only
// where they differ, and at best: a file system that keeps modes of its own takes the file as
// it is, which is better than no file.
void takeModeOfReplaced(const std::string& staged, const std::string& target) {
    struct stat replaced {};
    struct stat made {};
    if (::stat(target.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode) ||
        ::stat(staged.c_str(), &made) != 0)
        return;
    if (const mode_t kept = replaced.st_mode & 0777; (made.st_mode & 0777) != kept)
        ::chmod(staged.c_str(), kept);
}

bool writeAndSync(const std::string& fileName, std::string_view bytes) {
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

bool isStagedFileOf(std::string_view fileName, const std::string& target) {
    return isStagedNameWithStart(fileName, stagedNameStart(target));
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

bool StagedFiles::stageWith(const std::string& target, std::string_view bytes) {
    const std::string name = stage(target);
    return !name.empty() && writeAndSync(name, bytes);
}

bool StagedFiles::replaceable(const std::string& target) {
    struct stat info {};
    return ::stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

bool StagedFiles::putInPlace(const std::string& target) {
    const auto entry = staged_.find(target);
    if (entry == staged_.end())
        return false;
    takeModeOfReplaced(entry->second, target);
    if (std::rename(entry->second.c_str(), target.c_str()) != 0)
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
    std::map<fs::path, std::set<std::string>> startsByFolder;
    for (const std::string& target : targets) {
        const fs::path path(target);
        startsByFolder[path.parent_path()].insert(stagedNameStart(path));
    }
    for (const auto& [folder, starts] : startsByFolder) {
        std::error_code error;
        const fs::path listed = folder.empty() ? fs::path(".") : folder;
        for (fs::directory_iterator entry(listed, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string fileName = entry->path().filename().string();
            if (std::none_of(starts.begin(), starts.end(), [&](const std::string& start) {
                    return isStagedNameWithStart(fileName, start);
                }))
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
    return StagedFiles::replaceable(target) && staged.stageWith(target, bytes.view()) &&
           staged.putInPlace(target);
}
