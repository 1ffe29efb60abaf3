#include "project/project_hold.h"

#include "support/child_process.h"
#include "support/lock_name_takers.h"
#include "support/test_files.h"
#include "support/test_users.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Access = ProjectHold::Access;
using Result = ProjectHold::Result;

char code(Result result) {
    return static_cast<char>('0' + static_cast<int>(result));
}

// Runs work(run) in runs child processes at once and adds up the two counts each returns.
std::array<int, 2> sumOverChildren(int runs, const std::function<std::array<int, 2>(int)>& work) {
    int report[2];
    if (::pipe(report) != 0)
        return {-1, -1};
    std::vector<pid_t> children;
    for (int run = 0; run < runs; ++run) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            const std::array<int, 2> counts = work(run);
            const bool sent = ::write(report[1], counts.data(), sizeof counts) == sizeof counts;
            ::_exit(sent ? 0 : 1);
        }
        if (child > 0)
            children.push_back(child);
    }
    ::close(report[1]);
    std::array<int, 2> sum{0, 0};
    std::array<int, 2> counts{};
    for (std::size_t run = 0; run < children.size(); ++run) {
        if (::read(report[0], counts.data(), sizeof counts) != static_cast<ssize_t>(sizeof counts))
            return {-1, -1};
        sum[0] += counts[0];
        sum[1] += counts[1];
    }
    ::close(report[0]);
    for (const pid_t child : children)
        ::waitpid(child, nullptr, 0);
    if (static_cast<int>(children.size()) != runs)
        return {-1, -1};
    return sum;
}

// What a child that became the user nobody reports when it cannot.
constexpr char notNobody = 'u';

// A child's answer as a failure names it.
std::string named(std::optional<char> answer) {
    if (!answer)
        return "no answer within the time: the hold waited";
    switch (static_cast<Result>(*answer - '0')) {
    case Result::held:
        return "held";
    case Result::inUse:
        return "in use";
    case Result::notLocked:
        return "not locked";
    case Result::notALockFile:
        return "not a lock file";
    case Result::cannotLock:
        return "cannot lock";
    case Result::folderReadOnly:
        return "folder read-only";
    }
    return *answer == notNobody ? "the child could not become the user nobody"
                                : std::string("the byte '") + *answer + "'";
}

const char* named(Access access) {
    switch (access) {
    case Access::exclusive:
        return "alone";
    case Access::writesElsewhere:
        return "alone where the folder may be written";
    case Access::shared:
        break;
    }
    return "shared with readers";
}

TEST(ProjectHold, AHeldProjectIsRefusedUntilItsHoldEnds) {
    const TestFolder folder;
    const std::string project = folder.file("exam.qv");
    {
        ProjectHold first;
        ASSERT_EQ(first.hold(project), Result::held);
        EXPECT_TRUE(fs::exists(projectLockName(project)));
        // A hold has its project whatever name it is given again under.
        EXPECT_EQ(first.hold(folder.root + "/./exam.qv"), Result::held);
        EXPECT_TRUE(first.has(folder.root + "/./exam.qv"));

        ProjectHold second;
        EXPECT_EQ(second.hold(project), Result::inUse);
        EXPECT_EQ(second.hold(project, Access::shared), Result::inUse);
        EXPECT_EQ(second.hold(folder.file("other.qv")), Result::held);
        EXPECT_FALSE(second.has(project));

        ProjectHold moved(std::move(first));
        EXPECT_EQ(ProjectHold().hold(project), Result::inUse);
        moved.release();
        EXPECT_FALSE(fs::exists(projectLockName(project)));
        EXPECT_EQ(second.hold(project), Result::held);
    }
    EXPECT_TRUE(fs::is_empty(folder.root)) << "no lock file stays";
}

// Readers hold a project together and keep writers out until the last of them is done. The
// lock file stays after them, for the next run; the next writer removes it.
TEST(ProjectHold, ReadersShareAProjectAndKeepWritersOut) {
    const TestFolder folder;
    const std::string project = folder.file("exam.qv");
    ProjectHold first;
    ASSERT_EQ(first.hold(project, Access::shared), Result::held);
    {
        ProjectHold second;
        EXPECT_EQ(second.hold(project, Access::shared), Result::held);
        EXPECT_EQ(ProjectHold().hold(project), Result::inUse);
        first.release();
        EXPECT_TRUE(fs::exists(projectLockName(project)));
        EXPECT_EQ(ProjectHold().hold(project), Result::inUse) << "one reader is still reading";
    }
    EXPECT_TRUE(fs::exists(projectLockName(project)));
    {
        ProjectHold writer;
        EXPECT_EQ(writer.hold(project), Result::held);
        EXPECT_EQ(ProjectHold().hold(project, Access::shared), Result::inUse);
    }
    EXPECT_FALSE(fs::exists(projectLockName(project)));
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
    EXPECT_TRUE(fs::exists(projectLockName(project)));
    {
        ProjectHold after;
        EXPECT_EQ(after.hold(project), Result::held);
        EXPECT_EQ(ProjectHold().hold(project), Result::inUse);
    }
    EXPECT_FALSE(fs::exists(projectLockName(project)));
}

