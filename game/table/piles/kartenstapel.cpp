/*
 * Runs one pile of a card table: it reads settings from an XML node, takes over a template, moves
 * cards in and out and keeps undo steps. The cards lie in arrangements that the pile creates and
 * releases; root_ points to one of them, and getCards and getFreeCards start there, while layout,
 * undo and wishes walk the whole list. Inserting and removing change the card lists and covering
 * links, after which relayout places the cards. Style and card set signals feed offsets and card
 * size into the same relayout. update turns up free cards and fills empty piles.
 */
#include "game/table/piles/kartenstapel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/logger.h"
#include "engine/core/math_helpers.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/crt_shuffle.h"
#include "game/table/piles/pile_reading.h"
#include "game/table/render/render_list.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace pr = pile_reading;

namespace {

// Whether the chain of the root holds the card.
Kartenstapel::Anordnung* holderInChain(const std::vector<Kartenstapel::Anordnung*>& list, const Karte* card) {
    // Searches exactly the list handed in and returns the first arrangement holding the card, or
    // null. It follows no chain, so an arrangement the root does not lead to is searched too.
    for (Kartenstapel::Anordnung* a : list) {
        if (std::find(a->getCards().begin(), a->getCards().end(), card) != a->getCards().end()) return a;
    }
    return nullptr;
}

}  // namespace

// The signals report later changes, so both handlers are also called by hand with the current
// style and card set. Either may be null, in which case the handler leaves the pile as it is.
Kartenstapel::Kartenstapel(uint32_t id) : KartenObjekt(id) {
    StyleManager& styles = StyleManager::getInstance();
    styles.styleChanged.connect(this, &Kartenstapel::onStyleChanged);
    styles.kartensetChanged.connect(this, &Kartenstapel::onKartensetChanged);
    onStyleChanged(styles.getStyle());
    onKartensetChanged(styles.getKartenset());
}

Kartenstapel::~Kartenstapel() { releaseAnordnungen(); }

void Kartenstapel::relinkAnordnungen() {
    // Two passes, because links run both ways between arrangements: unlinking and linking in one
    // pass could wipe a predecessor entry that an earlier arrangement had just made.
    for (Anordnung* a : anordnungen_) a->unlink();
    for (Anordnung* a : anordnungen_) a->linkNext();
}

// Gives up the pile's hold on its arrangements. root_ points into the same list without a hold of
// its own, so it has to be cleared together with the list.
void Kartenstapel::releaseAnordnungen() {
    for (Anordnung* a : anordnungen_) a->release();
    anordnungen_.clear();
    root_ = nullptr;
}

// --- reading ---------------------------------------------------------------

void Kartenstapel::readConfig(Orvo::XMLNode& node) {
    KartenObjekt::readConfig(node);
    // The template comes before the node's own arrangements and keys, so that those add to it or
    // override it. A pile naming itself is skipped: copyFrom releases the arrangements first and
    // would then copy from an empty list.
    if (const Orvo::XMLText* name = pr::attributeText(node, L"VORLAGE")) {
        if (Kartenstapel* vorlage = table_ ? table_->findTemplate(*name) : nullptr) {
            if (vorlage != this) copyFrom(*vorlage);
        }
    }
    const uint32_t count = node.countChildren(L"ANORDNUNG");
    for (uint32_t i = 0; i < count; ++i) {
        auto* a = new Anordnung(*node.getChild(L"ANORDNUNG", static_cast<int32_t>(i)), this);
        // An arrangement with a name already in the list replaces the old one and moves to the
        // end. With A and B from the template, A as root and a new A in the node, the list becomes
        // B, A; root_ is cleared before the old A goes, and B becomes root unless ROOT_ANORDNUNG
        // names another.
        auto same = std::find_if(anordnungen_.begin(), anordnungen_.end(),
                                 [a](const Anordnung* old) { return old->getName() == a->getName(); });
        if (same != anordnungen_.end()) {
            if (*same == root_) root_ = nullptr;
            (*same)->release();
            anordnungen_.erase(same);
        }
        anordnungen_.push_back(a);
    }
    // Linking waits until the list is complete, since a NEXT name may refer to an arrangement read
    // later, and links made in copyFrom may still point to one replaced above.
    relinkAnordnungen();
    if (const Orvo::XMLText* name = pr::attributeText(node, L"ROOT_ANORDNUNG")) root_ = findAnordnung(*name);
    if (!root_ && !anordnungen_.empty()) root_ = anordnungen_.front();
    bool wishAdded = false;
    // Needs the final root, as the wish is added there. The result goes on to readKeys, which
    // raises the number of face-down cards to match.
    if (const Orvo::XMLText* text = pr::attributeText(node, L"AUTO_CREATE_EXTRACARD_WISH")) {
        if (pr::toBool(*text) && root_) wishAdded = root_->addExtraCardWish();
    }
    readKeys(node, wishAdded);
}

