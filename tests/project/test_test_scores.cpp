/*
 * Tests the scoring of response files: per-subject test scores from option weights, the per-column
 * weight sums beneath them, item-test correlations and the windowed reading of a response file.
 * Responses are laid out subject by subject, numItems bytes each, and come either from a file or
 * from memory as ResponseBytes. computeTestScores turns them into one score per subject, and
 * computeItemTestCorrelations takes those scores back to correlate each item with them. Most
 * checks compare results bit for bit against plain loops written here, and the large test repeats
 * them at several thread counts.
 */
#include "project/test_scores.h"

#include "project/readable_file.h"
#include "support/test_files.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

namespace {

// Only the type and the correct option are set; every other field keeps its default, which the
// correlation code is expected to ignore.
QVItems itemOf(char type, int32_t correctOption) {
    QVItems item;
    item.itemType = type;
    item.correctOption = correctOption;
    return item;
}

TEST(ComputeTestScores, SumsTheWeightsOfTheChosenOptions) {
    const TestFolder folder;
    const std::string file = folder.file("data.exo");
    // Two items: a/b/c weighted 1,0,0 and a 1-5 scale; '9' and ' ' match nothing.
    writeFile(file, "ae"
                    "bc"
                    "9 "
                    "cb");
    // Codes and weights are flat lists, item after item, split by optionsPerItem. With -1 every
    // item counts: "ae" gives 1+5=6, "bc" gives 0+3=3, "9 " gives 0 and "cb" gives 0+2=2; with 1
    // only the first item's weights remain, {1,0,0,0}.
    const OptionTable options{
        {3, 5}, {'a', 'b', 'c', 'a', 'b', 'c', 'd', 'e'}, {1, 0, 0, 1, 2, 3, 4, 5}};
    std::vector<float> scores;
    // The 4 is the number of subjects, each holding two bytes of the file.
    EXPECT_TRUE(computeTestScores(file, 4, options, -1, scores));
    EXPECT_EQ(scores, (std::vector<float>{6, 3, 0, 2}));
    EXPECT_TRUE(computeTestScores(file, 4, options, 1, scores));
    EXPECT_EQ(scores, (std::vector<float>{1, 0, 0, 0}));
}

// Every response byte, the high ones too, weighed by some columns and not others, the columns
// in any order and one of them twice: each sum adds the weights of its columns in order, as a
// plain loop does, bit for bit.
TEST(SumResponseWeights, SameAsThePlainSumForEveryByte) {
    // A fixed seed makes every run draw the same weights and bytes.
    std::mt19937 random(41);
    const std::size_t numItems = 9;
    const std::vector<int32_t> columns = {3, 0, 8, 5, 5, 1, 7};
    // Each column gets its own 256-entry table, zero except for up to 20 random bytes weighted
    // between -140 and about 145.7 (2000/7 - 140).
    std::vector<ByteWeights> weights(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        weights[k].fill(0.0f);
        for (int n = 0; n < 20; ++n) {
            weights[k][random() % 256] = static_cast<float>(random() % 2001) / 7.0f - 140.0f;
        }
    }
    // A negative zero and a huge weight make the bit comparison sensitive to the sign of zero and
    // to the order in which the additions are rounded.
    weights[2][255] = -0.0f;
    weights[4][200] = 1e30f;
    // Zero, small counts and counts that are not round numbers exercise both empty input and
    // leftover subjects.
    for (const std::size_t numSubjects : {0, 1, 3, 4, 5, 1027, 5000}) {
        std::vector<char> bytes(numSubjects * numItems);
        for (char& byte : bytes) {
            byte = static_cast<char>(random() % 256);
        }
        std::vector<float> expected(numSubjects);
        for (std::size_t s = 0; s < numSubjects; ++s) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < columns.size(); ++k) {
                sum += weights[k][static_cast<unsigned char>(bytes[s * numItems + columns[k]])];
            }
            expected[s] = sum;
        }
        // Prefilling with -1 exposes any subject whose sum is never written.
        std::vector<float> sums(numSubjects, -1.0f);
        // Column 5 appears twice, so a repeated column must be added twice, in its place in the
        // order.
        sumResponseWeights({bytes, numItems}, columns, weights, sums);
        for (std::size_t s = 0; s < numSubjects; ++s) {
            // Comparing the bit patterns fails on any rounding difference and on -0 against +0.
            ASSERT_EQ(std::bit_cast<uint32_t>(sums[s]), std::bit_cast<uint32_t>(expected[s]))
                << numSubjects << " subjects, subject " << s;
        }
    }
}

