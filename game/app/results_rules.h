#pragma once
// The small rules behind the end of a game: which goals the evaluation's
// buttons, medal window and the chapter flags get, the settlement of a
// campaign level in the profile, the goals a level missed, and the time of
// the statistics split into hours, minutes and seconds.
#include <array>
#include <cstdint>

#include "game/progress/profil.h"

namespace Solitaire {

// Goals of "A_BACK", "A_NEXT" and "A_RESTART" after a game.
struct EvaluationButtonGoals {
    const wchar_t* back = L"AN";
    const wchar_t* next = L"AUS";
    const wchar_t* restart = L"AN";
};
EvaluationButtonGoals evaluationButtonGoals(bool freeGame, bool storyMode, bool nextLevelAvailable);

// The medal window's goal for a result: "NEUTRAL" for 0 and 1 (only 1 when
// neutralFromZero is false: a chapter record of 0 is locked), "BRONZE" 2,
// "SILBER" 3, "GOLD" 4 and 5; null for any other value (left unchanged).
const wchar_t* resultMedalGoal(int32_t result, bool neutralFromZero);

// A chapter flag's goal for its state: 0 "AUS", 1 "UNLOCKED", 2 "BRONZE",
// 3 "SILBER", 4 "GOLD"; null for any other state.
const wchar_t* chapterFlagGoal(int32_t state);

// Seconds truncated to whole seconds, split.
struct HoursMinutesSeconds {
    uint32_t hours = 0;
    uint32_t minutes = 0;
    uint32_t seconds = 0;
};
HoursMinutesSeconds splitPlayTime(double seconds);

// The mouse travel a statistics set counts (MOUSE_KM: whole pixels of the
// pointer's movement) as a length in metres, with pixels of a 96-dpi screen.
double mouseTravelMetres(uint32_t pixels);

// The bronze goals a campaign level finished without a medal missed.
// Goals are in the catalogue's order: gold, silver, bronze.
struct MissedGoals {
    bool points = false;
    bool combo = false;
    bool extraCards = false;
};
MissedGoals missedBronzeGoals(const std::array<float, 3>& punkte, const std::array<uint32_t, 3>& combo,
                              const std::array<uint32_t, 3>& extraCards, float points, uint32_t maxCombo,
                              uint32_t extraCardsFound);

// A finished level in the profile: its result and star counts never go
// down; the current star count follows the stored one.
void settleLevelRecord(Profil::Level& level, int32_t result, uint32_t extraCardsFound);

// The penalty of count undos at each points apiece, truncated toward zero;
// beyond the range of the shown number the nearest end stands.
int32_t undoPenaltyTotal(float each, uint32_t count);

// The evaluation's line of the points a game earned and the points its
// time took, as it shows them: the earned points rounded as the table shows
// them, and the time's share as the rest down to the total that the points
// count-up shows (truncated toward zero), so that the line adds up to it.
struct ShownScoreParts {
    double earned = 0.0;
    double taken = 0.0;
};
ShownScoreParts shownScoreParts(float scorePlus, float scoreMinus);

// Stored stars found over all levels of the chapter.
uint32_t chapterStoredStars(const Profil::Kapitel& kapitel);

}  // namespace Solitaire
