// What happens after a move: star cards, keys and locks, wildcards and
// jokers are settled, the goal piles counted and scored, and the game tested
// for a win and a loss.
#include <algorithm>
#include <array>

#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/play_sound.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

using SettleVec4 = platform::math::Vector4;

std::array<float, 4> settleChannels(const SettleVec4& v) { return {v.x, v.y, v.z, v.w}; }
SettleVec4 settleVector(const std::array<float, 4>& c) {
    SettleVec4 v;
    v.x = c[0];
    v.y = c[1];
    v.z = c[2];
    v.w = c[3];
    return v;
}

Style* settleTableStyle() { return StyleManager::getInstance().getStyle(); }
float settleFadeoutSpeed() {
    Style* style = settleTableStyle();
    return style ? style->fadeoutSpeed : 1.0f;
}

bool settleIsCollectorPile(const Kartenstapel& pile, int32_t collectorType) {
    return pile.rules.type == collectorType || pile.rules.type == STAPELTYP_WILDCARD_JOKER;
}

// Whether a card lies free on an ordinary pile and may be taken to the pile
// of collectorType: wildcards to WILDCARD, jokers to JOKER.
// A card that is both stays on whichever of the two piles it reached, or it
// would be passed back and forth for ever.
bool settleCanCollect(const Karte& card, int32_t collectorType) {
    const Kartenstapel* pile = card.getPile();
    if (!pile || settleIsCollectorPile(*pile, collectorType)) return false;
    if (card.getIsWildcard() && settleIsCollectorPile(*pile, STAPELTYP_WILDCARD)) return false;
    if (card.getIsJoker() && settleIsCollectorPile(*pile, STAPELTYP_JOKER)) return false;
    // A joker laid out by the player stays until it has carried a card.
    if (collectorType == STAPELTYP_JOKER && card.isJokerWaiting()) return false;
    const bool kind = collectorType == STAPELTYP_WILDCARD ? card.getIsWildcard() : card.getIsJoker();
    return kind && card.getCoveringCards().empty() && pile->canPickUp(const_cast<Karte*>(&card));
}

bool settleIsBoughtCardPile(const Kartenstapel& pile) {
    return pile.rules.type == STAPELTYP_WILDCARD || pile.rules.type == STAPELTYP_JOKER ||
           pile.rules.type == STAPELTYP_WILDCARD_JOKER;
}

// A bought wildcard laid out plays as an ordinary card of its suit and rank,
// one more than the deck holds: once the goals hold as many cards of that
// suit and rank as the deck has, a copy lying free on an ordinary pile can
// reach no goal and would stand between the player and the win. Whether
// the card is such a copy (the bought card or the deck's own, whichever is
// left over).
bool settleIsSurplusCopy(const Kartenmanager& manager, const Karte& card) {
    const Kartenstapel* pile = card.getPile();
    if (!pile || pile->isZielstapel != 0 || settleIsBoughtCardPile(*pile) || card.isExtra() || card.getIsWildcard() ||
        card.getIsJoker() || !card.getCoveringCards().empty())
        return false;
    auto same = [&card](const Karte* other) {
        return other && other->getFarbe() == card.getFarbe() && other->getWert() == card.getWert();
    };
    const auto& bought = manager.boughtCards;
    const bool boughtWildcardOfIt = std::any_of(bought.begin(), bought.end(), [&same](const Karte* b) {
        return same(b) && !b->getIsJoker() && (!b->getPile() || !settleIsBoughtCardPile(*b->getPile()));
    });
    if (!boughtWildcardOfIt) return false;
    size_t inDeck = 0, onGoal = 0;
    for (const Karte* other : manager.getCards()) {
        if (!same(other)) continue;
        if (std::find(bought.begin(), bought.end(), other) == bought.end()) ++inDeck;
        const Kartenstapel* at = other->getPile();
        if (at && at->isZielstapel != 0 && !settleIsBoughtCardPile(*at)) ++onGoal;
    }
    return onGoal >= inDeck && const_cast<Kartenstapel*>(pile)->canPickUp(const_cast<Karte*>(&card));
}

