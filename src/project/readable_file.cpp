/*
 * Opens a name for reading only when it leads to a regular file, and puts into words what it leads
 * to otherwise. A ReadableFile looks at the name with stat, opens it without blocking, and checks
 * the open descriptor again with fstat. The identity from that second check lets openedAt keep a
 * file open while its name still leads to it unchanged.
 */
#include "project/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// stat follows links, so any kind not tested here, a character or block device among them, is
// reported as device.
FileKind kindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode))
        return FileKind::regular;
    if (S_ISDIR(info.st_mode))
        return FileKind::folder;
    if (S_ISFIFO(info.st_mode))
        return FileKind::fifo;
    if (S_ISSOCK(info.st_mode))
        return FileKind::socket;
    return FileKind::device;
}

FileIdentity identityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

} // namespace

ReadableFile::ReadableFile(const std::string& name) {
    // Looked at first, so that a device, whose mere open may act, is not opened at all.
    kind_ = fileKindAt(name);
    if (kind_ != FileKind::regular)
        return;
    // The name may have been given to something else since the look: the open does not wait
    // for a FIFO's writer, and what opened is looked at again.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        kind_ = FileKind::none;
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        kind_ = FileKind::none;
        return;
    }
    kind_ = kindOf(info);
    if (kind_ != FileKind::regular) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    identity_ = identityOf(info);
}

ReadableFile::~ReadableFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

// other's descriptor becomes -1 so that its destructor does not close the descriptor now held
// here.
ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), kind_(other.kind_), identity_(other.identity_) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        kind_ = other.kind_;
        identity_ = other.identity_;
    }
    return *this;
}

// pread may return fewer bytes than asked, so the loop goes on from where it stopped: asked for
// 100 bytes, a first read of 60 is followed by one of 40 at offset + 60.
std::size_t ReadableFile::readAt(char* to, std::size_t count, off_t offset) const {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(fd_, to + done, count - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        // 0 is the end of the file, below 0 an error other than an interrupted call.
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

FileKind fileKindAt(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 ? kindOf(info) : FileKind::none;
}

// A file that never opened and a name with nothing there both give the empty identity, so then the
// closed file itself comes back.
ReadableFile openedAt(ReadableFile file, const std::string& name) {
    if (identityAt(name) == file.identity())
        return file;
    return ReadableFile(name);
}

FileIdentity identityAt(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 ? identityOf(info) : FileIdentity{};
}

std::string fileKindWords(FileKind kind) {
    switch (kind) {
    case FileKind::none:
    case FileKind::regular:
        return {};
    case FileKind::folder:
        return "a folder";
    case FileKind::fifo:
        return "a FIFO (named pipe)";
    case FileKind::socket:
        return "a socket";
    case FileKind::device:
        return "a device";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string notAFileStatement(const std::string& name, FileKind kind) {
    const std::string what = fileKindWords(kind);
    if (what.empty())
        return {};
    return name + " is " + what + ", not a file.";
}

std::string notAFileMessage(const std::string& name, FileKind kind) {
    const std::string statement = notAFileStatement(name, kind);
    if (statement.empty())
        return {};
    return statement +
           " Quorvane reads only regular files, so the step ends and nothing is changed.";
}
