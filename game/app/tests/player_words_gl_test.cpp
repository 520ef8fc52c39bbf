// What the program tells the player and what it does on the shipped archive,
// played through its input: a double click in FreeCell, the names of the
// variants and of the running game, the statistics, the notices of the
// options and the new-profile screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "game/app/tests/shipped_run_support.h"
#include "game/table/cards/karte.h"
#include "game/table/stats/statistik.h"
#include "game/table/stats/statistik_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "platform/os/text.h"
#include "testing/log_capture.h"

namespace {

class PlayerWordsGlTest : public shippedrun::ShippedRunGlTest {
protected:
    // A click on `trigger` brings up the notice with the text `textId`,
    // shown; its OK leads back to the menu `below`.
    void expectNoticeClosedByOk(const wchar_t* trigger, const wchar_t* textId, const std::string& below) {
        clickOn(trigger);
        frames(40);
        ASSERT_EQ(activeMenu(), "PROFILE_NOTICE_MENU");
        EXPECT_EQ(labelText(L"PN_Text"), languageText(textId));
        EXPECT_TRUE(seen(find(L"PN_Text")));
        clickOn(L"PN_OK");
        frames(40);
        ASSERT_EQ(activeMenu(), below);
    }
};

// A double click on an ace that lies open on the tableau of a fresh FreeCell
// deal sends it to an empty goal pile, as the lesson says, not to a free cell.
TEST_F(PlayerWordsGlTest, ADoubleClickedAceInFreeCellGoesToItsGoalPile) {
    startAsNewPlayer();
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(chooseFreeVariant(L"FreeCell", L"FreeCell", L"FreeCell"));
    // Game 7 deals an ace to the foot of a column.
    chooseGameNumber({platform::input::DIK_7});
    clickOn(L"FG_StartButton");
    frames(40);
    finishLesson(*Solitaire::SolitaireManager::getInstance().getCurrentVariant());
    readOverlays();
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    frames(60);

    Solitaire::Karte* ace = nullptr;
    for (Solitaire::Kartenstapel* pile : table().getPiles()) {
        const std::vector<Solitaire::Karte*> cards = pile->getCards(true, true);
        if (pile->rules.type == Solitaire::STAPELTYP_TABLEAU && !cards.empty() &&
            cards.back()->getWert() == Solitaire::WERT_ASS)
            ace = cards.back();
    }
    ASSERT_NE(ace, nullptr) << "the deal shows an ace at the foot of a column";
    const Orvo::FRect rect = cardRect(*ace, camera());
    const Vec2 at = window({(rect.x_min + rect.x_max) * 0.5f, (rect.y_min + rect.y_max) * 0.5f});
    mouseAt(at.x, at.y);
    frame();
    pressMouse();
    releaseMouse();
    frames(2);
    Orvo::MouseState& mouse = Orvo::DirectInputInterface::getDirectInputState().mouseState;
    mouse.raw.buttons[0] = 0x80;
    program().onMouseDoubleClick(mouse, Orvo::MOUSE_LEFT);
    frame();
    releaseMouse();
    frames(40);

    ASSERT_NE(ace->getPile(), nullptr);
    EXPECT_EQ(ace->getPile()->isZielstapel, 1)
        << "the ace lies on " << platform::os::wideToUtf8(ace->getPile()->getName());
}

// Every variant of the Klondike game shows its name with the dash between
// the game and what sets the variant apart, the first rows as the others.
TEST_F(PlayerWordsGlTest, TheKlondikeVariantsReadWithTheirDash) {
    startAsNewPlayer();
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(chooseFreeVariant(L"Klondike", L"Klondike", L"Klondike1"));
    frames(20);
    const auto& buttons = Solitaire::SolitaireManager::getInstance().getVariantButtons();
    ASSERT_GE(buttons.size(), 6u);
    for (const auto& button : buttons) {
        const std::wstring text = button->getLabel()->getText();
        EXPECT_TRUE(text.starts_with(L"Klondike \u2013 ")) << platform::os::wideToUtf8(text);
    }
}

// The dealt game is named by the variant the player chose, and a redo after
// an undo leaves one undo in the game's statistics.
TEST_F(PlayerWordsGlTest, TheTableNamesTheChosenVariantAndARedoIsNoUndo) {
    startAsNewPlayer("DE");
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(chooseFreeVariant(L"Klondike", L"Klondike", L"KlondikeVegas"));
    ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame());
    EXPECT_EQ(labelText(L"I_LevelName"), L"Klondike \u2013 drei Runden");

