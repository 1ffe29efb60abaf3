#pragma once

#include "platform/scripted/scripted_platform.h"

#include <istream>
#include <map>
#include <stdexcept>
#include <string>

// A user script that cannot be read; the message names the line.
class UserScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a user script (format in tests/README.md) and queues its entries on the scripted
// platform, in order. `variables` maps names such as "WORK" to what "$WORK" stands for.
// `sourceName` names the script in messages.
void loadUserScript(std::istream& script, const std::string& sourceName,
                    const std::map<std::string, std::string>& variables, qvp::ScriptedPlatform& ui);
