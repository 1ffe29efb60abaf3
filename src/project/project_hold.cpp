#include "project/project_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

std::string projectLockName(const std::string& projectFile) {
    return projectFile + ".lock";
}

ProjectHold::~ProjectHold() {
    release();
}

ProjectHold::ProjectHold(ProjectHold&& other) noexcept : locks_(std::move(other.locks_)) {
    other.locks_.clear();
}

ProjectHold& ProjectHold::operator=(ProjectHold&& other) noexcept {
    if (this != &other) {
        release();
        locks_ = std::move(other.locks_);
        other.locks_.clear();
    }
    return *this;
}

bool ProjectHold::holdsFile(const std::string& name) const {
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0)
        return false;
    for (const Lock& lock : locks_)
        if (lock.device == info.st_dev && lock.inode == info.st_ino)
            return true;
    return false;
}

ProjectHold::Result ProjectHold::hold(const std::string& projectFile) {
    const std::string name = projectLockName(projectFile);
    // This hold may have the lock file already, under another name of it: a second lock of
    // this run on it would be refused.
    if (holdsFile(name))
        return Result::held;
    for (;;) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return Result::notLocked;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool taken = errno == EWOULDBLOCK;
            ::close(fd);
            return taken ? Result::inUse : Result::notLocked;
        }
        // The run that held it before may have removed the file between the open and the lock;
        // then the lock is on a file no other run finds, and the name is locked afresh.
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::stat(name.c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            locks_.push_back({name, fd, locked.st_dev, locked.st_ino});
            return Result::held;
        }
        ::close(fd);
    }
}

void ProjectHold::release() {
    // Removed while still locked: a run that locks the file after this finds its name gone and
    // locks the name afresh, so two runs never both hold it.
    for (auto lock = locks_.rbegin(); lock != locks_.rend(); ++lock) {
        ::unlink(lock->name.c_str());
        ::close(lock->fd);
    }
    locks_.clear();
}
