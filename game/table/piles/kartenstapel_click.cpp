// What a click on a pile does: on the empty pile its CLICK_ON_LEER actions,
// on a face-down card its CLICK_ON_VERDECKT actions.
#include <algorithm>

#include "game/table/cards/karte.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/crt_shuffle.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/style/play_sound.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// Gathers each pile of that name in table order, where findPile() in clickEmpty() yields a single
// one. Without a table the list is empty, so the dealing loops have nothing to visit.
std::vector<Kartenstapel*> clickLinkedPiles(const PileTable* table, const std::wstring& name) {
    std::vector<Kartenstapel*> out;
    if (!table) return out;
    for (Kartenstapel* pile : table->getPiles())
        if (pile && pile->getName() == name) out.push_back(pile);
    return out;
}

// The remembered index falls back to the first free card when the list
// has shrunk below it.
void clampClickIndex(size_t& index, const std::vector<Karte*>& free) {
    // An empty list also gives 0, which is still no usable index, so callers test free.empty()
    // before they read free[index].
    if (index >= free.size()) index = 0;
}

}  // namespace

// False means that no action is set or that the fetches are used up. It is true otherwise, even
// when no linked pile was found or no card came back. That the pile is empty is not checked here.
bool Kartenstapel::clickEmpty() {
    const uint32_t bits = clickOnLeer;
    if (bits == 0) return false;
    // The counter counts clicks, not cards, and is spent before the linked piles are looked up.
    // From 2, two clicks go through and the third returns false. Without this bit the counter is
    // ignored.
    if (bits & CLICK_LEER_HOLEN_XMULT) {
        if (restCountHolen == 0) return false;
        // -1 stays below zero: unlimited fetches.
        if (restCountHolen > 0) --restCountHolen;
    }
    const bool fetch = (bits & CLICK_LEER_HOLEN_VERKN_ALLE) != 0;
    const float arrange = styleSpeed(&Style::arrangeSpeedReveal);
    for (const std::wstring& name : rules.linkedPiles) {
        Kartenstapel* linked = table_ ? table_->findPile(name) : nullptr;
        if (!linked) continue;
        std::vector<Karte*> taken;
        // getCards() hands over a list of its own, so taking cards out of the linked pile below
        // does not disturb the walk. Without the fetch bit the list stays empty and the pile is
        // only relinked and laid out.
        if (fetch) taken = linked->getCards(true, true);
        if (bits & CLICK_LEER_STAPEL_MISCHEN) crtShuffle(taken);
        // Walked backwards, each laid on top: an unshuffled waste comes back
        // in reverse order.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            Karte* card = *it;
            // removeCard() clears the card's pile, so it has to run before the card joins this
            // one.
            linked->removeCard(card);
            addCard(card, nullptr, false, true);
            card->rebuildLinkOffsets();
            // With both bits set, face up wins; with neither, the card keeps its face.
            if (bits & CLICK_LEER_STAPEL_SICHTBAR)
                card->setFaceUp(true, styleSpeed(&Style::makeVisibleSpeed), 0.0f);
            else if (bits & CLICK_LEER_STAPEL_VERDECKEN)
                card->setFaceUp(false, styleSpeed(&Style::makeInvisibleSpeed), 0.0f);
        }
        // Both chains are linked again once the whole batch has moved, and before either pile is
        // laid out.
        if (linked->root_) linked->root_->linkCards();
        if (root_) root_->linkCards();
        linked->relayout(&arrange);
    }
    relayout(&arrange);
    // The click on the first free card passes through all the checks of clickFaceDown(), so a
    // face-up or locked card stays as it is. Its result does not change the one returned here.
    if ((bits & CLICK_LEER_DO_KOVA) && root_) {
        const std::vector<Karte*> free = getFreeCards();
        if (!free.empty()) clickFaceDown(free.front());
    }
    return true;
}

