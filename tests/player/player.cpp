/*
 * Plays one user script against the application on a scripted platform, with the process's HOME,
 * current folder, clock and time zone fixed for the run. The three scope guards are built in that
 * order and undone in reverse when playScript returns, on success and on failure alike. The
 * two-argument overload makes its own platform, and the three-argument one runs on the caller's,
 * installed by PlatformScope. Any exception from loading, running or verifying becomes a failed
 * outcome carrying its message, and the transcript is taken either way.
 */
#include "player.h"

#include "app/application.h"
#include "app/program/program_steps.h"
#include "frame/frame_state.h"
#include "project/clock.h"
#include "user_script.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// Sets an environment variable for the scope and puts the old value back.
class EnvironmentScope {
public:
    // The old value is kept only when the variable was set, so the destructor can tell an unset
    // variable (unsetenv) from an empty one (restored as ""). Only the pointer to the name is
    // stored, so it must outlive the scope, as the string literals in use do.
    EnvironmentScope(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentScope() {
        if (previous_)
            ::setenv(name_, previous_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// If the folder cannot be entered, current_path throws from the constructor, and no destructor
// runs to change folders back.
class FolderScope {
public:
    explicit FolderScope(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~FolderScope() { std::filesystem::current_path(previous_); }
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

private:
    std::filesystem::path previous_;
};

// Every run happens at one moment (31 July 2001, noon UTC), so that the
// files that carry the time of the run compare byte for byte.
class FixedClockScope {
public:
    // zone_ is built before this body runs, so tzset already sees TZ set to UTC.
    FixedClockScope() : zone_("TZ", "UTC") {
        ::tzset();
        fixClock(996580800);
    }
    ~FixedClockScope() {
        fixClock(std::nullopt);
        ::tzset();
    }
    FixedClockScope(const FixedClockScope&) = delete;
    FixedClockScope& operator=(const FixedClockScope&) = delete;

private:
    EnvironmentScope zone_;
};

} // namespace

PlayOutcome playScript(const std::string& scriptFile, const std::string& workFolder) {
    qvp::ScriptedPlatform ui;
    return playScript(scriptFile, workFolder, ui);
}

PlayOutcome playScript(const std::string& scriptFile, const std::string& workFolder,
                       qvp::ScriptedPlatform& ui) {
    PlayOutcome outcome;
    std::ifstream script(scriptFile);
    // Returns before any scope is set up, so passed stays false and the transcript stays empty.
    if (!script) {
        outcome.message = "cannot read the script " + scriptFile;
        return outcome;
    }
    // Made absolute before FolderScope changes folder, so a relative workFolder is taken from the
    // caller's folder and $WORK stays valid after the change.
    const std::string work = std::filesystem::absolute(workFolder).string();
    EnvironmentScope home("HOME", work);
    FolderScope folder(work);
    FixedClockScope clock;

    qvp::PlatformScope scope(ui);
    try {
        loadUserScript(script, scriptFile, {{"WORK", work}, {"HOME", work}}, ui);
        outcome.exitStatus = runQuorvane(programSteps());
        // Only once the script has been used up as verifyDone requires is the run marked as
        // passed.
        ui.verifyDone();
        outcome.passed = true;
    } catch (const std::exception& error) {
        // A mismatch leaves the frame where it stopped: take it down on this platform.
        destroyMainForm();
        releaseFrameState();
        outcome.message = error.what();
    }
    // Taken after the catch, so a failed run still reports what it met.
    outcome.transcript = ui.transcriptText();
    return outcome;
}
