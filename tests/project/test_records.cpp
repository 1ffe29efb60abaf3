/*
 * Checks the binary project file format by writing scale, item and option records and reading them
 * back or inspecting their bytes. Each record's fileput and fileget take a file path and a
 * position that starts at 18, just past the header text and its zero byte, and move that position
 * past the record. Records must therefore be read in the order they were written: one scale
 * record, then the items, then the options. The sample builders fill every field with distinct
 * values, and the byte offsets and sizes checked here pin the layout. Later cases cover refused
 * and damaged input, whole-project writes and rewrites, and the program's start values.
 */
#include "project/binary_record_file.h"
#include "project/project_file.h"
#include "project/records.h"
#include "project/state.h"
#include "support/not_files.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <sstream>

namespace {

// Builds a scale record whose counts match the first round trip (2 items, 5 options) and whose
// curves each follow a different formula, so a field read into the wrong array shows up.
// traitReferenceValues is left at its default and is still compared after reading.
QVScale sampleScale() {
    QVScale scale;
    scale.analyzed = true;
    scale.stampYear = 2001;
    scale.stampDay = 211;
    scale.title1 = "Mathematics test";
    scale.title2 = "Form B";
    scale.scoreLabel = "Score";
    scale.numSubjects = 300;
    scale.numItems = 2;
    scale.numLabelChars = 4;
    scale.numOptions = 5;
    scale.numEvalPoints = 51;
    scale.omitChars = "9 ";
    scale.projectPath = "/data/maths/formb";
    scale.smoothing = 1.1f;
    for (int k = 0; k < limits::maxEvalPoints; ++k) {
        scale.expectedScoreCurve[k] = 13.0f * k + 0.1f;
        scale.scoreVarianceCurve[k] = 7.0f / (k + 1);
        scale.traitDensity[k] = 0.001f * k;
        scale.scoreDensity[k] = -0.5f * k;
        scale.arcLengthDensity[k] = 1e-7f * k;
        scale.traitValues[k] = -2.5f + 0.05f * k;
        scale.scoreValues[k] = 1e6f + k;
        scale.arcLengthValues[k] = 3.3f * k;
    }
    scale.scoreReferenceValues = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
    scale.arcLengthReferenceValues = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    for (int k = 0; k < 2 * limits::maxEvalPoints; ++k) {
        scale.testInformation[k] = 0.25f * k;
    }
    return scale;
}

// Builds an item whose option indexes run on from firstOption, so items (0, 3) and (3, 2) point at
// options 0 to 2 and 3 to 4 of a five-option list. Only the first options entries of
// itemOptionIndex are filled.
QVItems sampleItem(int32_t firstOption, int32_t options) {
    QVItems item;
    item.label = "Item 7";
    item.itemType = 'S';
    item.numItemOptions = options;
    item.correctOption = 2;
    for (int32_t k = 0; k < options; ++k) {
        item.itemOptionIndex[k] = firstOption + k;
    }
    item.omittedCount = 12;
    item.itemTestCorrelation = 0.4321f;
    for (int k = 0; k < limits::maxEvalPoints; ++k) {
        item.expectedItemScore[k] = 0.02f * k;
        item.expectedItemScoreSe[k] = 1000 - k;
    }
    return item;
}

// Each label is "Opt " plus one code character, five characters in all, which the option sizes
// below rely on (842 + 5 bytes per option).
QVOptions sampleOption(char code) {
    QVOptions option;
    option.label = std::string("Opt ") + code;
    option.optionCode = code;
    option.frequency = 77;
    option.weight = 0.5f;
    for (int k = 0; k < limits::maxEvalPoints; ++k) {
        option.optionCurve[k] = 10 * k;
        option.observedProportion[k] = 999 - k;
    }
    option.logisticQuadraticCoefficients = {1.0f, -2.0f, 0.125f, 3.0f, -0.75f, 1e-3f};
    return option;
}

// Compares floats by their 32-bit patterns, so a round trip must keep each value exactly,
// including the sign of zero, rather than within a tolerance. The ASSERT on sizes leaves only this
// helper, not the calling test.
template <typename Array> void expectBitsEqual(const Array& a, const Array& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(std::bit_cast<uint32_t>(a[k]), std::bit_cast<uint32_t>(b[k])) << "entry " << k;
    }
}

