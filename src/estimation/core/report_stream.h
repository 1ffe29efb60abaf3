#pragma once

#include <fstream>
#include <string>

// A text report written with the stream's default number formatting in the
// "C" locale, whatever the user's locale, with "\n" line ends.
class ReportStream {
public:
    explicit ReportStream(const std::string& fileName);

    bool isOpen() const { return file.is_open(); }
    std::ofstream& out() { return file; }
    // Flushes and closes; false when any write failed.
    bool close();

private:
    std::ofstream file;
};