void Kartenstapel::readKeys(Orvo::XMLNode& node, bool wishAdded) {
    auto text = [&node](const wchar_t* key) { return pr::attributeText(node, key); };
    if (auto* t = text(L"USERNAME")) userName = *t;
    Orvo::readAttribute(node, L"RENDER_INDEX", renderIndex);
    Orvo::readAttribute(node, L"WILDCARD_PROP", wildcardProp);
    Orvo::readAttribute(node, L"JOKER_PROP", jokerProp);
    int32_t shading = abschattung;
    if (Orvo::readAttribute(node, L"ABSCHATTUNG", shading)) {
        if (shading < 0 || shading > 1) {
            Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                             L"Pile " + getName() + L": ABSCHATTUNG " + std::to_wstring(shading) +
                                 L" names no shading colour (0 or 1); clamped\n");
        }
        // The setter clamps after the warning, so a value of 5 is stored as 1 and -1 as 0.
        setAbschattung(shading);
    }
    {
        float values[2];
        const uint32_t n = pr::readFloats(node, L"POSITION", values, 2);
        if (n >= 1) {
            // A single number serves both axes: a POSITION of 3 gives (3, 3). The relative
            // position is derived at once so that the two stay in step.
            position_ = {values[0], n >= 2 ? values[1] : values[0]};
            relativeFromPosition();
        }
    }
    {
        // Read after POSITION, so it wins when a node has both; the absolute position is then
        // recomputed from it.
        float values[2];
        const uint32_t n = pr::readFloats(node, L"POSITION_REL", values, 2);
        if (n >= 1) {
            relativePosition_ = {values[0], n >= 2 ? values[1] : values[0]};
            positionFromRelative();
        }
    }
    if (auto* t = text(L"INIT_KARTEN_FARBE")) initKartenFarbe = stringToFarbe(*t);
    if (auto* t = text(L"INIT_KARTEN_WERT")) initKartenWert = stringToWert(*t);
    Orvo::readAttribute(node, L"INIT_KARTEN_SICHTBAR", initKartenSichtbar);
    // Makes room for the extra card's wish, but only when this node states the count itself; a
    // count copied from a template stays as it is.
    if (Orvo::readAttribute(node, L"INIT_KARTEN_VERDECKT", initKartenVerdeckt) && wishAdded) ++initKartenVerdeckt;
    Orvo::readAttribute(node, L"MAX_ANZ_FILL_KARTEN", maxAnzFillKarten);
    rules.readConfig(node);
    // Both lists are appended to, so names copied from a template stay in front of the node's own.
    pr::appendValues(node, L"AUTO_FILL", autoFill);
    pr::appendValues(node, L"PAIR_GOAL", pairGoal);
    Orvo::readAttribute(node, L"SCALE", scale_);
    // A goal pile is taken out of shuffling by default. MISCHEN_MODE is read further down and can
    // still override this, so the order of the two matters.
    if (Orvo::readAttribute(node, L"IS_ZIELSTAPEL", isZielstapel) && isZielstapel == 1) mischenMode = 0;
    Orvo::readAttributeFlag(node, L"USE_SINGLE_DBL_CLICK", useSingleDblClick);
    Orvo::readAttributeFlag(node, L"AUTO_FILL", autoFillOn);
    Orvo::readAttributeFlag(node, L"AUTO_FILL_MAKE_VISIBLE", autoFillMakeVisible);
    Orvo::readAttribute(node, L"ANZAHL_AUFDECKEN", anzahlAufdecken);
    if (auto* t = text(L"CLICK_ON_VERDECKT")) clickOnVerdeckt = stringToClickOnVerdeckt(*t);
    if (auto* t = text(L"CLICK_ON_LEER")) clickOnLeer = stringToClickOnLeer(*t);
    uint32_t fetches = 0;
    if (Orvo::readAttribute(node, L"REST_COUNT_HOLEN", fetches)) restCountHolen = static_cast<int32_t>(fetches);
    if (auto* t = text(L"MISCHEN_MODE")) mischenMode = stringToMischenMode(*t);
    Orvo::readAttributeFlag(node, L"DRAW_STAPEL", drawStapel);
    Orvo::readAttributeFlag(node, L"DECKE_TOPKARTE_AUF", deckeTopkarteAuf);
    Orvo::readAttribute(node, L"MAKE_KARTEN_VISIBLE_VERH", makeKartenVisibleVerh);
}

