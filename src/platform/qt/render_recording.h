#pragma once

#include "platform/scripted/recording.h"

#include <string>

namespace qvp {

// Draws a recording into a PNG for a person to look at (fonts as on screen). A QApplication
// must exist, e.g. under QT_QPA_PLATFORM=offscreen. False with a message on failure.
bool renderRecordingToPng(const Recording& recording, const std::string& path, std::string& error);

} // namespace qvp
