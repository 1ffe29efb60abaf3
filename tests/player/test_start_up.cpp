#include "player_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

namespace {

// A box that comes at start-up, before the main window shows, and that the script does not
// answer ends the player like any box out of turn: with status 1 and the box named, not with a
// crash on the main form that the start-up left unmade.
TEST(PlayerStartUp, AnUnansweredBoxAtStartUpEndsThePlayerNamingIt) {
    const std::string warning =
        "message box \"Warning\": \"QVdisplay.txt is a FIFO (named pipe), not a file. Quorvane "
        "reads only regular files, so the plot settings it would hold keep their defaults.\" "
        "[OK, exclamation]";
    struct Case {
        const char* name;
        std::string script;
        std::string expected; // the start of the player's errors
    };
    const Case cases[] = {
        {"a script that goes on with the menu", scriptOf({"menu Exit"}),
         "FAILED: the script expected main menu click on item 1008, but " + warning + " came\n"},
        {"a script of no entries", "",
         "FAILED: unexpected " + warning + ": the script has no more entries\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestFolder folder;
        const std::string work = folder.file("work");
        std::filesystem::create_directory(work);
        ASSERT_EQ(::mkfifo((work + "/QVdisplay.txt").c_str(), 0644), 0);
        const std::string script = folder.file("script.txt");
        writeFile(script, c.script);

        PlayerRun run(script, work, folder.file("run"));
        run.wait();
        const int status = run.status();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1) << run.errors();
        EXPECT_TRUE(run.errors().starts_with(c.expected)) << run.errors();
    }
}

} // namespace