// Score particles travel a wavy path: its amplitude as a share of the
// distance, and its waves.
constexpr float SETTLE_SCORE_PATH_AMPLITUDE = 0.25f;
constexpr int32_t SETTLE_SCORE_PATH_WAVES = 2;

// The current card set's emitter of that kind, or an empty name.
std::wstring settleEmitterName(KartensetEmitter emitter) {
    const Kartenset* kartenset = StyleManager::getInstance().getKartenset();
    return kartenset ? kartenset->getEmitterName(emitter) : std::wstring();
}

}  // namespace

void Kartenmanager::addScore(const float& points) {
    scorePlus = std::max(scorePlus + points, 0.0f);
    money = std::max(money + points, 0.0f);
    // The points as given, before the score stops at 0.
    if (inputHooks.countAchievement) inputHooks.countAchievement(L"SCORE_CHANGED", points);
}

float Kartenmanager::getGoalRatio() const {
    // A variant without cards has nothing to put on a goal.
    return deckSize == 0 ? 0.0f : static_cast<float>(goalCountAll) / static_cast<float>(deckSize);
}

void Kartenmanager::settle() {
    settleMove(true);
    buildLegalMoves();
    checkWin();
    if (autoCheckEnd) checkLoss();
}

void Kartenmanager::settleMove(const bool& countPoints) {
    auto cue = [this](uint32_t sound) {
        if (gameStyle) playCue(gameStyle->getSound(sound));
    };
    const float fadeout = settleFadeoutSpeed();
    const float noDelay = 0.0f;
    for (bool change = true; change;) {
        change = false;
        for (Kartenstapel* pile : piles)
            if (pile && pile->exposeExtraCards(true)) change = true;

        // Keys that reached a goal are used up.
        const SettleVec4 noKeys;
        for (Karte* card : cards) {
            if (!card || !card->getPile() || card->getPile()->isZielstapel == 0) continue;
            const std::array<float, 4> keys = settleChannels(card->getKeys(false));
            if (std::all_of(keys.begin(), keys.end(), [](float k) { return k == 0.0f; })) continue;
            cue(SOUND_UNKEYED);
            for (uint32_t k = 0; k < 4; ++k)
                if (keys[k] != 0.0f) cue(SOUND_UNKEYED1 + k);
            card->setKeys(noKeys, fadeout, noDelay);
        }

        // A lock of a channel falls to the largest key of that channel still
        // on the table: it opens once no card carries the key.
        std::array<float, 4> keysLeft{0.0f, 0.0f, 0.0f, 0.0f};
        for (Karte* card : cards) {
            if (!card) continue;
            const std::array<float, 4> keys = settleChannels(card->getKeys(false));
            for (uint32_t k = 0; k < 4; ++k) keysLeft[k] = std::max(keysLeft[k], keys[k]);
        }
        std::array<float, 4> lowered{0.0f, 0.0f, 0.0f, 0.0f};
        bool unlocked = false;
        for (Karte* card : cards) {
            if (!card || !card->hasLocks()) continue;
            std::array<float, 4> lock = settleChannels(card->getLocks(false));
            for (uint32_t k = 0; k < 4; ++k) {
                if (keysLeft[k] < lock[k]) {
                    lock[k] = keysLeft[k];
                    lowered[k] = 1.0f;
                }
            }
            card->setLocks(settleVector(lock), fadeout, noDelay);
            if (!card->hasLocks()) unlocked = change = true;
        }
        if (unlocked) {
            cue(SOUND_UNLOCKED);
            for (uint32_t k = 0; k < 4; ++k)
                if (lowered[k] == 1.0f) cue(SOUND_UNLOCKED1 + k);
            locksOpened.emit(settleVector(lowered));
        }

        // Free wildcards and jokers go to their piles.
        Style* style = settleTableStyle();
        const float revealSpeed = style ? style->arrangeSpeedReveal : 1.0f;
        for (Karte* card : cards) {
            Kartenstapel* pile = card ? card->getPile() : nullptr;
            if (!pile) continue;
            // A laid joker that carries a card has served: it goes back once
            // it lies free again.
            if (card->isJokerWaiting() && !card->getCoveringCards().empty()) card->setJokerWaiting(false);
            Kartenstapel* collector = nullptr;
            bool joker = false;
            // The WILDCARD_JOKER pile collects both where a pile of the
            // card's own kind is missing.
            if (settleCanCollect(*card, STAPELTYP_WILDCARD)) collector = findWildcardPile();
            if (!collector && settleCanCollect(*card, STAPELTYP_JOKER)) {
                collector = findJokerPile();
                joker = true;
            }
            // A copy of a laid-out bought wildcard that no goal can take any
            // more is put away on the wildcard pile, as a used card: it
            // stays an ordinary card and goes back to no one's stock.
            const bool surplus = !collector && settleIsSurplusCopy(*this, *card) && findWildcardPile();
            if (surplus) {
                Kartenstapel* away = findWildcardPile();
                pile->removeCard(card);
                away->addCard(card, nullptr, true, false);
                card->rebuildLinkOffsets();
                change = true;
                away->relayout(&revealSpeed);
            }
            if (collector) {
                pile->removeCard(card);
                collector->addCard(card, nullptr, true, false);
                card->rebuildLinkOffsets();
                change = true;
                collector->relayout(&revealSpeed);
                cue(joker ? SOUND_JOKER_FOUND : SOUND_WILDCARD_FOUND);
                (joker ? jokerFound : wildcardFound).emit(*card);
            }
            card->setMoveable(pile->canPickUp(card));
        }

        if (change) update(0.0, 0.0, mousePosition);
    }

    for (Karte* card : cards) {
        Kartenstapel* pile = card ? card->getPile() : nullptr;
        if (!pile) continue;
        const int32_t old = card->getGoalKind();
        card->setGoalKind(static_cast<int32_t>(pile->isZielstapel));
        const int32_t type = pile->rules.type;
        if (old != 1 && pile->isZielstapel == 1 && countPoints && type != STAPELTYP_WILDCARD &&
            type != STAPELTYP_JOKER && type != STAPELTYP_WILDCARD_JOKER) {
            // The card sparkles where it is, and its points fly from there
            // (on the screen) to the score display.
            const TableReactionHooks& hooks = styleReactions.hooks;
            const std::wstring sparkle = settleEmitterName(KartensetEmitter::TO_ZIEL);
            if (!sparkle.empty() && hooks.spawnEmitterAttached) hooks.spawnEmitterAttached(sparkle, *card);
            const std::wstring points = settleEmitterName(KartensetEmitter::ADDPOINTS);
            if (!points.empty() && hooks.spawnEmitterOnPath) {
                const Vec2 at = card->getPosition(true);
                hooks.spawnEmitterOnPath(points, camera ? camera->viewToTable(at, false) : at,
                                         styleReactions.scorePoint, SETTLE_SCORE_PATH_AMPLITUDE,
                                         SETTLE_SCORE_PATH_WAVES);
            }
            cardToGoal.emit(*card);
        }
    }

    uint32_t count1 = 0;
    uint32_t count2 = 0;
    for (Kartenstapel* pile : piles) {
        if (!pile || pile->isZielstapel == 0) continue;
        const auto n = static_cast<uint32_t>(pile->getCards(true, true).size());
        if (pile->isZielstapel == 1) count1 += n;
        if (pile->isZielstapel == 2) count2 += n;
    }

    if (countPoints && count1 != goalCount1 && !finished && gameStyle) {
        if (count1 > goalCount1) {
            const uint32_t n = count1 - goalCount1;
            cue(SOUND_TO_ZIEL);
            for (uint32_t i = 0; i < n; ++i) {
                const float points = gameStyle->getMultiplier() * gameStyle->moveOnGoal;
                if (gameStyle->autoMultiplier) gameStyle->increaseMultiplier();
                addScore(points);
            }
            cardsToGoal.emit(n);
            if (inputHooks.countAchievement) inputHooks.countAchievement(L"KARTEN_MOVE_TO_ZIEL", n);
        } else {
            if (gameStyle->autoMultiplier) gameStyle->resetMultiplier();
            const float points = static_cast<float>(goalCount1 - count1) * gameStyle->moveFromGoalPenalty;
            if (points != 0.0f) {
                addScore(points);
                const std::wstring lost = settleEmitterName(KartensetEmitter::REMOVEPOINTS);
                const TableReactionHooks& hooks = styleReactions.hooks;
                if (!lost.empty() && hooks.spawnEmitterOnPath)
                    hooks.spawnEmitterOnPath(lost, styleReactions.scorePoint, styleReactions.scorePoint,
                                             SETTLE_SCORE_PATH_AMPLITUDE, SETTLE_SCORE_PATH_WAVES);
            }
        }
    }
    goalCount2 = count2;
    goalCount1 = count1;
    goalCountAll = count1 + count2;
}

