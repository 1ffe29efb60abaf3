#include "project/project_hold.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace {

using Result = ProjectHold::Result;

TEST(ProjectHold, AHeldProjectIsRefusedUntilItsHoldEnds) {
    const TestFolder folder;
    const std::string project = folder.file("exam.qv");
    {
        ProjectHold first;
        ASSERT_EQ(first.hold(project), Result::held);
        EXPECT_TRUE(std::filesystem::exists(projectLockName(project)));
        // A hold has its project whatever name it is given again under.
        EXPECT_EQ(first.hold(folder.root + "/./exam.qv"), Result::held);

        ProjectHold second;
        EXPECT_EQ(second.hold(project), Result::inUse);
        EXPECT_EQ(second.hold(folder.file("other.qv")), Result::held);

        ProjectHold moved(std::move(first));
        EXPECT_EQ(ProjectHold().hold(project), Result::inUse);
        moved.release();
        EXPECT_FALSE(std::filesystem::exists(projectLockName(project)));
        EXPECT_EQ(second.hold(project), Result::held);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.root)) << "no lock file stays";
}

// A run killed while it holds the project leaves its lock file, but not its lock.
TEST(ProjectHold, AKilledHolderLetsGo) {
    const TestFolder folder;
    const std::string project = folder.file("exam.qv");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ProjectHold hold;
        const char held = hold.hold(project) == Result::held ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 'y');
    EXPECT_EQ(ProjectHold().hold(project), Result::inUse);

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::exists(projectLockName(project)));
    {
        ProjectHold after;
        EXPECT_EQ(after.hold(project), Result::held);
        EXPECT_EQ(ProjectHold().hold(project), Result::inUse);
    }
    EXPECT_FALSE(std::filesystem::exists(projectLockName(project)));
}

// Where no lock file can be made, nothing is held and nothing is refused: the step's own
// writes fail there with their messages.
TEST(ProjectHold, AFolderThatCannotBeWrittenHoldsNothing) {
    const TestFolder folder;
    EXPECT_EQ(ProjectHold().hold(folder.file("missing/exam.qv")), Result::notLocked);
    std::filesystem::create_directory(folder.file("shut"));
    const UnwritableFile shut(folder.file("shut"));
    if (!shut.made())
        GTEST_SKIP() << "no folder can be made unwritable here";
    ProjectHold first;
    EXPECT_EQ(first.hold(folder.file("shut/exam.qv")), Result::notLocked);
    EXPECT_EQ(ProjectHold().hold(folder.file("shut/exam.qv")), Result::notLocked);
}

} // namespace