void Kartenstapel::copyFrom(const Kartenstapel& vorlage) {
    position_ = vorlage.position_;
    relativePosition_ = vorlage.relativePosition_;
    offsetUnit_ = vorlage.offsetUnit_;
    jitterScaleX_ = vorlage.jitterScaleX_;
    jitterScaleY_ = vorlage.jitterScaleY_;
    jitterRotationScale_ = vorlage.jitterRotationScale_;
    cardWidth_ = vorlage.cardWidth_;
    cardHeight_ = vorlage.cardHeight_;
    scale_ = vorlage.scale_;
    // Drops the pile's own arrangements before the copies are made. The copies carry no cards and
    // no links, hence the relinking after the loop.
    releaseAnordnungen();
    for (const Anordnung* a : vorlage.anordnungen_) {
        auto* copy = new Anordnung(*a, this);
        anordnungen_.push_back(copy);
        // The template's root pointer belongs to the template, so the copy made from that
        // arrangement becomes the root here.
        if (a == vorlage.root_) root_ = copy;
    }
    relinkAnordnungen();
    initKartenSichtbar = vorlage.initKartenSichtbar;
    initKartenVerdeckt = vorlage.initKartenVerdeckt;
    initKartenFarbe = vorlage.initKartenFarbe;
    initKartenWert = vorlage.initKartenWert;
    {
        // The template's names follow the names this pile already has.
        PileRules own = std::move(rules);
        // Replaces the whole rule set, including what the move left behind; just the three name
        // lists are then merged back. An own source list of A and a template list of B end up as
        // A, B.
        rules = vorlage.rules;
        own.sourcePiles.insert(own.sourcePiles.end(), vorlage.rules.sourcePiles.begin(),
                               vorlage.rules.sourcePiles.end());
        own.targetPiles.insert(own.targetPiles.end(), vorlage.rules.targetPiles.begin(),
                               vorlage.rules.targetPiles.end());
        own.linkedPiles.insert(own.linkedPiles.end(), vorlage.rules.linkedPiles.begin(),
                               vorlage.rules.linkedPiles.end());
        rules.sourcePiles = std::move(own.sourcePiles);
        rules.targetPiles = std::move(own.targetPiles);
        rules.linkedPiles = std::move(own.linkedPiles);
    }
    clickOnVerdeckt = vorlage.clickOnVerdeckt;
    clickOnLeer = vorlage.clickOnLeer;
    restCountHolen = vorlage.restCountHolen;
    autoFill.insert(autoFill.end(), vorlage.autoFill.begin(), vorlage.autoFill.end());
    pairGoal.insert(pairGoal.end(), vorlage.pairGoal.begin(), vorlage.pairGoal.end());
    maxAnzFillKarten = vorlage.maxAnzFillKarten;
    autoFillOn = vorlage.autoFillOn;
    autoFillMakeVisible = vorlage.autoFillMakeVisible;
    isZielstapel = vorlage.isZielstapel;
    anzahlAufdecken = vorlage.anzahlAufdecken;
    useSingleDblClick = vorlage.useSingleDblClick;
    mischenMode = vorlage.mischenMode;
    drawStapel = vorlage.drawStapel;
    deckeTopkarteAuf = vorlage.deckeTopkarteAuf;
    kartenset_ = vorlage.kartenset_;
    style_ = vorlage.style_;
    makeKartenVisibleVerh = vorlage.makeKartenVisibleVerh;
    renderIndex = vorlage.renderIndex;
    wildcardProp = vorlage.wildcardProp;
    jokerProp = vorlage.jokerProp;
    abschattung = vorlage.abschattung;
}

