#include "project/fresh_memory.h"

#include "project/parallel.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Less than this is not worth a call to the system.
constexpr std::size_t fewestBytes = std::size_t{64} << 10;
// Bytes made ready by one thread at a time: the pages of one such range are mapped under one
// lock of the system's, which threads would only wait for in turn.
constexpr std::uintptr_t bytesPerPiece = std::uintptr_t{2} << 20;

} // namespace

void prepareFreshPages(void* begin, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    if (size < fewestBytes) {
        return;
    }
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t last = (start + size) / pageSize * pageSize;
    if (last <= first) {
        return;
    }
    // Pieces that end where such ranges end.
    const std::uintptr_t firstEnd = std::min(last, (first / bytesPerPiece + 1) * bytesPerPiece);
    const auto pieces =
        static_cast<int64_t>(1 + (last - firstEnd + bytesPerPiece - 1) / bytesPerPiece);
    parallelFor(pieces, [&](int64_t piece) {
        const std::uintptr_t from =
            piece == 0 ? first : firstEnd + static_cast<std::uintptr_t>(piece - 1) * bytesPerPiece;
        const std::uintptr_t to = piece == 0 ? firstEnd : std::min(last, from + bytesPerPiece);
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)begin;
    (void)size;
#endif
}
