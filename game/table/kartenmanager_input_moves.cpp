// What the table input asks of the table: the card or pile under the pointer
// or under a dragged run, and the moves a double click or a right click makes
// to the first pile that takes a run.
#include <algorithm>
#include <cmath>

#include "engine/core/logger.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/render_list.h"
#include "game/table/style/game_style.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// Compares by identity: the run entry's card is cast up to RenderObjekt so that it can be held
// against whatever a render list hands out. An empty run contains nothing, so a pick without
// exclusions passes every card.
bool inputMovesInRun(const std::vector<Kartenmanager::RunEntry>& run, const RenderObjekt* object) {
    return std::any_of(run.begin(), run.end(), [object](const Kartenmanager::RunEntry& e) {
        return static_cast<RenderObjekt*>(e.first) == object;
    });
}

// The caller names the Style field through a member pointer, so one helper serves all the speeds
// and waits here. The fallback applies only while no style is set.
float inputMovesSpeed(float Style::*member, float fallback) {
    const Style* style = StyleManager::getInstance().getStyle();
    return style ? style->*member : fallback;
}

// A goal pile for a double click or an automatic move: IS_ZIELSTAPEL 1, or
// a pairs pile unless only goals count.
bool inputIsGoalCandidate(const Kartenstapel& pile, bool goalOnly) {
    return pile.isZielstapel == 1 || (!goalOnly && pile.rules.pairs);
}

// These three pile types are left out when autoMoveToGoal gathers its sources, and a joker laid
// onto one of them is not marked as waiting.
bool inputIsBoughtCardPile(const Kartenstapel& pile) {
    return pile.rules.type == STAPELTYP_WILDCARD || pile.rules.type == STAPELTYP_JOKER ||
           pile.rules.type == STAPELTYP_WILDCARD_JOKER;
}

// Takes the run off its source and lays it onto the target, both laid out
// at the automatic-move speed; the cards start after delay.
void inputTransferRun(Kartenstapel* source, Kartenstapel& target, const std::vector<Kartenmanager::RunEntry>& run,
                      float delay, bool delayed) {
    // Worked out once for the whole run: the wildcard flag follows the target, so it is set on
    // arrival at a wildcard pile and cleared on arrival anywhere else. A plain joker pile does not
    // set it.
    const bool toWildcardPile =
        target.rules.type == STAPELTYP_WILDCARD || target.rules.type == STAPELTYP_WILDCARD_JOKER;
    for (const Kartenmanager::RunEntry& entry : run) {
        // A card that lay on no pile comes with a null source, and then there is nothing to take
        // it from.
        if (source && source->getRootAnordnung()) source->removeCard(entry.first);
        entry.first->setIsWildcard(toWildcardPile);
        entry.first->setJokerWaiting(entry.first->getIsJoker() && !inputIsBoughtCardPile(target));
        // Set before either relayout below, so the wait is already on the card when the target
        // gives it its new place.
        if (delayed) entry.first->setAnimationDelay(delay, -1);
    }
    const float speed = inputMovesSpeed(&Style::arrangeSpeedAuto, 2.0f);
    if (source) source->relayout(&speed, nullptr);
    target.dropRun(run, nullptr);
    target.relayout(&speed, nullptr);
}

}  // namespace

// The result tells which outputs are filled: 3 a card and its pile, 1 a card on no pile, 2 a pile
// without a card, 0 neither. Cards are tried first, so a pile is reported only where no card
// outside the excluded run is hit.
int32_t Kartenmanager::pick(const PickRecord& probe, Karte*& card, Kartenstapel*& pile,
                            const std::vector<RunEntry>& excluded) {
    card = nullptr;
    pile = nullptr;
    RenderParams params(nullptr, camera);
    params.flags = RENDER_CARDS;
    RenderList cardList;
    buildRenderList(params, cardList);
    cardList.sort();
    const auto& cardEntries = cardList.getEntries();
    // Goes through the sorted list from its end, so where cards overlap the one sorted last wins.
    for (auto it = cardEntries.rbegin(); it != cardEntries.rend(); ++it) {
        auto* hit = dynamic_cast<Karte*>(it->object.get());
        if (!hit || inputMovesInRun(excluded, hit)) continue;
        if (hit->hitTest(probe) == 0.0f) continue;
        card = hit;
        pile = hit->getPile();
        return pile ? 3 : 1;
    }
    params.flags = RENDER_PILES;
    RenderList pileList;
    buildRenderList(params, pileList);
    const auto& pileEntries = pileList.getEntries();
    for (auto it = pileEntries.rbegin(); it != pileEntries.rend(); ++it) {
        auto* hit = dynamic_cast<Kartenstapel*>(it->object.get());
        if (!hit || hit->overlapWith(probe) == 0.0f) continue;
        pile = hit;
        return 2;
    }
    return 0;
}

