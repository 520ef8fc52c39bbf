// Star cards (suit EXTRA) that lie free are collected: they leave their pile,
// wait, fly to the star-card display point while fading, and are counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/game_style.h"
#include "game/table/table_style_reactions.h"
#include "pile_fixture.h"

namespace {

using Solitaire::Karte;
using Solitaire::Kartenmanager;

// Fixture that redirects the manager's star-card output to itself. SetUp builds the table first,
// then fixes the star count and display point, installs hooks that append to events and connects
// the listener to extraCardFreed. A test then hands a card to the collecting code, reads effects
// from events and reports from listener.freed, and drives the card's motion by calling update with
// seconds.
class StarCardTest : public pile_test::PileFixture {
protected:
    struct Listener : sigslot::has_slots<> {
        void onFreed(Karte& card, const uint32_t& found, const uint32_t& stars) {
            // The two counts arrive by reference, so Report stores copies that keep the values as
            // they were when the signal fired.
            freed.push_back({&card, found, stars});
        }
        struct Report {
            Karte* card;
            uint32_t found, stars;
        };
        std::vector<Report> freed;
    };

    void SetUp() override {
        setUpTable();
        manager = Kartenmanager::getInstance();
        manager->starCount = 3;
        manager->styleReactions.starCardPoint = {500.0f, 40.0f};
        Solitaire::TableReactionHooks& hooks = manager->styleReactions.hooks;
        // Both hooks write into the same vector, which makes the order between emitter and cue
        // comparable, not just their presence.
        hooks.playCue = [this](const std::wstring& cue) { events.push_back(L"cue " + cue); };
        hooks.spawnEmitterAttached = [this](const std::wstring& emitter, Solitaire::KartenObjekt&) {
            events.push_back(L"emitter " + emitter);
        };
        manager->extraCardFreed.connect(&listener, &Listener::onFreed);
        gameStyle = Orvo::Ref<Solitaire::GameStyle>::adopt(new Solitaire::GameStyle(std::wstring(L"S")));
        manager->useGameStyle(gameStyle.get());
    }
    // Runs before the fixture's members are destroyed, so the manager drops the style while
    // gameStyle still holds it.
    void TearDown() override { manager->useGameStyle(nullptr); }

    Kartenmanager* manager = nullptr;
    Orvo::Ref<Solitaire::GameStyle> gameStyle;
    std::vector<std::wstring> events;
    Listener listener;
};

TEST_F(StarCardTest, AFreeStarCardReportedByItsPileFliesOffAfterASecond) {
    Solitaire::Kartenstapel* pile =
        readPile(LR"(<STAPEL POSITION_REL="1 1"> <ANORDNUNG DELTA_VISIBLE="0 0.5"/> </STAPEL>)");
    Karte* under = card(3, 0);
    Karte* star = card(0, Solitaire::SUIT_EXTRA);
    pile->addCard(under, nullptr, true, false);
    // Added last, so no other card covers the star.
    pile->addCard(star, nullptr, true, false);
    pile->relayout(nullptr);
    // Read after relayout, since this is the resting place the wait is checked against.
    const platform::math::Vector2 start = star->getPosition(false);

    ASSERT_TRUE(pile->exposeExtraCards(true));
    EXPECT_EQ(pile->getCards(true, true), std::vector<Karte*>{under});
    EXPECT_EQ(star->getPile(), nullptr);
    EXPECT_EQ(star->getStackIndex(), 100000);
    EXPECT_EQ(manager->getExtraCardsFound(), 1u);
    // Must stop the test on failure, because freed[0] below would read past an empty vector.
    ASSERT_EQ(listener.freed.size(), 1u);
    EXPECT_EQ(listener.freed[0].card, star);
    EXPECT_EQ(listener.freed[0].found, 1u);
    EXPECT_EQ(listener.freed[0].stars, 3u);
    EXPECT_EQ(events, (std::vector<std::wstring>{L"emitter EXTRACARD_EXPOSED_EMITTER", L"cue EXTRACARD"}));

    // Nothing moves while the second runs.
    star->update(0.5f);
    EXPECT_EQ(star->getPosition(false), start);
    EXPECT_FLOAT_EQ(star->getAlpha(false), 1.0f);
    // The steps sum to 1.1 s, so this one crosses the one-second wait, and the targets are
    // expected by the end of the same update.
    star->update(0.6f);
    // Targets: the display point, transparent, turned and grown.
    EXPECT_EQ(star->getPosition(false), (platform::math::Vector2{500.0f, 40.0f}));
    EXPECT_FLOAT_EQ(star->getAlpha(false), 0.0f);
    EXPECT_FLOAT_EQ(star->getScale(false), 10.0f);
    EXPECT_FLOAT_EQ(star->getRotation(false), 450.0f);
}

TEST_F(StarCardTest, OnlyStarCardsAreCollectedWhereverTheyLie) {
    Solitaire::Kartenstapel* pile = readPile(LR"(<STAPEL> <ANORDNUNG/> </STAPEL>)");
    Karte* plain = card(5, 2);
    pile->addCard(plain, nullptr, true, false);
    // Calls the collector directly, without exposeExtraCards, so the suit check has to sit in
    // collectExtraCard itself.
    manager->styleReactions.collectExtraCard(*pile, *plain);
    EXPECT_EQ(plain->getPile(), pile);
    EXPECT_EQ(manager->getExtraCardsFound(), 0u);
    EXPECT_TRUE(events.empty());

    // A star card that is in no arrangement of the pile still flies off and counts.
    Karte* loose = card(0, Solitaire::SUIT_EXTRA);
    manager->styleReactions.collectExtraCard(*pile, *loose);
    EXPECT_EQ(manager->getExtraCardsFound(), 1u);
    EXPECT_EQ(pile->getCards(true, true), std::vector<Karte*>{plain});
    // A single step covers both the wait and the flight here.
    loose->update(1.1f);
    EXPECT_EQ(loose->getPosition(false), (platform::math::Vector2{500.0f, 40.0f}));
}

}  // namespace
