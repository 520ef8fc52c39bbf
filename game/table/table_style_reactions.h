#pragma once
// How the card table follows the appearance settings and the current game
// style: a new game style is followed, a new card set makes the table lay
// out again, a new card-back number reaches the cards while the style asks
// for it, and the game style's multiplier and combo signals become cues,
// particles at the score displays and statistics counters.
#include <cstdint>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "game/table/style/table_reaction_hooks.h"
#include "platform/math/vector.h"

namespace Solitaire {

class GameStyle;
class Karte;
class KartenObjekt;
class Kartenmanager;
class Kartenset;
class Kartenstapel;
enum class KartensetEmitter : uint32_t;

class TableStyleReactions : public sigslot::has_slots<> {
public:
    // Off-screen until the application places them at its labels.
    static constexpr platform::math::Vector2 UNPLACED{-1000.0f, -1000.0f};

    // Connects to the style manager's card-set and card-back signals and
    // collects the star cards that piles report free; the card manager
    // hands over the game styles it adopts (follow).
    explicit TableStyleReactions(Kartenmanager& manager);
    ~TableStyleReactions() override;
    TableStyleReactions(const TableStyleReactions&) = delete;
    TableStyleReactions& operator=(const TableStyleReactions&) = delete;

    // Leaves the old game style's six signals, holds the new one (null:
    // none) and connects to its signals.
    void follow(GameStyle* style);
    GameStyle* getGameStyle() const { return gameStyle_.get(); }

    // Style manager slots.
    void onKartensetChanged(Kartenset* kartenset);
    void onCardBackChanged(int32_t number);

    // A free star card (suit EXTRA; other cards are left alone) leaves the
    // pile, waits a second, then flies to the star-card display point while
    // it fades, turns and grows; it is counted, announced by the card
    // manager's extraCardFreed and heard as the game style's EXTRACARD cue.
    void collectExtraCard(Kartenstapel& pile, Karte& card);

    // Game style slots.
    void onMultiplierRaised(const float& multiplier);
    void onMultiplierReset(const float& multiplier);
    void onComboStep(const uint32_t& length);
    void onComboEnded(const uint32_t& length);
    void onComboRecord(const uint32_t& length);
    void onComboCounted();

    TableReactionHooks hooks;
    // Display points at which score, multiplier, combo and star-card
    // particles start.
    platform::math::Vector2 scorePoint = UNPLACED;
    platform::math::Vector2 multiplierPoint = UNPLACED;
    platform::math::Vector2 comboPoint = UNPLACED;
    platform::math::Vector2 starCardPoint = UNPLACED;

private:
    // The current card set's emitter of that kind on a path that starts and
    // ends at the point.
    void spawnAt(KartensetEmitter emitter, const platform::math::Vector2& point);
    void playGameStyleCue(uint32_t sound);
    bool gameRuns() const;

    Kartenmanager& manager_;
    Orvo::Ref<GameStyle> gameStyle_;
};

}  // namespace Solitaire
