// The data lint of the game's own start-up files: the achievements, the
// engine, extended and game tutorials and the story, read from the built
// archive through the readers the game uses. Every achievement the program
// counts or the achievements menu shows is defined, every text id they name
// exists in German and English, every window, user id and menu the
// tutorials name exists in the GUI data, and nothing is logged on loading.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/resources/language_manager.h"
#include "game/app/tests/gui_data_support.h"
#include "game/progress/story/story_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/progress/tutorial/tutorial_lookup.h"
#include "game/table/kartenmanager.h"
#include "game/table/rules/rule_vocabulary.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "testing/reset.h"

namespace {

using guidata::attributeOf;
using guidata::narrow;
using Orvo::XMLNode;

constexpr const wchar_t* GDL_ENGINE_TUTORIALS = L"data\\tutorial.tut";
constexpr const wchar_t* GDL_EXTENDED_TUTORIALS = L"data\\exttutorial.tut";
constexpr const wchar_t* GDL_GAME_TUTORIALS = L"data\\loctutorials.tut";
constexpr const wchar_t* GDL_STORY = L"data\\Story\\Story.str";
constexpr const wchar_t* GDL_CATALOGUE = L"data\\level\\level.dat";
constexpr const wchar_t* GDL_ACHIEVEMENT_GUI = L"data\\GUI\\achievements.gui";
constexpr const wchar_t* GDL_ACHIEVEMENT_ANIMATIONS = L"data\\gui\\achievements.ani";

// The achievements the program counts or looks up by a fixed name (the
// per-chapter ones are added for every campaign chapter).
const wchar_t* const GDL_CODE_ACHIEVEMENTS[] = {
    L"AC_TIME",       L"MAX_COMBO",          L"COMBOS",    L"LEVEL_PERFECT", L"LEVEL_PLAYED", L"EXTRACARDS",
    L"GOD0_USED",     L"GOD1_USED",          L"GOD2_USED", L"GOD3_USED",     L"SHUFFLE_USED", L"TIPP_USED",
    L"UNDO_USED",     L"UNDOSTART_USED",     L"REDO_USED", L"REDOEND_USED",  L"KARTEN_MOVED", L"KARTEN_MOVE_ERROR",
    L"SCORE_CHANGED", L"KARTEN_MOVE_TO_ZIEL"};

// The tutorials the program starts by a fixed name (the finds on the table,
// the tutorial box's own at every menu change, the gifts made ready, the
// locks shown and opened by colour), and those it starts by the name of a
// menu: the game's menus with "_STORY" or "_FG" added, the others plain
// (only the menus that have one are listed).
const wchar_t* const GDL_CODE_TUTORIALS[] = {
    L"EXTRACARD_FOUND",
    L"JOKER_FOUND",
    L"WILDCARD_FOUND",
    L"TUTORIALMENU",
    L"GOD_0_READY",
    L"GOD_1_READY",
    L"GOD_2_READY",
    L"GOD_3_READY",
    L"LOCKED_CARDS_FOUND_0",
    L"LOCKED_CARDS_FOUND_1",
    L"LOCKED_CARDS_FOUND_2",
    L"LOCKED_CARDS_FOUND_3",
    L"CARD_UNLOCKED_0",
    L"CARD_UNLOCKED_1",
    L"CARD_UNLOCKED_2",
    L"CARD_UNLOCKED_3",
    L"INGAMEMENU_STORY",
    L"INGAMEMENU_FG",
    L"STATISTIKENGAMEMENU_STORY",
    L"STATISTIKENGAMEMENU_FG",
    L"AUSWERTUNGMENU_STORY",
    L"AUSWERTUNGMENU_FG",
    L"HAUPTMENU",
    L"FREIESSPIELMENU",
    L"LEVELAUSWAHLMENU",
    L"SHOPMENU",
    L"ACHIVEMENTS_MENU",
};

// The animation file the engine tutorials load their arrows from.
constexpr const wchar_t* GDL_TUTORIAL_ANIMATIONS = L"data\\menu\\tutorial.ani";

const wchar_t* const GDL_LANGUAGES[] = {L"DE", L"EN"};

// Collects what the logger writes.
struct GdlLogConsole : Orvo::LogConsole {
    std::wstring text;
    void setTextAttribute(uint16_t) override {}
    void write(std::wstring_view written) override { text += written; }
    void show(bool) override {}
};

void gdlForEachNode(const XMLNode& node, const std::function<void(const XMLNode&)>& visit) {
    visit(node);
    for (const auto& child : node.children) gdlForEachNode(*child, visit);
}

std::vector<std::wstring> gdlFreeValues(const XMLNode& node) {
    std::vector<std::wstring> out;
    for (const auto& value : node.values) out.push_back(value->getValue());
    return out;
}

class GameDataLintTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        ASSERT_TRUE(guidata::useShippedArchive()) << "ORVO_TEST_DATA is not set";
        XMLNode textsFile;
        ASSERT_TRUE(Orvo::loadConfig(textsFile, L"data\\texte.lng", Orvo::CONFIG_SOURCE_FILE));
        texts.loadTexts(textsFile);
        ASSERT_TRUE(Orvo::loadConfig(menusFile, guidata::MENUS_FILE, Orvo::CONFIG_SOURCE_FILE));
        for (const XMLNode* menu : guidata::menuNodesOf(menusFile)) menus.insert(attributeOf(*menu, L"NAME"));
        for (const std::wstring& file : guidata::guiFilesOf(menusFile)) {
            XMLNode gui;
            ASSERT_TRUE(Orvo::loadConfig(gui, file, Orvo::CONFIG_SOURCE_FILE)) << narrow(file);
            for (const auto& child : gui.children)
                if (child->name == L"WINDOW") collectWindows(*child);
        }
        ASSERT_TRUE(Orvo::loadConfig(catalogue, GDL_CATALOGUE, Orvo::CONFIG_SOURCE_FILE));
        Orvo::MyLogger_buff::getInstance().setConsole(&console);
    }
    void TearDown() override {
        Orvo::MyLogger_buff::getInstance().setConsole(nullptr);
        orvo::testing::resetAllForTests();
    }

    void collectWindows(const XMLNode& node) {
        windows.insert(attributeOf(node, L"NAME"));
        if (const XMLNode* params = node.getChild(L"WINDOW_PARAMS")) {
            for (const auto& goal : params->children)
                if (goal->name == L"ANIMATION_GOAL")
                    goals[attributeOf(node, L"NAME")].insert(attributeOf(*goal, L"NAME"));
        }
        userIds.insert(node.findAttribute(L"USER_ID") ? attributeOf(node, L"USER_ID") : attributeOf(node, L"NAME"));
        for (const auto& child : node.children)
            if (child->name == L"WINDOW") collectWindows(*child);
    }

    // What the logger wrote since the test began (and forgets it).
    std::wstring logged() {
        Orvo::MyLogger_buff::getInstance().pubsync();
        std::wstring out;
        out.swap(console.text);
        return out;
    }

    bool hasText(const std::wstring& language, const std::wstring& id) const {
        const auto found = texts.getLanguages().find(language);
        return found != texts.getLanguages().end() && found->second.find(id) != nullptr;
    }
    void expectTextEverywhere(const std::wstring& id, const std::wstring& where) const {
        for (const wchar_t* language : GDL_LANGUAGES) {
            EXPECT_TRUE(hasText(language, id))
                << narrow(where) << " names the text " << narrow(id) << ", missing in " << narrow(language);
        }
    }
    // Every TEXT_ID attribute of a file exists in every language.
    void expectTextIdsOf(const XMLNode& root, const std::wstring& file) const {
        gdlForEachNode(root, [&](const XMLNode& node) {
            if (const Orvo::XMLAttribute* id = node.findAttribute(L"TEXT_ID"))
                expectTextEverywhere(id->getValue(), file + L" (" + node.name + L")");
        });
    }

    // The campaign's chapters: the games of the story category, in order.
    size_t chapterCount() const {
        for (const auto& category : catalogue.children)
            if (category->name == L"KATEGORIE" && attributeOf(*category, L"IS_STORY") == L"1") {
                size_t games = 0;
                for (const auto& game : category->children) games += game->name == L"GAME" ? 1u : 0u;
                return games;
            }
        return 0;
    }
    // The tutorials the catalogue's variants start by name.
    std::set<std::wstring> catalogueTutorials(const wchar_t* key) const {
        std::set<std::wstring> out;
        gdlForEachNode(catalogue, [&](const XMLNode& node) {
            if (node.name == L"VARIANTE" && node.findAttribute(key)) out.insert(attributeOf(node, key));
        });
        return out;
    }

    static void loadFile(XMLNode& root, const wchar_t* path) {
        EXPECT_TRUE(Orvo::loadConfig(root, path, Orvo::CONFIG_SOURCE_FILE)) << narrow(path) << " is not in the archive";
    }
    // The three tutorial files through the game's readers, in its order.
    void loadTutorials(XMLNode& engineFile, XMLNode& extendedFile, XMLNode& gameFile) {
        loadFile(engineFile, GDL_ENGINE_TUTORIALS);
        loadFile(extendedFile, GDL_EXTENDED_TUTORIALS);
        loadFile(gameFile, GDL_GAME_TUTORIALS);
        Orvo::TutorialManager::getInstance()->load(engineFile);
        Solitaire::ExtendedTutorialManager::getInstance()->loadTutorials(extendedFile);
        Solitaire::SolTutorialManager::getInstance()->loadTutorials(gameFile);
    }

    GdlLogConsole console;
    Orvo::LanguageManager texts;
    XMLNode menusFile, catalogue;
    std::set<std::wstring> menus, windows, userIds;
    std::map<std::wstring, std::set<std::wstring>> goals;  // window -> its animation goals
};

