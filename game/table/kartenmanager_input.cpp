// The card table's mouse front end: presses, double clicks, right clicks,
// dragging a run and dropping it on a pile; a click while a god power waits
// goes to that power. The game application calls in with the pointer's
// table point.
#include <cmath>
#include <cstdlib>

#include "engine/runtime/input/input_codes.h"
#include "engine/runtime/input/mouse_state.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"
#include "platform/os/clock.h"

namespace Solitaire {

namespace {

// Two presses closer than this count as a double click even when the input
// layer reports none.
constexpr uint32_t INPUT_DOUBLE_CLICK_MS = 20;
// Added to a press time when the input layer reports a double click: the
// next press sees a press in the future.
constexpr uint32_t INPUT_DOUBLE_CLICK_MARK_MS = 1000;

// With a last press at 4990, a press at 5000 is a double click, and one at 5090 is not. A marked
// press time lies ahead of now: the unsigned difference wraps to a huge number, so the second test
// has to catch it.
bool inputIsDoubleClick(uint32_t now, uint32_t lastPress) {
    return now - lastPress < INPUT_DOUBLE_CLICK_MS || lastPress > now;
}

// The pointer to member lets one helper read whichever speed the caller needs; the fallback
// applies when no style is set.
float inputSpeed(float Style::*member, float fallback) {
    const Style* style = StyleManager::getInstance().getStyle();
    return style ? style->*member : fallback;
}

void inputLayOut(Kartenstapel* pile, float Style::*member, float fallback) {
    if (!pile) return;
    const float speed = inputSpeed(member, fallback);
    pile->relayout(&speed, nullptr);
}

// A rectangle of one unit at the pointer, flagged as a point pick, serves both pressing and
// dropping.
PickRecord inputPointProbe(SolitaireCamera* camera, const platform::math::Vector2& point) {
    PickRecord probe;
    probe.camera = camera;
    probe.rect = Orvo::FRect(point.x, point.y, point.x + 1.0f, point.y + 1.0f);
    probe.pointPick = true;
    return probe;
}

std::vector<Kartenmanager::RunEntry> inputGatherRun(Karte& card, uint32_t maxRunSize) {
    std::vector<Kartenmanager::RunEntry> run;
    int32_t covered = 0;
    int32_t covering = static_cast<int32_t>(maxRunSize);  // UNLIMITED reads as -1: no limit
    card.collectLinked(run, false, covered, covering);
    return run;
}

// The grabbed card and its run are lifted: each card one level more than
// its distance in the run from the grabbed card.
void inputLiftRun(Karte& grabbed, const std::vector<Kartenmanager::RunEntry>& run) {
    // Set up front so that the grabbed card rises even if the run does not contain it. With run
    // distances 2, 3, 4 and the grabbed card at 2, the levels become 1, 2, 3.
    grabbed.setSelectionLevel(1);
    int32_t own = 0;
    for (const Kartenmanager::RunEntry& entry : run)
        if (entry.first == &grabbed) own = entry.second;
    for (const Kartenmanager::RunEntry& entry : run) entry.first->setSelectionLevel(std::abs(own - entry.second) + 1);
}

// The card and every card lying above it come down.
void inputLowerRun(Karte& card) {
    // The cards above are collected afresh instead of taken from dragRun, so the links as they are
    // at this moment decide which cards come down.
    card.setSelectionLevel(0);
    std::vector<Kartenmanager::RunEntry> above;
    int32_t covered = 0;
    int32_t covering = -1;
    card.collectLinked(above, false, covered, covering);
    for (const Kartenmanager::RunEntry& entry : above) entry.first->setSelectionLevel(0);
}

const std::wstring& inputEmitterName(KartensetEmitter emitter) {
    // The function returns a reference, so the empty name needs to outlive the call. Callers take
    // an empty name as no emitter.
    static const std::wstring none;
    const Kartenset* set = StyleManager::getInstance().getKartenset();
    return set ? set->getEmitterName(emitter) : none;
}

}  // namespace

// Cues, counters and particles of the input go through the hooks so that the
// game application and the tests see them.
namespace {

// Without a game style or a hook the cue is silently dropped, so callers need no checks of their
// own.
void inputCue(Kartenmanager& manager, uint32_t sound) {
    if (manager.gameStyle && manager.styleReactions.hooks.playCue)
        manager.styleReactions.hooks.playCue(manager.gameStyle->getSound(sound));
}

void inputCount(Kartenmanager& manager, const wchar_t* counter, uint32_t amount) {
    if (manager.styleReactions.hooks.addStatistic) manager.styleReactions.hooks.addStatistic(counter, amount);
}

void inputAchieve(Kartenmanager& manager, const wchar_t* name) {
    if (manager.inputHooks.countAchievement) manager.inputHooks.countAchievement(name, 1);
}

void inputEmitOn(Kartenmanager& manager, KartensetEmitter emitter, KartenObjekt& object) {
    const std::wstring& name = inputEmitterName(emitter);
    if (!name.empty() && manager.styleReactions.hooks.spawnEmitterAttached)
        manager.styleReactions.hooks.spawnEmitterAttached(name, object);
}

void inputEndDragEmitter(Kartenmanager& manager) {
    if (!manager.dragEmitterRunning) return;
    // Cleared before the hook runs, so each started emitter is ended once even if the hook leads
    // back here.
    manager.dragEmitterRunning = false;
    if (manager.inputHooks.endDragEmitter) manager.inputHooks.endDragEmitter();
}

// A press while the last move still waits for its settle delay settles it.
void inputSettleWaitingMove(Kartenmanager& manager) {
    if (!manager.settlePending || !(manager.settleDelay > 0.0f)) return;
    // The delay is dropped first and update then runs with zero time, so the waiting move is
    // handled before the new press looks at the table.
    manager.settleDelay = -1.0f;
    manager.update(0.0, 0.0, manager.mousePosition);
}

// The double-click move of a card (or a press on a single-click pile).
bool inputDoubleClickMove(Kartenmanager& manager, Karte& card, Kartenstapel* pile,
                          const std::vector<Kartenmanager::RunEntry>& run, bool singleClickPile) {
    // The table's setting decides whether only goal piles or other piles as well may take the
    // card. Listeners hear of the attempt whether or not it succeeds.
    const bool moved = manager.dblClickGoalOnly ? manager.moveToGoalPile(&card, pile, run, 0, true)
                                                : manager.moveToAnyPile(&card, pile, run);
    manager.objectClicked.emit(card, moved);
    if (moved) {
        inputCue(manager, SOUND_MOVE);
        if (card.getPile() != manager.dragSource) {
            inputAchieve(manager, L"KARTEN_MOVED");
            inputCount(manager, L"MOVED", static_cast<uint32_t>(run.size()));
            inputEmitOn(manager, KartensetEmitter::MOVED, card);
        }
        // An earlier press may have lifted this card and those above it, so they are brought down
        // here.
        if (manager.lastPressedCard) inputLowerRun(*manager.lastPressedCard);
        // With dragCard empty, the button release that follows returns without trying to drop
        // anything.
        manager.dragCard = nullptr;
        manager.dragSource = nullptr;
        manager.clearHover();
        // finishMove comes before saveUndoStep, so the saved step includes what it changes.
        manager.finishMove();
        manager.saveUndoStep();
        // handleClick counts a click only when nothing was moved, so the successful case is
        // counted here.
        inputCount(manager, L"CLICK", 1);
        return true;
    }
    card.setMouseState(SELECT_ERROR, 1.0f);
    inputCue(manager, SOUND_ERROR_MOVE);
    // On a single-click pile the player made no double click, so a failed press there shows the
    // error but costs nothing.
    if (!singleClickPile) {
        inputCount(manager, L"FAIL_DBL_CLICK", 1);
        const float penalty = manager.gameStyle ? manager.gameStyle->getWrongDblClickPenalty() : 0.0f;
        // A penalty of zero leaves out the particles as well as the score change.
        if (penalty != 0.0f) {
            manager.addScore(penalty);
            const std::wstring& emitter = inputEmitterName(KartensetEmitter::REMOVEPOINTS);
            const platform::math::Vector2 point = manager.styleReactions.scorePoint;
            if (!emitter.empty() && manager.styleReactions.hooks.spawnEmitterOnPath)
                manager.styleReactions.hooks.spawnEmitterOnPath(emitter, point, point, 0.25f, 2);
        }
    }
    return false;
}

}  // namespace

// May be called with nothing marked. It clears the marks only; hoverLiftedCard keeps its card
// until the hover code lowers it.
void Kartenmanager::clearHover() {
    if (hoverCard) hoverCard->setMouseState(SELECT_NONE, -10.0f);
    if (hoverPile) hoverPile->setMouseState(SELECT_NONE, -10.0f);
    hoverCard = nullptr;
    hoverPile = nullptr;
}

// Entry for double clicks reported by the input layer. It puts the last press 1000 ms ahead, and
// handleClick then treats this press as the second one whatever the real gap. Other buttons, or a
// game that is not running, end here.
void Kartenmanager::onMouseButton(Orvo::MouseState& mouse, const Orvo::OrvoMouseButton& button,
                                  const Vec2& tablePoint) {
    inputSettleWaitingMove(*this);
    // While a god power waits, clicks reach it through handleClick alone.
    if (clickMode != CLICK_MODE_NONE) return;
    const uint32_t now = platform::os::tickCount();
    const bool running = status == GAME_RUNNING;
    if (button == Orvo::MOUSE_LEFT && running) {
        lastLeftPress = now + INPUT_DOUBLE_CLICK_MARK_MS;
    } else if (button == Orvo::MOUSE_RIGHT && running && useRightMouse) {
        lastRightPress = now + INPUT_DOUBLE_CLICK_MARK_MS;
    } else {
        return;
    }
    handleClick(mouse, button, tablePoint);
}

// A press takes one of four ways: to a waiting god power, to the right-click move, to a card, or
// to an empty pile. Storing the press time and lastInputTick at the end affects later calls: the
// first for double clicks, the second because updateHover pauses for 100 ms after it.
void Kartenmanager::handleClick(Orvo::MouseState&, const Orvo::OrvoMouseButton& button, const Vec2& tablePoint) {
    inputSettleWaitingMove(*this);
    const PickRecord probe = inputPointProbe(camera, tablePoint);
    Karte* card = nullptr;
    Kartenstapel* pile = nullptr;

    // A waiting god power takes the click; it keeps waiting until a click
    // suits it.
    if (clickMode != CLICK_MODE_NONE) {
        pick(probe, card, pile, {});
        // Either a permitted card or a permitted pile is enough. A click that suits neither
        // changes nothing, and the power goes on waiting.
        if (!isCardAllowed(card) && !isPilePermitted(pile)) return;
        // A set hook replaces the table's own handling; the two do not both run.
        if (inputHooks.applyGodClick)
            inputHooks.applyGodClick(pile, card);
        else
            applyGodClick(pile, card);
        return;
    }

    const uint32_t now = platform::os::tickCount();
    const bool running = status == GAME_RUNNING;

    if (button == Orvo::MOUSE_RIGHT && running && useRightMouse) {
        // Stays true unless the click hits no pile, so a right click on bare table makes no error
        // sound.
        bool tried = true;
        bool moved = false;
        if (inputIsDoubleClick(now, lastRightPress)) {
            // A double right click names no pile, while a single one passes the pile under the
            // pointer.
            moved = autoMoveToGoal(nullptr);
        } else {
            pick(probe, card, pile, {});
            if (!pile) {
                // Wildcard and joker piles are not emptied by a right click; the attempt counts as
                // failed and gives the error cue.
                tried = false;
            } else if (pile->rules.type == STAPELTYP_WILDCARD || pile->rules.type == STAPELTYP_JOKER ||
                       pile->rules.type == STAPELTYP_WILDCARD_JOKER) {
                moved = false;
            } else {
                moved = autoMoveToGoal(pile);
            }
        }
        if (moved) {
            inputCue(*this, SOUND_MOVE);
            clearHover();
        } else if (tried) {
            inputCue(*this, SOUND_ERROR_MOVE);
        }
        // Overwrites the mark set by onMouseButton, so the next press is measured against the real
        // time.
        lastRightPress = now;
        lastInputTick = platform::os::tickCount();
        return;
    }

    if (button != Orvo::MOUSE_LEFT || !running) {
        lastInputTick = platform::os::tickCount();
        return;
    }

    // Bit 1 of the result means a card was hit, bit 2 a pile without a card under the pointer; the
    // card is looked at first.
    const int32_t hit = pick(probe, card, pile, {});
    if (hit & 1) {
        if (!isCardAllowed(card)) return;
        std::vector<RunEntry> run;
        bool liftAllowed = false;
        // The run is gathered only if the pile lets the card go, and it is limited to the pile's
        // largest run. Otherwise it stays empty and no drag can start.
        if (pile && pile->canPickUp(card)) {
            liftAllowed = true;
            run = inputGatherRun(*card, pile->getMaxRunSize());
        }
        // On such a pile one press on a face-up card already makes the move, so the double-click
        // test is skipped. Face-down cards there are handled as usual.
        const bool singleClickPile = pile && pile->useSingleDblClick && card->isFaceUp();
        // Both presses must hit the same card, and lastPressedCard is set only when a card is
        // lifted. Two quick presses on different cards are two single clicks.
        const bool doubleClick = !singleClickPile && card == lastPressedCard && inputIsDoubleClick(now, lastLeftPress);
        bool moved = false;
        if (doubleClick) inputCount(*this, L"DBL_CLICK", 1);
        if (singleClickPile || doubleClick) moved = inputDoubleClickMove(*this, *card, pile, run, singleClickPile);
        // Stored after the double-click test, which still needs the previous value.
        lastLeftPress = now;
        if (!moved && !singleClickPile) {
            inputCount(*this, L"CLICK", 1);
            if (!card->isFaceUp()) {
                // Cards the click deals off the pile (a stock onto its
                // linked pile) are cards moved, like those of a drag.
                const size_t before = pile ? pile->getCards(true, true).size() : 0;
                if (pile && pile->clickFaceDown(card)) {
                    const size_t after = pile->getCards(true, true).size();
                    // A pile going from 24 to 21 cards counts 3. If the pile grew, nothing is
                    // counted, and the unsigned subtraction cannot wrap.
                    if (after < before) inputCount(*this, L"MOVED", static_cast<uint32_t>(before - after));
                    objectClicked.emit(*card, true);
                    objectClicked.emit(*pile, true);
                    finishMove();
                    saveUndoStep();
                }
            } else if (liftAllowed) {
                clearHover();
                card->setMouseState(SELECT_NONE, -10.0f);
                dragCard = card;
                lastPressedCard = card;
                dragSource = pile;
                dragRun = run;
                // The card's place, the pointer and the camera pan at the moment of the grab are
                // the fixed points from which onMouseMove works out each new position.
                grabCardPosition = card->getPosition(false);
                grabPointer = tablePoint;
                grabCameraPan = camera ? camera->getPanOffset() : Vec2();
                // An emitter left from an earlier drag ends before a new one starts, as there is
                // one flag for both.
                inputEndDragEmitter(*this);
                const std::wstring& emitter = inputEmitterName(KartensetEmitter::MOVE);
                if (!emitter.empty() && inputHooks.startDragEmitter) {
                    inputHooks.startDragEmitter(emitter, *card);
                    dragEmitterRunning = true;
                }
                for (const RunEntry& entry : dragRun) entry.first->rebuildLinkOffsets();
                inputLiftRun(*card, dragRun);
            } else {
                // A face-up card that may not be taken leaves no old drag behind for the move and
                // release handlers to act on.
                dragCard = nullptr;
                dragSource = nullptr;
                dragRun.clear();
                clearHover();
            }
        }
    } else if (hit & 2) {
        if (isPilePermitted(pile)) {
            // Only a click that did something makes an undo step, but listeners are told of it
            // either way.
            const bool did = pile->clickEmpty();
            if (did) {
                finishMove();
                saveUndoStep();
            }
            objectClicked.emit(*pile, did);
        }
    }
    lastInputTick = platform::os::tickCount();
}

void Kartenmanager::onMouseMove(Orvo::MouseState& mouse, const Orvo::OrvoAchse& axis, const Vec2& tablePoint) {
    if (status != GAME_RUNNING) return;
    const float moved = axis == Orvo::X_MOVED ? mouse.lastDeltaX : axis == Orvo::Y_MOVED ? mouse.lastDeltaY : 0.0f;
    // A broken delta counts nothing rather than reaching the counter as an
    // undefined integer.
    if ((axis == Orvo::X_MOVED || axis == Orvo::Y_MOVED) && std::isfinite(moved) && std::fabs(moved) >= 1.0f &&
        std::fabs(moved) < 4294967296.0f)
        inputCount(*this, L"MOUSE_KM", static_cast<uint32_t>(std::fabs(moved)));
    if (!dragCard || !mouse.isButtonDown(Orvo::MOUSE_LEFT)) return;
    const Vec2 pan = camera ? camera->getPanOffset() : Vec2();
    // Computed from the grab point rather than added up step by step, so errors do not build up.
    // With the card grabbed at x 100, the pointer gone from 110 to 160 and the camera panned by
    // 10, the card goes to 100 + 50 - 10 = 140.
    const Vec2 target = grabCardPosition + (tablePoint - grabPointer) - (pan - grabCameraPan);
    const float speed = inputSpeed(&Style::arrangeSpeedMove, 0.0f);
    dragCard->moveTo(target, speed, 0.0f);
    // The rest of the run is laid out after the grabbed card has its new target, since its places
    // depend on that card.
    dragCard->relayoutLinkedSet(speed, dragRun);
}

// Ends a drag: the run goes to the pile under the pointer if that pile accepts it, or else back to
// its source. Without a held card nothing happens.
void Kartenmanager::onMouseRelease(Orvo::MouseState&, const Orvo::OrvoMouseButton& button, const Vec2& tablePoint) {
    if (clickMode != CLICK_MODE_NONE || button != Orvo::MOUSE_LEFT) return;
    Karte* under = nullptr;
    Kartenstapel* hitPile = nullptr;
    const int32_t hit = pickDropTarget(inputPointProbe(camera, tablePoint), under, hitPile, dragRun);
    // Releasing over bare table, or after the game has stopped running, makes the source pile the
    // target.
    Kartenstapel* target = (hit & 2) && status == GAME_RUNNING ? hitPile : dragSource;
    if (!dragCard || !target) return;
    clearHover();
    finishMove();

    Kartenstapel* layOut = dragSource;
    if (isCardAllowed(under) || isPilePermitted(target)) {
        if (target->accepts(dragRun, under)) {
            // A combined wildcard and joker pile counts as both kinds, so toJokerPile includes
            // toWildcardPile.
            const bool toWildcardPile =
                target->rules.type == STAPELTYP_WILDCARD || target->rules.type == STAPELTYP_WILDCARD_JOKER;
            const bool toJokerPile = toWildcardPile || target->rules.type == STAPELTYP_JOKER;
            for (const RunEntry& entry : dragRun) {
                // Each card leaves the source before dropRun adds the run to the target, so that
                // no card is listed in two piles.
                if (dragSource) dragSource->removeCard(entry.first);
                entry.first->setIsWildcard(toWildcardPile);
                // A joker waits once it lies outside a wildcard or joker pile; putting it back on
                // one clears that state.
                entry.first->setJokerWaiting(entry.first->getIsJoker() && !toJokerPile);
            }
            inputLayOut(dragSource, &Style::arrangeSpeed, 1.0f);
            target->dropRun(dragRun, under);
            // A run accepted by its own source pile has not changed piles, so it is not counted as
            // moved.
            if (target != dragSource) {
                inputCount(*this, L"MOVED", static_cast<uint32_t>(dragRun.size()));
                inputEmitOn(*this, KartensetEmitter::MOVED, *dragCard);
            }
            layOut = target;
            inputLayOut(target, &Style::arrangeSpeed, 1.0f);
            saveUndoStep();
            inputAchieve(*this, L"KARTEN_MOVED");
            inputCue(*this, SOUND_MOVE);
        } else if (target != dragSource) {
            dragCard->setMouseState(SELECT_ERROR, 1.0f);
            inputCue(*this, SOUND_ERROR_MOVE);
            inputAchieve(*this, L"KARTEN_MOVE_ERROR");
        }
    }
    // After a refusal layOut is still the source, and this relayout carries the run back to its
    // old place.
    inputLayOut(layOut, &Style::arrangeSpeed, 1.0f);
    // Must run before dragCard is cleared, as the lowering starts from that card.
    inputLowerRun(*dragCard);
    dragSource = nullptr;
    dragCard = nullptr;
    inputEndDragEmitter(*this);
    lastInputTick = platform::os::tickCount();
}

}  // namespace Solitaire
