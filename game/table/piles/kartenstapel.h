#pragma once
// A pile: one place on the card table where cards lie. It holds no card list
// of its own; its cards lie in the arrangements it owns, chained from the
// root arrangement. The pile carries the rules of its variant, lays its cards
// out, follows style and card-set changes and takes part in undo.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "game/table/cards/karten_objekt.h"
#include "game/table/piles/karten_wunsch.h"
#include "game/table/piles/pile_table.h"
#include "game/table/rules/pile_rules.h"
#include "game/table/rules/rule_vocabulary.h"
#include "platform/math/vector.h"

namespace Orvo {
class FRect;
class XMLNode;
}  // namespace Orvo

namespace Solitaire {

class Karte;
class Kartenset;
class SolitaireCamera;
class Style;
struct PickRecord;

class Kartenstapel : public KartenObjekt {
public:
    class Anordnung;
    class KartenstapelUndoData;

    // A run as the card links give it: each card with its link distance,
    // entry 0 the grabbed card.
    using Run = std::vector<std::pair<Karte*, int32_t>>;

    static constexpr uint32_t UNLIMITED = 4294967295u;

    // Takes the current style and card set of the style manager and follows
    // their changes.
    explicit Kartenstapel(uint32_t id);
    ~Kartenstapel() override;

    // The table the pile lies on (not owned: the card manager sets itself
    // before it reads the pile and clears it when it lets the pile go).
    void setTable(PileTable* table) { table_ = table; }
    PileTable* getTable() const { return table_; }
    Kartenstapel(const Kartenstapel&) = delete;
    Kartenstapel& operator=(const Kartenstapel&) = delete;

    // The pile reader: template first ("VORLAGE"), then the arrangements,
    // the root, the extra-card wish and the remaining keys.
    void readConfig(Orvo::XMLNode& node) override;
    // Copies geometry, arrangements (as copies), rules and name lists (the
    // name lists are appended); user name and id stay.
    void copyFrom(const Kartenstapel& vorlage);

    Anordnung* findAnordnung(const std::wstring& name) const;
    Anordnung* findAnordnungOfCard(const Karte* card) const;
    Anordnung* getRootAnordnung() const { return root_; }
    const std::vector<Anordnung*>& getAnordnungen() const { return anordnungen_; }

    // Cards of the root chain that are face down (faceDown) or face up
    // (faceUp), in chain order; empty without a root.
    std::vector<Karte*> getCards(bool faceDown, bool faceUp) const;
    // Cards of the root chain that no card covers.
    std::vector<Karte*> getFreeCards() const;
    // The cards of the root arrangement itself.
    std::vector<Karte*> getRootCards() const;

    // Inserts a card into the arrangement holding targetCard (else the root)
    // or the next one of its chain with room. Returns whether one took it.
    bool addCard(Karte* card, Karte* targetCard, bool updateRoot, bool noPairing);
    // Lays a dropped run onto the pile, each card on the one before.
    bool dropRun(const Run& run, Karte* targetCard);
    // Takes a card out of the root chain: pile cleared, tooltip dirty, the
    // covering links rebuilt. False when the chain does not hold it.
    bool removeCard(Karte* card);
    // Positions every card; cards of exclude stay where they are. A null
    // speed lays out at once.
    void relayout(const float* speed, const Run* exclude = nullptr);

    // The cards a shuffle may take (MISCHEN_MODE).
    std::vector<Karte*> getCardsToShuffle() const;
    // Turns dealt face-down cards up by chance (MAKE_KARTEN_VISIBLE_VERH
    // times factor).
    void revealInitialCards(float factor);
    // Whether a free EXTRA card lies here; with report each is reported to
    // the table.
    bool exposeExtraCards(bool report);
    // Click on the empty pile: the CLICK_ON_LEER actions (fetching linked
    // piles back, turning, shuffling). True when they ran.
    bool clickEmpty();
    // Click on a face-down free card: the CLICK_ON_VERDECKT actions (turning
    // it, dealing to linked piles). True when they ran.
    bool clickFaceDown(Karte* card);
    // Every card of every arrangement turns to that face, no delay.
    void setAllFaceUp(bool faceUp, float speed);
    void turnAllCards(bool faceUp, float speed) { setAllFaceUp(faceUp, speed); }

