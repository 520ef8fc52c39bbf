// A small table end to end: a styles file and a pile file build piles of real
// cards, which are dealt, moved by the rules, undone and drawn, all without a
// graphics device (the card set's pictures are named parts, the sprite
// records what it is asked to draw).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/render_list.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"
#include "testing/file_test_helpers.h"
#include "testing/recording_sprite.h"
#include "testing/reset.h"

namespace {

using platform::math::Vector2;
using Solitaire::Karte;
using Solitaire::Kartenmanager;
using Solitaire::Kartenstapel;
using Solitaire::StyleManager;

// Notes every picture drawn: its name and where.
class PictureLog : public orvo::testing::RecordingSprite {
public:
    // Held by value, so the log can still be read after the sprite that filled it has gone out of
    // scope in drawTable.
    struct Picture {
        std::wstring texture;
        Vector2 position;
    };
    // Keeps just the name and the translation and ignores the unnamed arguments. Both pointers are
    // read without a check, so a caller must pass a texture and a translation.
    bool drawTexture2D(Orvo::Texture2D* texture, const platform::gfx::Rect*, const Vector2*, const Vector2*, float,
                       const Vector2* translation, const uint32_t*) override {
        pictures.push_back({texture->getName(), *translation});
        return true;
    }
    std::vector<Picture> pictures;
};

// ACTUAL_STYLE and ACTUAL_GAMESTYLE name entries further down, and the KARTENSET path has to match
// the file that SetUp writes. The RAND_ values are zero because the test compares card positions
// to within 0.001.
const char STYLES_FILE[] = R"(<STYLES SCALE_PARAM="0" ACTUAL_STYLE="Tisch" ACTUAL_GAMESTYLE="Normal">
    <KARTENSET FILE="data\klein.kset"/>
    <STYLE NAME="Tisch">
        <STAPEL VERSCHIEBUNG="1 1" RAND_VERSCHIEBUNG="0 0" RAND_ROTATION="0"/>
        <SPEEDS ANORDNENSPEED="2" ANORDNENSPEED_UNDO="4" ANORDNENSPEED_SPEED_MULT="100"
                ANORDNENSPEED_MAX_LIN_DIST="100" UNDO_VISIBILITY_SPEED="4" UNDO_ALPHA_SPEED="4"/>
        <KARTEN SHADOW_SAMPLES="0 0"/>
    </STYLE>
    <GAMESTYLE NAME="Normal"/>
</STYLES>)";

// DEFAULT_SIZE is the unit for POSITION_REL in the pile file: a pile at "3 1" lies at 3 * 80 = 240
// across and 1 * 120 = 120 down. The ANORDNUNG deltas scale the same way, so 0.25 down is 30
// units.
const char CARD_SET_FILE[] = R"(<KARTENSET NAME="Klein" DEFAULT_SIZE="80 120"/>)";

// Two columns from one template and a goal pile.
const char PILE_FILE[] = R"(<SOLITAER>
    <STAPEL_VORLAGE NAME="SPALTE" STAPELTYP="TABLEAU" ACCEPT_KARTEN_FARBE="ALLE_WECHSEL"
        ACCEPT_KARTEN_WERT="VORHERIGE_MINUS" MOVE_STAPEL_FARBE="ALLE_WECHSEL" MOVE_STAPEL_WERT="VORHERIGE_MINUS">
        <QUELLSTAPEL> "|LINKS|" "|RECHTS|" </QUELLSTAPEL>
        <ZIELSTAPEL> "|LINKS|" "|RECHTS|" "|ZIEL|" </ZIELSTAPEL>
        <ANORDNUNG DELTA_VISIBLE="0 0.25" DELTA_INVISIBLE="0 0.1"/>
    </STAPEL_VORLAGE>
    <STAPEL NAME="LINKS" VORLAGE="SPALTE" POSITION_REL="1 1" INIT_KARTEN_VERDECKT="1" INIT_KARTEN_SICHTBAR="1"/>
    <STAPEL NAME="RECHTS" VORLAGE="SPALTE" POSITION_REL="3 1" INIT_KARTEN_SICHTBAR="2"/>
    <STAPEL NAME="ZIEL" STAPELTYP="BASIS" POSITION_REL="5 1" IS_ZIELSTAPEL="1" ACCEPT_KARTEN_FARBE="VORHERIGE"
        ACCEPT_KARTEN_WERT="VORHERIGE_PLUS" ACCEPT_KARTEN_WERT_LEER="ASS" CAN_MOVE_STAPEL="0">
        <QUELLSTAPEL> "|LINKS|" "|RECHTS|" </QUELLSTAPEL>
        <ANORDNUNG DELTA_VISIBLE="0" DELTA_INVISIBLE="0"/>
    </STAPEL>