// Where no lock file can be made, nothing is held and no reader is refused: a reader reads,
// a writer that may write elsewhere goes on as a reader, and one that would write in the folder
// is told it cannot. A folder that is not there is left to the step's own writes.
TEST(ProjectHold, AFolderThatCannotBeWrittenHoldsNothing) {
    const TestFolder folder;
    EXPECT_EQ(ProjectHold().hold(folder.file("missing/exam.qv")), Result::notLocked);
    fs::create_directory(folder.file("shut"));
    const UnwritableFile shut(folder.file("shut"));
    if (!shut.made())
        GTEST_SKIP() << "no folder can be made unwritable here";
    const std::string project = folder.file("shut/exam.qv");
    const struct {
        Access access;
        Result result;
    } cases[] = {{Access::exclusive, Result::folderReadOnly},
                 {Access::writesElsewhere, Result::notLocked},
                 {Access::shared, Result::notLocked}};
    for (const auto& c : cases) {
        SCOPED_TRACE(named(c.access));
        ProjectHold first;
        EXPECT_EQ(first.hold(project, c.access), c.result);
        EXPECT_EQ(ProjectHold().hold(project, c.access), c.result);
        if (c.result == Result::folderReadOnly)
            EXPECT_EQ(first.refusedLockFile(), projectLockName(project));
    }
}

// Anything but an empty file at the lock file's name is the user's: it is not opened for
// writing, followed, waited on or removed, and nothing is made where a link points.
TEST(ProjectHold, ALockFileNameTakenByAnythingElseIsNotALockFile) {
    const TestFolder folder;
    const std::string project = folder.file("exam.qv");
    const std::string lock = projectLockName(project);
    const LockNameTakers elsewhere;
    for (const LockNameTakers::Taker& taker : elsewhere.takers()) {
        SCOPED_TRACE(taker.name);
        taker.make(lock);
        const auto here = folderContents(folder.root);
        for (const Access access : {Access::exclusive, Access::shared}) {
            const std::optional<char> result = inChild([&] {
                ProjectHold hold;
                return code(hold.hold(project, access));
            });
            EXPECT_EQ(named(result), named(code(Result::notALockFile)))
                << "the hold (" << named(access) << ") of " << project << " with " << taker.name
                << " at " << lock;
        }
        EXPECT_EQ(folderContents(folder.root), here);
        EXPECT_TRUE(elsewhere.unchanged());
        fs::remove_all(lock);
    }
}

// Runs as the user nobody, for the lifetime of a child process.
bool becomeNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0;
}

// Every user who can write the project can lock it, whatever umask the run that made the lock
// file had; a lock file that another user's run made without that, and this user cannot open,
// keeps this run out instead of letting it go on unheld.
TEST(ProjectHold, AnotherUsersLockFileKeepsThisUserOut) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as another user";
    const TestFolder folder;
    fs::permissions(folder.root, fs::perms::all);
    const std::string project = folder.file("exam.qv");
    const std::string lock = projectLockName(project);
    const auto asNobody = [&](Access access) {
        return inChild([&] {
            if (!becomeNobody())
                return notNobody;
            ProjectHold hold;
            return code(hold.hold(project, access));
        });
    };
    {
        const mode_t saved = ::umask(077);
        ProjectHold rootRun;
        ASSERT_EQ(rootRun.hold(project), Result::held);
        ::umask(saved);
        EXPECT_EQ(fs::status(lock).permissions(), fs::perms(0666));
        EXPECT_EQ(named(asNobody(Access::exclusive)), named(code(Result::inUse)));
        EXPECT_EQ(named(asNobody(Access::shared)), named(code(Result::inUse)));
    }
    // A lock file of mode 0600, as earlier runs made it, held by root.
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchmod(fd, 0600), 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const auto before = folderContents(folder.root);
    EXPECT_EQ(named(asNobody(Access::exclusive)), named(code(Result::cannotLock)));
    EXPECT_EQ(named(asNobody(Access::shared)), named(code(Result::cannotLock)));
    EXPECT_EQ(folderContents(folder.root), before);
    ::close(fd);
}

