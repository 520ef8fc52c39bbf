// The pile as a table object: its rectangle, drawing, picking, tooltip and
// mark state.
#include <algorithm>
#include <deque>
#include <set>

#include "engine/core/format.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/sprites/shapes_2d.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "game/table/cards/card_look.h"
#include "game/table/cards/karte.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/kartenset.h"

namespace Solitaire {

using platform::math::Color;
using platform::math::Vector2;

namespace {

// Rooms of 14 or more are not worth a tooltip line.
constexpr uint32_t PILE_REST_LINE_LIMIT = 14;

// A missing texture just leaves its layer out, so draw() can pass on the card set's pictures
// without checking them.
void drawPileLayer(Orvo::BaseSprite& sprite, Orvo::Texture2D* texture, const Orvo::FRect& rect, uint32_t argb) {
    if (!texture) return;
    sprite.drawTextureInRect(texture, nullptr, &rect, Orvo::SDP_SCALE, Orvo::SDP_SCALE, &argb);
}

// The language text of key formatted with n; empty when the text is missing.
std::wstring pileCountLine(const wchar_t* key, uint32_t n) {
    const std::wstring format = card_look::text(key);
    if (format.empty()) return {};
    return Orvo::formatWide(format, n);
}

}  // namespace

// The camera's pan shifts the centre, while its zoom changes only the size. Without a camera the
// rectangle is in table coordinates.
void Kartenstapel::getScreenRect(Orvo::FRect& out, SolitaireCamera* camera) const {
    Vector2 centre = position_;
    float s = 1.0f;
    if (camera) {
        centre += camera->getPanOffset();
        s = camera->getZoom();
    }
    float w = cardWidth_, h = cardHeight_;
    if (kartenset_) {
        // The picture is fitted inside the card size without distortion. For a card of 80 by 120,
        // an aspect of 0.5 narrows the width to 60, and an aspect of 1 lowers the height to 80. An
        // aspect of zero or less keeps the card size, and the test on h keeps w / h from dividing
        // by zero.
        const float ratio = kartenset_->getAspect(Kartenset::pileSlot(rules.type));
        if (ratio > 0.0f && h > 0.0f) {
            if (ratio < w / h)
                w = h * ratio;
            else if (ratio > w / h)
                h = w / ratio;
        }
    }
    const float halfW = scale_ * w * s * 0.5f, halfH = scale_ * h * s * 0.5f;
    out = Orvo::FRect(centre.x - halfW, centre.y - halfH, centre.x + halfW, centre.y + halfH);
}

// Starts from the pile's own place, so an empty pile still has bounds.
void Kartenstapel::getBounds(Orvo::FRect& out, bool current) const {
    getScreenRect(out, nullptr);
    for (Karte* card : getCards(true, true)) {
        Orvo::FRect rect;
        card->getScreenRect(rect, nullptr, !current);
        out.unite(rect);
    }
}

// Height matters only for whether the rectangles meet at all. With the pile at x 0 to 80 and the
// dragged rectangle at 50 to 130, the shared width is 30 and the result 900. Point picks give just
// 0 or 1, so the two kinds of result should not be compared with each other.
float Kartenstapel::overlapWith(const PickRecord& query) const {
    Orvo::FRect own;
    getScreenRect(own, query.camera);
    const Orvo::FRect& r = query.rect;
    if (query.pointPick) {
        const float x = (r.x_min + r.x_max) * 0.5f, y = (r.y_min + r.y_max) * 0.5f;
        // A centre exactly on the edge counts as inside.
        return x >= own.x_min && x <= own.x_max && y >= own.y_min && y <= own.y_max ? 1.0f : 0.0f;
    }
    if (!own.intersects(r)) return 0.0f;
    const float width = std::min(own.x_max, r.x_max) - std::max(own.x_min, r.x_min);
    return width * width;
}

Vector2 Kartenstapel::getTopPosition() const {
    if (!root_) return position_;
    // Arrangements nearer the root are looked at first. The seen set keeps one that is reachable
    // by two ways from being queued twice, and ends the search if the links form a ring.
    std::deque<const Anordnung*> queue{root_};
    std::set<const Anordnung*> seen{root_};
    while (!queue.empty()) {
        const Anordnung* a = queue.front();
        queue.pop_front();
        if (!a->getCards().empty()) return a->getCards().front()->getPosition(false);
        for (const Anordnung* next : a->getSuccessors())
            if (seen.insert(next).second) queue.push_back(next);
    }
    return position_;
}

// Asks neither for drawStapel nor for a card set, so a pile that draws nothing still offers a
// shape to pick.
bool Kartenstapel::getPickShape(Orvo::My2DQuad& out) {
    Orvo::FRect rect;
    getScreenRect(rect, nullptr);
    out = Orvo::makeSpriteQuad(
        Orvo::SpriteDrawParams(rect, 0.0f, Vector2(0.5f, 0.5f), Orvo::SpriteDrawParams::FLAG_CENTER_RELATIVE));
    return true;
}

Orvo::Texture2D* Kartenstapel::getTexture() { return kartenset_ ? card_look::shape(*kartenset_) : nullptr; }

// Later layers cover earlier ones: the empty place, then the accepted suit and rank, and the mark
// on top.
void Kartenstapel::draw(RenderParams& params) {
    if (!drawStapel || !kartenset_ || !style_ || !params.sprite) return;
    Orvo::BaseSprite& sprite = *params.sprite;
    const Kartenset& set = *kartenset_;
    Orvo::FRect rect;
    getScreenRect(rect, params.camera);
    drawPileLayer(sprite, set.getTexture(Kartenset::pileSlot(rules.type)), rect, 0xFFFFFFFFu);
    // Either value alone being NICHTS drops both pictures, since such a pile takes no card while
    // empty.
    if (rules.acceptSuitEmpty != FARBE_NICHTS && rules.acceptRankEmpty != WERT_NICHTS) {
        // The top byte is the alpha: 0x80 is 128 of 255, about half, so the empty place shows
        // through.
        constexpr uint32_t halfWhite = 0x80FFFFFFu;
        drawPileLayer(sprite, set.getTexture(Kartenset::acceptSuitSlot(rules.acceptSuitEmpty)), rect, halfWhite);
        drawPileLayer(sprite, set.getTexture(Kartenset::acceptRankSlot(rules.acceptRankEmpty)), rect, halfWhite);
    }
    if (mouseState != SELECT_NONE) drawPileLayer(sprite, card_look::mark(set), rect, highlightColour.toArgb());
}

// Each part is added with a separator behind it, and the surplus at the end is cut off last.
// Building the text also clears the dirty flag, even if the caller drops the result.
void Kartenstapel::getTooltipText(std::wstring& out, bool detailed, bool& capacityLeft) {
    tooltipDirty = false;
    const std::wstring& sep = textSeparator;
    std::wstring text = card_look::text(stapelTypKey(rules.type)) + sep;
    const uint32_t n = static_cast<uint32_t>(getCards(true, true).size());
    const std::wstring sizeLine = pileCountLine(n == 1 ? L"KARTENSTAPELSIZE_EZ" : L"KARTENSTAPELSIZE", n);
    if (!sizeLine.empty()) text += sizeLine + sep;
    // Without a root the room stays 0, so such a pile reads as full, though no line about the room
    // is added.
    uint32_t room = 0;
    if (root_) {
        room = root_->getFreeCapacity(true);
        // A room of 13 gets a line and 14 does not; 0 gets one too.
        if (room != UNLIMITED && room < PILE_REST_LINE_LIMIT) {
            const std::wstring restLine =
                pileCountLine(room == 1 ? L"KARTENSTAPELRESTSIZE_EZ" : L"KARTENSTAPELRESTSIZE", room);
            if (!restLine.empty()) text += restLine + sep;
        }
    }
    if (detailed) {
        const int32_t suit = rules.acceptSuitEmpty, rank = rules.acceptRankEmpty;
        if (room != 0) {
            if (suit != FARBE_NICHTS && rank != WERT_NICHTS) text += card_look::text(L"AKZEPTIERT");
            // An open suit or rank is left out in favour of the other: any suit with a fixed rank
            // names the rank, a fixed suit with any rank names the suit. With both open, the
            // suit's text stands for both; with both fixed, both are named.
            if (suit == FARBE_ALLES)
                text += rank == WERT_ALLES ? farbeText(suit) : wertText(rank);
            else if (rank == WERT_ALLES)
                text += farbeText(suit);
            else if (suit != FARBE_NICHTS && rank != WERT_NICHTS)
                text += farbeText(suit) + L" " + wertText(rank);
        } else {
            text += card_look::text(L"AKZEPTIERT") + wertText(WERT_NICHTS);
        }
    }
    capacityLeft = room != 0;
    // The test for an empty separator is needed to end the loop: an empty one would match at every
    // pass and cut nothing.
    while (!sep.empty() && text.size() >= sep.size() && text.compare(text.size() - sep.size(), sep.size(), sep) == 0)
        text.resize(text.size() - sep.size());
    out = text;
}

// Only withAccepted has an effect here, as the detailed switch; the room flag is dropped.
void Kartenstapel::getTooltipText(std::wstring& out, bool, bool withAccepted, bool) {
    bool capacityLeft = false;
    getTooltipText(out, withAccepted, capacityLeft);
}

void Kartenstapel::setMouseState(int32_t state, float duration) {
    KartenObjekt::setMouseState(state, duration);
    for (Karte* card : getCards(true, true)) card->setMouseState(state, duration);
}

}  // namespace Solitaire