// The pointer decides first, with the run itself excluded so that a dragged card does not hide its
// target. Only if the pointer hits nothing do the outlines of the dragged cards decide, by the
// largest overlap. The result codes are those of pick.
int32_t Kartenmanager::pickDropTarget(const PickRecord& probe, Karte*& card, Kartenstapel*& pile,
                                      const std::vector<RunEntry>& run) {
    if (const int32_t found = pick(probe, card, pile, run)) return found;
    if (run.empty()) return 0;
    RenderParams params(nullptr, camera);
    params.flags = RENDER_CARDS | RENDER_PILES;
    RenderList list;
    buildRenderList(params, list);
    list.sort();
    std::vector<PickRecord> dragged;
    for (const RunEntry& entry : run) {
        PickRecord rect;
        rect.camera = camera;
        // The probe stands for the card's whole screen rectangle, not for a single point.
        rect.pointPick = false;
        entry.first->getScreenRect(rect.rect, camera, true);
        dragged.push_back(rect);
    }
    // Cards and piles compete for this one maximum. If a card measures 0.3 and a pile then 0.5,
    // the pile wins and the card is reset to null, giving 2; a later card with 0.4 changes
    // nothing. Starting at 0 keeps out objects that do not overlap, and a tie stays with the
    // object met first.
    float best = 0.0f;
    const auto& entries = list.getEntries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        RenderObjekt* object = it->object.get();
        if (auto* other = dynamic_cast<Karte*>(object)) {
            if (inputMovesInRun(run, other)) continue;
            for (const PickRecord& rect : dragged) {
                const float measure = other->hitTest(rect);
                if (!(measure > best)) continue;
                best = measure;
                card = other;
                pile = other->getPile();
            }
        } else if (auto* otherPile = dynamic_cast<Kartenstapel*>(object)) {
            for (const PickRecord& rect : dragged) {
                const float measure = otherPile->overlapWith(rect);
                if (!(measure > best)) continue;
                best = measure;
                card = nullptr;
                pile = otherPile;
            }
        }
    }
    if (card) return pile ? 3 : 1;
    return pile ? 2 : 0;
}

// The order of the pile list decides, not the quality of the move: the first pile that accepts the
// run gets it. Acceptance is tested while the run still lies on its source, so a false result
// leaves the table as it was. No undo step is saved here.
bool Kartenmanager::moveToAnyPile(Karte* card, Kartenstapel* source, const std::vector<RunEntry>& run) {
    if (source && !source->canPickUp(card)) return false;
    for (Kartenstapel* target : piles) {
        if (!target || target == source || !target->accepts(run, nullptr)) continue;
        inputTransferRun(source, *target, run, 0.0f, false);
        return true;
    }
    return false;
}

bool Kartenmanager::moveToGoalPile(Karte* card, Kartenstapel* source, const std::vector<RunEntry>& run,
                                   const int32_t& staggerIndex, const bool& goalOnly) {
    if (source && !source->canPickUp(card)) return false;
    for (Kartenstapel* target : piles) {
        if (!target || target == source || !inputIsGoalCandidate(*target, goalOnly)) continue;
        if (!target->accepts(run, nullptr)) continue;
        // Moves in a series start one after the other: with the fallback wait of 0.75, index 0
        // starts at once and index 3 after 2.25.
        const float delay = static_cast<float>(staggerIndex) * inputMovesSpeed(&Style::revealWait, 0.75f);
        inputTransferRun(source, *target, run, delay, true);
        return true;
    }
    return false;
}

// Repeats passes over the sources until one moves nothing, because a card taken away can free the
// next one. With a pile given, only that pile is a source. Each single move gets its own undo
// step; the result tells whether there was at least one.
bool Kartenmanager::autoMoveToGoal(Kartenstapel* pile) {
    std::vector<Kartenstapel*> sources;
    if (pile) {
        sources.push_back(pile);
    } else {
        for (Kartenstapel* p : piles)
            if (p && !inputIsBoughtCardPile(*p)) sources.push_back(p);
    }
    // Over all piles a scoring goal is no source: a card would only go from
    // one goal to the next and back, and the passes would never end. A goal
    // the player clicked gives its cards on like any pile.
    if (!pile) std::erase_if(sources, [](const Kartenstapel* p) { return p->isZielstapel == 1; });

    bool moved = false;
    int32_t count = 0;
    // Each pass but the last moves a card; more passes than cards mean the
    // piles hand cards round in a circle.
    const size_t passLimit = cards.size() + 1;
    for (size_t pass = 0;; ++pass) {
        if (pass == passLimit) {
            Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                             L"Automatic move to the goals stopped after " + std::to_wstring(pass) +
                                 L" passes: the piles hand cards round\n");
            break;
        }
        bool movedInPass = false;
        for (Kartenstapel* source : sources) {
            for (Karte* card : source->getCards(false, true)) {
                // A card may have left with the run of an earlier card in this same loop, so its
                // pile is checked again. Face-down cards and cards still on their way are passed
                // over.
                if (card->getPile() != source || !card->isFaceUp() || card->getPositionProgress() < 1.0f) continue;
                std::vector<RunEntry> run;
                int32_t covered = 0;
                int32_t covering = static_cast<int32_t>(source->getMaxRunSize());  // UNLIMITED reads as -1
                card->collectLinked(run, false, covered, covering);
                if (!moveToGoalPile(card, source, run, count, false)) continue;
                if (styleReactions.hooks.addStatistic)
                    styleReactions.hooks.addStatistic(L"MOVED", static_cast<uint32_t>(run.size()));
                ++count;
                // Counted over all passes and set before the undo step is saved, so the first move
                // is saved under number 1. It returns to -1 once the series is over.
                autoMoveNumber = count;
                saveUndoStep();
                movedInPass = true;
                moved = true;
            }
        }
        if (!movedInPass) break;
    }
    autoMoveNumber = -1;
    return moved;
}

}  // namespace Solitaire
