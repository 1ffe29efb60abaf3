/*
 * Checks RawLineReader, which splits a raw file into lines of at most 299 characters, takes LF, CR
 * LF or CR alone as line ends, passes over byte order marks at the start of a line and records the
 * first line holding a mark inside it or a line end of the other kind; and readRawData, which
 * finds fields from the letters and digits of the key record, reads each subject record at those
 * columns, drops records whose selection fields differ from the key, writes responses and labels
 * to work files and fills code, frequency and weight tables. readPlainly is a slow line-by-line
 * model of the same reading, used to check the reader's buffered read-ahead on large generated
 * files; the fuzz test checks that any input gives either consistent work files or a message.
 */
#include "setup/core/raw_data.h"
#include "setup/core/raw_line_reader.h"

#include "support/line_end_messages.h"
#include "support/not_files.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <vector>

namespace {

// The lines of a file, and the lines where the reader saw a mark and a line end of the other
// kind inside a line.
struct ReadLines {
    // Lines as readLine returned them, line ends removed.
    std::vector<std::string> lines;
    // -1 until the reader is asked, so a value never taken from the reader stays visible.
    int64_t markInsideLine = -1;
    int64_t otherLineEndLine = -1;
};

// The flags are read only after the last line, as a later line can set them.
ReadLines allLines(const std::filesystem::path& file) {
    RawLineReader reader(file);
    ReadLines read;
    std::string line;
    while (reader.readLine(line)) {
        read.lines.push_back(line);
    }
    read.markInsideLine = reader.markInsideLine();
    read.otherLineEndLine = reader.otherLineEndLine();
    return read;
}

// The same text with CR alone ending every line that LF or CR LF ends.
std::string withCrLineEnds(const std::string& bytes) {
    // A CR followed by LF is dropped and the LF becomes CR; a lone LF also becomes CR, and a lone
    // CR is kept, so "a\r\nb\n" becomes "a\rb\r".
    std::string twin;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const bool crLf = bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n';
        if (!crLf) {
            twin.push_back(bytes[k] == '\n' ? '\r' : bytes[k]);
        }
    }
    return twin;
}

// A case's bytes, named for the trace, and their twin with CR alone ending the lines when
// twin is set.
std::vector<std::pair<std::string, std::string>> andCrTwin(const char* name,
                                                           const std::string& bytes, bool twin) {
    std::vector<std::pair<std::string, std::string>> variants = {{name, bytes}};
    // The twin is left out where a case has a line end of the other kind, as turning its LFs into
    // CRs would change which kind that is.
    if (twin) {
        variants.emplace_back(std::string(name) + ", CR alone ending the lines",
                              withCrLineEnds(bytes));
    }
    return variants;
}

// Line numbers count from 1; 0 means the reader saw no mark inside a line, or no line end of the
// other kind.
struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    int64_t markInsideLine = 0;
    int64_t otherLineEndLine = 0;
};