</SOLITAER>)";

// The helpers build on each other: the styles are loaded first, givePictures fills the card set
// they brought, then readPiles and deal furnish the table. layOut gives the cards new places and
// settle lets them travel there, so a position check needs both calls before it.
class TablePlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        inFolder = std::make_unique<Orvo::test::CurrentFolderGuard>(folder.path());
        folder.write("data/Styles.sty", STYLES_FILE);
        folder.write("data/klein.kset", CARD_SET_FILE);
        folder.write("data/solitaer.var", PILE_FILE);
    }
    void TearDown() override {
        // Cards and piles go first, then the styles with the card set, then the parent texture
        // from which the picture parts were loaded. The guard leaves the temporary folder before
        // that folder is destroyed with the fixture.
        Kartenmanager::getInstance()->reset();
        StyleManager::getInstance().clear();
        parent.reset();
        inFolder.reset();
        orvo::testing::resetAllForTests();
    }

    // The card set's pictures: parts of a parent without device data.
    void givePictures() {
        // This texture manager ends with the function while the pictures are drawn much later, so
        // the card set has to hold on to what fillSlots takes from it.
        Orvo::TextureManager textures;
        parent = Orvo::Ref<Orvo::Texture2D>::adopt(new Orvo::Texture2D());
        // Four faces for the four cards dealt, and one back. The five of clubs gets a picture
        // although it stays face down, so that its absence from the drawing later means a hidden
        // card and not a missing picture.
        for (const wchar_t* name : {L"KREUZ_ASS", L"KREUZ_5", L"PIK_KOENIG", L"HERZ_DAME", L"BACK_1"}) {
            auto* texture = new Orvo::Texture2D();
            texture->setName(name);
            texture->setSuspended(true);
            Orvo::XMLNode node;
            ASSERT_TRUE(Orvo::loadConfigText(node, L"<TEX_PART L=\"0\" T=\"0\" W=\"80\" H=\"120\"/>"));
            ASSERT_TRUE(texture->loadPart(node, parent.get()));
            textures.addTexture(texture, true);
        }
        Solitaire::Kartenset* set = StyleManager::getInstance().getKartenset();
        set->fillSlots(textures);
        set->updateAspects();
    }

    // The pile file: templates first, then the piles, as the card manager
    // keeps them.
    void readPiles() {
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfig(root, L"data\\solitaer.var", Orvo::CONFIG_SOURCE_FILE));
        Kartenmanager& manager = *Kartenmanager::getInstance();
        // Templates use up numbers too: SPALTE gets 0, LINKS 1, RECHTS 2 and ZIEL 3.
        uint32_t id = 0;
        for (const auto& child : root.children) {
            auto* pile = new Kartenstapel(id++);
            // The pile gets its table before it reads its node, because VORLAGE="SPALTE" refers to
            // a template that the manager keeps. For the same reason a template must stand above
            // its users in the file.
            pile->setTable(&manager);
            pile->readConfig(*child);
            if (child->name == L"STAPEL_VORLAGE") {
                manager.addPileTemplate(Orvo::Ref<Kartenstapel>::adopt(pile));
            } else {
                manager.addPile(Orvo::Ref<Kartenstapel>::adopt(pile));
            }
        }
    }

    // Ranks count from 0 for the ace, so 4 is a five and 12 a king. The number of cards so far
    // serves as the new card's id. The manager owns the card; the returned pointer is good until
    // the manager is reset.
    Karte* deal(const std::wstring& pileName, int32_t rank, int32_t suit, bool faceUp) {
        Kartenmanager& manager = *Kartenmanager::getInstance();
        auto* card = new Karte(rank, suit, uint8_t{0}, static_cast<uint32_t>(manager.getCards().size()));
        manager.addCard(Orvo::Ref<Karte>::adopt(card));
        card->setFaceUp(faceUp, 0.0f, 0.0f);
        // A fatal ASSERT needs a function returning void, so a refused card is reported here
        // without stopping the test.
        EXPECT_TRUE(pile(pileName)->addCard(card, nullptr, true, false));
        return card;
    }

    static Kartenstapel* pile(const std::wstring& name) { return Kartenmanager::getInstance()->findPile(name); }

    // Cards and piles each keep a history of their own. They must be saved together, or one step
    // back would take them to different moments.
    static void saveStep() {
        Kartenmanager& manager = *Kartenmanager::getInstance();
        for (Karte* card : manager.getCards()) card->saveUndo();
        for (Kartenstapel* p : manager.getPiles()) p->saveUndo();
    }
    static void stepBack() {
        Kartenmanager& manager = *Kartenmanager::getInstance();
        for (Karte* card : manager.getCards()) card->getUndo().step(-1);
        for (Kartenstapel* p : manager.getPiles()) p->stepUndo(-1);
        layOut();
    }
    static void layOut() {
        const float speed = StyleManager::getInstance().getStyle()->arrangeSpeed;
        for (Kartenstapel* p : Kartenmanager::getInstance()->getPiles()) p->relayout(&speed, nullptr);
    }
    // Frames of 1/60 s until every card rests.
    static void settle() {
        // Runs the full 600 frames, ten seconds of table time, without checking for rest. A
        // movement that took longer would show up as a failed position check.
        for (int frame = 0; frame < 600; ++frame) {
            for (Karte* card : Kartenmanager::getInstance()->getCards()) card->update(1.0f / 60.0f);
        }
    }

    static std::vector<PictureLog::Picture> drawTable() {
        Kartenmanager& manager = *Kartenmanager::getInstance();
        // Counts on across calls, so two lists drawn one after the other do not share a number.
        static uint32_t stamp = 0;
        Solitaire::RenderList list(++stamp);
        PictureLog sprite;
        Solitaire::RenderParams params(&sprite, nullptr);
        for (Kartenstapel* p : manager.getPiles()) p->addToRenderList(params, list);
        for (Karte* card : manager.getCards()) card->addToRenderList(params, list);
        // Piles were added before cards, in the manager's order; after sorting, the entries are in
        // the order to draw. The log therefore reflects depth and not the order of adding.
        list.sort();
        for (const Solitaire::RenderEntry& entry : list.getEntries()) entry.object->draw(params);
        return sprite.pictures;
    }
    // Keeps the order and length, so an index found among the names also fits the list of
    // pictures.
    static std::vector<std::wstring> names(const std::vector<PictureLog::Picture>& calls) {
        std::vector<std::wstring> out;
        for (const auto& call : calls) out.push_back(call.texture);
        return out;
    }

    // Members are destroyed in reverse order, so the folder outlives the guards declared after it.
    Orvo::test::TempFolder folder;
    Orvo::test::FileSystemGuard fileSystemGuard;
    std::unique_ptr<Orvo::test::CurrentFolderGuard> inFolder;
    Orvo::Ref<Orvo::Texture2D> parent;
};

