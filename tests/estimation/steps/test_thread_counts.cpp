/*
 * Runs the same New, Analyze, Score and Analyze sequence on one generated data set with one thread
 * and then with other thread counts. Every file the steps write, and the progress values shown,
 * must come out byte for byte the same. A ThreadCounts method plays one scenario and captures each
 * step's files into a StepFiles map right after that step, since later steps write over the same
 * folder. Each scenario's one-thread map is the reference that every other run is compared with,
 * key by key.
 */
#include "step_test_support.h"
#include "support/thread_count.h"

#include <map>

namespace {

// What a user may choose in the options dialog, and whether the expected score of these
// data then fails the monotonicity test (the user goes on).
struct AnalysisChoice {
    bool inputScores = false;
    bool restScores = false;
    bool monotone = false;
    const char* points = "51";
    // Set only for the choices whose data fail the test; the run then scripts a Yes to the
    // Monotonicity Check message.
    bool asksMonotonicity = false;
};

struct Scenario {
    const char* name;
    FixtureLayout layout;
    AnalysisChoice first;  // on the test scores, before Score
    AnalysisChoice second; // after Score
};

// Every file the steps write, by the step that wrote it and its extension.
using StepFiles = std::map<std::string, std::string>;

class ThreadCounts : public StepTest {
protected:
    void analyzeWith(const AnalysisChoice& choice) {
        openAnalyze();
        options()
            .type("NvalBox", choice.points)
            .check("InputCheck", choice.inputScores)
            .check("RestCheck", choice.restScores)
            .check("MonotoneCheck", choice.monotone)
            .click("cb_OK");
        if (choice.asksMonotonicity) {
            ui.expectMessage("Monotonicity Check").press(MessageResult::Yes);
        }
        expectAnalyzeFinished();
        run();
    }
    void keep(StepFiles& files, const std::string& step,
              std::initializer_list<const char*> extensions) const {
        for (const char* extension : extensions) {
            std::string bytes = readFile(file(extension));
            // Line three is cut out with its newline so a later run still matches. For
            // "a\nb\nc\nd" the newlines are at 1, 3 and 5, and erase(4, 2) leaves "a\nb\nd".
            if (std::string(extension) == ".prb") {
                // The third line is the time of the run.
                const std::size_t second = bytes.find('\n', bytes.find('\n') + 1);
                const std::size_t third = bytes.find('\n', second + 1);
                bytes.erase(second + 1, third - second);
            }
            files[step + extension] = bytes;
        }
    }
    // New, Analyze, Score and Analyze again, on the same folder every time.
    StepFiles runSteps(const Scenario& scenario) {
        StepFiles files;
        // The UI keeps the progress values of every earlier run in this test, so only those from
        // index progressBefore on belong to this run. They go in as one entry, "progress", joined
        // by spaces.
        const std::size_t progressBefore = ui.progressValues().size();
        newProject(scenario.layout);
        keep(files, "new", {".exo", ".lab", ".itm", ".qv"});
        analyzeWith(scenario.first);
        keep(files, "analyze", {".out", ".prb", ".qv"});
        score();
        keep(files, "score", {".abi"});
        analyzeWith(scenario.second);
        keep(files, "reanalyze", {".out", ".prb", ".qv"});
        const std::vector<int> progress = ui.progressValues();
        for (std::size_t k = progressBefore; k < progress.size(); ++k) {
            files["progress"] += std::to_string(progress[k]) + " ";
        }
        return files;
    }
};

TEST_F(ThreadCounts, SameFilesWhateverTheNumberOfThreads) {
    FixtureLayout twoLines;
    twoLines.numSubjects = 900;
    twoLines.numItems = 45;
    twoLines.numLabelChars = 0;
    twoLines.itemsPerLine = 25;
    twoLines.seed = 3;
    FixtureLayout manySubjects;
    manySubjects.numSubjects = 5000;
    manySubjects.numItems = 12;
    manySubjects.numLabelChars = 2;
    manySubjects.seed = 11;
    // Designated initializers must name AnalysisChoice's fields in their declared order, so points
    // comes before asksMonotonicity. An empty {} keeps every default: 51 points and no box
    // checked.
    const Scenario scenarios[] = {
        {"labels, rest scores and monotone curves, then the trait scores on 48 points",
         {},
         {.restScores = true, .monotone = true, .asksMonotonicity = true},
         {.inputScores = true, .points = "48"}},
        {"two lines a record, no labels, monotone curves, then the trait scores and rest scores",
         twoLines,
         {.monotone = true},
         {.inputScores = true, .restScores = true, .points = "101"}},
        {"many subjects, rest scores, then the trait scores and monotone curves",
         manySubjects,
         {.restScores = true, .points = "33", .asksMonotonicity = true},
         {.inputScores = true, .monotone = true, .asksMonotonicity = true}},
    };
    ThreadCountScope threads;
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        threads.set(1);
        const StepFiles oneThread = runSteps(scenario);
        // Eight is run twice and one again at the end, and each map is compared with the first
        // one-thread map, so repeats at the same count are checked too.
        for (const int count : {2, 8, 8, 1}) {
            threads.set(count);
            const StepFiles files = runSteps(scenario);
            ASSERT_EQ(files.size(), oneThread.size());
            for (const auto& [name, bytes] : oneThread) {
                EXPECT_TRUE(files.at(name) == bytes) << name << " with " << count << " threads";
            }
        }
    }
}

} // namespace
