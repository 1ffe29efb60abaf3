#pragma once

#include "project/limits.h"

#include <array>
#include <cstdint>
#include <string>

// The three records of a project file. All per-point vectors have room for
// maxEvalPoints entries whatever the project's numEvalPoints.
//
// Each fileput/fileget takes the project file's full name and a byte
// position; on success the position moves to the byte after the record.
// A read that runs past the end of the file sets the position to -1 and
// returns false; fields the file no longer supplied keep their values.

class RecordEncoder;
class RecordFile;

using PointFloats = std::array<float, limits::maxEvalPoints>;
using PointInts = std::array<int32_t, limits::maxEvalPoints>;

class QVScale {
public:
    QVScale();

    bool fileput(const std::string& fileName, int32_t& position) const;
    // The bytes fileput writes, appended to out, for writing many records at once.
    void encode(RecordEncoder& out) const;
    bool fileget(const std::string& fileName, int32_t& position);
    // The same from a file already open, for reading many records through one open.
    bool fileget(const RecordFile& file, int32_t& position);
    // Whether the counts are within the limits of the data model, as read
    // from a sound file they always are.
    bool countsInRange() const;

    bool analyzed = false;
    int32_t stampYear = 0;
    int32_t stampDay = 0;
    int32_t minStampYear = 98;
    int32_t minStampDay = 316;
    std::string title1;
    std::string title2;
    std::string scoreLabel;
    int32_t numSubjects = 0;
    int32_t numItems = 0;
    int32_t numLabelChars = 0;
    int32_t numOptions = 0;
    int32_t numEvalPoints = limits::maxEvalPoints;
    std::string omitChars;
    std::string projectPath;
    float smoothing = 0.0f;
    PointFloats expectedScoreCurve{};
    PointFloats scoreVarianceCurve{};
    PointFloats traitDensity{};
    PointFloats scoreDensity{};
    PointFloats arcLengthDensity{};
    PointFloats traitValues{};
    PointFloats scoreValues{};
    PointFloats arcLengthValues{};
    std::array<float, 5> traitReferenceValues{};
    std::array<float, 5> scoreReferenceValues{};
    std::array<float, 5> arcLengthReferenceValues{};
    std::array<float, 2 * limits::maxEvalPoints> testInformation{};

    static constexpr std::size_t titleWidth = 40;
    static constexpr std::size_t scoreLabelWidth = 20;
    static constexpr std::size_t omitCharsWidth = 5;
    // Wide enough for any path of this system: a path cut on reading would
    // send every step to the wrong work files.
    static constexpr std::size_t projectPathWidth = 4096;
};

class QVItems {
public:
    QVItems();

    bool fileput(const std::string& fileName, int32_t& position) const;
    // The bytes fileput writes, appended to out; false, with nothing appended, for a record
    // fileput refuses whatever the position: more options than the index list holds.
    bool encode(RecordEncoder& out) const;
    bool fileget(const std::string& fileName, int32_t& position);
    // The same from a file already open, for reading many records through one open.
    bool fileget(const RecordFile& file, int32_t& position);

    std::string label;
    char itemType = 'M';
    int32_t numItemOptions = 1;
    int32_t correctOption = 1;
    std::array<int32_t, limits::maxOptionsPerItem> itemOptionIndex{};
    int32_t omittedCount = 0;
    float itemTestCorrelation = 0.0f;
    float threePLDiscrimination = 0.0f;
    float threePLDifficulty = 0.0f;
    float threePLGuessing = 0.0f;
    PointFloats expectedItemScore{};
    PointInts expectedItemScoreSe{};

    static constexpr std::size_t labelWidth = 8;
};

class QVOptions {
public:
    QVOptions();

    bool fileput(const std::string& fileName, int32_t& position) const;
    // The bytes fileput writes, appended to out.
    void encode(RecordEncoder& out) const;
    bool fileget(const std::string& fileName, int32_t& position);
    // The same from a file already open, for reading many records through one open.
    bool fileget(const RecordFile& file, int32_t& position);

    std::string label;
    char optionCode = '0';
    int32_t frequency = 0;
    float weight = 0.0f;
    PointInts optionCurve{};
    PointInts observedProportion{};
    std::array<float, 6> logisticQuadraticCoefficients{};

    static constexpr std::size_t labelWidth = 8;
};
