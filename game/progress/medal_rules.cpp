/*
 * Rates finished games and chapters by comparing counts and values with thresholds, without
 * keeping any state of its own. A game's values go through calcMedal, which yields a level result;
 * those results, stored in level records, are what calcKapitelMedal tallies into a chapter medal.
 * calcKapitelMissing starts from that chapter medal, repeats the tally over all the levels and
 * turns it into the shortfall for a target. Both chapter functions share medalCountLevel, so a
 * better medal also counts towards the lesser ones in each of them.
 */
#include "game/progress/medal_rules.h"

#include <algorithm>
#include <cmath>

#include "game/table/stats/statistik.h"

namespace Solitaire::medals {

namespace {

// One entry off its default is enough, so a list that sets a goal for the gold tier alone still
// counts as set.
template <class T, class Default>
bool medalListDiffers(const std::array<T, 3>& list, Default value) {
    for (T item : list) {
        // A NaN compares unequal to everything, so it counts as set.
        if (!(item == static_cast<T>(value))) return true;
    }
    return false;
}

struct MedalCounts {
    uint32_t gold = 0;
    uint32_t silver = 0;
    uint32_t bronze = 0;
    uint32_t stars = 0;
};

// Counts one level's result; false for 0 and 1 (no medal).
bool medalCountLevel(int32_t result, MedalCounts& counts) {
    switch (result) {
    case RESULT_LOCKED:
    case RESULT_OPEN: return false;
    case RESULT_BRONZE: ++counts.bronze; break;
    case RESULT_SILVER:
        ++counts.silver;
        ++counts.bronze;
        break;
    case RESULT_GOLD:
    case RESULT_WON:
        ++counts.gold;
        ++counts.silver;
        ++counts.bronze;
        break;
    default: break;  // unknown codes are not counted and do not stop the walk
    }
    return true;
}

// The unsigned subtraction wraps when have is larger, and the cast turns that into a negative
// number: threshold 3 with have 5 gives -2, hence 0 missing.
uint32_t medalMissingOf(uint32_t threshold, uint32_t have) {
    const auto diff = static_cast<int32_t>(threshold - have);
    return diff > 0 ? static_cast<uint32_t>(diff) : 0u;
}

}  // namespace

GoalKinds getGoalKinds(const LevelGoals& goals) {
    GoalKinds kinds;
    kinds.punkte = medalListDiffers(goals.punkte, 0.0f);
    kinds.time = medalListDiffers(goals.time, NO_TIME_LIMIT);
    kinds.extraCards = medalListDiffers(goals.extraCards, 0u);
    kinds.restCards = medalListDiffers(goals.restCards, NO_REST_LIMIT);
    kinds.combo = medalListDiffers(goals.combo, 0u);
    return kinds;
}

int32_t calcMedal(const LevelGoals& goals, const LevelOutcome& outcome) {
    // The order matches the goal lists, strictest tier first, so the loop can stop at the first
    // tier reached.
    static constexpr int32_t tierResult[3] = {RESULT_GOLD, RESULT_SILVER, RESULT_BRONZE};
    for (size_t i = 0; i < 3; ++i) {
        // Written so that a NaN score or ratio fails.
        const bool reached = outcome.score >= goals.punkte[i] && goals.time[i] > outcome.time &&
                             outcome.starsFound >= goals.extraCards[i] && outcome.cardsLeft <= goals.restCards[i] &&
                             outcome.ratio >= goals.verh[i] && outcome.maxCombo >= goals.combo[i];
        if (reached) return tierResult[i];
    }
    return RESULT_OPEN;
}

int32_t calcMedal(const LevelGoals& goals, float score, float time, uint32_t starsFound, uint32_t cardsLeft,
                  float ratio, const Statistik* gameStatistik) {
    LevelOutcome outcome;
    outcome.score = score;
    outcome.time = time;
    outcome.starsFound = starsFound;
    outcome.cardsLeft = cardsLeft;
    outcome.ratio = ratio;
    // Without statistics the combo is 0, which still meets a combo goal of 0 but fails a higher
    // one.
    outcome.maxCombo = gameStatistik ? gameStatistik->maxCombo : 0u;
    return calcMedal(goals, outcome);
}

int32_t calcKapitelMedal(int32_t kapitelResult, const LevelRecord* levels, size_t count,
                         const KapitelThresholds& thresholds) {
    const int32_t flag = kapitelResult != RESULT_LOCKED ? 1 : 0;
    MedalCounts counts;
    for (size_t i = 0; i < count; ++i) {
        // A single level without a medal ends the rating, whatever the other levels earned.
        if (!medalCountLevel(levels[i].result, counts)) return flag;
        counts.stars += levels[i].starsFound;
    }
    int32_t m = RESULT_GOLD;
    // Each call can only lower m, so the worst of the four kinds decides. With gold thresholds {5,
    // 2, 0} and 3 gold levels, 5 > 3 lowers m to silver, while 2 and 0 are met and leave it there.
    const auto lower = [&m, flag](const std::array<uint32_t, 3>& threshold, uint32_t have) {
        if (threshold[0] > have) m = std::min(m, RESULT_SILVER);
        if (threshold[1] > have) m = std::min(m, RESULT_BRONZE);
        if (threshold[2] > have) m = std::min(m, flag);
    };
    lower(thresholds.gold, counts.gold);
    lower(thresholds.silver, counts.silver);
    lower(thresholds.bronze, counts.bronze);
    lower(thresholds.extraCards, counts.stars);
    return m;
}

int32_t calcKapitelMissing(int32_t kapitelResult, const LevelRecord* levels, size_t count,
                           const KapitelThresholds& thresholds, KapitelMissing& missing, bool useBestStars) {
    const int32_t current = calcKapitelMedal(kapitelResult, levels, count, thresholds);
    MedalCounts counts;
    for (size_t i = 0; i < count; ++i) {
        // The return value is ignored on purpose of the tally: levels without a medal add nothing,
        // but the walk goes on and their stars still count.
        medalCountLevel(levels[i].result, counts);
        counts.stars += useBestStars ? levels[i].bestStarsFound : levels[i].starsFound;
    }
    missing.goldLevels = counts.gold;
    missing.silverLevels = counts.silver;
    missing.bronzeLevels = counts.bronze;
    missing.starsFound = counts.stars;
    missing.starTotal = thresholds.starTotal;

    if (current >= missing.target) return 2;
    if (missing.target < RESULT_BRONZE) return 1;
    // Callers ask for 2, 3 or 4; a higher target asks for gold.
    const size_t k = missing.target >= RESULT_GOLD ? 0 : (missing.target == RESULT_SILVER ? 1 : 2);
    missing.goldMissing = medalMissingOf(thresholds.gold[k], counts.gold);
    missing.silverMissing = medalMissingOf(thresholds.silver[k], counts.silver);
    missing.bronzeMissing = medalMissingOf(thresholds.bronze[k], counts.bronze);
    missing.starsMissing = medalMissingOf(thresholds.extraCards[k], counts.stars);
    // Levels raised to gold count as silver too, and those raised to gold or
    // silver count as bronze.
    missing.silverMissing -= std::min(missing.goldMissing, missing.silverMissing);
    // silverMissing is already reduced here, so no level is subtracted twice. Missing 2 gold, 3
    // silver and 4 bronze becomes 2, then 3 - 2 = 1, then 4 - (2 + 1) = 1.
    missing.bronzeMissing -= std::min(missing.goldMissing + missing.silverMissing, missing.bronzeMissing);
    return 0;
}

}  // namespace Solitaire::medals