// Clamps before narrowing to 16 bits: 65536 becomes 1, whereas narrowing first would turn it into
// 0.
void Kartenstapel::setAbschattung(int32_t index) { abschattung = static_cast<int16_t>(std::clamp(index, 0, 1)); }

// --- geometry ----------------------------------------------------------------

void Kartenstapel::positionFromRelative() {
    position_ = {relativePosition_.x * cardWidth_, relativePosition_.y * cardHeight_};
}

void Kartenstapel::relativeFromPosition() {
    // Without a card set there is no card size to divide by; the relative
    // position then keeps its value instead of turning infinite.
    if (cardWidth_ > 0.0f) relativePosition_.x = position_.x / cardWidth_;
    if (cardHeight_ > 0.0f) relativePosition_.y = position_.y / cardHeight_;
}

// Unlike setPosition, this leaves the cards where they are; they need a relayout or positions of
// their own.
void Kartenstapel::setRelativePosition(const platform::math::Vector2& relative) {
    relativePosition_ = relative;
    positionFromRelative();
}

void Kartenstapel::recomputeOffsetUnit() {
    if (!style_) return;
    // Starts again from the style's value each time, so the card set's multipliers do not pile up
    // over repeated calls. Without a style the old unit stays.
    offsetUnit_ = style_->pileOffset.current;
    if (kartenset_) {
        offsetUnit_.x *= kartenset_->getVerschiebungMult().x;
        offsetUnit_.y *= kartenset_->getVerschiebungMult().y;
    }
}

void Kartenstapel::onStyleChanged(Style* style) {
    if (!style) return;
    style_ = Orvo::Ref<Style>(style);
    // The unit and the jitter scales are set before relayout. The null speed and null exclude are
    // passed on to each arrangement's layout.
    recomputeOffsetUnit();
    jitterScaleX_ = style->pileRandomOffset.current.x;
    jitterScaleY_ = style->pileRandomOffset.current.y;
    jitterRotationScale_ = style->pileRandomRotation.current;
    relayout(nullptr, nullptr);
}

void Kartenstapel::onKartensetChanged(Kartenset* kartenset) {
    if (!kartenset) return;
    kartenset_ = Orvo::Ref<Kartenset>(kartenset);
    recomputeOffsetUnit();
    cardWidth_ = kartenset->getCardWidth();
    cardHeight_ = kartenset->getCardHeight();
    // The relative position, counted in card sizes, is the one that survives a change of card set.
    // At 1.5 and a card width of 2 the pile lies at 3; with a width of 4 it moves to 6.
    positionFromRelative();
    relayout(nullptr, nullptr);
}

float Kartenstapel::styleSpeed(float Style::*member) const { return style_ ? style_.get()->*member : 0.0f; }

void Kartenstapel::setPosition(const platform::math::Vector2& position) {
    const platform::math::Vector2 delta{position.x - position_.x, position.y - position_.y};
    position_ = position;
    // Refreshed even when the pile has not moved, because the card size may have changed since.
    // The cards of the root's chain are shifted by the same distance, without a new layout.
    relativeFromPosition();
    if (delta.x == 0.0f && delta.y == 0.0f) return;
    for (Karte* card : getCards(true, true)) card->shiftPosition(delta);
}

