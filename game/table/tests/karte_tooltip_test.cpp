// A card's tooltip: its pile's lines, its name, whether it may be picked up
// and what its pile accepts on it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/table/cards/karte.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/rule_vocabulary.h"
#include "testing/engine_test_support.h"

namespace {

using Solitaire::Karte;
using Solitaire::Kartenstapel;
using Solitaire::textSeparator;

// Checks tooltip text against a German text table whose entries spell out their own codes, so an
// expected string such as "F3 W11" shows which suit and rank texts the card looked up. SetUp loads
// that table, then puts a face-up queen of hearts on a pile and keeps a jack aside. The tests vary
// the pile's accept rules, or cover and turn the queen, and read the result through tooltip(). The
// separator is a variable shared beyond the fixture, so it is saved first and put back in
// TearDown.
class KarteTooltipTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        separator = textSeparator;
        textSeparator = L" | ";
        // Each rule text names its code: F<suit code>, W<rank code>.
        std::wstring texts = L"<TEXTE DEF_LANGUAGE=\"DE\">";
        // Codes without a text key are skipped. The bars inside the quotes do not show up in the
        // expected tooltips, but the trailing space of "takes " does.
        const auto add = [&texts](const std::wstring& key, const std::wstring& value) {
            if (!key.empty()) texts += L"<TEXT NAME=\"" + key + L"\" LANG=\"DE\">\"|" + value + L"|\"</TEXT>";
        };
        for (int code = 0; code < Solitaire::FARBE_RULE_COUNT; ++code)
            add(Solitaire::farbeTextKey(code), L"F" + std::to_wstring(code));
        for (int code = 0; code < Solitaire::WERT_RULE_COUNT; ++code)
            add(Solitaire::wertTextKey(code), L"W" + std::to_wstring(code));
        add(L"VERSCHIEBBAR", L"free");
        add(L"NICHT_VERSCHIEBBAR", L"fixed");
        add(L"AKZEPTIERT", L"takes ");
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root, texts + L"</TEXTE>"));
        Orvo::OrvoEngine::getInstance()->getLanguageManager()->loadTexts(root);

        Orvo::XMLNode node;
        ASSERT_TRUE(Orvo::loadConfigText(node, L"<STAPEL NAME=\"P\"> <ANORDNUNG/> </STAPEL>"));
        pile = new Kartenstapel(0);
        pile->readConfig(node);
        queen = new Karte(Solitaire::WERT_DAME, Solitaire::FARBE_HERZ, uint8_t(0), 0u);
        jack = new Karte(Solitaire::WERT_BUBE, Solitaire::FARBE_PIK, uint8_t(0), 1u);
        pile->addCard(queen, nullptr, true, false);
        // A face-down card shows no name, so the queen must be turned up before the tests read her
        // tooltip.
        queen->setFaceUp(true, 0.0f, 0.0f);
    }
    void TearDown() override {
        pile->release();
        queen->release();
        jack->release();
        textSeparator = separator;
        EngineTest::TearDown();
    }
    std::wstring tooltip(Karte& card, bool withPile = true, bool withAccepted = true) {
        std::wstring out;
        card.getTooltipText(out, withPile, withAccepted, true);
        return out;
    }

    std::wstring separator;
    Kartenstapel* pile = nullptr;
    Karte* queen = nullptr;
    Karte* jack = nullptr;
};

TEST_F(KarteTooltipTest, AcceptedLineFollowsThePileRules) {
    struct Case {
        int32_t suitRule, rankRule;
        const wchar_t* accepted;
    };
    // The queen has rank 11, so one rank lower gives W10, and one either way gives W10 and W12
    // joined by a comma. An "anything" rule drops its own half of the text; when both halves are
    // "anything", F9 alone remains. A suit rule of nothing yields W18 alone, even beside a rank
    // rule of "anything".
    const Case cases[] = {
        {Solitaire::FARBE_ROT_SCHWARZ, Solitaire::WERT_VORHERIGE_MINUS, L"takes F6 W10"},  // black jack
        {Solitaire::FARBE_ALLES, Solitaire::WERT_ALLES, L"takes F9"},                      // anything: the suit text
        {Solitaire::FARBE_ALLES, Solitaire::WERT_KOENIG, L"takes W12"},                    // any king: the rank text
        {Solitaire::FARBE_HERZ, Solitaire::WERT_ALLES, L"takes F3"},
        {Solitaire::FARBE_ROT_SCHWARZ, Solitaire::WERT_PLUS_MINUS, L"takes F6 W10, W12"},  // two ranks
        {Solitaire::FARBE_NICHTS, Solitaire::WERT_ALLES, L"takes W18"},                    // accepts nothing
    };
    for (const Case& c : cases) {
        pile->rules.acceptSuit = c.suitRule;
        pile->rules.acceptRank = c.rankRule;
        EXPECT_EQ(tooltip(*queen), std::wstring(L"F3 W11 | free | ") + c.accepted) << c.accepted;
        // Building the text clears the dirty mark.
        EXPECT_FALSE(queen->isTooltipDirty());
    }
    EXPECT_EQ(tooltip(*queen, true, false), L"F3 W11 | free");
}

TEST_F(KarteTooltipTest, CoveredAndFaceDownCards) {
    // A card lying on the queen: name and movability, no accepted line.
    pile->addCard(jack, nullptr, true, false);
    jack->setFaceUp(true, 0.0f, 0.0f);
    const std::wstring covered = tooltip(*queen);
    EXPECT_EQ(covered.find(L"takes"), std::wstring::npos) << std::string(covered.begin(), covered.end());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the movability word open.
    EXPECT_EQ(covered.rfind(L"F3 W11 | ", 0), 0u);

    // Face down: only the pile's lines, which this plain pile has none of.
    queen->setFaceUp(false, 0.0f, 0.0f);
    EXPECT_EQ(tooltip(*queen), L"");
    // Off any pile: the name alone.
    Karte loose(Solitaire::WERT_ASS, Solitaire::FARBE_KREUZ, 0, 9);
    loose.setFaceUp(true, 0.0f, 0.0f);
    EXPECT_EQ(tooltip(loose), L"F0 W0");
}

}  // namespace
