#pragma once
// A small card table for the pile tests: a current style and card set of
// known size, piles read from description text and cards made on demand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"
#include "testing/reset.h"

namespace pile_test {

inline constexpr float CARD_W = 100.0f;
inline constexpr float CARD_H = 150.0f;

class PileFixture : public testing::Test {
protected:
    PileFixture() { orvo::testing::resetAllForTests(); }
    ~PileFixture() override {
        Solitaire::Kartenmanager* manager = Solitaire::Kartenmanager::getInstance();
        for (Solitaire::Kartenstapel* pile : piles) manager->removePile(pile);
        for (Solitaire::Kartenstapel* pile : piles) pile->release();
        for (Solitaire::Karte* card : cards) card->release();
        Solitaire::StyleManager::getInstance().clear();
        orvo::testing::resetAllForTests();
    }

    // Makes a style and a card set of CARD_W x CARD_H current; random
    // offset and rotation as given.
    void setUpTable(float randomOffset = 0.0f, float randomRotation = 0.0f, bool hideExtra = true) {
        Solitaire::StyleManager& styles = Solitaire::StyleManager::getInstance();
        const std::wstring name = L"PILE_TEST_" + std::to_wstring(++tables);
        auto* style = new Solitaire::Style(name);
        style->pileRandomOffset.set({randomOffset, randomOffset});
        style->pileRandomRotation.set(randomRotation);
        style->hideExtraCards = hideExtra;
        style->applyParam(0.0f);
        styles.addStyle(style);
        style->release();
        styles.selectStyle(name);
        setCardSize(CARD_W, CARD_H);
    }
    // A new current card set of that size.
    void setCardSize(float width, float height) {
        Orvo::XMLNode node(L"KARTENSET");
        node.addAttribute(L"NAME", L"PILE_TEST_SET_" + std::to_wstring(++tables));
        node.addAttribute(L"DEFAULT_SIZE", std::to_wstring(width) + L" " + std::to_wstring(height));
        auto* set = new Solitaire::Kartenset(node);
        Solitaire::StyleManager::getInstance().setKartenset(set);
        set->release();
    }
    // The current style's pile offset, announced as a style change.
    void setPileOffset(float x, float y) {
        Solitaire::StyleManager& styles = Solitaire::StyleManager::getInstance();
        styles.getStyle()->pileOffset.set({x, y});
        styles.setStyleParam(styles.getStyleParam());
    }
    // The card manager finds the pile by name (it shares the fixture's
    // pile).
    void registerPile(Solitaire::Kartenstapel* pile) {
        Solitaire::Kartenmanager::getInstance()->addPile(Orvo::Ref<Solitaire::Kartenstapel>(pile));
    }
    void registerVorlage(Solitaire::Kartenstapel* pile) {
        Solitaire::Kartenmanager::getInstance()->addPileTemplate(Orvo::Ref<Solitaire::Kartenstapel>(pile));
    }

    Solitaire::Kartenstapel* readPile(const std::wstring& text) {
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, text));
        auto* pile = new Solitaire::Kartenstapel(static_cast<uint32_t>(piles.size()));
        // The card manager is the pile's table, as when it reads a variant.
        pile->setTable(Solitaire::Kartenmanager::getInstance());
        pile->readConfig(node);
        piles.push_back(pile);
        return pile;
    }

    Solitaire::Karte* card(int32_t rank, int32_t suit, bool faceUp = true) {
        auto* c = new Solitaire::Karte(rank, suit, uint8_t{0}, static_cast<uint32_t>(cards.size()));
        c->setFaceUp(faceUp, 0.0f, 0.0f);
        cards.push_back(c);
        return c;
    }

    static platform::math::Vector2 target(const Solitaire::Karte* c) { return c->getPosition(false); }

    int tables = 0;
    std::vector<Solitaire::Kartenstapel*> piles;
    std::vector<Solitaire::Karte*> cards;
};

}  // namespace pile_test
