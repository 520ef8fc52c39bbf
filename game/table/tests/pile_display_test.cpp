// A pile as a table object: its rectangle on the table, the drop overlap,
// what it draws, its tooltip and how its mark reaches its cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/rules/rule_vocabulary.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "testing/engine_test_support.h"
#include "testing/recording_sprite.h"

namespace {

using namespace Solitaire;
using platform::math::Vector2;

// Places a pile at 100,200 with a style and card set made by hand, then checks the rectangles,
// drop overlap, drawing, tooltip and mouse state it reports. makeSet() puts textures under the
// names of card set slots, pile() reads a description and passes on style, set and position, and
// draw() turns one drawing pass into a list of these records. makeSet() has to run before pile(),
// because a pile is told of a card set only if one exists at that moment. The fixture holds one
// reference to each pile and card and gives it back in TearDown().
struct PileDisplayDraw {
    std::wstring texture;
    Orvo::FRect target;
    uint32_t colour;
};

class PileDisplayTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The separator is global state, so the old value is kept and put back in TearDown(). The
        // visible bar lets the tooltip test spell out where one part ends and the next begins.
        separator = textSeparator;
        textSeparator = L" | ";
        parent = Orvo::Ref<Orvo::Texture2D>::adopt(new Orvo::Texture2D());
        style = Orvo::Ref<Style>::adopt(new Style(std::wstring(L"PILE_DISPLAY_STYLE")));
    }
    void TearDown() override {
        // The reverse of SetUp(): all that the test made is let go first, and the base class takes
        // the engine set-up down last.
        for (Kartenstapel* pile : piles) pile->release();
        for (Karte* c : cards) c->release();
        style.reset();
        set.reset();
        parent.reset();
        textSeparator = separator;
        EngineTest::TearDown();
    }

    // A card set of cards 20 x 30 whose pictures are named after their slot;
    // the tableau's empty-pile picture has the given width and height.
    void makeSet(int pileW, int pileH, const std::vector<uint32_t>& slots) {
        Orvo::XMLNode node;
        ASSERT_TRUE(Orvo::loadConfigText(node, L"<KARTENSET NAME=\"PD\" DEFAULT_SIZE=\"20 30\"/>"));
        set = Orvo::Ref<Kartenset>::adopt(new Kartenset(node));
        Orvo::TextureManager textures;
        // pile() reads its piles as TABLEAU, so this is the slot in which they look for their
        // empty-pile picture.
        const uint32_t pileSlot = Kartenset::pileSlot(STAPELTYP_TABLEAU);
        textures.addTexture(part(Kartenset::slotTextureName(pileSlot), pileW, pileH), true);
        // Slots that are not listed get no picture. A test therefore lists a slot either because
        // it expects the picture or to show that it stays undrawn although it is there.
        for (uint32_t slot : slots) textures.addTexture(part(Kartenset::slotTextureName(slot), 10, 10), true);
        // The texture manager is local, so the set has to take its pictures here, before the
        // manager goes out of scope. The aspects are updated afterwards, once the pictures are in
        // their slots.
        set->fillSlots(textures);
        set->updateAspects();
    }
    Orvo::Texture2D* part(const std::wstring& name, int w, int h) {
        auto* texture = new Orvo::Texture2D();
        texture->setName(name);
        texture->setSuspended(true);
        Orvo::XMLNode node;
        // W and H give the part its size within the shared parent texture, and that size sets the
        // proportions of an empty pile.
        EXPECT_TRUE(Orvo::loadConfigText(
            node, L"<TEX_PART L=\"0\" T=\"0\" W=\"" + std::to_wstring(w) + L"\" H=\"" + std::to_wstring(h) + L"\"/>"));
        EXPECT_TRUE(texture->loadPart(node, parent.get()));
        return texture;
    }

    Kartenstapel* pile(const std::wstring& attributes, const std::wstring& arrangement = L"<ANORDNUNG/>") {
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(
            node, L"<STAPEL NAME=\"P\" STAPELTYP=\"TABLEAU\" " + attributes + L">" + arrangement + L"</STAPEL>"));
        auto* p = new Kartenstapel(static_cast<uint32_t>(piles.size()));
        p->setTable(Solitaire::Kartenmanager::getInstance());
        p->readConfig(node);
        p->onStyleChanged(style.get());
        // Without a set the pile is not told of one, which is the state the tests after
        // set.reset() need. A set made later does not reach piles that already exist.
        if (set) p->onKartensetChanged(set.get());
        p->setPosition(Vector2(100.0f, 200.0f));
        piles.push_back(p);
        return p;
    }
    Karte* addCard(Kartenstapel& p) {
        // Every card is the queen of hearts, told apart by its running number. The last tooltip
        // case lays queens on a pile that takes only a king when empty, so adding a card this way
        // must not depend on the accept rules.
        auto* c = new Karte(WERT_DAME, FARBE_HERZ, uint8_t(0), static_cast<uint32_t>(cards.size()));
        cards.push_back(c);
        EXPECT_TRUE(p.addCard(c, nullptr, true, false));
        c->setFaceUp(true, 0.0f, 0.0f);
        return c;
    }

    std::vector<PileDisplayDraw> draw(Kartenstapel& p) {
        orvo::testing::RecordingSprite sprite;
        // Has to be switched on before p.draw(), or there would be no rectangle records to read
        // back.
        sprite.recordRects = true;
        RenderParams params(&sprite, nullptr);
        p.draw(params);
        std::vector<PileDisplayDraw> out;
        // The records keep the drawing order, back to front, so tests can address them by index.
        // Each picture must be scaled to its target in both directions.
        for (const auto& d : sprite.rectDraws) {
            EXPECT_EQ(d.modeX, Orvo::SDP_SCALE);
            EXPECT_EQ(d.modeY, Orvo::SDP_SCALE);
            out.push_back({d.texture->getName(), d.target, d.color});
        }
        return out;
    }

    void loadTexts(const std::vector<std::pair<std::wstring, std::wstring>>& entries) {
        // The bars enclose each value. "takes " must arrive with its trailing blank, or the
        // tooltip would read "takesking".
        std::wstring texts = L"<TEXTE DEF_LANGUAGE=\"DE\">";
        for (const auto& [key, value] : entries)
            texts += L"<TEXT NAME=\"" + key + L"\" LANG=\"DE\">\"|" + value + L"|\"</TEXT>";
        Orvo::XMLNode root;
        // ASSERT_TRUE compiles only in functions that return void, such as this one and makeSet().
        // Helpers that return a value use EXPECT_TRUE.
        ASSERT_TRUE(Orvo::loadConfigText(root, texts + L"</TEXTE>"));
        Orvo::OrvoEngine::getInstance()->getLanguageManager()->loadTexts(root);
    }

    std::wstring separator;
    // The texture all parts are cut from. It must exist before makeSet() runs, because part()
    // hands it to loadPart().
    Orvo::Ref<Orvo::Texture2D> parent;
    Orvo::Ref<Style> style;
    Orvo::Ref<Kartenset> set;
    std::vector<Kartenstapel*> piles;
    std::vector<Karte*> cards;
};