// Assembles four bytes starting at offset at as a little-endian unsigned value; for example the
// bytes D1 07 00 00 give 0x7D1, which is 2001. Each char is cast to unsigned char first so bytes
// above 0x7F are not sign-extended into the upper bits.
uint32_t le32(const std::string& bytes, std::size_t at) {
    auto byte = [&](std::size_t k) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + k]));
    };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

} // namespace

TEST(ProjectRecords, WholeProjectComesBackFieldByField) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    QVScale scale = sampleScale();
    std::vector<QVItems> items = {sampleItem(0, 3), sampleItem(3, 2)};
    std::vector<QVOptions> options = {sampleOption('A'), sampleOption('B'), sampleOption('C'),
                                      sampleOption('1'), sampleOption('2')};
    ASSERT_EQ(writeNewProject(file, scale, items, options), ProjectWriteError::none);

    // The same variable carries the read position through every record, starting right after the
    // header.
    int32_t position = 18;
    QVScale readScale;
    ASSERT_TRUE(readScale.fileget(file, position));
    EXPECT_TRUE(readScale.analyzed);
    EXPECT_EQ(readScale.stampYear, 2001);
    EXPECT_EQ(readScale.stampDay, 211);
    EXPECT_EQ(readScale.title1, scale.title1);
    EXPECT_EQ(readScale.title2, scale.title2);
    EXPECT_EQ(readScale.scoreLabel, scale.scoreLabel);
    EXPECT_EQ(readScale.numSubjects, 300);
    EXPECT_EQ(readScale.numItems, 2);
    EXPECT_EQ(readScale.numLabelChars, 4);
    EXPECT_EQ(readScale.numOptions, 5);
    EXPECT_EQ(readScale.numEvalPoints, 51);
    EXPECT_EQ(readScale.omitChars, "9 ");
    EXPECT_EQ(readScale.projectPath, scale.projectPath);
    EXPECT_EQ(std::bit_cast<uint32_t>(readScale.smoothing),
              std::bit_cast<uint32_t>(scale.smoothing));
    expectBitsEqual(readScale.expectedScoreCurve, scale.expectedScoreCurve);
    expectBitsEqual(readScale.scoreVarianceCurve, scale.scoreVarianceCurve);
    expectBitsEqual(readScale.traitDensity, scale.traitDensity);
    expectBitsEqual(readScale.scoreDensity, scale.scoreDensity);
    expectBitsEqual(readScale.arcLengthDensity, scale.arcLengthDensity);
    expectBitsEqual(readScale.traitValues, scale.traitValues);
    expectBitsEqual(readScale.scoreValues, scale.scoreValues);
    expectBitsEqual(readScale.arcLengthValues, scale.arcLengthValues);
    expectBitsEqual(readScale.traitReferenceValues, scale.traitReferenceValues);
    expectBitsEqual(readScale.scoreReferenceValues, scale.scoreReferenceValues);
    expectBitsEqual(readScale.arcLengthReferenceValues, scale.arcLengthReferenceValues);
    expectBitsEqual(readScale.testInformation, scale.testInformation);

    // Only the first numItemOptions index entries are compared, since sampleItem fills no others.
    for (const QVItems& item : items) {
        QVItems got;
        ASSERT_TRUE(got.fileget(file, position));
        EXPECT_EQ(got.label, item.label);
        EXPECT_EQ(got.itemType, item.itemType);
        EXPECT_EQ(got.numItemOptions, item.numItemOptions);
        EXPECT_EQ(got.correctOption, item.correctOption);
        for (int32_t k = 0; k < item.numItemOptions; ++k) {
            EXPECT_EQ(got.itemOptionIndex[k], item.itemOptionIndex[k]);
        }
        EXPECT_EQ(got.omittedCount, item.omittedCount);
        EXPECT_EQ(std::bit_cast<uint32_t>(got.itemTestCorrelation),
                  std::bit_cast<uint32_t>(item.itemTestCorrelation));
        expectBitsEqual(got.expectedItemScore, item.expectedItemScore);
        EXPECT_EQ(got.expectedItemScoreSe, item.expectedItemScoreSe);
    }
    for (const QVOptions& option : options) {
        QVOptions got;
        ASSERT_TRUE(got.fileget(file, position));
        EXPECT_EQ(got.label, option.label);
        EXPECT_EQ(got.optionCode, option.optionCode);
        EXPECT_EQ(got.frequency, option.frequency);
        EXPECT_EQ(std::bit_cast<uint32_t>(got.weight), std::bit_cast<uint32_t>(option.weight));
        EXPECT_EQ(got.optionCurve, option.optionCurve);
        EXPECT_EQ(got.observedProportion, option.observedProportion);
        expectBitsEqual(got.logisticQuadraticCoefficients, option.logisticQuadraticCoefficients);
    }
    // After the last option the position must equal the file size, so no padding or extra bytes
    // follow the records.
    EXPECT_EQ(position, static_cast<int32_t>(readFile(file).size()));
}

