/*
 * Holds the cards of one part of a pile and works out where each card lies, how deep it is drawn
 * and which card is wanted next. Arrangements form a graph without loops: read takes the names of
 * the next ones, and linkNext later turns them into successor and predecessor links, once the pile
 * can find its arrangements by name. Cards fill the graph forwards, while positions and depths are
 * worked out backwards, each arrangement starting from the ends of its predecessors. Queries about
 * the whole chain walk the successors and take a shared arrangement once.
 */
#include "game/table/piles/anordnung.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

#include "engine/core/logger.h"
#include "engine/core/math_helpers.h"
#include "engine/core/spline.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/piles/pile_reading.h"
#include "game/table/rules/pile_rules.h"
#include "game/table/style/style.h"

namespace Solitaire {

namespace pr = pile_reading;
using Anordnung = Kartenstapel::Anordnung;

namespace {

// A card no other card covers.
bool isFree(const Karte& card) { return card.getCoveringCards().empty(); }

// Every arrangement reachable from start through the successors, each once,
// depth first in list order.
std::vector<const Anordnung*> chainOf(const Anordnung* start) {
    std::vector<const Anordnung*> order;
    std::vector<const Anordnung*> stack{start};
    while (!stack.empty()) {
        const Anordnung* a = stack.back();
        stack.pop_back();
        // A pile has a handful of arrangements: a look through those already
        // taken is cheaper than a set built at every walk (once per update).
        if (std::find(order.begin(), order.end(), a) != order.end()) continue;
        order.push_back(a);
        const auto& next = a->getSuccessors();
        // Pushed in reverse because the stack gives back the last one first: with successors B and
        // C, C goes in before B, so B and all behind it are taken before C.
        for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
    }
    return order;
}

// The chain begins with from itself, so this is also true when both are the same arrangement;
// linkNext relies on that to refuse an arrangement that names itself.
bool reaches(const Anordnung* from, const Anordnung* target) {
    for (const Anordnung* a : chainOf(from)) {
        if (a == target) return true;
    }
    return false;
}

// Offset and rotation go into one length, so a step that only turns the cards still has a weight
// on the spline.
float stepLength(const Anordnung::Step& step) {
    return std::sqrt(step.x * step.x + step.y * step.y + step.rotation * step.rotation);
}

// One value sets x and y alike, a second replaces y and a third sets the rotation: 0.2 alone gives
// (0.2, 0.2), while 0, 0.2 and 5 give (0, 0.2) turned by 5. The separate rotation attribute is
// read last and wins. What is not given keeps its value.
void readArrangementStep(const Orvo::XMLNode& node, const std::wstring& key, const std::wstring& rotationKey,
                         Anordnung::Step& step) {
    float values[3];
    const uint32_t count = pr::readFloats(node, key, values, 3);
    if (count >= 1) step.x = step.y = values[0];
    if (count >= 2) step.y = values[1];
    if (count >= 3) step.rotation = values[2];
    if (const Orvo::XMLText* text = pr::attributeText(node, rotationKey)) step.rotation = pr::toFloat(*text);
}

// An unknown word keeps the mode already set.
int32_t centerModeOfWord(const std::wstring& word, int32_t current) {
    if (word == L"MIN") return Anordnung::CENTER_MIN;
    if (word == L"MEDIAN") return Anordnung::CENTER_MEDIAN;
    if (word == L"MAX") return Anordnung::CENTER_MAX;
    if (word == L"VERH") return Anordnung::CENTER_VERH;
    return current;
}

// Fills the flags from the front: a shorter list leaves the rest as they were, and words past the
// fourth are ignored.
void readWishFlags(const Orvo::XMLNode& node, const std::wstring& key, std::array<float, 4>& out) {
    const Orvo::XMLText* text = pr::attributeText(node, key);
    if (!text) return;
    size_t k = 0;
    for (const std::wstring& word : pr::splitWords(*text)) {
        if (k == out.size()) break;
        out[k++] = pr::toBool(word) ? 1.0f : 0.0f;
    }
}

// The place is not carried over: a requirement describes a card, and the callers have already
// picked the wish by its place.
KartenAnforderung requirementOf(const KartenWunsch& wish) {
    KartenAnforderung out;
    out.farbe = wish.farbe;
    out.wert = wish.wert;
    out.faceUp = wish.faceUp;
    out.key = wish.key;
    out.lock = wish.lock;
    out.wildcardProp = wish.wildcardProp;
    out.jokerProp = wish.jokerProp;
    out.serial = wish.serial;
    out.reserved = 0;
    out.userName = wish.userName;
    return out;
}

bool cardInRun(const Kartenstapel::Run* run, const Karte* card) {
    if (!run) return false;
    return std::any_of(run->begin(), run->end(), [card](const auto& entry) { return entry.first == card; });
}

}  // namespace

// One counter serves all wishes of all piles; the first serial given out is 1.
int32_t KartenWunsch::takeSerial() {
    static int32_t counter = 0;
    return ++counter;
}

// The weights come from the steps, so they can only be worked out after read.
Anordnung::Anordnung(Orvo::XMLNode& node, Kartenstapel* pile) : Orvo::NamedObject(node), pile_(pile) {
    read(node);
    computeSplineWeights();
}

// Copies the settings but neither the cards, the jitter nor the links. The names of the next
// arrangements come along, so linkNext must run on the copy to link it within its own pile. The
// spline is duplicated, as each arrangement owns its own. Copied wishes keep the serials of the
// template's wishes.
Anordnung::Anordnung(const Anordnung& vorlage, Kartenstapel* pile)
    : UndoObjekt(),
      Orvo::NamedObject(vorlage),
      spline_(vorlage.spline_ ? std::make_unique<Orvo::Spline>(*vorlage.spline_) : nullptr),
      startAt0_(vorlage.startAt0_),
      endAtEnd_(vorlage.endAtEnd_),
      useSplineDirection_(vorlage.useSplineDirection_),
      splineRotationOffset_(vorlage.splineRotationOffset_),
      splineRotationFaktor_(vorlage.splineRotationFaktor_),
      deltaVisible_(vorlage.deltaVisible_),
      deltaInvisible_(vorlage.deltaInvisible_),
      deltaSelect_(vorlage.deltaSelect_),
      weightVisible_(vorlage.weightVisible_),
      weightInvisible_(vorlage.weightInvisible_),
      weightSelect_(vorlage.weightSelect_),
      position_(vorlage.position_),
      maxCards_(vorlage.maxCards_),
      splinePow_(vorlage.splinePow_),
      pile_(pile),
      nextNames_(vorlage.nextNames_),
      centerModeX_(vorlage.centerModeX_),
      centerModeY_(vorlage.centerModeY_),
      centerRatioX_(vorlage.centerRatioX_),
      centerRatioY_(vorlage.centerRatioY_),
      compression_(vorlage.compression_),
      wishes_(vorlage.wishes_) {}

Anordnung::~Anordnung() = default;

void Anordnung::read(Orvo::XMLNode& node) {
    pr::appendValues(node, L"NEXT", nextNames_);
    if (Orvo::XMLNode* splineNode = node.getChild(L"SPLINE")) spline_ = std::make_unique<Orvo::Spline>(*splineNode);
    // One word sets both ends; a second word replaces the setting for the end only.
    if (const Orvo::XMLText* text = pr::attributeText(node, L"SPLINE_START_AT_0_END_AT_END")) {
        const std::vector<std::wstring> words = pr::splitWords(*text);
        if (!words.empty()) startAt0_ = endAtEnd_ = pr::toBool(words[0]);
        if (words.size() >= 2) endAtEnd_ = pr::toBool(words[1]);
    }
    if (const Orvo::XMLText* text = pr::attributeText(node, L"USE_SPLINE_DIRECTION"))
        useSplineDirection_ = pr::toBool(*text);
    if (const Orvo::XMLText* text = pr::attributeText(node, L"SPLINE_ROTATION_OFFSET"))
        splineRotationOffset_ = pr::toFloat(*text);
    if (const Orvo::XMLText* text = pr::attributeText(node, L"SPLINE_ROTATION_FAKTOR"))
        splineRotationFaktor_ = pr::toFloat(*text);
    if (const Orvo::XMLText* text = pr::attributeText(node, L"SPLINE_POW")) splinePow_ = pr::toFloat(*text);
    {
        float values[3];
        const uint32_t count = pr::readFloats(node, L"POSITION", values, 3);
        if (count >= 1) position_.x = position_.y = values[0];
        if (count >= 2) position_.y = values[1];
        if (count >= 3) position_.rotation = values[2];
    }
    // Read after POSITION, so it wins over a third value given there.
    if (const Orvo::XMLText* text = pr::attributeText(node, L"ROTATION")) position_.rotation = pr::toFloat(*text);
    readArrangementStep(node, L"DELTA_VISIBLE", L"DELTA_ROTATION_VISIBLE", deltaVisible_);
    readArrangementStep(node, L"DELTA_SELECT", L"DELTA_ROTATION_SELECT", deltaSelect_);
    readArrangementStep(node, L"DELTA_INVISIBLE", L"DELTA_ROTATION_INVISIBLE", deltaInvisible_);
    {
        float values[2];
        const uint32_t count = pr::readFloats(node, L"CENTER_MODE_VERH", values, 2);
        if (count >= 1) centerRatioX_ = centerRatioY_ = values[0];
        if (count >= 2) centerRatioY_ = values[1];
    }
    // Unlike the ratio above, a single word sets the x axis only and leaves the mode of y as it
    // was.
    if (const Orvo::XMLText* text = pr::attributeText(node, L"CENTER_MODE")) {
        const std::vector<std::wstring> words = pr::splitWords(*text);
        if (!words.empty()) centerModeX_ = centerModeOfWord(words[0], centerModeX_);
        if (words.size() >= 2) centerModeY_ = centerModeOfWord(words[1], centerModeY_);
    }
    if (const Orvo::XMLText* text = pr::attributeText(node, L"MAX_CARDS")) maxCards_ = pr::toUInt(*text);
    if (const Orvo::XMLNode* wishNode = node.getChild(L"WUENSCHE")) {
        const uint32_t count = wishNode->countChildren(L"WUNSCH");
        for (uint32_t i = 0; i < count; ++i) {
            const Orvo::XMLNode& w = *wishNode->getChild(L"WUNSCH", static_cast<int32_t>(i));
            KartenWunsch wish;
            // A wish without a POSITION stands for the place of its index in the list.
            wish.place = i;
            wish.serial = KartenWunsch::takeSerial();
            if (const Orvo::XMLText* text = pr::attributeText(w, L"FARBE")) wish.farbe = stringToFarbe(*text);
            if (const Orvo::XMLText* text = pr::attributeText(w, L"WERT")) wish.wert = stringToWert(*text);
            if (const Orvo::XMLText* text = pr::attributeText(w, L"POSITION")) wish.place = pr::toUInt(*text);
            if (const Orvo::XMLText* text = pr::attributeText(w, L"VISIBLE"))
                wish.faceUp = static_cast<uint8_t>(pr::toInt(*text));
            if (const Orvo::XMLText* text = pr::attributeText(w, L"USERNAME")) wish.userName = *text;
            if (const Orvo::XMLText* text = pr::attributeText(w, L"IS_WILDCARD_PROP"))
                wish.wildcardProp = pr::toFloat(*text);
            if (const Orvo::XMLText* text = pr::attributeText(w, L"IS_JOKER_PROP")) wish.jokerProp = pr::toFloat(*text);
            readWishFlags(w, L"LOCK", wish.lock);
            readWishFlags(w, L"KEY", wish.key);
            wishes_.push_back(std::move(wish));
        }
    }
}

// Turns the three step lengths into shares that add up to 1, which getCardPose uses to spread
// cards along a spline. Lengths of 0.3 face up, 0.1 face down and 0.1 selected give 0.6, 0.2 and
// 0.2, so a face-up card takes three times the room of a face-down one.
void Anordnung::computeSplineWeights() {
    const float v = stepLength(deltaVisible_);
    const float i = stepLength(deltaInvisible_);
    const float s = stepLength(deltaSelect_);
    const float sum = v + i + s;
    // Written as a negated comparison so that a sum that is not a number also ends up here.
    if (!(sum > 0.0f) || !std::isfinite(sum)) {
        // Without any step every place counts alike, so the cards still
        // spread evenly along the spline instead of reading 0/0.
        weightVisible_ = weightInvisible_ = weightSelect_ = 1.0f / 3.0f;
        return;
    }
    weightVisible_ = v / sum;
    weightInvisible_ = i / sum;
    weightSelect_ = s / sum;
}

// Run it once for each arrangement, after the pile knows them all: links are appended, so a second
// run would add them again. A name the pile does not know is passed over silently.
void Anordnung::linkNext() {
    if (!pile_) return;
    for (const std::wstring& name : nextNames_) {
        Anordnung* next = pile_->findAnordnung(name);
        if (!next) continue;
        // A loop in the chain would send every walk round for ever.
        if (reaches(next, this)) {
            // With A naming B and B naming A, the one linked first keeps its link and the other is
            // refused here. The recursions in findNextFree, getOrigin and getDepthBase have no
            // guard of their own and end only because of this.
            Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                             L"Pile " + pile_->getName() + L": ANORDNUNG " + getName() + L" NEXT " + name +
                                 L" would close a loop; skipped\n");
            continue;
        }
        successors_.push_back(next);
        next->predecessors_.push_back(this);
    }
}

