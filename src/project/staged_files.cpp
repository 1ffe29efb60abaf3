#include "project/staged_files.h"

#include "project/long_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <streambuf>
#include <string_view>

namespace {

// A staged file is hidden beside its target: a dot, the target's name, this mark and random
// characters of the letters (a name too long for that keeps only its start, below). No user
// names a file so, and the sweep of killed runs' files takes only this form.
constexpr std::string_view stagedMark = ".quorvane-staged-";
constexpr std::string_view stagedLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t stagedLetterCount = 6;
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
    return "." + std::string(cutBetweenCharacters(name, longest > fixed ? longest - fixed : 0)) +
           std::string(stagedMark) + nameHash(name) + "-";
}

bool isStagedNameWithStart(std::string_view fileName, std::string_view start) {
    return fileName.size() == start.size() + stagedLetterCount && fileName.starts_with(start) &&
           std::all_of(fileName.begin() + static_cast<std::ptrdiff_t>(start.size()), fileName.end(),
                       [](char c) { return stagedLetters.find(c) != std::string_view::npos; });
}

// The regular file at target that a file put in place there replaces, if any.
std::optional<struct stat> replacedFile(const std::string& target) {
    struct stat replaced {};
    if (::stat(target.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode))
        return std::nullopt;
    return replaced;
}

// Gives the staged file the owner, group and permission bits of the file it replaces, as a
// plain rewrite of that file would leave them, where this user may give them: root both, a
// member of the file's group the group. Where it may not, the file keeps the group a plain
// create gave it (the folder's where it is setgid, else this user's) and the bits all the same.
// The bits come after the owner, whose change may clear some of them. Changed only where they
// differ, and at best: a file system that keeps owners or modes of its own takes the file as
// it is, which is better than no file. ownBits are added for this user while it writes the
// file under its staged name: they let no one else in.
void takeOwnersAndModeOf(const std::string& staged, const struct stat& replaced, mode_t ownBits) {
    struct stat made {};
    if (::stat(staged.c_str(), &made) != 0)
        return;
    const bool mayGiveOwner = ::geteuid() == 0;
    if ((mayGiveOwner && made.st_uid != replaced.st_uid) || made.st_gid != replaced.st_gid)
        if (::chown(staged.c_str(), mayGiveOwner ? replaced.st_uid : static_cast<uid_t>(-1),
                    replaced.st_gid) != 0 &&
            mayGiveOwner)
            ::chown(staged.c_str(), static_cast<uid_t>(-1), replaced.st_gid);
    const mode_t bits = (replaced.st_mode & 0777) | ownBits;
    if (::stat(staged.c_str(), &made) == 0 && (made.st_mode & 07777) != bits)
        ::chmod(staged.c_str(), bits);
}

// What this user needs of a staged file while writing it by its name: root, nothing.
mode_t writersOwnBits() {
    return ::geteuid() == 0 ? 0 : S_IRUSR | S_IWUSR;
}

// Creates a file of its own beside target: with the owners and bits of the file it replaces,
// never wider while it is written, or as a plain create would make it (the user's umask gives
// its mode) where there is none; its name, or empty when none can be made.
std::string createStagedFile(const std::string& target) {
    const std::optional<struct stat> replaced = replacedFile(target);
    std::string name;
    const int fd = openNewStagedFile(
        target, replaced ? (replaced->st_mode & 0777) | writersOwnBits() : 0666, name);
    if (fd < 0)
        return {};
    ::close(fd);
    if (replaced)
        takeOwnersAndModeOf(name, *replaced, writersOwnBits());
    return name;
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, bytes + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// A stream buffer that writes its bytes to an open file as it fills.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {
        setp(bytes_.data(), bytes_.data() + bytes_.size());
    }

protected:
    int_type overflow(int_type c) override {
        if (!flushBytes())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return flushBytes() ? 0 : -1; }

private:
    bool flushBytes() {
        const auto count = static_cast<std::size_t>(pptr() - pbase());
        setp(bytes_.data(), bytes_.data() + bytes_.size());
        return writeAll(fd_, bytes_.data(), count);
    }

    int fd_;
    std::array<char, 1 << 16> bytes_{};
};

// Opens fileName to be written over, fills it through fill and syncs it.
bool writeAndSync(const std::string& fileName, const std::function<bool(std::ostream&)>& fill) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    DescriptorBuffer buffer(fd);
    std::ostream out(&buffer);
    bool ok = fill(out) && out.flush() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool writeAndSync(const std::string& fileName, std::string_view bytes) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

bool isStagedFileOf(std::string_view fileName, const std::string& target) {
    return isStagedNameWithStart(fileName, stagedNameStart(target));
}

int openNewStagedFile(const std::string& target, mode_t mode, std::string& name) {
    const std::filesystem::path path(target);
    const std::string start = (path.parent_path() / stagedNameStart(path)).string();
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, stagedLetters.size() - 1);
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        name = start;
        for (std::size_t k = 0; k < stagedLetterCount; ++k)
            name += stagedLetters[pick(random)];
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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

bool StagedFiles::write(const std::string& target,
                        const std::function<bool(std::ostream&)>& write) {
    const std::string name = stage(target);
    return keptWhenWritten(target, !name.empty() && writeAndSync(name, write));
}

bool StagedFiles::stageWith(const std::string& target, std::string_view bytes) {
    const std::string name = stage(target);
    return keptWhenWritten(target, !name.empty() && writeAndSync(name, bytes));
}

bool StagedFiles::keptWhenWritten(const std::string& target, bool written) {
    if (written)
        return true;
    if (const auto entry = staged_.find(target); entry != staged_.end()) {
        std::remove(entry->second.c_str());
        staged_.erase(entry);
    }
    return false;
}

bool StagedFiles::replaceable(const std::string& target) {
    struct stat info {};
    return ::stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

bool StagedFiles::putInPlace(const std::string& target) {
    const auto entry = staged_.find(target);
    if (entry == staged_.end())
        return false;
    // As the file there now has them, which the writes since its staging may not have changed.
    if (const std::optional<struct stat> replaced = replacedFile(target))
        takeOwnersAndModeOf(entry->second, *replaced, 0);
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