TEST(ProjectRecords, GoldenByteLayout) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    QVScale scale = sampleScale();
    std::vector<QVItems> items = {sampleItem(0, 3)};
    std::vector<QVOptions> options = {sampleOption('A'), sampleOption('B'), sampleOption('C')};
    ASSERT_EQ(writeNewProject(file, scale, items, options), ProjectWriteError::none);
    std::string bytes = readFile(file);

    // Bytes 0 to 16 hold the header text without a terminator and byte 17 holds zero. The scale
    // record then starts with year and day as little-endian 32-bit values at 18 and 22, the
    // analyzed flag as one byte at 26 and title1 as zero-terminated text at 27.
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Quorvane .qv file");
    EXPECT_EQ(bytes[17], 0);
    EXPECT_EQ(le32(bytes, 18), 2001u);
    EXPECT_EQ(le32(bytes, 22), 211u);
    EXPECT_EQ(bytes[26], 1);
    EXPECT_EQ(std::string((&bytes[27])), "Mathematics test");

    // Sums the lengths of the five texts kept in the scale record: 16 + 6 + 5 + 2 + 17 = 46 for
    // the sample.
    std::size_t scaleTexts = scale.title1.size() + scale.title2.size() + scale.scoreLabel.size() +
                             scale.omitChars.size() + scale.projectPath.size();
    // Each record is a fixed number of bytes plus its texts: 4138 for the scale, 826 for an item
    // plus four bytes per option index, and 842 for an option. Here the item starts at 18 + 4138 +
    // 46 = 4202.
    std::size_t itemStart = 18 + 4138 + scaleTexts;
    std::size_t itemSize = 826 + items[0].label.size() + 4 * 3;
    std::size_t optionSize = 842 + options[0].label.size();
    // One item of 826 + 6 + 12 = 844 bytes and three options of 847 bytes give 4202 + 844 + 2541 =
    // 7587 bytes in all.
    EXPECT_EQ(bytes.size(), itemStart + itemSize + 3 * optionSize);
    EXPECT_EQ(std::string((&bytes[itemStart])), "Item 7");
    // The item label's zero byte is followed by the type byte and the option count. The three
    // option indexes sit at +17, +21 and +25, so twelve bytes of other fields lie between the
    // count and the first index.
    std::size_t afterLabel = itemStart + items[0].label.size() + 1;
    EXPECT_EQ(bytes[afterLabel], 'S');
    EXPECT_EQ(le32(bytes, afterLabel + 1), 3u);  // options of the item
    EXPECT_EQ(le32(bytes, afterLabel + 17), 0u); // first option index
    EXPECT_EQ(le32(bytes, afterLabel + 25), 2u); // last option index
    std::size_t optionStart = itemStart + itemSize;
    // In an option record the label's zero byte ends at +5, the code byte sits at +6 and the
    // weight at +11, leaving a four-byte field between the code and the weight.
    EXPECT_EQ(std::string((&bytes[optionStart])), "Opt A");
    EXPECT_EQ(bytes[optionStart + 6], 'A');
    EXPECT_EQ(le32(bytes, optionStart + 11), std::bit_cast<uint32_t>(0.5f));
}

// A 45-character title is written in full but only its first 40 characters are read back. The read
// position still moves past all 45, so the next record stays aligned.
TEST(ProjectRecords, LongTextIsWrittenWholeAndReadBackCut) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    QVScale scale = sampleScale();
    scale.title1 = std::string(45, 'x');
    scale.title2 = "";
    int32_t position = 18;
    ASSERT_TRUE(scale.fileput(file, position));
    int32_t written = position;

    QVScale back;
    position = 18;
    ASSERT_TRUE(back.fileget(file, position));
    EXPECT_EQ(back.title1, std::string(40, 'x'));
    EXPECT_EQ(back.title2, "");
    EXPECT_EQ(position, written);
    // 45, 0, 5, 2 and 17 are the lengths of title1, title2, scoreLabel, omitChars and projectPath,
    // giving 18 + 4138 + 69 = 4225.
    EXPECT_EQ(written, 18 + 4138 + 45 + 0 + 5 + 2 + 17);
}

