// The in-game shop (a joker, or a wildcard of the chosen rank and suit),
// the god powers with their readiness bars, and the one-time tutorial
// pages that point at the extra cards, jokers, wildcards and locks the table
// reports.
#include <cstdint>
#include <string>

#include "engine/core/math_helpers.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/fonts/text.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/solitaire_game2.h"
#include "game/progress/profil_manager.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/my_globals.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/play_sound.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

constexpr int32_t SHOP_LAST_RANK = 12;  // king
constexpr int32_t SHOP_LAST_SUIT = 3;   // HERZ

// The click mode of god 0 to 3, and back.
constexpr ClickMode SHOP_GOD_MODES[4] = {CLICK_MODE_REVEAL, CLICK_MODE_FREE_UNDO, CLICK_MODE_SHUFFLE,
                                         CLICK_MODE_REMOVE};

// Searches the table backwards, from mode to god. A mode that belongs to no god, such as
// CLICK_MODE_NONE, gives -1, which callers have to test before using the result as an index.
int32_t shopGodOfMode(ClickMode mode) {
    for (int32_t god = 0; god < 4; ++god) {
        if (SHOP_GOD_MODES[god] == mode) return god;
    }
    return -1;
}

// The prices of the style in play, or the default style's without one.
float shopWildcardPrice(const GameStyle* style) {
    return static_cast<float>(style != nullptr ? style->wildcardPrice : 10000u);
}
float shopJokerPrice(const GameStyle* style) {
    return static_cast<float>(style != nullptr ? style->jokerPrice : 25000u);
}

// The god whose cards are of that suit: KREUZ 1, KARO 3, PIK 2, HERZ 0.
int32_t shopGodOfSuit(int32_t suit) {
    switch (suit) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    case 3: return 0;
    default: return -1;
    }
}

// God 2 gives GOD2, the key under which a profile keeps the unlock.
std::wstring shopGodUnlock(int32_t god) { return L"GOD" + std::to_wstring(god); }

// Without an active profile every god counts as locked.
bool shopGodUnlocked(int32_t god) {
    const Profil* profil = ProfilManager::getInstance().getActiveProfil();
    return profil != nullptr && profil->isUnlocked(shopGodUnlock(god));
}

void shopDrawCardPicture(Orvo::BaseSprite* sprite, const Orvo::GUIWindow& window, const Kartenset* set,
                         std::initializer_list<uint32_t> slots) {
    if (sprite == nullptr || set == nullptr) return;
    const Orvo::FRect target = window.getScreenRect();
    const uint32_t white = 0xFFFFFFFFu;
    // The slots are drawn over each other in the order given, each filling the whole window, so an
    // overlay has to come after the face it lies on. A slot without a texture is left out and the
    // others are still drawn.
    for (uint32_t slot : slots) {
        if (Orvo::Texture2D* texture = set->getTexture(slot)) {
            sprite->drawTextureInRect(texture, nullptr, &target, 4, 4, &white);
        }
    }
}

}  // namespace

void SolitaireGame2::onWildcardNext(Orvo::GUIWindow&) {
    // Rank and suit turn like a counter: the rank runs from 0 to 12, and only its wrap moves the
    // suit. After rank 12 of suit 1 comes rank 0 of suit 2, and after the very last card comes
    // rank 0 of suit 0, so stepping goes round all 52 cards.
    if (wildcardRank != SHOP_LAST_RANK) {
        ++wildcardRank;
        return;
    }
    wildcardRank = 0;
    wildcardSuit = wildcardSuit >= SHOP_LAST_SUIT ? 0 : wildcardSuit + 1;
}

void SolitaireGame2::onWildcardPrev(Orvo::GUIWindow&) {
    // The exact reverse of onWildcardNext: from rank 0 of suit 2 it goes to rank 12 of suit 1, and
    // from rank 0 of suit 0 to the last card.
    if (wildcardRank > 0) {
        --wildcardRank;
        return;
    }
    wildcardRank = SHOP_LAST_RANK;
    wildcardSuit = wildcardSuit <= 0 ? SHOP_LAST_SUIT : wildcardSuit - 1;
}

void SolitaireGame2::onWildcardPictureDrawn(Orvo::GUIWindow& window, const bool& drawn) {
    // Nothing is added when the window itself was not drawn. Otherwise the chosen card's face goes
    // down first and the wildcard picture on top of it.
    if (!drawn) return;
    shopDrawCardPicture(Orvo::getGUISprite(), window, styleManager->getKartenset(),
                        {Kartenset::faceSlot(wildcardSuit, wildcardRank), Kartenset::WILDCARD_SLOT});
}

void SolitaireGame2::onJokerPictureDrawn(Orvo::GUIWindow& window, const bool& drawn) {
    if (drawn) shopDrawCardPicture(Orvo::getGUISprite(), window, styleManager->getKartenset(), {Kartenset::JOKER_SLOT});
}

