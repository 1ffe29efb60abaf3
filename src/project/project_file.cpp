#include "project/project_file.h"

#include "project/binary_record_file.h"
#include "project/staged_files.h"
#include "project/state.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t firstRecordPosition = 18;

ProjectWriteError writeRecords(const std::string& fileName, const QVScale& scale,
                               const std::vector<QVItems>& items,
                               const std::vector<QVOptions>& options) {
    int32_t position = firstRecordPosition;
    if (!scale.fileput(fileName, position)) {
        return ProjectWriteError::scale;
    }
    for (const QVItems& item : items) {
        if (!item.fileput(fileName, position)) {
            return ProjectWriteError::items;
        }
    }
    for (const QVOptions& option : options) {
        if (!option.fileput(fileName, position)) {
            return ProjectWriteError::options;
        }
    }
    return ProjectWriteError::none;
}

bool copyFileContents(int from, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        ssize_t done = 0;
        while (done < got) {
            ssize_t written = ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
            if (written <= 0) {
                return false;
            }
            done += written;
        }
    }
}

bool syncFile(const std::string& fileName) {
    int fd = ::open(fileName.c_str(), O_RDWR);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// The file's bytes and mode into copyName, so that the copy put in its place keeps who may
// read and write it.
bool copyWithMode(const std::string& fileName, const std::string& copyName) {
    int source = ::open(fileName.c_str(), O_RDONLY);
    if (source < 0) {
        return false;
    }
    int copy = ::open(copyName.c_str(), O_WRONLY | O_TRUNC);
    if (copy < 0) {
        ::close(source);
        return false;
    }
    struct stat info {};
    bool ok = copyFileContents(source, copy) && ::fstat(source, &info) == 0 &&
              ::fchmod(copy, info.st_mode & 07777) == 0;
    ok = ::close(copy) == 0 && ok;
    ::close(source);
    return ok;
}

} // namespace

ProjectWriteError writeNewProject(const std::string& fileName, const QVScale& scale,
                                  const std::vector<QVItems>& items,
                                  const std::vector<QVOptions>& options) {
    std::vector<uint8_t> header(projectFileHeaderText,
                                projectFileHeaderText + std::strlen(projectFileHeaderText));
    header.push_back(0);
    if (!writeBytesAt(fileName, 0, header)) {
        return ProjectWriteError::scale;
    }
    return writeRecords(fileName, scale, items, options);
}

ProjectWriteError rewriteProjectRecords(const std::string& fileName, const QVScale& scale,
                                        const std::vector<QVItems>& items,
                                        const std::vector<QVOptions>& options) {
    // Through a link, the file it points to is the one to replace.
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(fileName, error);
    if (error) {
        return ProjectWriteError::scale;
    }
    // The copy would replace a file its owner made read-only; writing it in place fails.
    if (::access(target.c_str(), W_OK) != 0) {
        return ProjectWriteError::scale;
    }
    // A staged copy beside it, so that the rename that replaces it stays on one file system;
    // removed again unless it is put in place.
    StagedFiles staged;
    const std::string copyName = staged.stage(target.string());
    if (copyName.empty() || !copyWithMode(target.string(), copyName)) {
        return ProjectWriteError::scale;
    }
    ProjectWriteError result = writeRecords(copyName, scale, items, options);
    if (result == ProjectWriteError::none &&
        (!syncFile(copyName) || !staged.putInPlace(target.string()))) {
        result = ProjectWriteError::replace;
    }
    return result;
}

std::string projectWriteMessage(ProjectWriteError error, const std::string& replaceFailure) {
    switch (error) {
    case ProjectWriteError::none:
        break;
    case ProjectWriteError::scale:
        return "Unable to open file in QVScale::fileput";
    case ProjectWriteError::items:
        return "Unable to open file in QVIitems::fileput";
    case ProjectWriteError::options:
        return "Unable to open inpfile in QVOptions::fileput";
    case ProjectWriteError::replace:
        return replaceFailure;
    }
    return {};
}