// Every case without a line end of the other kind is read once more with CR alone ending its
// lines, and must read the same.
TEST(RawLineReader, SplitsLongLinesAndTakesCrLfOrCrAloneAsOneLineEnd) {
    const std::string a299(299, 'a');
    const std::vector<LineCase> cases = {
        {"empty file", "", {}},
        {"last line without line end", "ab\ncd", {"ab", "cd"}},
        {"blank last line", "ab\n\n", {"ab", ""}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR alone inside a line of LF lines", "x\na\rb\n", {"x", "a\rb"}, 0, 2},
        {"CR alone inside a line of CR LF lines", "x\r\na\rb\r\nc\r\n", {"x", "a\rb", "c"}, 0, 2},
        {"CR CR LF", "x\na\r\r\n", {"x", "a\r"}, 0, 2},
        {"CR alone as the last byte of LF lines", "ab\ncd\r", {"ab", "cd"}},
        {"CR alone as the last byte after LF", "ab\n\r", {"ab", ""}},
        {"299 characters and a last CR alone", "x\n" + a299 + "\r", {"x", a299, ""}},
        {"LF inside a line of CR lines", "x\ra\nb\r", {"x", "a\nb"}, 0, 2},
        {"CR LF after CR lines", "x\ra\r\nb\r", {"x", "a", "\nb"}, 0, 3},
        {"CR alone inside the first line of LF lines", "a\rb\nx\n", {"a\rb", "x"}, 0, 1},
        {"CR alone inside the first line of CR LF lines", "a\rb\r\nx\r\n", {"a\rb", "x"}, 0, 1},
        {"LF inside the first line of CR lines", "a\nb\rx\r", {"a\nb", "x"}, 0, 1},
        {"as many CR alone as LF", "a\rb\n", {"a\rb"}, 0, 1},
        {"CR alone inside the first line, after 350 characters",
         std::string(350, 'b') + "\rx\ny\n",
         {std::string(299, 'b'), std::string(51, 'b') + "\rx", "y"},
         0,
         1},
        {"350 characters before the first CR alone",
         std::string(350, 'b') + "\rx",
         {std::string(299, 'b'), std::string(51, 'b'), "x"}},
        {"298 characters", std::string(298, 'a') + "\n", {std::string(298, 'a')}},
        {"298 characters and CR LF", std::string(298, 'a') + "\r\n", {std::string(298, 'a')}},
        {"299 characters", a299 + "\nx\n", {a299, "", "x"}},
        {"299 characters and CR LF", a299 + "\r\nx", {a299, "", "x"}},
        {"350 characters",
         std::string(350, 'b') + "\n",
         {std::string(299, 'b'), std::string(51, 'b')}},
        {"598 characters",
         std::string(598, 'c') + "\n",
         {std::string(299, 'c'), std::string(299, 'c'), ""}},
        {"299 characters without line end", a299, {a299}},
        {"NUL inside a line", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"byte order mark at the start",
         "\xEF\xBB\xBF"
         "ab\ncd\n",
         {"ab", "cd"}},
        {"nothing but a byte order mark", "\xEF\xBB\xBF", {}},
        {"byte order mark on a later line",
         "ab\n\xEF\xBB\xBF"
         "cd\n",
         {"ab", "cd"}},
        {"byte order mark after CR LF", "ab\r\n\xEF\xBB\xBF\r\ncd", {"ab", "", "cd"}},
        {"byte order mark alone on the last line", "ab\n\xEF\xBB\xBF", {"ab"}},
        {"second byte order mark",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "ab\n",
         {"ab"}},
        {"start of a mark only",
         "\xEF\xBB"
         "ab\n",
         {"\xEF\xBB"
          "ab"}},
        {"byte order mark inside a line",
         "ab\nc\xEF\xBB\xBF"
         "d\n",
         {"ab", "c\xEF\xBB\xBF"
                "d"},
         2},
        {"byte order mark after a CR alone inside a line",
         "x\na\r\xEF\xBB\xBF\n",
         {"x", "a\r\xEF\xBB\xBF"},
         2,
         2},
        {"byte order mark across the end of a 299-character piece",
         "x\n" + std::string(298, 'a') + "\xEF\xBB\xBF\n",
         {"x", std::string(298, 'a') + "\xEF", "\xBB\xBF"},
         2},
        {"byte order mark at the start of a line's second piece",
         a299 + "\xEF\xBB\xBF"
                "b\n",
         {a299, "\xEF\xBB\xBF"
                "b"},
         1},
        {"299 characters after a byte order mark", "\xEF\xBB\xBF" + a299 + "\nx", {a299, "", "x"}},
    };
    for (const LineCase& c : cases) {
        // Twins are made only where no line end of the other kind is expected.
        for (const auto& [name, bytes] : andCrTwin(c.name, c.bytes, c.otherLineEndLine == 0)) {
            SCOPED_TRACE(name);
            const TestFolder folder;
            const std::string file = folder.file("lines.txt");
            writeFile(file, bytes);
            const ReadLines read = allLines(file);
            EXPECT_EQ(read.lines, c.lines);
            EXPECT_EQ(read.markInsideLine, c.markInsideLine);
            EXPECT_EQ(read.otherLineEndLine, c.otherLineEndLine);
            // A second reader that only counts must agree with the lines read and report the same
            // flags, so counting takes the same route through marks, pieces and line ends.
            RawLineReader counter(file);
            EXPECT_EQ(counter.countRemainingLines(), static_cast<int64_t>(c.lines.size()));
            EXPECT_EQ(counter.markInsideLine(), c.markInsideLine);
            EXPECT_EQ(counter.otherLineEndLine(), c.otherLineEndLine);
        }
    }
}

// Some lines start with a byte order mark, as in files joined into one, so that marks stand
// across the ends of what the reader holds; the faults after them are still found on their
// lines.
TEST(RawLineReader, LineCountAgreesWithLineReadsAcrossBufferRefills) {
    std::string bytes;
    // 20000 lines of 0 to 699 characters, with a mark on every fifth and CR LF on every third, so
    // marks and long lines cross the ends of what the reader holds at once.
    for (int k = 0; k < 20000; ++k) {
        bytes += (k % 5 == 0 ? "\xEF\xBB\xBF" : "") +
                 std::string(static_cast<std::size_t>(k % 700), 'x') + (k % 3 == 0 ? "\r\n" : "\n");
    }
    struct Case {
        const char* name;
        std::string bytes;
        int64_t markInsideLine;
        int64_t otherLineEndLine;
    };
    const Case cases[] = {
        {"LF and CR LF", bytes, 0, 0},
        {"CR alone", withCrLineEnds(bytes), 0, 0},
        {"a mark and a CR alone inside the last lines", bytes + "a\xEF\xBB\xBF\nb\rc\n", 20001,
         20002},
        {"a CR alone inside the first line", "a\rb\n" + bytes, 0, 1},
        {"an LF inside the first line of CR lines", "a\nb\r" + withCrLineEnds(bytes), 0, 1},
        {"a mark and an LF inside the last lines of CR lines",
         withCrLineEnds(bytes) + "a\xEF\xBB\xBF\rb\nc\r", 20001, 20002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestFolder folder;
        const std::string file = folder.file("many.txt");
        writeFile(file, c.bytes);
        RawLineReader counter(file);
        const ReadLines read = allLines(file);
        EXPECT_EQ(counter.countRemainingLines(), static_cast<int64_t>(read.lines.size()));
        EXPECT_EQ(counter.markInsideLine(), c.markInsideLine);
        EXPECT_EQ(read.markInsideLine, c.markInsideLine);
        EXPECT_EQ(counter.otherLineEndLine(), c.otherLineEndLine);
        EXPECT_EQ(read.otherLineEndLine, c.otherLineEndLine);
        // Read ahead, also a little at a time, where lines are longer than what is in reach.
        for (const std::size_t bytes : {std::size_t{500}, std::size_t{1} << 22}) {
            RawLineReader ahead(file);
            std::vector<std::string> lines;
            // Each Line gives a pointer and a length into the reader's buffer, so each is copied
            // into a string before the next round; got is cleared after each round and the loop
            // ends when the call returns false.
            for (std::vector<RawLineReader::Line> got; ahead.readLinesAhead(got, bytes);
                 got.clear()) {
                for (const RawLineReader::Line& line : got) {
                    lines.emplace_back(line.text, line.length);
                }
            }
            EXPECT_EQ(lines, read.lines) << bytes;
            EXPECT_EQ(ahead.markInsideLine(), c.markInsideLine) << bytes;
            EXPECT_EQ(ahead.otherLineEndLine(), c.otherLineEndLine) << bytes;
        }
    }
}

// Every case without a line end of the other kind is read once more with CR alone ending its
// lines.
TEST(RawLineReader, SkipCharTakesOneCharacterOrOneLineEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string lineAfterTwoSkips;
        int64_t markInsideLine;
        int64_t otherLineEndLine = 0;
    };
    const Case cases[] = {
        {"plain", "\r\nabc\n", "bc", 0},
        {"byte order mark at the start of the second line",
         "\r\n\xEF\xBB\xBF"
         "abc\n",
         "bc", 0},
        {"byte order mark inside the second line", "\r\na\xEF\xBB\xBF\n", "\xEF\xBB\xBF", 2},
        {"skipped start of a byte order mark inside a line", "a\xEF\xBB\xBF\n", "\xBB\xBF", 1},
        {"skipped CR alone inside a line of LF lines", "\n\rbc\n", "bc", 0, 2},
    };
    for (const Case& c : cases) {
        for (const auto& [name, bytes] : andCrTwin(c.name, c.bytes, c.otherLineEndLine == 0)) {
            SCOPED_TRACE(name);
            const TestFolder folder;
            const std::string file = folder.file("skip.txt");
            writeFile(file, bytes);
            RawLineReader reader(file);
            std::string line;
            EXPECT_TRUE(reader.skipChar());
            EXPECT_TRUE(reader.skipChar());
            ASSERT_TRUE(reader.readLine(line));
            EXPECT_EQ(line, c.lineAfterTwoSkips);
            // After the last line has been read, nothing is left to skip.
            EXPECT_FALSE(reader.skipChar());
            EXPECT_EQ(reader.markInsideLine(), c.markInsideLine);
            EXPECT_EQ(reader.otherLineEndLine(), c.otherLineEndLine);
        }
    }
}

// A name that leads to anything but a file opens nothing and reads no line: no wait on a FIFO
// no one writes, no endless read of a device.
TEST(RawLineReader, ReadsOnlyRegularFiles) {
    ::alarm(60); // a reader that waits on the FIFO fails the test instead of hanging it
    // notFiles yields one maker for each kind of non-file name, such as a FIFO or a device.
    for (const NotAFile& notFile : notFiles()) {
        SCOPED_TRACE(notFile.name);
        const TestFolder folder;
        const std::string name = folder.file("exam.dat");
        notFile.make(name);
        RawLineReader reader(name);
        EXPECT_FALSE(reader.isOpen());
        std::string line;
        EXPECT_FALSE(reader.readLine(line));
        EXPECT_EQ(reader.countRemainingLines(), 0);
    }
    ::alarm(0);
}

// A reading of a raw file written into the test's folder.
struct Reading {
    std::string rawFile;
    RawDataResult result;
    RawDataTables tables;
    std::string responses;
    std::string labels;

    int32_t numItems = 0;
    // The tables are flat with one column per item, so row r of item i is at r * numItems + i;
    // with 3 items, row 1 of item 2 is element 5.
    char code(int32_t row, int32_t item) const { return tables.codeTable[row * numItems + item]; }
    int32_t frequency(int32_t row, int32_t item) const {
        return tables.frequencyTable[row * numItems + item];
    }
    float weight(int32_t row, int32_t item) const {
        return tables.weightTable[row * numItems + item];
    }
};

// The work files are read into the Reading before dir goes out of scope at the return.
Reading readFixture(const std::string& bytes, RawDataRequest request) {
    const TestFolder dir;
    writeFile(dir.file("raw.dat"), bytes);
    request.rawFile = dir.file("raw.dat");
    request.responseFile = dir.file("raw.exo");
    request.labelFile = dir.file("raw.lab");
    Reading reading;
    reading.rawFile = request.rawFile;
    reading.numItems = request.numItems;
    reading.result = readRawData(request, reading.tables);
    reading.responses = readFile(dir.file("raw.exo"));
    reading.labels = readFile(dir.file("raw.lab"));
    return reading;
}

// A blank is the only omit character unless a test sets its own.
RawDataRequest layout(int32_t numItems, int32_t numLabelChars) {
    RawDataRequest request;
    request.numItems = numItems;
    request.numLabelChars = numLabelChars;
    request.omitChars = " ";
    return request;
}

// The key line "LL bca" marks five fields, the two Ls and b, c, a; the blank between them is not a
// field. Each subject is read at the same columns, and its label is written as a line to the label
// file.
TEST(ReadRawData, OneLinePerSubjectWithLabels) {
    // Two label characters, three items; the key is b, c, a.
    const Reading r = readFixture("LL bca\n"
                                  "s1 bca\n"
                                  "s2 a c\n"
                                  "s3 bbb\n",
                                  layout(3, 2));
    ASSERT_EQ(r.result.status, RawDataStatus::ok) << r.result.message;
    EXPECT_EQ(r.result.numSubjects, 3);
    EXPECT_EQ(r.responses, "bcaa cbbb");
    EXPECT_EQ(r.labels, "s1\ns2\ns3\n");
    EXPECT_EQ(r.tables.answerKey, (std::vector<char>{'b', 'c', 'a'}));
    // Item 1 has b and a, item 2 c and b (s2 left it blank), item 3 a, c and b.
    EXPECT_EQ(r.tables.optionsPerItem, (std::vector<int32_t>{2, 2, 3}));
    // Item 1: key b given by s1 and s3, a new code a from s2.
    EXPECT_EQ(r.code(0, 0), 'b');
    EXPECT_EQ(r.frequency(0, 0), 2);
    EXPECT_EQ(r.code(1, 0), 'a');
    EXPECT_EQ(r.frequency(1, 0), 1);
    // Item 2: s2 omitted it.
    EXPECT_EQ(r.frequency(RawDataTables::omittedRow, 1), 1);
    EXPECT_EQ(r.frequency(0, 1), 1);
    // Item 3: codes in order of first appearance: key a, then c, then b.
    EXPECT_EQ(r.code(1, 2), 'c');
    EXPECT_EQ(r.code(2, 2), 'b');
    EXPECT_EQ(r.weight(0, 2), 1.0f);
    EXPECT_EQ(r.weight(1, 2), 0.0f);
}

TEST(ReadRawData, CountsLineAndTwoLinesPerSubject) {
    // The key record is "Xa" and " b": its marked fields spread over two lines, so every record
    // takes two lines. Its first line, "Xa", holds the label X and item 1's key a.
    const Reading r = readFixture("2 1 anything after the counts\n"
                                  "Xa\n"
                                  " b\n"
                                  "Pa\n"
                                  " c\n"
                                  "Qb\n"
                                  " b\n"
                                  "Rz\n", // an incomplete record is not counted
                                  [] {
                                      // Two items and one label character, as the counts line also
                                      // says.
                                      RawDataRequest request = layout(2, 1);
                                      request.countsInFirstLine = true;
                                      return request;
                                  }());
    ASSERT_EQ(r.result.status, RawDataStatus::ok) << r.result.message;
    EXPECT_EQ(r.result.numSubjects, 2);
    EXPECT_EQ(r.responses, "acbb");
    EXPECT_EQ(r.labels, "P\nQ\n");
}

TEST(ReadRawData, TypedLinesPerSubjectAddsBlankLines) {
    // The typed count may start with a blank; " 2" makes each record the key's one line of fields
    // and one blank line.
    RawDataRequest request = layout(2, 0);
    request.linesPerSubject = " 2";
    const Reading r = readFixture("ab\n\nba\n\naa\n\n", request);
    ASSERT_EQ(r.result.status, RawDataStatus::ok) << r.result.message;
    EXPECT_EQ(r.result.numSubjects, 2);
    EXPECT_EQ(r.responses, "baaa");
    EXPECT_EQ(r.labels, "");
}

TEST(ReadRawData, TypedLinesBelowTheKeyRecordAreOverridden) {
    // The key's fields a and b stand on two lines, so records take two lines even though one was
    // typed.
    RawDataRequest request = layout(2, 0);
    request.linesPerSubject = "1";
    const Reading r = readFixture("a\nb\nc\nd\ne\nf\n", request);
    ASSERT_EQ(r.result.status, RawDataStatus::ok) << r.result.message;
    EXPECT_EQ(r.result.numSubjects, 2);
    EXPECT_EQ(r.responses, "cdef");
}

TEST(ReadRawData, LastLineEdgeCases) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string linesPerSubject;
        int32_t subjects;
        std::string responses;
    };
    // A blank last line on its own is a whole one-line record with both items omitted, but the
    // same blank line is only half of a two-line record and is not counted. A CR alone ends lines
    // like LF does, with or without a last line end.
    const std::vector<Case> cases = {
        {"no line end", "ab\nba\naa", "", 2, "baaa"},
        {"blank last line is one more subject", "ab\nba\n\n", "", 2, "ba  "},
        {"blank last line of a two-line record is incomplete", "a\nb\nb\na\n\n", "", 1, "ba"},
        {"CR LF line ends", "ab\r\nba\r\naa\r\n", "", 2, "baaa"},
        {"CR alone line ends", "ab\rba\raa\r", "", 2, "baaa"},
        {"CR alone line ends and no last line end", "ab\rba\raa", "", 2, "baaa"},
        {"CR alone line ends and a blank last line", "ab\rba\r\r", "", 2, "ba  "},
        {"CR alone line ends and a blank line in each record", "ab\r\rba\r\raa\r\r", "2", 2,
         "baaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawDataRequest request = layout(2, 0);
        request.linesPerSubject = c.linesPerSubject;
        const Reading r = readFixture(c.bytes, request);
        ASSERT_EQ(r.result.status, RawDataStatus::ok) << r.result.message;
        EXPECT_EQ(r.result.numSubjects, c.subjects);
        EXPECT_EQ(r.responses, c.responses);
    }
}