void Kartenstapel::setScale(float scale) {
    if (scale == scale_) return;
    scale_ = scale;
    for (Karte* card : getCards(true, true)) card->setScale(scale, 0.0f, 0.0f);
}

// --- queries -------------------------------------------------------------------

Kartenstapel::Anordnung* Kartenstapel::findAnordnung(const std::wstring& name) const {
    return Orvo::findByName(anordnungen_, name);
}

Kartenstapel::Anordnung* Kartenstapel::findAnordnungOfCard(const Karte* card) const {
    return holderInChain(anordnungen_, card);
}

std::vector<Karte*> Kartenstapel::getCards(bool faceDown, bool faceUp) const {
    std::vector<Karte*> out;
    if (root_) root_->collectCards(faceDown, faceUp, out);
    return out;
}

std::vector<Karte*> Kartenstapel::getFreeCards() const { return root_ ? root_->getFreeCards() : std::vector<Karte*>{}; }

std::vector<Karte*> Kartenstapel::getRootCards() const { return root_ ? root_->getCards() : std::vector<Karte*>{}; }

// --- insertion -------------------------------------------------------------------

bool Kartenstapel::removeCard(Karte* card) {
    if (!card || !root_) return false;
    // The card must be in the root's chain as well as in some arrangement; otherwise nothing is
    // touched and the result is false.
    std::vector<Karte*> chainCards;
    root_->collectCards(true, true, chainCards);
    if (std::find(chainCards.begin(), chainCards.end(), card) == chainCards.end()) return false;
    Anordnung* holder = findAnordnungOfCard(card);
    if (!holder) return false;
    holder->removeCard(card);
    card->setPile(nullptr);
    card->setTooltipDirty();
    // The card's own links go first, then the chain is linked afresh so that the cards around the
    // gap cover each other.
    card->detachLinks();
    root_->linkCards();
    return true;
}

// Tries the arrangement holding targetCard, or the root when there is no such card, and goes along
// its chain to the first one with room. It does not take the card out of another pile; update and
// the pairing below call removeCard beforehand. False means that no place was found.
bool Kartenstapel::addCard(Karte* card, Karte* targetCard, bool updateRoot, bool noPairing) {
    if (!card) return false;
    Anordnung* start = targetCard ? findAnordnungOfCard(targetCard) : root_;
    if (!start) start = root_;
    // Taken before the insertion, because the new card may cover the one it should pair with.
    const std::vector<Karte*> freeBefore = start ? start->getFreeCards() : std::vector<Karte*>{};
    bool inserted = false;
    if (start) {
        uint32_t place = 0;
        if (Anordnung* target = start->findNextFree(place)) {
            target->insertCard(card);
            card->setScale(scale_, styleSpeed(&Style::arrangeSpeed), 0.0f);
            // dropRun passes false here and links once after its last card, instead of rebuilding
            // the chain for each one.
            if (updateRoot && root_) root_->linkCards();
            inserted = true;
        }
    }
    if (!noPairing && rules.pairs && !freeBefore.empty() && !pairGoal.empty()) {
        // A shuffled copy picks the goal at random and leaves pairGoal in its order. Names without
        // a pile on the table are passed over, and the first one found ends the loop.
        std::vector<std::wstring> names = pairGoal;
        crtShuffle(names);
        for (const std::wstring& name : names) {
            Kartenstapel* goal = table_ ? table_->findPile(name) : nullptr;
            if (!goal) continue;
            Karte* partner = freeBefore.front();
            removeCard(card);
            // Pairing is switched off for both cards, or the goal pile could pair them again and
            // send them on. The return value still tells whether the card found a place in this
            // pile before it moved on.
            goal->addCard(card, nullptr, true, true);
            removeCard(partner);
            goal->addCard(partner, nullptr, true, true);
            card->rebuildLinkOffsets();
            partner->rebuildLinkOffsets();
            const float speed = styleSpeed(&Style::arrangeSpeed);
            goal->relayout(&speed, nullptr);
            relayout(&speed, nullptr);
            break;
        }
    }
    return inserted;
}

