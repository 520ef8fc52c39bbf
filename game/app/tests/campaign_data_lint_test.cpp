// The data lint of the campaign, read from the built archive: the chapters
// and levels of the catalogue against the windows the game builds from
// their numbers on the map (buildings, flags, level buttons, animated map
// objects), the texts of every chapter and level in German and English,
// the unlock names the levels grant, the goals and chapter medals against
// the game's own medal rules, and the map's layout at 1024 x 768.
// (Every rules file deals and can be won: the shipped catalogue test; every
// START_TUTORIAL has a strip: the game data lint.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/gui_data_support.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/profil.h"
#include "testing/reset.h"

namespace {

using guidata::attributeOf;
using guidata::narrow;
using Orvo::XMLNode;
using Solitaire::SolSolitaire;
using Solitaire::SolVariant;

constexpr const wchar_t* CDL_MAP = L"data\\gui\\levelselect.gui";
constexpr size_t CDL_MIN_CHAPTERS = 4;
constexpr size_t CDL_MIN_LEVELS = 6;
const wchar_t* const CDL_LANGUAGES[] = {L"DE", L"EN"};

// A window of a GUI file: its place in its parent's units, its goals.
struct CdlWindow {
    std::wstring name;
    std::wstring type;
    const CdlWindow* parent = nullptr;
    std::vector<std::wstring> goals;
    std::vector<std::wstring> children;
    bool hasRect = false;
    double x = 0, y = 0, w = 1, h = 1;  // fractions of the parent
};

// "a b" as a / b, a single number as itself (other GUI files may place
// their windows otherwise: 0 then, only the map's places are looked at).
double cdlFraction(const std::wstring& value) {
    const wchar_t* text = value.c_str();
    wchar_t* end = nullptr;
    const double a = std::wcstod(text, &end);
    if (end == text) return 0.0;
    const wchar_t* rest = end;
    const double b = std::wcstod(rest, &end);
    return end == rest || b == 0.0 ? a : a / b;
}

struct CdlRect {
    double left, top, right, bottom;
    bool overlaps(const CdlRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool inside(const CdlRect& o) const {
        return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom;
    }
};

class CampaignDataLintTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        ASSERT_TRUE(guidata::useShippedArchive()) << "ORVO_TEST_DATA is not set";
        XMLNode texts;
        ASSERT_TRUE(Orvo::loadConfig(texts, L"data\\texte.lng", Orvo::CONFIG_SOURCE_FILE));
        language().loadTexts(texts);
        XMLNode root;
        ASSERT_TRUE(Orvo::loadConfig(root, Solitaire::SolitaireManager::CATALOGUE_FILE, Orvo::CONFIG_SOURCE_FILE));
        Solitaire::SolitaireManager::getInstance().loadCatalogue(root);
        campaign = Solitaire::SolitaireManager::getInstance().findKategorie(L"KAMPAGNE");
        ASSERT_NE(campaign, nullptr) << "the catalogue has no campaign";

        // Every window of every GUI file the menus load, by name (the game
        // finds the map's windows in all of them).
        XMLNode menus;
        ASSERT_TRUE(Orvo::loadConfig(menus, guidata::MENUS_FILE, Orvo::CONFIG_SOURCE_FILE));
        for (const std::wstring& file : guidata::guiFilesOf(menus)) {
            XMLNode gui;
            ASSERT_TRUE(Orvo::loadConfig(gui, file, Orvo::CONFIG_SOURCE_FILE)) << narrow(file);
            for (const auto& child : gui.children)
                if (child->name == L"WINDOW") collect(*child, nullptr, file);
        }
        ASSERT_TRUE(Orvo::loadConfig(mapFile, CDL_MAP, Orvo::CONFIG_SOURCE_FILE));
    }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    static Orvo::LanguageManager& language() { return *Orvo::OrvoEngine::getInstance()->getLanguageManager(); }

