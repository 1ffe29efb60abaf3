#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Holds projects for the length of a step, so that no other run of the program works on them
// meanwhile. A project is held by a lock of the kernel's on a lock file beside its project file:
// a run that dies lets go of it with its other files. A run that writes a project holds it
// alone; runs that only read it may hold it together, and keep writers out while they read.
// Only a writer, which has the lock file alone, removes it when it lets go: a reader never
// takes the lock alone, so readers never refuse each other, however slowly any of them runs.
// A writer locks a lock file that another user's reader left however it can open it, so a
// reader keeps no one who may write the project out once it is done.
class ProjectHold {
public:
    enum class Access {
        exclusive, // the step writes the project's files beside this project file
        // The step writes the project's files, but elsewhere (at the path its header names):
        // alone where this user may write this file's folder, shared with readers where it
        // may only read it.
        writesElsewhere,
        shared, // the step only reads them
    };

    enum class Result {
        held,           // this hold has the project, now or from before
        inUse,          // another run holds it
        notLocked,      // no lock file can be made beside it; the step's own writes will tell
        notALockFile,   // something other than an empty file has the lock file's name
        cannotLock,     // the lock file is there but this run can neither open nor lock it
        folderReadOnly, // a writer that this user may not write the project's folder for
    };

    ProjectHold() = default;
    // A hold within another of the same run: the projects that one has count as held here as
    // well, and are not locked a second time (the kernel would refuse this run its own lock).
    explicit ProjectHold(ProjectHold* within) : within_(within) {}
    ~ProjectHold();
    ProjectHold(ProjectHold&& other) noexcept;
    ProjectHold& operator=(ProjectHold&& other) noexcept;
    ProjectHold(const ProjectHold&) = delete;
    ProjectHold& operator=(const ProjectHold&) = delete;

    // Holds the project whose project file is projectFile as well: at that name and, when it
    // is a link, where the link leads, where the project file is rewritten. A project this hold
    // already has stays held as it was.
    Result hold(const std::string& projectFile, Access access = Access::exclusive);

    // The lock file that refused the last hold that was not held: where the link leads, for
    // a project file reached through a link, when the refusal came from there.
    const std::string& refusedLockFile() const { return refused_; }

    // Whether this hold has the project of projectFile.
    bool has(const std::string& projectFile) const;

    // Removes the staged files that killed runs left beside the files of the project of
    // projectFile, once it is known to be a project, while this hold has it alone: no other run
    // can be staging them then. Anything else, a user's file too, stays.
    void removeAbandonedStagedFiles(const std::string& projectFile) const;

    // Lets go of every project held.
    void release();
    // Lets go of every project held here and in the hold this one is within: for a step that
    // ends.
    void releaseAll();

private:
    struct Lock {
        std::string name;
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
        Access access = Access::exclusive;
    };
    Result holdLockFile(const std::string& name, Access access);
    // The lock of this hold on the lock file at name, under any name of it; null for none.
    const Lock* lockOf(const std::string& name) const;

    std::vector<Lock> locks_;
    std::string refused_;
    ProjectHold* within_ = nullptr;
};

// The lock file of a project file (or of another file of its project: exam.exo's is exam.qv's):
// beside it, named after it, under a shortened name (its start and a hash of the whole) where
// the whole would be longer than its folder's names may be.
std::string projectLockName(const std::string& projectFile);

// The folder that holds the file at name.
std::string folderOf(const std::string& name);