TEST(ProjectRecords, LongProjectPathComesBackWhole) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    QVScale scale = sampleScale();
    // The path is 164 characters long, so, unlike title1, it is not cut to 40 on reading.
    scale.projectPath = "/home/a-user-with-a-long-name/projects/" + std::string(120, 'p') + "/exam";
    int32_t position = 18;
    ASSERT_TRUE(scale.fileput(file, position));
    QVScale back;
    position = 18;
    ASSERT_TRUE(back.fileget(file, position));
    EXPECT_EQ(back.projectPath, scale.projectPath);
}

TEST(ProjectRecords, SetUpDateLimit) {
    struct Case {
        int32_t year;
        int32_t day;
        bool accepted;
    };
    // A read refuses a stamp earlier than year 98, day 316. These cases sit on both sides of that
    // limit and show that a later year passes with any day, even 0.
    const Case cases[] = {{97, 300, false}, {98, 315, false}, {98, 316, true}, {2001, 0, true}};
    TestFolder dir;
    for (const Case& c : cases) {
        std::string file = dir.file("p" + std::to_string(c.year) + "_" + std::to_string(c.day));
        QVScale scale = sampleScale();
        scale.stampYear = c.year;
        scale.stampDay = c.day;
        int32_t position = 18;
        ASSERT_TRUE(scale.fileput(file, position));
        QVScale back;
        back.title1 = "unchanged";
        position = 18;
        EXPECT_EQ(back.fileget(file, position), c.accepted) << c.year << "/" << c.day;
        // The year is stored even when the read is refused, but the position stays at 18 and later
        // fields such as title1 are left untouched.
        EXPECT_EQ(back.stampYear, c.year);
        if (!c.accepted) {
            EXPECT_EQ(position, 18);
            EXPECT_EQ(back.title1, "unchanged");
        }
    }
}

TEST(ProjectRecords, AnyNonZeroFlagReadsTrueAndIsWrittenAsOne) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    QVScale scale = sampleScale();
    int32_t position = 18;
    ASSERT_TRUE(scale.fileput(file, position));
    std::string bytes = readFile(file);
    // Byte 26 holds the analyzed flag. It is overwritten with 2 so that the read and the following
    // write both see a value other than 0 and 1.
    bytes[26] = 2;
    writeFile(file, bytes);
    QVScale back;
    position = 18;
    ASSERT_TRUE(back.fileget(file, position));
    EXPECT_TRUE(back.analyzed);
    position = 18;
    ASSERT_TRUE(back.fileput(file, position));
    EXPECT_EQ(readFile(file)[26], 1);
}

