// Game numbers, the deck and the start of a game.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwctype>

#include "engine/core/math_helpers.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"
#include "platform/os/clock.h"
#include "platform/os/crt_random.h"

namespace Solitaire {

namespace {

// Starts a game: turns the game number into a random seed, builds the deck from it and sets up the
// table for the first move. startGame drives the rest in a fixed order: seed, buildDeck, deal,
// special cards, reveal, bounds, first undo step. Cards are appended to the shared list cards, and
// each new card is numbered with the size of that list just before it is added. Wildcards and
// jokers come after the deal, so they go straight onto their own piles. getTableBounds serves
// twice, for the point where new cards appear and for the area of the dealt table.
constexpr int32_t DECK_SUITS[] = {FARBE_KREUZ, FARBE_KARO, FARBE_PIK, FARBE_HERZ};
constexpr int32_t DECK_RANK_COUNT = 13;

// Whether the table style draws every card with the player's chosen back.
bool deckUsesStyleBack(const StyleManager& styles) {
    const Style* style = styles.getStyle();
    return style && style->useStyleBackground;
}

// Without a style back the count starts at 0, and buildDeck changes the back from there.
uint8_t deckFirstBack(const StyleManager& styles) {
    return deckUsesStyleBack(styles) ? static_cast<uint8_t>(styles.getCardBackNr()) : 0;
}

void placeNewCard(Karte& card, const platform::math::Vector2& where) {
    card.moveTo(where, 0.0f, 0.0f);
    card.setRotation(Orvo::randomFloat(-180.0f, 180.0f), 0.0f, 0.0f, true);
}

}  // namespace

// Text without a usable number is hashed instead: "12abc" gives 12, while "AB" gives 65 * 1 + 66 *
// 2 = 197. An empty text gives 0.
int32_t Kartenmanager::gameNumberToSeed(const std::wstring& text) {
    // A leading number is the seed. Numbers up to 2^32 - 1 keep their 32
    // bits, so a game number made from any tick count replays its deal.
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    const bool negative = i < text.size() && text[i] == L'-';
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
    int64_t value = 0;
    bool digits = false, tooLarge = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        digits = true;
        value = value * 10 + (text[i] - L'0');
        // Clamping keeps a long row of digits from overflowing the 64-bit value. Once set,
        // tooLarge stays set, so 4294967296 is hashed as text.
        if (value > 0xFFFFFFFFll) tooLarge = true, value = 0xFFFFFFFFll;
    }
    // Negative numbers stop at -2147483648; a lower one would wrap onto the seed of an unrelated
    // positive number.
    if (negative && value > 0x80000000ll) tooLarge = true;
    uint32_t seed = 0;
    // The conversion works modulo 2^32, so "-1" and "4294967295" give the same seed.
    if (digits && !tooLarge) seed = static_cast<uint32_t>(negative ? -value : value);
    // Only the exact text "0" may stand for seed 0. "00" is hashed to 48 * 1 + 48 * 2 = 144.
    if (seed == 0 && text != L"0") {
        for (size_t k = 0; k < text.size(); ++k)
            seed += static_cast<uint32_t>(static_cast<uint16_t>(text[k])) * static_cast<uint32_t>(k + 1);
    }
    return static_cast<int32_t>(seed);
}

// Unsigned decimal text is what gameNumberToSeed reads back to the same 32 bits, including "0".
std::wstring Kartenmanager::formatGameNumber(uint32_t value) { return std::to_wstring(value); }