// All refusals come before the first change: null card, no root, a covered, face-up or locked
// card, or no actions set. The place in the free list is remembered rather than the card, because
// the card may leave the pile and the next round then acts on whatever lies at that place.
bool Kartenstapel::clickFaceDown(Karte* card) {
    if (!card || !root_) return false;
    std::vector<Karte*> free = getFreeCards();
    const auto found = std::find(free.begin(), free.end(), card);
    if (found == free.end()) return false;
    size_t index = static_cast<size_t>(found - free.begin());
    if (card->isFaceUp() || card->hasLocks()) return false;
    const uint32_t bits = clickOnVerdeckt;
    if (bits == 0) return false;

    if (bits & CLICK_VERDECKT_RESET_MULTIPLIER) {
        if (GameStyle* gameStyle = StyleManager::getInstance().getGameStyle()) gameStyle->resetMultiplier();
    }
    if ((bits & CLICK_VERDECKT_MAKE_AUTOTIP) && table_) table_->requestHint();

    const float arrange = styleSpeed(&Style::arrangeSpeedReveal);
    const float faceUpSpeed = styleSpeed(&Style::makeVisibleSpeed);
    const float wait = styleSpeed(&Style::revealWait);
    const float wait2 = styleSpeed(&Style::revealWait2);
    // With anzahlAufdecken 0 the loop is skipped, but the pile is still laid out and the click
    // counts as done.
    const uint32_t repeats = (bits & CLICK_VERDECKT_XMULT) ? anzahlAufdecken : 1;
    bool cuePlayed = false;
    for (uint32_t k = 0; k < repeats; ++k) {
        free = getFreeCards();
        clampClickIndex(index, free);
        if (free.empty()) continue;
        Karte* acting = free[index];
        // Only in the first round, before anything is dealt; in a later round it would turn down
        // the cards that this click has just dealt.
        if ((bits & CLICK_VERDECKT_VERKN_VERDECKEN) && k == 0) {
            for (const std::wstring& name : rules.linkedPiles)
                for (Kartenstapel* linked : clickLinkedPiles(table_, name))
                    linked->setAllFaceUp(false, styleSpeed(&Style::makeInvisibleSpeed));
        }
        if (bits & CLICK_VERDECKT_MOVE_VERKN_STAPEL) {
            // The delay grows by one wait per round and per linked name; piles sharing a name get
            // the same delay. With a wait of 0.1 and two names, round 0 uses 0 and 0.1, round 1
            // uses 0.1 and 0.2.
            uint32_t j = k;
            for (const std::wstring& name : rules.linkedPiles) {
                if (free.empty()) break;
                for (Kartenstapel* linked : clickLinkedPiles(table_, name)) {
                    if (free.empty()) break;
                    acting = free[index];
                    const float delay = wait * static_cast<float>(j);
                    // The card disappears while it waits for its turn.
                    const float held = acting->getVisibleDelay();
                    acting->setVisible(false, held > 0.0f ? held : 0.0f);
                    acting->holdDepth(delay);
                    removeCard(acting);
                    linked->addCard(acting, nullptr, true, true);
                    acting->rebuildLinkOffsets();
                    acting->setAnimationDelay(delay, PENDING_ALL);
                    // The card shows again wait2 after its turn: with delay 0.2 and wait2 0.05,
                    // after 0.25. When the sum is not positive, a visibility delay the card
                    // already has is kept.
                    if (delay + wait2 > 0.0f)
                        acting->setVisible(true, delay + wait2);
                    else
                        acting->setVisible(true, std::max(acting->getVisibleDelay(), 0.0f));
                    if (bits & CLICK_VERDECKT_AUFDECKEN) acting->setFaceUp(true, faceUpSpeed, 0.0f);
                    free = getFreeCards();
                    clampClickIndex(index, free);
                    // Layout waits for the last round or for the card that empties the free list.
                    // With three rounds, one linked pile and enough cards, it runs once, after the
                    // third card.
                    if (k + 1 == repeats || free.empty()) linked->relayout(&arrange);
                    // One sound per click, however many cards move.
                    if (!cuePlayed) {
                        cuePlayed = true;
                        if (GameStyle* gameStyle = StyleManager::getInstance().getGameStyle())
                            playSound(gameStyle->soundCues[SOUND_MOVE]);
                    }
                }
                ++j;
            }
        }
        // Without the move bit this is what turns the card where it lies; with it, acting is the
        // last card dealt, which was already turned above.
        if (bits & CLICK_VERDECKT_AUFDECKEN) acting->setFaceUp(true, faceUpSpeed, 0.0f);
    }
    relayout(&arrange);
    return true;
}

}  // namespace Solitaire