TEST(ReadRawData, ShortLinesReadAsBlanksAndCountAsOmitted) {
    // A line shorter than the key reads blanks past its end, so "ab" omits item 3 and "a" omits
    // items 2 and 3: item 3 has 2 omissions and item 2 has 1.
    const Reading r = readFixture("abc\nab\na\n", layout(3, 0));
    ASSERT_EQ(r.result.status, RawDataStatus::ok);
    EXPECT_EQ(r.responses, "ab a  ");
    EXPECT_EQ(r.frequency(RawDataTables::omittedRow, 2), 2);
    EXPECT_EQ(r.frequency(RawDataTables::omittedRow, 1), 1);
    EXPECT_EQ(r.frequency(0, 2), 0); // nobody gave the key: code 0 stays, with frequency 0
    // The key c stays as item 3's only code although nobody gave it.
    EXPECT_EQ(r.tables.optionsPerItem[2], 1);
}

TEST(ReadRawData, LongLineIsSplitAt299Characters) {
    // The key marks item 1 at column 1 and item 2 at column 51 of the
    // second piece of a 350-character line.
    const std::string key = "a" + std::string(298, '.') + std::string(50, '.') + "b";
    const std::string subject = "c" + std::string(298, ' ') + std::string(50, ' ') + "d";
    const Reading r = readFixture(key + "\n" + subject + "\n", layout(2, 0));
    ASSERT_EQ(r.result.status, RawDataStatus::ok) << r.result.message;
    EXPECT_EQ(r.result.numSubjects, 1);
    EXPECT_EQ(r.responses, "cd");
}

