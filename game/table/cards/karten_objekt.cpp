/*
 * Supplies what cards and piles share by default: an empty tooltip, a saved state without content,
 * and a mark state that also picks the highlight colour.
 */
#include "game/table/cards/karten_objekt.h"

#include "game/table/cards/card_look.h"

namespace Solitaire {

std::wstring textSeparator = L"\n";

KartenObjekt::KartenObjekt(uint32_t objectId) : id(objectId) {}

KartenObjekt::KartenObjekt(Orvo::XMLNode& node, uint32_t objectId) : RenderObjekt(node), id(objectId) {}

void KartenObjekt::getTooltipText(std::wstring& out, bool, bool, bool) {
    tooltipDirty = false;
    out.clear();
}

// Cards and piles keep their own parts of a saved game.
void KartenObjekt::writeState(Orvo::XMLNode&) {}

void KartenObjekt::readState(Orvo::XMLNode&) {}

void KartenObjekt::setMouseState(int32_t state, float duration) {
    mouseState = state;
    mouseStateTime = duration;
    // The numbers run crosswise: SELECT_TIP2 takes tip colour 1 and SELECT_TIP1 takes 2. Without a
    // card set the highlight falls back to the default colour, whatever the state.
    const Kartenset* set = highlightKartenset();
    if (set && state == SELECT_TIP2)
        highlightColour = card_look::tipColour(*set, 1);
    else if (set && state == SELECT_TIP1)
        highlightColour = card_look::tipColour(*set, 2);
    else
        highlightColour = platform::math::Color();
}

}  // namespace Solitaire