TEST_F(GameDataLintTest, EveryAchievementTheProgramCountsIsDefined) {
    Solitaire::AchivementManager& achivements = Solitaire::AchivementManager::getInstance();
    ASSERT_TRUE(achivements.loadFile());
    EXPECT_EQ(logged(), L"");

    std::vector<std::wstring> names(std::begin(GDL_CODE_ACHIEVEMENTS), std::end(GDL_CODE_ACHIEVEMENTS));
    const size_t chapters = chapterCount();
    EXPECT_GT(chapters, 0u) << "the catalogue has no campaign chapter";
    for (size_t chapter = 0; chapter < chapters; ++chapter) {
        names.push_back(L"EXTRACARDS_CPT_" + std::to_wstring(chapter));
        names.push_back(L"EXTRACARDS_CPT_ACCUM_" + std::to_wstring(chapter));
    }
    for (const std::wstring& name : names) {
        const Solitaire::Achivement* found = achivements.find(name);
        ASSERT_NE(found, nullptr) << "no achievement " << narrow(name);
        // Reached through an alias of another achievement, the program's
        // count would land on the wrong one.
        EXPECT_EQ(found->getName(), name) << narrow(name) << " is an alias of " << narrow(found->getName());
    }
}

// The menu shows one entry per achievement, named like it; a medal needs the
// entry's tooltip texts and the popup's pictures, and an achievement that
// can win medals but has no entry would announce medals nobody can look at.
TEST_F(GameDataLintTest, TheAchievementsMenuAndTheDefinitionsMatch) {
    Solitaire::AchivementManager& achivements = Solitaire::AchivementManager::getInstance();
    ASSERT_TRUE(achivements.loadFile());
    XMLNode gui, animationFile;
    loadFile(gui, GDL_ACHIEVEMENT_GUI);
    loadFile(animationFile, GDL_ACHIEVEMENT_ANIMATIONS);
    std::set<std::wstring> animations;
    for (const auto& a : animationFile.children)
        if (a->name == L"ANIMATION_2D") animations.insert(attributeOf(*a, L"NAME"));

    // An entry is a window with a "TEXT_<its name>" child.
    std::map<std::wstring, std::wstring> entryTooltip;
    gdlForEachNode(gui, [&](const XMLNode& node) {
        if (node.name != L"WINDOW") return;
        const std::wstring name = attributeOf(node, L"NAME");
        for (const auto& child : node.children) {
            if (child->name != L"WINDOW" || attributeOf(*child, L"NAME") != L"TEXT_" + name) continue;
            std::wstring tooltip;
            if (const XMLNode* params = node.getChild(L"WINDOW_PARAMS"))
                if (const XMLNode* tip = params->getChild(L"TOOLTIP")) tooltip = attributeOf(*tip, L"TEXT_ID");
            entryTooltip[name] = tooltip;
        }
    });
    EXPECT_EQ(entryTooltip.size(), 16u);

    for (const auto& [name, tooltip] : entryTooltip) {
        const Solitaire::Achivement* achivement = achivements.find(name);
        ASSERT_NE(achivement, nullptr) << "the menu shows the undefined achievement " << narrow(name);
        EXPECT_TRUE(achivement->isUnlocked()) << narrow(name);
        const double bronze = achivement->getGoal(Solitaire::ACHIVEMENT_MEDAL_BRONZE);
        const double silver = achivement->getGoal(Solitaire::ACHIVEMENT_MEDAL_SILVER);
        const double gold = achivement->getGoal(Solitaire::ACHIVEMENT_MEDAL_GOLD);
        EXPECT_TRUE(bronze > 0.0 && bronze < silver && silver < gold) << narrow(name) << " has no rising goals";
        for (int medal = Solitaire::ACHIVEMENT_MEDAL_NONE; medal <= Solitaire::ACHIVEMENT_MEDAL_GOLD; ++medal) {
            const std::wstring ending = achivement->getMedalText(static_cast<Solitaire::AchivementMedal>(medal));
            EXPECT_FALSE(ending.empty()) << narrow(name) << " has no text for medal " << medal;
            expectTextEverywhere(tooltip + ending, L"achievement " + name);
        }
        for (const wchar_t* prefix : {L"NIX_", L"BRONZE_", L"SILBER_", L"GOLD_"}) {
            EXPECT_TRUE(animations.count(prefix + name)) << "no picture " << narrow(prefix + name);
        }
    }
    for (const Solitaire::Achivement* achivement : achivements.getAchivements()) {
        if (entryTooltip.count(achivement->getName())) continue;
        EXPECT_FALSE(achivement->isUnlocked())
            << narrow(achivement->getName()) << " can win medals but has no entry in the menu";
    }
}