TEST(ReadRawData, SelectionItemsDropRecords) {
    // Fields: item, selection item (code m), item.
    RawDataRequest request = layout(2, 1);
    request.selectionIndices = {1};
    const Reading r = readFixture("Kamb\n"
                                  "1amb\n"
                                  "2bfa\n" // dropped: selection field f
                                  "3bmc\n",
                                  request);
    ASSERT_EQ(r.result.status, RawDataStatus::ok) << r.result.message;
    EXPECT_EQ(r.result.numSubjects, 2);
    EXPECT_EQ(r.responses, "abbc");
    EXPECT_EQ(r.labels, "1\n3\n");
    EXPECT_EQ(r.tables.answerKey, (std::vector<char>{'a', 'b'}));
    // Rows past 0 hold codes in order of first appearance; a dropped record adds no code and no
    // tally, which is why item 2's a is missing.
    EXPECT_EQ(r.frequency(0, 1), 1);          // only subject 1 gave b; subject 2 not tallied
    EXPECT_EQ(r.tables.optionsPerItem[1], 2); // b and c, the dropped a is no code
}

TEST(ReadRawData, OmitCharactersAndExactByteComparison) {
    RawDataRequest request = layout(1, 0);
    // Only 9 and . are omitted; the comparison is byte for byte, so A differs from a.
    request.omitChars = "9.";
    const Reading r = readFixture("a\nA\n9\n.\n \na\n", request);
    ASSERT_EQ(r.result.status, RawDataStatus::ok);
    // The key line a is not a subject; the five lines after it are.
    EXPECT_EQ(r.result.numSubjects, 5);
    EXPECT_EQ(r.responses, "A9. a");
    EXPECT_EQ(r.frequency(RawDataTables::omittedRow, 0), 2);
    // A blank is not an omit character here: it becomes a code, as does A.
    EXPECT_EQ(r.tables.optionsPerItem[0], 3);
    EXPECT_EQ(r.frequency(0, 0), 1);
}

TEST(ReadRawData, ScaleWeightsFromCodes) {
    RawDataRequest request = layout(1, 0);
    request.defaultItemType = 'S';
    // Letters weigh their place in the alphabet whatever their case (d and D are 4), a digit
    // weighs its value, and # weighs 0, as the expected weights show.
    const Reading r = readFixture("d\nD\n7\n0\n#\n", request);
    ASSERT_EQ(r.result.status, RawDataStatus::ok);
    ASSERT_EQ(r.tables.optionsPerItem[0], 5);
    const std::vector<float> expected = {4, 4, 7, 0, 0};
    for (int32_t m = 0; m < 5; ++m) {
        EXPECT_EQ(r.weight(m, 0), expected[m]) << r.code(m, 0);
    }
}

