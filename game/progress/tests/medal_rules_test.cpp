// Medal rules: the level medal from a variant's goal lists, the chapter
// medal from its level records and a game's thresholds, what a chapter
// still lacks for a target medal, and which goal kinds a variant sets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/progress/medal_rules.h"
#include "game/table/stats/statistik.h"
#include "testing/reset.h"

namespace {

using Solitaire::medals::calcKapitelMedal;
using Solitaire::medals::calcKapitelMissing;
using Solitaire::medals::calcMedal;
using Solitaire::medals::getGoalKinds;
using Solitaire::medals::GoalKinds;
using Solitaire::medals::KapitelMissing;
using Solitaire::medals::KapitelThresholds;
using Solitaire::medals::LevelGoals;
using Solitaire::medals::LevelOutcome;
using Solitaire::medals::NO_TIME_LIMIT;

class MedalRulesTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }
};

// Every ordered comparison with this value is false, and it is unequal to everything, itself
// included. As a score or ratio it therefore meets no goal, and in a goal list it differs from the
// default.
constexpr float medalNaN = std::numeric_limits<float>::quiet_NaN();

// A variant with a goal in every kind: gold 1000 points in under 120 s with
// 2 stars, no card left, ratio 1 and a combo of 5; silver and bronze lower.
LevelGoals medalFullGoals() {
    // Each list runs gold, silver, bronze. Time and restCards are upper limits, the others lower
    // ones. Bronze here asks for 100 points in under 240 s with at most three cards left; its
    // zeros for stars, ratio and combo are met by any outcome that is not negative.
    LevelGoals g;
    g.punkte = {1000.0f, 500.0f, 100.0f};
    g.time = {120.0f, 180.0f, 240.0f};
    g.extraCards = {2, 1, 0};
    g.restCards = {0, 0, 3};
    g.verh = {1.0f, 0.5f, 0.0f};
    g.combo = {5, 3, 0};
    return g;
}

// The values are score, time, stars, cards left, ratio and longest combo. Each sits exactly on its
// gold goal except the time, which must stay below 120.
LevelOutcome medalGoldOutcome() { return LevelOutcome{1000.0f, 119.0f, 2, 0, 1.0f, 5}; }

// Medal codes in expected: 4 gold, 3 silver, 2 bronze, 1 none. The text in what names the case
// when it fails.
struct MedalCase {
    const char* what;
    LevelGoals goals;
    LevelOutcome outcome;
    int32_t expected;
};

TEST_F(MedalRulesTest, LevelMedalIsTheFirstTierWhoseGoalsAllHold) {
    const LevelGoals full = medalFullGoals();
    const LevelOutcome gold = medalGoldOutcome();
    // Copies the gold outcome and changes one field, so a lower medal can come from that field
    // alone.
    auto with = [&gold](auto change) {
        LevelOutcome o = gold;
        change(o);
        return o;
    };
    // Zeros are a real goal here: no card may be left for any medal. The default list sets no such
    // limit, as the case with 4000000000 cards shows.
    LevelGoals restZero;
    restZero.restCards = {0, 0, 0};
    LevelGoals timeOnly;
    timeOnly.time = {120.0f, 180.0f, 240.0f};

    // A tier counts only if all its goals hold, and the tiers are tried from gold down. A combo of
    // 2 misses gold (5) and silver (3) but meets bronze (0), which gives 2. A time of 240 is not
    // below the bronze limit of 240, which gives 1. Without goals the floors for score and ratio
    // are still 0, so -1 points fail every tier. The default time limit is finite and strict:
    // 1.0e30 passes, infinity does not.
    const std::vector<MedalCase> cases = {
        {"every gold goal met", full, gold, 4},
        {"time exactly at the gold limit fails gold only", timeOnly, LevelOutcome{0.0f, 120.0f, 0, 0, 0.0f, 0}, 3},
        {"time exactly 120 with every other gold goal", full, with([](LevelOutcome& o) { o.time = 120.0f; }), 3},
        {"score below gold, at silver", full, with([](LevelOutcome& o) { o.score = 999.0f; }), 3},
        {"one star short of gold", full, with([](LevelOutcome& o) { o.starsFound = 1; }), 3},
        {"combo short of gold and silver", full, with([](LevelOutcome& o) { o.maxCombo = 2; }), 2},
        {"ratio short of gold and silver", full, with([](LevelOutcome& o) { o.ratio = 0.4f; }), 2},
        {"no tier reached", full, with([](LevelOutcome& o) { o.score = 99.0f; }), 1},
        {"time at the bronze limit", full, with([](LevelOutcome& o) { o.time = 240.0f; }), 1},
        {"no cards left with REST_CARDS 0 0 0", restZero, LevelOutcome{0.0f, 0.0f, 0, 0, 0.0f, 0}, 4},
        {"one card left with REST_CARDS 0 0 0", restZero, LevelOutcome{0.0f, 0.0f, 0, 1, 0.0f, 0}, 1},
        {"no goals: zero score and ratio reach gold", LevelGoals{},
         LevelOutcome{0.0f, 1.0e30f, 0, 4000000000u, 0.0f, 0}, 4},
        {"no goals: negative score fails every tier", LevelGoals{}, LevelOutcome{-1.0f, 0.0f, 0, 0, 0.0f, 0}, 1},
        {"no goals: negative ratio fails every tier", LevelGoals{}, LevelOutcome{0.0f, 0.0f, 0, 0, -0.1f, 0}, 1},
        {"no goals: infinite time fails the default limit", LevelGoals{},
         LevelOutcome{0.0f, std::numeric_limits<float>::infinity(), 0, 0, 0.0f, 0}, 1},
        {"a score that is not a number fails", LevelGoals{}, LevelOutcome{medalNaN, 0.0f, 0, 0, 0.0f, 0}, 1},
        {"a ratio that is not a number fails", LevelGoals{}, LevelOutcome{0.0f, 0.0f, 0, 0, medalNaN, 0}, 1},
    };
    for (const MedalCase& c : cases) {
        EXPECT_EQ(calcMedal(c.goals, c.outcome), c.expected) << c.what;
    }
}

