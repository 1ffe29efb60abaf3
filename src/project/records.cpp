/*
 * Writes and reads the scale, item and option records of a project file. Each type's encode puts
 * its fields into a RecordEncoder, and its fileget takes them back through a RecordDecoder in the
 * very same order, so the two lists must change together. putRecord and finishRecord move the
 * caller's byte position past each record, so records are read or written one after another; a
 * position of -1 left by a failed read makes later item and option reads refuse.
 */
#include "project/records.h"

#include "project/binary_record_file.h"
#include "project/state.h"

#include <iostream>

namespace {

// Every entry of the array is written whatever count the record holds, so these parts always have
// the same length.
template <std::size_t N> void putFloats(RecordEncoder& out, const std::array<float, N>& values) {
    for (float v : values) {
        out.putFloat(v);
    }
}

template <std::size_t N> void putInts(RecordEncoder& out, const std::array<int32_t, N>& values) {
    for (int32_t v : values) {
        out.putInt(v);
    }
}

template <std::size_t N> void getFloats(RecordDecoder& in, std::array<float, N>& values) {
    for (float& v : values) {
        in.getFloat(v);
    }
}

template <std::size_t N> void getInts(RecordDecoder& in, std::array<int32_t, N>& values) {
    for (int32_t& v : values) {
        in.getInt(v);
    }
}

// On a failed write the position stays where it was; on success it moves on by the number of bytes
// written.
bool putRecord(const std::string& fileName, int32_t& position, const RecordEncoder& record) {
    if (!writeBytesAt(fileName, position, record.bytes())) {
        return false;
    }
    position += static_cast<int32_t>(record.bytes().size());
    return true;
}

// Ends a read: the position moves past the record, or to -1 when the file
// ended inside it so that the next record's read is refused.
bool finishRecord(const RecordDecoder& in, int32_t& position) {
    if (in.shortRead()) {
        position = -1;
        return false;
    }
    position = static_cast<int32_t>(in.position());
    return true;
}

// Item and option records are never at position 0 or before: such a
// position marks an earlier failed read.
bool openItemRecord(RecordDecoder& in, const RecordFile& file, int32_t position) {
    return position > 0 && in.open(file, position);
}

// Both ends are allowed: with most 4, counts 0 to 4 pass while 5 or -1 fail.
bool countInRange(int32_t count, int32_t most) {
    return count >= 0 && count <= most;
}

} // namespace

// omitChars starts as omitCharsWidth spaces, the width fileget reads it back with.
QVScale::QVScale()
    : omitChars(omitCharsWidth, ' '),
      projectPath(defaultProjectPath()), traitReferenceValues{-1.64f, -0.67f, 0.0f, 0.67f, 1.64f} {}

// The whole record is encoded first, then written in a single call.
bool QVScale::fileput(const std::string& fileName, int32_t& position) const {
    RecordEncoder out;
    encode(out);
    return putRecord(fileName, position, out);
}

void QVScale::encode(RecordEncoder& out) const {
    out.putInt(stampYear);
    out.putInt(stampDay);
    out.putByte(analyzed ? 1 : 0);
    out.putText(title1);
    out.putText(title2);
    out.putText(scoreLabel);
    out.putInt(numSubjects);
    out.putInt(numItems);
    out.putInt(numLabelChars);
    out.putInt(numOptions);
    out.putInt(numEvalPoints);
    out.putText(omitChars);
    out.putText(projectPath);
    out.putFloat(smoothing);
    // The same eight curves in the same order as fileget reads them; a change to one list must be
    // made to both.
    for (const PointFloats* curve :
         {&expectedScoreCurve, &scoreVarianceCurve, &traitDensity, &scoreDensity, &arcLengthDensity,
          &traitValues, &scoreValues, &arcLengthValues}) {
        putFloats(out, *curve);
    }
    putFloats(out, traitReferenceValues);
    putFloats(out, scoreReferenceValues);
    putFloats(out, arcLengthReferenceValues);
    putFloats(out, testInformation);
}

bool QVScale::fileget(const std::string& fileName, int32_t& position) {
    return fileget(RecordFile(fileName), position);
}

bool QVScale::fileget(const RecordFile& file, int32_t& position) {
    RecordDecoder in;
    // A record that cannot be opened leaves position untouched.
    if (!in.open(file, position)) {
        return false;
    }
    in.getInt(stampYear);
    in.getInt(stampDay);
    // A file ending inside the stamp sets position to -1; a whole stamp is checked before anything
    // else is read.
    if (in.shortRead()) {
        return finishRecord(in, position);
    }
    // A stamp older than minStampYear and minStampDay refuses the record while leaving position
    // where it was.
    if (stampYear < minStampYear || (stampYear == minStampYear && stampDay < minStampDay)) {
        return false;
    }
    // flag starts as the current value, so a read that runs short keeps analyzed as it was.
    uint8_t flag = analyzed ? 1 : 0;
    in.getByte(flag);
    analyzed = flag != 0;
    in.getText(title1, titleWidth);
    in.getText(title2, titleWidth);
    in.getText(scoreLabel, scoreLabelWidth);
    in.getInt(numSubjects);
    in.getInt(numItems);
    in.getInt(numLabelChars);
    in.getInt(numOptions);
    in.getInt(numEvalPoints);
    in.getText(omitChars, omitCharsWidth);
    in.getText(projectPath, projectPathWidth);
    in.getFloat(smoothing);
    for (PointFloats* curve :
         {&expectedScoreCurve, &scoreVarianceCurve, &traitDensity, &scoreDensity, &arcLengthDensity,
          &traitValues, &scoreValues, &arcLengthValues}) {
        getFloats(in, *curve);
    }
    getFloats(in, traitReferenceValues);
    getFloats(in, scoreReferenceValues);
    getFloats(in, arcLengthReferenceValues);
    getFloats(in, testInformation);
    if (!finishRecord(in, position)) {
        return false;
    }
    // Counts from a damaged file must not reach the allocations of a step.
    if (!countsInRange()) {
        // With -1, the item and option reads that follow are refused by openItemRecord.
        position = -1;
        return false;
    }
    return true;
}

