#include "project/file_bytes.h"

#include "project/parallel.h"
#include "project/readable_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Bytes one thread reads at a time: a window of a few megabytes is read by every thread.
constexpr std::size_t bytesPerPiece = std::size_t{1} << 18;

// The size of a huge page on the machines the program runs on; a block of at least this
// many bytes is aligned to it, so that every whole huge page of it can be one.
constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

} // namespace

char* ByteBlock::allocateBytes(std::size_t size) {
    const bool huge = size >= hugePageBytes;
    const std::size_t rounded = (size + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    void* bytes = huge ? std::aligned_alloc(hugePageBytes, rounded)
                       : std::malloc(std::max<std::size_t>(size, 1));
    if (bytes == nullptr) {
        throw std::bad_alloc();
    }
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the block is made of plain ones. Its last part, short
    // of a whole huge page, is left to plain pages, which take no more memory than it uses.
    if (huge) {
        ::madvise(bytes, size / hugePageBytes * hugePageBytes, MADV_HUGEPAGE);
    }
#endif
    return static_cast<char*>(bytes);
}

void ByteBlock::FreeBytes::operator()(char* bytes) const {
    std::free(bytes);
}

FileBytes readFileBytes(const std::string& fileName, std::size_t size) {
    return readFileBytes(ReadableFile(fileName), size);
}

FileBytes readFileBytes(const ReadableFile& readable, std::size_t size) {
    FileBytes file{ByteBlock(size), 0, readable.isOpen()};
    file.bytesRead = readBytesAt(readable, file.block.data(), size, 0);
    return file;
}

std::size_t readBytesAt(const ReadableFile& readable, char* bytes, std::size_t size, off_t offset) {
    if (!readable.isOpen()) {
        std::memset(bytes, 0, size);
        return 0;
    }
    const std::size_t pieces = (size + bytesPerPiece - 1) / bytesPerPiece;
    std::vector<std::size_t> read(pieces, 0);
    parallelFor(static_cast<int64_t>(pieces), [&](int64_t piece) {
        const std::size_t begin = static_cast<std::size_t>(piece) * bytesPerPiece;
        const std::size_t count = std::min(bytesPerPiece, size - begin);
        const std::size_t got =
            readable.readAt(bytes + begin, count, offset + static_cast<off_t>(begin));
        std::memset(bytes + begin + got, 0, count - got);
        read[static_cast<std::size_t>(piece)] = got;
    });
    // What the file held runs up to the first piece it did not fill.
    std::size_t bytesRead = 0;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        bytesRead += read[piece];
        if (read[piece] < std::min(bytesPerPiece, size - piece * bytesPerPiece)) {
            break;
        }
    }
    return bytesRead;
}

std::optional<std::uintmax_t> regularFileSize(const std::string& fileName) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uintmax_t>(info.st_size);
}