TEST(ProjectRecords, RefusedPositions) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    QVItems item;
    QVOptions option;
    // Positions 0 and -1 are refused by both records' reads and writes, and the file is never
    // created. Only the item write prints the refused position and a newline to standard output;
    // the option write and both reads print nothing.
    for (int32_t refused : {0, -1}) {
        int32_t position = refused;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(item.fileput(file, position));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::to_string(refused) + "\n");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(option.fileput(file, position));
        EXPECT_FALSE(item.fileget(file, position));
        EXPECT_FALSE(option.fileget(file, position));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // A refusal leaves the position as it was, so for -1 the position alone cannot tell it
        // apart from a short read.
        EXPECT_EQ(position, refused);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ProjectRecords, ShortReadsEndWithPositionMinusOne) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    std::vector<QVItems> items = {sampleItem(0, 2)};
    std::vector<QVOptions> options = {sampleOption('A'), sampleOption('B')};
    QVScale scale = sampleScale();
    scale.numItems = 1;
    scale.numOptions = 2;
    ASSERT_EQ(writeNewProject(file, scale, items, options), ProjectWriteError::none);
    std::string whole = readFile(file);

    // Cut inside the last option record, inside a vector, and inside the
    // item label (a text with no zero byte before the end of the file).
    std::size_t itemStart = whole.size() - 2 * (842 + 5) - (826 + 6 + 8);
    // size - 3 falls in the last option, size - 900 in the first option because the two options
    // take 1694 bytes, and itemStart + 3 inside the item label.
    for (std::size_t cut : {whole.size() - 3, whole.size() - 900, itemStart + 3}) {
        writeFile(file, std::string(whole.begin(), whole.begin() + cut));
        int32_t position = 18;
        QVScale s;
        bool ok = s.fileget(file, position);
        QVItems item;
        ok = ok && item.fileget(file, position);
        QVOptions first;
        QVOptions second;
        ok = ok && first.fileget(file, position) && second.fileget(file, position);
        EXPECT_FALSE(ok) << "cut at " << cut;
        // A read that runs out of bytes sets the position to -1. The && chain stops at the first
        // failed record, so the -1 comes from whichever read failed.
        EXPECT_EQ(position, -1) << "cut at " << cut;
    }
    // A header record cut short.
    writeFile(file, std::string(whole.begin(), whole.begin() + 100));
    // Only 82 bytes follow the header, fewer than the scale record's fixed part, and that read
    // also ends with -1.
    int32_t position = 18;
    QVScale s;
    EXPECT_FALSE(s.fileget(file, position));
    EXPECT_EQ(position, -1);
}

// fileput writes out-of-range counts without complaint, but fileget refuses each of them and sets
// the position to -1: negative item or subject counts, far too many items or options, more than
// 101 evaluation points, and 300 label characters.
TEST(ProjectRecords, DamagedCountsFailTheRead) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    struct Case {
        const char* name;
        void (*damage)(QVScale&);
    };
    const Case cases[] = {
        {"negative items", [](QVScale& s) { s.numItems = -3; }},
        {"huge items", [](QVScale& s) { s.numItems = 2000000000; }},
        {"huge options", [](QVScale& s) { s.numOptions = 1 << 30; }},
        {"too many points", [](QVScale& s) { s.numEvalPoints = 102; }},
        {"negative subjects", [](QVScale& s) { s.numSubjects = -1; }},
        {"label characters past a line", [](QVScale& s) { s.numLabelChars = 300; }},
    };
    for (const Case& c : cases) {
        QVScale scale = sampleScale();
        c.damage(scale);
        int32_t position = 18;
        ASSERT_TRUE(scale.fileput(file, position));
        QVScale back;
        position = 18;
        EXPECT_FALSE(back.fileget(file, position)) << c.name;
        EXPECT_EQ(position, -1) << c.name;
    }
    // Label characters that fill a raw line are what a project can hold.
    QVScale widest = sampleScale();
    // 299 is accepted where 300 was refused above, so 299 is the largest label-character count a
    // read takes.
    widest.numLabelChars = 299;
    int32_t widestPosition = 18;
    ASSERT_TRUE(widest.fileput(file, widestPosition));
    QVScale widestBack;
    widestPosition = 18;
    EXPECT_TRUE(widestBack.fileget(file, widestPosition));
    EXPECT_EQ(widestBack.numLabelChars, 299);

    // An item claiming more options than an item can hold.
    QVItems item = sampleItem(0, 2);
    int32_t position = 18;
    ASSERT_TRUE(item.fileput(file, position));
    std::string bytes = readFile(file);
    // The count comes after the label, its zero byte and the one-byte item type. The bytes FF FF
    // FF 7F make it 0x7FFFFFFF, the largest int32 value.
    std::size_t countAt = 18 + item.label.size() + 2;
    bytes[countAt] = '\xff';
    bytes[countAt + 1] = '\xff';
    bytes[countAt + 2] = '\xff';
    bytes[countAt + 3] = '\x7f';
    writeFile(file, bytes);
    QVItems back;
    position = 18;
    EXPECT_FALSE(back.fileget(file, position));
    EXPECT_EQ(position, -1);
    // The refused count is not kept: the item still holds the numItemOptions of a
    // default-constructed QVItems, which this check shows to be 1.
    EXPECT_EQ(back.numItemOptions, 1);
}

