#pragma once

#include "project/records.h"

#include <string>
#include <vector>

// Whole-project reads and writes built on the record operations.

enum class ProjectWriteError {
    none,
    scale,   // QVScale::fileput failed
    items,   // a QVItems::fileput failed
    options, // a QVOptions::fileput failed
    replace, // the finished copy could not replace the project file
};

// Writes the header text, its zero byte and every record into fileName (the
// New step's write: an existing file is not truncated).
ProjectWriteError writeNewProject(const std::string& fileName, const QVScale& scale,
                                  const std::vector<QVItems>& items,
                                  const std::vector<QVOptions>& options);

// Rewrites every record from byte 18, keeping the first 18 bytes and any
// bytes after the last record. The records go into a copy of the file that
// replaces the original only once it is complete, so a failure part-way
// leaves the old project readable.
ProjectWriteError rewriteProjectRecords(const std::string& fileName, const QVScale& scale,
                                        const std::vector<QVItems>& items,
                                        const std::vector<QVOptions>& options);

// The user's message for a failed write; each step words a failed replace
// itself (replaceFailure). Empty for none.
std::string projectWriteMessage(ProjectWriteError error, const std::string& replaceFailure);