TEST(ReadRawData, RefusesBadInputWithAMessage) {
    struct Case {
        const char* name;
        std::string bytes;
        RawDataRequest request;
        std::string message;
    };
    RawDataRequest selectionBeyondItems = layout(2, 0);
    selectionBeyondItems.selectionIndices = {3};
    RawDataRequest selectionRepeated = layout(2, 0);
    selectionRepeated.selectionIndices = {1, 1};
    RawDataRequest negativeLines = layout(1, 0);
    negativeLines.linesPerSubject = "-2";
    RawDataRequest counted = layout(2, 0);
    counted.countsInFirstLine = true;
    // The key a and 21 more codes b to v, one per subject, give item 1 more than 20 different
    // responses.
    std::string manyCodes = "a\n";
    for (char c = 'b'; c <= 'v'; ++c) {
        manyCodes += std::string(1, c) + "\n";
    }
    // Per the cases: an empty file and a key with too few letters or digits are refused by field
    // count; NUL bytes anywhere are refused; a mark or a line end of the other kind inside a line
    // is refused with the number of its line counted from the start of the file, the counts line
    // included; negative counts, too many label characters, no items, more than 400 items and bad
    // selection numbers each have their own message. With two items and one selection item the
    // fields are 0 to 2, so 3 is beyond them.
    const std::vector<Case> cases = {
        {"empty file", "", layout(2, 0),
         "The key record marks 0 fields with letters or digits, but the 0 label characters, "
         "2 items and 0 selection items need 2."},
        {"key with too few marked characters", "a.-b\n", layout(3, 1),
         "The key record marks 2 fields with letters or digits, but the 1 label characters, "
         "3 items and 0 selection items need 4."},
        {"21 different responses", manyCodes, layout(1, 0),
         "Item 1 has more than 20 different responses."},
        {"NUL byte in a subject record", std::string("ab\na\0\n", 6), layout(2, 0),
         "The data file holds NUL bytes: it is not a text file of responses."},
        {"NUL byte in the key record", std::string("a\0b\nab\n", 7), layout(2, 0),
         "The data file holds NUL bytes: it is not a text file of responses."},
        {"byte order mark inside the key record",
         "a\xEF\xBB\xBF"
         "b\nab\n",
         layout(2, 0),
         "The data file @raw holds a byte order mark (the bytes EF BB BF) inside line 1. A mark "
         "is passed over at the start of a line only: inside a line it moves every column after "
         "it."},
        {"byte order mark inside a subject record after the counts line",
         "2 0\nab\nba\n\xEF\xBB\xBF"
         "a\xEF\xBB\xBF"
         "b\n",
         counted,
         "The data file @raw holds a byte order mark (the bytes EF BB BF) inside line 4. A mark "
         "is passed over at the start of a line only: inside a line it moves every column after "
         "it."},
        {"CR alone inside the key record", "a\rb\nab\nba\n", layout(2, 0), crAloneInsideMessage(1)},
        {"CR alone inside the key record of CR LF lines", "a\rb\r\nab\r\nba\r\n", layout(2, 0),
         crAloneInsideMessage(1)},
        {"LF inside the key record of CR lines", "a\nb\rab\rba\r", layout(2, 0),
         lfInsideMessage(1)},
        {"CR alone inside a subject record", "ab\nb\ra\nba\n", layout(2, 0),
         crAloneInsideMessage(2)},
        {"LF inside a subject record of CR lines after the counts line", "2 0\rab\rb\na\rba\r",
         counted, lfInsideMessage(3)},
        {"negative lines per subject", "a\nb\n", negativeLines,
         "The number of lines per subject is negative."},
        {"negative label characters", "a\nb\n", layout(1, -1),
         "The number of items or of label characters is negative."},
        {"label characters beyond the first line", "abc\n", layout(1, 300),
         "There are more label characters than the 299 characters of a record's first line."},
        {"label fields beyond the key record's first line", "LL\nab\nPQ\nxy\n", layout(2, 3),
         "The key record's first line marks 2 fields with letters or digits, but the 3 label "
         "characters must all stand in that line."},
        {"no items", "abc\n", layout(0, 0), "There are no items to read."},
        {"more items than a project holds", "abc\n", layout(401, 0),
         "There are more items or selection items than a project can hold."},
        {"selection index beyond the items", "abc\n", selectionBeyondItems,
         "The selection item numbers must be distinct and within the items."},
        {"selection index repeated", "abc\n", selectionRepeated,
         "The selection item numbers must be distinct and within the items."},
    };
    // Item 2 reaches its 21st response at subject 20, item 1 only at subject 22: item 2 is
    // named. A record the selection item drops adds no response.
    std::string secondFirst = "aaS\n";
    // Item 1 gets b to t, then a twice and v last; item 2 gets b to v. Item 2 reaches 21 codes (a
    // and b to u) at subject 20, item 1 only when v comes at subject 22.
    for (char c = 'b'; c <= 'v'; ++c) {
        secondFirst += std::string(1, c >= 'u' ? 'a' : c) + std::string(1, c) + "S\n";
    }
    secondFirst += "vaS\n";
    RawDataRequest selected = layout(2, 0);
    selected.selectionIndices = {2};
    // Cutting the last four bytes removes "u\nv\n", leaving the key a and 19 further codes: 20 in
    // all, the most allowed.
    const std::string twentyCodes = manyCodes.substr(0, manyCodes.size() - 4);
    std::string droppedWithSelection = "aS\n";
    // The k record's selection field is T, not the key's S, so it is dropped and item 1 ends with
    // a and 19 more codes.
    for (char c = 'b'; c <= 'u'; ++c) {
        droppedWithSelection += std::string(1, c) + (c == 'k' ? "T" : "S") + "\n";
    }
    RawDataRequest oneSelected = layout(1, 0);
    oneSelected.selectionIndices = {1};
    const std::vector<Case> overflows = {
        {"the item whose 21st response comes first", secondFirst, selected,
         "Item 2 has more than 20 different responses."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading r = readFixture(c.bytes, c.request);
        EXPECT_EQ(r.result.status, RawDataStatus::dataError);
        std::string message = c.message;
        // The expected message holds @raw where the reading's own raw file path goes.
        if (const std::size_t at = message.find("@raw"); at != std::string::npos) {
            message.replace(at, 4, r.rawFile);
        }
        EXPECT_EQ(r.result.message, message);
    }
    for (const Case& c : overflows) {
        SCOPED_TRACE(c.name);
        const Reading r = readFixture(c.bytes, c.request);
        EXPECT_EQ(r.result.message, c.message);
    }
    EXPECT_EQ(readFixture(droppedWithSelection, oneSelected).result.status, RawDataStatus::ok)
        << "the record with the 21st response is dropped";
    EXPECT_EQ(readFixture(twentyCodes, layout(1, 0)).result.status, RawDataStatus::ok)
        << "20 different responses";
}

TEST(ReadRawData, ManyRecordsAreReadInFileOrder) {
    // More records than are taken apart at once, of two lines each (CR LF on every third),
    // with labels and a selection item that drops every fifth record; read once more with CR
    // alone ending every line.
    constexpr int32_t numRecords = 50000;
    // The key record is "LLab" and "S": two label characters, two items and a selection item on
    // the second line.
    std::string bytes = "LLab\nS\n";
    std::string responses;
    std::string labels;
    for (int32_t s = 0; s < numRecords; ++s) {
        const std::string label = {static_cast<char>('A' + s % 26),
                                   static_cast<char>('a' + s / 26 % 26)};
        const std::string answers = {static_cast<char>('a' + s % 7),
                                     static_cast<char>('p' + s % 5)};
        // Every fifth record gets T instead of S and is dropped, leaving 4 of each 5: 40000
        // records.
        const bool kept = s % 5 != 4;
        const char* end = s % 3 == 0 ? "\r\n" : "\n";
        bytes += label + answers + end + (kept ? "S" : "T") + end;
        if (kept) {
            responses += answers;
            labels += label + "\n";
        }
    }
    RawDataRequest request = layout(2, 2);
    request.selectionIndices = {2};
    // Reading the CR twin first means both readings are compared whole below: counts, work files
    // and tables.
    const Reading crTwin = readFixture(withCrLineEnds(bytes), request);
    const Reading r = readFixture(bytes, request);
    ASSERT_EQ(r.result.status, RawDataStatus::ok);
    EXPECT_EQ(r.result.numSubjects, numRecords / 5 * 4);
    EXPECT_EQ(r.responses, responses);
    EXPECT_EQ(r.labels, labels);
    ASSERT_EQ(crTwin.result.status, RawDataStatus::ok);
    EXPECT_EQ(crTwin.result.numSubjects, r.result.numSubjects);
    EXPECT_EQ(crTwin.responses, responses);
    EXPECT_EQ(crTwin.labels, labels);
    EXPECT_EQ(crTwin.tables.codeTable, r.tables.codeTable);
    EXPECT_EQ(crTwin.tables.frequencyTable, r.tables.frequencyTable);
    // Codes in order of first appearance after the key among the selected: item 1 a (the
    // key), b, c, d, f, g, then e (first given by subject 12, the 5th being dropped); item 2
    // b (the key), then p .. s.
    EXPECT_EQ(r.tables.optionsPerItem, (std::vector<int32_t>{7, 5}));
    EXPECT_EQ(std::string({r.code(1, 0), r.code(2, 0), r.code(3, 0), r.code(4, 0), r.code(5, 0),
                           r.code(6, 0)}),
              "bcdfge");
    EXPECT_EQ(r.code(4, 1), 's');
    const auto answersE = std::count(responses.begin(), responses.end(), 'e');
    EXPECT_EQ(r.frequency(6, 0), answersE);
    EXPECT_EQ(r.frequency(0, 1), 0) << "nobody answers the key b of item 2";
}

// The key line is 9 + 400 = 409 characters, cut into 299 and 110, so each record spans two reader
// lines.
TEST(ReadRawData, FourHundredItemsAndLabelsSpanLines) {
    // 9 label characters and 400 items: 409 fields over a 299-character
    // piece and the 110 characters after it.
    std::string key = "LLLLLLLLL";
    std::string subject = "subject01";
    for (int32_t i = 0; i < 400; ++i) {
        // Subject answers are the key shifted by one letter, so the first subject never gives a
        // key.
        key.push_back("abcd"[i % 4]);
        subject.push_back("abcd"[(i + 1) % 4]);
    }
    RawDataRequest request = layout(400, 9);
    request.selectionIndices = {};
    // The key line is also the last subject, so every item's key is given exactly once.
    const Reading r = readFixture(key + "\n" + subject + "\n" + key + "\n", request);
    ASSERT_EQ(r.result.status, RawDataStatus::ok) << r.result.message;
    EXPECT_EQ(r.result.numSubjects, 2);
    EXPECT_EQ(r.responses, subject.substr(9) + key.substr(9));
    EXPECT_EQ(r.labels, "subject01\nLLLLLLLLL\n");
    EXPECT_EQ(r.tables.answerKey[399], 'd');
    EXPECT_EQ(r.frequency(0, 399), 1);
}

TEST(ReadRawData, BinaryFileIsRefused) {
    std::string bytes;
    for (int k = 0; k < 4096; ++k) {
        // 7919 is odd, so the 4096 bytes run through every byte value, and the first is 0, a NUL.
        bytes.push_back(static_cast<char>((k * 7919) % 256));
    }
    const Reading r = readFixture(bytes, layout(5, 0));
    EXPECT_EQ(r.result.status, RawDataStatus::dataError);
    EXPECT_FALSE(r.result.message.empty());
}

TEST(ReadRawData, VeryLongLinesAreReadWithoutOverrun) {
    // A 100,000-character line is 335 pieces; the blank pieces the typed
    // count expects after the key are characters of the line, so the
    // records shift, but every read stays within its line.
    const std::string key = "ab" + std::string(99998, ' ');
    const std::string subject = "ba" + std::string(99998, 'x');
    RawDataRequest request = layout(2, 0);
    // 100000 / 299 is 334 full pieces and one more, 335 reader lines per line.
    request.linesPerSubject = "335";
    const Reading r = readFixture(key + "\n" + subject + "\n" + subject + "\n", request);
    ASSERT_EQ(r.result.status, RawDataStatus::ok) << r.result.message;
    EXPECT_EQ(r.result.numSubjects, 2);
    EXPECT_EQ(r.responses.size(), 4u);
}

TEST(ReadRawData, ArbitraryFilesGiveConsistentWorkFilesOrAMessage) {
    std::mt19937 random(1109);
    const std::string alphabet = "abcdeABC019 .-\r\n\n\n\t#";
    // Every tenth run uses any byte value; the other runs draw from characters that make lines,
    // omit characters and fields.
    for (int run = 0; run < 300; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::string bytes;
        const auto length = static_cast<std::size_t>(random() % 1500);
        for (std::size_t k = 0; k < length; ++k) {
            bytes.push_back(run % 10 == 0 ? static_cast<char>(random() % 256)
                                          : alphabet[random() % alphabet.size()]);
        }
        RawDataRequest request =
            layout(static_cast<int32_t>(1 + random() % 12), static_cast<int32_t>(random() % 4));
        request.countsInFirstLine = random() % 2 == 0;
        request.linesPerSubject = std::to_string(random() % 4);
        request.omitChars = random() % 2 == 0 ? " " : ".9";
        if (random() % 3 == 0) {
            // Selection numbers 0 to 2 may be beyond the fields, which the reader must refuse with
            // a message.
            request.selectionIndices = {static_cast<int32_t>(random() % 3)};
        }
        const Reading r = readFixture(bytes, request);
        // A refusal must be a data error with a message; the files then are not checked.
        if (r.result.status != RawDataStatus::ok) {
            EXPECT_EQ(r.result.status, RawDataStatus::dataError);
            EXPECT_FALSE(r.result.message.empty());
            continue;
        }
        const auto subjects = static_cast<std::size_t>(r.result.numSubjects);
        const auto items = static_cast<std::size_t>(request.numItems);
        // Each kept subject writes one response per item, and one label line of numLabelChars
        // characters plus its line end when there are labels.
        EXPECT_EQ(r.responses.size(), subjects * items);
        const std::size_t labelLine = static_cast<std::size_t>(request.numLabelChars) + 1;
        EXPECT_EQ(r.labels.size(), request.numLabelChars > 0 ? subjects * labelLine : 0);
        // For each item, its omissions and the frequencies of all its codes add up to the number
        // of subjects.
        for (std::size_t i = 0; i < items; ++i) {
            int64_t total = r.frequency(RawDataTables::omittedRow, static_cast<int32_t>(i));
            for (int32_t m = 0; m < r.tables.optionsPerItem[i]; ++m) {
                total += r.frequency(m, static_cast<int32_t>(i));
            }
            EXPECT_EQ(total, static_cast<int64_t>(subjects)) << "item " << i + 1;
        }
    }
}

// The subject records as the layout defines them, read line by line: a record's lines up to
// its last field's, then one character for each further line; the selected records'
// responses and labels, and for each item its codes in order of first appearance after the
// key with their frequencies (omitted responses last).
struct PlainReading {
    // Every kept subject's responses back to back.
    std::string responses;
    // One line per kept subject when there are label characters, empty otherwise.
    std::string labels;
    // Per item, its codes in order of first appearance with the key first, then a last entry of
    // '\0' holding the omitted count.
    std::vector<std::vector<std::pair<char, int32_t>>> codes;
};

// A record is the lines up to the key's last field line; each further line the typed count asks
// for is taken by one skipChar, so a further line that is not blank gives up one character instead
// of its line end, as the reader does. Records are counted from the lines left after the key
// record.
PlainReading readPlainly(const std::string& rawFile, const RawDataRequest& request) {
    PlainReading plain;
    std::string line;
    // The fields, as (column, line) of the key record's marked characters, and the lines of
    // a record.
    std::vector<std::pair<int32_t, int32_t>> fields;
    const std::size_t fieldCount = static_cast<std::size_t>(request.numLabelChars) +
                                   static_cast<std::size_t>(request.numItems) +
                                   request.selectionIndices.size();
    RawLineReader layoutReader(rawFile);
    if (request.countsInFirstLine) {
        layoutReader.readLine(line);
    }
    // Fields are letters or digits of the key record, taken line by line until there are enough;
    // each remembers its column from 1 and its line within the record.
    for (int32_t lineNumber = 1; fields.size() < fieldCount && layoutReader.readLine(line);
         ++lineNumber) {
        for (std::size_t c = 0; c < line.size() && fields.size() < fieldCount; ++c) {
            if (std::isalnum(static_cast<unsigned char>(line[c])) != 0) {
                fields.push_back({static_cast<int32_t>(c + 1), lineNumber});
            }
        }
    }
    // Needs at least one field; every request used here has one.
    const int32_t fieldLines = fields.back().second;
    // The typed count can add lines to a record but never cut it below the key's field lines.
    const int32_t recordLines = std::max(std::stoi(request.linesPerSubject), fieldLines);
    const int32_t trailingLines = recordLines - fieldLines;
    for (int32_t k = 0; k < trailingLines; ++k) {
        layoutReader.skipChar();
    }
    // Only whole records count, so a short last record is not read.
    const int64_t numRecords = layoutReader.countRemainingLines() / recordLines;

    RawLineReader reader(rawFile);
    if (request.countsInFirstLine) {
        reader.readLine(line);
    }
    const auto labelChars = static_cast<std::size_t>(request.numLabelChars);
    // Labels are always read from the record's first line; other fields read the line of their
    // field, and a column past the end of a line reads as a blank.
    auto readRecord = [&](std::string& labels, std::string& fieldChars) {
        reader.readLine(line);
        const std::string first = line;
        int32_t current = 1;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const auto [column, fieldLine] = fields[f];
            while (current < fieldLine) {
                reader.readLine(line);
                ++current;
            }
            const std::string& in = f < labelChars ? first : line;
            const char c = static_cast<std::size_t>(column) <= in.size() ? in[column - 1] : ' ';
            (f < labelChars ? labels : fieldChars).push_back(c);
        }
        for (int32_t k = 0; k < trailingLines; ++k) {
            reader.skipChar();
        }
    };
    std::string keyLabel;
    std::string key;
    // The key record is read the same way as a subject, so its fields give the key and each item's
    // first code.
    readRecord(keyLabel, key);
    const std::vector<int32_t>& selection = request.selectionIndices;
    auto isSelection = [&](std::size_t f) {
        return std::find(selection.begin(), selection.end(), static_cast<int32_t>(f)) !=
               selection.end();
    };
    std::vector<std::vector<char>> itemCodes;
    // Fields in key include the selection fields, which are skipped here so the codes line up with
    // items.
    for (std::size_t f = 0; f < key.size(); ++f) {
        if (!isSelection(f)) {
            itemCodes.push_back({key[f]});
            plain.codes.push_back({{key[f], 0}});
        }
    }
    std::vector<int32_t> omitted(itemCodes.size(), 0);
    for (int64_t r = 0; r < numRecords; ++r) {
        std::string label;
        std::string record;
        readRecord(label, record);
        bool kept = true;
        std::string answers;
        // Selection numbers count the fields after the labels, the same index used here into
        // record.
        for (std::size_t f = 0; f < record.size(); ++f) {
            if (isSelection(f)) {
                // A single selection field that differs from the key drops the whole record.
                kept = kept && record[f] == key[f];
            } else {
                answers.push_back(record[f]);
            }
        }
        if (!kept) {
            continue;
        }
        plain.responses += answers;
        plain.labels += labelChars > 0 ? label + "\n" : "";
        for (std::size_t i = 0; i < answers.size(); ++i) {
            // An omitted response adds to the omitted count only and never becomes a code.
            if (request.omitChars.find(answers[i]) != std::string::npos) {
                ++omitted[i];
                continue;
            }
            auto& codes = plain.codes[i];
            const auto known = std::find_if(codes.begin(), codes.end(), [&](const auto& code) {
                return code.first == answers[i];
            });
            if (known != codes.end()) {
                ++known->second;
            } else {
                codes.push_back({answers[i], 1});
            }
        }
    }
    for (std::size_t i = 0; i < plain.codes.size(); ++i) {
        plain.codes[i].push_back({'\0', omitted[i]});
    }
    return plain;
}

