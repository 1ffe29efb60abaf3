#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// What a name leads to once its links are followed.
enum class FileKind {
    none,    // nothing that this user can open
    regular, // a file: the only kind the program reads
    folder,
    fifo,
    socket,
    device,
};

// What tells one state of a file from another: a file put in place of it by a rename has
// another inode while the file stays open, and one written over in place another size or
// times. Its change time cannot be set back, as its modification time can.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};
    std::timespec changed{};
    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        const auto same = [](const std::timespec& x, const std::timespec& y) {
            return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
        };
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               same(a.modified, b.modified) && same(a.changed, b.changed);
    }
};

// A file open to be read. Only a regular file opens: a name that leads to a FIFO, a socket, a
// device or a folder is never read, and is opened, if at all, without waiting for a FIFO's
// other end, so that no read of the program blocks on it or reads without end.
class ReadableFile {
public:
    ReadableFile() = default;
    explicit ReadableFile(const std::string& name);
    ~ReadableFile();
    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // What was found at the name: regular when the file is open.
    FileKind kind() const { return kind_; }
    const FileIdentity& identity() const { return identity_; }
    std::uintmax_t size() const { return static_cast<std::uintmax_t>(identity_.size); }

    // Reads up to count bytes at offset; the number read, short only at the end of the file or
    // on an error.
    std::size_t readAt(char* to, std::size_t count, off_t offset) const;

private:
    int fd_ = -1;
    FileKind kind_ = FileKind::none;
    FileIdentity identity_;
};

// What name leads to now.
FileKind fileKindAt(const std::string& name);

// file, opened at name earlier, while name still leads to that file unchanged; otherwise name
// opened anew.
ReadableFile openedAt(ReadableFile file, const std::string& name);

// The identity of what name leads to now; nothing that can be looked at gives an identity no
// file has.
FileIdentity identityAt(const std::string& name);

// What kind is in words ("a FIFO (named pipe)"), for something other than a file; empty for a
// file or for nothing at all.
std::string fileKindWords(FileKind kind);

// That name leads to kind, something other than a file, as the first sentence of a message;
// empty for a file or for nothing at all, which the reader reports in its own words.
std::string notAFileStatement(const std::string& name, FileKind kind);

// The message that ends a step given name, which leads to kind, something other than a file;
// empty for a file or for nothing at all, which the step reports in its own words.
std::string notAFileMessage(const std::string& name, FileKind kind);
