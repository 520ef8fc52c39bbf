/*
 * Holds the card table's controller as one lazily built object and covers its life: construction,
 * emptying, handing cards and piles in and out, look-ups, and the variant defaults and filters.
 * The constructor, reset and the destructor all run through resetTo, which drops the history,
 * releases the objects, adopts a style and then clears the state that pointed at them. The tables'
 * lists share ownership, while hover, drag, hint and style members are plain pointers, so they
 * have to be cleared or replaced together with what they point to. The filters and look-ups work
 * on whatever the lists and settings hold at the time of the call.
 */
#include "game/table/kartenmanager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/logger.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style_manager.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

// A function-local static is built on first use, so it is ready even for code that runs during
// static initialisation.
std::unique_ptr<Kartenmanager>& cardManagerInstance() {
    static std::unique_ptr<Kartenmanager> instance;
    return instance;
}

}  // namespace

// The manager holds on to the style manager's game style, so it goes first.
ORVO_REGISTER_TEST_RESET(Managers, [] { Kartenmanager::resetForTests(); })

Kartenmanager* Kartenmanager::getInstance() {
    std::unique_ptr<Kartenmanager>& instance = cardManagerInstance();
    // The constructor is private, which rules out std::make_unique here. The holder stays null
    // until the constructor returns, so nothing run by the constructor may call getInstance.
    if (!instance) instance.reset(new Kartenmanager());
    return instance.get();
}

void Kartenmanager::resetForTests() { cardManagerInstance().reset(); }

Kartenmanager::Kartenmanager() {
    // Later style changes arrive through this signal; the style already in use is picked up by the
    // reset that follows.
    StyleManager::getInstance().gameStyleChanged.connect(this, &Kartenmanager::useGameStyle);
    reset();
}

// Runs while all members still exist, so piles can be detached and listeners still get the last
// tooltipChanged. When resetForTests causes it, the holder is already null: a getInstance call
// from here would build a second manager.
Kartenmanager::~Kartenmanager() {
    // At program exit the style manager may be gone already: it is not
    // asked again.
    resetTo(nullptr);
}

void Kartenmanager::addCard(Orvo::Ref<Karte> card) {
    // A card made and woken before the last walk has not been stepped here.
    cardsResting = false;
    cards.push_back(std::move(card));
}

void Kartenmanager::addPile(Orvo::Ref<Kartenstapel> pile) { piles.push_back(std::move(pile)); }

void Kartenmanager::addPileTemplate(Orvo::Ref<Kartenstapel> pileTemplate) {
    pileTemplates.push_back(std::move(pileTemplate));
}

void Kartenmanager::removeCard(Karte* card) { cards.erase(card); }

void Kartenmanager::removePile(Kartenstapel* pile) {
    piles.erase(pile);
    pileTemplates.erase(pile);
}

void Kartenmanager::removeAllCards() { cards.clear(); }

void Kartenmanager::reset() { resetTo(StyleManager::getInstance().getGameStyle()); }

// Takes the style as an argument so that the destructor can pass null without touching the style
// manager.
void Kartenmanager::resetTo(GameStyle* style) {
    truncate(0);
    releaseTable();
    useGameStyle(style);

    dragCard = nullptr;
    lastPressedCard = nullptr;
    hoverLiftedCard = nullptr;
    hoverCard = nullptr;
    hoverPile = nullptr;
    dragSource = nullptr;
    // The hook may be unset, yet the flag below is cleared either way, so the next drag starts
    // from a known state.
    if (dragEmitterRunning && inputHooks.endDragEmitter) inputHooks.endDragEmitter();
    dragEmitterRunning = false;

    pendingSounds.clear();
    legalMoves.clear();
    // The index counts into legalMoves, so it goes back to 0 together with the emptied list.
    hintIndex = 0;
    dragRun.clear();

    tooltipObject = nullptr;
    tooltipText.clear();
    // Goes out on each reset, whether or not a tooltip was showing.
    tooltipChanged.emit(std::wstring(), false);

    writeVariantDefaults();

    boughtWildcards.clear();
    boughtJokers.clear();
    boughtCards.clear();
    dynamicPiles.clear();
    allowedCardNames.clear();
    allowedPileNames.clear();
}

void Kartenmanager::releaseTable() {
    // Cards hold no reference to each other or to piles, so the order of
    // release does not matter.
    cards.clear();
    releasePiles(piles);
    releasePiles(pileTemplates);
}