    void collect(const XMLNode& node, CdlWindow* parent, const std::wstring& file) {
        windowList.push_back(std::make_unique<CdlWindow>());
        CdlWindow& w = *windowList.back();
        w.name = attributeOf(node, L"NAME");
        w.type = attributeOf(node, L"TYPE");
        w.parent = parent;
        if (parent != nullptr) parent->children.push_back(w.name);
        if (const XMLNode* params = node.getChild(L"WINDOW_PARAMS")) {
            for (const auto& child : params->children)
                if (child->name == L"ANIMATION_GOAL") w.goals.push_back(attributeOf(*child, L"NAME"));
            const XMLNode* rect = params->getChild(L"GUIRECT");
            const XMLNode* pos = rect != nullptr ? rect->getChild(L"POS_TL") : nullptr;
            const XMLNode* size = rect != nullptr ? rect->getChild(L"SIZE") : nullptr;
            if (pos != nullptr && size != nullptr && pos->findAttribute(L"X_REL") && size->findAttribute(L"X_REL")) {
                w.hasRect = true;
                w.x = cdlFraction(attributeOf(*pos, L"X_REL"));
                w.y = cdlFraction(attributeOf(*pos, L"Y_REL"));
                w.w = cdlFraction(attributeOf(*size, L"X_REL"));
                w.h = cdlFraction(attributeOf(*size, L"Y_REL"));
            }
        }
        windows.emplace(w.name, &w);
        windowFile[w.name] = file;
        for (const auto& child : node.children)
            if (child->name == L"WINDOW") collect(*child, &w, file);
    }

