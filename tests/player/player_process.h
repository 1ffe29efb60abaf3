#pragma once

#include "support/fixture_data.h"
#include "support/test_files.h"
#include "support/test_users.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

// Runs of the player as processes of their own, for the tests of runs that meet on one project.

using FileSet = std::map<std::string, std::string>; // name in the folder -> bytes

inline FileSet filesIn(const std::string& folder) {
    FileSet files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

inline void restore(const std::string& folder, const FileSet& files) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    for (const auto& [name, bytes] : files)
        writeFile(folder + "/" + name, bytes);
}

// The names of the files that differ between two sets, or that only one holds; empty when the
// sets are the same.
inline std::string differingFiles(const FileSet& expected, const FileSet& seen) {
    std::string names;
    for (const auto& [name, bytes] : expected)
        if (!seen.contains(name) || seen.at(name) != bytes)
            names += " " + name;
    for (const auto& [name, bytes] : seen)
        if (!expected.contains(name))
            names += " " + name + " (added)";
    return names;
}

// A user script, one entry a line.
inline std::string scriptOf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

inline std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// New on a raw file written by writeFixtureRawFile with this layout, with the second title
// typed when given.
inline std::string newScript(const std::string& rawFile, const FixtureLayout& layout,
                             const std::string& secondTitle = {}) {
    std::string typedTitle =
        secondTitle.empty() ? std::string() : "  type TitleText2 " + quoted(secondTitle);
    return scriptOf({
        "menu New",
        "file NewFile choose $WORK/" + rawFile,
        "form NewFileDialog1",
        typedTitle,
        "  click cb_OK",
        "end",
        "form NewFileDialog2",
        "  check ItemCheck off",
        "  type ItemText " + quoted(std::to_string(layout.numItems)),
        "  type LabelText " + quoted(std::to_string(layout.numLabelChars)),
        "  type OmitText \" \"",
        "  type NlinesText \"1\"",
        "  click OK",
        "end",
        "message Finished press OK",
        "menu Exit",
    });
}

// Analyze of a project on 21 points with this smoothing.
inline std::string analyzeScript(const std::string& projectFile, const std::string& smoothing) {
    return scriptOf({
        "menu Analyze",
        "file AnalyzeFile choose $WORK/" + projectFile,
        "form AnalyseForm",
        "  type NvalBox \"21\"",
        "  type HBox " + quoted(smoothing),
        "  click cb_OK",
        "end",
        "message Finished press OK",
        "menu Exit",
    });
}

// Plot file of a project on the expected score.
inline std::string plotFileScript(const std::string& projectFile) {
    return scriptOf({
        "menu \"Plot file\"",
        "file DispFile choose $WORK/" + projectFile,
        "form DisplayVar",
        "  click OK",
        "end",
        "message Finished press OK",
        "menu Exit",
    });
}

// Compare of these project files, the first the reference, with the labels as proposed and no
// plot looked at: it writes the DIF table beside the reference project.
inline std::string compareScript(const std::vector<std::string>& projectFiles) {
    std::string script = scriptOf({
        "menu Compare",
        "form NumCompFiles",
        "  type NfilesList " + quoted(std::to_string(projectFiles.size())),
        "  click cb_OK",
        "end",
    });
    for (const std::string& projectFile : projectFiles)
        script += "file \"Files to Compare\" choose $WORK/" + projectFile + "\n";
    return script + scriptOf({
                        "form CompLabel",
                        "  click cb_OK",
                        "end",
                        "form NextComp",
                        "  click QuitButton",
                        "end",
                        "menu Exit",
                    });
}

// How the player reports a script that met an error box where it expected nextEntry.
inline std::string errorBoxInstead(const std::string& nextEntry, const std::string& message) {
    return "FAILED: the script expected " + nextEntry + ", but message box \"Error\": \"" +
           message + "\" [OK, stop] came\n";
}

struct PlayerOptions {
    std::vector<std::string> environment; // NAME=value, in place of the test's own
    bool asNobody = false;                // the run is the user nobody's
    std::optional<TestUser> user;         // the run is this user's
};

// One run of the player on a script, its output kept in files named after output.
class PlayerRun {
public:
    PlayerRun(const std::string& script, const std::string& work, const std::string& output,
              const PlayerOptions& options = {})
        : output_(output) {
        std::vector<std::string> words{QUORVANE_PLAYER, "--work", work, script};
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string setting = *entry;
            bool replaced = false;
            for (const std::string& own : options.environment)
                replaced = replaced || setting.starts_with(own.substr(0, own.find('=') + 1));
            if (!replaced)
                environment.push_back(setting);
        }
        environment.insert(environment.end(), options.environment.begin(),
                           options.environment.end());
        std::vector<char*> argv = pointersTo(words);
        std::vector<char*> envp = pointersTo(environment);
        const passwd* nobody = options.asNobody ? ::getpwnam("nobody") : nullptr;
        if (options.asNobody && nobody == nullptr)
            return;
        const uid_t uid = nobody != nullptr ? nobody->pw_uid : 0;
        const gid_t gid = nobody != nullptr ? nobody->pw_gid : 0;
        const int out = ::open((output + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((output + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
                ::_exit(126);
            if (options.asNobody &&
                (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(126);
            if (options.user && !becomeUser(*options.user))
                ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out);
        ::close(err);
    }
    PlayerRun(PlayerRun&& other) noexcept
        : output_(std::move(other.output_)), pid_(other.pid_), status_(other.status_) {
        other.pid_ = -1;
    }
    PlayerRun(const PlayerRun&) = delete;
    PlayerRun& operator=(const PlayerRun&) = delete;
    ~PlayerRun() {
        if (pid_ > 0 && status_ == -1)
            wait();
    }

    pid_t pid() const { return pid_; }
    void ended(int status) { status_ = status; }
    // Waits for the run to end.
    void wait() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_)
            status_ = status;
    }
    void kill() {
        if (pid_ > 0 && status_ == -1)
            ::kill(pid_, SIGKILL);
    }
    // Whether the run has ended, without waiting.
    bool hasEnded() {
        int status = 0;
        if (status_ == -1 && pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = status;
        return status_ != -1 || pid_ <= 0;
    }
    // The status waitpid gave for the ended run.
    int status() const { return status_; }
    bool passed() const { return WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }
    std::string errors() const { return readFile(output_ + ".err"); }

private:
    static std::vector<char*> pointersTo(std::vector<std::string>& words) {
        std::vector<char*> pointers;
        for (std::string& word : words)
            pointers.push_back(word.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    std::string output_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// Waits for every run to end.
inline void waitForAll(std::vector<PlayerRun>& runs) {
    for (std::size_t waited = 0; waited < runs.size(); ++waited) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        for (PlayerRun& run : runs)
            if (run.pid() == pid)
                run.ended(status);
    }
}
