#pragma once
// An arrangement holds a run of a pile's cards and decides where each lies:
// along a straight line of per-card steps or along a spline, with separate
// steps for face-up, face-down and marked cards. Arrangements chain through
// their NEXT names; a card goes to the first arrangement of the chain with
// room once all its predecessors are full.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/named_object.h"
#include "game/table/undo/undo_objekt.h"
#include "game/table/piles/karten_wunsch.h"
#include "game/table/piles/kartenstapel.h"
#include "platform/math/vector.h"

namespace Orvo {
class Spline;
class XMLNode;
}  // namespace Orvo

namespace Solitaire {

class Karte;

class Kartenstapel::Anordnung : public UndoObjekt, public Orvo::NamedObject {
public:
    class AnordnungUndoData;

    // How the origin follows the end positions of the predecessors.
    enum CenterMode : int32_t { CENTER_MIN = 0, CENTER_MEDIAN = 1, CENTER_MAX = 2, CENTER_VERH = 3 };

    struct Step {
        float x = 0.0f;
        float y = 0.0f;
        float rotation = 0.0f;
    };
    struct Pose {
        float x = 0.0f;
        float y = 0.0f;
        float rotation = 0.0f;
    };

    // Reads the arrangement from its node for the owning pile.
    Anordnung(Orvo::XMLNode& node, Kartenstapel* pile);
    // A copy of a template's arrangement for another pile: everything but
    // the cards, the jitter and the links.
    Anordnung(const Anordnung& vorlage, Kartenstapel* pile);
    ~Anordnung() override;
    Anordnung& operator=(const Anordnung&) = delete;

    // Resolves the NEXT names among the pile's arrangements.
    void linkNext();
    // Forgets successors and predecessors (before linking afresh).
    void unlink() {
        successors_.clear();
        predecessors_.clear();
    }

    // The arrangement of the chain that takes the next card (or null) and
    // its place along the chain (UNLIMITED when none).
    Anordnung* findNextFree(uint32_t& outPlace);
    // Appends a card; its place keeps its jitter for good.
    void insertCard(Karte* card);
    // Takes a card out of this arrangement's own list; the links are left to
    // the caller. False when the card is not here.
    bool removeCard(Karte* card);
    // Rebuilds the covering links of this chain: each card lies on the one
    // before, the first on the last card of each predecessor.
    void linkCards();

    void layout(const float* speed, const Kartenstapel::Run* exclude);
    Pose getCardPose(uint32_t place, uint32_t count) const;
    platform::math::Vector2 getOrigin() const;
    platform::math::Vector2 getEndPosition() const;
    int32_t getDepthBase(bool top) const;

    void collectCards(bool faceDown, bool faceUp, std::vector<Karte*>& out) const;
    uint32_t countCards() const;
    uint32_t getFreeCapacity(bool subtractHeld) const;
    std::vector<Karte*> getFreeCards() const;
    // Whether a free card of the chain passes the test; a chain of one
    // arrangement is looked through without building a list (each pile asks
    // at every update).
    bool hasFreeCard(bool (*test)(const Karte&)) const;
    Karte* getTopCard() const;
    Karte* getFirstCard() const;

    bool addExtraCardWish();
    // The requirement(s) of the place the next card fills: 0, 1 or 2.
    int32_t nextWish(KartenAnforderung& first, KartenAnforderung& second);
    // Appends the requirements of this arrangement's wishes.
    void collectWishes(std::vector<KartenAnforderung>& out) const;

    // Undo: a copy of the card list and the compression.
    void saveUndoStep();

    // Saved game: NAME and one free value per card, its id, in lying order.
    // Reading unlinks the cards held, empties the list and inserts the cards
    // of cards whose ids the node lists, in its order.
    void writeState(Orvo::XMLNode& node);
    void readState(const Orvo::XMLNode& node, const std::vector<Karte*>& cards);

