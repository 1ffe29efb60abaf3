/*
 * Writes a report file, truncated on opening, in the classic locale; close tells whether the
 * writes and the close succeeded.
 */
#include "estimation/core/report_stream.h"

#include <locale>

ReportStream::ReportStream(const std::string& fileName) {
    file.imbue(std::locale::classic());
    file.open(fileName, std::ios::out | std::ios::trunc | std::ios::binary);
}

bool ReportStream::close() {
    if (!file.is_open()) {
        return false;
    }
    file.flush();
    const bool written = file.good();
    file.close();
    return written && !file.fail();
}