TEST_F(GameDataLintTest, TheTutorialsLoadAndEveryStartedTutorialHasAStrip) {
    XMLNode engineFile, extendedFile, gameFile;
    loadTutorials(engineFile, extendedFile, gameFile);
    EXPECT_EQ(logged(), L"");

    std::set<std::wstring> started(std::begin(GDL_CODE_TUTORIALS), std::end(GDL_CODE_TUTORIALS));
    for (const std::wstring& name : catalogueTutorials(L"START_TUTORIAL")) started.insert(name);
    for (const std::wstring& name : catalogueTutorials(L"SHOW_TUTORIAL")) started.insert(name);
    // The game starts "STORY" with every story sequence, and a sequence may
    // start a tutorial when it ends.
    started.insert(L"STORY");
    XMLNode story;
    loadFile(story, GDL_STORY);
    gdlForEachNode(story, [&](const XMLNode& node) {
        if (node.name == L"START_END_PARAM" && node.findAttribute(L"TUTORIAL"))
            started.insert(attributeOf(node, L"TUTORIAL"));
    });
    const auto& strips = Orvo::TutorialManager::getInstance()->getStrips();
    for (const std::wstring& name : started) {
        const Orvo::TutorialStrip* strip = Solitaire::findTutorialEntry(strips, name);
        ASSERT_NE(strip, nullptr) << "no tutorial " << narrow(name);
        EXPECT_FALSE(strip->getPages().empty()) << "the tutorial " << narrow(name) << " has no page";
    }
    // A game tutorial nobody starts is a misspelt name: it is never shown.
    for (const auto& child : gameFile.children) {
        if (child->name != L"USER_TUTORIAL") continue;
        const std::wstring name = attributeOf(*child, L"NAME");
        EXPECT_TRUE(started.count(name) || menus.count(name)) << "nothing starts the tutorial " << narrow(name);
    }
    // A lesson the catalogue names exists and has its start page (starting
    // it needs a player who has not seen it: the shipped-run tests).
    for (const std::wstring& name : catalogueTutorials(L"SHOW_EXTENDEDTUTORIAL")) {
        const Solitaire::ExtendedTutorial* lesson = nullptr;
        for (const auto& candidate : Solitaire::ExtendedTutorialManager::getInstance()->getTutorials()) {
            if (candidate->getName() == name) lesson = candidate.get();
        }
        ASSERT_NE(lesson, nullptr) << "no extended tutorial " << narrow(name);
        EXPECT_NE(lesson->findPage(lesson->startPage), nullptr) << "no start page in " << narrow(name);
    }
}

