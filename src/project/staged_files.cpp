#include "project/staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

const std::string stagedSuffix = ".part";

bool writeAndSync(const std::string& fileName, const std::string& bytes) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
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

std::string stagedName(const std::string& target) {
    return target + stagedSuffix;
}

StagedFiles::~StagedFiles() {
    discard();
}

std::string StagedFiles::stage(const std::string& target) {
    const std::string name = stagedName(target);
    std::remove(name.c_str());
    if (std::find(targets_.begin(), targets_.end(), target) == targets_.end())
        targets_.push_back(target);
    return name;
}

bool StagedFiles::replaceable(const std::string& target) {
    struct stat info {};
    return ::stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

bool StagedFiles::putInPlace(const std::string& target) {
    if (std::rename(stagedName(target).c_str(), target.c_str()) != 0)
        return false;
    targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
    return true;
}

void StagedFiles::discard() {
    for (const std::string& target : targets_)
        std::remove(stagedName(target).c_str());
    targets_.clear();
}

bool writeWholeFile(const std::string& target, const std::function<bool(std::ostream&)>& write) {
    std::ostringstream bytes;
    if (!write(bytes) || !bytes)
        return false;
    StagedFiles staged;
    const std::string name = staged.stage(target);
    return StagedFiles::replaceable(target) && writeAndSync(name, bytes.str()) &&
           staged.putInPlace(target);
}