// The edges come in the order left, top, right, bottom, with y growing downwards.
void expectRect(const Orvo::FRect& r, float left, float top, float right, float bottom) {
    EXPECT_FLOAT_EQ(r.x_min, left);
    EXPECT_FLOAT_EQ(r.y_min, top);
    EXPECT_FLOAT_EQ(r.x_max, right);
    EXPECT_FLOAT_EQ(r.y_max, bottom);
}

TEST_F(PileDisplayTest, ScreenRectFitsTheEmptyPilePictureAndScale) {
    struct Case {
        int pictureW, pictureH;
        float w, h;  // expected size at SCALE 1
    };
    // Cards are 20 x 30: a square picture narrows the pile, a wide one
    // flattens it.
    for (const Case& c : {Case{10, 10, 20.0f, 20.0f}, Case{40, 10, 20.0f, 5.0f}, Case{20, 30, 20.0f, 30.0f}}) {
        SCOPED_TRACE(std::to_string(c.pictureW) + "x" + std::to_string(c.pictureH));
        makeSet(c.pictureW, c.pictureH, {});
        Kartenstapel* p = pile(L"SCALE=\"1.5\"");
        Orvo::FRect r;
        p->getScreenRect(r, nullptr);
        // The position is the centre, so each side lies half of 1.5 times the size away, hence
        // 0.75. For the 10 x 10 picture the size is 20 x 20 and the rectangle 85..115 x 185..215.
        // The 40 x 10 picture keeps the width of 20 and gets the height 20 * 10 / 40 = 5.
        expectRect(r, 100.0f - 0.75f * c.w, 200.0f - 0.75f * c.h, 100.0f + 0.75f * c.w, 200.0f + 0.75f * c.h);
    }
}

