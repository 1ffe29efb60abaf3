// Loaded into a run of the player with LD_PRELOAD, so that a test can act between any two opens
// of chosen files: before each open of a file named in QUORVANE_PAUSE_FILES (names separated by
// ':'), and before each rename that puts a file in place under such a name, the run makes
// paused-N in the folder QUORVANE_PAUSE_FOLDER, holding the name and, on a line of its own, the
// open's flags in decimal or "rename", and waits until the test has made resume-N there.
// A run stops waiting at once when its test is gone (its parent changed, or the folder went), and
// after two minutes in any case, and the open goes on: a test that dies leaves no run waiting.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);
using FopenFunction = FILE* (*)(const char*, const char*);
using RenameFunction = int (*)(const char*, const char*);

template <class Function> Function following(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool listed(const char* path) {
    const char* files = std::getenv("QUORVANE_PAUSE_FILES");
    if (files == nullptr || path == nullptr)
        return false;
    const std::string_view names(files);
    for (std::size_t start = 0; start <= names.size();) {
        std::size_t end = names.find(':', start);
        if (end == std::string_view::npos)
            end = names.size();
        if (names.substr(start, end - start) == path)
            return true;
        start = end + 1;
    }
    return false;
}

// The test that started this run, taken before the run can outlive it.
const pid_t testProcess = ::getppid();
constexpr std::chrono::minutes longestPause{2};

bool testIsGone(const char* folder) {
    return ::getppid() != testProcess || ::access(folder, F_OK) != 0;
}

void pauseBefore(const char* path, const std::string& what) {
    const char* folder = std::getenv("QUORVANE_PAUSE_FOLDER");
    if (folder == nullptr || !listed(path))
        return;
    static int pauses = 0;
    const std::string number = std::to_string(++pauses);
    const std::string paused = std::string(folder) + "/paused-" + number;
    const std::string resume = std::string(folder) + "/resume-" + number;
    // Written whole before it is seen under its name.
    static const auto realOpen = following<OpenFunction>("open");
    const std::string part = paused + ".part";
    const std::string text = std::string(path) + "\n" + what + "\n";
    const int fd = realOpen(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const bool written =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (written)
            std::rename(part.c_str(), paused.c_str());
    }
    const auto end = std::chrono::steady_clock::now() + longestPause;
    const timespec millisecond{0, 1000000};
    while (::access(resume.c_str(), F_OK) != 0 && !testIsGone(folder) &&
           std::chrono::steady_clock::now() < end)
        ::nanosleep(&millisecond, nullptr);
}

// The flags of open that fopen's mode stands for.
int flagsOf(const char* mode) {
    int flags = O_RDONLY;
    if (mode[0] == 'w')
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (mode[0] == 'a')
        flags = O_WRONLY | O_CREAT | O_APPEND;
    for (const char* letter = mode; *letter != '\0'; ++letter) {
        if (*letter == '+')
            flags = (flags & ~O_ACCMODE) | O_RDWR;
        else if (*letter == 'x')
            flags |= O_EXCL;
        else if (*letter == 'e')
            flags |= O_CLOEXEC;
    }
    return flags;
}

// Stops before the open, then opens with the system's function of that name, which takes a
// folder first when one is given.
int openAfterPause(const char* function, std::optional<int> folder, const char* path, int flags,
                   va_list arguments) {
    const int mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, int) : 0;
    pauseBefore(path, std::to_string(flags));
    if (!folder)
        return following<OpenFunction>(function)(path, flags, mode);
    return following<OpenAtFunction>(function)(*folder, path, flags, mode);
}

FILE* fopenAfterPause(const char* function, const char* path, const char* mode) {
    pauseBefore(path, std::to_string(flagsOf(mode)));
    return following<FopenFunction>(function)(path, mode);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openAfterPause("open", std::nullopt, path, flags, arguments);
    va_end(arguments);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openAfterPause("open64", std::nullopt, path, flags, arguments);
    va_end(arguments);
    return fd;
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openAfterPause("openat", folder, path, flags, arguments);
    va_end(arguments);
    return fd;
}

FILE* fopen(const char* path, const char* mode) {
    return fopenAfterPause("fopen", path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    return fopenAfterPause("fopen64", path, mode);
}

int rename(const char* from, const char* to) {
    pauseBefore(to, "rename");
    return following<RenameFunction>("rename")(from, to);
}
}
