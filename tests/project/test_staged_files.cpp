#include "project/staged_files.h"

#include "support/child_process.h"
#include "support/test_files.h"
#include "support/test_users.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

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

// A staged file is made as a plain create would make the file: the user's umask gives the mode
// of a file that was not there.
TEST(StagedFiles, FilesInPlaceHaveTheModeOfAPlainCreate) {
    const TestFolder folder;
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        SCOPED_TRACE(mask);
        const mode_t saved = ::umask(mask);
        const std::string target = folder.file("plot" + std::to_string(mask) + ".qvw");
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

// A file put in place of another keeps the permission bits the other had, as a plain rewrite
// of it would, whatever the umask; only a file that was not there takes the umask's mode.
TEST(StagedFiles, AReplacedFileKeepsItsPermissionBits) {
    struct Case {
        mode_t mask;
        std::optional<mode_t> before;
        const char* after;
    };
    const Case cases[] = {
        {077, 0664, "0664"},         {077, 0640, "0640"}, {077, 0600, "0600"},
        {077, 0666, "0666"},         {022, 0664, "0664"}, {022, 0640, "0640"},
        {022, 0600, "0600"},         {022, 0666, "0666"}, {077, std::nullopt, "0600"},
        {022, std::nullopt, "0644"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.mask << ", before "
                                        << (c.before ? *c.before : 0));
        const TestFolder folder;
        const std::string target = folder.file("exam.out");
        if (c.before) {
            writeFile(target, "old\n");
            ASSERT_EQ(::chmod(target.c_str(), *c.before), 0);
        }
        const mode_t saved = ::umask(c.mask);
        const bool written = writeWholeFile(target, [](std::ostream& out) {
            out << "new\n";
            return true;
        });
        ::umask(saved);
        ASSERT_TRUE(written);
        EXPECT_EQ(readFile(target), "new\n");
        EXPECT_EQ(permissionsOf(target), c.after);
    }
}

// A file put in place of another keeps that file's owner and group where this user may give
// them (root both, a member of the file's group the group) and its bits in any case: elsewhere
// its group is a plain create's, the folder's where it is setgid and the user's own if not. A
// staged file is never wider than the file it replaces while it is written, whatever the umask
// (this user's own read and write aside).
TEST(StagedFiles, AReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as other users";
    using namespace testUsers;
    constexpr gid_t otherGroup = 61005;
    const TestUser root{};
    struct Case {
        const char* name;
        TestUser writer;
        gid_t folderGroup;
        mode_t folderMode;
        mode_t before;
        uid_t owner;
        gid_t group;
    };
    const Case cases[] = {
        {"root", root, 0, 0755, 0640, memberA.uid, sharedGroup},
        {"a member of the file's group", memberB, sharedGroup, 0775, 0660, memberB.uid,
         sharedGroup},
        {"a user of none of its groups", outsider, 0, 0777, 0664, outsider.uid, outsider.group},
        {"a user of none of its groups in a setgid folder", outsider, otherGroup, 02777, 0664,
         outsider.uid, otherGroup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestFolder folder;
        std::filesystem::permissions(folder.root, std::filesystem::perms(0755));
        const std::string shared = folder.file("shared");
        std::filesystem::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), 0, c.folderGroup), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const std::string target = shared + "/exam.out";
        writeFile(target, "old\n");
        ASSERT_EQ(::chown(target.c_str(), memberA.uid, sharedGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        const mode_t ownBits = c.writer.uid == 0 ? 0 : 0600;
        const std::optional<char> answer = inChild([&] {
            ::umask(0);
            if (!becomeUser(c.writer))
                return 'u';
            StagedFiles staged;
            struct stat made {};
            if (::stat(staged.stage(target).c_str(), &made) != 0)
                return 'n';
            if ((made.st_mode & 0777 & ~(c.before | ownBits)) != 0)
                return 'w';
            const bool written = writeWholeFile(target, [](std::ostream& out) {
                out << "new\n";
                return true;
            });
            return written ? 'y' : 'f';
        });
        ASSERT_EQ(answer, 'y') << "u: not the user, n: nothing staged, w: staged wider, f: failed";
        struct stat put {};
        ASSERT_EQ(::stat(target.c_str(), &put), 0);
        EXPECT_EQ(readFile(target), "new\n");
        EXPECT_EQ(put.st_uid, c.owner);
        EXPECT_EQ(put.st_gid, c.group);
        EXPECT_EQ(put.st_mode & 07777, c.before);
    }
}

// Any name the folder takes stages, however little room it leaves for the staging mark, and
// a name cut to fit is cut between characters.
TEST(StagedFiles, ALongNameStagesAndIsPutInPlace) {
    const std::string twoByteLetter = "\xc3\xa9";
    struct Case {
        const char* name;
        std::string fileName;
    };
    const Case cases[] = {
        {"200 bytes", std::string(196, 'x') + ".exo"},
        {"231 bytes, the longest staged whole", std::string(227, 'x') + ".exo"},
        {"232 bytes", std::string(228, 'x') + ".exo"},
        {"240 bytes", std::string(236, 'x') + ".exo"},
        {"255 bytes", std::string(251, 'x') + ".exo"},
        {"252 bytes, most of them in letters of two bytes",
         [&] {
             std::string name = "x";
             while (name.size() + twoByteLetter.size() + 4 <= 254)
                 name += twoByteLetter;
             return name + "x.exo";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestFolder folder;
        const std::string target = folder.file(c.fileName);
        writeFile(target, "old\n");
        {
            StagedFiles staged;
            const std::string stagedName = staged.stage(target);
            ASSERT_FALSE(stagedName.empty());
            const std::string stagedFileName = std::filesystem::path(stagedName).filename();
            EXPECT_LE(stagedFileName.size(), 255u);
            EXPECT_EQ(stagedBeside(target), std::vector<std::string>{stagedName});
            // The part of the target's name it keeps ends where a character ends.
            std::size_t kept = 0;
            while (kept < c.fileName.size() && kept + 1 < stagedFileName.size() &&
                   stagedFileName[kept + 1] == c.fileName[kept])
                ++kept;
            EXPECT_TRUE(kept == c.fileName.size() ||
                        (static_cast<unsigned char>(c.fileName[kept]) & 0xc0) != 0x80)
                << "cut inside a character after " << kept << " bytes";
        }
        const bool written = writeWholeFile(target, [](std::ostream& out) {
            out << "new\n";
            return true;
        });
        EXPECT_TRUE(written);
        EXPECT_EQ(readFile(target), "new\n");
        EXPECT_TRUE(stagedBeside(target).empty());
    }
}

// The sweep ties a staged file of a long name to that name alone: other projects' long names
// that share its first 240 bytes keep what their runs staged.
TEST(StagedFiles, TheSweepTakesOnlyTheStagedFilesOfItsOwnLongNames) {
    const TestFolder folder;
    const std::string shared(240, 'x');
    const std::string swept = folder.file(shared + "-one.qv");
    const std::string other = folder.file(shared + "-two.qv");
    const std::string shorter = folder.file(shared + ".qv");
    std::vector<std::string> left;
    {
        StagedFiles killedRuns;
        for (const std::string& target : {swept, other, shorter}) {
            left.push_back(killedRuns.stage(target));
            ASSERT_FALSE(left.back().empty());
        }
    }
    // What the killed runs left: the same names, which no run now owns.
    for (const std::string& name : left)
        writeFile(name, "staged");
    removeAbandonedStagedFiles({swept});
    EXPECT_FALSE(std::filesystem::exists(left[0]));
    EXPECT_EQ(readFile(left[1]), "staged");
    EXPECT_EQ(readFile(left[2]), "staged");
    EXPECT_TRUE(stagedBeside(swept).empty());
    EXPECT_EQ(stagedBeside(other), std::vector<std::string>{left[1]});
}

} // namespace
