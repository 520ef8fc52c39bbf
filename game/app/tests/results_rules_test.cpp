// The rules behind the end of a game: the evaluation's button and medal
// goals, the chapter flags, the missed bronze goals, the settlement of a
// level record and the play time split for the statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "game/app/results_rules.h"

namespace {

// Checks the end-of-game rules as plain functions: a test hands in numbers or flags, mostly from a
// table of rows, and compares the returned goals, counts or parts with the values written beside
// them. The tests share no state, so their order does not matter. Goals are wide strings, and a
// null goal means that nothing is to change. The helper here turns null into a readable text, so
// that such goals can be compared and printed like the others.
std::wstring resultsRulesName(const wchar_t* goal) { return goal != nullptr ? goal : L"(unchanged)"; }

// A free game decides first and ignores the other two flags. Otherwise "next" is AN only in the
// row where story mode and an opened level come together, and "back" is AUS in that same row;
// "restart" stays AN in all three rows.
TEST(ResultsRulesTest, EvaluationButtonsFollowTheKindOfGameAndTheOpenedLevel) {
    const struct {
        bool freeGame, storyMode, nextLevel;
        const wchar_t *back, *next, *restart;
    } cases[] = {
        {true, false, false, L"AN_C", L"AUS", L"AUS"},
        // A free game stays a free game whatever the other flags say.
        {true, true, true, L"AN_C", L"AUS", L"AUS"},
        {false, true, true, L"AUS", L"AN", L"AN"},
        {false, true, false, L"AN", L"AUS", L"AN"},
        {false, false, true, L"AN", L"AUS", L"AN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.freeGame << c.storyMode << c.nextLevel);
        const Solitaire::EvaluationButtonGoals goals =
            Solitaire::evaluationButtonGoals(c.freeGame, c.storyMode, c.nextLevel);
        // Wrapping the goal in a wstring compares the text; two bare pointers would be compared by
        // address. It needs a non-null goal, which holds for these buttons.
        EXPECT_EQ(std::wstring(goals.back), c.back);
        EXPECT_EQ(std::wstring(goals.next), c.next);
        EXPECT_EQ(std::wstring(goals.restart), c.restart);
    }
}

// The two medal columns differ only at 0, where the evaluation shows NEUTRAL and the chapter score
// stays unchanged. The flag has its own range: 5 still gives GOLD as a medal but no flag goal,
// while -1 and 6 give null everywhere.
TEST(ResultsRulesTest, MedalAndFlagGoalsLeaveUnknownValuesUnchanged) {
    const struct {
        int32_t value;
        const wchar_t *evaluation, *chapterScore, *flag;
    } cases[] = {
        {-1, nullptr, nullptr, nullptr},          {0, L"NEUTRAL", nullptr, L"AUS"},
        {1, L"NEUTRAL", L"NEUTRAL", L"UNLOCKED"}, {2, L"BRONZE", L"BRONZE", L"BRONZE"},
        {3, L"SILBER", L"SILBER", L"SILBER"},     {4, L"GOLD", L"GOLD", L"GOLD"},
        {5, L"GOLD", L"GOLD", nullptr},           {6, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Both sides go through the helper because either may be null, and building a wstring from
        // null is undefined.
        EXPECT_EQ(resultsRulesName(Solitaire::resultMedalGoal(c.value, true)), resultsRulesName(c.evaluation));
        EXPECT_EQ(resultsRulesName(Solitaire::resultMedalGoal(c.value, false)), resultsRulesName(c.chapterScore));
        EXPECT_EQ(resultsRulesName(Solitaire::chapterFlagGoal(c.value)), resultsRulesName(c.flag));
    }
}

// A goal is missed only when the value is strictly below the last array entry. Money is compared
// unrounded, so 299.5 misses 300, while 700 with a combo of 5 misses nothing although both lie
// under gold.
TEST(ResultsRulesTest, MissedGoalsCompareAgainstTheBronzeGoalsOnly) {
    // Gold, silver, bronze: points 900/600/300, combo 6/4/2, stars 3/2/1.
    const std::array<float, 3> punkte{900.0f, 600.0f, 300.0f};
    const std::array<uint32_t, 3> combo{6, 4, 2};
    const std::array<uint32_t, 3> stars{3, 2, 1};
    const struct {
        const char* what;
        float money;
        uint32_t maxCombo, found;
        bool points, comboMissed, starsMissed;
    } cases[] = {
        {"money exactly at the bronze goal is no miss", 300.0f, 2, 1, false, false, false},
        {"just below every bronze goal", 299.5f, 1, 0, true, true, true},
        {"above silver but below bronze nowhere", 700.0f, 5, 2, false, false, false},
        {"negative money", -50.0f, 2, 1, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Solitaire::MissedGoals missed =
            Solitaire::missedBronzeGoals(punkte, combo, stars, c.money, c.maxCombo, c.found);
        EXPECT_EQ(missed.points, c.points);
        EXPECT_EQ(missed.combo, c.comboMissed);
        EXPECT_EQ(missed.extraCards, c.starsMissed);
    }
}

// Medal and stars settle separately, each keeping the larger value: a stored 3 with 1 star and a
// game of 2 with 2 stars leave 3 with 2 stars.
TEST(ResultsRulesTest, ALevelRecordNeverLosesItsResultOrStars) {
    const struct {
        const char* what;
        int32_t oldResult;
        uint32_t oldStars;
        int32_t result;
        uint32_t found;
        int32_t newResult;
        uint32_t newStars;
    } cases[] = {
        {"a better game raises both", 2, 1, 4, 3, 4, 3},
        {"a worse replay keeps both", 4, 3, 1, 0, 4, 3},
        {"more stars with a worse medal", 3, 1, 2, 2, 3, 2},
        {"first game of an opened level", 1, 0, 2, 1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Solitaire::Profil::Level level;
        level.result = c.oldResult;
        level.bestStarsFound = c.oldStars;
        // The offset keeps the running count away from every expected value, so the last check
        // passes only if settling overwrites it: 3 old stars start at 8 and must end at 3.
        level.starsFound = c.oldStars + 5;  // counted up during the game
        Solitaire::settleLevelRecord(level, c.result, c.found);
        EXPECT_EQ(level.result, c.newResult);
        EXPECT_EQ(level.bestStarsFound, c.newStars);
        EXPECT_EQ(level.starsFound, c.newStars) << "the running count follows the stored one";
    }
}

// -2.5 x 3 is -7.5 and gives -7, where rounding down would give -8. A count of 4000000000 takes
// the product far outside int32_t, so the result stops at the nearest limit.
TEST(ResultsRulesTest, UndoPenaltyTruncatesTowardZeroAndStaysInRange) {
    const struct {
        float each;
        uint32_t count;
        int32_t total;
    } cases[] = {
        {-100.0f, 3, -300},
        {-100.0f, 0, 0},
        {-2.5f, 3, -7},
        {2.5f, 3, 7},
        {-100.0f, 4000000000u, INT32_MIN},
        {100.0f, 4000000000u, INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Solitaire::undoPenaltyTotal(c.each, c.count), c.total) << c.each << " x " << c.count;
    }
}

// The line of earned points and the time's points adds up to the total the
// count-up shows, whichever way the parts round.
TEST(ResultsRulesTest, TheTimesShareOfThePointsAddsUpToTheShownTotal) {
    // In the rows without NaN, the taken part is the truncated total minus the shown earned part,
    // not the rounded penalty: 8655 - 8840 gives -185.
    struct Case {
        float plus, minus;
        double earned, taken;
    };
    const Case cases[] = {
        {8840.0f, -184.25f, 8840.0, -185.0},  // 8655.75 shows 8655; -184.25 alone would read -184
        {1000.0f, -8.75f, 1000.0, -9.0},      // 991.25 shows 991
        {110.0001f, -0.25f, 110.0, -1.0},     // 109.75 shows 109
        {0.0f, -8.75f, 0.0, -8.0},            // a total below 0 is truncated toward zero
        {1234.5f, 0.0f, 1234.0, 0.0},         // the table rounds a half to even
        {0.0f, std::nanf(""), 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const Solitaire::ShownScoreParts parts = Solitaire::shownScoreParts(c.plus, c.minus);
        EXPECT_EQ(parts.earned, c.earned) << c.plus << " " << c.minus;
        EXPECT_EQ(parts.taken, c.taken) << c.plus << " " << c.minus;
        // NaN is not equal to itself, so this skips the NaN row, whose cast to int32_t would be
        // undefined. That row still has to show 0 for both parts.
        if (c.minus == c.minus) {
            EXPECT_EQ(parts.earned + parts.taken, static_cast<int32_t>(c.plus + c.minus));
        }
    }
}

TEST(ResultsRulesTest, ChapterStarsAddUpTheStoredCounts) {
    Solitaire::Profil::Kapitel kapitel;
    EXPECT_EQ(Solitaire::chapterStoredStars(kapitel), 0u);
    for (uint32_t stars : {2u, 0u, 3u}) {
        Solitaire::Profil::Level level;
        level.bestStarsFound = stars;
        // A running count unlike the stored one shows which field is summed: the stored counts
        // give 2 + 0 + 3 = 5, the running ones would give 27.
        level.starsFound = 9;
        kapitel.levels.push_back(level);
    }
    EXPECT_EQ(Solitaire::chapterStoredStars(kapitel), 5u);
}

// Fractions of a second are dropped, negative time reads as zero, and hours run on past a day:
// 90061 is 25 x 3600 + 60 + 1. The 1e12 row stops at the largest uint32_t, 4294967295 seconds,
// which is 1193046 hours, 28 minutes and 15 seconds.
TEST(ResultsRulesTest, PlayTimeSplitsIntoHoursMinutesAndSeconds) {
    const struct {
        double seconds;
        uint32_t h, m, s;
    } cases[] = {
        {0.0, 0, 0, 0},      {59.99, 0, 0, 59}, {3599.5, 0, 59, 59},     {3600.0, 1, 0, 0},
        {90061.0, 25, 1, 1}, {-5.0, 0, 0, 0},   {1e12, 1193046, 28, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const Solitaire::HoursMinutesSeconds split = Solitaire::splitPlayTime(c.seconds);
        EXPECT_EQ(split.hours, c.h);
        EXPECT_EQ(split.minutes, c.m);
        EXPECT_EQ(split.seconds, c.s);
    }
}

}  // namespace