void SolitaireGame2::fillShopMenu() {
    const GameStyle* style = styleManager->getGameStyle();
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    // Each label's own text id supplies the pattern that the number is put into. The cast cuts off
    // the fraction, so 1234.9 points show as 1234. If the label, the language manager or the text
    // is missing, the label stays as it is.
    const auto fill = [this, texts](const wchar_t* name, float points) {
        auto* label = dynamic_cast<Orvo::GUILabel*>(guiSystem->findWindow(name));
        const Orvo::Text* text = label != nullptr && texts != nullptr ? texts->getText(label->getTextId()) : nullptr;
        if (text != nullptr) label->setText(text->format(1, formatNumber(static_cast<int32_t>(points))));
    };
    fill(L"S_MONEY", kartenmanager->getMoney());
    fill(L"S_PRICE_WILDCARD", shopWildcardPrice(style));
    fill(L"S_PRICE_JOKER", shopJokerPrice(style));
}

void SolitaireGame2::onBuyJoker(Orvo::GUIWindow&) {
    const float price = shopJokerPrice(styleManager->getGameStyle());
    const float money = kartenmanager->getMoney();
    // The points have to exceed the price: with 25000 points a joker at 25000 is refused, so a
    // purchase leaves something over. The refusal only queues a notice, which
    // showWaitingDataNotice puts over the shop.
    if (!(money > price)) {
        waitingDataNotices.emplace_back(SHOP_TOO_FEW_POINTS_TEXT);
        return;
    }
    Karte* card = kartenmanager->createJokerCard(3, 0);
    kartenmanager->setMoney(money - price, false);
    // The game menu is asked for before the tutorial starts. A bought joker goes through
    // onJokerFound like one found on the table, so it can start the same one-time page.
    menuManager->activateMenuByName(L"INGAMEMENU", -1.0);
    if (card != nullptr) onJokerFound(*card);
    playSound(L"BUY_JOKER");
}

void SolitaireGame2::onBuyWildcard(Orvo::GUIWindow&) {
    // Price and points are both read before the card is made, and the new total is worked out from
    // these values. The card is the one last chosen with onWildcardNext and onWildcardPrev.
    const float price = shopWildcardPrice(styleManager->getGameStyle());
    const float money = kartenmanager->getMoney();
    if (!(money > price)) {
        waitingDataNotices.emplace_back(SHOP_TOO_FEW_POINTS_TEXT);
        return;
    }
    Karte* card = kartenmanager->createWildcardCard(wildcardSuit, wildcardRank);
    kartenmanager->setMoney(money - price, false);
    menuManager->activateMenuByName(L"INGAMEMENU", -1.0);
    if (card != nullptr) onWildcardFound(*card);
    playSound(L"BUY_WILDCARDS");
}

void SolitaireGame2::onGodButtonClicked(Orvo::GUIWindow& window) {
    for (size_t god = 0; god < godBars.size() && god < 4; ++god) {
        Orvo::GUIProgressBar* bar = godBars[god];
        // The god is found by comparing the clicked window with the bars; the limit of 4 keeps the
        // index inside SHOP_GOD_MODES.
        if (bar == nullptr || bar != &window) continue;
        if (bar->getFraction() < 1.0f || !shopGodUnlocked(static_cast<int32_t>(god))) return;
        const ClickMode mode = SHOP_GOD_MODES[god];
        // Works as a switch: a second click on the same god turns the mode off, and a click on
        // another ready god changes over to it. Choosing costs nothing, as the bar is emptied only
        // in onGodPowerUsed.
        kartenmanager->setClickMode(kartenmanager->getClickMode() == mode ? CLICK_MODE_NONE : mode);
        return;
    }
}

void SolitaireGame2::onGodBarFull(Orvo::GUIProgressBar& bar) {
    const Orvo::FRect rect = bar.getScreenRect();
    // The middle of the bar: edges at 100 and 300 give 200. It serves as both start and end of the
    // path, so the emitter stays in place.
    const platform::math::Vector2 centre{rect.x_min + 0.5f * (rect.x_max - rect.x_min),
                                         rect.y_min + 0.5f * (rect.y_max - rect.y_min)};
    spawnEmitterOnPath(L"GOD_READY_EMITTER", centre, centre, 0.25f, 2);
    const uint32_t gods = globals != nullptr ? globals->getGodCount() : static_cast<uint32_t>(godBars.size());
    for (uint32_t god = 0; god < gods && god < godBars.size(); ++god) {
        // The effect above plays for any full bar, but the reminder, the tutorial and the sound
        // need the god to be unlocked.
        if (godBars[god] != &bar || !shopGodUnlocked(static_cast<int32_t>(god))) continue;
        // A random start between 5 and 10 keeps the gods' reminders from falling together.
        // onGodPowerUsed sets the timer to -1 once the power is spent.
        if (god < godReminderTimers.size()) godReminderTimers[god] = Orvo::randomFloat(5.0f, 10.0f);
        const std::wstring name = L"GOD_" + std::to_wstring(god) + L"_READY";
        solTutorialManager->startTutorial(name, false, false, platform::math::Vector2{0.0f, 0.0f});
        playSound(name);
    }
}

