#pragma once
// Shared by the game-tutorial tests: a profile that records what was seen,
// engine tutorials, menus, language texts and game tutorial files given as
// text, and piles laid on the card table.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/progress/tutorial/tutorial_profile.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "testing/reset.h"

namespace gametut {

// Seen names and a switch for all tutorials, as the profile keeps them.
class RecordingProfile : public Solitaire::TutorialProfile {
public:
    bool needsTutorial(const std::wstring& name) const override { return allowed && !seen.count(name); }
    bool isTutorialAllowed(const std::wstring& /*name*/) const override { return allowed; }
    void setTutorialSeen(const std::wstring& name) override {
        seen.insert(name);
        seenCalls.push_back(name);
    }

    bool allowed = true;
    std::set<std::wstring> seen;
    std::vector<std::wstring> seenCalls;
};

class GameTutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        profile = std::make_shared<RecordingProfile>();
        Solitaire::setActiveTutorialProfileHook([p = profile.get()]() -> Solitaire::TutorialProfile* { return p; });
    }
    void TearDown() override {
        Solitaire::setActiveTutorialProfileHook(nullptr);
        orvo::testing::resetAllForTests();
    }

    static Solitaire::SolTutorialManager& manager() { return *Solitaire::SolTutorialManager::getInstance(); }
    static Orvo::TutorialManager& engine() { return *Orvo::TutorialManager::getInstance(); }
    static Orvo::GUIMenuManagerN& menus() { return *Orvo::GUIMenuManagerN::getInstance(); }

    static Orvo::XMLNode parse(const std::wstring& text) {
        Orvo::XMLNode root;
        EXPECT_TRUE(Orvo::loadConfigText(root, text));
        return root;
    }
    // Engine tutorials: strips and templates (the root tag is added).
    static void loadEngineTut(const std::wstring& body) {
        Orvo::XMLNode root = parse(L"<TUTORIAL>" + body + L"</TUTORIAL>");
        engine().load(root);
    }
    // A game tutorial file; attributes go on the root tag.
    static void loadGameTut(const std::wstring& body, const std::wstring& rootAttributes = L"") {
        Orvo::XMLNode root = parse(L"<TUTORIALS " + rootAttributes + L">" + body + L"</TUTORIALS>");
        manager().loadTutorials(root);
    }
    // Menus without windows; the first one is made active.
    static void loadMenus(const std::wstring& body) {
        Orvo::XMLNode root = parse(L"<MENUS><GUIMENUS>" + body + L"</GUIMENUS></MENUS>");
        menus().load(root);
    }
    static std::vector<std::wstring> historyNames() {
        std::vector<std::wstring> out;
        for (const Orvo::GUIMenuN* m : menus().getHistory()) out.push_back(m->getName());
        return out;
    }
    // Language texts as (id, text) pairs, one language.
    static void loadTexts(const std::vector<std::pair<std::wstring, std::wstring>>& texts) {
        std::wstring body = L"<TEXTE DEF_LANGUAGE=\"DE\">";
        for (const auto& [id, text] : texts)
            body += L"<TEXT NAME=\"" + id + L"\" LANG=\"DE\">\"|" + text + L"|\"</TEXT>";
        Orvo::XMLNode root = parse(body + L"</TEXTE>");
        Orvo::OrvoEngine::getInstance()->getLanguageManager()->loadTexts(root);
    }
    // An empty pile of that type at that table position; the table keeps it.
    static Solitaire::Kartenstapel* addPile(int32_t type, platform::math::Vector2 position,
                                            const std::wstring& name = L"") {
        Solitaire::Kartenmanager* table = Solitaire::Kartenmanager::getInstance();
        auto* pile = new Solitaire::Kartenstapel(static_cast<uint32_t>(table->getPiles().size()));
        pile->setTable(table);
        if (!name.empty()) pile->setName(name);
        pile->rules.type = type;
        pile->setPosition(position);
        table->addPile(Orvo::Ref<Solitaire::Kartenstapel>::adopt(pile));
        return pile;
    }

    static bool start(const std::wstring& name, bool force = false) {
        return manager().startTutorial(name, force, false, platform::math::Vector2{});
    }
    static std::wstring runningName() {
        return manager().getCurrentStrip() ? manager().getCurrentStrip()->getName() : L"";
    }

    std::shared_ptr<RecordingProfile> profile;
};

}  // namespace gametut
