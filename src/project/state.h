#pragma once

#include "project/limits.h"
#include "project/plot_layout.h"

#include <cstdint>
#include <string>

// The program-wide state shared by the steps. Only the steps write it, one at
// a time on the window thread. The drawing surfaces belong to the frame
// (src/frame) and the main form to the application (src/app), which owns the
// platform objects.
struct ProgramState {
    // Project values of the current run.
    int32_t numSubjects = 0;
    int32_t numItems = 0;
    int32_t numEvalPoints = 0;
    int32_t numLabelChars = 0;
    int32_t numOptions = 0;
    std::string title1;
    std::string title2;
    std::string scoreLabel; // set by the New step only
    std::string omitChars;  // set by the New step only
    std::string projectPath;
    char defaultItemType = 0;

    // Project file header.
    std::string fileHeaderText;
    int32_t fileHeaderLength = 0;

    // Limits, set when the main form is created.
    int32_t maxItems = 0;
    int32_t maxOptionsPerItem = 0;
    int32_t maxEvalPoints = 0;
    int32_t maxOptionCodes = 0;
    int32_t maxSelectionItems = 0;
    int32_t maxCompareFiles = 0;
    int32_t rawLineLength = 0;
    int32_t lineBufferSize = 0;

    // Plot layouts.
    pagespec screenPageSpec;
    pagespec printerPageSpec;
    pagespec postScriptPageSpec;

    // Printer state and step choices.
    bool printerReady = false;
    bool printThisPlot = false;
    bool printAllPlots = false;
    int32_t plotType = 0;
    int32_t editChoice = 0;
    int32_t comparePlotType = 0;
};

// The one program-wide state object.
ProgramState& programState();

// Builds the state as at start: default layouts, empty texts, the default
// project path and the header text. Tests call it to start afresh.
void initGlobals();

// Sets the limits to their values (done when the main form is created).
void setProgramLimits();

inline constexpr const char* projectFileHeaderText = "Quorvane .qv file";

// The project folder in the user's home: "$HOME/quorvane" for the file
// dialogs' initial folder and "$HOME/quorvane/quorvane" for the default
// project path.
std::string defaultProjectFolder();
std::string defaultProjectPath();
