#pragma once
// The best games of each variant, at most five after an addition, best
// first; among equal scores the older entry first. The lists of every
// variant are kept in the HIGHSCORES node of the profile file, together with
// the player's own appearance choices that a catalogue override replaced.
//
// The catalogue owns the lists (one per variant); the functions here work on
// a plain view of its variants (VariantProgressSlot) so that they need not
// know the catalogue classes.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "game/table/stats/statistik.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

class HighscoreEintrag : public Orvo::NamedObject {
public:
    // Reads a HIGHSCORE node. Missing DATE items keep the local time of
    // reading; a missing SCORE reads as 0.
    explicit HighscoreEintrag(Orvo::XMLNode& node);
    // A new entry dated now; takes a reference to statistik (may be null). A
    // name the profile file cannot keep is made acceptable.
    HighscoreEintrag(const std::wstring& playerName, float score, const std::wstring& gameName, Statistik* statistik);
    ~HighscoreEintrag() override;

    // NAME, GAME_NAME, SCORE (exact), DATE "hour minute day month year",
    // then the STATISTIK child when there are statistics.
    void writeConfig(Orvo::XMLNode& node) override;

    float getScore() const { return score_; }
    uint32_t getDay() const { return day_; }
    uint32_t getMonth() const { return month_; }
    uint32_t getYear() const { return year_; }
    uint32_t getHour() const { return hour_; }
    uint32_t getMinute() const { return minute_; }
    Statistik* getStatistik() const { return statistik_.get(); }
    const std::wstring& getGameName() const { return gameName_; }

    // Tests: the local time new entries take (empty: the computer's clock).
    static void setClock(std::function<std::tm()> clock);

private:
    void setDateNow();

    float score_ = 0.0f;
    uint32_t day_ = 1;
    uint32_t month_ = 1;
    uint32_t year_ = 1970;
    uint32_t hour_ = 0;
    uint32_t minute_ = 0;
    Orvo::Ref<Statistik> statistik_;
    std::wstring gameName_;
};

using HighscoreList = std::vector<Orvo::Ref<HighscoreEintrag>>;

inline constexpr std::size_t HIGHSCORE_LIST_LIMIT = 5;

// True when a scored more than b: the order of the lists.
bool compareHighscores(const HighscoreEintrag* a, const HighscoreEintrag* b);
// Stable: equal scores keep their order.
void sortHighscores(HighscoreList& list);
// Appends, sorts and cuts the list to HIGHSCORE_LIST_LIMIT entries; an entry
// that does not make it is dropped at once.
void addHighscore(HighscoreList& list, Orvo::Ref<HighscoreEintrag> entry);

// The entry of the game that just ended: the active profile's name, the
// card table's score (minus plus plus part) and game number, and the game's
// statistics, shared so that the counters endGame adds show in the entry.
// Null, with a log line, while no profile is active.
Orvo::Ref<HighscoreEintrag> makeFinishedGameHighscore(Statistik* gameStatistik);

// One variant of the catalogue as the profile data sees it: its three names
// and the places where it keeps the player's data. A null place is skipped.
struct VariantProgressSlot {
    std::wstring categorie;
    std::wstring game;
    std::wstring variant;
    HighscoreList* highscores = nullptr;
    Orvo::XMLNode* savedGame = nullptr;
    Orvo::Ref<Statistik>* variantStatistik = nullptr;
};
// Every variant in catalogue order (categories, their games, their variants).
using VariantProgressSlots = std::vector<VariantProgressSlot>;

// The first slot of those three names, else null.
VariantProgressSlot* findVariantSlot(VariantProgressSlots& slots, const std::wstring& categorie,
                                     const std::wstring& game, const std::wstring& variant);
// The slot named by a stored node's CAT_NAME, GAME_NAME and VAR_NAME; null
// when one is missing or no slot has those names.
VariantProgressSlot* findVariantSlotOf(const Orvo::XMLNode& node, VariantProgressSlots& slots);

// The player's own appearance values held while an override is in force;
// each is written (and read) only while present.
struct SavedAppearance {
    std::optional<std::wstring> background;  // SAVED_BG
    std::optional<std::wstring> kartenset;   // SAVED_KS
    std::optional<std::wstring> gameStyle;   // SAVED_GS
    std::optional<float> scale;              // SAVED_S
    std::optional<float> styleParam;         // SAVED_SP
};

// Reads a HIGHSCORES node: the saved appearance values into saved (the
// catalogue selects them, in the order background, game style, card set,
// scale, style parameter), then every variant's list emptied and refilled
// from the VARIANT_HIGHSCORES children, sorted, without the five-entry cut.
// Children naming a variant the catalogue lacks are dropped.
void readHighscores(Orvo::XMLNode& node, VariantProgressSlots& slots, SavedAppearance& saved);
// Fills an empty HIGHSCORES node: the held appearance values, then one
// VARIANT_HIGHSCORES per variant with a list that is not empty.
void writeHighscores(Orvo::XMLNode& node, const VariantProgressSlots& slots, const SavedAppearance& saved);

}  // namespace Solitaire