TEST_F(TablePlayTest, PilesOfRealCardsMoveUndoAndDraw) {
    ASSERT_TRUE(StyleManager::getInstance().loadStylesFile());
    ASSERT_NE(StyleManager::getInstance().getKartenset(), nullptr);
    givePictures();
    readPiles();
    ASSERT_EQ(Kartenmanager::getInstance()->getPiles().size(), 3u);
    Kartenstapel* links = pile(L"LINKS");
    Kartenstapel* rechts = pile(L"RECHTS");
    Kartenstapel* ziel = pile(L"ZIEL");
    ASSERT_TRUE(links && rechts && ziel);
    EXPECT_EQ(links->initKartenVerdeckt, 1u);
    EXPECT_FLOAT_EQ(rechts->getPosition().x, 3 * 80.0f);
    EXPECT_FLOAT_EQ(rechts->getPosition().y, 120.0f);

    Karte* hidden = deal(L"LINKS", 4, Solitaire::FARBE_KREUZ, false);
    Karte* king = deal(L"LINKS", 12, Solitaire::FARBE_PIK, true);
    Karte* ace = deal(L"RECHTS", 0, Solitaire::FARBE_KREUZ, true);
    Karte* queen = deal(L"RECHTS", 11, Solitaire::FARBE_HERZ, true);
    layOut();
    settle();
    // LINKS: the face-down card, then the king one face-down step lower.
    EXPECT_NEAR(king->getPosition(true).x, 80.0f, 1e-3f);
    EXPECT_NEAR(king->getPosition(true).y, 120.0f + 0.1f * 120.0f, 1e-3f);
    // The card beneath decides the step: the king lies on a face-down card and drops 0.1 * 120 =
    // 12, while the queen lies on the face-up ace and drops 0.25 * 120 = 30.
    EXPECT_NEAR(queen->getPosition(true).y, 120.0f + 0.25f * 120.0f, 1e-3f);
    saveStep();

    // The queen goes onto the king: the rules allow it, the ace below it
    // becomes free, and the queen flies over.
    Kartenstapel::Run run = {{queen, 0}};
    EXPECT_FALSE(ziel->accepts(run, nullptr)) << "the goal takes an ace first";
    // Red on black, and 11 is one below 12.
    ASSERT_TRUE(links->accepts(run, king));
    // The queen leaves RECHTS before LINKS takes her, so that she never lies in two piles at once.
    ASSERT_TRUE(rechts->removeCard(queen));
    ASSERT_TRUE(links->dropRun(run, king));
    layOut();
    EXPECT_EQ(rechts->getFreeCards(), std::vector<Karte*>{ace});
    EXPECT_EQ(links->getCards(true, true), (std::vector<Karte*>{hidden, king, queen}));
    EXPECT_TRUE(links->canPickUp(king)) << "king and queen alternate and descend";
    settle();
    EXPECT_NEAR(queen->getPosition(true).x, 80.0f, 1e-3f);
    // Both steps add up: 120 + 12 for the face-down card + 30 for the king = 162.
    EXPECT_NEAR(queen->getPosition(true).y, 120.0f + 0.1f * 120.0f + 0.25f * 120.0f, 1e-3f);

    // The ace then goes to the goal.
    Kartenstapel::Run aceRun = {{ace, 0}};
    ASSERT_TRUE(ziel->accepts(aceRun, nullptr));
    rechts->removeCard(ace);
    ziel->dropRun(aceRun, nullptr);
    layOut();
    settle();
    EXPECT_NEAR(ace->getPosition(true).x, 5 * 80.0f, 1e-3f);
    // The second saved state. Both moves lie between it and the first, which is why a single
    // stepBack further down takes back queen and ace together.
    saveStep();

    // Drawn in depth order: the face-down card shows its back, the queen
    // lies over the king, every card where it rests.
    const std::vector<PictureLog::Picture> drawn = drawTable();
    const std::vector<std::wstring> pictures = names(drawn);
    // Gives the place in drawing order, or the size of the list when the name was not drawn.
    auto at = [&pictures](const wchar_t* name) {
        return std::find(pictures.begin(), pictures.end(), name) - pictures.begin();
    };
    // Presence comes first, because a missing queen would get the highest index of all and pass
    // the comparison with the king below.
    ASSERT_NE(at(L"BACK_1"), static_cast<long>(pictures.size()));
    ASSERT_NE(at(L"HERZ_DAME"), static_cast<long>(pictures.size()));
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), L"KREUZ_5"), 0) << "face down";
    EXPECT_LT(at(L"BACK_1"), at(L"PIK_KOENIG"));
    EXPECT_LT(at(L"PIK_KOENIG"), at(L"HERZ_DAME"));
    // Only differences between the two drawings are compared later, so a constant offset between a
    // card's position and its picture's translation cancels out.
    const Vector2 queenDrawnOnLinks = drawn[at(L"HERZ_DAME")].position;
    const Vector2 aceDrawnOnGoal = drawn[at(L"KREUZ_ASS")].position;

    // Undo both moves: every card, pile and arrangement goes back.
    stepBack();
    settle();
    EXPECT_EQ(rechts->getCards(true, true), (std::vector<Karte*>{ace, queen}));
    EXPECT_EQ(links->getCards(true, true), (std::vector<Karte*>{hidden, king}));
    EXPECT_TRUE(ziel->getCards(true, true).empty());
    // The card's own pile pointer is checked besides the piles' lists, since card and pile are
    // restored from separate histories.
    EXPECT_EQ(queen->getPile(), rechts);
    EXPECT_NEAR(queen->getPosition(true).x, 3 * 80.0f, 1e-3f);
    EXPECT_NEAR(ace->getPosition(true).x, 3 * 80.0f, 1e-3f);

    const std::vector<PictureLog::Picture> undone = drawTable();
    const auto queenCall = std::find_if(undone.begin(), undone.end(),
                                        [](const PictureLog::Picture& c) { return c.texture == L"HERZ_DAME"; });
    ASSERT_NE(queenCall, undone.end());
    // From LINKS at 80 back to RECHTS at 240 is 160 to the right; the ace further down goes from
    // 400 to 240, 160 to the left.
    EXPECT_FLOAT_EQ(queenCall->position.x - queenDrawnOnLinks.x, 2 * 80.0f) << "drawn where it lies again";
    const auto aceCall = std::find_if(undone.begin(), undone.end(),
                                      [](const PictureLog::Picture& c) { return c.texture == L"KREUZ_ASS"; });
    ASSERT_NE(aceCall, undone.end());
    EXPECT_FLOAT_EQ(aceCall->position.x - aceDrawnOnGoal.x, -2 * 80.0f);
}

}  // namespace