bool QVScale::countsInRange() const {
    // numSubjects is only checked for being negative; each other count also has an upper limit.
    return numSubjects >= 0 && countInRange(numLabelChars, limits::maxLabelChars) &&
           countInRange(numItems, limits::maxItems) &&
           countInRange(numOptions, limits::maxOptions) &&
           countInRange(numEvalPoints, limits::maxEvalPoints);
}

QVItems::QVItems() : label(labelWidth, ' ') {}

bool QVItems::fileput(const std::string& fileName, int32_t& position) const {
    if (position <= 0) {
        std::cout << position << '\n';
        return false;
    }
    RecordEncoder out;
    // When encode refuses, the && skips putRecord, so nothing is written and position stays.
    return encode(out) && putRecord(fileName, position, out);
}

bool QVItems::encode(RecordEncoder& out) const {
    // Checked before anything is appended, so a refused record leaves out as it was.
    if (!countInRange(numItemOptions, limits::maxOptionsPerItem)) {
        return false;
    }
    out.putText(label);
    out.putByte(static_cast<uint8_t>(itemType));
    out.putInt(numItemOptions);
    out.putInt(correctOption);
    out.putInt(omittedCount);
    out.putFloat(itemTestCorrelation);
    // Only the used entries are written, so the record's length varies: with numItemOptions 3,
    // three ints, and fileget reads the same count back.
    for (int32_t k = 0; k < numItemOptions; ++k) {
        out.putInt(itemOptionIndex[static_cast<std::size_t>(k)]);
    }
    putFloats(out, expectedItemScore);
    putInts(out, expectedItemScoreSe);
    return true;
}

bool QVItems::fileget(const std::string& fileName, int32_t& position) {
    return fileget(RecordFile(fileName), position);
}

bool QVItems::fileget(const RecordFile& file, int32_t& position) {
    RecordDecoder in;
    if (!openItemRecord(in, file, position)) {
        return false;
    }
    in.getText(label, labelWidth);
    in.getChar(itemType);
    int32_t optionCount = numItemOptions;
    in.getInt(optionCount);
    // On a short read optionCount keeps the current count and finishRecord later sets -1; a whole
    // but out-of-range count is refused before it can bound the index loop.
    if (!in.shortRead() && !countInRange(optionCount, limits::maxOptionsPerItem)) {
        // The index list has room for maxOptionsPerItem entries only.
        position = -1;
        return false;
    }
    // Stored first, since the index loop below is bounded by it.
    numItemOptions = optionCount;
    in.getInt(correctOption);
    in.getInt(omittedCount);
    in.getFloat(itemTestCorrelation);
    for (int32_t k = 0; k < numItemOptions; ++k) {
        in.getInt(itemOptionIndex[static_cast<std::size_t>(k)]);
    }
    getFloats(in, expectedItemScore);
    getInts(in, expectedItemScoreSe);
    return finishRecord(in, position);
}

QVOptions::QVOptions() : label(labelWidth, ' ') {}

// Refused as an item record is, at position 0 or before.
bool QVOptions::fileput(const std::string& fileName, int32_t& position) const {
    if (position <= 0) {
        return false;
    }
    RecordEncoder out;
    encode(out);
    return putRecord(fileName, position, out);
}

// Unlike an item record, every option record has the same length.
void QVOptions::encode(RecordEncoder& out) const {
    out.putText(label);
    out.putByte(static_cast<uint8_t>(optionCode));
    out.putInt(frequency);
    out.putFloat(weight);
    putInts(out, optionCurve);
    putInts(out, observedProportion);
    putFloats(out, logisticQuadraticCoefficients);
}

bool QVOptions::fileget(const std::string& fileName, int32_t& position) {
    return fileget(RecordFile(fileName), position);
}

bool QVOptions::fileget(const RecordFile& file, int32_t& position) {
    RecordDecoder in;
    if (!openItemRecord(in, file, position)) {
        return false;
    }
    in.getText(label, labelWidth);
    in.getChar(optionCode);
    in.getInt(frequency);
    in.getFloat(weight);
    getInts(in, optionCurve);
    getInts(in, observedProportion);
    getFloats(in, logisticQuadraticCoefficients);
    return finishRecord(in, position);
}