bool Kartenstapel::dropRun(const Run& run, Karte* targetCard) {
    if (run.empty() || !root_) return false;
    // Each card aims at the one before it, so the run continues in the arrangement where it
    // started. If a card has left through pairing, its successor finds no holder and starts from
    // the root.
    Karte* previous = targetCard;
    for (const auto& entry : run) {
        Karte* card = entry.first;
        card->detachLinks();
        addCard(card, previous, false, false);
        previous = card;
    }
    root_->linkCards();
    return true;
}

void Kartenstapel::relayout(const float* speed, const Run* exclude) {
    const uint32_t count = root_ ? root_->countCards() : 0;
    // The root's card count relative to the fill limit: 13 cards with a limit of 52 give 0.25. A
    // limit of 0 would divide by zero, so the plain count is used.
    const float compression = maxAnzFillKarten == 0 ? static_cast<float>(count)
                                                    : static_cast<float>(count) / static_cast<float>(maxAnzFillKarten);
    for (Anordnung* a : anordnungen_) a->setCompression(compression);
    // A separate loop, because an arrangement's origin can follow the ends of its predecessors,
    // and those should already have the new compression.
    for (Anordnung* a : anordnungen_) a->layout(speed, exclude);
}

std::vector<Karte*> Kartenstapel::getCardsToShuffle() const {
    std::vector<Karte*> out = getCards((mischenMode & MISCHEN_VERDECKT) != 0, (mischenMode & MISCHEN_SICHTBAR) != 0);
    auto keep = [&out](auto&& wanted) { std::erase_if(out, [&](Karte* card) { return !wanted(card); }); };
    const bool fixed = (mischenMode & MISCHEN_NICHT_VERSCHIEBBAR) != 0;
    const bool movable = (mischenMode & MISCHEN_VERSCHIEBBAR) != 0;
    // A pair of bits filters only when exactly one of them is set; both or neither let every card
    // through. With just the movable bit, cards that canPickUp accepts stay; with just the fixed
    // bit, the others do. The accepted and refused bits work the same way.
    if (fixed != movable) keep([&](Karte* card) { return canPickUp(card) == movable; });
    const bool refused = (mischenMode & MISCHEN_NICHT_ACCEPTED) != 0;
    const bool accepted = (mischenMode & MISCHEN_ACCEPTED) != 0;
    if (refused != accepted) keep([&](Karte* card) { return liesLegally(card) == accepted; });
    return out;
}

void Kartenstapel::revealInitialCards(float factor) {
    // Each face-down card gets its own draw: a share of 0.5 and a factor of 0.5 turn a card up
    // when its draw is below 0.25. A product of 0 returns before any draw is made.
    const float p = makeKartenVisibleVerh * factor;
    if (p == 0.0f) return;
    for (Karte* card : getCards(true, false)) {
        if (p > Orvo::randomFloat(0.0f, 1.0f)) card->setFaceUp(true, styleSpeed(&Style::makeVisibleSpeed), 0.0f);
    }
}

bool Kartenstapel::exposeExtraCards(bool report) {
    bool found = false;
    // Goes on after the first hit so that each free extra card is reported. With report false this
    // is a plain query.
    for (Karte* card : getFreeCards()) {
        if (!card->isExtra()) continue;
        found = true;
        if (report && table_) table_->reportExtraCard(*this, *card);
    }
    return found;
}

void Kartenstapel::setAllFaceUp(bool faceUp, float speed) {
    // Walks the whole list rather than the root's chain, so cards in unlinked arrangements turn as
    // well.
    for (Anordnung* a : anordnungen_) {
        for (Karte* card : a->getCards()) card->setFaceUp(faceUp, speed, 0.0f);
    }
}

void Kartenstapel::collectWishes(std::vector<KartenAnforderung>& out) const {
    for (const Anordnung* a : anordnungen_) a->collectWishes(out);
}