    // Requirements of every wish of every arrangement, for the deal.
    void collectWishes(std::vector<KartenAnforderung>& out) const;

    // One entry at RENDER_INDEX while DRAW_STAPEL is set.
    void addToRenderList(RenderParams& params, RenderList& list) override;

    // The pile's place on the table: the card size fitted to the card set's
    // empty-pile picture, times SCALE (and the camera's zoom, when given).
    void getScreenRect(Orvo::FRect& out, SolitaireCamera* camera) const;
    // The pile's rectangle grown by every card of the root chain; the cards
    // are asked for their current rectangle when current is false and for
    // their target one when it is true.
    void getBounds(Orvo::FRect& out, bool current) const;
    // How much a dragged rectangle lies over the pile: the squared width of
    // the intersection, or with pointPick 1 when its centre lies within.
    float overlapWith(const PickRecord& query) const;
    // Where the next card would arrive: the first card of the first
    // non-empty arrangement of the chain (breadth first), else the pile.
    platform::math::Vector2 getTopPosition() const;
    bool getPickShape(Orvo::My2DQuad& out) override;
    Orvo::Texture2D* getTexture() override;
    // The empty place, the accept pictures and the mark.
    void draw(RenderParams& params) override;
    // Type, card count, room left and, when detailed, what an empty pile
    // takes. capacityLeft tells whether any room is left.
    void getTooltipText(std::wstring& out, bool detailed, bool& capacityLeft);
    void getTooltipText(std::wstring& out, bool withPile, bool withAccepted, bool withAcceptedToo) override;
    // The pile's own mark and the same on every card of its root chain.
    void setMouseState(int32_t state, float duration) override;

    // Per frame: mark fading, automatic reveal and automatic refill.
    void update(float step);
    // Moves the pile; its cards move along rigidly without animating.
    void setPosition(const platform::math::Vector2& position);
    // Sets SCALE; every card takes it at once.
    void setScale(float scale);

    // Handlers of the style manager's signals; null is ignored.
    void onStyleChanged(Style* style);
    void onKartensetChanged(Kartenset* kartenset);

    // Pile rules.
    bool accepts(Run run, Karte* targetCard) const;
    bool canPickUp(Karte* card) const;
    uint32_t getMaxRunSize() const;
    bool liesLegally(Karte* card) const;
    bool matchesPair(const Karte* lower, const Karte* upper, int32_t suitRule, int32_t rankRule, const Run& run) const;

    // Undo: the pile's own snapshot (relative position, SCALE) and every
    // arrangement's, saved, stepped and truncated together. The card manager
    // steps piles through stepUndo, not through getUndo, so the arrangements
    // follow.
    void saveUndo() override;
    int32_t stepUndo(int32_t delta);
    void truncateUndo(int32_t index);

    // Saved game: the pile's ID and one ANNORDNUNG child per arrangement with
    // the ids of its cards. Reading refills every arrangement the node names
    // from cards (looked up by id; unknown ids and names are skipped) and
    // gives each card of the pile its pile, pile name and SCALE; relinking
    // and the layout are the caller's. The one-argument read takes the card
    // manager's cards.
    void writeState(Orvo::XMLNode& node) override;
    void readState(Orvo::XMLNode& node) override;
    void readState(Orvo::XMLNode& node, const std::vector<Karte*>& cards);
    // The arrangement that the place-th ANNORDNUNG child of a saved pile
    // stands for: the one of its NAME; else, when the saved name is a number
    // and the pile's arrangement at that place has no name of its own (it is
    // named after its object id, which changes from run to run), that one.
    // Null when neither.
    Anordnung* findSavedAnordnung(const Orvo::XMLNode& child, size_t place) const;