void Kartenmanager::releasePiles(Orvo::RefList<Kartenstapel>& list) {
    // A pile that someone else still holds outlives the list, so its link to this table is cut
    // before the reference is dropped.
    for (Kartenstapel* pile : list) pile->setTable(nullptr);
    list.clear();
}

Kartenstapel* Kartenmanager::findPile(const std::wstring& name) const { return Orvo::findByName(piles, name); }

std::vector<Kartenstapel*> Kartenmanager::getPilesByName(const std::wstring& name) const {
    std::vector<Kartenstapel*> found;
    for (Kartenstapel* pile : piles)
        if (pile->getName() == name) found.push_back(pile);
    return found;
}

std::vector<Kartenstapel*> Kartenmanager::getPilesOfType(int32_t type) const {
    std::vector<Kartenstapel*> found;
    for (Kartenstapel* pile : piles)
        if (pile->rules.type == type) found.push_back(pile);
    return found;
}

Kartenstapel* Kartenmanager::findTemplate(const std::wstring& name) const {
    return Orvo::findByName(pileTemplates, name);
}

void Kartenmanager::reportExtraCard(Kartenstapel& pile, Karte& card) { styleReactions.collectExtraCard(pile, card); }

namespace {

Kartenstapel* firstPileOfTypes(const std::vector<Kartenstapel*>& piles, int32_t type, int32_t fallback) {
    // The type is the outer loop, so the wanted type wins over list order: with a WILDCARD_JOKER
    // pile first and a JOKER pile second, a search for JOKER returns the second.
    for (int32_t wanted : {type, fallback})
        for (Kartenstapel* pile : piles)
            if (pile->rules.type == wanted) return pile;
    return nullptr;
}

}  // namespace

Kartenstapel* Kartenmanager::findJokerPile() const {
    return firstPileOfTypes(piles, STAPELTYP_JOKER, STAPELTYP_WILDCARD_JOKER);
}

Kartenstapel* Kartenmanager::findWildcardPile() const {
    return firstPileOfTypes(piles, STAPELTYP_WILDCARD, STAPELTYP_WILDCARD_JOKER);
}

std::vector<Karte*> Kartenmanager::findCardsByUserName(const std::vector<std::wstring>& names) const {
    std::vector<Karte*> found;
    for (Karte* card : cards)
        for (const std::wstring& name : names)
            if (card->getUserName() == name) found.push_back(card);
    return found;
}

namespace {

// The special cards on their pile, or, without such a pile, those bought.
void collectSpecialCards(const Kartenstapel* pile, bool (Karte::*isSpecial)() const,
                         const std::vector<Kartenmanager::SuitRank>& bought,
                         std::vector<Kartenmanager::SuitRank>& out) {
    // The bought list counts only when the pile itself is missing; a pile holding no such card
    // adds nothing. Results are appended, so what out held before stays.
    if (!pile) {
        out.insert(out.end(), bought.begin(), bought.end());
        return;
    }
    // The test keeps the kinds apart when wildcards and jokers share one WILDCARD_JOKER pile.
    for (Karte* card : pile->getCards(true, true))
        if ((card->*isSpecial)()) out.emplace_back(card->getFarbe(), card->getWert());
}

}  // namespace

void Kartenmanager::getWildcardCards(std::vector<SuitRank>& out) const {
    collectSpecialCards(findWildcardPile(), &Karte::getIsWildcard, boughtWildcards, out);
}

void Kartenmanager::getJokerCards(std::vector<SuitRank>& out) const {
    collectSpecialCards(findJokerPile(), &Karte::getIsJoker, boughtJokers, out);
}

bool Kartenmanager::isHoverOnDynamicPile() const {
    if (!hoverCard || dragCard || !hoverCard->getPile()) return false;
    const std::wstring& name = hoverCard->getPile()->getName();
    // The places are known by name alone, so each pile sharing a listed name counts as dynamic.
    return std::any_of(dynamicPiles.begin(), dynamicPiles.end(),
                       [&name](const StapelPos& pos) { return pos.name == name; });
}

Orvo::Texture2D* Kartenmanager::getStarTexture() const {
    const Kartenset* kartenset = StyleManager::getInstance().getKartenset();
    // Stays within the star faces because setStarType refuses 20 and above.
    return kartenset ? kartenset->getTexture(Kartenset::EXTRA_FIRST + starType) : nullptr;
}

bool Kartenmanager::isCardAllowed(const Karte* card) const {
    if (allowedCardNames.empty() || !card) return true;
    return std::find(allowedCardNames.begin(), allowedCardNames.end(), card->getUserName()) != allowedCardNames.end();
}