// Many runs taking and letting go of one project's hold at once, writers and readers: a writer
// never holds it with anyone else, a reader only with readers. Each marks itself in the folder
// with a file made only while it holds.
TEST(ProjectHold, ManyRunsAtOnceNeverHoldAProjectTogether) {
    const TestFolder folder;
    const std::string project = folder.file("exam.qv");
    const std::string writerMark = folder.file("writer");
    constexpr int runs = 8;
    constexpr int tries = 20000;
    const auto readerMark = [&](int run) { return folder.file("reader" + std::to_string(run)); };
    const auto readersMarked = [&] {
        for (int run = 0; run < runs; ++run)
            if (::access(readerMark(run).c_str(), F_OK) == 0)
                return true;
        return false;
    };
    const auto [together, held] = sumOverChildren(runs, [&](int run) {
        const bool writes = run % 2 == 0;
        int together = 0;
        int held = 0;
        for (int attempt = 0; attempt < tries; ++attempt) {
            ProjectHold hold;
            if (hold.hold(project, writes ? Access::exclusive : Access::shared) != Result::held)
                continue;
            ++held;
            if (writes) {
                const int mark = ::open(writerMark.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
                if (mark < 0 || readersMarked())
                    ++together;
                if (mark >= 0) {
                    ::close(mark);
                    ::unlink(writerMark.c_str());
                }
            } else {
                const int mark = ::open(readerMark(run).c_str(), O_CREAT | O_WRONLY, 0644);
                if (::access(writerMark.c_str(), F_OK) == 0)
                    ++together;
                ::close(mark);
                ::unlink(readerMark(run).c_str());
            }
        }
        return std::array<int, 2>{together, held};
    });
    EXPECT_EQ(together, 0) << "holds taken together, of " << held;
    EXPECT_GT(held, runs * tries / 10) << "the runs hardly ever got the project";
    ProjectHold().hold(project);
    EXPECT_FALSE(fs::exists(projectLockName(project))) << "a writer left the lock file";
}

// A writer that has the project alone removes what killed runs staged for its files, and
// nothing else: not another project's, not other names, not a link.
TEST(ProjectHold, AWriterRemovesTheStagedFilesKilledRunsLeft) {
    const TestFolder folder;
    const std::string project = folder.file("exam.qv");
    const std::vector<std::string> stale{
        ".exam.qv.quorvane-staged-a1B2c3",  ".exam.exo.quorvane-staged-ZZZZZZ",
        ".exam.lab.quorvane-staged-000000", ".exam.itm.quorvane-staged-qwerty",
        ".exam.out.quorvane-staged-abcdef", ".exam.prb.quorvane-staged-ABCDEF",
        ".exam.abi.quorvane-staged-x9y8z7", ".exam.qvw.quorvane-staged-Plot01",
        ".exam.cmp.quorvane-staged-cmp123", ".exam.qv.lock.quorvane-staged-L0ck00"};
    // A user's names that look staged, other projects' staged files and staged files of other
    // forms.
    const std::vector<std::string> kept{"exam.qv",
                                        "exam.exo",
                                        "exam.qv.part-backup",
                                        "exam.out.part-2024ab",
                                        "exam.qv.quorvane-staged-a1B2c3",
                                        ".other.qv.quorvane-staged-a1B2c3",
                                        ".exam.txt.quorvane-staged-a1B2c3",
                                        ".exam.qv.quorvane-staged-a1",
                                        ".exam.qv.quorvane-staged-a1B2c3d",
                                        ".exam.qv.quorvane-staged-a1-2c3",
                                        ".xexam.qv.quorvane-staged-a1B2c3",
                                        "..exam.qv.quorvane-staged-a1B2c3",
                                        ".exam.qv.quorvane-staged-notes!"};
    for (const std::string& name : stale)
        writeFile(folder.file(name), "staged");
    for (const std::string& name : kept)
        writeFile(folder.file(name), "kept");
    fs::create_symlink(folder.file("exam.exo"), folder.file(".exam.exo.quorvane-staged-link00"));
    fs::create_directory(folder.file(".exam.lab.quorvane-staged-folder"));
    {
        ProjectHold reader;
        ASSERT_EQ(reader.hold(project, Access::shared), Result::held);
        reader.removeAbandonedStagedFiles(project);
        for (const std::string& name : stale)
            EXPECT_TRUE(fs::exists(folder.file(name))) << name << ": a reader removes nothing";
    }
    ProjectHold writer;
    ASSERT_EQ(writer.hold(project), Result::held);
    for (const std::string& name : stale)
        EXPECT_TRUE(fs::exists(folder.file(name))) << name << ": held, not yet known a project";
    writer.removeAbandonedStagedFiles(project);
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(folder.file(name))) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(folder.file(name))) << name;
    EXPECT_TRUE(fs::is_symlink(folder.file(".exam.exo.quorvane-staged-link00")));
    EXPECT_TRUE(fs::is_directory(folder.file(".exam.lab.quorvane-staged-folder")));
}

} // namespace