// The game tutorials copy the engine's templates by name: a missing one
// leaves the tutorial without pages, silently.
TEST_F(GameDataLintTest, TheGameTutorialsNameTemplatesThatExist) {
    XMLNode engineFile, extendedFile, gameFile;
    loadTutorials(engineFile, extendedFile, gameFile);
    Orvo::TutorialManager& engine = *Orvo::TutorialManager::getInstance();
    gdlForEachNode(gameFile, [&](const XMLNode& node) {
        if (node.name == L"USER_TUTORIAL") {
            EXPECT_NE(engine.findStripVorlage(attributeOf(node, L"STRIP")), nullptr)
                << "strip template " << narrow(attributeOf(node, L"STRIP"));
        }
        if (node.name == L"TUTORIAL_PAGE") {
            EXPECT_NE(engine.findPageVorlage(attributeOf(node, L"PAGE")), nullptr)
                << "page template " << narrow(attributeOf(node, L"PAGE"));
        }
        for (const wchar_t* key : {L"PFEIL_VORLAGE_START", L"PFEIL_VORLAGE_GOAL", L"PFEIL_VORLAGE_END"}) {
            if (!node.findAttribute(key)) continue;
            EXPECT_NE(engine.findPointVorlage(attributeOf(node, key)), nullptr)
                << "point template " << narrow(attributeOf(node, key));
        }
    });
    gdlForEachNode(extendedFile, [&](const XMLNode& node) {
        if (node.findAttribute(L"STRIP_VORLAGE")) {
            EXPECT_NE(engine.findStripVorlage(attributeOf(node, L"STRIP_VORLAGE")), nullptr);
        }
        if (node.findAttribute(L"PAGE_VORLAGE")) {
            EXPECT_NE(engine.findPageVorlage(attributeOf(node, L"PAGE_VORLAGE")), nullptr);
        }
    });
}