// Finds the arrangement that takes the next card, and the place counted from this arrangement on.
// Null, with outPlace UNLIMITED, when there is no room or a direct predecessor is not yet full, so
// a part fed by several others opens only when all of them are filled.
Anordnung* Anordnung::findNextFree(uint32_t& outPlace) {
    outPlace = Kartenstapel::UNLIMITED;
    for (const Anordnung* before : predecessors_) {
        if (before->cards_.size() < before->maxCards_) return nullptr;
    }
    const uint32_t held = static_cast<uint32_t>(cards_.size());
    if (held < maxCards_) {
        outPlace = held;
        return this;
    }
    Anordnung* best = nullptr;
    uint32_t bestPlace = Kartenstapel::UNLIMITED;
    for (Anordnung* next : successors_) {
        uint32_t place = 0;
        Anordnung* found = next->findNextFree(place);
        // The successor with the lowest place wins, and the first listed wins a tie, so parallel
        // branches fill evenly.
        if (found && (!best || place < bestPlace)) {
            best = found;
            bestPlace = place;
        }
    }
    if (!best) return nullptr;
    // Each full arrangement on the way adds its own cards: with 5 held here and a successor
    // offering place 2, the result is 7.
    outPlace = bestPlace + held;
    return best;
}

// Jitter belongs to the place, not the card: it is drawn when a place is first used and stays when
// the card leaves, so a later card there lies at the same slant. layout indexes both jitter lists
// by place, so they must never be shorter than the card list.
void Anordnung::insertCard(Karte* card) {
    Karte::noteChange();
    cards_.push_back(card);
    if (jitterOffsets_.size() < cards_.size())
        jitterOffsets_.push_back({Orvo::randomFloat(-1.0f, 1.0f), Orvo::randomFloat(-1.0f, 1.0f)});
    if (jitterRotations_.size() < cards_.size()) jitterRotations_.push_back(Orvo::randomFloat(-1.0f, 1.0f));
    // The card is already in the list, so the first one gets the depth base plus 1.
    card->setStackIndex(getDepthBase(true) + static_cast<int32_t>(cards_.size()));
    card->setPile(pile_);
    if (pile_) card->setLastPileName(pile_->getName());
    card->setTooltipDirty();
}