// Records read ahead in parts give what reading them line by line gives, on files of many
// records with one to three lines and blank lines after them, CR LF, CR alone, byte order
// marks at the start of lines, lines longer than 299 characters, labels and selection items,
// and where a line after a record's last field is not blank.
TEST(ReadRawData, RecordsReadAheadAreTheRecordsReadLineByLine) {
    // fieldLines is the number of lines that hold fields, blankLines the further lines of a
    // record, longLines whether each field line passes 299 characters, lineEnd the line end used.
    struct Case {
        int32_t fieldLines;
        int32_t blankLines;
        bool longLines;
        const char* lineEnd;
        bool notBlank; // now and then a blank line with a character
    };
    // Files of long lines hold more than the reader reads ahead at once, so that records are
    // taken across the ends of what it holds.
    const Case cases[] = {
        {1, 0, false, "\n", false},  {2, 1, false, "\r\n", false}, {3, 2, false, "\r", false},
        {1, 2, false, "\n", true},   {3, 0, true, "\n", false},    {2, 0, true, "\r\n", false},
        {1, 1, true, "\r", false},   {2, 1, true, "\n", true},     {3, 1, true, "\r\n", false},
        {1, 3, false, "\r\n", true}, {2, 2, false, "\n", false},   {3, 0, true, "\r", false},
    };
    std::mt19937 random(2026);
    for (int run = 0; run < static_cast<int>(std::size(cases)); ++run) {
        SCOPED_TRACE("case " + std::to_string(run));
        const auto [fieldLines, blankLines, longLines, lineEnd, notBlank] = cases[run];
        // An item on every line that holds fields.
        const int32_t numItems = fieldLines + static_cast<int32_t>(random() % 4);
        const int32_t numLabelChars = static_cast<int32_t>(random() % 3);
        RawDataRequest request = layout(numItems, numLabelChars);
        request.linesPerSubject = std::to_string(fieldLines + blankLines);
        request.omitChars = " 9";
        request.countsInFirstLine = run % 2 == 0;
        const bool selects = run % 5 == 2;
        if (selects) {
            // The index equal to numItems is the last field after the items, which is the
            // selection field.
            request.selectionIndices = {numItems};
        }
        // The fields: the labels on the first line, the items and the selection item spread
        // over the record's lines, the last on its last line; a long line is two lines to the
        // reader.
        if (longLines) {
            // A long line counts as two reader lines, so the typed count doubles the field lines.
            request.linesPerSubject = std::to_string(2 * fieldLines + blankLines);
        }
        const int32_t itemFields = numItems + (selects ? 1 : 0);
        std::vector<std::pair<int32_t, int32_t>> fields;
        for (int32_t k = 0; k < numLabelChars; ++k) {
            fields.push_back({1 + k, 1});
        }
        for (int32_t f = 0; f < itemFields; ++f) {
            // The last field goes on the last field line so the record spans all of them; the
            // others are dealt out over the lines in turn.
            const int32_t fieldLine = f + 1 == itemFields ? fieldLines : 1 + f % fieldLines;
            // Adding 300 puts every field past the first 299-character piece, in the second piece
            // of its line.
            const int32_t column = 4 + 2 * f + (longLines ? 300 : 0);
            fields.push_back({column, fieldLine});
        }
        // Fields are ordered by line after the labels, so they are met in reading order.
        std::sort(fields.begin() + numLabelChars, fields.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        auto record = [&](bool isKey) {
            std::vector<std::string> lines(static_cast<std::size_t>(fieldLines));
            for (std::size_t f = 0; f < fields.size(); ++f) {
                const auto [column, fieldLine] = fields[f];
                std::string& line = lines[static_cast<std::size_t>(fieldLine - 1)];
                // Key lines are padded with blanks so only the marked characters are fields;
                // subject lines with '.', which is neither omitted nor a field marker.
                line.resize(std::max<std::size_t>(line.size(), column), isKey ? ' ' : '.');
                const bool selection = selects && f + 1 == fields.size();
                // The key marks labels with L and items with a to d; a subject's selection field
                // is n about one time in four, which drops that record, and its items draw from
                // codes including the omit characters blank and 9.
                line[column - 1] =
                    isKey ? (f < static_cast<std::size_t>(numLabelChars) ? 'L' : "abcd"[f % 4])
                    : selection ? (random() % 4 == 0 ? 'n' : 'd')
                                : "abcdxy 9"[random() % 8];
            }
            std::string text;
            for (const std::string& line : lines) {
                // About one line in nine starts with a byte order mark, which both readings must
                // pass over.
                text += (random() % 9 == 0 ? "\xEF\xBB\xBF" : "") + line + lineEnd;
            }
            for (int32_t k = 0; k < blankLines; ++k) {
                // About one further line in fifty holds a z, exercising the single skipChar a
                // further line is given.
                text += (notBlank && random() % 50 == 0 ? "z" : "") + std::string(lineEnd);
            }
            return text;
        };
        // With countsInFirstLine the first line is skipped by both readings before the key record.
        std::string bytes = request.countsInFirstLine ? std::string("0 0") + lineEnd : "";
        bytes += record(true);
        // Files of long lines hold more than the reader reads ahead at once.
        const int32_t records = (longLines ? 20000 : 6000) + static_cast<int32_t>(random() % 2000);
        for (int32_t r = 0; r < records; ++r) {
            bytes += record(false);
        }
        const Reading r = readFixture(bytes, request);
        ASSERT_EQ(r.result.status, RawDataStatus::ok) << r.result.message;
        const TestFolder dir;
        writeFile(dir.file("raw.dat"), bytes);
        const PlainReading plain = readPlainly(dir.file("raw.dat"), request);
        // The first byte where they part, rather than the megabytes of both.
        auto firstDifference = [](const std::string& a, const std::string& b) {
            const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
            return at.first - a.begin();
        };
        // Comparing where the strings first differ gives a short failure message where two large
        // strings would not.
        EXPECT_EQ(firstDifference(r.responses, plain.responses),
                  static_cast<std::ptrdiff_t>(r.responses.size()));
        EXPECT_EQ(r.responses.size(), plain.responses.size());
        EXPECT_EQ(firstDifference(r.labels, plain.labels),
                  static_cast<std::ptrdiff_t>(r.labels.size()));
        EXPECT_EQ(r.labels.size(), plain.labels.size());
        EXPECT_EQ(static_cast<std::size_t>(r.result.numSubjects) *
                      static_cast<std::size_t>(numItems),
                  plain.responses.size());
        for (int32_t i = 0; i < numItems; ++i) {
            const auto& codes = plain.codes[static_cast<std::size_t>(i)];
            // The model's list has one more entry than the item's codes: the omitted count.
            ASSERT_EQ(r.tables.optionsPerItem[i] + 1, static_cast<int32_t>(codes.size()));
            for (int32_t m = 0; m < r.tables.optionsPerItem[i]; ++m) {
                EXPECT_EQ(r.code(m, i), codes[static_cast<std::size_t>(m)].first);
                EXPECT_EQ(r.frequency(m, i), codes[static_cast<std::size_t>(m)].second);
            }
            EXPECT_EQ(r.frequency(RawDataTables::omittedRow, i), codes.back().second);
        }
    }
}

TEST(ReadRawData, UncreatableWorkFilesAreReported) {
    const TestFolder dir;
    writeFile(dir.file("raw.dat"), "ab\nba\n");
    // A folder at the response file's name cannot be opened as a file.
    std::filesystem::create_directory(dir.file("raw.exo"));
    RawDataRequest request = layout(2, 0);
    request.rawFile = dir.file("raw.dat");
    request.responseFile = dir.file("raw.exo");
    request.labelFile = dir.file("raw.lab");
    RawDataTables tables;
    EXPECT_EQ(readRawData(request, tables).status, RawDataStatus::workFileError);
    request.responseFile = dir.file("other.exo");
    // A label file in a folder that does not exist cannot be created either.
    request.labelFile = dir.file("missing/raw.lab");
    EXPECT_EQ(readRawData(request, tables).status, RawDataStatus::workFileError);
}

} // namespace
