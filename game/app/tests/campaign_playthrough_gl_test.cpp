// The shipped campaign played through by the program on the built archive:
// every level of every chapter started from the campaign's own level start
// and won, each chapter opening the next in turn up to the campaign's end;
// and the first level of every chapter won on the card table itself, with
// moves found by the bounded win search of the shipped catalogue test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "game/app/tests/ingame_test_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/tests/win_search_support.h"
#include "platform/os/text.h"

namespace {

using Solitaire::Profil;

std::string cptNarrow(const std::wstring& text) { return platform::os::wideToUtf8(text); }

// The game numbers tried on a level's table, and the positions searched per
// number and way of ordering (as in the shipped catalogue test).
constexpr int CPT_GAME_NUMBERS = 20;
constexpr size_t CPT_NODE_LIMIT = 2000;

class CampaignPlaythroughGlTest : public ingametest::IngameGlTest {
protected:
    void SetUp() override {
        IngameGlTest::SetUp();
        if (!useOnlyTheShippedArchive()) GTEST_SKIP() << "no built archive";
    }

    // The program with a new player: the campaign records as the program
    // makes them for a new profile (the first level of the first chapter
    // open), and the map brought up to date.
    Solitaire::SolitaireGame2& startCampaign() {
        Solitaire::SolitaireGame2& game = startProgram();
        Profil* profil = activeProfile();
        Profil::KampagneLayout layout;
        for (const auto& chapter : chapters()) layout.push_back(static_cast<uint32_t>(chapter->variants.size()));
        profil->syncKampagne(layout);
        game.refreshCampaignProgress();
        game.buildLevelSelect();
        return game;
    }

    static const std::vector<Orvo::Ref<Solitaire::SolSolitaire>>& chapters() {
        static const std::vector<Orvo::Ref<Solitaire::SolSolitaire>> none;
        const Solitaire::SolCategorie* campaign = Solitaire::SolitaireManager::getInstance().findKategorie(L"KAMPAGNE");
        return campaign != nullptr ? campaign->games : none;
    }
    static Profil& profile() { return *Solitaire::ProfilManager::getInstance().getActiveProfil(); }
    static Profil::Kapitel& chapterRecord(size_t c) {
        Profil::Kapitel* kapitel = profile().findKapitel(static_cast<uint32_t>(c));
        EXPECT_NE(kapitel, nullptr) << "no record of chapter " << c;
        static Profil::Kapitel missing;
        return kapitel != nullptr ? *kapitel : missing;
    }
    static Profil::Level& levelRecord(size_t c, size_t l) {
        Profil::Level* level = chapterRecord(c).findLevel(static_cast<uint32_t>(l));
        EXPECT_NE(level, nullptr) << "no record of level " << l << " in chapter " << c;
        static Profil::Level missing;
        return level != nullptr ? *level : missing;
    }

    static std::wstring goal(const std::wstring& name) {
        Orvo::GUIWindow* w = find(name.c_str());
        return w != nullptr ? w->getTargetGoal().name : L"(missing)";
    }
    static std::wstring button(size_t c, size_t l) {
        return L"LA_KAP_" + std::to_wstring(c) + L"_LEVEL_" + std::to_wstring(l);
    }
    static std::wstring building(size_t c) { return (c < 10 ? L"BUILDING_0" : L"BUILDING_") + std::to_wstring(c); }
    static std::wstring flagGoal(size_t c) {
        Orvo::GUIWindow* b = find(building(c).c_str());
        Orvo::GUIWindow* flag = b != nullptr ? b->findWindow(L"LA_FLAGGE") : nullptr;
        return flag != nullptr ? flag->getTargetGoal().name : L"(missing)";
    }

    // The level started as a click on its button starts it (without the
    // game tutorials); a story part that comes first is skipped by the
    // player, and the level is started again.
    static int32_t startLevel(Solitaire::SolitaireGame2& game, size_t c, size_t l) {
        for (int tries = 0; tries < 8; ++tries) {
            const int32_t started = game.startCampaignLevel(static_cast<int32_t>(c), static_cast<int32_t>(l), false);
            if (started != 2) return started;
            game.endStorySequence();
        }
        return 0;
    }

