#include "project/staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <sstream>

namespace {

// Creates a file of its own beside target, as a plain create would (the user's umask gives
// its mode); its name, or empty when none can be made.
std::string createStagedFile(const std::string& target) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name = target + ".part-";
        for (int k = 0; k < 6; ++k)
            name += letters[pick(random)];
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

bool writeWholeFile(const std::string& target, const std::function<bool(std::ostream&)>& write) {
    std::ostringstream bytes;
    if (!write(bytes) || !bytes)
        return false;
    StagedFiles staged;
    const std::string name = staged.stage(target);
    return !name.empty() && StagedFiles::replaceable(target) && writeAndSync(name, bytes.str()) &&
           staged.putInPlace(target);
}