TEST(ProjectRecords, MissingFileIsCreatedByWriteButNotByRead) {
    TestFolder dir;
    std::string file = dir.file("new.qv");
    QVOptions option;
    int32_t position = 18;
    // Reading a missing file fails without creating it; only the write that follows creates it.
    EXPECT_FALSE(option.fileget(file, position));
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(option.fileput(file, position));
    // One default option written at 18 ends at 18 + 842 + 8 = 868, so its label has eight
    // characters, and the file is exactly that long.
    EXPECT_EQ(position, 18 + 842 + 8);
    EXPECT_EQ(std::filesystem::file_size(file), static_cast<uintmax_t>(position));

    // A path that cannot be opened leaves the position unchanged.
    position = 18;
    std::string unopenable = dir.file("no-such-folder/p.qv");
    EXPECT_FALSE(option.fileput(unopenable, position));
    EXPECT_FALSE(option.fileget(unopenable, position));
    EXPECT_EQ(position, 18);
}

TEST(ProjectFile, RewriteKeepsLeadingAndTrailingBytes) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    QVScale scale = sampleScale();
    scale.title1 = std::string(60, 't');
    scale.numItems = 1;
    scale.numOptions = 2;
    std::vector<QVItems> items = {sampleItem(0, 2)};
    std::vector<QVOptions> options = {sampleOption('A'), sampleOption('B')};
    ASSERT_EQ(writeNewProject(file, scale, items, options), ProjectWriteError::none);
    std::string before = readFile(file);
    before[17] = '#'; // the header's zero byte is never examined nor rewritten
    writeFile(file, before);

    // Reading cuts the title to 40, so the rewritten records are shorter.
    int32_t position = 18;
    QVScale back;
    ASSERT_TRUE(back.fileget(file, position));
    back.analyzed = false;
    // title1 was written with 60 characters but read back with 40, so the rewritten records end 20
    // bytes earlier than the old ones.
    ASSERT_EQ(rewriteProjectRecords(file, back, items, options), ProjectWriteError::none);
    std::string after = readFile(file);
    // The file is not truncated: it keeps its length, and the last 20 bytes that the shorter
    // records no longer reach are the old ones.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[17], '#');
    EXPECT_EQ(after.substr(after.size() - 20), before.substr(before.size() - 20));
    position = 18;
    QVScale again;
    ASSERT_TRUE(again.fileget(file, position));
    // The cleared flag and the second option's code come back, so the rewritten records line up
    // from position 18 onward.
    EXPECT_FALSE(again.analyzed);
    QVItems item;
    ASSERT_TRUE(item.fileget(file, position));
    QVOptions a;
    QVOptions b;
    ASSERT_TRUE(a.fileget(file, position));
    ASSERT_TRUE(b.fileget(file, position));
    EXPECT_EQ(b.optionCode, 'B');
}

// Writing a whole project at once gives the bytes of the records written one after the other
// with fileput, also over more records than one thread encodes and with items of 1 to 20
// options, long labels and texts among them.
TEST(ProjectFile, WholeWritesAreTheRecordsOneAfterTheOther) {
    TestFolder dir;
    QVScale scale = sampleScale();
    scale.title2 = std::string(45, 'x');
    std::vector<QVItems> items;
    std::vector<QVOptions> options;
    // Item t has 1 + t % 20 options, so counts cycle through 1 to 20 and label lengths through 0
    // to 10. Each index points at its option's place in the flat list.
    for (int32_t t = 0; t < 150; ++t) {
        items.push_back(sampleItem(static_cast<int32_t>(options.size()), 1 + t % 20));
        items.back().label = std::string(static_cast<std::size_t>(t % 11), 'L');
        items.back().itemTestCorrelation = 0.001f * static_cast<float>(t);
        for (int32_t k = 0; k < items.back().numItemOptions; ++k) {
            options.push_back(sampleOption(static_cast<char>('A' + k)));
            options.back().frequency = t * 100 + k;
            options.back().label = std::string(static_cast<std::size_t>(k % 12), 'o');
        }
    }
    scale.numItems = static_cast<int32_t>(items.size());
    scale.numOptions = static_cast<int32_t>(options.size());
    // Writes the scale record, every item and every option in turn with fileput from 18;
    // writeNewProject must match this byte for byte.
    auto oneAfterTheOther = [&](const std::string& file, const QVScale& header) {
        int32_t position = 18;
        ASSERT_TRUE(header.fileput(file, position));
        for (const QVItems& item : items) {
            ASSERT_TRUE(item.fileput(file, position));
        }
        for (const QVOptions& option : options) {
            ASSERT_TRUE(option.fileput(file, position));
        }
    };

    const std::string whole = dir.file("whole.qv");
    const std::string single = dir.file("single.qv");
    ASSERT_EQ(writeNewProject(whole, scale, items, options), ProjectWriteError::none);
    // The single-record file starts with the header text and its zero byte, as writeNewProject
    // leaves it, so the records written after it start at 18.
    writeFile(single, std::string(projectFileHeaderText) + '\0');
    oneAfterTheOther(single, scale);
    ASSERT_EQ(readFile(whole), readFile(single));

    // A rewrite with shorter texts over the same files: the old bytes stay after the records.
    QVScale shorter = scale;
    shorter.title2 = "short";
    // title2 drops from 45 to 5 characters, so both files keep 40 bytes of the old records after
    // the new end.
    ASSERT_EQ(rewriteProjectRecords(whole, shorter, items, options), ProjectWriteError::none);
    oneAfterTheOther(single, shorter);
    EXPECT_EQ(readFile(whole), readFile(single));
}