// The result is ordered min x, max x, min y, max y, unlike tableRect, which holds left, top,
// right, bottom.
void Kartenmanager::getTableBounds(std::array<float, 4>& rect) const {
    bool any = false;
    Orvo::FRect all;
    auto unite = [&](const Orvo::FRect& r) {
        // The first rectangle replaces the default one, so the default's own coordinates do not
        // stretch the bounds.
        if (!any)
            all = r;
        else
            all.unite(r);
        any = true;
    };
    for (Kartenstapel* pile : piles) {
        const bool onScreen = std::any_of(dynamicPiles.begin(), dynamicPiles.end(),
                                          [pile](const StapelPos& pos) { return pos.name == pile->getName(); });
        // Piles fixed to the view are moved along with the camera by placeViewFixedPiles; counting
        // them would make the table bounds depend on the camera.
        if (onScreen) continue;
        // The pile's own card place and every card on it.
        const platform::math::Vector2& p = pile->getPosition();
        // The position is the centre of the card place: a width of 100 at scale 0.5 reaches 25 to
        // each side.
        const float halfW = pile->getCardWidth() * pile->getScale() * 0.5f;
        const float halfH = pile->getCardHeight() * pile->getScale() * 0.5f;
        unite(Orvo::FRect(p.x - halfW, p.y - halfH, p.x + halfW, p.y + halfH));
        for (Karte* card : pile->getCards(true, true)) {
            Orvo::FRect r;
            card->getScreenRect(r, nullptr, false);
            unite(r);
        }
    }
    if (!any) all = Orvo::FRect();
    rect = {all.x_min, all.x_max, all.y_min, all.y_max};
}

// Repeats passes over the suits and ranks until deckSize cards exist. Without filters, 104 cards
// take two full passes, and 60 take one pass plus the first 8 cards of the next.
void Kartenmanager::buildDeck() {
    std::array<float, 4> b;
    getTableBounds(b);
    const platform::math::Vector2 centre{(b[0] + b[1]) * 0.5f, (b[2] + b[3]) * 0.5f};
    const StyleManager& styles = StyleManager::getInstance();
    const bool styleBack = deckUsesStyleBack(styles);
    uint8_t back = deckFirstBack(styles);

    uint32_t made = 0;
    while (made < deckSize) {
        const uint32_t before = made;
        // Rank-major order runs through the four suits of one rank before the next rank; otherwise
        // a whole suit comes first. The fourth card is then rank 0 of the last suit rather than
        // rank 3 of the first.
        for (int32_t outer = 0; outer < (rankMajorDeck ? DECK_RANK_COUNT : 4) && made < deckSize; ++outer) {
            for (int32_t inner = 0; inner < (rankMajorDeck ? 4 : DECK_RANK_COUNT) && made < deckSize; ++inner) {
                const int32_t suit = DECK_SUITS[rankMajorDeck ? inner : outer];
                const int32_t rank = rankMajorDeck ? outer : inner;
                // A filtered card does not count as made, so a filter admitting one suit fills 52
                // cards in four passes of 13.
                if (!matchesSuitFilter(suit) || !matchesRankFilter(rank)) continue;
                auto* card = new Karte(rank, suit, back, static_cast<uint32_t>(cards.size()));
                placeNewCard(*card, centre);
                cards.push_back(Orvo::Ref<Karte>::adopt(card));
                ++made;
            }
        }
        // Filters that admit no card would never fill the deck.
        if (made == before) break;
        // Each pass gets the next back, 0 to 3 and round again, so copies of a card from
        // neighbouring passes differ in their back.
        if (!styleBack) back = static_cast<uint8_t>((back + 1) % 4);
    }

    back = deckFirstBack(styles);
    // These extra cards come on top of deckSize. They start 1000 units beyond the upper edge, and
    // without a style back they alternate between backs 0 and 1.
    for (uint32_t i = 0; i < starCount; ++i) {
        const int32_t rank = static_cast<int32_t>(starType);
        auto* card = new Karte(rank, SUIT_EXTRA, back, static_cast<uint32_t>(cards.size()));
        placeNewCard(*card, {centre.x, b[2] - 1000.0f});
        cards.push_back(Orvo::Ref<Karte>::adopt(card));
        if (!styleBack) back = static_cast<uint8_t>(back ^ 1);
    }
}