// The change is noted up front because the caller may alter the list through the reference.
// Changes made later through a kept reference go unnoted.
std::vector<Karte*>& Anordnung::cards() {
    Karte::noteChange();
    return cards_;
}

// Takes the card out of the list only: its pile, its covering links and the jitter of the place
// stay as they are. False, with no change noted, when the card is not here.
bool Anordnung::removeCard(Karte* card) {
    auto it = std::find(cards_.begin(), cards_.end(), card);
    if (it == cards_.end()) return false;
    Karte::noteChange();
    cards_.erase(it);
    return true;
}

// Rebuilds which card covers which for this arrangement and all behind it. All links are detached
// before the first new one is made; in a single pass, detaching a later arrangement's cards could
// undo a link just made to them.
void Anordnung::linkCards() {
    const std::vector<const Anordnung*> chain = chainOf(this);
    for (const Anordnung* a : chain) {
        for (Karte* card : a->cards_) card->detachLinks();
    }
    for (const Anordnung* a : chain) {
        if (a->cards_.empty()) continue;
        // The first card here covers the top card of every predecessor, so it frees all those
        // branches when it goes. getTopCard looks further back when a predecessor is empty.
        for (const Anordnung* before : a->predecessors_) {
            if (Karte* below = before->getTopCard()) below->addCoveringCard(a->cards_.front());
        }
        for (size_t i = 1; i < a->cards_.size(); ++i) a->cards_[i - 1]->addCoveringCard(a->cards_[i]);
    }
}