// False comes back when the scores have no spread or there are no subjects, yet the scores are
// still filled in.
TEST(ComputeTestScores, NoSpreadOrNoSubjectsGivesFalse) {
    const TestFolder dir;
    const OptionTable options{{2}, {'a', 'b'}, {1, 0}};
    std::vector<float> scores;
    writeFile(dir.file("same.exo"), "aaa");
    // Every subject answers 'a', weight 1, so all three scores are 1 and the spread is zero.
    EXPECT_FALSE(computeTestScores(dir.file("same.exo"), 3, options, -1, scores));
    EXPECT_EQ(scores, (std::vector<float>{1, 1, 1}));
    writeFile(dir.file("none.exo"), "");
    EXPECT_FALSE(computeTestScores(dir.file("none.exo"), 0, options, -1, scores));
    EXPECT_TRUE(scores.empty());
    // Equal scores whose single-precision running means leave a rounding
    // residue, and a small spread against a large mean, are judged by the
    // scores themselves.
    const OptionTable threeItems{{2, 2, 2}, {'a', 'b', 'a', 'b', 'a', 'b'}, {1, 0, 1, 0, 1, 0}};
    // 300 subjects each score 3, and equal scores must still count as no spread.
    std::string allThree;
    for (int s = 0; s < 300; ++s) {
        allThree += "aaa";
    }
    writeFile(dir.file("threes.exo"), allThree);
    EXPECT_FALSE(computeTestScores(dir.file("threes.exo"), 300, threeItems, -1, scores));
    // 999 scores of 100000 and one of 100001: a spread of about 0.03 against a mean near 100000
    // must still count as spread.
    const OptionTable heavy{{2}, {'a', 'b'}, {100000, 100001}};
    writeFile(dir.file("heavy.exo"), std::string(999, 'a') + "b");
    EXPECT_TRUE(computeTestScores(dir.file("heavy.exo"), 1000, heavy, -1, scores));
    // A missing file gives zero scores rather than reading beyond it.
    EXPECT_FALSE(computeTestScores(dir.file("missing.exo"), 3, options, -1, scores));
    // The scores are still sized to the three subjects, all zero.
    EXPECT_EQ(scores, (std::vector<float>{0, 0, 0}));
}

TEST(ComputeItemTestCorrelations, DegenerateItemsGetZero) {
    const TestFolder folder;
    const std::string file = folder.file("data.exo");
    // Item 1 right for every answering subject, item 2 omitted by all,
    // item 3 varying.
    writeFile(file, "a a"
                    "a b"
                    " .a"
                    "a b");
    // The second item has a single option, so its item score cannot vary. The first item is 'a'
    // wherever it is answered, and the third alternates a,b,a,b against scores 2,1,2,1, a
    // correlation of exactly 1.
    const OptionTable options{{2, 1, 2}, {'a', 'b', '.', 'a', 'b'}, {1, 0, 1, 1, 0}};
    std::vector<QVItems> items = {itemOf('M', 0), itemOf('M', 0), itemOf('M', 0)};
    std::vector<float> scores = {2, 1, 2, 1};
    // The scores are supplied by hand rather than computed, and " " is the set of codes skipped as
    // omitted.
    computeItemTestCorrelations(file, options, items, scores, " ");
    EXPECT_EQ(items[0].itemTestCorrelation, 0.0f);
    EXPECT_EQ(items[1].itemTestCorrelation, 0.0f);
    EXPECT_NEAR(items[2].itemTestCorrelation, 1.0f, 1e-6);
}

