#pragma once
// Medal rules of the campaign: which goals a level sets, the medal a
// finished level earns, the medal of a chapter from the medals and stars of
// its levels, and what a chapter still lacks for a target medal. Pure
// functions over the goal lists of a variant and the thresholds of a game;
// the catalogue's variant and game hand their lists in, the profile's
// chapter record is read as it stands.
//
// Result codes, shared with the profile's chapter and level records:
// 0 locked, 1 open without medal, 2 bronze, 3 silver, 4 gold, 5 a won level
// that counts as gold.
#include <array>
#include <cstdint>
#include <cstddef>
#include <limits>
#include <vector>

namespace Solitaire {

class Statistik;

namespace medals {

constexpr int32_t RESULT_LOCKED = 0;
constexpr int32_t RESULT_OPEN = 1;
constexpr int32_t RESULT_BRONZE = 2;
constexpr int32_t RESULT_SILVER = 3;
constexpr int32_t RESULT_GOLD = 4;
constexpr int32_t RESULT_WON = 5;

constexpr float NO_TIME_LIMIT = std::numeric_limits<float>::max();
constexpr uint32_t NO_REST_LIMIT = std::numeric_limits<uint32_t>::max();

// The goal lists of a variant, each ordered gold, silver, bronze. The
// defaults set no goal.
struct LevelGoals {
    std::array<float, 3> punkte{0.0f, 0.0f, 0.0f};                                   // score at least
    std::array<float, 3> time{NO_TIME_LIMIT, NO_TIME_LIMIT, NO_TIME_LIMIT};          // seconds, strictly less
    std::array<uint32_t, 3> extraCards{0, 0, 0};                                     // stars found at least
    std::array<uint32_t, 3> restCards{NO_REST_LIMIT, NO_REST_LIMIT, NO_REST_LIMIT};  // cards left at most
    std::array<float, 3> verh{0.0f, 0.0f, 0.0f};                                     // ratio at least
    std::array<uint32_t, 3> combo{0, 0, 0};                                          // longest combo at least
};

// Which goal kinds a variant sets (VERH is not reported).
struct GoalKinds {
    bool punkte = false;
    bool time = false;
    bool extraCards = false;
    bool restCards = false;
    bool combo = false;
};

// The values of the game just finished.
struct LevelOutcome {
    float score = 0.0f;
    float time = 0.0f;  // seconds played
    uint32_t starsFound = 0;
    uint32_t cardsLeft = 0;  // cards outside the goal piles
    float ratio = 0.0f;
    uint32_t maxCombo = 0;  // the game statistics' MAX_COMBO
};

// The thresholds of a game, each ordered (gold chapter, silver chapter,
// bronze chapter), and the stars the game offers.
struct KapitelThresholds {
    std::array<uint32_t, 3> gold{0, 0, 0};        // gold levels
    std::array<uint32_t, 3> silver{0, 0, 0};      // silver-or-better levels
    std::array<uint32_t, 3> bronze{0, 0, 0};      // bronze-or-better levels
    std::array<uint32_t, 3> extraCards{0, 0, 0};  // stars found in the chapter
    uint32_t starTotal = 0;
};

// In and out record of calcKapitelMissing.
struct KapitelMissing {
    int32_t target = RESULT_GOLD;  // in: 2, 3 or 4
    uint32_t goldMissing = 0;
    uint32_t silverMissing = 0;
    uint32_t bronzeMissing = 0;
    uint32_t starsMissing = 0;
    uint32_t goldLevels = 0;
    uint32_t silverLevels = 0;  // silver or better
    uint32_t bronzeLevels = 0;  // bronze or better
    uint32_t starsFound = 0;
    uint32_t starTotal = 0;
};

// The parts of a profile level record the chapter rules read.
struct LevelRecord {
    int32_t result = RESULT_LOCKED;
    uint32_t starsFound = 0;
    uint32_t bestStarsFound = 0;
};

GoalKinds getGoalKinds(const LevelGoals& goals);

// 4, 3 or 2 for the first tier whose six goals all hold, else 1. A score or
// ratio that is not a number fails its test.
int32_t calcMedal(const LevelGoals& goals, const LevelOutcome& outcome);
// The same with the game statistics' MAX_COMBO (0 without statistics).
int32_t calcMedal(const LevelGoals& goals, float score, float time, uint32_t starsFound, uint32_t cardsLeft,
                  float ratio, const Statistik* gameStatistik);

// The chapter medal from its record result and its level records; the
// chapter is not rated (its own 0 or 1 comes back) while a level lacks a
// medal.
int32_t calcKapitelMedal(int32_t kapitelResult, const LevelRecord* levels, size_t count,
                         const KapitelThresholds& thresholds);
// 0 filled in, 1 target below 2, 2 target already reached (the counts and
// the star total are filled in, the missing fields left alone). A target
// above 4 is treated as 4.
int32_t calcKapitelMissing(int32_t kapitelResult, const LevelRecord* levels, size_t count,
                           const KapitelThresholds& thresholds, KapitelMissing& missing, bool useBestStars);

// Adapters for a chapter record with `result` and `levels` whose entries
// carry `result`, `starsFound` and `bestStarsFound` (the profile's
// Kapitel and Level).
template <class Kapitel>
std::vector<LevelRecord> levelRecordsOf(const Kapitel& kapitel) {
    std::vector<LevelRecord> out;
    out.reserve(kapitel.levels.size());
    for (const auto& level : kapitel.levels) {
        out.push_back(LevelRecord{level.result, level.starsFound, level.bestStarsFound});
    }
    return out;
}
template <class Kapitel>
int32_t calcKapitelMedal(const Kapitel& kapitel, const KapitelThresholds& thresholds) {
    const std::vector<LevelRecord> levels = levelRecordsOf(kapitel);
    return calcKapitelMedal(kapitel.result, levels.data(), levels.size(), thresholds);
}
template <class Kapitel>
int32_t calcKapitelMissing(const Kapitel& kapitel, const KapitelThresholds& thresholds, KapitelMissing& missing,
                           bool useBestStars) {
    const std::vector<LevelRecord> levels = levelRecordsOf(kapitel);
    return calcKapitelMissing(kapitel.result, levels.data(), levels.size(), thresholds, missing, useBestStars);
}

}  // namespace medals
}  // namespace Solitaire
