#include "project/project_hold.h"

#include "player_process.h"
#include "support/fixture_data.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Projects that several users share, as a group does in a folder the group may write, and as
// root does helping a user in the user's own folder: every user who may write the project runs
// its steps after any other's, and every user who may read it reads it still.

const FixtureLayout layout{
    .numSubjects = 300, .numItems = 8, .numLabelChars = 4, .itemsPerLine = 200, .seed = 91};

const std::string displayScript = scriptOf({
    "menu Display",
    "file DispFile choose $WORK/p.qv",
    "form NextDisplay",
    "  click QuitButton",
    "end",
    "menu Exit",
});

class SharedProjects : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to run as other users";
        threads.set(1);
        fs::permissions(folder.root, fs::perms(0755));
        work = folder.file("work");
        fs::create_directory(work);
    }

    // A whole run of the script by user, root for none.
    PlayerRun play(const std::string& script, std::optional<TestUser> user = std::nullopt) {
        const std::string name = folder.file("script" + std::to_string(++scripts));
        writeFile(name + ".txt", "printer \"PDF\"\n" + script);
        fs::permissions(name + ".txt", fs::perms(0644));
        PlayerOptions options;
        options.user = std::move(user);
        PlayerRun run(name + ".txt", work, name, options);
        run.wait();
        return run;
    }
    void playWhole(const std::string& script, std::optional<TestUser> user = std::nullopt) {
        const PlayerRun run = play(script, std::move(user));
        ASSERT_TRUE(run.passed()) << run.errors();
    }

    // The work folder with its owner, group and mode, and an analysed project in it whose every
    // file has this owner, group and mode.
    void shareProject(uid_t folderOwner, gid_t folderGroup, mode_t folderMode, uid_t owner,
                      gid_t group, mode_t mode) {
        writeFixtureRawFile(work + "/p.dat", layout);
        playWhole(newScript("p.dat", layout));
        playWhole(analyzeScript("p.qv", "0.4"));
        for (const auto& [name, bytes] : filesIn(work)) {
            const std::string file = work + "/" + name;
            ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        }
        ASSERT_EQ(::chown(work.c_str(), folderOwner, folderGroup), 0);
        ASSERT_EQ(::chmod(work.c_str(), folderMode), 0);
    }

    // Every file of the work folder, lock files aside, that does not have this group and mode,
    // and, where owners are given, the owner a file of its name has.
    std::string filesNotAsShared(gid_t group, mode_t mode,
                                 const std::map<std::string, uid_t>& owners = {}) const {
        std::string differing;
        for (const auto& [name, bytes] : filesIn(work)) {
            struct stat info {};
            if (name.ends_with(".lock") || ::stat((work + "/" + name).c_str(), &info) != 0)
                continue;
            const auto owner = owners.find(name);
            if (info.st_gid != group || (info.st_mode & 07777) != mode ||
                (owner != owners.end() && owner->second != info.st_uid))
                differing += " " + name + " (" + std::to_string(info.st_uid) + ":" +
                             std::to_string(info.st_gid) + " " + permissionsOf(work + "/" + name) +
                             ")";
        }
        return differing;
    }

    ThreadCountScope threads;
    TestFolder folder;
    std::string work;
    int scripts = 0;
};

// A group's project in a folder the group may write, its files 0660 of the group: one member's
// Display leaves its lock file, another member's Analyze runs after it, and the files it
// replaced keep their group and mode, so the first member analyses the project again.
TEST_F(SharedProjects, EveryMemberOfTheGroupRunsItsStepsAfterAnyOther) {
    using namespace testUsers;
    for (const mode_t folderMode : {0775, 02775}) {
        SCOPED_TRACE(testing::Message() << "folder " << std::oct << folderMode);
        for (const auto& entry : fs::directory_iterator(work))
            fs::remove_all(entry.path());
        ASSERT_EQ(::chown(work.c_str(), 0, 0), 0);
        ASSERT_NO_FATAL_FAILURE(
            shareProject(0, sharedGroup, folderMode, memberA.uid, sharedGroup, 0660));
        playWhole(displayScript, memberA);
        ASSERT_TRUE(fs::exists(projectLockName(work + "/p.qv"))) << "the reader left no lock file";
        playWhole(analyzeScript("p.qv", "0.7"), memberB);
        EXPECT_FALSE(fs::exists(projectLockName(work + "/p.qv")));
        EXPECT_EQ(filesNotAsShared(sharedGroup, 0660,
                                   {{"p.qv", memberB.uid},
                                    {"p.out", memberB.uid},
                                    {"p.prb", memberB.uid},
                                    {"p.exo", memberA.uid}}),
                  "");
        playWhole(analyzeScript("p.qv", "0.4"), memberA);
        playWhole(displayScript, memberB);
        const PlayerRun outside = play(displayScript, outsider);
        EXPECT_FALSE(outside.passed()) << "a user outside the group read the project";
        EXPECT_EQ(filesNotAsShared(sharedGroup, 0660), "");
    }
}

// Root helping a user, in the user's own folder and in a folder of 1777: root's Display keeps
// none of the user's writers out, and the files root's Analyze replaces stay the user's, so
// the user replaces them again.
TEST_F(SharedProjects, AUsersProjectStaysTheUsersAfterRootsRuns) {
    using namespace testUsers;
    const struct {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } folders[] = {{"the user's folder", memberA.uid, memberA.group, 0755},
                   {"a folder of 1777", 0, 0, 01777}};
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name);
        for (const auto& entry : fs::directory_iterator(work))
            fs::remove_all(entry.path());
        ASSERT_EQ(::chown(work.c_str(), 0, 0), 0);
        ASSERT_NO_FATAL_FAILURE(
            shareProject(f.owner, f.group, f.mode, memberA.uid, memberA.group, 0644));
        playWhole(displayScript);
        playWhole(analyzeScript("p.qv", "0.7"), memberA);
        playWhole(analyzeScript("p.qv", "0.4"));
        const std::map<std::string, uid_t> theUsers{
            {"p.qv", memberA.uid}, {"p.out", memberA.uid}, {"p.prb", memberA.uid}};
        EXPECT_EQ(filesNotAsShared(memberA.group, 0644, theUsers), "");
        playWhole(analyzeScript("p.qv", "0.7"), memberA);
        EXPECT_EQ(filesNotAsShared(memberA.group, 0644, theUsers), "");
    }
}

} // namespace