// Counts the first n places by kind, which decides the step each one adds. A mouse state other
// than 0 counts as selected, whichever way the card faces. Places beyond the cards held count as
// face down: n = 4 with two face-up cards and one selected gives 2 visible, 1 select and 1
// invisible. Hidden extra cards take no room.
Anordnung::KindCounts Anordnung::countCardKinds(uint32_t n) const {
    KindCounts counts;
    const bool hideExtra = pile_ && pile_->getStyle() && pile_->getStyle()->hideExtraCards;
    const uint32_t held = static_cast<uint32_t>(cards_.size());
    const uint32_t upTo = std::min(n, held);
    for (uint32_t i = 0; i < upTo; ++i) {
        const Karte* card = cards_[i];
        if (hideExtra && card->isExtra()) continue;
        if (card->getMouseState() != 0) {
            ++counts.select;
        } else if (card->isFaceUp()) {
            ++counts.visible;
        } else {
            ++counts.invisible;
        }
    }
    if (n > held) counts.invisible += n - held;
    return counts;
}

float Anordnung::weighted(const KindCounts& c) const {
    return static_cast<float>(c.invisible) * weightInvisible_ + static_cast<float>(c.visible) * weightVisible_ +
           static_cast<float>(c.select) * weightSelect_;
}

// Gives the offset of a place in card sizes, which the callers scale by the card's width and
// height. It adds up the steps of the cards before the place, so turning or selecting a card moves
// those after it and not the card itself. The count matters only on a spline.
Anordnung::Pose Anordnung::getCardPose(uint32_t place, uint32_t count) const {
    Pose pose;
    const platform::math::Vector2 unit = pile_ ? pile_->getOffsetUnit() : platform::math::Vector2{1.0f, 1.0f};
    KindCounts before = countCardKinds(place);
    if (spline_) {
        // Without a start at 0, one face-up gap is left before the first card, and likewise one
        // after the last without an end at the end. With five face-up cards, place 0 then lies at
        // 1/6 of the length instead of 0, and place 4 at 5/6 instead of 1.
        if (!startAt0_) ++before.visible;
        const float d = weighted(before);
        KindCounts all = countCardKinds(count > 0 ? count - 1 : 0);
        if (!startAt0_) ++all.visible;
        if (!endAtEnd_) ++all.visible;
        const float total = weighted(all);
        // The total is 0 for a single card with both ends set, which then lies at the start.
        float t = total != 0.0f ? d / total : 0.0f;
        // Bends the spread: a power of 2 moves the middle from 0.5 to 0.25 and crowds cards
        // towards the start.
        if (splinePow_ != 1.0f) t = std::pow(t, splinePow_);
        if (!std::isfinite(t)) t = 0.0f;
        const Orvo::Spline::ControlPoint point =
            spline_->getPoint(spline_->getParamAtDistance(t * spline_->getLength()));
        float angle = point.position.z;
        if (useSplineDirection_) {
            float x = point.direction.x;
            float y = point.direction.y;
            const float length = std::sqrt(x * x + y * y);
            if (length > 0.0f) {
                x /= length;
                y /= length;
            }
            // The arc tangent covers only the right half of the circle, so directions to the left
            // get half a turn added: (-1, 0) gives 180 degrees. Straight up and down are handled
            // apart to avoid dividing by 0; a direction without length also lands there and gives
            // 90.
            float radians = 0.0f;
            if (x > 0.0f) {
                radians = std::atan(y / x);
            } else if (x < 0.0f) {
                radians = std::atan(y / x) + 3.14159265f;
            } else {
                radians = y >= 0.0f ? 3.14159265f / 2.0f : 3.0f * 3.14159265f / 2.0f;
            }
            angle = radians * 57.2957763671875f;
        }
        pose.rotation = splineRotationFaktor_ * angle + splineRotationOffset_;
        pose.x = unit.x * point.position.x;
        pose.y = unit.y * point.position.y;
        return pose;
    }
    // Compression shortens the face-up and face-down steps but not the selected ones or any
    // rotation, and values up to 1 change nothing. Two face-up steps of 0.3 make 0.6, or 0.3 at a
    // compression of 2.
    const float f = compression_ > 1.0f ? 1.0f / compression_ : 1.0f;
    const float v = static_cast<float>(before.visible);
    const float h = static_cast<float>(before.invisible);
    const float s = static_cast<float>(before.select);
    pose.x = unit.x * (v * deltaVisible_.x * f + h * deltaInvisible_.x * f + s * deltaSelect_.x);
    pose.y = unit.y * (v * deltaVisible_.y * f + h * deltaInvisible_.y * f + s * deltaSelect_.y);
    pose.rotation = v * deltaVisible_.rotation + h * deltaInvisible_.rotation + s * deltaSelect_.rotation;
    return pose;
}

