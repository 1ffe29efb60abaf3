#pragma once

#include "platform/qt/qt_platform.h"

#include <stdexcept>
#include <string>
#include <utility>

// The Qt platform of a test program, made on first use under the program's name.
inline qvp::qt::QtPlatform& qtTestPlatform(std::string programName) {
    static int argc = 1;
    static std::string name = std::move(programName);
    static char* argv[] = {name.data(), nullptr};
    static std::string error;
    // Kept to the end of the process: Qt's own statics are gone by the time ours would go.
    static qvp::qt::QtPlatform* platform = qvp::qt::QtPlatform::create(argc, argv, error).release();
    if (!platform)
        throw std::runtime_error(error);
    return *platform;
}
