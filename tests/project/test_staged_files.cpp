#include "project/staged_files.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(WriteWholeFile, EitherTheNewFileOrTheOldOneAndNothingBeside) {
    struct Case {
        const char* name;
        bool writerSucceeds;
        bool targetIsFolder;
        bool folderMissing;
        bool written;
    };
    const Case cases[] = {
        {"written", true, false, false, true},
        {"writer fails", false, false, false, false},
        {"target is a folder", true, true, false, false},
        {"folder missing", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestFolder folder;
        const std::string target =
            c.folderMissing ? folder.file("missing/plot.qvw") : folder.file("plot.qvw");
        if (c.targetIsFolder)
            std::filesystem::create_directory(target);
        else if (!c.folderMissing)
            writeFile(target, "old\n");
        const bool result = writeWholeFile(target, [&](std::ostream& out) {
            out << "new\n";
            return c.writerSucceeds;
        });
        EXPECT_EQ(result, c.written);
        if (c.written) {
            EXPECT_EQ(readFile(target), "new\n");
        } else if (!c.targetIsFolder && !c.folderMissing) {
            EXPECT_EQ(readFile(target), "old\n");
        }
        EXPECT_FALSE(std::filesystem::exists(stagedName(target)));
    }
}

TEST(StagedFiles, WhatIsNotPutInPlaceGoes) {
    const TestFolder folder;
    const std::string kept = folder.file("a.exo");
    const std::string dropped = folder.file("a.lab");
    writeFile(dropped, "old labels\n");
    {
        StagedFiles staged;
        writeFile(staged.stage(kept), "responses");
        writeFile(staged.stage(dropped), "labels");
        EXPECT_TRUE(staged.putInPlace(kept));
    }
    EXPECT_EQ(readFile(kept), "responses");
    EXPECT_EQ(readFile(dropped), "old labels\n");
    EXPECT_FALSE(std::filesystem::exists(stagedName(kept)));
    EXPECT_FALSE(std::filesystem::exists(stagedName(dropped)));
}

} // namespace
