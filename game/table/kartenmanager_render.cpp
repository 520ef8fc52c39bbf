// What the table draws and picks: the render list of one pass, and the lock
// report of the game application.
#include <algorithm>

#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/render_list.h"
#include "game/table/style/background.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// A view-fixed pile whose entry says not to draw it empty disappears while
// it holds no card and has nothing to do on a click.
bool hiddenWhileEmpty(const Kartenstapel& pile, const std::vector<Kartenmanager::StapelPos>& fixed) {
    const bool hideEmpty = std::any_of(fixed.begin(), fixed.end(), [&pile](const Kartenmanager::StapelPos& entry) {
        return entry.name == pile.getName() && !entry.drawIfEmpty;
    });
    return hideEmpty && pile.getCards(true, true).empty() && pile.clickOnLeer == 0;
}

}  // namespace

void Kartenmanager::buildRenderList(RenderParams& params, RenderList& list) {
    // A new stamp per build, never the clock: two builds within one tick
    // would otherwise reuse depths computed before the lift levels changed.
    if (++renderStamp == 0) ++renderStamp;
    list.setStamp(renderStamp);
    if (params.flags & RENDER_PILES)
        for (Kartenstapel* pile : piles)
            if (pile && !hiddenWhileEmpty(*pile, dynamicPiles)) pile->addToRenderList(params, list);
    if (params.flags & RENDER_CARDS)
        for (Karte* card : cards)
            if (card) card->addToRenderList(params, list);
    if (params.flags & RENDER_BACKGROUND)
        if (Background* background = StyleManager::getInstance().getBackground())
            background->addToRenderList(params, list);
}

void Kartenmanager::reportLockedCards() {
    Vec4 largest;
    bool any = false;
    for (const Karte* card : cards) {
        if (!card) continue;
        const Vec4 locks = card->getLocksShown();
        if (!(platform::math::vec4Length(locks) > 0.0f)) continue;
        largest = platform::math::vec4Maximize(largest, locks);
        any = true;
    }
    if (any) locksShown.emit(largest);
}

}  // namespace Solitaire