TEST_F(PileDisplayTest, ScreenRectFollowsTheCameraAndKeepsCardSizeWithoutSet) {
    makeSet(10, 10, {});
    Kartenstapel* p = pile(L"");
    SolitaireCamera camera(1.0f, 1.0f);
    camera.setView(Vector2(10.0f, -20.0f), 2.0f);
    Orvo::FRect r;
    p->getScreenRect(r, &camera);
    // Without the camera the rectangle is 90..110 x 190..210. The centre moves by the view offset
    // from 100,200 to 110,180, and the zoom of 2 doubles the half size from 10 to 20.
    expectRect(r, 90.0f, 160.0f, 130.0f, 200.0f);

    // A pile that never saw a card set keeps the plain card size and has no
    // picking texture.
    set.reset();
    Kartenstapel* bare = pile(L"");
    bare->getScreenRect(r, nullptr);
    EXPECT_FLOAT_EQ(r.getWidth(), bare->getCardWidth());
    EXPECT_FLOAT_EQ(r.getHeight(), bare->getCardHeight());
    EXPECT_EQ(bare->getTexture(), nullptr);
}

TEST_F(PileDisplayTest, OverlapMeasuresWidthOrCentre) {
    makeSet(10, 10, {});
    Kartenstapel* p = pile(L"");  // 90..110 x 190..210
    struct Case {
        Orvo::FRect rect;
        bool centreOnly;
        float expected;
    };
    // Outside centre mode the result is the square of the shared width, and the height does not
    // weigh in. The first two rectangles both share an area of 100 with the pile, yet 5 wide gives
    // 25 and 20 wide gives 400. In centre mode the result is just 1 or 0: the last rectangle
    // overlaps, but its centre 115,200 lies outside.
    const Case cases[] = {
        {{105.0f, 150.0f, 125.0f, 250.0f}, false, 25.0f},  // 5 wide
        {{80.0f, 205.0f, 120.0f, 260.0f}, false, 400.0f},  // spans the whole width
        {{111.0f, 190.0f, 130.0f, 210.0f}, false, 0.0f},   // beside it
        {{100.0f, 200.0f, 120.0f, 220.0f}, true, 1.0f},    // centre 110,210: the corner counts
        {{101.0f, 200.0f, 121.0f, 220.0f}, true, 0.0f},    // centre just outside
        {{105.0f, 150.0f, 125.0f, 250.0f}, true, 0.0f},
    };
    for (const Case& c : cases) {
        PickRecord query;
        query.rect = c.rect;
        query.pointPick = c.centreOnly;
        EXPECT_FLOAT_EQ(p->overlapWith(query), c.expected) << c.rect.x_min << " " << c.centreOnly;
    }
}

TEST_F(PileDisplayTest, BoundsAndTopPositionTakeTheCardsIn) {
    makeSet(10, 10, {});
    // The second number shifts each visible card downwards from the one before, which makes the
    // cards reach beyond the pile's own rectangle.
    Kartenstapel* p = pile(L"", L"<ANORDNUNG DELTA_VISIBLE=\"0 1\"/>");
    EXPECT_EQ(p->getTopPosition(), Vector2(100.0f, 200.0f));
    Karte* first = addCard(*p);
    addCard(*p);
    addCard(*p);
    p->relayout(nullptr);
    // With cards on the pile the top position is that of the first card, the upper end of the fan,
    // and not that of the card lying on top.
    EXPECT_EQ(p->getTopPosition(), first->getPosition(false));

    Orvo::FRect bounds, own, last;
    p->getBounds(bounds, false);
    p->getScreenRect(own, nullptr);
    cards.back()->getScreenRect(last, nullptr, true);
    EXPECT_LE(bounds.x_min, own.x_min);
    EXPECT_LE(bounds.y_min, own.y_min);
    // The lower edge is pinned exactly, while the left and upper edges only have to take in the
    // pile itself.
    EXPECT_FLOAT_EQ(bounds.y_max, std::max(own.y_max, last.y_max));
    // Makes sure the maximum above came from the last card. Otherwise bounds that ignored the
    // cards would pass as well.
    EXPECT_GT(last.y_max, own.y_max) << "the fanned cards reach below the pile";
}