    // The running level's rules read again, as the program reads them, and
    // dealt by game number (without the program's camera, as in the shipped
    // catalogue test: nothing settles or ends while moves are tried) until
    // the bounded search finds a win; then the table settles and reports the
    // won game to the program. False when no number is won.
    static bool winOnTheTable(const std::wstring& file) {
        Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
        Solitaire::SolitaireCamera* camera = table.camera;
        Orvo::XMLNode rules;
        if (!Orvo::loadConfig(rules, file, Orvo::CONFIG_SOURCE_FILE)) return false;
        for (int number = 1; number <= CPT_GAME_NUMBERS; ++number) {
            for (const bool byPoints : {false, true}) {
                table.reset();
                table.readVariant(rules);
                const bool checkEnd = table.autoCheckEnd;
                table.autoCheckEnd = false;
                table.startGame(nullptr, std::to_wstring(number), true, {}, {}, profile().getPoints());
                win_search::WinSearch search(CPT_NODE_LIMIT, byPoints);
                const bool found = search.findWin();
                table.autoCheckEnd = checkEnd;
                if (search.broken) return false;
                if (!found) continue;
                table.camera = camera;
                table.saveUndoStep();
                return true;
            }
        }
        return false;
    }
};

// Every level won in order: the next level opens, the chapter stays
// without medal until its last level, which gives the chapter its gold,
// marks it finished, opens the next chapter's first level and grants what
// the level grants; the map shows it. The last chapter's end lights the
// fireworks.
TEST_F(CampaignPlaythroughGlTest, EveryLevelWonOpensTheNextAndEveryChapterTheNextChapter) {
    Solitaire::SolitaireGame2& game = startCampaign();
    ASSERT_GE(chapters().size(), 4u);
    EXPECT_EQ(goal(button(0, 0)), L"UNLOCKED") << "a new player's first level";
    EXPECT_EQ(goal(button(1, 0)), L"AUS") << "the second chapter is locked";
    for (size_t c = 0; c < chapters().size(); ++c) {
        const Solitaire::SolSolitaire& chapter = *chapters()[c];
        const size_t levels = chapter.variants.size();
        const bool last = c + 1 == chapters().size();
        for (size_t l = 0; l < levels; ++l) {
            SCOPED_TRACE("chapter " + std::to_string(c) + " level " + std::to_string(l));
            const Solitaire::SolVariant& variant = *chapter.variants[l];
            ASSERT_EQ(levelRecord(c, l).result, 1) << "the level is open and not yet played";
            ASSERT_EQ(startLevel(game, c, l), 1);
            if (!variant.unlocksPre.empty()) {
                EXPECT_TRUE(profile().isUnlocked(variant.unlocksPre)) << cptNarrow(variant.unlocksPre);
            }
            game.onGameFinished(true, 0.0f, 60.0f, 0, 0, 1.0f);
            EXPECT_EQ(levelRecord(c, l).result, 5);
            EXPECT_EQ(goal(button(c, l)), L"GOLD");
            if (l + 1 < levels) {
                EXPECT_EQ(levelRecord(c, l + 1).result, 1);
                EXPECT_EQ(goal(button(c, l + 1)), L"UNLOCKED");
                EXPECT_EQ(chapterRecord(c).result, 1) << "no chapter medal before the last level";
                EXPECT_FALSE(profile().isUnlocked(L"KAPITEL_" + std::to_wstring(c) + L"_FINISHED"));
                if (!last) {
                    EXPECT_EQ(chapterRecord(c + 1).result, 0);
                    EXPECT_EQ(goal(button(c + 1, 0)), L"AUS");
                }
                continue;
            }
            EXPECT_EQ(chapterRecord(c).result, 4) << "every level won: a gold chapter";
            EXPECT_TRUE(profile().isUnlocked(L"KAPITEL_" + std::to_wstring(c) + L"_FINISHED"));
            ASSERT_FALSE(variant.unlocks.empty()) << "the chapter's last level grants nothing";
            EXPECT_TRUE(profile().isUnlocked(variant.unlocks)) << cptNarrow(variant.unlocks);
            if (!last) {
                EXPECT_GE(chapterRecord(c + 1).result, 1) << "the next chapter opens";
                EXPECT_EQ(levelRecord(c + 1, 0).result, 1);
                EXPECT_EQ(goal(button(c + 1, 0)), L"UNLOCKED");
                EXPECT_EQ(goal(button(c + 1, 1)), L"LOCKED");
            }
            // The map as the level select shows it next.
            game.refreshCampaignProgress();
            EXPECT_EQ(goal(building(c)), L"AN");
            EXPECT_EQ(flagGoal(c), L"GOLD");
            if (!last) {
                EXPECT_EQ(goal(variant.unlocks), L"AUS") << "the map object over the next chapter goes";
                if (c + 2 < chapters().size()) {
                    EXPECT_EQ(goal(chapters()[c + 1]->variants.back()->unlocks), L"AN")
                        << "the one over the chapter after stays";
                }
            }
        }
    }
    EXPECT_TRUE(profile().isUnlocked(L"FIREWORKS"));
    EXPECT_TRUE(profile().isUnlocked(L"FIREWORKS_SHOWN")) << "the fireworks were shown on the map";
}

// The first level of every chapter, played on the table: the moves of the
// bounded search win the dealt game, the table reports the win and the
// campaign moves on as the program decides (the level gold with the stars
// found, the next level open, the chapter not yet rated). The other levels
// are settled as won games to reach the next chapter.
TEST_F(CampaignPlaythroughGlTest, TheFirstLevelOfEveryChapterIsWonOnTheTable) {
    Solitaire::SolitaireGame2& game = startCampaign();
    Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
    ASSERT_GE(chapters().size(), 4u);
    for (size_t c = 0; c < chapters().size(); ++c) {
        const size_t levels = chapters()[c]->variants.size();
        SCOPED_TRACE("chapter " + std::to_string(c) + ", " + cptNarrow(chapters()[c]->variants[0]->file));
        ASSERT_EQ(levelRecord(c, 0).result, 1);
        ASSERT_EQ(startLevel(game, c, 0), 1);
        ASSERT_TRUE(winOnTheTable(chapters()[c]->variants[0]->file))
            << "no win among the first " << CPT_GAME_NUMBERS << " game numbers";
        EXPECT_EQ(table.getStatus(), Solitaire::GAME_WON);
        EXPECT_EQ(levelRecord(c, 0).result, 5) << "the table's win reached the campaign";
        EXPECT_EQ(levelRecord(c, 0).bestStarsFound, table.getExtraCardsFound());
        EXPECT_EQ(levelRecord(c, 1).result, 1);
        EXPECT_EQ(chapterRecord(c).result, 1);
        EXPECT_EQ(goal(button(c, 0)), L"GOLD");
        EXPECT_EQ(goal(button(c, 1)), L"UNLOCKED");
        for (size_t l = 1; l < levels; ++l) {
            ASSERT_EQ(startLevel(game, c, l), 1);
            game.onGameFinished(true, 0.0f, 60.0f, 0, 0, 1.0f);
        }
        EXPECT_EQ(chapterRecord(c).result, 4);
    }
    EXPECT_TRUE(profile().isUnlocked(L"FIREWORKS"));
}

}  // namespace
