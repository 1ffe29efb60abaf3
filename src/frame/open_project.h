#pragma once

#include "project/binary_record_file.h"
#include "project/project_hold.h"
#include "project/readable_file.h"
#include "project/records.h"

#include <string>
#include <vector>

// The steps that begin by opening an existing project; each has its own file dialog, checks
// and copies into the program-wide state.
enum class OpenProjectStep { edit, analyze, score, display, plotFile };

// A project as the opening sequence leaves it.
struct OpenedProject {
    std::string fileName; // the .qv file that was opened
    QVScale scale;
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    // Held from the moment the file was chosen: alone by the steps that write the project,
    // until the step ends; shared by Display, until it has read what it shows.
    ProjectHold hold;
    // The project file, still open as it was read, for a reader that could not hold the
    // project: open, its identity can be no other file's.
    ReadableFile file;
};

// The checks of the sequence, for the Compare step, which opens every group itself.
// Whether the file begins with the project file header text.
bool hasProjectHeader(const RecordFile& file);
// Reads the header record at position, after the header text, and moves position past it;
// the message that ends the step, or empty.
std::string readHeaderRecord(const RecordFile& file, int32_t& position, QVScale& scale);
// Whether the project was set up before 21 July 2000.
bool setUpBeforeMinimumDate(const QVScale& scale);
// Whether the header record's counts are in range and fit together: no subjects without items,
// no analysed project without evaluation points.
bool countsAgree(const QVScale& scale);
// Reads the item and option records that follow the header record at position and checks them
// against the header and each other; the message that ends the step, or empty.
std::string readProjectRecords(const RecordFile& file, int32_t position, const QVScale& scale,
                               std::vector<QVItems>& items, std::vector<QVOptions>& options);

// Messages of the opening sequence.
namespace openMessages {
inline constexpr const char* unableToOpen = "Unable to open file ";
inline constexpr const char* notQvFile = "File is not a .qv file";
inline constexpr const char* scaleRead = "Unable to open file in QVScale::fileget";
inline constexpr const char* tooOld =
    "File was set up before 21 July 2000, please pass through New step again";
inline constexpr const char* notAnalyzed = "Data in this file have not been analyzed.";
inline constexpr const char* referenceNotAnalyzed =
    "Data for reference group have not been analyzed.";
inline constexpr const char* itemsRead = "Unable to open inpfile in QVItems::fileget";
inline constexpr const char* optionsRead = "Unable to open inpfile in QVOptions::fileget";
inline constexpr const char* damagedCounts =
    "The project file is damaged: its counts of subjects, items, options or evaluation points "
    "are out of range";
inline constexpr const char* damagedItems =
    "The project file is damaged: an item refers to options that are not in the file";
inline constexpr const char* damagedValues =
    "The project file is damaged: an option weight or curve is not a number it can hold";
inline constexpr const char* damagedCurves =
    "The project file is damaged: a grid or curve of its analysis is not a number it can hold";
// Another run of the program holds the project of this project file.
std::string projectInUse(const std::string& projectFile);
// Something other than a lock file has the name of the project's lock file.
std::string notALockFile(const std::string& lockFile);
// The project's lock file is there, but this run can neither open nor lock it.
std::string lockFileRefused(const std::string& lockFile);
// The step writes the project's files in folder, which this user may not write.
std::string folderReadOnly(const std::string& folder);
} // namespace openMessages