void Kartenstapel::addToRenderList(RenderParams&, RenderList& list) {
    if (drawStapel) list.add(*this, renderIndex);
}

// --- per frame -----------------------------------------------------------------------

void Kartenstapel::update(float step) {
    // Times at or below -10 mean that no timer is running, and the state then stays until
    // something else changes it. A time of 0.05 with a step of 0.1 falls below 0, so the state is
    // cleared and the time parked at -11.
    if (mouseState != 0 && mouseStateTime > -10.0f) {
        mouseStateTime -= step;
        if (mouseStateTime < 0.0f) {
            mouseStateTime = -11.0f;
            mouseState = 0;
        }
    }
    // Listed only when a free card is down and at rest: most updates find none.
    // A look that found none while every card rested holds until a card
    // changes.
    const auto downAndAtRest = [](const Karte& card) { return !card.isFaceUp() && card.isPositionAtRest(); };
    const bool lookHolds = noneToTurnUp && table_ && table_->cardsAtRest() && Karte::changeCount() == noneToTurnUpAt;
    if (deckeTopkarteAuf && clickOnVerdeckt == 0x01 && root_ && !lookHolds) {
        const bool resting = table_ && table_->cardsAtRest();
        // Read before the look, so that a card changed in the meantime makes the remembered result
        // void.
        const uint32_t changes = Karte::changeCount();
        const bool found = root_->hasFreeCard(downAndAtRest);
        // A face-down card still moving fails the test now but may pass once it rests, so an empty
        // result is remembered only when the whole table is at rest.
        noneToTurnUp = !found && resting;
        noneToTurnUpAt = changes;
        if (found) {
            for (Karte* card : getFreeCards()) {
                // The list also holds free cards that are face up or moving, so the test is
                // repeated for each.
                if (downAndAtRest(*card)) card->setFaceUp(true, styleSpeed(&Style::makeVisibleSpeed), 0.0f);
            }
        }
    }
    for (const std::wstring& name : autoFill) {
        if (!table_) break;
        for (Kartenstapel* empty : table_->getPiles()) {
            if (empty->getName() != name) continue;
            if (empty == this || !empty->getRootAnordnung() || empty->getRootAnordnung()->countCards() != 0) continue;
            // Fetched anew for each empty pile, since the previous move took a card away and may
            // have freed another. Once none is left, the remaining names cannot be served either.
            const std::vector<Karte*> free = getFreeCards();
            if (free.empty()) return;
            Karte* card = free.front();
            removeCard(card);
            empty->addCard(card, nullptr, true, false);
            card->rebuildLinkOffsets();
            if (autoFillMakeVisible) card->setFaceUp(true, styleSpeed(&Style::makeVisibleSpeed), 0.0f);
            const float speed = styleSpeed(&Style::arrangeSpeed);
            empty->relayout(&speed, nullptr);
            relayout(&speed, nullptr);
        }
    }
}

// --- undo ------------------------------------------------------------------------------

void Kartenstapel::saveUndo() {
    undo.save();
    undo.addStep(std::make_unique<KartenstapelUndoData>(this, relativePosition_, scale_, restCountHolen));
    // The arrangements keep histories of their own. They must save, step and truncate together
    // with the pile, or one index would stand for different moments.
    for (Anordnung* a : anordnungen_) a->saveUndoStep();
}

int32_t Kartenstapel::stepUndo(int32_t delta) {
    const int32_t moved = undo.step(delta);
    for (Anordnung* a : anordnungen_) a->step(delta);
    return moved;
}

void Kartenstapel::truncateUndo(int32_t index) {
    undo.truncate(index);
    for (Anordnung* a : anordnungen_) a->truncate(index);
}

void Kartenstapel::KartenstapelUndoData::apply() {
    // The relative position is what gets saved, so an undo after a change of card set lands
    // correctly for the new card size.
    pile_->setRelativePosition(relativePosition_);
    // Set directly, without the loop in setScale that rescales the cards.
    pile_->scale_ = scale_;
    pile_->restCountHolen = restCountHolen_;
}

}  // namespace Solitaire
