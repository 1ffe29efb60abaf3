#pragma once

#include "platform/scripted/recording.h"

#include <string>

namespace qvp {

// Draws a recording into a PNG for a person to look at (fonts as on screen). A QApplication
// must exist, e.g. under QT_QPA_PLATFORM=offscreen. False with a message on failure.
bool renderRecordingToPng(const Recording& recording, const std::string& path, std::string& error);

// Where the Qt layer draws a recorded text: on the main window's picture, at the screen's
// resolution, or on a printer page at 600 dots per inch.
enum class TextSurface { window, printerPage };
Rect drawnTextArea(const DrawOp& text, TextSurface surface);

} // namespace qvp