void Kartenmanager::finishMove() {
    update(0.0, 0.0, mousePosition);
    bool starFree = false;
    for (Kartenstapel* pile : piles)
        if (pile && pile->exposeExtraCards(false)) {
            starFree = true;
            break;
        }
    // Only a card that a pile will take waits for its collection: on a table
    // without the pile a wildcard stays where it is and the moves go on at
    // once.
    Kartenstapel* wildcardPile = findWildcardPile();
    Kartenstapel* jokerPile = findJokerPile();
    const bool collectable = std::any_of(cards.begin(), cards.end(), [&](const Karte* card) {
        return card && ((wildcardPile && settleCanCollect(*card, STAPELTYP_WILDCARD)) ||
                        (jokerPile && settleCanCollect(*card, STAPELTYP_JOKER)));
    });
    settlePending = true;
    Style* style = settleTableStyle();
    if (collectable) {
        if (settleDelay < 1.0f) settleDelay = 2.0f;
    } else if (starFree) {
        if (settleDelay < 0.5f) settleDelay = 1.0f;
    } else if (style && style->useAutoCheckAutoFinish && autoMoveNumber != -1) {
        settleDelay = static_cast<float>(autoMoveNumber) * style->revealWait;
    } else {
        settleDelay = -1.0f;
    }
}

