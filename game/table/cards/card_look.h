#pragma once
// What a card reads of the table style, its card set and the style manager,
// gathered in one place so the card's own code speaks of shadows, shading
// and speeds rather than of the style's member names.
#include <cstdint>
#include <string>

#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace Orvo {
class Texture2D;
}

namespace Solitaire {

class Karte;
class Kartenset;
class Kartenstapel;
class Style;

namespace card_look {

struct Shadow {
    platform::math::Vector2 offset;
    platform::math::Color colour;
    float blur = 0.0f;
    uint32_t rings = 0;
    uint32_t samples = 0;
};

// A mark state's motion: the nudge offset, the wobble and their speed.
struct MarkMotion {
    platform::math::Vector2 offset;
    float rotation = 0.0f;
    float speed = 4.0f;
};

enum class Speed {
    ARRANGE,          // ANORDNENSPEED
    UNDO,             // ANORDNENSPEED_UNDO
    UNDO_VISIBILITY,  // UNDO_VISIBILITY_SPEED
    UNDO_ALPHA,       // UNDO_ALPHA_SPEED
    SPEED_MULT,       // ANORDNENSPEED_SPEED_MULT
    MAX_LIN_DIST,     // ANORDNENSPEED_MAX_LIN_DIST
};

// References held by cards (null is ignored).
void retain(Style* style);
void release(Style* style);
void retain(Kartenset* set);
void release(Kartenset* set);

// Style values; each has the style's default when there is no style.
float speed(const Style* style, Speed which);
Shadow shadow(const Style& style, bool lifted);
platform::math::Color shading(const Style& style, int32_t index);
int32_t markFalloff(const Style& style);
float markMin(const Style& style);
MarkMotion markMotion(const Style* style, int32_t state);

// Card-set textures (null where the set has none).
Orvo::Texture2D* face(const Kartenset& set, int32_t suit, int32_t rank);
Orvo::Texture2D* extra(const Kartenset& set, int32_t index);
Orvo::Texture2D* joker(const Kartenset& set);
Orvo::Texture2D* back(const Kartenset& set, uint8_t design, bool flat);
Orvo::Texture2D* mark(const Kartenset& set);
Orvo::Texture2D* wildcard(const Kartenset& set);
Orvo::Texture2D* shape(const Kartenset& set);
Orvo::Texture2D* lock(const Kartenset& set, int32_t k);
Orvo::Texture2D* key(const Kartenset& set, int32_t k);
// Width / height of those faces, 1.0 for an empty slot.
float faceAspect(const Kartenset& set, int32_t suit, int32_t rank);
float extraAspect(const Kartenset& set, int32_t index);
float jokerAspect(const Kartenset& set);
// TIP_COLOR1 (number 1) or TIP_COLOR2 (number 2).
platform::math::Color tipColour(const Kartenset& set, int number);
platform::math::Color markColour(const Kartenset& set);
bool useTextureCheck(const Kartenset& set);
platform::math::Vector2 cardSize(const Kartenset& set);

// The pile a card lies on.
float pileRenderIndex(const Kartenstapel& pile);
int32_t pileShading(const Kartenstapel& pile);
void relayoutPile(Kartenstapel& pile, float speed);
// The pile's own tooltip lines; accepts tells whether it accepts anything.
void pileTooltip(Kartenstapel& pile, std::wstring& out, bool& accepts);
bool pileCanPickUp(const Kartenstapel& pile, Karte& card);
// The pile's accept rules resolved against the card lying on top: the suit
// code, up to two rank codes and how many of them there are.
int32_t pileAcceptedBy(const Kartenstapel& pile, const Karte& card, int32_t& suitCode, int32_t (&rankCodes)[2]);

// A language text by key; empty without the engine's texts.
std::wstring text(const std::wstring& key);

// The style manager's current choices, and the card's connection to its
// style and card-set signals.
Style* currentStyle();
Kartenset* currentKartenset();
bool flatBacks();
void connect(Karte& card);

}  // namespace card_look
}  // namespace Solitaire
