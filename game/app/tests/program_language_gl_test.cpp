// The program on the built archive speaks the session's language: the
// locale (LC_ALL, LC_MESSAGES, LANG) picks German or English for every text
// it shows, as the keyboard layout follows the session's keyboard.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/menu/gui_menu.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/tests/ingame_test_support.h"
#include "platform/os/text.h"

namespace {

struct LanguageCase {
    const char* lang;
    const wchar_t* code;
    const wchar_t* pressKey;
    const wchar_t* freeGame;
};

// German for a German locale, English for every other one.
const LanguageCase LANGUAGE_CASES[] = {
    {"de_DE.UTF-8", L"DE", L"Klicken oder eine Taste drücken", L"Freies Spiel"},
    {"de_AT", L"DE", L"Klicken oder eine Taste drücken", L"Freies Spiel"},
    {"en_US.UTF-8", L"EN", L"Click or press a key", L"Free game"},
    {"fr_FR.UTF-8", L"EN", L"Click or press a key", L"Free game"},
    {"C.UTF-8", L"EN", L"Click or press a key", L"Free game"},
};

class ProgramLanguageGlTest : public ingametest::IngameGlTest, public testing::WithParamInterface<LanguageCase> {
protected:
    void SetUp() override {
        IngameGlTest::SetUp();
        if (!useOnlyTheShippedArchive()) GTEST_SKIP() << "no built archive";
    }
    // The text a window shows: a label's, or the label of a button.
    static std::wstring shownText(const wchar_t* name) {
        Orvo::GUIWindow* window = find(name);
        if (auto* button = dynamic_cast<Orvo::GUIButton*>(window)) window = button->getLabel();
        auto* label = dynamic_cast<Orvo::GUILabel*>(window);
        return label != nullptr ? label->getText() : L"(no label " + std::wstring(name) + L")";
    }
};

TEST_P(ProgramLanguageGlTest, TheMenusShowTheTextsOfTheSessionsLanguage) {
    const LanguageCase& c = GetParam();
    useLocale(c.lang);
    startProgram();
    EXPECT_EQ(Orvo::OrvoEngine::getInstance()->getLanguageManager()->getCurrentLanguageCode(), c.code);
    const Orvo::GUIMenuN* menu = Orvo::GUIMenuManagerN::getInstance()->getActiveMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getName(), L"STARTMENU");
    EXPECT_EQ(shownText(L"S_PressKey"), c.pressKey);
    activate(L"HAUPTMENU");
    EXPECT_EQ(shownText(L"HM_FreiesSpiel"), c.freeGame);
    stopProgram();
}

INSTANTIATE_TEST_SUITE_P(Locales, ProgramLanguageGlTest, testing::ValuesIn(LANGUAGE_CASES),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                             std::string name;
                             for (const char* c = info.param.lang; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
