// Placeholder until the style and card-set classes are in the tree: every
// style value is its default and a card set has no textures.
#include "game/table/cards/card_look.h"

namespace Solitaire::card_look {

using platform::math::Color;
using platform::math::Vector2;

// Nothing is counted here, so Karte's paired retain and release calls work with null as well as
// with a pointer.
void retain(Style*) {}
void release(Style*) {}
void retain(Kartenset*) {}
void release(Kartenset*) {}

// The style is never read, so null is fine. The return after the switch covers a value outside the
// enumeration.
float speed(const Style*, Speed which) {
    switch (which) {
        case Speed::ARRANGE: return 1.0f;
        case Speed::UNDO: return 2.0f;
        case Speed::UNDO_VISIBILITY: return 4.0f;
        case Speed::UNDO_ALPHA: return 4.0f;
        // Karte::startPosition divides by the distance, capped at MAX_LIN_DIST, and multiplies by
        // this. As both are 100, a move of 100 units or more runs at exactly the speed asked for.
        case Speed::SPEED_MULT: return 100.0f;
        case Speed::MAX_LIN_DIST: return 100.0f;
    }
    return 1.0f;
}

// The same shadow for resting and lifted cards; its alpha of 64/255 is about a quarter.
Shadow shadow(const Style&, bool) { return {Vector2(3.0f, 3.0f), Color(0.0f, 0.0f, 0.0f, 64.0f / 255.0f), 2.0f, 1, 8}; }
Color shading(const Style&, int32_t) { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
int32_t markFalloff(const Style&) { return 3; }
float markMin(const Style&) { return 0.2f; }
// The struct's own defaults: no nudge, no wobble and a speed of 4.
MarkMotion markMotion(const Style*, int32_t) { return {}; }

Orvo::Texture2D* face(const Kartenset&, int32_t, int32_t) { return nullptr; }
Orvo::Texture2D* extra(const Kartenset&, int32_t) { return nullptr; }
Orvo::Texture2D* joker(const Kartenset&) { return nullptr; }
Orvo::Texture2D* back(const Kartenset&, uint8_t, bool) { return nullptr; }
Orvo::Texture2D* mark(const Kartenset&) { return nullptr; }
Orvo::Texture2D* wildcard(const Kartenset&) { return nullptr; }
Orvo::Texture2D* shape(const Kartenset&) { return nullptr; }
Orvo::Texture2D* lock(const Kartenset&, int32_t) { return nullptr; }
Orvo::Texture2D* key(const Kartenset&, int32_t) { return nullptr; }
// The aspects are 1.0 to match the null textures above, which count as empty slots.
float faceAspect(const Kartenset&, int32_t, int32_t) { return 1.0f; }
float extraAspect(const Kartenset&, int32_t) { return 1.0f; }
float jokerAspect(const Kartenset&) { return 1.0f; }
// Every number other than 1 gets the second colour.
Color tipColour(const Kartenset&, int number) { return number == 1 ? Color(0, 1, 1, 1) : Color(1, 0, 1, 1); }
Color markColour(const Kartenset&) { return Color(1, 1, 0, 1); }
bool useTextureCheck(const Kartenset&) { return false; }
Vector2 cardSize(const Kartenset&) { return Vector2(88.0f, 128.0f); }

float pileRenderIndex(const Kartenstapel&) { return 0.0f; }
int32_t pileShading(const Kartenstapel&) { return 0; }
void relayoutPile(Kartenstapel&, float) {}
// Clears out, so text left over from an earlier call cannot show up.
void pileTooltip(Kartenstapel&, std::wstring& out, bool& accepts) {
    out.clear();
    accepts = true;
}
bool pileCanPickUp(const Kartenstapel&, Karte&) { return false; }
// The returned 0 says that no rank code applies. The output values are filled all the same, so a
// caller never reads them uninitialised.
int32_t pileAcceptedBy(const Kartenstapel&, const Karte&, int32_t& suitCode, int32_t (&rankCodes)[2]) {
    suitCode = 10;
    rankCodes[0] = rankCodes[1] = 18;
    return 0;
}
std::wstring text(const std::wstring&) { return {}; }

Style* currentStyle() { return nullptr; }
// Null makes Karte's constructor skip both the card set and setSize, so cardSize is not asked
// there.
Kartenset* currentKartenset() { return nullptr; }
bool flatBacks() { return false; }
void connect(Karte&) {}

}  // namespace Solitaire::card_look
