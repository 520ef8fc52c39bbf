#pragma once
// One playing card on the table: rank, suit and back design, the face drawn
// from the current card set, and its animated properties (position,
// rotation, scale, alpha, face-up amount, lock and key overlays, the nudge
// and wobble of its mark). Cards know which cards they lie on and which lie
// on them; a linked group moves, lays out and draws in depth order together.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/interpolation.h"
#include "engine/resources/sprites/frect.h"
#include "game/table/cards/card_flight.h"
#include "game/table/cards/karten_objekt.h"
#include "platform/math/vector.h"

namespace Orvo {
class My2DQuad;
class Texture2D;
}  // namespace Orvo

namespace Solitaire {

class Kartenset;
class Kartenstapel;
class SolitaireCamera;
class Style;
struct PickRecord;

// Bits of the animations that wait for the card's animation delay.
enum PendingAnimation : uint32_t {
    PENDING_POSITION = 0x01,
    PENDING_FACEUP = 0x02,
    PENDING_SCALE = 0x04,
    PENDING_LOCKS = 0x08,
    PENDING_KEYS = 0x10,
    PENDING_ROTATION = 0x20,
    PENDING_ALPHA = 0x40,
    PENDING_ALL = 0x7F,
};

inline constexpr int32_t SUIT_EXTRA = 4;

class Karte : public KartenObjekt {
public:
    using Vec2 = platform::math::Vector2;
    using Vec4 = platform::math::Vector4;
    // A linked card and its distance in links from the card asked.
    using LinkedCard = std::pair<Karte*, int32_t>;

    // Takes the style manager's current style and card set and follows
    // their changes.
    Karte(const int32_t& rank, const int32_t& suit, const uint8_t& backDesign, const uint32_t& id);
    ~Karte() override;
    Karte(const Karte&) = delete;
    Karte& operator=(const Karte&) = delete;

    // Animation setters: a delay above 0 postpones the change until the
    // animation delay runs out; speed 0 jumps to the target.
    void setFaceUp(const bool& faceUp, const float& speed, const float& delay);
    void setScale(const float& target, const float& speed, const float& delay);
    void setAlpha(const float& target, const float& speed, const float& delay);
    void setLocks(const Vec4& target, const float& speed, const float& delay);
    void setKeys(const Vec4& target, const float& speed, const float& delay);
    void moveTo(const Vec2& target, const float& speed, const float& delay);
    // Shifts the current position, the running move's start and end and the
    // stored target by delta: the card moves with its pile without animating.
    void shiftPosition(const Vec2& delta);
    // With wrap the angle is brought into (-90, 90] so a card never shows
    // upside down.
    void setRotation(const float& degrees, const float& speed, const float& delay, const bool& wrap);
    // Adds pending bits (-1: all) and sets the delay; when a running delay
    // ends here the pending animations start at once.
    void setAnimationDelay(const float& delay, const int32_t& bits);
    float getAnimationDelay() const { return animationDelay; }
    uint32_t getPendingFlags() const { return pendingFlags; }
    // Hides or shows the card after a delay (at once for 0 or less).
    void setVisible(bool shown, float delay);
    float getVisibleDelay() const { return visibleDelay; }

    // The card's per-frame work. A card whose last step left nothing to
    // carry on (no flight, every animated value arrived or stopped, no mark
    // timing out, no delay or depth hold running) is not stepped again until
    // a change wakes it.
    void update(float dt);
    bool isStepping() const { return stepping; }
    // The card stays where it is: no flight, no move running or waiting
    // for its delay. A finished move has arrived even where its last blend
    // left the position a rounding step beside the target.
    bool isPositionAtRest() const;
    // How many times cards changed so far: woken by any change the step
    // must carry on, linked or unlinked, put into or taken out of a pile's
    // arrangement. While every card rests and this has not moved, the
    // table leaves out its cards' walk and a pile what it looked for among
    // its cards and did not find.
    static uint32_t changeCount() { return changes; }
    static void noteChange() { ++changes; }
    // Starts a flight; the card owns the record from then on.
    void setFlight(std::unique_ptr<CardFlight> flight);
    const CardFlight* getFlight() const { return flight.get(); }

    bool isFaceUp() const;
    bool hasLocks() const;
    // The lock vector a waiting lock change will bring, else the current one.
    Vec4 getLocksShown() const;
    int32_t getFarbe() const { return suit; }
    int32_t getWert() const { return rank; }
    bool isExtra() const { return suit == SUIT_EXTRA; }
    Vec2 getPosition(bool current) const;
    float getRotation(bool current) const;
    float getScale(bool current) const { return current ? scale.value : scale.endValue; }
    float getAlpha(bool current) const { return current ? alpha.value : alpha.endValue; }
    float getFaceUpAmount(bool current) const { return current ? faceUp.value : faceUp.endValue; }
    Vec4 getLocks(bool current) const { return current ? locks.value : locks.endValue; }
    Vec4 getKeys(bool current) const { return current ? keys.value : keys.endValue; }
    Vec2 getOffset(bool current) const { return current ? offset.value : offset.endValue; }
    float getRotationOffset(bool current) const { return current ? rotationOffset.value : rotationOffset.endValue; }
    float getPositionProgress() const { return position.progress; }
    Vec2 getSize() const { return {width, height}; }
    void setSize(float w, float h);