TEST_F(MedalRulesTest, LevelMedalReadsTheComboOfTheGameStatistics) {
    LevelGoals goals;
    // Bronze asks for 1 and not 0, so that a combo counted as 0 misses it too. The zeros passed
    // below meet the default goals, which leaves the combo to decide.
    goals.combo = {5, 3, 1};
    auto stats = Orvo::Ref<Solitaire::Statistik>::adopt(new Solitaire::Statistik(L"STATS"));
    stats->maxCombo = 3;
    // A combo of 3 meets silver exactly and misses gold, which needs 5.
    EXPECT_EQ(calcMedal(goals, 0.0f, 0.0f, 0, 0, 0.0f, stats.get()), 3);
    stats->maxCombo = 5;
    EXPECT_EQ(calcMedal(goals, 0.0f, 0.0f, 0, 0, 0.0f, stats.get()), 4);
    // Without statistics the longest combo counts as 0.
    EXPECT_EQ(calcMedal(goals, 0.0f, 0.0f, 0, 0, 0.0f, nullptr), 1);
}

TEST_F(MedalRulesTest, GoalKindsReportListsThatDifferFromTheirDefault) {
    EXPECT_FALSE(getGoalKinds(LevelGoals{}).punkte || getGoalKinds(LevelGoals{}).time ||
                 getGoalKinds(LevelGoals{}).extraCards || getGoalKinds(LevelGoals{}).restCards ||
                 getGoalKinds(LevelGoals{}).combo);

    LevelGoals rest;
    // A list of zeros counts as set, because the default for cards left is not zero. A check for
    // nonzero values would miss this goal.
    rest.restCards = {0, 0, 0};
    const GoalKinds restKinds = getGoalKinds(rest);
    EXPECT_TRUE(restKinds.restCards);
    EXPECT_FALSE(restKinds.punkte || restKinds.time || restKinds.extraCards || restKinds.combo);

    // One differing value of three is enough; VERH is never reported; a time
    // that is not a number counts as set.
    LevelGoals mixed;
    // The differing value stands in another place in each list: third for the points, second for
    // time and combo. Looking at the gold value alone would find none of them.
    mixed.punkte = {0.0f, 0.0f, 5.0f};
    mixed.verh = {1.0f, 1.0f, 1.0f};
    mixed.time = {NO_TIME_LIMIT, medalNaN, NO_TIME_LIMIT};
    mixed.combo = {0, 2, 0};
    const GoalKinds mixedKinds = getGoalKinds(mixed);
    EXPECT_TRUE(mixedKinds.punkte);
    EXPECT_TRUE(mixedKinds.time);
    EXPECT_TRUE(mixedKinds.combo);
    EXPECT_FALSE(mixedKinds.extraCards);
    EXPECT_FALSE(mixedKinds.restCards);
}

// A chapter record shaped like the profile's.
struct MedalTestLevel {
    // Codes as the cases below use them: 0 locked, 1 open without a medal, 2 bronze, 3 silver, 4
    // gold, and 5 won, which counts as gold.
    int32_t result = 0;
    uint32_t starsFound = 0;
    // Counted in place of starsFound when the last argument of calcKapitelMissing is true.
    uint32_t bestStarsFound = 0;
};
struct MedalTestKapitel {
    int32_t result = 1;
    std::vector<MedalTestLevel> levels;
};