    const std::vector<Kartenmanager::Tipp> line = findWinningLine();
    ASSERT_FALSE(line.empty());
    playByMouse(line.front(), false);
    ASSERT_TRUE(done(line.front()));
    clickOn(L"I_Undo_Step");
    frames(20);
    clickOn(L"I_Redo_Step");
    frames(20);
    ASSERT_TRUE(done(line.front())) << "the redo made the move again";

    const Orvo::FRect zone = find(L"I_Statistiken_TZ")->getScreenRect();
    mouseAt((zone.x_min + zone.x_max) * 0.5f, (zone.y_min + zone.y_max) * 0.5f);
    frames(40);
    drawn();
    const std::wstring figures = labelText(L"I_Statistiken");
    EXPECT_NE(figures.find(L"R\u00FCckg\u00E4ngig: 1\n"), std::wstring::npos) << platform::os::wideToUtf8(figures);
}

// "Nach Updates suchen" in a build without an update service tells the
// player so in a notice over the options, which OK closes.
TEST_F(PlayerWordsGlTest, LookingForUpdatesWithoutAServiceIsTold) {
    startAsNewPlayer("DE");
    clickThrough(L"HM_Optionen");
    ASSERT_EQ(activeMenu(), "OPTIONENMENU");
    expectNoticeClosedByOk(L"O_UPDATE", L"NO_UPDATE_SERVICE_TEXT", "OPTIONENMENU");
}

// A name typed to the field's length fills it: the caption above says that
// it takes no more, and a further key changes nothing.
TEST_F(PlayerWordsGlTest, AFullNameFieldSaysSo) {
    start();
    ASSERT_EQ(activeMenu(), "STARTMENU");
    clickOn(L"S_StartScreen");
    frames(40);
    ASSERT_EQ(activeMenu(), "NEUESPROFIL");
    readOverlays();
    const std::wstring caption = labelText(L"NP_NameCaption");
    EXPECT_EQ(caption, languageText(L"NP_NAME_CAPTION"));
    for (int key = 0; key < 19; ++key) typeKey(platform::input::DIK_A);
    frames(5);
    EXPECT_EQ(labelText(L"NP_NameCaption"), caption) << "19 characters leave room";
    typeKey(platform::input::DIK_B);
    typeKey(platform::input::DIK_C);
    frames(5);
    const std::wstring name = labelText(L"NP_ProfilName_LABEL");
    EXPECT_EQ(name.substr(0, 20), std::wstring(19, L'a') + L"b");
    EXPECT_EQ(name.find(L'c'), std::wstring::npos) << "the 21st character is refused";
    EXPECT_EQ(labelText(L"NP_NameCaption"), languageText(L"NP_NAME_FULL"));
    EXPECT_NE(labelText(L"NP_NameCaption"), caption);
}

// The shown labels of the frame, their texts joined.
std::wstring shownTexts(const Orvo::GUIWindow* frame) {
    std::wstring all;
    std::vector<const Orvo::GUIWindow*> open{frame};
    while (!open.empty()) {
        const Orvo::GUIWindow* w = open.back();
        open.pop_back();
        if (w == nullptr || !w->getOptions().visible) continue;
        if (const auto* label = dynamic_cast<const Orvo::GUILabel*>(w)) all += label->getText() + L"\n";
        for (const Orvo::GUIWindow* child : w->children()) open.push_back(child);
    }
    return all;
}

