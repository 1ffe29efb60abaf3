#include "project/project_file.h"

#include "project/binary_record_file.h"
#include "project/parallel.h"
#include "project/readable_file.h"
#include "project/staged_files.h"
#include "project/state.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t firstRecordPosition = 18;
// Item and option records one thread encodes at a time, and about the bytes of each: about
// 50 KB.
constexpr int64_t recordsPerPart = 64;
constexpr std::size_t recordBytes = 900;

// Every record's bytes in file order, in the pieces they were encoded in: the header record,
// then the items and options encoded side by side, a range of them at a time.
struct EncodedRecords {
    RecordEncoder scale;
    std::vector<RecordEncoder> parts;
    std::size_t itemParts = 0;
    bool itemRefused = false; // an item record that QVItems::fileput refuses
};

void encodeRecords(const QVScale& scale, const std::vector<QVItems>& items,
                   const std::vector<QVOptions>& options, EncodedRecords& encoded) {
    const auto itemParts =
        static_cast<int64_t>((items.size() + recordsPerPart - 1) / recordsPerPart);
    const auto optionParts =
        static_cast<int64_t>((options.size() + recordsPerPart - 1) / recordsPerPart);
    encoded.parts.resize(static_cast<std::size_t>(itemParts + optionParts));
    encoded.itemParts = static_cast<std::size_t>(itemParts);
    std::atomic<bool> itemRefused{false};
    parallelFor(itemParts + optionParts, [&](int64_t part) {
        RecordEncoder& out = encoded.parts[static_cast<std::size_t>(part)];
        out.reserve(recordsPerPart * recordBytes);
        if (part < itemParts) {
            const std::size_t end =
                std::min(items.size(), static_cast<std::size_t>((part + 1) * recordsPerPart));
            for (auto t = static_cast<std::size_t>(part * recordsPerPart); t < end; ++t) {
                if (!items[t].encode(out)) {
                    itemRefused.store(true);
                }
            }
            return;
        }
        const int64_t first = (part - itemParts) * recordsPerPart;
        const std::size_t end =
            std::min(options.size(), static_cast<std::size_t>(first + recordsPerPart));
        for (auto k = static_cast<std::size_t>(first); k < end; ++k) {
            options[k].encode(out);
        }
    });
    scale.encode(encoded.scale);
    encoded.itemRefused = itemRefused.load();
}

// The records written at once from position on, after prefix; a write that fails is the
// failure of the record it failed in.
ProjectWriteError writeRecords(const std::string& fileName, int64_t position,
                               std::span<const uint8_t> prefix, const QVScale& scale,
                               const std::vector<QVItems>& items,
                               const std::vector<QVOptions>& options) {
    EncodedRecords encoded;
    encodeRecords(scale, items, options, encoded);
    if (encoded.itemRefused) {
        return ProjectWriteError::items;
    }
    std::vector<std::span<const uint8_t>> pieces = {prefix, encoded.scale.bytes()};
    const std::size_t itemsStart = prefix.size() + encoded.scale.bytes().size();
    std::size_t optionsStart = itemsStart;
    std::size_t size = itemsStart;
    for (std::size_t part = 0; part < encoded.parts.size(); ++part) {
        pieces.emplace_back(encoded.parts[part].bytes());
        size += encoded.parts[part].bytes().size();
        if (part + 1 == encoded.itemParts) {
            optionsStart = size;
        }
    }
    const std::size_t written = bytesWrittenAt(fileName, position, pieces);
    if (written == size) {
        return ProjectWriteError::none;
    }
    if (written < itemsStart) {
        return ProjectWriteError::scale;
    }
    return written < optionsStart ? ProjectWriteError::items : ProjectWriteError::options;
}

bool syncFile(const std::string& fileName) {
    int fd = ::open(fileName.c_str(), O_RDWR);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// The project file's bytes into copyName, read as the program reads every file: a FIFO or
// anything else but a regular file at its name fails the copy at once instead of keeping the
// step waiting. The copy takes the file's mode when it is put in place.
bool copyProjectBytes(const std::string& fileName, const std::string& copyName) {
    const ReadableFile source(fileName);
    if (!source.isOpen()) {
        return false;
    }
    const int copy = ::open(copyName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (copy < 0) {
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    off_t copied = 0;
    for (std::size_t got = buffer.size(); ok && got == buffer.size();) {
        got = source.readAt(buffer.data(), buffer.size(), copied);
        for (std::size_t done = 0; ok && done < got;) {
            const ssize_t written = ::write(copy, buffer.data() + done, got - done);
            ok = written > 0;
            done += ok ? static_cast<std::size_t>(written) : 0;
        }
        copied += static_cast<off_t>(got);
    }
    // A read that stops short of the size the file had when opened has failed.
    ok = ok && static_cast<std::uintmax_t>(copied) >= source.size();
    return ::close(copy) == 0 && ok;
}

} // namespace

ProjectWriteError writeNewProject(const std::string& fileName, const QVScale& scale,
                                  const std::vector<QVItems>& items,
                                  const std::vector<QVOptions>& options) {
    std::vector<uint8_t> header(projectFileHeaderText,
                                projectFileHeaderText + std::strlen(projectFileHeaderText));
    header.push_back(0);
    return writeRecords(fileName, 0, header, scale, items, options);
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
    if (copyName.empty() || !copyProjectBytes(target.string(), copyName)) {
        return ProjectWriteError::scale;
    }
    ProjectWriteError result =
        writeRecords(copyName, firstRecordPosition, {}, scale, items, options);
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
