// Scores and prices as shown: groups of three digits separated by the
// player's language's mark ("." in German, "," in English), a leading minus
// below zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/app/solitaire_game2.h"
#include "testing/reset.h"

namespace {

// The fixture loads a tiny text table with one entry in DE and EN, so that setLanguage has two
// languages to switch between before formatNumber is compared. The language manager is reached
// through the engine singleton and so is shared by the tests, which is why everything is reset
// before and after each one.
class FormatNumberTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        Orvo::XMLNode root;
        // A failed parse ends SetUp here and the test body is skipped, so loadTexts never gets a
        // half-read root.
        ASSERT_TRUE(Orvo::loadConfigText(root,
                                         L"<TEXTE DEF_LANGUAGE=\"DE\">"
                                         L"<TEXT NAME=\"T\" LANG=\"DE\">\"|Preis|\"</TEXT>"
                                         L"<TEXT NAME=\"T\" LANG=\"EN\">\"|Price|\"</TEXT>"
                                         L"</TEXTE>"));
        texts().loadTexts(root);
    }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    static Orvo::LanguageManager& texts() { return *Orvo::OrvoEngine::getInstance()->getLanguageManager(); }
};

TEST_F(FormatNumberTest, GroupsThreeDigitsByTheCurrentLanguage) {
    // 999 and 1000 sit on either side of the first mark; -999 shows that the minus is not counted
    // as a digit. The minimum's magnitude, 2147483648, does not fit in int32_t, so negating the
    // value as it stands would overflow.
    const struct {
        int32_t value;
        const wchar_t* german;
        const wchar_t* english;
    } cases[] = {
        {0, L"0", L"0"},
        {999, L"999", L"999"},
        {1000, L"1.000", L"1,000"},
        {10000, L"10.000", L"10,000"},
        {1234567, L"1.234.567", L"1,234,567"},
        {-1234567, L"-1.234.567", L"-1,234,567"},
        {-999, L"-999", L"-999"},
        {std::numeric_limits<int32_t>::max(), L"2.147.483.647", L"2,147,483,647"},
        {std::numeric_limits<int32_t>::min(), L"-2.147.483.648", L"-2,147,483,648"},
    };
    for (const auto& c : cases) {
        // Set anew on each pass, since the previous one ended in EN.
        ASSERT_TRUE(texts().setLanguage(L"DE"));
        EXPECT_EQ(Solitaire::SolitaireGame2::formatNumber(c.value), c.german) << c.value;
        ASSERT_TRUE(texts().setLanguage(L"EN"));
        EXPECT_EQ(Solitaire::SolitaireGame2::formatNumber(c.value), c.english) << c.value;
    }
}

// Before any language is loaded (and in a language of no other rule) the
// German grouping stands.
TEST_F(FormatNumberTest, WithoutALanguageGroupsWithDots) {
    // Drops the table that SetUp has just loaded.
    orvo::testing::resetAllForTests();
    EXPECT_EQ(Solitaire::SolitaireGame2::formatNumber(10000), L"10.000");
}

}  // namespace