TEST_F(PileDisplayTest, DrawsPlaceAcceptPicturesAndMark) {
    const uint32_t suitSlot = Kartenset::acceptSuitSlot(FARBE_HERZ);
    const uint32_t rankSlot = Kartenset::acceptRankSlot(WERT_KOENIG);
    makeSet(10, 10, {suitSlot, rankSlot, Kartenset::MARK_SLOT});
    const std::wstring place = Kartenset::slotTextureName(Kartenset::pileSlot(STAPELTYP_TABLEAU));

    Kartenstapel* p = pile(L"ACCEPT_KARTEN_FARBE_LEER=\"HERZ\" ACCEPT_KARTEN_WERT_LEER=\"K\u00D6NIG\"");
    std::vector<PileDisplayDraw> drawn = draw(*p);
    // The mark picture is in the set too, but an unmarked pile must not draw it, so there are
    // three draws and not four.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].texture, place);
    EXPECT_EQ(drawn[0].colour, 0xFFFFFFFFu);
    expectRect(drawn[0].target, 90.0f, 190.0f, 110.0f, 210.0f);
    EXPECT_EQ(drawn[1].texture, Kartenset::slotTextureName(suitSlot));
    EXPECT_EQ(drawn[2].texture, Kartenset::slotTextureName(rankSlot));
    // The leading byte is alpha: 0x80 is about half, so the accept pictures shine through, while
    // the place itself is drawn at full strength.
    EXPECT_EQ(drawn[1].colour, 0x80FFFFFFu);
    EXPECT_EQ(drawn[2].colour, 0x80FFFFFFu);

    // A tip mark draws the mark picture in the card set's tip colour.
    p->setMouseState(SELECT_TIP2, MOUSE_STATE_FOREVER);
    drawn = draw(*p);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[3].texture, Kartenset::slotTextureName(Kartenset::MARK_SLOT));
    EXPECT_EQ(drawn[3].colour, set->getTipColor1().toArgb());
    // Guards the comparison above, which would also hold if both colours were 0 and the mark could
    // not be seen.
    EXPECT_NE(drawn[3].colour, 0u);
}

TEST_F(PileDisplayTest, DrawsNoAcceptPictureForNothingAndNothingWhenHidden) {
    // Both accept pictures exist, so their absence from the drawing is due to the pile accepting
    // nothing. The rank NICHTS suppresses the suit picture as well.
    makeSet(10, 10, {Kartenset::acceptSuitSlot(FARBE_HERZ), Kartenset::acceptRankSlot(WERT_NICHTS)});
    Kartenstapel* p = pile(L"ACCEPT_KARTEN_FARBE_LEER=\"HERZ\" ACCEPT_KARTEN_WERT_LEER=\"NICHTS\"");
    std::vector<PileDisplayDraw> drawn = draw(*p);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, Kartenset::slotTextureName(Kartenset::pileSlot(STAPELTYP_TABLEAU)));

    EXPECT_TRUE(draw(*pile(L"DRAW_STAPEL=\"0\"")).empty());
    set.reset();
    EXPECT_TRUE(draw(*pile(L"")).empty()) << "no card set, nothing to draw";
}