bool Kartenmanager::isPilePermitted(const Kartenstapel* pile) const {
    if (allowedPileNames.empty() || !pile) return true;
    // Compares user names, whereas findPile goes by getName; the allowed list must hold the
    // former.
    return std::find(allowedPileNames.begin(), allowedPileNames.end(), pile->getUserName()) != allowedPileNames.end();
}

bool Kartenmanager::matchesSuitFilter(int32_t suit) const {
    // Relies on the four suits having consecutive codes. A code that is neither a suit nor a
    // colour lets every suit pass.
    if (suitFilter >= FARBE_KREUZ && suitFilter <= FARBE_HERZ) return suit == suitFilter;
    if (suitFilter == FARBE_ROT) return suit == FARBE_KARO || suit == FARBE_HERZ;
    if (suitFilter == FARBE_SCHWARZ) return suit == FARBE_KREUZ || suit == FARBE_PIK;
    return true;
}

namespace {

// Tests one half of the rank filter. Single ranks come first, then the groups, then the two
// ranges, whose limit is the distance from the range's first code: WERT_K_FIRST + 8 passes ranks
// up to 8, WERT_G_FIRST + 5 ranks from 5 up. An unlisted code passes every rank.
bool rankPassesCode(int32_t code, int32_t rank) {
    if (code >= WERT_ASS && code <= WERT_KOENIG) return rank == code;
    // "k10" (32) is "up to 10", which is the number cards as well.
    if (code == WERT_ZAHLEN) return rank < WERT_BUBE;
    if (code == WERT_FIGUREN) return rank > WERT_10;
    if (code >= WERT_K_FIRST && code < WERT_G_FIRST) return rank <= code - WERT_K_FIRST;
    if (code >= WERT_G_FIRST && code < WERT_RULE_COUNT) return rank >= code - WERT_G_FIRST;
    return true;
}

}  // namespace

bool Kartenmanager::matchesRankFilter(int32_t rank) const {
    // Both halves must agree, and either may carry the upper or the lower limit: WERT_G_FIRST + 5
    // with WERT_K_FIRST + 8 leaves ranks 5 to 8.
    return rankPassesCode(rankFilterLow, rank) && rankPassesCode(rankFilterHigh, rank);
}

void Kartenmanager::writeVariantDefaults() {
    deckSize = 52;
    suitFilter = FARBE_ALLES;
    rankFilterLow = WERT_ALLES;
    rankFilterHigh = WERT_ALLES;
    rankMajorDeck = false;
    starCount = 0;
    starType = 0;
    extraSpace = {0.05f, 0.05f, 0.05f, 0.05f};
    newBorderCalc = false;
    // The shown value is set along with the real one, so the display does not run over from the
    // previous game's score.
    scorePlus = shownScorePlus = 1000.0f;
    scoreMinus = shownScoreMinus = 0.0f;
    time = 0.0f;
    extraCardsFound = 0;
    revealChance = wildcardChance = jokerChance = 0.0f;
    // With deckSize at 52 and these at 0, getCardsNotOnGoal starts at 52.
    goalCount1 = goalCount2 = goalCountAll = 0;
    cardsNotInGoal = 0;
    useRightMouse = true;
    autoCheckEnd = true;
    dblClickGoalOnly = false;
    specialPileName.clear();
    specialPileEmpty = false;
    removeTargetName = L"STAPEL_ABLAGE";
    shufflePileName = L"STAPEL_ABLAGE";
    showPileType = STAPELTYP_TABLEAU;
    removeSourceType = STAPELTYP_TABLEAU;
    clickMode = CLICK_MODE_NONE;
    autoMoveNumber = -1;
}

// The comparison also turns a NaN into 0, since NaN > 0 is false.
void Kartenmanager::setMoney(float value, bool alsoShown) {
    // The money never falls below 0, whoever writes it.
    money = value > 0.0f ? value : 0.0f;
    if (alsoShown) shownMoney = money;
}

bool Kartenmanager::setStarType(uint32_t type) {
    // The type is unsigned, so a -1 converted on the way in arrives as 4294967295 and is refused
    // too.
    if (type >= STAR_TYPE_COUNT) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"STERNETYP " + std::to_wstring(type) + L" names no star face (0 to 19); kept " +
                             std::to_wstring(starType) + L"\n");
        return false;
    }
    starType = type;
    return true;
}

// Also the slot for gameStyleChanged. The gameStyle pointer owns nothing and lives by the
// reference styleReactions holds, so the two must always be changed together.
void Kartenmanager::useGameStyle(GameStyle* style) {
    styleReactions.follow(style);
    gameStyle = style;
}

}  // namespace Solitaire