MedalTestKapitel medalKapitel(int32_t result, std::vector<int32_t> levelResults, uint32_t starsEach = 0,
                              uint32_t bestStarsEach = 0) {
    // Makes one level per result, all with the same star counts: three levels with starsEach 1
    // give the chapter 3 stars.
    MedalTestKapitel k;
    k.result = result;
    for (int32_t r : levelResults) k.levels.push_back(MedalTestLevel{r, starsEach, bestStarsEach});
    return k;
}

struct MedalKapitelCase {
    const char* what;
    MedalTestKapitel kapitel;
    KapitelThresholds thresholds;
    int32_t expected;
};

// The list names the level medal that is counted, the position the chapter medal that needs it:
// first gold, then silver, then bronze. gold = {2, 1, 0} asks for two gold levels for a gold
// chapter, one for a silver chapter and none for a bronze one. The stars use the same positions.
KapitelThresholds medalThresholds(std::array<uint32_t, 3> gold, std::array<uint32_t, 3> silver,
                                  std::array<uint32_t, 3> bronze, std::array<uint32_t, 3> stars = {0, 0, 0}) {
    KapitelThresholds t;
    t.gold = gold;
    t.silver = silver;
    t.bronze = bronze;
    t.extraCards = stars;
    return t;
}

TEST_F(MedalRulesTest, ChapterMedalFromLevelCountsAndThresholds) {
    const KapitelThresholds strict = medalThresholds({9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9});
    // Levels 4 4 2 count as 2 gold, 2 silver or better and 3 bronze or better. A gold chapter
    // needs 2, 3 and 3, so silver falls short. A silver chapter needs 1, 2 and 3, which all hold,
    // so the result is 3.
    const KapitelThresholds example = medalThresholds({2, 1, 0}, {3, 2, 1}, {3, 3, 3});
    // A chapter that is not rated, or reaches no tier, gives back its own result, 1 or 0. With
    // codes 7, -1 and 4 just one level counts: silver[0] asks for 2, so the chapter gets 3, not 4.
    // Stars are summed over all levels, whatever their code: 2 + 2 = 4 misses a threshold of 5 and
    // meets one of 4.
    const std::vector<MedalKapitelCase> cases = {
        {"open chapter, first level locked: not rated", medalKapitel(1, {0, 4}), strict, 1},
        {"locked chapter, first level locked: not rated", medalKapitel(0, {0, 4}), strict, 0},
        {"a later level without medal stops the rating", medalKapitel(1, {4, 4, 1}), KapitelThresholds{}, 1},
        {"levels 4 4 2: silver-or-better below SILVER[0]", medalKapitel(1, {4, 4, 2}), example, 3},
        {"no level records, all thresholds 0", medalKapitel(1, {}), KapitelThresholds{}, 4},
        {"won levels count as gold", medalKapitel(1, {5, 5}), medalThresholds({2, 2, 2}, {2, 2, 2}, {2, 2, 2}), 4},
        {"below every gold threshold of an open chapter", medalKapitel(1, {2}), medalThresholds({1, 1, 1}, {}, {}), 1},
        {"below every gold threshold of a locked chapter", medalKapitel(0, {2}), medalThresholds({1, 1, 1}, {}, {}), 0},
        {"unknown codes are skipped, not counted", medalKapitel(1, {7, -1, 4}),
         medalThresholds({1, 1, 1}, {2, 1, 1}, {}), 3},
        {"stars below the gold-chapter star threshold", medalKapitel(1, {4, 4}, 2),
         medalThresholds({}, {}, {}, {5, 4, 0}), 3},
        {"stars of unknown codes still count", medalKapitel(1, {9, 4}, 2), medalThresholds({}, {}, {}, {4, 0, 0}), 4},
    };
    for (const MedalKapitelCase& c : cases) {
        EXPECT_EQ(calcKapitelMedal(c.kapitel, c.thresholds), c.expected) << c.what;
    }
}

