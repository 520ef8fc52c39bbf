/*
 * Gives card code a set of free functions for reading styles, card sets, piles and translated
 * texts without touching those classes itself. A caller usually fetches the current style or card
 * set from the StyleManager through the functions near the end, then passes it to the readers
 * above them, which pick a field or turn a request into a texture slot. Reference counting stays
 * with the caller through the retain and release pairs. Connecting a card to the manager's two
 * change signals tells it when what it fetched has been replaced.
 */
#include "game/table/cards/card_look.h"

#include "engine/core/sigslot.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/resources/language_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/pile_rules.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire::card_look {

using platform::math::Color;
using platform::math::Vector2;

// Null is accepted, so a caller can retain whatever pointer it holds without testing it. Each call
// that adds a reference needs one matching release.
void retain(Style* style) {
    if (style) style->addRef();
}

void release(Style* style) {
    if (style) style->release();
}

void retain(Kartenset* set) {
    if (set) set->addRef();
}

void release(Kartenset* set) {
    if (set) set->release();
}

float speed(const Style* style, Speed which) {
    // Stands in when the caller has no style, so a speed is available even then. It is built on
    // the first call and kept for later ones.
    static const Style defaults(L"DEFAULT");
    const Style& s = style ? *style : defaults;
    switch (which) {
    case Speed::ARRANGE: return s.arrangeSpeed;
    case Speed::UNDO: return s.arrangeSpeedUndo;
    case Speed::UNDO_VISIBILITY: return s.undoVisibilitySpeed;
    case Speed::UNDO_ALPHA: return s.undoAlphaSpeed;
    case Speed::SPEED_MULT: return s.arrangeSpeedMult;
    case Speed::MAX_LIN_DIST: return s.arrangeMaxLinDist;
    }
    // Reached only if the value matches none of the cases above.
    return s.arrangeSpeed;
}

// SHADOW_DIST holds the resting card's offset, then the lifted card's.
Shadow shadow(const Style& style, bool lifted) {
    const size_t i = lifted ? 1 : 0;
    // The index selects one entry per field but a pair of offsets: a lifted card has i = 1 and
    // reads shadowDist[2] and shadowDist[3].
    return {Vector2(style.shadowDist[2 * i], style.shadowDist[2 * i + 1]), style.shadowColor[i], style.shadowBlur[i],
            style.shadowRings[i], style.shadowSamples[i]};
}

Color shading(const Style& style, int32_t index) { return style.getShadingColor(index); }

int32_t markFalloff(const Style& style) { return style.markFalloff; }

float markMin(const Style& style) { return style.markMin; }

// Without a style, or without a motion for the state, the result is a default MarkMotion.
MarkMotion markMotion(const Style* style, int32_t state) {
    if (!style) return {};
    // The hint states are handled before the table of select motions. Both read the style's
    // current hint values, so cards hinted at the same moment get the same offset and rotation.
    if (state == SELECT_TIP1 || state == SELECT_TIP2)
        return {style->hintOffset.current, style->hintRotation.current, 4.0f};
    if (const StyleMotion* motion = style->getSelectMotion(state))
        return {motion->offset, motion->rotation, motion->speed};
    return {};
}

Orvo::Texture2D* face(const Kartenset& set, int32_t suit, int32_t rank) {
    return set.getTexture(Kartenset::faceSlot(suit, rank));
}

Orvo::Texture2D* extra(const Kartenset& set, int32_t index) { return set.getTexture(Kartenset::extraSlot(index)); }

Orvo::Texture2D* joker(const Kartenset& set) { return set.getTexture(Kartenset::JOKER_SLOT); }

Orvo::Texture2D* back(const Kartenset& set, uint8_t design, bool flat) {
    return set.getTexture(Kartenset::backSlot(flat ? 1 : 0, design));
}

Orvo::Texture2D* mark(const Kartenset& set) { return set.getTexture(Kartenset::MARK_SLOT); }

Orvo::Texture2D* wildcard(const Kartenset& set) { return set.getTexture(Kartenset::WILDCARD_SLOT); }

Orvo::Texture2D* shape(const Kartenset& set) { return set.getTexture(Kartenset::SHAPE_SLOT); }

Orvo::Texture2D* lock(const Kartenset& set, int32_t k) { return set.getTexture(Kartenset::lockSlot(k)); }

Orvo::Texture2D* key(const Kartenset& set, int32_t k) { return set.getTexture(Kartenset::keySlot(k)); }

// Uses the same slot calculation as face, which keeps the aspect matched to the texture; a change
// to one must be made in both.
float faceAspect(const Kartenset& set, int32_t suit, int32_t rank) {
    return set.getAspect(Kartenset::faceSlot(suit, rank));
}

float extraAspect(const Kartenset& set, int32_t index) { return set.getAspect(Kartenset::extraSlot(index)); }

float jokerAspect(const Kartenset& set) { return set.getAspect(Kartenset::JOKER_SLOT); }

// Any number other than 1 selects the second colour.
Color tipColour(const Kartenset& set, int number) { return number == 1 ? set.getTipColor1() : set.getTipColor2(); }

Color markColour(const Kartenset& set) { return set.getMarkColor(); }

bool useTextureCheck(const Kartenset& set) { return set.useTextureCheck(); }

Vector2 cardSize(const Kartenset& set) { return set.getSize(); }

float pileRenderIndex(const Kartenstapel& pile) { return pile.renderIndex; }

int32_t pileShading(const Kartenstapel& pile) { return pile.abschattung; }

// An empty key, no engine or no language manager all give an empty string. The instance is tested
// before it is fetched, so the function can be called while no engine exists.
std::wstring text(const std::wstring& key) {
    if (key.empty() || !Orvo::OrvoEngine::hasInstance()) return {};
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    return texts ? texts->getTextString(key) : std::wstring();
}

Style* currentStyle() { return StyleManager::getInstance().getStyle(); }

Kartenset* currentKartenset() { return StyleManager::getInstance().getKartenset(); }

bool flatBacks() { return StyleManager::getInstance().getCardsBg() == 1; }

// The handlers are members of the card itself, so each connected card is notified individually.
void connect(Karte& card) {
    StyleManager& manager = StyleManager::getInstance();
    manager.styleChanged.connect(&card, &Karte::onStyleChanged);
    manager.kartensetChanged.connect(&card, &Karte::onKartensetChanged);
}

}  // namespace Solitaire::card_look