// Pieces written at once land one after the other, more of them than one system call takes
// and empty ones among them, at the position given, the bytes around them left as they were.
TEST(ProjectFile, PiecesAreWrittenOneAfterTheOther) {
    TestFolder dir;
    const std::string file = dir.file("pieces.bin");
    writeFile(file, std::string(100, '#'));
    std::vector<std::vector<uint8_t>> pieces;
    std::string expected;
    // Piece k holds k % 7 copies of one letter, so every seventh piece is empty. The 2500 pieces
    // add up to 357 * 21 = 7497 bytes.
    for (int k = 0; k < 2500; ++k) {
        pieces.emplace_back(static_cast<std::size_t>(k % 7), static_cast<uint8_t>('a' + k % 26));
        expected.append(pieces.back().begin(), pieces.back().end());
    }
    const std::vector<std::span<const uint8_t>> spans(pieces.begin(), pieces.end());
    // Writing at offset 10 keeps the first ten '#' bytes. The pieces run past the old 100-byte
    // end, so the file grows to 7507 bytes, and the return value counts the bytes written.
    EXPECT_EQ(bytesWrittenAt(file, 10, spans), expected.size());
    EXPECT_EQ(readFile(file), std::string(10, '#') + expected);
    // A path inside a missing folder writes nothing and returns 0.
    EXPECT_EQ(bytesWrittenAt(dir.file("missing/pieces.bin"), 0, spans), 0u);
}

TEST(ProjectFile, FailedRewriteLeavesTheProjectAsItWas) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    QVScale scale = sampleScale();
    std::vector<QVItems> items = {sampleItem(0, 2), sampleItem(2, 3)};
    std::vector<QVOptions> options(5, sampleOption('A'));
    ASSERT_EQ(writeNewProject(file, scale, items, options), ProjectWriteError::none);
    std::string before = readFile(file);

    // The second item cannot be written, after the header record has been.
    std::vector<QVItems> bad = items;
    // maxOptionsPerItem + 1 is one index entry more than an item may hold, and the failure is
    // reported as ProjectWriteError::items.
    bad[1].numItemOptions = limits::maxOptionsPerItem + 1;
    scale.title1 = "changed";
    EXPECT_EQ(rewriteProjectRecords(file, scale, bad, options), ProjectWriteError::items);
    // The file is byte-for-byte as before even though title1 changed, and the folder holds only
    // p.qv, so the failed rewrite leaves no other file behind.
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("")),
                            std::filesystem::directory_iterator()),
              1);

    // A project file that does not exist fails with the scale error.
    EXPECT_EQ(rewriteProjectRecords(dir.file("absent.qv"), scale, items, options),
              ProjectWriteError::scale);
}

TEST(ProjectFile, RewriteThroughALinkReplacesTheLinkedFile) {
    TestFolder dir;
    std::string file = dir.file("p.qv");
    std::string link = dir.file("link.qv");
    QVScale scale = sampleScale();
    std::vector<QVItems> items = {sampleItem(0, 2), sampleItem(2, 3)};
    std::vector<QVOptions> options(5, sampleOption('A'));
    ASSERT_EQ(writeNewProject(file, scale, items, options), ProjectWriteError::none);
    // The link holds a relative target, which is resolved against the link's own folder.
    std::filesystem::create_symlink("p.qv", link);

    scale.title1 = "through the link";
    ASSERT_EQ(rewriteProjectRecords(link, scale, items, options), ProjectWriteError::none);
    // The link itself is still a link after the rewrite, and reading through the target path shows
    // the new title.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    QVScale back;
    int32_t position = 18;
    ASSERT_TRUE(back.fileget(file, position));
    EXPECT_EQ(back.title1, "through the link");
}

