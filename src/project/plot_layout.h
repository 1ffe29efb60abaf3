#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The plot layout of one output medium, in that medium's drawing units.
class pagespec {
public:
    pagespec();
    virtual ~pagespec() = default;
    pagespec(const pagespec&) = default;
    pagespec& operator=(const pagespec&) = default;

    int32_t getCharHeight() const { return charHeight; }
    int32_t getPlotWidth() const { return plotWidth; }
    int32_t getPlotHeight() const { return plotHeight; }
    std::pair<int32_t, int32_t> getOrigin() const { return {originX, originY}; }
    std::string getFont() const { return font; }
    std::string getLabel() const { return label; }

    bool setCharHeight(int32_t value);
    bool setPlotWidth(int32_t value);
    bool setPlotHeight(int32_t value);
    bool setOrigin(std::pair<int32_t, int32_t> origin);
    bool setFont(const std::string& value);

    // Reads a plot settings file; false, with nothing changed, when it cannot
    // be opened or is not a regular file. A malformed file keeps the fields from the first bad
    // item on.
    bool readFromFile(const std::string& fileName);

private:
    int32_t charHeight = 5;
    int32_t plotWidth = 350;
    int32_t plotHeight = 250;
    int32_t originX = 60;
    int32_t originY = 110;
    std::string font;
    std::string label;
};