size_t occurrences(const std::wstring& text, const std::wstring& word) {
    size_t count = 0;
    for (size_t at = text.find(word); at != std::wstring::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

// After a game the variant's statistics and the statistics of all games
// show each figure once, and the variant's playing time in the whole
// seconds the total statistics count.
TEST_F(PlayerWordsGlTest, TheStatisticsShowEachFigureOnce) {
    startAsNewPlayer("DE");
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(chooseFreeVariant(L"Klondike", L"Klondike", L"KlondikeVegas"));
    ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame());
    // Played into the second half of a second.
    const Solitaire::Statistik* game = Solitaire::StatistikManager::getInstance().find(L"STATS");
    ASSERT_NE(game, nullptr);
    for (int step = 0; step < 40 && game->getTime() - std::floor(game->getTime()) < 0.6; ++step) frame();
    ASSERT_NO_FATAL_FAILURE(endGameFromPauseMenu());
    const Solitaire::Statistik* variant =
        Solitaire::SolitaireManager::getInstance().getCurrentVariant()->variantStatistik.get();
    ASSERT_NE(variant, nullptr);
    const double seconds = std::floor(variant->getTime());
    ASSERT_GE(variant->getTime() - seconds, 0.5) << "a time that rounds up";

    clickThrough(L"FG_Statistik");
    ASSERT_EQ(activeMenu(), "STATISTIKENGAMEMENU");
    const std::wstring ofVariant = shownTexts(find(L"STG_StatistikenGameFrame"));
    for (const wchar_t* word : {L"Gespielt", L"Gewonnen", L"R\u00FCckg\u00E4ngig", L"Zeit", L"Z\u00FCge", L"Klicks:"})
        EXPECT_EQ(occurrences(ofVariant, word), 1u)
            << platform::os::wideToUtf8(word) << " in " << platform::os::wideToUtf8(ofVariant);
    EXPECT_NE(ofVariant.find(L"Zeit: " + std::to_wstring(int(seconds)) + L" s"), std::wstring::npos)
        << platform::os::wideToUtf8(ofVariant);

    clickThrough(L"STG_Gesamt");
    ASSERT_EQ(activeMenu(), "STATISTIKENMENU");
    const std::wstring ofAll = shownTexts(find(L"ST_Frame"));
    for (const wchar_t* word : {L"Mausweg", L"Klicks:", L"Doppelklicks", L"Gespielt", L"Gewonnen",
                                L"R\u00FCckg\u00E4ngig", L"Spielzeit", L"Z\u00FCge", L"Erfolgsrate"})
        EXPECT_EQ(occurrences(ofAll, word), 1u)
            << platform::os::wideToUtf8(word) << " in " << platform::os::wideToUtf8(ofAll);
}

// The shop says what pays (the money the table shows), shows it and each
// price; a purchase the money does not reach is told, and the arrows change
// the card that is bought.
TEST_F(PlayerWordsGlTest, TheShopShowsItsPricesAndTellsWhenThePointsDoNotReach) {
    startAsNewPlayer("DE");
    ASSERT_NO_FATAL_FAILURE(openFreeGames());
    ASSERT_NO_FATAL_FAILURE(dealChosenFreeGame());
    table().setMoney(500.0f, true);
    clickThrough(L"I_Shop");
    ASSERT_EQ(activeMenu(), "SHOPMENU");
    // The money ebbs while the game runs.
    const std::wstring points = labelText(L"S_MONEY");
    const std::wstring before = L"Bezahlt wird mit dem Geld, das oben am Tisch steht. Du hast ";
    ASSERT_TRUE(points.starts_with(before) && points.ends_with(L".")) << platform::os::wideToUtf8(points);
    const long shown = std::wcstol(points.c_str() + before.size(), nullptr, 10);
    EXPECT_GE(shown, 490);
    EXPECT_LE(shown, 500);
    EXPECT_EQ(labelText(L"S_PRICE_WILDCARD"), L"Eine Karte deiner Wahl. Preis: 10.000");
    EXPECT_EQ(labelText(L"S_PRICE_JOKER"), L"Passt auf jede Karte. Preis: 25.000");
    // The lessons about the shop name the same money, and the arrows as what
    // chooses the card.
    for (const wchar_t* lesson : {L"TUT_SHOPMENU_1", L"TUT_JOKERSTAPEL_1", L"TUT_INGAME_STORY_2"}) {
        EXPECT_NE(languageText(lesson).find(L"mit deinem Geld"), std::wstring::npos)
            << platform::os::wideToUtf8(lesson);
        EXPECT_EQ(languageText(lesson).find(L"Punkten"), std::wstring::npos) << platform::os::wideToUtf8(lesson);
    }
    EXPECT_NE(languageText(L"TUT_SHOPMENU_1").find(L"Mit den Pfeilen w\u00E4hlst du die Karte"), std::wstring::npos);

    ASSERT_NO_FATAL_FAILURE(expectNoticeClosedByOk(L"S_WILDCARD", L"SHOP_TOO_FEW_POINTS_TEXT", "SHOPMENU"));
    EXPECT_GT(table().getMoney(), 400.0f) << "nothing bought";

    // With the points for it, the next card after the ace of hearts.
    table().setMoney(12000.0f, true);
    clickOn(L"S_WILDCARD_NEXT");
    frames(10);
    clickOn(L"S_WILDCARD");
    frames(40);
    EXPECT_EQ(activeMenu(), "INGAMEMENU");
    EXPECT_GT(table().getMoney(), 1900.0f);
    EXPECT_LE(table().getMoney(), 2000.0f);
    std::vector<Kartenmanager::SuitRank> wildcards;
    table().getWildcardCards(wildcards);
    ASSERT_EQ(wildcards.size(), 1u);
    EXPECT_EQ(wildcards.front(), Kartenmanager::SuitRank(Solitaire::FARBE_HERZ, Solitaire::WERT_ASS + 1));
}

// The star bar at the left of a campaign table shows the stars the chapter
// keeps: the bar's filled part stands out from its empty part, and the bar
// shapes what it draws without a complaint in the log.
TEST_F(PlayerWordsGlTest, TheCampaignStarBarShowsTheChaptersStars) {
    Orvo::test::LogCapture log;
    startAsNewPlayer("DE");
    ASSERT_NO_FATAL_FAILURE(openCampaignMap());
    Solitaire::Profil& player = *Solitaire::ProfilManager::getInstance().getActiveProfil();
    Solitaire::Profil::Kapitel* chapter = player.findKapitel(0);
    ASSERT_NE(chapter, nullptr);
    Solitaire::Profil::Level* found = chapter->findLevel(2);
    ASSERT_NE(found, nullptr);
    // Kept from an earlier play, none found in the play under way.
    found->bestStarsFound = 1;
    found->starsFound = 0;
    clickThrough(L"LA_KAP_0_LEVEL_0");
    ASSERT_EQ(activeMenu(), "INGAMEMENU");
    settle(60);

    const auto* stored = dynamic_cast<const Orvo::GUIProgressBar*>(find(L"I_PROGRESS_BAR2"));
    ASSERT_NE(stored, nullptr);
    ASSERT_GT(stored->getValue(), 0.0f);
    const float share = stored->getValue() / stored->getMaxValue();
    ASSERT_LT(share, 0.4f);
    const std::vector<uint32_t> pixels = drawn();
    const uint32_t width = backBufferWidth();
    const Orvo::FRect bar = stored->getScreenRect();
    const float height = bar.y_max - bar.y_min;
    // A band in the filled part (at the bottom) against one in the empty part.
    const Orvo::FRect filled(bar.x_min + 2.0f, bar.y_max - height * share * 0.6f, bar.x_max - 2.0f,
                             bar.y_max - height * share * 0.4f);
    // Halfway up, between the medal marks at a third and two thirds.
    const Orvo::FRect empty(bar.x_min + 2.0f, bar.y_max - height * 0.53f, bar.x_max - 2.0f, bar.y_max - height * 0.48f);
    const uint32_t emptyColour =
        pixels[size_t((empty.y_min + empty.y_max) * 0.5f) * width + size_t((empty.x_min + empty.x_max) * 0.5f)];
    const size_t area = size_t(filled.x_max - filled.x_min) * size_t(filled.y_max - filled.y_min);
    EXPECT_GT(differingIn(pixels, width, filled, emptyColour, 40), area / 2) << "the stars fill the bar";
    EXPECT_FALSE(log.contains(L"I_PROGRESS_BAR2")) << platform::os::wideToUtf8(log.text());
}

}  // namespace
