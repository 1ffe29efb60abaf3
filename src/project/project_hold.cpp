#include "project/project_hold.h"

#include "project/project_files.h"
#include "project/staged_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace {

// Opened without following a link or waiting for a FIFO's other end: a lock file is a plain
// file of the project's folder and nothing else.
constexpr int lockOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// A lock file holds no data; any other file at its name is the user's.
bool isLockFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_size == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The files that a run holding projectFile alone may have been staging.
std::vector<std::string> stagedTargetsOf(const std::string& projectFile) {
    constexpr std::string_view extension = ".qv";
    if (!projectFile.ends_with(extension))
        return {projectFile};
    return ProjectFiles(projectFile.substr(0, projectFile.size() - extension.size())).all();
}

// Who may lock a new lock file: every user who may read the folder reads it, and those who may
// write the folder, and so the project, write it as well.
mode_t lockFileMode(const std::string& name) {
    struct stat folder {};
    if (::stat(folderOf(name).c_str(), &folder) != 0)
        return 0644;
    return 0444 | (folder.st_mode & 0222);
}

// Whether this user may make and rename files in the folder of name. A folder that is not
// there is left to the opens and writes that need it.
bool folderWritable(const std::string& name) {
    return ::faccessat(AT_FDCWD, folderOf(name).c_str(), W_OK | X_OK, AT_EACCESS) == 0 ||
           (errno != EACCES && errno != EPERM && errno != EROFS);
}

// Where projectFile leads when it is a link; empty when it is none.
std::string linkTarget(const std::string& projectFile) {
    std::error_code error;
    if (!std::filesystem::is_symlink(projectFile, error))
        return {};
    const std::filesystem::path target = std::filesystem::canonical(projectFile, error);
    return error ? std::string() : target.string();
}

// The open lock file at name, made when there is none and the folder lets this user make one;
// -1 with result set when there is none to lock. One this user may only read is opened
// read-only, and writable tells.
int openLockFile(const std::string& name, ProjectHold::Access access, bool& created, bool& writable,
                 ProjectHold::Result& result) {
    using Result = ProjectHold::Result;
    const bool reads = access == ProjectHold::Access::shared;
    created = false;
    writable = true;
    bool mayCreate = true;
    for (;;) {
        if (mayCreate) {
            const mode_t mode = lockFileMode(name);
            int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | lockOpenFlags, mode);
            if (fd >= 0) {
                // The mode is the folder's, whatever the umask of the run that made the file.
                ::fchmod(fd, mode);
                created = true;
                return fd;
            }
            // A folder this user may only read can still hold another run's lock file.
            mayCreate = errno == EEXIST;
            if (!mayCreate && (!reads || (errno != EACCES && errno != EPERM && errno != EROFS))) {
                result = Result::notLocked;
                return -1;
            }
        }
        // Looked at before it is opened, so that a device or FIFO is never opened at all.
        struct stat seen {};
        if (::lstat(name.c_str(), &seen) != 0) {
            if (errno == ENOENT && mayCreate)
                continue; // its holder removed it meanwhile
            result = errno == ENOENT ? Result::notLocked : Result::cannotLock;
            return -1;
        }
        if (!isLockFile(seen)) {
            result = Result::notALockFile;
            return -1;
        }
        int fd = ::open(name.c_str(), O_RDWR | lockOpenFlags);
        // A lock file this user may only read can still be locked by a reader where the system
        // allows.
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            writable = false;
            fd = ::open(name.c_str(), O_RDONLY | lockOpenFlags);
        }
        if (fd >= 0)
            return fd;
        if (errno == ENOENT && mayCreate)
            continue;
        if (errno == ENOENT) {
            result = Result::notLocked;
            return -1;
        }
        result = errno == ELOOP || errno == EISDIR || errno == ENXIO ? Result::notALockFile
                                                                     : Result::cannotLock;
        return -1;
    }
}

} // namespace

std::string projectLockName(const std::string& projectFile) {
    return projectFile + ".lock";
}