// The rewritten project file keeps who may read and write it, whatever the umask of the run.
TEST(ProjectFile, RewriteKeepsTheFilesPermissionBits) {
    const struct {
        mode_t mode;
        const char* shown;
    } modes[] = {{0664, "0664"}, {0640, "0640"}, {0600, "0600"}};
    for (const auto& [mode, shown] : modes) {
        SCOPED_TRACE(shown);
        TestFolder dir;
        const std::string file = dir.file("p.qv");
        const QVScale scale = sampleScale();
        const std::vector<QVItems> items = {sampleItem(0, 2), sampleItem(2, 3)};
        const std::vector<QVOptions> options(5, sampleOption('A'));
        ASSERT_EQ(writeNewProject(file, scale, items, options), ProjectWriteError::none);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        // Umask 077 would strip group and other bits from a newly created file, so 0664 and 0640
        // surviving show that the rewrite carries the old bits over. The old umask is restored
        // before any assertion can return.
        const mode_t saved = ::umask(077);
        const ProjectWriteError written = rewriteProjectRecords(file, scale, items, options);
        ::umask(saved);
        ASSERT_EQ(written, ProjectWriteError::none);
        EXPECT_EQ(permissionsOf(file), shown);
    }
}

// A FIFO, folder or socket found where the project file is read for its copy fails the
// rewrite at once, as a failed write does, and is left as it is with nothing beside it.
TEST(ProjectFile, RewriteOfSomethingNotAFileFailsAtOnce) {
    ::alarm(60); // a copy that waits on the FIFO fails the test instead of hanging it
    // Each entry makes a different kind of non-regular file at the project path.
    for (const NotAFile& notFile : notFiles()) {
        // A device is reached through a link, and its copy would be staged in /dev.
        if (notFile.kind == FileKind::device)
            continue;
        SCOPED_TRACE(notFile.name);
        TestFolder dir;
        const std::string file = dir.file("p.qv");
        notFile.make(file);
        const std::vector<QVItems> items = {sampleItem(0, 2), sampleItem(2, 3)};
        EXPECT_EQ(rewriteProjectRecords(file, sampleScale(), items,
                                        std::vector<QVOptions>(5, sampleOption('A'))),
                  ProjectWriteError::scale);
        // The node keeps its kind after the failed rewrite, and no staged copy is left beside it.
        EXPECT_EQ(fileKindAt(file), notFile.kind);
        EXPECT_TRUE(stagedBeside(file).empty());
    }
    ::alarm(0);
}

// initGlobals sets the header text, path and empty texts but leaves maxItems at zero until
// setProgramLimits fills in the limits. state is a reference, so the later checks see the values
// after that call.
TEST(ProgramState, StartValues) {
    initGlobals();
    const ProgramState& state = programState();
    EXPECT_EQ(state.fileHeaderText, "Quorvane .qv file");
    EXPECT_EQ(state.fileHeaderLength, 17);
    EXPECT_EQ(state.projectPath, defaultProjectPath());
    EXPECT_EQ(state.title1, "");
    EXPECT_EQ(state.omitChars, "");
    EXPECT_EQ(state.maxItems, 0);
    setProgramLimits();
    // The line buffer is one byte longer than a raw line: 301 against 300.
    EXPECT_EQ(state.maxItems, 400);
    EXPECT_EQ(state.maxOptionsPerItem, 20);
    EXPECT_EQ(state.maxEvalPoints, 101);
    EXPECT_EQ(state.rawLineLength, 300);
    EXPECT_EQ(state.lineBufferSize, 301);
    // Default-constructed records take their start texts: the default project path, five spaces of
    // omit characters and an item label of eight spaces.
    EXPECT_EQ(QVScale().projectPath, defaultProjectPath());
    EXPECT_EQ(QVScale().omitChars, "     ");
    EXPECT_EQ(QVItems().label, "        ");
}
