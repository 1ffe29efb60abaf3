#pragma once

#include "platform/scripted/scripted_platform.h"

#include <string>

struct PlayOutcome {
    bool passed = false;
    int exitStatus = 0;
    std::string message;    // why it failed
    std::string transcript; // every modal run and main-window action met
};

// Runs the program's application frame on the scripted platform with the user script's
// answers. The run happens in `workFolder`, which is also $WORK and $HOME of the script and
// the process's HOME (so the default project path is $WORK/quorvane/quorvane); the plot
// settings files are read from it. The current folder and HOME are put back afterwards.
PlayOutcome playScript(const std::string& scriptFile, const std::string& workFolder);
// The same on the caller's platform, which may watch the run as it goes.
PlayOutcome playScript(const std::string& scriptFile, const std::string& workFolder,
                       qvp::ScriptedPlatform& ui);
