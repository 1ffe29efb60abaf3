#include "project/project_hold.h"

#include "project/long_names.h"
#include "project/project_files.h"
#include "project/staged_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The files that a run holding projectFile alone may have been staging: the project's files and
// its lock file, which is made whole under a staged name too.
std::vector<std::string> stagedTargetsOf(const std::string& projectFile) {
    constexpr std::string_view extension = ".qv";
    std::vector<std::string> targets{projectFile};
    if (projectFile.ends_with(extension))
        targets = ProjectFiles(projectFile.substr(0, projectFile.size() - extension.size())).all();
    targets.push_back(projectLockName(projectFile));
    return targets;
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

enum class Made { made, madeByAnother, notMade };

// Makes the lock file at name and opens it (fd). It is made whole under a staged name, with its
// mode and group, and linked in place, so that no run ever finds it with a mode or group it is
// not to have. Every user who may read the folder may read it, and so lock it, and those who
// may write the folder, and so the project, write it as well; its group is the folder's where
// this user may give it (root, or a member of that group), so that a reader leaves none that
// the folder's group cannot use.
Made makeLockFile(const std::string& name, int& fd) {
    struct stat folder {};
    const bool folderSeen = ::stat(folderOf(name).c_str(), &folder) == 0;
    const mode_t mode = folderSeen ? 0444 | (folder.st_mode & 0222) : 0644;
    const auto giveModeAndGroup = [&](int made) {
        // Where this user may not give the folder's group, the file keeps its own, as a plain
        // create gives it.
        struct stat info {};
        if (folderSeen && ::fstat(made, &info) == 0 && info.st_gid != folder.st_gid)
            static_cast<void>(::fchown(made, static_cast<uid_t>(-1), folder.st_gid) == 0);
        ::fchmod(made, mode);
    };
    std::string staged;
    fd = openNewStagedFile(name, mode, staged);
    if (fd < 0)
        return Made::notMade;
    giveModeAndGroup(fd);
    const int linked = ::link(staged.c_str(), name.c_str());
    const int error = errno;
    ::unlink(staged.c_str());
    if (linked == 0)
        return Made::made;
    ::close(fd);
    fd = -1;
    // Another run's file has the name, or the sweep of a run that holds the project took the
    // staged file: the name is looked at afresh.
    if (error == EEXIST || error == ENOENT)
        return Made::madeByAnother;
    if (error != EPERM && error != EOPNOTSUPP)
        return Made::notMade;
    // A file system without links (a memory stick's, say), whose files keep no modes of their
    // own either: made at its name.
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | lockOpenFlags, mode);
    if (fd >= 0) {
        giveModeAndGroup(fd);
        return Made::made;
    }
    return errno == EEXIST ? Made::madeByAnother : Made::notMade;
}

// The open lock file at name, made when there is none and the folder lets this user make one;
// -1 with result set when there is none to lock. One this user may only read is opened
// read-only: a lock of the kernel's needs no more.
int openLockFile(const std::string& name, bool& created, ProjectHold::Result& result) {
    using Result = ProjectHold::Result;
    created = false;
    for (;;) {
        // Looked at before it is opened, so that a device or FIFO is never opened at all.
        struct stat seen {};
        if (::lstat(name.c_str(), &seen) != 0) {
            if (errno != ENOENT) {
                result = Result::cannotLock;
                return -1;
            }
            int fd = -1;
            switch (makeLockFile(name, fd)) {
            case Made::made:
                created = true;
                return fd;
            case Made::madeByAnother:
                continue;
            case Made::notMade:
                break;
            }
            // A folder this user may only read, or a full disk.
            result = Result::notLocked;
            return -1;
        }
        if (!isLockFile(seen)) {
            result = Result::notALockFile;
            return -1;
        }
        int fd = ::open(name.c_str(), O_RDWR | lockOpenFlags);
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(name.c_str(), O_RDONLY | lockOpenFlags);
        if (fd >= 0)
            return fd;
        if (errno == ENOENT)
            continue; // its holder removed it meanwhile
        result = errno == ELOOP || errno == EISDIR || errno == ENXIO ? Result::notALockFile
                                                                     : Result::cannotLock;
        return -1;
    }
}

// A project's files other than its project file share the project file's lock: a step given
// exam.exo holds exam.qv's project.
std::string projectFileOf(const std::string& name) {
    const std::filesystem::path path(name);
    const std::string stem = (path.parent_path() / path.stem()).string();
    const ProjectFiles files(path.parent_path().empty() ? path.stem().string() : stem);
    const std::vector<std::string> all = files.all();
    return std::find(all.begin(), all.end(), name) != all.end() ? files.project : name;
}

} // namespace

std::string projectLockName(const std::string& projectFile) {
    constexpr std::string_view suffix = ".lock";
    const std::string named = projectFileOf(projectFile);
    const std::filesystem::path path(named);
    const std::string name = path.filename().string();
    const std::size_t longest = longestNameBeside(path);
    if (name.size() + suffix.size() <= longest)
        return named + std::string(suffix);
    // Too long to hold whole: the start of the name, a hash of all of it, and the suffix.
    const std::size_t fixed = 1 + nameHashDigits + suffix.size();
    const std::string shortened =
        std::string(cutBetweenCharacters(name, longest > fixed ? longest - fixed : 0)) + "-" +
        nameHash(name) + std::string(suffix);
    return (path.parent_path() / shortened).string();
}

std::string folderOf(const std::string& name) {
    const std::filesystem::path parent = std::filesystem::path(name).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

ProjectHold::~ProjectHold() {
    release();
}

ProjectHold::ProjectHold(ProjectHold&& other) noexcept
    : locks_(std::move(other.locks_)), refused_(std::move(other.refused_)), within_(other.within_) {
    other.locks_.clear();
}

ProjectHold& ProjectHold::operator=(ProjectHold&& other) noexcept {
    if (this != &other) {
        release();
        locks_ = std::move(other.locks_);
        other.locks_.clear();
        refused_ = std::move(other.refused_);
        within_ = other.within_;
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
    return within_ != nullptr ? within_->lockOf(name) : nullptr;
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
        Result refused = Result::notLocked;
        const int fd = openLockFile(name, created, refused);
        if (fd < 0)
            return refused == Result::notLocked ? refused : refuse(refused);
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !isLockFile(locked)) {
            ::close(fd);
            return refuse(Result::notALockFile);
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

void ProjectHold::releaseAll() {
    release();
    if (within_ != nullptr)
        within_->releaseAll();
}
