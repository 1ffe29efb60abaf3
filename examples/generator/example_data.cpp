#include "example_data.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qvexamples {

namespace {

// Draws from the 64-bit Mersenne Twister, whose output the standard fixes bit for bit. The
// library's distributions are not used: their output is left to each library, and the files
// must come out the same on every machine.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : engine_(seed) {}

    // Uniform on (0, 1), never either end.
    double uniform() { return (static_cast<double>(engine_() >> 11) + 0.5) / 9007199254740992.0; }
    double between(double low, double high) { return low + (high - low) * uniform(); }
    int below(int count) { return static_cast<int>(uniform() * count); }
    // Standard normal, by Marsaglia's polar method.
    double normal() {
        for (;;) {
            const double u = 2.0 * uniform() - 1.0;
            const double v = 2.0 * uniform() - 1.0;
            const double s = u * u + v * v;
            if (s > 0.0 && s < 1.0)
                return u * std::sqrt(-2.0 * std::log(s) / s);
        }
    }

private:
    std::mt19937_64 engine_;
};

double logistic(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// One category drawn from probabilities that sum to 1.
int drawCategory(Draws& draws, const std::vector<double>& probabilities) {
    double u = draws.uniform();
    const int last = static_cast<int>(probabilities.size()) - 1;
    for (int k = 0; k < last; ++k) {
        if (u < probabilities[k])
            return k;
        u -= probabilities[k];
    }
    return last;
}

// Every subject label is a letter and four digits, so that each is one word in the trait score
// table that Analyze reads back.
constexpr int labelChars = 5;

std::string subjectLabel(char prefix, int number) {
    std::string digits = std::to_string(number);
    return prefix + std::string(labelChars - 1 - digits.size(), '0') + digits;
}

// A subject who omits does so more often the weaker the subject is.
double omitProbability(double rate, double trait) {
    return rate * logistic(-1.5 * (trait + 0.5));
}

// A multiple-choice item, options coded A, B, ...: the right answer follows a three-parameter
// logistic curve, and the wrong answers share the rest by how much each appeals at that level
// of the trait.
struct ChoiceItem {
    int options = 4;
    int key = 0;
    double discrimination = 1.0;
    double difficulty = 0.0;
    double guessing = 0.2;
    std::vector<double> appealSlope; // one per option, the key's unused
    std::vector<double> appealBase;
    double omitRate = 0.0;
    // A wrong answer that draws weaker subjects of one group away from every other answer.
    int lure = -1;
    double lureStrength = 0.0;
};

std::vector<double> choiceProbabilities(const ChoiceItem& item, double trait) {
    const double right =
        item.guessing +
        (1.0 - item.guessing) * logistic(1.7 * item.discrimination * (trait - item.difficulty));
    std::vector<double> p(static_cast<std::size_t>(item.options), 0.0);
    double appeal = 0.0;
    for (int k = 0; k < item.options; ++k) {
        if (k != item.key) {
            p[k] = std::exp(item.appealSlope[k] * trait + item.appealBase[k]);
            appeal += p[k];
        }
    }
    for (int k = 0; k < item.options; ++k)
        p[k] = k == item.key ? right : (1.0 - right) * p[k] / appeal;
    if (item.lure >= 0) {
        const double drawn = item.lureStrength * logistic(-1.5 * (trait - 0.3));
        for (double& share : p)
            share *= 1.0 - drawn;
        p[item.lure] += drawn;
    }
    return p;
}

// The items whose numbers the examples' README names, counted from 1 as the program shows them.
constexpr int arithmeticItemCount = 30;
constexpr int flatItem = 9;
constexpr int dullItem = 19;
constexpr int twoAnswersItem = 27;
constexpr int harderItem = 8;
constexpr int luredItem = 14;
constexpr int easierItem = 23;

int wrongOption(Draws& draws, const ChoiceItem& item) {
    return (item.key + 1 + draws.below(item.options - 1)) % item.options;
}

// Each answer is the key of equally many of the items in order, shuffled as a test maker would.
void balancedKeys(Draws& draws, std::vector<ChoiceItem>::iterator first,
                  std::vector<ChoiceItem>::iterator last) {
    const int count = static_cast<int>(last - first);
    for (int i = 0; i < count; ++i)
        first[i].key = i % first[i].options;
    for (int i = count - 1; i > 0; --i)
        std::swap(first[i].key, first[draws.below(i + 1)].key);
}

// Thirty items from easy to hard, the first twenty of four options, the rest of five.
std::vector<ChoiceItem> arithmeticItems() {
    Draws draws(1001);
    std::vector<ChoiceItem> items(arithmeticItemCount);
    for (int i = 0; i < arithmeticItemCount; ++i)
        items[i].options = i < 20 ? 4 : 5;
    balancedKeys(draws, items.begin(), items.begin() + 20);
    balancedKeys(draws, items.begin() + 20, items.end());
    for (int i = 0; i < arithmeticItemCount; ++i) {
        ChoiceItem& item = items[i];
        item.discrimination = draws.between(0.8, 1.8);
        item.difficulty = -2.0 + 3.6 * i / (arithmeticItemCount - 1) + draws.between(-0.35, 0.35);
        item.guessing = item.options == 4 ? draws.between(0.12, 0.22) : draws.between(0.06, 0.16);
        item.appealSlope.assign(static_cast<std::size_t>(item.options), 0.0);
        item.appealBase.assign(static_cast<std::size_t>(item.options), 0.0);
        for (int k = 0; k < item.options; ++k) {
            item.appealSlope[k] = draws.between(-1.2, 0.0);
            item.appealBase[k] = draws.between(-0.7, 0.7);
        }
        // The wrong answer of partial knowledge, which abler subjects prefer among the wrong
        // ones, so that its curve rises before it falls.
        if (draws.uniform() < 0.5)
            item.appealSlope[wrongOption(draws, item)] = draws.between(0.5, 1.0);
        // A five-option item often has one answer that almost no one takes.
        if (item.options == 5 && draws.uniform() < 0.5)
            item.appealBase[wrongOption(draws, item)] = -2.5;
        item.omitRate = 0.03 + 0.12 * i / (arithmeticItemCount - 1);
    }
    items[flatItem - 1].discrimination = 0.05;
    items[dullItem - 1].discrimination = 0.3;
    ChoiceItem& twoAnswers = items[twoAnswersItem - 1];
    twoAnswers.discrimination = 0.5;
    const int rival = (twoAnswers.key + 1) % twoAnswers.options;
    twoAnswers.appealSlope[rival] = 2.0;
    twoAnswers.appealBase[rival] = 0.8;
    return items;
}

// The same items as the second group meets them: one harder, one with a wrong answer that
// attracts this group, one easier.
std::vector<ChoiceItem> secondGroupItems(std::vector<ChoiceItem> items) {
    items[harderItem - 1].difficulty += 1.0;
    ChoiceItem& lured = items[luredItem - 1];
    lured.lure = (lured.key + 2) % lured.options;
    lured.lureStrength = 0.35;
    items[easierItem - 1].difficulty -= 0.9;
    return items;
}

// The counts line, the key record (the label columns marked X, then the answer key) and one
// line a subject.
std::string choiceTestFile(const std::vector<ChoiceItem>& items, int subjects, double traitMean,
                           char labelPrefix, std::uint64_t seed) {
    std::string text = std::to_string(items.size()) + " " + std::to_string(labelChars) + "\n";
    text += std::string(labelChars, 'X') + " ";
    for (const ChoiceItem& item : items)
        text += static_cast<char>('A' + item.key);
    text += '\n';
    Draws draws(seed);
    for (int s = 1; s <= subjects; ++s) {
        const double trait = traitMean + draws.normal();
        std::string line = subjectLabel(labelPrefix, s) + " ";
        for (const ChoiceItem& item : items) {
            const bool omitted = draws.uniform() < omitProbability(item.omitRate, trait);
            const int choice = drawCategory(draws, choiceProbabilities(item, trait));
            line += omitted ? ' ' : static_cast<char>('A' + choice);
        }
        text += line + "\n";
    }
    return text;
}

// A rating item answered 0 (never) to 4 (always), by the graded response model: the chance of
// an answer of at least k rises with the trait past the item's k-th threshold.
constexpr int ratingCategories = 5;

struct RatingItem {
    double discrimination = 1.0;
    std::vector<double> thresholds; // ratingCategories - 1, ascending
};

std::vector<double> ratingProbabilities(const RatingItem& item, double trait) {
    std::vector<double> atLeast(ratingCategories + 1, 0.0);
    atLeast[0] = 1.0;
    for (int k = 1; k < ratingCategories; ++k)
        atLeast[k] = logistic(1.7 * item.discrimination * (trait - item.thresholds[k - 1]));
    std::vector<double> p(ratingCategories);
    for (int k = 0; k < ratingCategories; ++k)
        p[k] = atLeast[k] - atLeast[k + 1];
    return p;
}

constexpr int wellbeingItemCount = 16;
constexpr int weakRatingItem = 11;

std::vector<RatingItem> wellbeingItems() {
    Draws draws(3003);
    const double spacing[ratingCategories - 1] = {-1.9, -0.8, 0.2, 1.3};
    std::vector<RatingItem> items(wellbeingItemCount);
    for (RatingItem& item : items) {
        item.discrimination = draws.between(1.0, 2.2);
        const double location = draws.between(-0.8, 0.5);
        for (double offset : spacing)
            item.thresholds.push_back(location + offset + draws.between(-0.2, 0.2));
    }
    items[weakRatingItem - 1].discrimination = 0.3;
    return items;
}

// The key record carries the highest answer as every item's key: a scale item has no right
// answer, and its options are weighted by their digits.
std::string ratingScaleFile(const std::vector<RatingItem>& items, int subjects,
                            std::uint64_t seed) {
    std::string text = std::to_string(items.size()) + " " + std::to_string(labelChars) + "\n";
    text += std::string(labelChars, 'X') + " " +
            std::string(items.size(), static_cast<char>('0' + ratingCategories - 1)) + "\n";
    Draws draws(seed);
    for (int s = 1; s <= subjects; ++s) {
        const double trait = draws.normal();
        std::string line = subjectLabel('R', s) + " ";
        for (const RatingItem& item : items) {
            const bool omitted = draws.uniform() < 0.015;
            const int answer = drawCategory(draws, ratingProbabilities(item, trait));
            line += omitted ? ' ' : static_cast<char>('0' + answer);
        }
        text += line + "\n";
    }
    return text;
}

} // namespace

std::vector<ExampleFile> makeExampleFiles() {
    const std::vector<ChoiceItem> items = arithmeticItems();
    return {
        {"arithmetic.dat", choiceTestFile(items, 3000, 0.0, 'A', 1002)},
        {"arithmetic_group2.dat", choiceTestFile(secondGroupItems(items), 2000, -0.2, 'B', 2002)},
        {"wellbeing.dat", ratingScaleFile(wellbeingItems(), 1500, 3004)},
    };
}

} // namespace qvexamples
