/*
 * Turns the outcome of a finished game into what the closing screens show and what the profile
 * keeps. The functions share no state and can be called in any order; settleLevelRecord alone
 * writes, into the record it is given. Where a floating value becomes an integer, the range is
 * checked before the cast, because casting a value out of range is undefined.
 */
#include "game/app/results_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Solitaire {

EvaluationButtonGoals evaluationButtonGoals(bool freeGame, bool storyMode, bool nextLevelAvailable) {
    if (freeGame) return {L"AN_C", L"AUS", L"AUS"};
    // Free play has returned above, so it wins when both flags are set. A story game without a
    // next level falls through to the last line.
    if (storyMode && nextLevelAvailable) return {L"AUS", L"AN", L"AN"};
    return {L"AN", L"AUS", L"AN"};
}

const wchar_t* resultMedalGoal(int32_t result, bool neutralFromZero) {
    switch (result) {
    case 0: return neutralFromZero ? L"NEUTRAL" : nullptr;
    case 1: return L"NEUTRAL";
    case 2: return L"BRONZE";
    case 3: return L"SILBER";
    case 4:
    case 5: return L"GOLD";
    default: return nullptr;
    }
}

const wchar_t* chapterFlagGoal(int32_t state) {
    switch (state) {
    case 0: return L"AUS";
    case 1: return L"UNLOCKED";
    case 2: return L"BRONZE";
    case 3: return L"SILBER";
    case 4: return L"GOLD";
    default: return nullptr;
    }
}

HoursMinutesSeconds splitPlayTime(double seconds) {
    // Negative or unreadable times count as none; beyond the counter's range
    // the largest value stands.
    uint32_t s = 0;
    // Not-a-number fails both comparisons and leaves 0. A time of 3725.9 is cut to 3725 and split
    // into 1 hour, 2 minutes and 5 seconds.
    if (seconds >= 4294967295.0) {
        s = 4294967295u;
    } else if (seconds > 0.0) {
        s = static_cast<uint32_t>(seconds);
    }
    return {s / 3600u, (s / 60u) % 60u, s % 60u};
}

MissedGoals missedBronzeGoals(const std::array<float, 3>& punkte, const std::array<uint32_t, 3>& combo,
                              const std::array<uint32_t, 3>& extraCards, float points, uint32_t maxCombo,
                              uint32_t extraCardsFound) {
    MissedGoals missed;
    // A value equal to the bronze threshold counts as reached: 500 points against 500 miss
    // nothing.
    missed.points = punkte[2] > points;
    missed.extraCards = extraCardsFound < extraCards[2];
    missed.combo = maxCombo < combo[2];
    return missed;
}

void settleLevelRecord(Profil::Level& level, int32_t result, uint32_t extraCardsFound) {
    level.result = std::max(level.result, result);
    const uint32_t stars = std::max(level.bestStarsFound, extraCardsFound);
    level.bestStarsFound = stars;
    level.starsFound = stars;
}

int32_t undoPenaltyTotal(float each, uint32_t count) {
    const double total = static_cast<double>(each) * static_cast<double>(count);
    if (!(total == total)) return 0;
    if (total <= -2147483648.0) return INT32_MIN;
    if (total >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(total);
}

ShownScoreParts shownScoreParts(float scorePlus, float scoreMinus) {
    // Broken values count as none, as the shown numbers never can be.
    const auto shownInt = [](double value) {
        if (!(value == value)) return 0.0;
        return std::clamp(std::trunc(value), -2147483648.0, 2147483647.0);
    };
    const double earned = shownInt(std::nearbyint(static_cast<double>(scorePlus)));
    // With 100.6 earned and -20.3 for the time, earned is 101, the total is 80 and the rest is
    // -21.
    const double total = shownInt(static_cast<double>(scorePlus + scoreMinus));
    return {earned, total - earned};
}

uint32_t chapterStoredStars(const Profil::Kapitel& kapitel) {
    uint32_t sum = 0;
    for (const Profil::Level& level : kapitel.levels) sum += level.bestStarsFound;
    return sum;
}

double mouseTravelMetres(uint32_t pixels) {
    constexpr double metresPerPixel = 0.0254 / 96.0;
    return static_cast<double>(pixels) * metresPerPixel;
}

}  // namespace Solitaire