// The counterpart of onGodBarFull: the reminder is switched off and the bar emptied. The profile's
// share is set to 0 at the same time, so that the stored value and the bar agree.
void SolitaireGame2::onGodPowerUsed(const ClickMode& mode) {
    const int32_t god = shopGodOfMode(mode);
    if (god < 0) return;
    const size_t index = static_cast<size_t>(god);
    if (index < godReminderTimers.size()) godReminderTimers[index] = -1.0f;
    if (index < godBars.size() && godBars[index] != nullptr) godBars[index]->setValue(0.0f);
    if (Profil* profil = profilManager->getActiveProfil()) profil->setPercentGod(index, 0.0f);
    achivementManager->count(L"GOD" + std::to_wstring(god) + L"_USED", 1.0);
}

void SolitaireGame2::onGodCardFound(Karte& card) {
    // Cards charge the bars in story mode only, and only for a god the active profile has
    // unlocked. A card of suit 0 charges god 1, one of suit 3 god 0.
    if (!storyMode) return;
    const int32_t god = shopGodOfSuit(card.getFarbe());
    if (god < 0 || static_cast<size_t>(god) >= godBars.size()) return;
    Orvo::GUIProgressBar* bar = godBars[static_cast<size_t>(god)];
    Profil* profil = profilManager->getActiveProfil();
    if (bar == nullptr || profil == nullptr || !profil->isUnlocked(shopGodUnlock(god))) return;
    bar->addValue(1.0f);
    // Read back from the bar after the addition, because the profile keeps the filled share and
    // not the number of cards.
    profil->setPercentGod(static_cast<uint32_t>(god), bar->getFraction());
}

void SolitaireGame2::onGodBarTooltip(Orvo::GUIWindow& window, Orvo::GUITooltipParam& param, std::wstring& text) {
    auto* bar = dynamic_cast<Orvo::GUIProgressBar*>(&window);
    Orvo::LanguageManager* texts = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    // When there is nothing to format, the tooltip text is left as it came in.
    if (bar == nullptr || texts == nullptr || param.getTextId().empty()) return;
    if (const Orvo::Text* format = texts->getText(param.getTextId())) {
        // A bar filled to 0.375 puts 37.5 into the text.
        text = format->format(1, static_cast<double>(bar->getFraction()) * 100.0);
    }
}

void SolitaireGame2::onExtraCardFound(Karte& card, const uint32_t&, const uint32_t&) {
    platform::math::Vector2 at = card.getPosition(false);
    // Converts the card's position in place, so it has to run before the point is passed to the
    // tutorial.
    onTutorialPointToScreen(at);
    solTutorialManager->startTutorial(L"EXTRACARD_FOUND", false, true, at);
    // The star is counted whether or not the tutorial page starts, and the bars are refreshed only
    // after the count has changed. Without a current level there is nothing to count for.
    if (currentLevel != nullptr) {
        ++currentLevel->starsFound;
        updateChapterStarBars();
    }
}

// Called for jokers the table reports and also by onBuyJoker, so a purchase can show the same
// page.
void SolitaireGame2::onJokerFound(Karte& card) {
    platform::math::Vector2 at = card.getPosition(true);
    onTutorialPointToScreen(at);
    solTutorialManager->startTutorial(L"JOKER_FOUND", false, true, at);
}

void SolitaireGame2::onWildcardFound(Karte& card) {
    platform::math::Vector2 at = card.getPosition(true);
    onTutorialPointToScreen(at);
    solTutorialManager->startTutorial(L"WILDCARD_FOUND", false, true, at);
}

namespace {

// Tries the tutorials prefix + index for the non-zero components in order;
// the first one started (or queued) ends the search.
void shopStartFirstComponentTutorial(const platform::math::Vector4& amounts, const wchar_t* prefix) {
    // The component's place gives the number in the tutorial's name. For 0, 0, 2, 1 the tutorial
    // ending in 2 is tried first, and the one ending in 3 only if that one does not start. The
    // amounts themselves do not matter beyond being non-zero, and four zeros start nothing.
    const float values[4] = {amounts.x, amounts.y, amounts.z, amounts.w};
    for (int i = 0; i < 4; ++i) {
        if (values[i] == 0.0f) continue;
        if (SolTutorialManager::getInstance()->startTutorial(prefix + std::to_wstring(i), false, false,
                                                             platform::math::Vector2{0.0f, 0.0f})) {
            return;
        }
    }
}

}  // namespace

void SolitaireGame2::onLockedCardsFound(const platform::math::Vector4& locks) {
    // Starts at most one page per report, so several kinds of lock appearing together do not stack
    // their pages. A kind passed over here can get its turn with a later report.
    shopStartFirstComponentTutorial(locks, L"LOCKED_CARDS_FOUND_");
}

void SolitaireGame2::onCardsUnlocked(const platform::math::Vector4& unlocked) {
    // The same search with the other prefix: a change in the second component alone asks for
    // CARD_UNLOCKED_1.
    shopStartFirstComponentTutorial(unlocked, L"CARD_UNLOCKED_");
}

}  // namespace Solitaire
