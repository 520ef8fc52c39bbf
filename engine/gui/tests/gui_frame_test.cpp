/*
 * Loads small GUI documents and checks the frame control, a window that splits its rectangle into
 * corners, edges and a fill held as child windows. Most tests go through loadFrame, which places
 * the same 400 x 200 frame at (100, 50), and then compare the parts' screen rectangles, draw
 * options or place in the window tree. The loaded windows live in the shared GUI system, which is
 * reset after each test so that the next one finds its own frame under the same name.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_frame.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/tests/gui_test_support.h"
#include "engine/gui/tests/gui_texture_test_support.h"
#include "engine/resources/sprites/sprite_draw_params.h"

namespace {

using namespace Orvo;

class GuiFrameTest : public ::testing::Test {
protected:
    // Fixed before anything is loaded, so the layout does not depend on a real screen.
    void SetUp() override { setGuiScreenSizeForTests(800, 600); }
    void TearDown() override { GUISystem::resetForTests(); }

    GUISystem& gui() { return *GUISystem::getInstance(); }

    // A top-level frame at (100, 50) of 400 x 200 pixels with the given
    // FRAME_PARAMS body (empty: no FRAME_PARAMS at all).
    GUIFrame& loadFrame(const std::wstring& params, const std::wstring& drawOptions = L"",
                        const std::wstring& content = L"") {
        // The draw options go inside WINDOW_PARAMS, while the frame's own parameters and any
        // content windows follow as its siblings.
        const std::wstring text =
            LR"(<GUI><WINDOW NAME="F" TYPE="FRAME"><WINDOW_PARAMS>
                <GUIRECT><POS_TL X_OFF="100" Y_OFF="50"/><SIZE X_OFF="400" Y_OFF="200"/></GUIRECT>)" +
            drawOptions + L"</WINDOW_PARAMS>" + params + content + L"</WINDOW></GUI>";
        XMLNode root;
        EXPECT_TRUE(loadConfigText(root, text));
        gui().load(root);
        auto* frame = dynamic_cast<GUIFrame*>(gui().findWindow(L"F"));
        EXPECT_NE(frame, nullptr);
        static GUIFrame* none = nullptr;
        return frame ? *frame : *none;
    }

    // In screen coordinates, so the frame's position of (100, 50) is part of every expected value.
    static FRect partRect(const GUIFrame& f, GUIFrame::Part p) { return f.getPart(p)->getScreenRect(); }
};

// The text names the part in a failure message, whose line number would otherwise point into this
// helper for all callers alike.
void expectFrameRect(const FRect& r, float x0, float y0, float x1, float y1, const char* what) {
    EXPECT_FLOAT_EQ(r.x_min, x0) << what;
    EXPECT_FLOAT_EQ(r.y_min, y0) << what;
    EXPECT_FLOAT_EQ(r.x_max, x1) << what;
    EXPECT_FLOAT_EQ(r.y_max, y1) << what;
}

TEST(GuiFrameBorders, ListsExpandToFourSides) {
    // The order is left, top, right, bottom. Two numbers mean left/right and top/bottom; with
    // three the bottom repeats the top, so "1 2 3" ends in 2. A fifth number divides all sides, or
    // the horizontal ones alone when a sixth is given for the vertical: 16/128 is 0.125 and 16/64
    // is 0.25. A zero divisor leaves its sides undivided without affecting the other axis.
    struct Case {
        const wchar_t* text;
        bool divisors;
        std::array<float, 4> expected;  // left, top, right, bottom
    } cases[] = {
        {L"", false, {0, 0, 0, 0}},
        {L"7", false, {7, 7, 7, 7}},
        {L"10 5", false, {10, 5, 10, 5}},
        {L"1 2 3", false, {1, 2, 3, 2}},
        {L"1 2 3 4", false, {1, 2, 3, 4}},
        {L"16 16 16 16 128", true, {0.125f, 0.125f, 0.125f, 0.125f}},
        {L"16 16 16 16 128 64", true, {0.125f, 0.25f, 0.125f, 0.25f}},
        // Without divisors the extra numbers are ignored.
        {L"16 16 16 16 128 64", false, {16, 16, 16, 16}},
        // A zero divisor must not make infinities.
        {L"16 16 16 16 0", true, {16, 16, 16, 16}},
        {L"16 16 16 16 0 32", true, {16, 0.5f, 16, 0.5f}},
    };
    for (const Case& c : cases) {
        const std::array<float, 4> got = expandFrameBorders(c.text, c.divisors);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << guitest::narrow(c.text) << " side " << i;
    }
}

TEST_F(GuiFrameTest, DefaultBordersAreTwentyPixels) {
    // An empty FRAME_PARAMS element is enough to get the default borders. The corners are then 20
    // x 20, the edges span the 360 or 160 pixels between them, and the fill takes 360 x 160.
    GUIFrame& f = loadFrame(L"<FRAME_PARAMS/>");
    // Frame: 100..500 x 50..250.
    expectFrameRect(partRect(f, GUIFrame::TOP_LEFT), 100, 50, 120, 70, "top-left");
    expectFrameRect(partRect(f, GUIFrame::TOP), 120, 50, 480, 70, "top");
    expectFrameRect(partRect(f, GUIFrame::BOTTOM), 120, 230, 480, 250, "bottom");
    expectFrameRect(partRect(f, GUIFrame::LEFT), 100, 70, 120, 230, "left");
    expectFrameRect(partRect(f, GUIFrame::RIGHT), 480, 70, 500, 230, "right");
    expectFrameRect(partRect(f, GUIFrame::TOP_RIGHT), 480, 50, 500, 70, "top-right");
    expectFrameRect(partRect(f, GUIFrame::BOTTOM_RIGHT), 480, 230, 500, 250, "bottom-right");
    expectFrameRect(partRect(f, GUIFrame::BOTTOM_LEFT), 100, 230, 120, 250, "bottom-left");
    expectFrameRect(partRect(f, GUIFrame::FILL), 120, 70, 480, 230, "fill");
}

TEST_F(GuiFrameTest, OffsetAndRelativeBordersCombine) {
    // Left and right are 10, top and bottom 5: the fill runs from 100 + 10 to 500 - 10 and from 50
    // + 5 to 250 - 5.
    GUIFrame& off = loadFrame(LR"(<FRAME_PARAMS><RAND_SIZE OFF="10 5"/></FRAME_PARAMS>)");
    expectFrameRect(partRect(off, GUIFrame::FILL), 110, 55, 490, 245, "OFF fill");
    expectFrameRect(partRect(off, GUIFrame::BOTTOM_RIGHT), 490, 245, 500, 250, "OFF bottom-right");
    // The second frame is also called F, so the first has to go before the load; off must not be
    // used from here on.
    GUISystem::resetForTests();

    // REL in pixels of a 128 x 64 image: 0.125 of 400 = 50, 0.25 of 200 = 50,
    // plus the OFF pixels.
    GUIFrame& rel = loadFrame(LR"(<FRAME_PARAMS><RAND_SIZE REL="16 16 16 16 128 64" OFF="0 10"/></FRAME_PARAMS>)");
    // Left and right are 50 + 0, top and bottom 50 + 10. The corner therefore ends at (150, 110),
    // and the lower border starts at 250 - 60 = 190.
    expectFrameRect(partRect(rel, GUIFrame::TOP_LEFT), 100, 50, 150, 110, "REL top-left");
    expectFrameRect(partRect(rel, GUIFrame::RIGHT), 450, 110, 500, 190, "REL right");
    expectFrameRect(partRect(rel, GUIFrame::FILL), 150, 110, 450, 190, "REL fill");
}

// With the element missing altogether the parts still exist, but the default of 20 pixels does not
// apply and they have no size.
TEST_F(GuiFrameTest, WithoutParamsThePartsAreEmpty) {
    GUIFrame& f = loadFrame(L"");
    for (int p = 0; p < GUIFrame::PART_COUNT; ++p) {
        const FRect r = partRect(f, static_cast<GUIFrame::Part>(p));
        EXPECT_FLOAT_EQ(r.x_max - r.x_min, 0.0f) << p;
        EXPECT_FLOAT_EQ(r.y_max - r.y_min, 0.0f) << p;
    }
}

TEST_F(GuiFrameTest, RepeatRunsAlongTheEdgesAndCornersScale) {
    GUIFrame& f = loadFrame(L"<FRAME_PARAMS/>", LR"(<DRAWOPTIONS><DRAW_TYPE X="REPEAT"/></DRAWOPTIONS>)");
    // The frame asks for repeat in x alone. Top, bottom and fill take it over; the side edges and
    // the corners listed here scale in both directions, so the frame's x setting must not simply
    // be copied to every part.
    struct Case {
        GUIFrame::Part part;
        uint32_t x, y;
    } cases[] = {
        {GUIFrame::TOP, SDP_REPEAT, SDP_SCALE},     {GUIFrame::BOTTOM, SDP_REPEAT, SDP_SCALE},
        {GUIFrame::LEFT, SDP_SCALE, SDP_SCALE},     {GUIFrame::RIGHT, SDP_SCALE, SDP_SCALE},
        {GUIFrame::TOP_LEFT, SDP_SCALE, SDP_SCALE}, {GUIFrame::BOTTOM_RIGHT, SDP_SCALE, SDP_SCALE},
        {GUIFrame::FILL, SDP_REPEAT, SDP_SCALE},
    };
    for (const Case& c : cases) {
        const GUIDrawOptions& d = f.getPart(c.part)->getDrawOptions();
        EXPECT_EQ(d.drawTypeX, c.x) << c.part;
        EXPECT_EQ(d.drawTypeY, c.y) << c.part;
    }
}

TEST_F(GuiFrameTest, PartsTakeTheirOwnTexturesOnly) {
    // Registered before the load, so the names in the document resolve to these very objects.
    Texture2D* frameTexture = guitest::addNamedTexture(L"frameTex");
    Texture2D* corner = guitest::addNamedTexture(L"cornerTex");
    GUIFrame& f = loadFrame(LR"(<FRAME_PARAMS><TEXTURES_2D_TOP_LEFT TEX_NORMAL="cornerTex"/></FRAME_PARAMS>)",
                            LR"(<DRAWOPTIONS TEX_NORMAL="frameTex" ALPHA="0.5"/>)");
    EXPECT_EQ(f.getDrawOptions().texNormal.get(), frameTexture);
    EXPECT_EQ(f.getPart(GUIFrame::TOP_LEFT)->getDrawOptions().texNormal.get(), corner);
    // A part without a texture of its own stays empty and does not borrow the frame's, which would
    // otherwise be drawn again in each part.
    EXPECT_EQ(f.getPart(GUIFrame::TOP)->getDrawOptions().texNormal.get(), nullptr);
    // The rest of the draw options is the frame's.
    EXPECT_DOUBLE_EQ(f.getPart(GUIFrame::FILL)->getDrawOptions().alpha, 0.5);
}

TEST_F(GuiFrameTest, HitsOnPartsReachTheFrameAndContentStaysOnTop) {
    GUIFrame& f = loadFrame(L"<FRAME_PARAMS/>", L"",
                            LR"(<WINDOW NAME="Content"><WINDOW_PARAMS>
                                 <GUIRECT><POS_TL X_OFF="200"/><SIZE X_OFF="50" Y_OFF="50"/></GUIRECT>
                               </WINDOW_PARAMS></WINDOW>)");
    // The hit lands on a part, but the frame itself must come back, so callers do not have to know
    // about the parts.
    EXPECT_EQ(gui().windowAt(105, 55, GUIHitFlags::PRESS), &f);   // top-left corner
    EXPECT_EQ(gui().windowAt(300, 150, GUIHitFlags::PRESS), &f);  // fill
    // Content starts at 100 + 200 = 300 and is 50 pixels wide, so this point lies both in it and
    // in the top edge, which covers y 50 to 70. The content has to win.
    EXPECT_EQ(gui().windowAt(310, 60, GUIHitFlags::PRESS), gui().findWindow(L"Content"));
    for (int p = 0; p < GUIFrame::PART_COUNT; ++p) {
        GUIWindow* part = f.getPart(static_cast<GUIFrame::Part>(p));
        EXPECT_TRUE(part->getOptions().activateParent);
        EXPECT_TRUE(part->getOptions().moveParent);
        EXPECT_FALSE(part->getOptions().usableForLayoutManager);
        // The parts are children in the tree but are refused here, unlike the content window
        // below.
        EXPECT_FALSE(f.shouldDrawChild(0, part));
    }
    EXPECT_TRUE(f.shouldDrawChild(0, gui().findWindow(L"Content")));
}

TEST_F(GuiFrameTest, RemoveAllChildrenKeepsTheParts) {
    GUIFrame& f = loadFrame(L"<FRAME_PARAMS/>", L"", LR"(<WINDOW NAME="A"/><WINDOW NAME="B"/>)");
    // Nine parts and the two windows from the document; the parts count as ordinary children in
    // this list.
    ASSERT_EQ(f.children().size(), 11u);
    // Holding a reference keeps A alive after the frame lets go of it, so its parent can still be
    // checked.
    Ref<GUIWindow> a(f.findWindow(L"A"));
    f.removeAllChildren();
    ASSERT_EQ(f.children().size(), 9u);
    for (int p = 0; p < GUIFrame::PART_COUNT; ++p) {
        GUIWindow* part = f.getPart(static_cast<GUIFrame::Part>(p));
        // The same part objects must remain in the list, not fresh ones that merely bring the
        // count back to nine.
        EXPECT_NE(std::find(f.children().begin(), f.children().end(), part), f.children().end());
        EXPECT_EQ(part->getParent(), &f);
    }
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(GuiFrameTest, CloneCopiesPartsAndUserIdReachesThem) {
    guitest::addNamedTexture(L"fillTex");
    GUIFrame& f = loadFrame(
        LR"(<FRAME_PARAMS><RAND_SIZE OFF="8"/><TEXTURES_2D_FILL TEX_NORMAL="fillTex"/>
                               </FRAME_PARAMS>)");
    Ref<GUIWindow> copy = Ref<GUIWindow>::adopt(f.clone());
    auto* c = dynamic_cast<GUIFrame*>(copy.get());
    ASSERT_NE(c, nullptr);
    // Nine and not eighteen: the copied parts must not be added on top of a set the new frame
    // already has.
    ASSERT_EQ(c->children().size(), 9u);
    for (int p = 0; p < GUIFrame::PART_COUNT; ++p) {
        const auto part = static_cast<GUIFrame::Part>(p);
        // The copy has its own part objects with the copy as parent, while sizes match and the
        // fill texture is the same shared object.
        EXPECT_NE(c->getPart(part), f.getPart(part));
        EXPECT_EQ(c->getPart(part)->getParent(), c);
        EXPECT_EQ(c->getPart(part)->getRectParams().size, f.getPart(part)->getRectParams().size);
    }
    EXPECT_EQ(c->getPart(GUIFrame::FILL)->getDrawOptions().texNormal.get(),
              f.getPart(GUIFrame::FILL)->getDrawOptions().texNormal.get());
    // Setting the id on the frame passes it on to its parts. The original's parts keep theirs,
    // which is the frame's name F.
    c->setUserId(L"u7");
    EXPECT_EQ(c->getPart(GUIFrame::BOTTOM_LEFT)->getUserId(), L"u7");
    EXPECT_EQ(f.getPart(GUIFrame::BOTTOM_LEFT)->getUserId(), L"F");
}

TEST_F(GuiFrameTest, ATemplateFrameGivesItsPartGeometry) {
    const std::wstring text =
        LR"(<GUI><VORLAGEN><WINDOW NAME="T" TYPE="FRAME">
            <FRAME_PARAMS><RAND_SIZE OFF="30"/></FRAME_PARAMS></WINDOW></VORLAGEN>
        <WINDOW NAME="F" TYPE="FRAME" VORLAGE_PRE="T TEXTURES"><WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="100" Y_OFF="50"/><SIZE X_OFF="400" Y_OFF="200"/></GUIRECT>
        </WINDOW_PARAMS><FRAME_PARAMS/></WINDOW></GUI>)";
    XMLNode root;
    ASSERT_TRUE(loadConfigText(root, text));
    gui().load(root);
    auto* f = dynamic_cast<GUIFrame*>(gui().findWindow(L"F"));
    ASSERT_NE(f, nullptr);
    // Its own FRAME_PARAMS come after the template and win; a later
    // template copy (VORLAGE_POST) would bring the template's borders.
    expectFrameRect(partRect(*f, GUIFrame::FILL), 120, 70, 480, 230, "own params");
    f->copyFromVorlage(gui().findVorlage(L"T"), 0);
    // The rectangles are worked out again before they are read. The frame keeps its own place and
    // size; the 30 pixel borders of T move the fill to 130..470 and 80..220.
    f->calcScreenRect();
    expectFrameRect(partRect(*f, GUIFrame::FILL), 130, 80, 470, 220, "template parts");
}

}  // namespace
