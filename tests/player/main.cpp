#include "player.h"

#include <filesystem>
#include <iostream>
#include <string>

// quorvane_player [--work FOLDER] SCRIPT: plays the user script against the application frame
// on the scripted platform, in FOLDER (the current folder when not given).
int main(int argc, char** argv) {
    std::string work = std::filesystem::current_path().string();
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--work" && i + 1 < argc)
            work = argv[++i];
        else if (script.empty() && !argument.starts_with("--"))
            script = argument;
        else {
            script.clear();
            break;
        }
    }
    if (script.empty()) {
        std::cerr << "usage: quorvane_player [--work FOLDER] SCRIPT\n";
        return 2;
    }
    PlayOutcome outcome = playScript(script, work);
    if (!outcome.passed) {
        std::cerr << "FAILED: " << outcome.message << '\n';
        return 1;
    }
    std::cout << outcome.transcript << "exit status " << outcome.exitStatus << '\n';
    return 0;
}
