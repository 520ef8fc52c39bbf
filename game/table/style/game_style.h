#pragma once
// A game style: the scoring rules of the card table, the live score
// multiplier and combo counters, and the names of the cues the table plays.
// The style manager owns the styles read from GAMESTYLE nodes; one is
// current, and the card manager reads its values directly.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

// Index of a cue in GameStyle::soundCues.
enum GameStyleSound : uint32_t {
    SOUND_ERROR_MOVE = 0,
    SOUND_MOVE_START,
    SOUND_MOVE,
    SOUND_WIN,
    SOUND_END,
    SOUND_UNDO,
    SOUND_TIPP,
    SOUND_MIX,
    SOUND_TO_ZIEL,
    SOUND_LOSE,
    SOUND_BRONZE,
    SOUND_SILBER,
    SOUND_GOLD,
    SOUND_PERFEKT,
    SOUND_COMBO_START,
    SOUND_COMBO_END,
    SOUND_COMBO,
    SOUND_BONI_SHUFFLE,
    SOUND_BONI_MAKE_VISIBLE,
    SOUND_BONI_REMOVE,
    SOUND_EXTRACARD,
    SOUND_UNLOCKED,
    SOUND_UNLOCKED1,
    SOUND_UNLOCKED2,
    SOUND_UNLOCKED3,
    SOUND_UNLOCKED4,
    SOUND_WILDCARD_FOUND,
    SOUND_JOKER_FOUND,
    SOUND_KARTEN_FLY_START,
    SOUND_FREE_UNDO,  // no key: stays empty
    SOUND_UNKEYED,
    SOUND_UNKEYED1,
    SOUND_UNKEYED2,
    SOUND_UNKEYED3,
    SOUND_UNKEYED4,
    SOUND_COUNT
};

// The key of a cue in the SOUNDS node and its cue name when the key is
// absent; both empty for SOUND_FREE_UNDO and outside the table.
std::wstring gameStyleSoundKey(uint32_t sound);
std::wstring gameStyleSoundDefault(uint32_t sound);

class GameStyle : public Orvo::NamedObject {
public:
    // Named after the node's NAME; defaults, then the node's values.
    explicit GameStyle(Orvo::XMLNode& node);
    // The defaults only (the style manager's built-in "DEFAULT").
    explicit GameStyle(const std::wstring& name);
    GameStyle(const GameStyle&) = delete;
    GameStyle& operator=(const GameStyle&) = delete;
    ~GameStyle() override;

    // Every value and cue name to its default, the counters to 0, the start
    // positions emptied.
    void setDefaults();
    // Replaces the values the node names (the name stays as constructed);
    // STARTPOSITION nodes are appended.
    void readConfig(Orvo::XMLNode& node) override;
    // Game styles are never written.
    void writeConfig(Orvo::XMLNode& node) override;

    // 1 below MIN_MULTIPLIERS_FOR_BONUS steps, else 1 + MULTIPLIER_BONUS for
    // each step up to MAX_MULTIPLIERS_FOR_BONUS.
    float getMultiplier() const;
    // One multiplier step, which also lengthens the combo unless it is a
    // bonus step of its own (the win's), not a card laid on a goal pile.
    void increaseMultiplier(bool comboStep = true);
    // Back to no steps and no combo; the combo only ends with a signal when
    // the multiplier had actually risen.
    void resetMultiplier();
    uint32_t getCombo() const { return combo; }
    uint32_t getMaxCombo() const { return maxCombo; }
    uint32_t getMultiplierCount() const { return multiplierCount; }

    // UNDO_PENALTY; with AUTO_MULTIPLIER and reset also resets the multiplier.
    float takeUndoPenalty(const bool& reset);
    // WRONG_DBL_PENALTY; with AUTO_MULTIPLIER also resets the multiplier.
    float takeWrongDoubleClickPenalty();
    float getWrongDblClickPenalty() const { return wrongDoubleClickPenalty; }
    uint32_t getWildcardPrice() const { return wildcardPrice; }
    uint32_t getJokerPrice() const { return jokerPrice; }
    const std::wstring& getSound(uint32_t sound) const;

    sigslot::signal1<const float&> multiplierRaised;
    sigslot::signal1<const float&> multiplierReset;
    sigslot::signal2<const float&, const float&> multiplierChanged;  // old, new
    sigslot::signal1<const uint32_t&> comboEnded;
    sigslot::signal1<const uint32_t&> comboChanged;
    sigslot::signal1<const uint32_t&> maxComboChanged;
    sigslot::signal0<> multiplierStepped;

    std::array<std::wstring, SOUND_COUNT> soundCues;
    // POSITION_REL of the STARTPOSITION nodes; the deal asks only whether
    // there are any.
    std::vector<std::array<float, 4>> startPositions;

    float undoPenalty = -100.0f;             // UNDO_PENALTY
    float wrongDoubleClickPenalty = -50.0f;  // WRONG_DBL_PENALTY
    float moveOnGoal = 100.0f;               // MOVE_ON_ZIEL
    float moveFromGoalPenalty = -150.0f;     // MOVE_FROM_ZIEL_PENALTY
    float win = 500.0f;                      // WIN
    float shufflePenalty = -500.0f;          // MISCHEN_PENALTY
    float hintPenalty = -100.0f;             // TIPP_PENALTY
    bool autoMultiplier = true;              // AUTO_MULTIPLIER
    float multiplierBonus = 0.1f;            // MULTIPLIER_BONUS
    uint32_t multiplierCount = 0;
    uint32_t minMultipliersForBonus = 0;   // MIN_MULTIPLIERS_FOR_BONUS
    uint32_t maxMultipliersForBonus = 10;  // MAX_MULTIPLIERS_FOR_BONUS
    float scoreDownMultiplier = 1.0f;      // SCORE_DOWN_MULTIPLIER
    uint32_t maxWildcards = 4294967295u;   // MAX_WILDCARDS ("-1": no limit)
    uint32_t maxJokers = 4294967295u;      // MAX_JOKERS
    uint32_t combo = 0;
    uint32_t maxCombo = 0;
    uint32_t wildcardPrice = 10000;  // PRICE_WILDCARD
    uint32_t jokerPrice = 25000;     // PRICE_JOKER

private:
    float multiplierAt(uint32_t count) const;
};

}  // namespace Solitaire
