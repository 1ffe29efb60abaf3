#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Files that are written beside their final names and put in place only when complete, so
// that a failure part-way leaves every earlier file as it was. A staged file that is never put
// in place is removed when the set goes.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // A new empty file to write target under until it is put in place: beside it, so that the
    // rename stays on one file system, and under a name that this set alone uses, so that runs
    // staging the same target never write, read or remove each other's files. It has the owner,
    // group and permission bits of the regular file at target where this user may give them
    // (never wider bits while it is written), or those of a plain create where there is none.
    // Empty when no file can be made there; a writer then fails to open it.
    std::string stage(const std::string& target);

    // Stages target and fills the staged file through write, whose bytes go straight to the
    // file rather than into memory, then syncs it: for files too large to build in memory
    // first. False, with the staged file removed, when write returns false or any part of the
    // writing fails.
    bool write(const std::string& target, const std::function<bool(std::ostream&)>& write);

    // Stages target with these bytes, synced to the disk; false, with the staged file removed,
    // when it cannot be made or written whole.
    bool stageWith(const std::string& target, std::string_view bytes);

    // Whether a rename can put a new file in place of target: a regular file or none.
    static bool replaceable(const std::string& target);

    // Puts the staged file of target in place, with the owner, group and permission bits of the
    // regular file it replaces, if any, where this user may give them; false when it cannot be.
    bool putInPlace(const std::string& target);

    // Removes every staged file not yet put in place.
    void discard();

private:
    // written, with the staged file of target removed when it is false.
    bool keptWhenWritten(const std::string& target, bool written);

    std::map<std::string, std::string> staged_; // target -> its staged name
};

// Whether a file named fileName in the folder of target is one that staging target makes there.
// A target whose name is too long to stage whole is staged under a cut of its name and a hash of
// the whole of it, so that this ties each staged name to one target however long.
bool isStagedFileOf(std::string_view fileName, const std::string& target);

// Creates a new empty file beside target under a staged name of its own (name), with mode less
// the umask: the open file, read and write, or -1 with errno set when none can be made.
int openNewStagedFile(const std::string& target, mode_t mode, std::string& name);

// Removes the staged files of these targets that runs which ended before putting them in place
// left behind. Only for a run that no other run can be staging these targets beside: one that
// holds their project alone.
void removeAbandonedStagedFiles(const std::vector<std::string>& targets);

// Writes target whole or not at all: write fills a stream whose bytes go to the staged file,
// which is synced and put in place only when everything was written. False, with an earlier
// file at target unchanged and nothing left beside it, when write returns false or any part of
// the writing fails.
bool writeWholeFile(const std::string& target, const std::function<bool(std::ostream&)>& write);