// The game ends a tutorial (and leaves the tutorial menu, with the game
// time standing still until then) only when the next button is clicked past
// its last page. A page that moves on by itself could end the strip
// unnoticed and hide that button: the game would wait for ever.
TEST_F(GameDataLintTest, NoTutorialPageMovesOnByItself) {
    XMLNode engineFile, extendedFile, gameFile;
    loadTutorials(engineFile, extendedFile, gameFile);
    gdlForEachNode(engineFile, [&](const XMLNode& node) {
        if (node.name != L"PAGE" && node.name != L"PAGE_VORLAGE") return;
        if (const Orvo::XMLAttribute* time = node.findAttribute(L"MAX_TIME_SHOWN")) {
            EXPECT_LE(std::stod(time->getValue()), 0.0)
                << "the page " << narrow(attributeOf(node, L"NAME")) << " moves on by itself";
        }
    });
}

TEST_F(GameDataLintTest, TheTutorialsNameWindowsMenusAndTextsThatExist) {
    XMLNode engineFile, extendedFile, gameFile;
    loadTutorials(engineFile, extendedFile, gameFile);
    const std::pair<const XMLNode*, const wchar_t*> files[] = {
        {&engineFile, GDL_ENGINE_TUTORIALS}, {&extendedFile, GDL_EXTENDED_TUTORIALS}, {&gameFile, GDL_GAME_TUTORIALS}};
    for (const auto& file : files) {
        // Named copies, not a structured binding: clang 14 (the sanitizer
        // pass) cannot capture bindings in the lambda below.
        const XMLNode* root = file.first;
        const wchar_t* path = file.second;
        expectTextIdsOf(*root, path);
        gdlForEachNode(*root, [&](const XMLNode& node) {
            for (const wchar_t* key : {L"GUIWINDOW", L"TEXT_LABEL", L"ANIM_WINDOW", L"GUI"}) {
                if (!node.findAttribute(key)) continue;
                const std::wstring window = attributeOf(node, key);
                EXPECT_TRUE(windows.count(window)) << narrow(path) << " names the missing window " << narrow(window);
            }
            // A strip's free values and its blend pairs' first halves are windows.
            if (node.name == L"STRIP" || node.name == L"STRIP_VORLAGE" || node.name == L"GUI") {
                for (const std::wstring& window : gdlFreeValues(node))
                    EXPECT_TRUE(windows.count(window))
                        << narrow(path) << " shows the missing window " << narrow(window);
            }
        });
    }
    const std::wstring menu = attributeOf(gameFile, L"TUTORIAL_MENU");
    EXPECT_TRUE(menus.count(menu)) << "the tutorial menu " << narrow(menu) << " does not exist";
    if (const XMLNode* next = gameFile.getChild(L"NEXT_ON_CLICK")) {
        for (const std::wstring& id : gdlFreeValues(*next))
            EXPECT_TRUE(userIds.count(id)) << "no window has the user id " << narrow(id);
    } else {
        ADD_FAILURE() << "no window moves the game tutorials on";
    }
}