// A two-pass, double-precision reference correlation. It divides by zero when either side has no
// variance, so it is only used on items that vary.
double pearson(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double mx = 0, my = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        mx += x[k] / n;
        my += y[k] / n;
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        sxy += (x[k] - mx) * (y[k] - my);
        sxx += (x[k] - mx) * (x[k] - mx);
        syy += (y[k] - my) * (y[k] - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

TEST(ComputeItemTestCorrelations, AgreeWithPlainPearsonCorrelation) {
    // 400 subjects, three multiple-choice items (key b, c, a) and two scale
    // items coded 1-5, with omitted responses; ability drives the answers.
    constexpr int32_t numSubjects = 400;
    constexpr int32_t numItems = 5;
    const OptionTable options{{3, 3, 3, 5, 5},
                              {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', '1', '2', '3', '4', '5',
                               '1', '2', '3', '4', '5'},
                              {0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}};
    // Multiple-choice items score 1 on their correctOption index; scale items 'S' score the weight
    // of the chosen code.
    std::vector<QVItems> items = {itemOf('M', 1), itemOf('M', 2), itemOf('M', 0), itemOf('S', 0),
                                  itemOf('S', 0)};
    const char keys[3] = {'b', 'c', 'a'};
    std::mt19937 random(20261215);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> uniform;
    std::string responses;
    for (int32_t s = 0; s < numSubjects; ++s) {
        const double ability = normal(random);
        for (int32_t i = 0; i < 3; ++i) {
            // A logistic chance of the right answer, each item 0.3 harder than the one before.
            const double right = 1.0 / (1.0 + std::exp(-(ability - 0.3 * i)));
            // About 5% of answers are omitted; a wrong answer is one of the two other options,
            // chosen by a coin flip.
            if (uniform(random) < 0.05) {
                responses.push_back(' ');
            } else if (uniform(random) < right) {
                responses.push_back(keys[i]);
            } else {
                // Offsets of 1 or 2 modulo 3 step from the key to the two other letters.
                responses.push_back("abc"[(keys[i] - 'a' + 1 + (uniform(random) < 0.5)) % 3]);
            }
        }
        for (int32_t i = 0; i < 2; ++i) {
            // The level is clamped to 1-5 and rounded to the digit code, whose weight equals its
            // value.
            const double level = std::clamp(3.0 + 1.2 * ability + normal(random), 1.0, 5.0);
            responses.push_back(
                uniform(random) < 0.05 ? ' ' : static_cast<char>('0' + std::lround(level)));
        }
    }
    const TestFolder folder;
    const std::string file = folder.file("data.exo");
    writeFile(file, responses);
    std::vector<float> scores;
    ASSERT_TRUE(computeTestScores(file, numSubjects, options, -1, scores));
    computeItemTestCorrelations(file, options, items, scores, " ");

    for (int32_t i = 0; i < numItems; ++i) {
        std::vector<double> x;
        std::vector<double> y;
        for (int32_t s = 0; s < numSubjects; ++s) {
            const char r = responses[s * numItems + i];
            if (r == ' ') {
                continue;
            }
            // Omitted answers are skipped, as " " is passed as the omit set, so x and y only hold
            // subjects who answered.
            x.push_back(i < 3 ? (r == keys[i] ? 1.0 : 0.0) : r - '0');
            y.push_back(scores[s]);
        }
        EXPECT_NEAR(items[i].itemTestCorrelation, pearson(x, y), 1e-4) << "item " << i + 1;
        // Ability drives every item, so each correlation must clearly be positive.
        EXPECT_GT(items[i].itemTestCorrelation, 0.2f);
    }
    // Test scores are the sums of the item scores.
    for (int32_t s = 0; s < numSubjects; ++s) {
        float sum = 0;
        for (int32_t i = 0; i < numItems; ++i) {
            const char r = responses[s * numItems + i];
            sum += (i < 3) ? (r == keys[i] ? 1.0f : 0.0f) : (r == ' ' ? 0.0f : r - '0');
        }
        // Exact equality holds because these integer sums are small enough for a float to hold
        // exactly.
        ASSERT_EQ(scores[s], sum) << "subject " << s + 1;
    }
}

// The test scores and correlations are those of single-precision sums over the subjects in
// order, bit for bit, on any number of threads and read from memory or from a file: here over
// more responses than are taken at a time, of multiple-choice items and of scale items with
// fractional weights.
TEST(ComputeItemTestCorrelations, SumsRunOverTheSubjectsInOrder) {
    // 4.5 million response bytes, more than one window takes, so the windows' partial sums must
    // join in subject order.
    constexpr int32_t numSubjects = 30000;
    constexpr int32_t numItems = 150;
    OptionTable options;
    std::vector<QVItems> items;
    for (int32_t i = 0; i < numItems; ++i) {
        const bool scale = i % 3 == 2;
        options.optionsPerItem.push_back(4);
        for (int32_t k = 0; k < 4; ++k) {
            options.optionCodes.push_back(static_cast<char>('a' + k));
            // Scale weights of 0.37 steps are not exact in binary, so any change in the order of
            // the sums changes the rounding; multiple-choice items weigh 1 on option i%4.
            options.optionWeights.push_back(scale ? 0.37f * static_cast<float>(k + 1)
                                                  : (k == i % 4 ? 1.0f : 0.0f));
        }
        items.push_back(itemOf(scale ? 'S' : 'M', i % 4));
    }
    std::mt19937 random(41);
    std::string responses(static_cast<std::size_t>(numSubjects) * numItems, ' ');
    for (char& response : responses) {
        response = "abcd "[random() % 5];
    }
    const ResponseBytes bytes{responses, numItems};
    std::vector<float> scores;
    ASSERT_TRUE(computeTestScores(bytes, numSubjects, options, -1, scores));

    std::vector<float> expected(numItems);
    for (int32_t i = 0; i < numItems; ++i) {
        int64_t n = 0;
        // Float sums in subject order, with only the final moments formed in double, give the
        // bit-exact result every path must match.
        float sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
        for (int32_t s = 0; s < numSubjects; ++s) {
            const char r = responses[static_cast<std::size_t>(s) * numItems + i];
            if (r == ' ') {
                continue;
            }
            const float x = items[i].itemType == 'M'
                                ? (r - 'a' == items[i].correctOption ? 1.0f : 0.0f)
                                : options.optionWeights[static_cast<std::size_t>(4 * i + r - 'a')];
            const float y = scores[s];
            ++n;
            sx += x;
            sxx += x * x;
            sy += y;
            syy += y * y;
            sxy += x * y;
        }
        const auto count = static_cast<double>(n);
        const double mx = sx / count;
        const double my = sy / count;
        const double vx = sxx / count - mx * mx;
        const double vy = syy / count - my * my;
        expected[i] = static_cast<float>((sxy / count - mx * my) / std::sqrt(vx * vy));
    }
    // The same from the file, read a window at a time.
    const TestFolder folder;
    const std::string file = folder.file("data.exo");
    writeFile(file, responses);
    ThreadCountScope threads;
    // Each pass repeats the file scores, the correlations from memory and from the file, and the
    // single-reading variant at 1, 3 and 8 threads.
    for (const int count : {1, 3, 8}) {
        threads.set(count);
        std::vector<float> fileScores;
        ASSERT_TRUE(computeTestScores(file, numSubjects, options, -1, fileScores));
        EXPECT_EQ(fileScores, scores) << count << " threads";
        std::vector<QVItems> correlated = items;
        computeItemTestCorrelations(bytes, options, correlated, scores, " ");
        std::vector<QVItems> fromFile = items;
        computeItemTestCorrelations(file, options, fromFile, scores, " ");
        std::vector<QVItems> inOneReading = items;
        std::vector<float> scoresInOneReading;
        // Scores and correlations come from one pass over the file and must match the separate
        // calls exactly.
        ASSERT_TRUE(computeTestScoresAndCorrelations(file, numSubjects, options, inOneReading, " ",
                                                     scoresInOneReading));
        EXPECT_EQ(scoresInOneReading, scores);
        for (int32_t i = 0; i < numItems; ++i) {
            EXPECT_EQ(inOneReading[i].itemTestCorrelation, expected[i])
                << "item " << i + 1 << ", " << count << " threads, in one reading";
            EXPECT_EQ(correlated[i].itemTestCorrelation, expected[i])
                << "item " << i + 1 << ", " << count << " threads";
            EXPECT_EQ(fromFile[i].itemTestCorrelation, expected[i])
                << "item " << i + 1 << ", " << count << " threads, from the file";
        }
    }
}

// A response file is read in windows of whole subjects that follow one another; a file that
// ends early holds whole only the subjects before its end, and the rest read as NUL.
TEST(ResponseWindows, CoverTheSubjectsInOrder) {
    constexpr std::size_t numSubjects = 30000;
    constexpr std::size_t numItems = 150;
    std::mt19937 random(7);
    std::string bytes(numSubjects * numItems, ' ');
    for (char& byte : bytes) {
        byte = static_cast<char>('a' + random() % 26);
    }
    // The whole file, one subject short, and a cut in the middle; a short file also holds the
    // first half of the next subject's responses.
    for (const std::size_t held : {numSubjects, std::size_t{29999}, std::size_t{12345}}) {
        SCOPED_TRACE(held);
        const TestFolder folder;
        const std::string file = folder.file("data.exo");
        // The last subject the file holds part of has half its responses.
        writeFile(file, bytes.substr(0, held * numItems + (held < numSubjects ? numItems / 2 : 0)));
        std::string read;
        std::size_t next = 0;
        std::size_t heldWhole = 0;
        // Each window reports its first subject, its count, how many of its subjects the file held
        // whole, and count*numItems response bytes.
        forEachResponseWindow(
            ReadableFile(file), numSubjects, numItems, [&](const ResponseWindow& window) {
                // Windows must follow one another with no gap or overlap.
                EXPECT_EQ(window.first, next);
                EXPECT_EQ(window.responses.bytes.size(), window.count * numItems);
                next += window.count;
                heldWhole += window.held;
                read.append(window.responses.bytes.data(), window.responses.bytes.size());
            });
        EXPECT_EQ(next, numSubjects);
        EXPECT_EQ(heldWhole, held);
        const std::size_t kept = held * numItems + (held < numSubjects ? numItems / 2 : 0);
        EXPECT_TRUE(read.substr(0, kept) == bytes.substr(0, kept));
        // Everything past the bytes the file held reads as NUL, including the missing half of the
        // partly held subject.
        EXPECT_EQ(read.find_first_not_of('\0', kept), std::string::npos);
        // The reading still covers every subject asked for, however early the file ends.
        EXPECT_EQ(read.size(), bytes.size());
    }
}

} // namespace
