/*
 * Creates the Qt platform, printing the error and returning 1 on failure, then runs Quorvane with
 * the program's steps under that platform.
 */
#include "app/application.h"
#include "app/program/program_steps.h"
#include "platform/qt/qt_platform.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::string error;
    std::unique_ptr<qvp::qt::QtPlatform> qt = qvp::qt::QtPlatform::create(argc, argv, error);
    if (!qt) {
        std::cerr << error << '\n';
        return 1;
    }
    qvp::PlatformScope scope(*qt);
    return runQuorvane(programSteps());
}