TEST_F(MedalRulesTest, ChapterMissingForATargetCountsRaisedLevelsOnce) {
    // Counts 1 gold, 2 silver-or-better, 3 bronze-or-better.
    const MedalTestKapitel k = medalKapitel(1, {4, 3, 2}, 1, 3);
    // A target of 4 uses the first value of each list.
    KapitelThresholds t = medalThresholds({3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0});
    t.starTotal = 12;

    KapitelMissing m;
    m.target = 4;
    // 0 means that the missing fields were filled in.
    ASSERT_EQ(calcKapitelMissing(k, t, m, false), 0);
    // Gold lacks 3 - 1 = 2. Silver lacks 4 - 2 and bronze 5 - 3, also 2 each, but the two levels
    // raised to gold count there as well, so nothing more is needed.
    EXPECT_EQ(m.goldMissing, 2u);
    EXPECT_EQ(m.silverMissing, 0u);  // 2 - min(2, 2)
    EXPECT_EQ(m.bronzeMissing, 0u);  // 2 - min(2 + 0, 2)
    EXPECT_EQ(m.starsMissing, 3u);   // 6 - 3 stars found
    EXPECT_EQ(m.goldLevels, 1u);
    EXPECT_EQ(m.silverLevels, 2u);
    EXPECT_EQ(m.bronzeLevels, 3u);
    EXPECT_EQ(m.starsFound, 3u);
    EXPECT_EQ(m.starTotal, 12u);

    // The best stars instead: 9 found, none missing.
    KapitelMissing best;
    best.target = 4;
    ASSERT_EQ(calcKapitelMissing(k, t, best, true), 0);
    EXPECT_EQ(best.starsFound, 9u);
    // More stars than needed give 0. The fields are unsigned, so a plain 6 - 9 would wrap to a
    // huge number.
    EXPECT_EQ(best.starsMissing, 0u);
}

TEST_F(MedalRulesTest, ChapterMissingPicksTheThresholdOfTheTarget) {
    // Four bronze levels; silver chapter needs 3 gold, 5 silver, 7 bronze.
    const MedalTestKapitel k = medalKapitel(1, {2, 2, 2, 2});
    // A target of 3 uses the second values. The nines belong to the gold chapter and would show up
    // in the results if the wrong position were read.
    const KapitelThresholds t = medalThresholds({9, 3, 0}, {9, 5, 0}, {9, 7, 0});
    KapitelMissing m;
    m.target = 3;
    ASSERT_EQ(calcKapitelMissing(k, t, m, false), 0);
    // No level is gold or silver, so gold lacks 3 and silver 5. The three raised to gold cover
    // part of the silver gap and leave 2. These five raised levels more than cover the bronze gap
    // of 7 - 4 = 3.
    EXPECT_EQ(m.goldMissing, 3u);
    EXPECT_EQ(m.silverMissing, 2u);  // 5 - min(3, 5)
    EXPECT_EQ(m.bronzeMissing, 0u);  // 3 - min(3 + 2, 3)

    // A target above gold asks for gold.
    KapitelMissing above;
    above.target = 6;
    ASSERT_EQ(calcKapitelMissing(k, t, above, false), 0);
    EXPECT_EQ(above.goldMissing, 9u);
}

TEST_F(MedalRulesTest, ChapterMissingLeavesTheMissingFieldsWhenNothingIsAsked) {
    const MedalTestKapitel k = medalKapitel(1, {4, 0}, 2);
    KapitelThresholds t;
    t.starTotal = 7;

    // The expected code is 2 when the chapter already has the target or better, and 1 when it does
    // not but the target lies below bronze. For the locked chapter, 1 is above its own 0 yet no
    // medal, hence 1.
    struct MissingCase {
        const char* what;
        MedalTestKapitel kapitel;
        int32_t target;
        int32_t expected;
    };
    const MedalTestKapitel rated = medalKapitel(1, {4, 4});
    const std::vector<MissingCase> cases = {
        {"target already reached", rated, 4, 2},
        {"target 1 below the open chapter's own 1", k, 1, 2},
        {"target 0", k, 0, 2},
        {"target below bronze on a locked chapter", medalKapitel(0, {0}), 1, 1},
    };
    for (const MissingCase& c : cases) {
        KapitelMissing m;
        m.target = c.target;
        // 77 is a marker that no calculation here would give, so a field that still holds it was
        // not written.
        m.goldMissing = m.silverMissing = m.bronzeMissing = m.starsMissing = 77;
        EXPECT_EQ(calcKapitelMissing(c.kapitel, t, m, false), c.expected) << c.what;
        EXPECT_EQ(m.goldMissing, 77u) << c.what;
        EXPECT_EQ(m.starsMissing, 77u) << c.what;
        // The star total is filled in even when the call returns early with 1 or 2.
        EXPECT_EQ(m.starTotal, 7u) << c.what;
    }
    // The counts walk every level, past a level without medal.
    KapitelMissing m;
    m.target = 4;
    // The locked first level ends the rating but not the counting: one gold, two silver or better,
    // and 3 * 2 = 6 stars, the locked level's included.
    calcKapitelMissing(medalKapitel(1, {0, 4, 3}, 2), t, m, false);
    EXPECT_EQ(m.goldLevels, 1u);
    EXPECT_EQ(m.silverLevels, 2u);
    EXPECT_EQ(m.starsFound, 6u);
}

}  // namespace