    // Read-only views and the few setters the pile and the tests need.
    const std::vector<Karte*>& getCards() const { return cards_; }
    // The list to change in place: handing it out counts as a change of the
    // cards (Karte::noteChange).
    std::vector<Karte*>& cards();
    const std::vector<Anordnung*>& getSuccessors() const { return successors_; }
    const std::vector<Anordnung*>& getPredecessors() const { return predecessors_; }
    const std::vector<std::wstring>& getNextNames() const { return nextNames_; }
    const std::vector<KartenWunsch>& getWishes() const { return wishes_; }
    std::vector<KartenWunsch>& wishes() { return wishes_; }
    Kartenstapel* getPile() const { return pile_; }
    const Orvo::Spline* getSpline() const { return spline_.get(); }
    uint32_t getMaxCards() const { return maxCards_; }
    void setMaxCards(uint32_t count) { maxCards_ = count; }
    float getCompression() const { return compression_; }
    void setCompression(float compression) { compression_ = compression; }
    const Step& getDeltaVisible() const { return deltaVisible_; }
    const Step& getDeltaInvisible() const { return deltaInvisible_; }
    const Step& getDeltaSelect() const { return deltaSelect_; }
    float getWeightVisible() const { return weightVisible_; }
    float getWeightInvisible() const { return weightInvisible_; }
    float getWeightSelect() const { return weightSelect_; }
    const Pose& getPosition() const { return position_; }
    int32_t getCenterModeX() const { return centerModeX_; }
    int32_t getCenterModeY() const { return centerModeY_; }
    float getCenterRatioX() const { return centerRatioX_; }
    float getCenterRatioY() const { return centerRatioY_; }
    bool getStartAt0() const { return startAt0_; }
    bool getEndAtEnd() const { return endAtEnd_; }
    size_t getJitterPlaces() const { return jitterOffsets_.size(); }
    const platform::math::Vector2& getJitterOffset(size_t place) const { return jitterOffsets_[place]; }
    float getJitterRotation(size_t place) const { return jitterRotations_[place]; }

private:
    struct KindCounts {
        uint32_t visible = 0;
        uint32_t invisible = 0;
        uint32_t select = 0;
    };
    void read(Orvo::XMLNode& node);
    void computeSplineWeights();
    KindCounts countCardKinds(uint32_t n) const;
    float weighted(const KindCounts& counts) const;
    // The requirement(s) of wish resolved against the card below it.
    int32_t resolveWish(const KartenWunsch& wish, const Karte* below, KartenAnforderung& first,
                        KartenAnforderung& second) const;

    std::unique_ptr<Orvo::Spline> spline_;
    bool startAt0_ = true;
    bool endAtEnd_ = true;
    bool useSplineDirection_ = false;
    float splineRotationOffset_ = 0.0f;
    float splineRotationFaktor_ = 1.0f;
    Step deltaVisible_{0.0f, 0.1f, 0.0f};
    Step deltaInvisible_{0.0f, 0.1f, 0.0f};
    Step deltaSelect_{0.0f, 0.2f, 0.0f};
    float weightVisible_ = 0.0f;
    float weightInvisible_ = 0.0f;
    float weightSelect_ = 0.0f;
    Pose position_{};
    uint32_t maxCards_ = 1024;
    float splinePow_ = 1.0f;
    std::vector<Karte*> cards_;
    std::vector<platform::math::Vector2> jitterOffsets_;
    std::vector<float> jitterRotations_;
    std::vector<Anordnung*> successors_;
    std::vector<Anordnung*> predecessors_;
    Kartenstapel* pile_ = nullptr;
    std::vector<std::wstring> nextNames_;
    int32_t centerModeX_ = CENTER_VERH;
    int32_t centerModeY_ = CENTER_MAX;
    float centerRatioX_ = 0.5f;
    float centerRatioY_ = 0.5f;
    float compression_ = 0.0f;
    std::vector<KartenWunsch> wishes_;
};

class Kartenstapel::Anordnung::AnordnungUndoData : public UndoData {
public:
    AnordnungUndoData(Anordnung* owner, std::vector<Karte*> cards, float compression)
        : owner_(owner), cards_(std::move(cards)), compression_(compression) {}
    // Puts back the card list and the compression.
    void apply() override;

private:
    Anordnung* owner_;
    std::vector<Karte*> cards_;
    float compression_;
};

}  // namespace Solitaire