// The point the arrangement's cards are laid out from: the pile's position for a first
// arrangement, otherwise the predecessors' ends combined for each axis on its own. This goes back
// through all predecessors, so moving a card early in the chain shifts everything behind it.
platform::math::Vector2 Anordnung::getOrigin() const {
    if (predecessors_.empty()) return pile_ ? pile_->getPosition() : platform::math::Vector2{};
    std::vector<platform::math::Vector2> ends;
    for (const Anordnung* before : predecessors_) ends.push_back(before->getEndPosition());
    auto axis = [&ends](float platform::math::Vector2::*member, int32_t mode, float ratio) {
        float lo = ends.front().*member;
        float hi = lo;
        float sum = 0.0f;
        for (const auto& e : ends) {
            lo = std::min(lo, e.*member);
            hi = std::max(hi, e.*member);
            sum += e.*member;
        }
        // For ends at 100, 200 and 600, CENTER_MIN gives 100, CENTER_MAX 600 and CENTER_MEDIAN the
        // mean, 300; a ratio of 0.25 gives 225.
        switch (mode) {
        case CENTER_MIN: return lo;
        case CENTER_MAX: return hi;
        case CENTER_MEDIAN: return sum / static_cast<float>(ends.size());
        default: return lo + (hi - lo) * ratio;
        }
    };
    return {axis(&platform::math::Vector2::x, centerModeX_, centerRatioX_),
            axis(&platform::math::Vector2::y, centerModeY_, centerRatioY_)};
}

