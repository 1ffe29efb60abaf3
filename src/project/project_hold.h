#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Holds projects for the length of a step, so that no other run of the program works on them
// meanwhile. A project is held by a lock of the kernel's on a lock file beside its project file:
// a run that dies lets go of it with its other files, and the lock file goes when the hold
// ends.
class ProjectHold {
public:
    enum class Result {
        held,      // this hold has the project, now or from before
        inUse,     // another run holds it
        notLocked, // no lock file can be made beside it; the step's own writes will tell
    };

    ProjectHold() = default;
    ~ProjectHold();
    ProjectHold(ProjectHold&& other) noexcept;
    ProjectHold& operator=(ProjectHold&& other) noexcept;
    ProjectHold(const ProjectHold&) = delete;
    ProjectHold& operator=(const ProjectHold&) = delete;

    // Holds the project whose project file is projectFile as well.
    Result hold(const std::string& projectFile);

    // Lets go of every project held.
    void release();

private:
    struct Lock {
        std::string name;
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };
    bool holdsFile(const std::string& name) const;

    std::vector<Lock> locks_;
};

// The lock file of a project file: beside it, named after it.
std::string projectLockName(const std::string& projectFile);