namespace {

// A lock file takes its write bits from its folder, so that only those who may write the
// project may write the lock file; those who may only read the folder open it read-only and
// lock it all the same to read, and keep out of a project another user's run writes. They never
// lock it to write, so they keep the folder's owner out only while they read.
TEST(ProjectHold, ALockFileIsWritableByThoseWhoMayWriteTheFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as another user";
    struct Case {
        fs::perms folder;
        fs::perms lock;
    };
    const Case cases[] = {{fs::perms(0755), fs::perms(0644)},
                          {fs::perms(0775), fs::perms(0664)},
                          {fs::perms(0777), fs::perms(0666)},
                          {fs::perms(01777), fs::perms(0666)},
                          {fs::perms(0555), fs::perms(0444)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.folder));
        const TestFolder folder;
        fs::permissions(folder.root, c.folder);
        const std::string project = folder.file("exam.qv");
        const mode_t saved = ::umask(077);
        ProjectHold rootRun;
        const Result held = rootRun.hold(project, Access::shared);
        ::umask(saved);
        ASSERT_EQ(held, Result::held);
        EXPECT_EQ(fs::status(projectLockName(project)).permissions(), c.lock);
    }

    const TestFolder folder;
    fs::permissions(folder.root, fs::perms(0755));
    const std::string project = folder.file("exam.qv");
    const std::string lock = projectLockName(project);
    const auto asNobody = [&](const std::function<char()>& work) {
        return inChild([&] { return becomeNobody() ? work() : notNobody; });
    };
    const auto nobodyHolds = [&](Access access) {
        return asNobody([&] { return code(ProjectHold().hold(project, access)); });
    };
    {
        ProjectHold rootRun;
        ASSERT_EQ(rootRun.hold(project), Result::held);
        EXPECT_EQ(asNobody([&] { return ::open(lock.c_str(), O_WRONLY) < 0 ? 'n' : 'y'; }), 'n')
            << "a user who may not write the folder opened the lock file for writing";
        EXPECT_EQ(named(nobodyHolds(Access::shared)), "in use");
    }
    {
        ProjectHold rootReader;
        ASSERT_EQ(rootReader.hold(project, Access::shared), Result::held);
        EXPECT_EQ(named(nobodyHolds(Access::shared)), "held");
    }
    ASSERT_TRUE(fs::exists(lock)) << "the reader took its lock file with it";
    // A run of nobody's that holds the project with access while root's writer tries it.
    const auto whileNobodyHolds = [&](Access access, const std::function<void()>& meanwhile) {
        int ready[2];
        if (::pipe(ready) != 0)
            return std::string("no pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ProjectHold hold;
            const char answer = becomeNobody() ? code(hold.hold(project, access)) : notNobody;
            if (::write(ready[1], &answer, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        const bool told = child > 0 && ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
        if (told)
            meanwhile();
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        return told ? named(answer) : std::string("no answer");
    };
    for (const Access access : {Access::exclusive, Access::writesElsewhere, Access::shared}) {
        SCOPED_TRACE(named(access));
        ASSERT_EQ(ProjectHold().hold(project, Access::shared), Result::held);
        ASSERT_TRUE(fs::exists(lock));
        Result rootMeets = Result::held;
        EXPECT_EQ(whileNobodyHolds(access, [&] { rootMeets = ProjectHold().hold(project); }),
                  access == Access::exclusive ? "folder read-only" : "held");
        EXPECT_EQ(named(code(rootMeets)),
                  named(code(access == Access::exclusive ? Result::held : Result::inUse)))
            << "root's writer while nobody holds the project";
    }
    ProjectHold().hold(project);
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_EQ(named(nobodyHolds(Access::shared)), "not locked")
        << "no lock file, and none can be made";
}

// Processes that keep every core busy while they live, so that a run may wait long for its turn.
class BusyLoops {
public:
    explicit BusyLoops(unsigned count) {
        for (unsigned k = 0; k < count; ++k) {
            const pid_t child = ::fork();
            if (child == 0)
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            if (child > 0)
                children_.push_back(child);
        }
    }
    ~BusyLoops() {
        for (const pid_t child : children_) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<pid_t> children_;
};

// Readers only, many at once, on a machine with twice as many busy processes as cores, where any
// of them may stop for long between two steps: no reader ever has the lock file alone, so none
// is ever refused, and the lock file stays for the next run.
TEST(ProjectHold, ReadersNeverRefuseEachOther) {
    const BusyLoops busy(2 * std::max(1U, std::thread::hardware_concurrency()));
    const TestFolder folder;
    const std::string project = folder.file("exam.qv");
    constexpr int runs = 8;
    constexpr int tries = 5000;
    const int refused = sumOverChildren(runs, [&](int) {
        int refusals = 0;
        for (int attempt = 0; attempt < tries; ++attempt)
            refusals += ProjectHold().hold(project, Access::shared) == Result::held ? 0 : 1;
        return std::array<int, 2>{refusals, 0};
    })[0];
    EXPECT_EQ(refused, 0) << "readers refused, of " << runs * tries;
    EXPECT_TRUE(fs::exists(projectLockName(project)));
}

// A project file reached through a link is rewritten where the link leads, and its copy staged
// there: the project is held there too, and the staged files of killed runs go from there.
TEST(ProjectHold, AProjectThroughALinkIsHeldWhereTheLinkLeads) {
    const TestFolder folder;
    fs::create_directory(folder.file("real"));
    fs::create_directory(folder.file("moved"));
    const std::string real = folder.file("real/exam.qv");
    const std::string link = folder.file("moved/exam.qv");
    writeFile(real, "project");
    fs::create_symlink(real, link);
    const std::string staged = folder.file("real/.exam.qv.quorvane-staged-a1B2c3");
    writeFile(staged, "staged");
    {
        ProjectHold throughLink;
        ASSERT_EQ(throughLink.hold(link), Result::held);
        EXPECT_EQ(ProjectHold().hold(real, Access::shared), Result::inUse);
        EXPECT_EQ(ProjectHold().hold(link, Access::shared), Result::inUse);
        throughLink.removeAbandonedStagedFiles(link);
        EXPECT_FALSE(fs::exists(staged));
    }
    ProjectHold reader;
    ASSERT_EQ(reader.hold(link, Access::shared), Result::held);
    EXPECT_EQ(ProjectHold().hold(real), Result::inUse);
    reader.release();
    ProjectHold().hold(link);
    EXPECT_FALSE(fs::exists(projectLockName(real)));
    EXPECT_FALSE(fs::exists(projectLockName(link)));
    EXPECT_EQ(readFile(real), "project");
}

// A lock file that a reader left, for the next run, keeps no one out who may write the project:
// it has the folder's group where the reader may give it, every user who may read the folder
// may read it, and a writer who may write the folder locks it however it can open it and
// removes it as it lets go. Readers run with umask 077, which gives the lock file nothing.
TEST(ProjectHold, AReadersLockFileKeepsNoWriterOut) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as other users";
    using namespace testUsers;
    const TestUser root{};
    struct Case {
        const char* name;
        uid_t folderOwner;
        gid_t folderGroup;
        mode_t folderMode;
        TestUser reader;
        TestUser writer;
        std::string lockMode;
        gid_t lockGroup;
        bool removed; // by the writer, where it may remove another user's file
    };
    const Case cases[] = {
        {"a member's reader and another member's writer", 0, sharedGroup, 0775, memberA, memberB,
         "0664", sharedGroup, true},
        {"the same in a setgid folder", 0, sharedGroup, 02775, memberA, memberB, "0664",
         sharedGroup, true},
        {"root's reader and the owner's writer in the owner's folder", memberA.uid, memberA.group,
         0755, root, memberA, "0644", memberA.group, true},
        {"root's reader and a user's writer in a folder of 1777", 0, 0, 01777, root, memberA,
         "0666", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestFolder folder;
        fs::permissions(folder.root, fs::perms(0755));
        const std::string shared = folder.file("shared");
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderGroup), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const std::string project = shared + "/exam.qv";
        const std::string lock = projectLockName(project);
        const auto holdAs = [&](const TestUser& user, Access access) {
            return named(inChild([&] {
                ::umask(077);
                return becomeUser(user) ? code(ProjectHold().hold(project, access)) : notNobody;
            }));
        };
        ASSERT_EQ(holdAs(c.reader, Access::shared), "held");
        ASSERT_TRUE(fs::exists(lock)) << "the reader left no lock file";
        struct stat made {};
        ASSERT_EQ(::stat(lock.c_str(), &made), 0);
        EXPECT_EQ(permissionsOf(lock), c.lockMode);
        EXPECT_EQ(made.st_gid, c.lockGroup);
        EXPECT_EQ(holdAs(outsider, Access::shared), "held") << "a reader of the folder's others";
        EXPECT_EQ(holdAs(c.writer, Access::exclusive), "held");
        EXPECT_EQ(fs::exists(lock), !c.removed);
    }
}

// A project file whose name leaves no room for the lock file's suffix is held under a shortened
// name beside it: the start of its name, cut between characters, and a hash of the whole name,
// the same in every run, and another for another name that shares the start.
TEST(ProjectHold, AProjectOfAnyNameLengthIsHeld) {
    const TestFolder folder;
    const auto nameOf = [](std::size_t bytes, const std::string& letter) {
        std::string name;
        while (name.size() + letter.size() <= bytes)
            name += letter;
        return name + std::string(bytes - name.size(), 'x');
    };
    for (const std::string letter : {"a", "\xc3\xa9"}) {
        for (const std::size_t length : {200, 247, 248, 249, 250, 251, 252}) {
            SCOPED_TRACE(testing::Message() << length << " bytes of " << letter);
            const std::string base = nameOf(length, letter);
            const std::string project = folder.file(base + ".qv");
            const std::string lock = projectLockName(project);
            EXPECT_EQ(projectLockName(project), lock);
            EXPECT_EQ(fs::path(lock).parent_path(), fs::path(folder.root));
            const std::string lockName = fs::path(lock).filename().string();
            EXPECT_LE(lockName.size(), 255U);
            EXPECT_TRUE(lockName.starts_with(base.substr(0, 200)));
            const std::string other = folder.file(base.substr(0, base.size() - 1) + "y.qv");
            EXPECT_NE(projectLockName(other), lock) << "two names that share their start";
            {
                ProjectHold first;
                ASSERT_EQ(first.hold(project), Result::held);
                EXPECT_TRUE(fs::exists(lock));
                EXPECT_EQ(ProjectHold().hold(project), Result::inUse);
                EXPECT_EQ(ProjectHold().hold(project, Access::shared), Result::inUse);
                EXPECT_EQ(ProjectHold().hold(other), Result::held);
            }
            EXPECT_TRUE(fs::is_empty(folder.root)) << "no lock file stays";
        }
    }
}

// The files of a project are held under its project file's lock, whichever of them a step is
// given; and a hold within another takes that one's projects as held, under whatever name
// leads to them, and lets go of its own alone unless it lets go of all.
TEST(ProjectHold, AProjectIsHeldByItsProjectFilesLock) {
    const TestFolder folder;
    const std::string project = folder.file("exam.qv");
    for (const char* extension : {".exo", ".lab", ".itm", ".out", ".prb", ".abi", ".qvw", ".cmp"})
        EXPECT_EQ(projectLockName(folder.file(std::string("exam") + extension)),
                  projectLockName(project))
            << extension;
    EXPECT_EQ(projectLockName("exam.exo"), "exam.qv.lock");
    EXPECT_EQ(projectLockName(folder.file("exam.txt")), folder.file("exam.txt.lock"));
    {
        ProjectHold reader;
        ASSERT_EQ(reader.hold(folder.file("exam.exo"), Access::shared), Result::held);
        EXPECT_EQ(ProjectHold().hold(project), Result::inUse);
    }

    writeFile(project, "project");
    const std::string link = folder.file("link.qv");
    fs::create_symlink(project, link);
    ProjectHold step;
    ASSERT_EQ(step.hold(project), Result::held);
    ProjectHold within(&step);
    EXPECT_EQ(within.hold(link, Access::shared), Result::held);
    EXPECT_TRUE(within.has(project));
    EXPECT_FALSE(ProjectHold().has(project));
    within.release();
    EXPECT_EQ(ProjectHold().hold(project, Access::shared), Result::inUse) << "the step's hold went";
    ASSERT_EQ(within.hold(link, Access::shared), Result::held);
    within.releaseAll();
    EXPECT_EQ(ProjectHold().hold(project), Result::held);
}

} // namespace