// Where the next card would lie, which is where the successors begin.
platform::math::Vector2 Anordnung::getEndPosition() const {
    const platform::math::Vector2 origin = getOrigin();
    const platform::math::Vector2 unit = pile_ ? pile_->getOffsetUnit() : platform::math::Vector2{1.0f, 1.0f};
    const float width = pile_ ? pile_->getCardWidth() : 0.0f;
    const float height = pile_ ? pile_->getCardHeight() : 0.0f;
    const uint32_t held = static_cast<uint32_t>(cards_.size());
    // Without a limit the count includes the place asked for. On a spline filled from end to end,
    // place 3 of 3 face-up cards would come out at 3/2 of the length; of 4 it lies at the end.
    const uint32_t count = maxCards_ == Kartenstapel::UNLIMITED ? held + 1 : maxCards_;
    const Pose pose = getCardPose(held, count);
    return {origin.x + width * (unit.x * position_.x + pose.x), origin.y + height * (unit.y * position_.y + pose.y)};
}

// The depth below this arrangement's cards (top) or above them. It counts jitter places rather
// than cards, and removeCard leaves those, so cards further on keep their depth when cards leave
// here. If a lone first arrangement has 5 such places and 2 cards left, its successor's first card
// still gets index 6.
int32_t Anordnung::getDepthBase(bool top) const {
    int32_t base = 0;
    for (const Anordnung* before : predecessors_) base = std::max(base, before->getDepthBase(false));
    if (!top) base += static_cast<int32_t>(jitterOffsets_.size());
    return base;
}

