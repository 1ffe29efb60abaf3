#pragma once

#include "app/batch/batch_command_line.h"

#include <ostream>

// Runs the command's step as the main window's menu runs it, on the batch platform, with the
// forms, questions and file dialogs answered from the command line. Each message box the step
// shows is a line on messages, and the progress bar is drawn there when showProgress. The exit
// status: 0 when the step finished, 1 when it ended with an error or stopped where the command
// line gave no answer, 2 for options that do not fit together or values a form's box refuses.
int runBatchCommand(const BatchCommand& command, std::ostream& messages, bool showProgress);

// The whole program: the arguments after the program's name, the exit status.
int runBatchProgram(const std::vector<std::string>& arguments, std::ostream& output,
                    std::ostream& messages, bool showProgress);