    // The card's rectangle on the table (with a camera, on the screen).
    void getScreenRect(Orvo::FRect& out, SolitaireCamera* camera, bool current) const;
    bool getPickShape(Orvo::My2DQuad& out) override;
    Orvo::Texture2D* getTexture() override;
    float getDepth() override { return depth; }
    // 1.0 for a hit, 0 for none; a rectangle probe gives the squared width
    // of the overlap.
    float hitTest(const PickRecord& probe);

    void addToRenderList(RenderParams& params, RenderList& list) override;
    void draw(RenderParams& params) override;
    // Recomputed once per stamp; held while the depth hold time runs.
    float computeDepth(uint32_t stamp);
    void holdDepth(float seconds) {
        depthHoldTime = seconds;
        wake();
    }

    void setMouseState(int32_t state, float duration) override;
    void startMarkNudge();
    void startMarkWobble();

    // Links: cards this card lies on (covered) and cards lying on it
    // (covering); each link is kept on both cards.
    void addCoveringCard(Karte* card);
    void addCoveredCard(Karte* card);
    void detachLinks();
    void rebuildLinkOffsets();
    const std::vector<Karte*>& getCoveredCards() const { return coveredCards; }
    const std::vector<Karte*>& getCoveringCards() const { return coveringCards; }
    // Mode true walks the whole group in both directions; mode false only
    // straight up and straight down. A budget of -1 is unlimited, 0 turns
    // the direction off.
    void collectLinked(std::vector<LinkedCard>& out, bool mode, int32_t& coveredBudget, int32_t& coveringBudget);
    void getBaseCards(std::vector<LinkedCard>& out);
    void relayoutLinked(float speed);
    void relayoutLinkedSet(float speed, const std::vector<LinkedCard>& set);

    void getTooltipText(std::wstring& out, bool withPile, bool withAccepted, bool withAcceptedToo) override;
    void saveUndo() override;
    // Two cards trade places: this card takes on what belongs to the other's
    // place and the other what belonged to this one's (link offsets,
    // arrangement index, pile, face, key and lock vectors at once, counted
    // goal kind, scale animation). Both tooltips become dirty.
    void swapPlaceState(Karte& other);

    // Saved game: ID, VISIBLE, LOCK and KEY (the end values). Reading turns
    // the card and sets its locks and keys at once; absent keys stay.
    void writeState(Orvo::XMLNode& node) override;
    void readState(Orvo::XMLNode& node) override;
    // Takes the card out of the link graph in both directions, closing no gap.
    void detachAllLinks();

    Kartenstapel* getPile() const { return pile; }
    void setPile(Kartenstapel* newPile);
    const std::wstring& getLastPileName() const { return lastPileName; }
    void setLastPileName(const std::wstring& name) { lastPileName = name; }
    int32_t getStackIndex() const { return stackIndex; }
    void setStackIndex(int32_t index) { stackIndex = index; }
    int32_t getSelectionLevel() const { return selectionLevel; }
    void setSelectionLevel(int32_t level) { selectionLevel = level; }
    bool getIsWildcard() const { return isWildcard; }
    void setIsWildcard(bool on) { isWildcard = on; }
    bool getIsJoker() const { return isJoker; }
    void setIsJoker(bool on) { isJoker = on; }
    // A joker the player laid out waits there for a card to carry; it is
    // collected back to its pile only once it has carried one and lies free
    // again.
    bool isJokerWaiting() const { return jokerWaiting; }
    void setJokerWaiting(bool on) { jokerWaiting = on; }
    bool isMoveable() const { return moveable; }
    void setMoveable(bool on) { moveable = on; }
    int32_t getGoalKind() const { return goalKind; }
    void setGoalKind(int32_t kind) { goalKind = kind; }
    uint8_t getBackDesign() const { return backDesign; }
    void setBackDesign(uint8_t design);

    Kartenset* getKartenset() const { return kartenset; }
    Style* getStyle() const { return style; }
    // Handlers of the style manager's signals.
    void onStyleChanged(Style* newStyle);
    void onKartensetChanged(Kartenset* newSet);