TEST_F(PileDisplayTest, TooltipCountsCardsAndRoom) {
    // The keys ending in _EZ hold the wording for exactly one. Zero takes the plural text, as in
    // "0 cards" and "0 places left".
    loadTexts({{stapelTypKey(STAPELTYP_TABLEAU), L"Tableau"},
               {L"KARTENSTAPELSIZE_EZ", L"%d card"},
               {L"KARTENSTAPELSIZE", L"%d cards"},
               {L"KARTENSTAPELRESTSIZE_EZ", L"%d place left"},
               {L"KARTENSTAPELRESTSIZE", L"%d places left"},
               {L"AKZEPTIERT", L"takes "},
               {farbeTextKey(FARBE_HERZ), L"hearts"},
               {wertTextKey(WERT_KOENIG), L"king"},
               {wertTextKey(WERT_NICHTS), L"nothing"}});
    makeSet(10, 10, {});
    struct Case {
        const wchar_t* maxCards;  // empty: unlimited
        int cardCount;
        bool detailed;
        const wchar_t* accepts;
        std::wstring expected;
        bool capacityLeft;
    };
    // Room is named when little is left: 4 - 2 = 2 and 3 - 2 = 1 appear, while 20 - 0 = 20 and 16
    // - 2 = 14 do not. The cases leave open where between 2 and 14 the limit lies. A full pile in
    // the detailed form says it takes nothing, whatever its accept rule.
    const Case cases[] = {
        {L"", 1, false, L"", L"Tableau | 1 card", true},
        {L"4", 2, false, L"", L"Tableau | 2 cards | 2 places left", true},
        {L"3", 2, false, L"", L"Tableau | 2 cards | 1 place left", true},
        {L"20", 0, false, L"", L"Tableau | 0 cards", true},
        {L"16", 2, false, L"", L"Tableau | 2 cards", true},
        {L"", 0, true, L"ACCEPT_KARTEN_FARBE_LEER=\"HERZ\" ACCEPT_KARTEN_WERT_LEER=\"K\u00D6NIG\"",
         L"Tableau | 0 cards | takes hearts king", true},
        {L"", 0, true, L"ACCEPT_KARTEN_WERT_LEER=\"K\u00D6NIG\"", L"Tableau | 0 cards | takes king", true},
        {L"2", 2, true, L"ACCEPT_KARTEN_WERT_LEER=\"K\u00D6NIG\"", L"Tableau | 2 cards | 0 places left | takes nothing",
         false},
    };
    for (const Case& c : cases) {
        const std::wstring arrangement =
            *c.maxCards ? L"<ANORDNUNG MAX_CARDS=\"" + std::wstring(c.maxCards) + L"\"/>" : L"<ANORDNUNG/>";
        Kartenstapel* p = pile(c.accepts, arrangement);
        for (int i = 0; i < c.cardCount; ++i) addCard(*p);
        std::wstring text;
        // Starts as the opposite of the expected value, so the check passes only if the call
        // really writes it.
        bool capacityLeft = !c.capacityLeft;
        p->setTooltipDirty();
        p->getTooltipText(text, c.detailed, capacityLeft);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(capacityLeft, c.capacityLeft) << c.expected.size();
        EXPECT_FALSE(p->isTooltipDirty());
    }
}

TEST_F(PileDisplayTest, TooltipLeavesMissingTextsOut) {
    makeSet(10, 10, {});
    Kartenstapel* p = pile(L"", L"<ANORDNUNG MAX_CARDS=\"3\"/>");
    addCard(*p);
    // The old content must be replaced even when no text is found. The flag does not depend on
    // texts: 3 - 1 = 2 places are left, so it turns true.
    std::wstring text = L"old";
    bool capacityLeft = false;
    p->getTooltipText(text, false, capacityLeft);
    EXPECT_EQ(text, L"");
    EXPECT_TRUE(capacityLeft);
}

TEST_F(PileDisplayTest, MouseStateReachesEveryCard) {
    makeSet(10, 10, {});
    Kartenstapel* p = pile(L"");
    Karte* down = addCard(*p);
    // One card lies face down, to show that the mark is handed on without regard to which way up a
    // card is.
    down->setFaceUp(false, 0.0f, 0.0f);
    Karte* up = addCard(*p);
    p->setMouseState(SELECT_ACCEPT, 2.0f);
    const std::vector<const KartenObjekt*> marked{p, down, up};
    for (const KartenObjekt* o : marked) {
        EXPECT_EQ(o->getMouseState(), SELECT_ACCEPT);
        EXPECT_FLOAT_EQ(o->getMouseStateTime(), 2.0f);
    }
}

}  // namespace
