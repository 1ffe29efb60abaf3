#pragma once

#include "project/readable_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What can stand at a name the program reads without being a file, each made at name: a FIFO
// that no one writes, a link to a device that never ends, a folder and a Unix socket.
struct NotAFile {
    const char* name;
    FileKind kind;
    std::function<void(const std::string& name)> make;
};

inline std::vector<NotAFile> notFiles() {
    return {
        {"a FIFO", FileKind::fifo, [](const std::string& name) { ::mkfifo(name.c_str(), 0666); }},
        {"a link to /dev/zero", FileKind::device,
         [](const std::string& name) { std::filesystem::create_symlink("/dev/zero", name); }},
        {"a folder", FileKind::folder,
         [](const std::string& name) { std::filesystem::create_directory(name); }},
        {"a Unix socket", FileKind::socket,
         [](const std::string& name) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             name.copy(address.sun_path, sizeof(address.sun_path) - 1);
             ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
             ::close(fd);
         }},
    };
}