    class KartenUndoData;

protected:
    const Kartenset* highlightKartenset() const override { return kartenset; }

private:
    // The face texture: the joker face for jokers, the EXTRA face of the
    // rank for EXTRA cards, else the face of suit and rank.
    Orvo::Texture2D* faceTexture() const;
    // Width / height of that face; 0 without a card set (the size stands).
    float faceAspect() const;
    void startPosition(const Vec2& target, float speed);
    void startRotation(float target, float speed);
    void startFaceUp(bool target, float speed);
    void startScale(float target, float speed);
    void startAlpha(float target, float speed);
    void startLocks(const Vec4& target, float speed);
    void startKeys(const Vec4& target, float speed);
    // The delay rule shared by every setter; true when the caller starts the
    // animation now.
    bool deferOrStart(uint32_t bit, float delay);
    void stepFlight(float dt);
    void holdStyle(Style* newStyle);
    void holdKartenset(Kartenset* newSet);
    // Removes the link of above lying on below, with its offsets.
    static void unlink(Karte& below, Karte& above);
    void onOffsetReachedEnd(Orvo::Interpolation<Vec2, float>&);
    void onRotationOffsetReachedEnd(Orvo::Interpolation<float, float>&);
    // Marks the card for stepping; every change of what the step advances
    // (the animated values, the flight, the mark's time, the delays, the
    // depth hold) goes through it.
    void wake() {
        stepping = true;
        ++changes;
    }
    // Whether a step now would change nothing.
    bool restsAfterStep() const;

    inline static uint32_t changes = 0;
    int32_t goalKind = 0;
    bool stepping = true;
    std::vector<Karte*> coveredCards;
    std::vector<Karte*> coveringCards;
    std::vector<Vec2> coveredOffsets;
    std::vector<Vec2> coveringOffsets;
    Orvo::Interpolation<Vec2, float> position{Vec2()};
    Orvo::Interpolation<float, float> alpha{1.0f};
    Orvo::Interpolation<float, float> rotation{0.0f};
    Orvo::Interpolation<float, float> scale{1.0f};
    float width = 0.0f;
    float height = 0.0f;
    uint32_t pendingFlags = 0;
    float animationDelay = -1.0f;
    Vec2 pendingPosition;
    float pendingRotation = 0.0f;
    float pendingScale = 1.0f;
    float pendingAlpha = 1.0f;
    bool pendingFaceUp = false;
    Vec4 pendingLocks;
    Vec4 pendingKeys;
    // Position, rotation, face-up, locks, scale, alpha, keys.
    float pendingSpeeds[7] = {};
    bool pendingWrap = true;
    bool pendingVisible = true;
    float visibleDelay = -1.0f;
    Orvo::Interpolation<Vec2, float> offset{Vec2()};
    Orvo::Interpolation<float, float> rotationOffset{0.0f};
    int32_t rank = 0;
    int32_t suit = 0;
    int32_t stackIndex = 0;
    float depthHoldTime = -1.0f;
    Orvo::Interpolation<float, float> faceUp{0.0f};
    Orvo::Interpolation<Vec4, float> locks{Vec4()};
    Orvo::Interpolation<Vec4, float> keys{Vec4()};
    int32_t selectionLevel = 0;
    bool selectionGuard = false;
    bool linkGuard = false;
    bool isWildcard = false;
    bool isJoker = false;
    bool jokerWaiting = false;
    Kartenstapel* pile = nullptr;
    std::wstring lastPileName;
    uint32_t depthStamp = 0;
    float depth = 0.0f;
    uint8_t backDesign = 0;
    // One reference each (holdStyle, holdKartenset).
    Kartenset* kartenset = nullptr;
    Style* style = nullptr;
    bool moveable = false;
    std::unique_ptr<CardFlight> flight;
};

// A card's state after one move: each animated value is the target it was
// heading for (the pending one while a delayed change waits).
class Karte::KartenUndoData : public UndoData {
public:
    explicit KartenUndoData(Karte& card);
    // Ends a waiting delay, puts the state back and animates the card there
    // at the style's undo speeds.
    void apply() override;

private:
    Karte& card_;
    std::vector<Karte*> covered_;
    std::vector<Karte*> covering_;
    Vec2 position_;
    float rotation_ = 0.0f;
    int32_t suit_ = 0;
    int32_t rank_ = 0;
    int32_t stackIndex_ = 0;
    bool faceUp_ = false;
    std::wstring lastPileName_;
    Kartenstapel* pile_ = nullptr;
    float alpha_ = 1.0f;
    float scale_ = 1.0f;
    bool visible_ = true;
    Vec4 keys_;
    Vec4 locks_;
    int32_t goalKind_ = 0;
    bool isWildcard_ = false;
    bool isJoker_ = false;
    bool jokerWaiting_ = false;
    bool moveable_ = false;
};

}  // namespace Solitaire