// Sends each card to its place at the given speed, or 0 when speed is null. Cards of the excluded
// run are not moved but still hold their places, so the others do not close up.
void Anordnung::layout(const float* speed, const Kartenstapel::Run* exclude) {
    if (!pile_) return;
    const float rate = speed ? *speed : 0.0f;
    const float width = pile_->getCardWidth();
    const float height = pile_->getCardHeight();
    const platform::math::Vector2 unit = pile_->getOffsetUnit();
    // Jitter follows the face-up step, and the larger axis serves both: with steps (0, 0.2) and
    // pile scales of 1, cards stray up to 0.2 card sizes each way.
    const float jitterScale =
        std::max(pile_->getJitterScaleX() * deltaVisible_.x, pile_->getJitterScaleY() * deltaVisible_.y);
    // With a limit, a spline is divided for the full number of cards, so those already lying there
    // need not shift to make room for new ones.
    const uint32_t count = maxCards_ == Kartenstapel::UNLIMITED ? static_cast<uint32_t>(cards_.size()) : maxCards_;
    const platform::math::Vector2 origin = getOrigin();
    for (size_t i = 0; i < cards_.size(); ++i) {
        Karte* card = cards_[i];
        if (cardInRun(exclude, card)) continue;
        const Pose pose = getCardPose(static_cast<uint32_t>(i), count);
        const platform::math::Vector2 target{
            (jitterScale * jitterOffsets_[i].x + pose.x) * width + origin.x + width * unit.x * position_.x,
            (jitterScale * jitterOffsets_[i].y + pose.y) * height + origin.y + height * unit.y * position_.y};
        card->moveTo(target, rate, 0.0f);
        const float rotation =
            jitterRotations_[i] * pile_->getJitterRotationScale() + pose.rotation + position_.rotation;
        card->setRotation(rotation, rate, 0.0f, true);
    }
}

// Adds to what out already holds and skips cards in it, so calls for overlapping chains can share
// one list. With both flags false nothing is added.
void Anordnung::collectCards(bool faceDown, bool faceUp, std::vector<Karte*>& out) const {
    for (const Anordnung* a : chainOf(this)) {
        for (Karte* card : a->cards_) {
            if (std::find(out.begin(), out.end(), card) != out.end()) continue;
            const bool up = card->isFaceUp();
            if ((faceDown && !up) || (faceUp && up)) out.push_back(card);
        }
    }
}

uint32_t Anordnung::countCards() const {
    uint32_t count = 0;
    for (const Anordnung* a : chainOf(this)) count += static_cast<uint32_t>(a->cards_.size());
    return count;
}

// Room in the whole chain, or its full size when held cards are not subtracted: limits of 10 and 5
// holding 4 and 5 give 6 or 15. One unlimited arrangement makes the result UNLIMITED.
uint32_t Anordnung::getFreeCapacity(bool subtractHeld) const {
    uint64_t total = 0;
    for (const Anordnung* a : chainOf(this)) {
        if (a->maxCards_ == Kartenstapel::UNLIMITED) return Kartenstapel::UNLIMITED;
        total += a->maxCards_;
        if (subtractHeld) total -= std::min<uint64_t>(a->cards_.size(), a->maxCards_);
    }
    // Summed in 64 bits and cut one below UNLIMITED, so a large sum neither wraps nor reads as
    // unlimited.
    return static_cast<uint32_t>(std::min<uint64_t>(total, Kartenstapel::UNLIMITED - 1));
}

// Goes by the covering links, so it is only as current as the last linkCards.
std::vector<Karte*> Anordnung::getFreeCards() const {
    std::vector<Karte*> free;
    for (const Anordnung* a : chainOf(this)) {
        for (Karte* card : a->cards_) {
            if (isFree(*card)) free.push_back(card);
        }
    }
    return free;
}

// The test is asked for free cards only. Without successors the chain is just this arrangement, so
// building it is skipped.
bool Anordnung::hasFreeCard(bool (*test)(const Karte&)) const {
    const auto inArrangement = [test](const Anordnung* a) {
        return std::any_of(a->cards_.begin(), a->cards_.end(),
                           [test](const Karte* card) { return isFree(*card) && test(*card); });
    };
    if (successors_.empty()) return inArrangement(this);
    const std::vector<const Anordnung*> chain = chainOf(this);
    return std::any_of(chain.begin(), chain.end(), inArrangement);
}

// The last card here or, while arrangements are empty, in the ones before, following only the
// first predecessor of each. Null when that whole line is empty.
Karte* Anordnung::getTopCard() const {
    std::set<const Anordnung*> seen;
    const Anordnung* a = this;
    while (a && seen.insert(a).second) {
        if (!a->cards_.empty()) return a->cards_.back();
        a = a->predecessors_.empty() ? nullptr : a->predecessors_.front();
    }
    return nullptr;
}