    // The windows whose names hold part and not without, sorted by name:
    // the game's own way of finding buildings and level buttons.
    std::vector<std::wstring> named(const std::wstring& part, const std::wstring& without = L"") const {
        std::vector<std::wstring> out;
        for (const auto& [name, window] : windows) {
            if (name.find(part) == std::wstring::npos) continue;
            if (!without.empty() && name.find(without) != std::wstring::npos) continue;
            out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // A window's place on a 1024 x 768 screen: the map's outer frame fills
    // the screen at 4:3, every window below it is placed in fractions.
    CdlRect screenRect(const CdlWindow& w) const {
        if (w.parent == nullptr) return {0, 0, 1024, 768};
        const CdlRect p = screenRect(*w.parent);
        if (!w.hasRect) return p;
        const double pw = p.right - p.left, ph = p.bottom - p.top;
        return {p.left + w.x * pw, p.top + w.y * ph, p.left + (w.x + w.w) * pw, p.top + (w.y + w.h) * ph};
    }

    const CdlWindow* window(const std::wstring& name) const {
        const auto it = windows.find(name);
        return it != windows.end() ? it->second : nullptr;
    }

    bool hasText(const std::wstring& languageName, const std::wstring& id) const {
        const auto found = language().getLanguages().find(languageName);
        return found != language().getLanguages().end() && found->second.find(id) != nullptr;
    }
    void expectText(const std::wstring& id, const std::string& where) const {
        for (const wchar_t* lang : CDL_LANGUAGES)
            EXPECT_TRUE(hasText(lang, id)) << where << ": no text " << narrow(id) << " in " << narrow(lang);
    }

    std::vector<SolSolitaire*> chapters() const {
        std::vector<SolSolitaire*> out;
        for (const auto& game : campaign->games) out.push_back(game.get());
        return out;
    }
    static std::wstring buildingOf(size_t chapter) {
        return std::wstring(L"BUILDING_") + (chapter < 10 ? L"0" : L"") + std::to_wstring(chapter);
    }

    Solitaire::SolCategorie* campaign = nullptr;
    XMLNode mapFile;
    std::vector<std::unique_ptr<CdlWindow>> windowList;
    std::multimap<std::wstring, const CdlWindow*> windows;
    std::map<std::wstring, std::wstring> windowFile;
};

// The game finds chapter c as "KAPITEL_<c>" and its levels as "LEVEL_<l>",
// counting from 0 without gaps; each level plays a rules file of its own.
TEST_F(CampaignDataLintTest, ChaptersAndLevelsAreNumberedWithoutGapsAndEachLevelHasItsOwnRules) {
    const std::vector<SolSolitaire*> games = chapters();
    EXPECT_GE(games.size(), CDL_MIN_CHAPTERS);
    std::set<std::wstring> files;
    size_t levels = 0;
    for (size_t c = 0; c < games.size(); ++c) {
        EXPECT_EQ(games[c]->getName(), L"KAPITEL_" + std::to_wstring(c));
        EXPECT_GE(games[c]->variants.size(), CDL_MIN_LEVELS) << "chapter " << c;
        for (size_t l = 0; l < games[c]->variants.size(); ++l) {
            const SolVariant& level = *games[c]->variants[l];
            SCOPED_TRACE("chapter " + std::to_string(c) + " level " + std::to_string(l));
            EXPECT_EQ(level.getName(), L"LEVEL_" + std::to_wstring(l));
            EXPECT_TRUE(Orvo::fileExists(level.file, nullptr)) << narrow(level.file);
            XMLNode rules;
            ASSERT_TRUE(Orvo::loadConfig(rules, level.file, Orvo::CONFIG_SOURCE_FILE)) << narrow(level.file);
            EXPECT_NE(rules.getChild(L"STAPEL"), nullptr) << narrow(level.file) << " has no pile";
            files.insert(level.file);
            ++levels;
        }
    }
    EXPECT_EQ(files.size(), levels) << "two levels play the same rules";
}

// Titles of chapters and levels (the map's info line, the in-game banner):
// both languages, and no two levels of a chapter with the same title.
TEST_F(CampaignDataLintTest, EveryChapterAndLevelHasItsTitlesInBothLanguages) {
    for (SolSolitaire* game : chapters()) {
        expectText(game->textId, narrow(game->getName()));
        std::set<std::wstring> titles;
        for (const auto& level : game->variants) {
            const std::string where = narrow(game->getName() + L"/" + level->getName());
            expectText(level->textId, where);
            expectText(level->gameName, where);
            const auto english = language().getLanguages().find(L"EN");
            ASSERT_NE(english, language().getLanguages().end());
            if (const Orvo::Text* title = english->second.find(level->textId)) {
                EXPECT_TRUE(titles.insert(title->getString()).second) << where << " repeats a title";
            }
        }
    }
    // The map's own texts.
    std::function<void(const XMLNode&)> visit = [&](const XMLNode& node) {
        if (const Orvo::XMLAttribute* id = node.findAttribute(L"TEXT_ID")) expectText(id->getValue(), "the map");
        for (const auto& child : node.children) visit(*child);
    };
    visit(mapFile);
}

// The windows the game builds from the chapter and level numbers: the n-th
// building by name is chapter n, with its flag; the l-th button holding
// "LA_KAP_<c>_LEVEL_" by name is level l; each with the goals the game sets.
TEST_F(CampaignDataLintTest, TheMapHasTheWindowsTheGameBuildsFromChapterAndLevelNumbers) {
    const std::vector<SolSolitaire*> games = chapters();
    const std::vector<std::wstring> buildings = named(L"BUILDING_");
    ASSERT_EQ(buildings.size(), games.size()) << "one building per chapter, and no other window called so";
    const auto hasGoals = [](const CdlWindow& w, std::initializer_list<const wchar_t*> goals) {
        for (const wchar_t* goal : goals)
            EXPECT_NE(std::find(w.goals.begin(), w.goals.end(), goal), w.goals.end())
                << narrow(w.name) << " has no goal " << narrow(goal);
    };
    for (size_t c = 0; c < games.size(); ++c) {
        SCOPED_TRACE("chapter " + std::to_string(c));
        EXPECT_EQ(buildings[c], buildingOf(c));
        const CdlWindow* building = window(buildings[c]);
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(windows.count(buildings[c]), 1u);
        hasGoals(*building, {L"AN", L"AUS"});
        const bool flagged =
            std::find(building->children.begin(), building->children.end(), L"LA_FLAGGE") != building->children.end();
        EXPECT_TRUE(flagged) << "the building has no medal flag";

        const std::wstring prefix = L"LA_KAP_" + std::to_wstring(c) + L"_LEVEL_";
        const std::vector<std::wstring> buttons = named(prefix, L"_LABEL");
        ASSERT_EQ(buttons.size(), games[c]->variants.size()) << "one button per level";
        for (size_t l = 0; l < buttons.size(); ++l) {
            EXPECT_EQ(buttons[l], prefix + std::to_wstring(l)) << "sorted by name, the buttons miss their levels";
            const CdlWindow* button = window(buttons[l]);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->type, L"BUTTON");
            hasGoals(*button, {L"AUS", L"LOCKED", L"UNLOCKED", L"BRONZE", L"SILBER", L"GOLD"});
        }
    }
    for (auto [it, end] = windows.equal_range(L"LA_FLAGGE"); it != end; ++it)
        hasGoals(*it->second, {L"AUS", L"UNLOCKED", L"BRONZE", L"SILBER", L"GOLD"});
}

// Each animated map object shows the animation of its name and can be
// hidden; the map's textures come with the archive.
TEST_F(CampaignDataLintTest, EveryAnimatedMapObjectHasItsAnimationAndPictures) {
    std::map<std::wstring, std::wstring> animations;  // name, picture
    std::set<std::wstring> textures;
    for (const auto& child : mapFile.children) {
        XMLNode file;
        if (child->name == L"ANIMATION") {
            ASSERT_TRUE(Orvo::loadConfig(file, attributeOf(*child, L"FILE"), Orvo::CONFIG_SOURCE_FILE));
            for (const auto& a : file.children) {
                const XMLNode* frames = a->getChild(L"FRAMES");
                if (a->name == L"ANIMATION_2D" && frames != nullptr)
                    animations[attributeOf(*a, L"NAME")] = attributeOf(*frames, L"TEXTUR");
            }
        }
        if (child->name == L"TEXTURES") {
            ASSERT_TRUE(Orvo::loadConfig(file, attributeOf(*child, L"FILE"), Orvo::CONFIG_SOURCE_FILE));
            for (const auto& t : file.children) {
                textures.insert(attributeOf(*t, L"NAME"));
                if (const XMLNode* picture = t->getChild(L"FILE")) {
                    EXPECT_TRUE(Orvo::fileExists(attributeOf(*picture, L"FILENAME"), nullptr))
                        << narrow(attributeOf(*picture, L"FILENAME"));
                }
            }
        }
    }
    const std::vector<std::wstring> objects = named(L"LA_ANI_OBJ_", L"_LABEL");
    EXPECT_FALSE(objects.empty());
    for (const std::wstring& name : objects) {
        ASSERT_TRUE(animations.count(name)) << "no animation " << narrow(name);
        EXPECT_TRUE(textures.count(animations[name]))
            << narrow(name) << " shows the unknown " << narrow(animations[name]);
        const CdlWindow* object = window(name);
        ASSERT_NE(object, nullptr);
        for (const wchar_t* goal : {L"AN", L"AUS"})
            EXPECT_NE(std::find(object->goals.begin(), object->goals.end(), goal), object->goals.end())
                << narrow(name) << " has no goal " << narrow(goal);
    }
}

// A level grants names the game knows: a building or map object of the
// map, a god power, the fireworks or a finished chapter. Each building is
// granted by its own chapter or an earlier one (else it never shows), and
// the last chapter's end lights the fireworks.
TEST_F(CampaignDataLintTest, EveryUnlockNamesSomethingRealAndEveryBuildingIsGranted) {
    const std::vector<SolSolitaire*> games = chapters();
    std::set<std::wstring> known = {L"FIREWORKS", L"GOD0", L"GOD1", L"GOD2", L"GOD3"};
    for (const std::wstring& name : named(L"BUILDING_")) known.insert(name);
    for (const std::wstring& name : named(L"LA_ANI_OBJ_", L"_LABEL")) known.insert(name);
    for (size_t c = 0; c < games.size(); ++c) known.insert(L"KAPITEL_" + std::to_wstring(c) + L"_FINISHED");

    std::map<std::wstring, size_t> grantedIn;  // the earliest chapter
    for (size_t c = 0; c < games.size(); ++c) {
        for (const auto& level : games[c]->variants) {
            for (const std::wstring* name : {&level->unlocksPre, &level->unlocks}) {
                if (name->empty()) continue;
                EXPECT_TRUE(known.count(*name))
                    << narrow(games[c]->getName() + L"/" + level->getName()) << " grants the unknown " << narrow(*name);
                grantedIn.emplace(*name, c);
            }
        }
    }
    for (size_t c = 0; c < games.size(); ++c) {
        const auto it = grantedIn.find(buildingOf(c));
        ASSERT_NE(it, grantedIn.end()) << narrow(buildingOf(c)) << " is never granted";
        EXPECT_LE(it->second, c) << narrow(buildingOf(c)) << " comes after its chapter";
    }
    ASSERT_FALSE(games.empty());
    EXPECT_EQ(games.back()->variants.back()->unlocks, L"FIREWORKS") << "the campaign's end";
}

// The campaign brings its game kinds one at a time: the level where a
// player first meets a game of the free games (found by the rules file the
// level plays) starts a game tutorial that explains it. The harder
// relatives written for the campaign alone belong to no free game and are
// not asked for one.
TEST_F(CampaignDataLintTest, TheFirstLevelOfEveryGameKindStartsAGameTutorial) {
    std::map<std::wstring, std::wstring> gameOfFile;  // rules file -> its free game
    for (const auto& category : Solitaire::SolitaireManager::getInstance().getCategories()) {
        if (category->isStory) continue;
        for (const auto& game : category->games)
            for (const auto& variant : game->variants) gameOfFile.emplace(variant->file, game->getName());
    }
    std::set<std::wstring> met;
    size_t kinds = 0;
    for (SolSolitaire* chapter : chapters()) {
        for (const auto& level : chapter->variants) {
            const auto game = gameOfFile.find(level->file);
            if (game == gameOfFile.end() || !met.insert(game->second).second) continue;
            ++kinds;
            EXPECT_FALSE(level->startTutorial.empty())
                << narrow(chapter->getName() + L"/" + level->getName()) << " brings the game " << narrow(game->second)
                << " without a game tutorial";
        }
    }
    EXPECT_GE(kinds, 2u) << "the campaign's levels play no free game's rules";
}

// The goals a level asks for can be reached, gold asking most; a chapter
// whose levels all have bronze has at least a bronze medal (else the next
// chapter never opens) and one whose levels are all won has gold.
TEST_F(CampaignDataLintTest, GoalsAreReachableAndEveryChapterOpensTheNextWithBronzeLevels) {
    for (SolSolitaire* game : chapters()) {
        SCOPED_TRACE(narrow(game->getName()));
        for (const auto& level : game->variants) {
            XMLNode rules;
            ASSERT_TRUE(Orvo::loadConfig(rules, level->file, Orvo::CONFIG_SOURCE_FILE));
            const std::wstring cards = attributeOf(rules, L"ANZAHL_KARTEN");
            const float deck = cards.empty() ? 52.0f : std::stof(cards);
            // A game starts at 1000, a card home pays 100 and the win 500.
            const float best = 1000.0f + 100.0f * deck + 500.0f;
            const auto& p = level->punkte;
            EXPECT_GT(p[2], 0.0f) << narrow(level->getName());
            EXPECT_LE(p[2], p[1]) << narrow(level->getName());
            EXPECT_LE(p[1], p[0]) << narrow(level->getName());
            EXPECT_LT(p[0], best) << narrow(level->getName()) << ": gold asks more than a win gives";
        }
        Solitaire::Profil::Kapitel record;
        record.result = 1;
        for (size_t l = 0; l < game->variants.size(); ++l) {
            Solitaire::Profil::Level level;
            level.number = static_cast<uint32_t>(l);
            level.result = 2;
            record.levels.push_back(level);
        }
        EXPECT_GE(game->calcKapitelMedal(record), 2) << "bronze levels give no chapter medal";
        for (auto& level : record.levels) level.result = 5;
        EXPECT_EQ(game->calcKapitelMedal(record), 4) << "won levels give no gold chapter";
        record.levels.back().result = 1;
        EXPECT_EQ(game->calcKapitelMedal(record), 1) << "a chapter is rated before its last level";
    }
}

// At 1024 x 768 the map's windows lie inside its frame, the buttons apart
// from each other and from the buildings, the flags and names in their
// buildings.
TEST_F(CampaignDataLintTest, TheMapFitsTheScreenAndNoButtonCoversAnother) {
    const CdlWindow* frame = window(L"LA_AuswahlFrame");
    ASSERT_NE(frame, nullptr);
    const CdlRect area = screenRect(*frame);
    EXPECT_TRUE(area.inside({0, 0, 1024, 768}));
    std::vector<std::pair<std::wstring, CdlRect>> buttons, buildings;
    for (const auto& [name, w] : windows) {
        if (windowFile.at(name) != CDL_MAP) continue;
        const bool button = name.find(L"LA_KAP_") == 0;
        const bool building = name.find(L"BUILDING_") == 0;
        if (!button && !building && name.find(L"LA_ANI_OBJ_") != 0) continue;
        const CdlRect rect = screenRect(*w);
        EXPECT_TRUE(rect.inside(area)) << narrow(name) << " leaves the map";
        if (button) buttons.emplace_back(name, rect);
        if (building) {
            buildings.emplace_back(name, rect);
            for (const std::wstring& child : w->children) {
                for (auto [it, end] = windows.equal_range(child); it != end; ++it)
                    if (it->second->parent == w) {
                        EXPECT_TRUE(screenRect(*it->second).inside(rect))
                            << narrow(child) << " leaves " << narrow(name);
                    }
            }
        }
    }
    EXPECT_GE(buttons.size(), CDL_MIN_CHAPTERS * CDL_MIN_LEVELS);
    for (size_t i = 0; i < buttons.size(); ++i) {
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(buttons[i].second.overlaps(buttons[j].second))
                << narrow(buttons[i].first) << " covers " << narrow(buttons[j].first);
        for (const auto& [name, rect] : buildings)
            EXPECT_FALSE(buttons[i].second.overlaps(rect)) << narrow(buttons[i].first) << " covers " << narrow(name);
    }
    for (size_t i = 0; i < buildings.size(); ++i)
        for (size_t j = i + 1; j < buildings.size(); ++j)
            EXPECT_FALSE(buildings[i].second.overlaps(buildings[j].second))
                << narrow(buildings[i].first) << " covers " << narrow(buildings[j].first);
}

}  // namespace
