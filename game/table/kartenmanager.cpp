#include "game/table/kartenmanager.h"

#include <memory>

#include "engine/core/logger.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/style/style_manager.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

std::unique_ptr<Kartenmanager>& cardManagerInstance() {
    static std::unique_ptr<Kartenmanager> instance;
    return instance;
}

}  // namespace

// The manager holds on to the style manager's game style, so it goes first.
ORVO_REGISTER_TEST_RESET(Managers, [] { Kartenmanager::resetForTests(); })

Kartenmanager* Kartenmanager::getInstance() {
    std::unique_ptr<Kartenmanager>& instance = cardManagerInstance();
    if (!instance) instance.reset(new Kartenmanager());
    return instance.get();
}

void Kartenmanager::resetForTests() { cardManagerInstance().reset(); }

Kartenmanager::Kartenmanager() {
    StyleManager::getInstance().gameStyleChanged.connect(this, &Kartenmanager::useGameStyle);
    reset();
}

Kartenmanager::~Kartenmanager() {
    // At program exit the style manager may be gone already: it is not
    // asked again.
    resetTo(nullptr);
}

void Kartenmanager::reset() { resetTo(StyleManager::getInstance().getGameStyle()); }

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

    pendingSounds.clear();
    legalMoves.clear();
    hintIndex = 0;
    dragRun.clear();

    tooltipObject = nullptr;
    tooltipText.clear();
    tooltipChanged.emit(std::wstring(), false);

    writeVariantDefaults();

    boughtWildcards.clear();
    boughtJokers.clear();
    dynamicPiles.clear();
    allowedCardNames.clear();
    allowedPileNames.clear();
}

void Kartenmanager::releaseTable() {
    // Cards hold no reference to each other or to piles, so the order of
    // release does not matter.
    for (Karte* card : cards) card->release();
    cards.clear();
    releasePiles(piles);
    releasePiles(pileTemplates);
}

void Kartenmanager::releasePiles(std::vector<Kartenstapel*>& list) {
    for (Kartenstapel* pile : list) pile->release();
    list.clear();
}

Kartenstapel* Kartenmanager::findPile(const std::wstring& name) const { return Orvo::findByName(piles, name); }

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
    scorePlus = shownScorePlus = 1000.0f;
    scoreMinus = shownScoreMinus = 0.0f;
    time = 0.0f;
    extraCardsFound = 0;
    revealChance = wildcardChance = jokerChance = 0.0f;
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

void Kartenmanager::setMoney(float value, bool alsoShown) {
    // The money never falls below 0, whoever writes it.
    money = value > 0.0f ? value : 0.0f;
    if (alsoShown) shownMoney = money;
}

bool Kartenmanager::setStarType(uint32_t type) {
    if (type >= STAR_TYPE_COUNT) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"STERNETYP " + std::to_wstring(type) + L" names no star face (0 to 19); kept " +
                             std::to_wstring(starType) + L"\n");
        return false;
    }
    starType = type;
    return true;
}

void Kartenmanager::useGameStyle(GameStyle* style) {
    styleReactions.follow(style);
    gameStyle = style;
}

}  // namespace Solitaire