// Searches breadth first, so the nearest arrangement that holds cards gives its first card.
Karte* Anordnung::getFirstCard() const {
    std::set<const Anordnung*> seen;
    std::deque<const Anordnung*> queue{this};
    while (!queue.empty()) {
        const Anordnung* a = queue.front();
        queue.pop_front();
        if (!seen.insert(a).second) continue;
        if (!a->cards_.empty()) return a->cards_.front();
        for (const Anordnung* next : a->successors_) queue.push_back(next);
    }
    return nullptr;
}

// Puts a wish for an extra card at place 0 and returns whether one was added. If that place
// already has a wish, only its farbe changes and nothing moves. Otherwise wishes at 1 and 3 go to
// 2 and 4, and a limit of 10 becomes 11 so the last place is not lost; UNLIMITED must stay as it
// is to keep its meaning.
bool Anordnung::addExtraCardWish() {
    for (KartenWunsch& wish : wishes_) {
        if (wish.place == 0) {
            wish.farbe = 4;
            return false;
        }
    }
    for (KartenWunsch& wish : wishes_) ++wish.place;
    if (maxCards_ != Kartenstapel::UNLIMITED) ++maxCards_;
    KartenWunsch extra;
    extra.farbe = 4;
    extra.wert = 17;
    extra.place = 0;
    extra.faceUp = 1;
    extra.serial = KartenWunsch::takeSerial();
    wishes_.push_back(extra);
    return true;
}

// Turns a wish that may depend on the card below into up to two alternative requirements and
// returns how many count. Without a card below the wish stands as given. Callers must go by the
// result: at 0 both outputs are filled but their wert is still the wish's own.
int32_t Anordnung::resolveWish(const KartenWunsch& wish, const Karte* below, KartenAnforderung& first,
                               KartenAnforderung& second) const {
    first = requirementOf(wish);
    second = requirementOf(wish);
    if (!below) return 1;
    first.farbe = second.farbe = resolveFarbe(wish.farbe, below->getFarbe());
    std::array<int32_t, 2> ranks{WERT_NICHTS, WERT_NICHTS};
    const WrapAround wrap = pile_ ? pile_->rules.wrap : WrapAround{};
    const int32_t n = resolveWert(wish.wert, below->getWert(), wrap, pile_ && pile_->rules.pairs, ranks);
    if (n >= 1) first.wert = ranks[0];
    if (n >= 2) second.wert = ranks[1];
    return n;
}

int32_t Anordnung::nextWish(KartenAnforderung& first, KartenAnforderung& second) {
    uint32_t place = 0;
    Anordnung* target = findNextFree(place);
    if (!target) return 0;
    // Wishes count places within their own arrangement, so the held count is used here and not
    // place, which counts from this one.
    const uint32_t held = static_cast<uint32_t>(target->cards_.size());
    const auto it = std::find_if(target->wishes_.begin(), target->wishes_.end(),
                                 [held](const KartenWunsch& w) { return w.place == held; });
    if (it == target->wishes_.end()) return 0;
    // For an empty target the card below is the top card of the arrangements before it.
    return target->resolveWish(*it, target->getTopCard(), first, second);
}

// Lists the wishes of this arrangement alone. Unlike nextWish it does not look back for a card
// below place 0.
void Anordnung::collectWishes(std::vector<KartenAnforderung>& out) const {
    for (const KartenWunsch& wish : wishes_) {
        if (wish.place > maxCards_) continue;
        const Karte* below = nullptr;
        // A wish above the cards held has nothing below it yet: with 2 cards, place 2 is resolved
        // against the second card, while place 3 is passed on as given.
        if (wish.place != 0 && wish.place - 1 < cards_.size()) below = cards_[wish.place - 1];
        KartenAnforderung first;
        KartenAnforderung second;
        const int32_t n = resolveWish(wish, below, first, second);
        if (n >= 1) out.push_back(first);
        if (n >= 2) out.push_back(second);
    }
}

// A step covers the card list and the compression only.
void Anordnung::saveUndoStep() {
    save();
    addStep(std::make_unique<AnordnungUndoData>(this, cards_, compression_));
}

// The covering links are not restored here, so they need linkCards afterwards. The jitter lists
// need no restoring, as removeCard does not shorten them.
void Anordnung::AnordnungUndoData::apply() {
    Karte::noteChange();
    owner_->cards_ = cards_;
    owner_->compression_ = compression_;
}

}  // namespace Solitaire