std::string folderOf(const std::string& name) {
    const std::filesystem::path parent = std::filesystem::path(name).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

ProjectHold::~ProjectHold() {
    release();
}

ProjectHold::ProjectHold(ProjectHold&& other) noexcept
    : locks_(std::move(other.locks_)), refused_(std::move(other.refused_)) {
    other.locks_.clear();
}

ProjectHold& ProjectHold::operator=(ProjectHold&& other) noexcept {
    if (this != &other) {
        release();
        locks_ = std::move(other.locks_);
        other.locks_.clear();
        refused_ = std::move(other.refused_);
    }
    return *this;
}

const ProjectHold::Lock* ProjectHold::lockOf(const std::string& name) const {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0)
        return nullptr;
    for (const Lock& lock : locks_)
        if (lock.device == info.st_dev && lock.inode == info.st_ino)
            return &lock;
    return nullptr;
}

bool ProjectHold::has(const std::string& projectFile) const {
    return lockOf(projectLockName(projectFile)) != nullptr;
}

ProjectHold::Result ProjectHold::hold(const std::string& projectFile, Access access) {
    // A project file reached through a link is rewritten, and its copy staged, where the link
    // leads: the project is held there too, and nothing is written beside the link.
    const std::string target = linkTarget(projectFile);
    const Access atName =
        target.empty() || access != Access::exclusive ? access : Access::writesElsewhere;
    const Result named = holdLockFile(projectLockName(projectFile), atName);
    if (target.empty() || (named != Result::held && named != Result::notLocked))
        return named;
    const Result there = holdLockFile(projectLockName(target), access);
    if (there != Result::held && there != Result::notLocked)
        return there;
    return named == Result::held || there == Result::held ? Result::held : Result::notLocked;
}

ProjectHold::Result ProjectHold::holdLockFile(const std::string& name, Access access) {
    const auto refuse = [&](Result result) {
        refused_ = name;
        return result;
    };
    if (access != Access::shared && !folderWritable(name)) {
        if (access == Access::exclusive)
            return refuse(Result::folderReadOnly);
        access = Access::shared;
    } else if (access == Access::writesElsewhere) {
        access = Access::exclusive;
    }
    // This hold may have the lock file already, under another name of it: a second lock of
    // this run on it would be refused.
    if (lockOf(name) != nullptr)
        return Result::held;
    for (;;) {
        bool created = false;
        bool writable = true;
        Result refused = Result::notLocked;
        const int fd = openLockFile(name, access, created, writable, refused);
        if (fd < 0)
            return refused == Result::notLocked ? refused : refuse(refused);
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !isLockFile(locked)) {
            ::close(fd);
            return refuse(Result::notALockFile);
        }
        // A writer never takes the lock through a read-only open: its own writes could not go
        // with it, and it would only keep out those who may write.
        if (!writable && access == Access::exclusive) {
            ::close(fd);
            return refuse(Result::cannotLock);
        }
        // At once or not at all: only writers take the lock alone, so a reader refused has met
        // a writer.
        if (::flock(fd, (access == Access::shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
            const bool taken = errno == EWOULDBLOCK;
            // A file no run can lock is of no use to the next one either.
            if (created && !taken)
                ::unlink(name.c_str());
            ::close(fd);
            return refuse(taken ? Result::inUse : Result::cannotLock);
        }
        // The run that held it before may have removed the file between the open and the lock;
        // then the lock is on a file no other run finds, and the name is locked afresh.
        struct stat named {};
        if (::lstat(name.c_str(), &named) == 0 && sameFile(locked, named)) {
            locks_.push_back({name, fd, locked.st_dev, locked.st_ino, access});
            return Result::held;
        }
        ::close(fd);
    }
}

void ProjectHold::removeAbandonedStagedFiles(const std::string& projectFile) const {
    for (const std::string& file : {projectFile, linkTarget(projectFile)})
        if (const Lock* lock = file.empty() ? nullptr : lockOf(projectLockName(file));
            lock != nullptr && lock->access == Access::exclusive)
            ::removeAbandonedStagedFiles(stagedTargetsOf(file));
}

void ProjectHold::release() {
    for (auto lock = locks_.rbegin(); lock != locks_.rend(); ++lock) {
        // Only a writer, which has the file alone, removes it, and removes it while still
        // locked: a run that locks the file after this finds its name gone and locks the name
        // afresh, so two runs never both hold it. A reader leaves the file for the next run.
        struct stat locked {};
        struct stat named {};
        if (lock->access == Access::exclusive && ::fstat(lock->fd, &locked) == 0 &&
            isLockFile(locked) && ::lstat(lock->name.c_str(), &named) == 0 &&
            sameFile(locked, named))
            ::unlink(lock->name.c_str());
        ::close(lock->fd);
    }
    locks_.clear();
}