void Kartenmanager::startGame(SolitaireCamera* gameCamera, const std::wstring& number, bool tutorial,
                              const std::vector<SuitRank>& wildcards, const std::vector<SuitRank>& jokers,
                              float startMoney) {
    camera = gameCamera;
    status = GAME_RUNNING;
    finished = false;
    moveCount = 0;
    gameNumber = number;
    money = shownMoney = startMoney;

    uint32_t seed;
    if (!gameNumber.empty()) {
        seed = static_cast<uint32_t>(gameNumberToSeed(gameNumber));
    } else {
        // The tick count is stored as text too, so a game started without a number can be replayed
        // from gameNumber.
        seed = platform::os::tickCount();
        gameNumber = formatGameNumber(seed);
    }
    // Must come before buildDeck and dealCards, or the game number would not govern the random
    // draws they make from this generator.
    platform::os::crtSrand(seed);

    buildDeck();
    uint32_t wildcardCount = static_cast<uint32_t>(wildcards.size());
    uint32_t jokerCount = static_cast<uint32_t>(jokers.size());
    dealCards(wildcardCount, jokerCount, tutorial);

    std::vector<SuitRank> sortedWildcards = wildcards;
    // Ordered by rank; the stable sort keeps equal ranks in the given order. Ranks 5, 2, 5 become
    // 2, then the two fives as they came.
    std::stable_sort(sortedWildcards.begin(), sortedWildcards.end(),
                     [](const SuitRank& a, const SuitRank& b) { return a.second < b.second; });
    for (const SuitRank& w : sortedWildcards) createWildcardCard(w.first, w.second);
    for (const SuitRank& j : jokers) createJokerCard(j.first, j.second);

    for (Kartenstapel* pile : piles) pile->revealInitialCards(revealChance);

    std::array<float, 4> b;
    // Measured only now, because the dealt and special cards count towards the bounds. With a
    // width of 1000, an extraSpace[0] of 0.1 moves the left edge out by 100.
    getTableBounds(b);
    const float w = b[1] - b[0], h = b[3] - b[2];
    tableRect = {b[0] - extraSpace[0] * w, b[2] - extraSpace[1] * h, b[1] + extraSpace[2] * w,
                 b[3] + extraSpace[3] * h};

    if (gameStyle) gameStyle->resetMultiplier();
    // The dealt table, counted without points, is the first undo step; undo
    // never goes back before it.
    notifySpecialPile(false);
    settleMove(false);
    settlePending = true;
    // With a negative delay, inputSettleWaitingMove leaves the fresh deal alone on the first
    // press.
    settleDelay = -1.0f;
    saveUndoStep();
    // The next updateCameraLayout sizes the cards to the view and may replace tableRect.
    refitCamera = true;
}

Karte* Kartenmanager::createWildcardCard(const int32_t& suit, const int32_t& rank) {
    Karte* card = createSpecialCard(findWildcardPile(), suit, rank, false);
    boughtWildcards.emplace_back(suit, rank);
    ++deckSize;
    return card;
}

Karte* Kartenmanager::createJokerCard(const int32_t& suit, const int32_t& rank) {
    Karte* card = createSpecialCard(findJokerPile(), suit, rank, true);
    boughtJokers.emplace_back(suit, rank);
    ++deckSize;
    return card;
}

// Returns null and creates nothing when the table has no pile for the card. The card joins the
// pile before the relayout, so that the layout includes it.
Karte* Kartenmanager::createSpecialCard(Kartenstapel* pile, const int32_t& suit, const int32_t& rank, bool joker) {
    if (!pile) return nullptr;
    // The constructor takes the rank first, whereas the pairs and the parameters here have the
    // suit first.
    auto* card = new Karte(rank, suit, 0, static_cast<uint32_t>(cards.size()));
    cards.push_back(Orvo::Ref<Karte>::adopt(card));
    boughtCards.push_back(card);
    pile->addCard(card, nullptr, true, false);
    Style* style = StyleManager::getInstance().getStyle();
    const float speed = style ? style->arrangeSpeed : 1.0f;
    pile->relayout(&speed);
    card->setFaceUp(true, 0.0f, 0.0f);
    if (joker)
        card->setIsJoker(true);
    else
        card->setIsWildcard(true);
    return card;
}

}  // namespace Solitaire
