// The deal: the fresh deck is shuffled with the game number's generator,
// cards are set aside for the piles' card wishes, and every pile is dealt its
// face-down and face-up cards in table order. Some dealt cards become
// wildcards or jokers, and every card starts off the table and flies to its
// pile, pile after pile.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/math_helpers.h"
#include "engine/resources/sprites/frect.h"
#include "engine/runtime/d3d_interface.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/crt_shuffle.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/pile_rules.h"
#include "game/table/style/game_style.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"
#include "platform/os/crt_random.h"

namespace Solitaire {

namespace {

// Seconds between the starts of two piles' deals.
constexpr float DEAL_PILE_STAGGER = 0.2f;
// Animations that wait for a dealt card's start delay: move, turn, scale,
// rotation and alpha.
constexpr int32_t DEAL_DELAYED_ACTIONS = 0x67;

// One card wish of the variant with the card set aside for it.
struct DealWish {
    KartenAnforderung need;
    Karte* card = nullptr;
};

// Forward shuffle: position i swaps with a uniform draw from [0, i].
void dealShuffle(std::vector<Karte*>& deck) {
    for (size_t i = 1; i < deck.size(); ++i) {
        const uint32_t r = crtUniform(static_cast<uint32_t>(i + 1));
        std::swap(deck[i], deck[r]);
    }
}

bool dealPassesRecord(const KartenAnforderung& need, const Karte& card) {
    return matchesCard(need.farbe, need.wert, card.getFarbe(), card.getWert());
}

platform::math::Vector4 dealFlags(const std::array<float, 4>& flags) {
    platform::math::Vector4 v;
    v.x = flags[0];
    v.y = flags[1];
    v.z = flags[2];
    v.w = flags[3];
    return v;
}

}  // namespace

void Kartenmanager::placeAtDealStart(Karte& card, const Kartenstapel& pile) const {
    std::array<float, 4> bounds;
    getTableBounds(bounds);
    placeAtDealStart(card, pile, bounds);
}

void Kartenmanager::placeAtDealStart(Karte& card, const Kartenstapel& pile, const std::array<float, 4>& b) const {
    // b: min x, max x, min y, max y.
    const float width = b[1] - b[0];
    const float height = b[3] - b[2];
    Vec2 start{b[0] + 0.5f * width, b[2] - height - 1000.0f};

    if (gameStyle && !gameStyle->startPositions.empty()) {
        const Vec2 tableCentre{b[0] + 0.5f * width, b[2] + 0.5f * height};
        Orvo::FRect rect;
        pile.getScreenRect(rect, nullptr);
        Vec2 pileCentre{(rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f};
        for (const StapelPos& pos : dynamicPiles) {
            if (pos.name != pile.getName()) continue;
            pileCentre = {b[0] + width * pos.positionRel.x, b[2] + height * pos.positionRel.y};
            break;
        }
        Vec2 d{pileCentre.x - tableCentre.x, pileCentre.y - tableCentre.y};
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // A pile at the very centre has no direction: it would normalise to
        // NaN. It takes the fallback like a pile straight on an axis.
        if (length > 0.0f && std::isfinite(length)) {
            d.x /= length;
            d.y /= length;
        } else {
            d = {0.0f, 0.0f};
        }
        if (d.x == 0.0f || d.y == 0.0f) d = {0.0f, 1.0f};
        const Orvo::D3DInterface& device = Orvo::D3DInterface::getInstance();
        const auto screenW = static_cast<float>(device.getWidth());
        const auto screenH = static_cast<float>(device.getHeight());
        start = {tableCentre.x + screenW * d.x * 1.25f, tableCentre.y + screenH * d.y * 1.25f};
    }
    card.moveTo(start, 0.0f, 0.0f);
}

void Kartenmanager::dealCards(uint32_t& wildcardCount, uint32_t& jokerCount, const bool& quick) {
    std::vector<Karte*> deck = cards;
    dealShuffle(deck);

    // Every wish takes the first matching card of the shuffled deck; a wish
    // no card matches is dropped.
    std::vector<KartenAnforderung> needs;
    for (Kartenstapel* pile : piles)
        if (pile) pile->collectWishes(needs);
    std::vector<DealWish> wishes;
    for (const KartenAnforderung& need : needs) {
        const auto it = std::find_if(deck.begin(), deck.end(),
                                     [&need](const Karte* card) { return dealPassesRecord(need, *card); });
        if (it == deck.end()) continue;
        wishes.push_back({need, *it});
        deck.erase(it);
    }

    // Measured before any card lies on a pile: a card waiting at its start
    // far above the table would otherwise push every later start further
    // out.
    std::array<float, 4> tableBounds;
    getTableBounds(tableBounds);

    const Style* style = StyleManager::getInstance().getStyle();
    const float layoutSpeed = quick ? 0.0f : (style ? style->arrangeSpeed : 1.0f);
    const uint32_t maxWildcards = gameStyle ? gameStyle->maxWildcards : UINT32_MAX;
    const uint32_t maxJokers = gameStyle ? gameStyle->maxJokers : UINT32_MAX;
    uint32_t filledPiles = 0;
    uint32_t pileIndex = 0;

    for (Kartenstapel* pile : piles) {
        if (deck.empty() && wishes.empty()) break;
        if (!pile) {
            ++pileIndex;
            continue;
        }
        const uint32_t n = pile->initKartenSichtbar + pile->initKartenVerdeckt;
        uint32_t dealtDown = 0;
        uint32_t dealtUp = 0;
        if (n > 3 && !quick && gameStyle)
            pendingSounds.push_back(
                {static_cast<float>(pileIndex) * DEAL_PILE_STAGGER, gameStyle->getSound(SOUND_MOVE_START)});

        Kartenstapel::Anordnung* root = pile->getRootAnordnung();
        bool wishFailed = false;
        while ((!deck.empty() || !wishes.empty()) && dealtDown + dealtUp < n) {
            KartenAnforderung first;
            KartenAnforderung second;
            const int32_t records = (wishFailed || !root) ? 0 : root->nextWish(first, second);
            const bool withWish = records > 0;

            std::vector<Karte*> candidates;
            if (withWish) {
                for (auto it = wishes.begin(); it != wishes.end();) {
                    if (it->need.serial != first.serial) {
                        ++it;
                        continue;
                    }
                    it->card->setUserName(it->need.userName);
                    candidates.push_back(it->card);
                    it = wishes.erase(it);
                }
            }
            if (candidates.empty()) {
                for (auto it = deck.begin(); it != deck.end();) {
                    Karte* card = *it;
                    bool passes = withWish || !card->isExtra();
                    if (passes && !(withWish && card->isExtra()))
                        passes =
                            matchesCard(pile->initKartenFarbe, pile->initKartenWert, card->getFarbe(), card->getWert());
                    // Two records are the two ranks a relative wish allows
                    // (one above or one below): either will do.
                    if (passes && withWish)
                        passes = dealPassesRecord(first, *card) || (records >= 2 && dealPassesRecord(second, *card));
                    if (!passes) {
                        ++it;
                        continue;
                    }
                    card->setUserName(withWish ? first.userName : std::wstring());
                    candidates.push_back(card);
                    it = deck.erase(it);
                }
            }
            if (candidates.empty()) {
                if (withWish) {
                    wishFailed = true;
                    continue;
                }
                break;
            }

            const size_t pick = static_cast<size_t>(static_cast<uint32_t>(platform::os::crtRand()) % candidates.size());
            Karte* card = candidates[pick];
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));

            placeAtDealStart(*card, *pile, tableBounds);
            if (!pile->addCard(card, nullptr, true, true)) {
                // The pile has no room left for the cards its deal asks for:
                // the card stays in the deck for the next piles instead of
                // being lost to the game.
                deck.push_back(card);
                deck.insert(deck.end(), candidates.begin(), candidates.end());
                break;
            }
            const uint32_t before = dealtDown + dealtUp;
            if (!quick) {
                const float share = static_cast<float>(before) /
                                    static_cast<float>(std::min<size_t>(n, std::max<size_t>(cards.size(), 1)));
                card->setAnimationDelay(share + static_cast<float>(filledPiles) * DEAL_PILE_STAGGER,
                                        DEAL_DELAYED_ACTIONS);
            }
            if (dealtDown < pile->initKartenVerdeckt) {
                card->setFaceUp(false, 0.0f, 0.0f);
                ++dealtDown;
            } else {
                card->setFaceUp(true, 0.0f, 0.0f);
                ++dealtUp;
            }
            if (withWish) {
                const auto visible = static_cast<int8_t>(first.faceUp);
                if (visible > 0) card->setFaceUp(true, 0.0f, 0.0f);
                if (visible < 0) card->setFaceUp(false, 0.0f, 0.0f);
                card->setKeys(dealFlags(first.key), 0.0f, 0.0f);
                card->setLocks(dealFlags(first.lock), 0.0f, 0.0f);
            }

            if (!card->isExtra()) {
                float p = wildcardChance * pile->wildcardProp;
                if (withWish && first.wildcardProp >= 0.0f)
                    p = first.wildcardProp;
                else if (dealtDown + dealtUp == n)
                    p = 0.0f;
                bool wildcard = false;
                if (wildcardCount < maxWildcards && p > Orvo::randomFloat(0.0f, 1.0f)) {
                    card->setIsWildcard(true);
                    ++wildcardCount;
                    wildcard = true;
                }
                if (!wildcard) {
                    card->setIsWildcard(false);
                    const float q = jokerChance * pile->jokerProp;
                    if (jokerCount < maxJokers) {
                        if (q > Orvo::randomFloat(0.0f, 1.0f)) {
                            card->setIsJoker(true);
                            ++jokerCount;
                        } else {
                            card->setIsJoker(false);
                        }
                    }
                }
            }

            deck.insert(deck.end(), candidates.begin(), candidates.end());
            wishFailed = false;
        }

        if (!pile->getCards(true, true).empty()) ++filledPiles;
        pile->relayout(&layoutSpeed);
        if (root) root->linkCards();
        ++pileIndex;
    }
}

}  // namespace Solitaire