bool Kartenmanager::checkWin() {
    if (status != GAME_RUNNING) return true;
    int32_t offGoal = 0;
    for (Kartenstapel* pile : piles)
        if (pile && pile->isZielstapel == 0) offGoal += static_cast<int32_t>(pile->getCards(true, true).size());
    if (offGoal != cardsNotInGoal) return false;
    if (gameStyle) {
        playCue(gameStyle->getSound(SOUND_WIN));
        // The win's two multiplier steps are bonus steps: no card is laid on
        // a goal pile, so the combo (never longer than the cards moved) stays.
        float points = gameStyle->getMultiplier() * gameStyle->moveOnGoal;
        if (gameStyle->autoMultiplier) gameStyle->increaseMultiplier(false);
        addScore(points * static_cast<float>(goalCount2));  // cards on kind-2 goals are paid at the win
        points = gameStyle->getMultiplier() * gameStyle->win;
        if (gameStyle->autoMultiplier) gameStyle->increaseMultiplier(false);
        addScore(points);
    }
    status = GAME_WON;
    if (!finished) gameFinished.emit(true, money, time, extraCardsFound, 0u, 1.0f);
    finished = true;
    return true;
}

bool Kartenmanager::checkLoss() {
    if (status == GAME_RUNNING) {
        checkWin();
        if (status == GAME_RUNNING && legalMoves.empty()) {
            if (gameStyle) playCue(gameStyle->getSound(SOUND_END));
            status = GAME_LOST;
            if (!finished)
                gameFinished.emit(false, money, time, extraCardsFound, deckSize - goalCountAll, getGoalRatio());
            finished = true;
        }
    }
    return status != GAME_RUNNING;
}

void Kartenmanager::endGame() {
    if (status == GAME_RUNNING) {
        if (checkLoss() || finished) return;
    } else if (finished) {
        return;
    }
    gameFinished.emit(status == GAME_WON, money, time, extraCardsFound, deckSize - goalCountAll, getGoalRatio());
    finished = true;
}

void Kartenmanager::notifySpecialPile(const bool& emit) {
    Kartenstapel* pile = findPile(specialPileName);
    if (!pile) {
        noSpecialPile.emit();
        return;
    }
    const bool empty = pile->getCards(true, true).empty();
    if (emit && empty != specialPileEmpty) (empty ? specialPileEmptied : specialPileFilled).emit(*pile);
    specialPileEmpty = empty;
}

}  // namespace Solitaire