// Every page that shows arrows (its own point pairs, or arrows the game puts
// onto piles) names an arrow animation that the file loads and a thickness
// that fits on the screen: the engine's default is 25 screen widths. Every
// placement goal is a goal of the page's window (a missing one leaves the
// window where it was, over what the page explains).
TEST_F(GameDataLintTest, EveryTutorialArrowHasAnImageAThicknessAndGoalsOfItsWindow) {
    XMLNode engineFile, extendedFile, gameFile;
    loadTutorials(engineFile, extendedFile, gameFile);
    Orvo::TextureManager& textures = *Orvo::TextureManager::getInstance();
    XMLNode animationFile;
    loadFile(animationFile, GDL_TUTORIAL_ANIMATIONS);
    gdlForEachNode(animationFile, [&](const XMLNode& node) {
        if (node.name != L"FILE") return;
        const std::wstring file = attributeOf(node, L"FILENAME");
        EXPECT_TRUE(Orvo::fileExists(file, nullptr)) << "the arrow image " << narrow(file) << " is missing";
    });

    // Masks are free values ("|110|"); written otherwise they are not read,
    // and the goal then fits only a page that explains nothing.
    gdlForEachNode(engineFile, [&](const XMLNode& node) {
        if (node.name != L"ANIMGOAL") return;
        EXPECT_FALSE(gdlFreeValues(node).empty())
            << "the goal " << narrow(attributeOf(node, L"GOALNAME")) << " has no mask";
    });

    std::set<const Orvo::TutorialPage*> pilePages;
    for (const auto& tutorial : Solitaire::SolTutorialManager::getInstance()->getUserTutorials()) {
        for (const auto& page : tutorial->pages) {
            if (!page->hasPileType) continue;
            EXPECT_NE(page->enginePage, nullptr) << "the page " << narrow(page->getName()) << " cannot show arrows";
            pilePages.insert(page->enginePage.get());
        }
    }
    size_t arrowPages = 0;
    for (const auto& strip : Orvo::TutorialManager::getInstance()->getStrips()) {
        for (const auto& page : strip->getPages()) {
            const Orvo::TutorialPageSettings& s = page->settings();
            const std::string where = narrow(strip->getName() + L"/" + page->getName());
            for (const Orvo::TutorialAnimGoal& goal : s.placementGoals)
                EXPECT_TRUE(goals[s.guiWindow].count(goal.name))
                    << where << " places its window at the missing goal " << narrow(goal.name);
            if (page->getPointPairs().empty() && !pilePages.count(page.get())) continue;
            ++arrowPages;
            EXPECT_NE(textures.getAnimation(s.pfeil), nullptr)
                << where << " names the missing arrow " << narrow(s.pfeil);
            EXPECT_GT(s.pfeilSize, 0.0f) << where;
            EXPECT_LE(s.pfeilSize, 0.05f) << where << ": arrows " << s.pfeilSize << " screen widths thick";
        }
    }
    EXPECT_GT(arrowPages, 0u) << "no tutorial page shows an arrow";
}

