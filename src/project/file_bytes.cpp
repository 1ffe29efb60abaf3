#include "project/file_bytes.h"

#include "project/parallel.h"
#include "project/readable_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

// Bytes one thread reads at a time.
constexpr std::size_t bytesPerPiece = std::size_t{1} << 20;

} // namespace

FileBytes readFileBytes(const std::string& fileName, std::size_t size) {
    return readFileBytes(ReadableFile(fileName), size);
}

FileBytes readFileBytes(const ReadableFile& readable, std::size_t size) {
    FileBytes file{ByteBlock(size), 0, false};
    char* bytes = file.block.data();
    if (!readable.isOpen()) {
        std::memset(bytes, 0, size);
        return file;
    }
    file.opened = true;
    const std::size_t pieces = (size + bytesPerPiece - 1) / bytesPerPiece;
    std::vector<std::size_t> read(pieces, 0);
    parallelFor(static_cast<int64_t>(pieces), [&](int64_t piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * bytesPerPiece;
        const std::size_t count = std::min(bytesPerPiece, size - begin);
        const std::size_t got = readable.readAt(bytes + begin, count, static_cast<off_t>(begin));
        std::memset(bytes + begin + got, 0, count - got);
        read[static_cast<std::size_t>(piece)] = got;
    });
    // What the file held runs up to the first piece it did not fill.
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        file.bytesRead += read[piece];
        if (read[piece] < std::min(bytesPerPiece, size - piece * bytesPerPiece)) {
            break;
        }
    }
    return file;
}

std::optional<std::uintmax_t> regularFileSize(const std::string& fileName) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uintmax_t>(info.st_size);
}
