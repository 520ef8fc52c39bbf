// The catalogue's medal members: they hand the goal lists and thresholds
// to the medal rules.
#include "game/progress/catalogue/sol_catalogue.h"

namespace Solitaire {

// Builds a fresh copy on each call, so changing the result does not touch the variant. A list
// whose key was absent carries its default: 0 where a goal is a minimum, the type's largest value
// for time and cards left.
medals::LevelGoals SolVariant::getLevelGoals() const {
    medals::LevelGoals goals;
    goals.punkte = punkte;
    goals.time = time;
    goals.extraCards = extraCards;
    goals.restCards = restCards;
    goals.verh = verh;
    goals.combo = combo;
    return goals;
}

medals::GoalKinds SolVariant::getGoalKinds() const { return medals::getGoalKinds(getLevelGoals()); }

// The goals to beat come from the variant and the results from the caller; nothing is stored here.
int32_t SolVariant::calcMedal(float score, float timePlayed, uint32_t starsFound, uint32_t cardsLeft, float ratio,
                              const Statistik* gameStatistik) const {
    return medals::calcMedal(getLevelGoals(), score, timePlayed, starsFound, cardsLeft, ratio, gameStatistik);
}

// starTotal is 0 here unless the game node had EXTRA_CARDS.
medals::KapitelThresholds SolSolitaire::getKapitelThresholds() const {
    medals::KapitelThresholds thresholds;
    thresholds.gold = gold;
    thresholds.silver = silver;
    thresholds.bronze = bronze;
    thresholds.extraCards = extraCards;
    thresholds.starTotal = starTotal;
    return thresholds;
}

int32_t SolSolitaire::calcKapitelMedal(const Profil::Kapitel& kapitel) const {
    return medals::calcKapitelMedal(kapitel, getKapitelThresholds());
}

// Uses the same thresholds as calcKapitelMedal, so the medal and what is missing for it are judged
// alike.
int32_t SolSolitaire::calcKapitelMissing(const Profil::Kapitel& kapitel, medals::KapitelMissing& missing,
                                         bool useBestStars) const {
    return medals::calcKapitelMissing(kapitel, getKapitelThresholds(), missing, useBestStars);
}

}  // namespace Solitaire
