#include "project/staged_files.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
        EXPECT_TRUE(stagedBeside(target).empty());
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
    EXPECT_TRUE(stagedBeside(kept).empty());
    EXPECT_TRUE(stagedBeside(dropped).empty());
}

// Two runs staging one target at once: each writes, reads and removes only its own file, and
// whichever puts its file in place last leaves its bytes whole.
TEST(StagedFiles, TwoStagersOfOneTargetKeepToTheirOwnFiles) {
    const TestFolder folder;
    const std::string target = folder.file("a.qv");
    StagedFiles first;
    StagedFiles second;
    const std::string firstName = first.stage(target);
    const std::string secondName = second.stage(target);
    ASSERT_FALSE(firstName.empty());
    EXPECT_NE(firstName, secondName);
    EXPECT_EQ(stagedBeside(target).size(), 2u);
    EXPECT_EQ(std::filesystem::path(firstName).parent_path(), folder.root);

    writeFile(firstName, "first");
    writeFile(secondName, "second");
    // Staging the target again makes another file and removes only this set's earlier one.
    const std::string again = first.stage(target);
    EXPECT_FALSE(std::filesystem::exists(firstName));
    EXPECT_EQ(readFile(secondName), "second");
    writeFile(again, "first again");

    first.discard();
    EXPECT_FALSE(std::filesystem::exists(again));
    EXPECT_EQ(readFile(secondName), "second");
    EXPECT_FALSE(first.putInPlace(target));
    EXPECT_TRUE(second.putInPlace(target));
    EXPECT_EQ(readFile(target), "second");
    EXPECT_TRUE(stagedBeside(target).empty());
}

// A staged file is made as a plain create would make the file: the user's umask gives its mode.
TEST(StagedFiles, FilesInPlaceHaveTheModeOfAPlainCreate) {
    const TestFolder folder;
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        SCOPED_TRACE(mask);
        const mode_t saved = ::umask(mask);
        const std::string target = folder.file("plot.qvw");
        const bool written = writeWholeFile(target, [](std::ostream& out) {
            out << "pages\n";
            return true;
        });
        ::umask(saved);
        ASSERT_TRUE(written);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    }
}

} // namespace