// A game tutorial's page with a pile type puts an arrow onto every pile of
// that type on the table of the game that started it. A type that table
// does not have leaves the page without arrows, explaining piles nobody is
// shown; a misspelt word is read as a foundation without a word of warning.
// The tables are read the way the game reads them.
TEST_F(GameDataLintTest, EveryGameTutorialArrowFindsPilesOnTheTablesThatStartIt) {
    XMLNode engineFile, extendedFile, gameFile;
    loadTutorials(engineFile, extendedFile, gameFile);
    struct GdlPilePage {
        std::wstring page, word;
    };
    std::map<std::wstring, std::vector<GdlPilePage>> pilePages;  // tutorial -> its pages with a pile type
    for (const auto& tutorial : gameFile.children) {
        if (tutorial->name != L"USER_TUTORIAL") continue;
        for (const auto& page : tutorial->children) {
            if (page->name != L"TUTORIAL_PAGE" || !page->findAttribute(L"STAPEL_TYP")) continue;
            // One or more pile types, each word on its own.
            const std::vector<std::wstring> words = Orvo::splitAtBlanks(attributeOf(*page, L"STAPEL_TYP"));
            EXPECT_FALSE(words.empty()) << "the page " << narrow(attributeOf(*page, L"NAME")) << " names no pile type";
            for (const std::wstring& word : words) {
                pilePages[attributeOf(*tutorial, L"NAME")].push_back({attributeOf(*page, L"NAME"), word});
                const bool foundationWord = word == L"BASIS" || word == L"2" || word == L"FOUNDATION";
                EXPECT_TRUE(foundationWord || Solitaire::stringToStapelTyp(word) != Solitaire::STAPELTYP_BASIS)
                    << "the page " << narrow(attributeOf(*page, L"NAME")) << " names the unknown pile type "
                    << narrow(word);
            }
        }
    }

    Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
    size_t tables = 0;
    gdlForEachNode(catalogue, [&](const XMLNode& node) {
        if (node.name != L"VARIANTE" || !node.findAttribute(L"START_TUTORIAL")) return;
        const std::wstring tutorial = attributeOf(node, L"START_TUTORIAL");
        const std::wstring file = attributeOf(node, L"FILE");
        XMLNode rules;
        if (!Orvo::loadConfig(rules, file, Orvo::CONFIG_SOURCE_FILE)) {
            ADD_FAILURE() << narrow(file) << " is not in the archive";
            return;
        }
        table.reset();
        table.readVariant(rules);
        ++tables;
        for (const GdlPilePage& page : pilePages[tutorial]) {
            EXPECT_FALSE(table.getPilesOfType(Solitaire::stringToStapelTyp(page.word)).empty())
                << narrow(file) << " starts " << narrow(tutorial) << ", whose page " << narrow(page.page)
                << " points at piles of the type " << narrow(page.word) << " that its table does not have";
        }
    });
    table.reset();
    EXPECT_GT(tables, 0u) << "no game starts a game tutorial";
}

// A USER_COORDS record moves a point of a strip's page onto the card the
// game found; a misspelt one leaves the arrow pointing at the screen's
// top-left corner.
TEST_F(GameDataLintTest, EveryTutorialPositionNamesAPointThatExists) {
    XMLNode engineFile, extendedFile, gameFile;
    loadTutorials(engineFile, extendedFile, gameFile);
    const auto& coords = Solitaire::SolTutorialManager::getInstance()->getUserCoords();
    EXPECT_FALSE(coords.empty());
    for (const auto& c : coords) {
        const Orvo::TutorialStrip* strip =
            Solitaire::findTutorialEntry(Orvo::TutorialManager::getInstance()->getStrips(), c.strip);
        ASSERT_NE(strip, nullptr) << "no tutorial " << narrow(c.strip);
        const Orvo::TutorialPage* page = Solitaire::findTutorialEntry(strip->getPages(), c.page);
        ASSERT_NE(page, nullptr) << "no page " << narrow(c.page) << " in " << narrow(c.strip);
        EXPECT_NE(page->findPoint(c.point), nullptr) << "no point " << narrow(c.point) << " on " << narrow(c.page);
    }
}

TEST_F(GameDataLintTest, TheStoryLoadsAndNamesTextsThatExist) {
    XMLNode story;
    loadFile(story, GDL_STORY);
    Solitaire::StoryManager::getInstance().loadStory(story);
    EXPECT_EQ(logged(), L"");
    expectTextIdsOf(story, GDL_STORY);
}

}  // namespace