    // Geometry.
    const platform::math::Vector2& getPosition() const { return position_; }
    const platform::math::Vector2& getRelativePosition() const { return relativePosition_; }
    void setRelativePosition(const platform::math::Vector2& relative);
    const platform::math::Vector2& getOffsetUnit() const { return offsetUnit_; }
    float getJitterScaleX() const { return jitterScaleX_; }
    float getJitterScaleY() const { return jitterScaleY_; }
    float getJitterRotationScale() const { return jitterRotationScale_; }
    float getCardWidth() const { return cardWidth_; }
    float getCardHeight() const { return cardHeight_; }
    float getScale() const { return scale_; }
    Kartenset* getKartenset() const { return kartenset_.get(); }
    Style* getStyle() const { return style_.get(); }

    // The rules of the variant (acceptance, pick-up, run sizes, wrap-around,
    // source, target and linked piles).
    PileRules rules;
    // What the deal puts here.
    uint32_t initKartenSichtbar = 0;
    uint32_t initKartenVerdeckt = 0;
    int32_t initKartenFarbe = FARBE_ALLES;
    int32_t initKartenWert = WERT_ALLES;
    uint32_t clickOnVerdeckt = CLICK_VERDECKT_DEFAULT;
    uint32_t clickOnLeer = CLICK_LEER_DEFAULT;
    int32_t restCountHolen = -1;
    std::vector<std::wstring> autoFill;  // AUTO_FILL names
    std::vector<std::wstring> pairGoal;  // PAIR_GOAL
    uint32_t maxAnzFillKarten = UNLIMITED;
    bool autoFillOn = false;
    bool autoFillMakeVisible = false;
    uint32_t isZielstapel = 0;
    uint32_t anzahlAufdecken = 1;
    bool useSingleDblClick = false;
    uint32_t mischenMode = MISCHEN_DEFAULT;
    bool drawStapel = true;
    bool deckeTopkarteAuf = true;
    float makeKartenVisibleVerh = 0.5f;
    float renderIndex = 0.0f;
    float wildcardProp = 0.0f;
    float jokerProp = 0.0f;
    // Which of the style's two shading colours; kept within 0..1.
    int16_t abschattung = 0;

    // Clamps to the style's two shading colours.
    void setAbschattung(int32_t index);

protected:
    const Kartenset* highlightKartenset() const override { return kartenset_.get(); }

private:
    void releaseAnordnungen();
    // Links every arrangement's NEXT names afresh.
    void relinkAnordnungen();
    void recomputeOffsetUnit();
    // Position from the relative position and back; an axis without a card
    // size keeps its other value.
    void positionFromRelative();
    void relativeFromPosition();
    float styleSpeed(float Style::*member) const;
    void readKeys(Orvo::XMLNode& node, bool wishAdded);

    platform::math::Vector2 position_{0.0f, 0.0f};
    platform::math::Vector2 relativePosition_{0.0f, 0.0f};
    platform::math::Vector2 offsetUnit_{1.0f, 1.0f};
    float jitterScaleX_ = 0.0f;
    float jitterScaleY_ = 0.0f;
    float jitterRotationScale_ = 0.0f;
    float cardWidth_ = 0.0f;
    float cardHeight_ = 0.0f;
    float scale_ = 1.0f;
    std::vector<Anordnung*> anordnungen_;
    Anordnung* root_ = nullptr;
    Orvo::Ref<Kartenset> kartenset_;
    Orvo::Ref<Style> style_;
    PileTable* table_ = nullptr;
    // The last look for a free card lying down at rest found none while
    // every card rested, at this count of the cards' changes.
    bool noneToTurnUp = false;
    uint32_t noneToTurnUpAt = 0;
};

class Kartenstapel::KartenstapelUndoData : public UndoData {
public:
    KartenstapelUndoData(Kartenstapel* pile, const platform::math::Vector2& relativePosition, float scale,
                         int32_t restCountHolen)
        : pile_(pile), relativePosition_(relativePosition), scale_(scale), restCountHolen_(restCountHolen) {}
    // Puts back the relative position (and so the position), SCALE and the
    // fetches left (an undone redeal gives its pass back).
    void apply() override;

private:
    Kartenstapel* pile_;
    platform::math::Vector2 relativePosition_;
    float scale_;
    int32_t restCountHolen_;
};

}  // namespace Solitaire
