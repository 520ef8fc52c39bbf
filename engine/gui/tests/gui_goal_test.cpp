/*
 * Checks how goals and their parts are read from XML and how they are copied. A literal goes
 * through parse into a node, readConfig fills a position, rectangle, draw options, window options
 * or whole goal from it, and the fields are compared with hand-worked values, often row by row
 * from a table. The copy tests then follow texture reference counts and compare the pointers of
 * animations and layout managers, since textures are shared between copies while the other two are
 * made anew. Tests that use textures or managers run in a fixture that resets process-wide state
 * around them.
 */
#include "engine/gui/gui_animations_goal.h"

#include <gtest/gtest.h>

#include "engine/gui/tests/gui_texture_test_support.h"

#include <cmath>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_layout.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/os/test_reset.h"
#include "testing/config_test_helpers.h"

namespace {

using namespace Orvo;

using orvotest::parse;

// The reset runs both before and after a test, because textures and animations are registered with
// a TextureManager singleton and would otherwise carry over into the next test.
class GoalTest : public ::testing::Test {
protected:
    void SetUp() override { platform::os::resetAllForTests(); }
    void TearDown() override { platform::os::resetAllForTests(); }

    // The returned pointer is not counted: the reference count is 1 right after this call, and the
    // tests add their own references to that.
    Texture2D* addTexture(const std::wstring& name) { return guitest::addNamedTexture(name); }
};

// A coordinate is one number or two, the second being a divisor, so "10 4" reads as 2.5. A divisor
// too small to represent acts like zero, which leaves the 3 in "3 1e-999" as it is.
TEST(GUIPosParam, CoordinateForms) {
    const struct {
        const wchar_t* text;
        float expected;
    } cases[] = {
        {L"1", 1.0f},        {L"10 4", 2.5f}, {L"1 3", 1.0f / 3.0f},
        {L"-5", -5.0f},      {L"7 0", 7.0f},  // zero divisor: the first number stands
        {L"1e999", 0.0f},                     // out of range: refused
        {L"3 1e-999", 3.0f},
    };
    for (const auto& c : cases) {
        GUIPosParam p;
        p.readConfig(parse(std::wstring(L"<P X_OFF=\"") + c.text + L"\"/>"));
        // The wide text cannot be printed to gtest's narrow stream as it stands, so its length
        // serves to tell the rows apart.
        EXPECT_FLOAT_EQ(p.x_off, c.expected) << std::wstring(c.text).size();
        EXPECT_TRUE(std::isfinite(p.x_off));
    }
    GUIPosParam p;
    // The old 9 has to vanish, which shows that reading replaces the whole value and does not
    // merge into it. The divisor form works for the screen-relative keys too: "1 2" gives 0.5.
    p.x_rel = 9.0f;
    p.readConfig(parse(L"<P Y_REL=\"1\" Y_REL_SCREEN=\"1 2\"/>"));
    EXPECT_EQ(p, GUIPosParam({0.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.5f}));  // unread keys are zeroed
}

// Position and size after a GUIRECT over a start of position 0, size 0.
TEST(GUIRectParams, AnchorsAndSpans) {
    const struct {
        const wchar_t* children;
        uint32_t anchor;
        float posXOff, sizeXOff, posXRel, posYOff, sizeYOff;
    } cases[] = {
        {L"<POS_CC X_OFF=\"100\"/><SIZE X_OFF=\"40\"/>", 18, 80, 40, 0, 0, 0},
        {L"<POS_BR X_REL=\"1\" X_OFF=\"-10\"/><SIZE X_OFF=\"50\"/>", 36, -60, 50, 1, 0, 0},
        {L"<POS_TL X_OFF=\"10\"/><POS_BR X_OFF=\"110\"/>", 36, 10, 100, 0, 0, 0},
        {L"<POS_CL Y_OFF=\"50\"/><POS_BL Y_OFF=\"80\"/>", 12, 0, 0, 0, 20, 60},
        {L"<PARAMS X_REL=\"3\"/><POS_RB X_OFF=\"5\"/>", 36, 5, 0, 0, 0, 0},
        {L"<SIZE X_OFF=\"30\"/>", 9, 0, 0, 0, 0, 0},       // a first SIZE child changes nothing
        {L"<NONSENSE X_OFF=\"30\"/>", 9, 30, 0, 0, 0, 0},  // unknown name keeps the top-left code
    };
    for (const auto& c : cases) {
        // A new object for each row, since a size left over from the row before would shift
        // centred and right-aligned positions.
        GUIRectParams r;
        r.readConfig(parse(std::wstring(L"<GUIRECT>") + c.children + L"</GUIRECT>"));
        SCOPED_TRACE(testing::Message() << "case anchor " << c.anchor << " pos " << c.posXOff);
        EXPECT_EQ(r.anchor, c.anchor);
        EXPECT_FLOAT_EQ(r.position.x_off, c.posXOff);
        EXPECT_FLOAT_EQ(r.size.x_off, c.sizeXOff);
        EXPECT_FLOAT_EQ(r.position.x_rel, c.posXRel);
        EXPECT_FLOAT_EQ(r.position.y_off, c.posYOff);
        EXPECT_FLOAT_EQ(r.size.y_off, c.sizeYOff);
    }
}

TEST(GUIRectParams, PositionAloneKeepsTheSizeAndParamsAreReadDirectly) {
    GUIRectParams r;
    r.size.x_off = 40.0f;
    r.readConfig(parse(L"<GUIRECT PARAMS_X=\"AS_VERH\"><POS_CC X_OFF=\"100\"/><PARAMS X_REL=\"2\"/></GUIRECT>"));
    // The size of 40 set beforehand still counts when a centre is turned into a corner: 100 - 40 /
    // 2 = 80.
    EXPECT_FLOAT_EQ(r.position.x_off, 80.0f);
    EXPECT_FLOAT_EQ(r.size.x_off, 40.0f);
    EXPECT_FLOAT_EQ(r.params.x_rel, 2.0f);
    EXPECT_EQ(r.paramModeX, 1);
    EXPECT_EQ(r.paramModeY, 0);
    // An unknown word sets the mode back to 0; it does not keep the earlier 1.
    r.readConfig(parse(L"<GUIRECT PARAMS_X=\"OTHER\"/>"));
    EXPECT_EQ(r.paramModeX, 0);
}

// Rectangle words are applied from left to right and NONE clears what came before it, so "NONE
// POS" gives 1 but "POS NONE" gives 0. With no attribute every bit is set, which differs from the
// 7 that ALL gives. Texture words fill the slots by position, and an unknown word still uses up
// its slot with mode 0.
TEST(GUIAnimationsGoal, RectModeAndTextureModeWords) {
    const struct {
        const wchar_t* attributes;
        uint32_t rectMode;
        int32_t mode0, mode1;
    } cases[] = {
        {L"", 0xFFFFFFFFu, 0, 0},
        {L"INTERPOLATE_GUIRECT_MODE=\"NONE POS\"", 1, 0, 0},
        {L"INTERPOLATE_GUIRECT_MODE=\"POS NONE\"", 0, 0, 0},
        {L"INTERPOLATE_GUIRECT_MODE=\"PARAM SIZE\"", 6, 0, 0},
        {L"INTERPOLATE_GUIRECT_MODE=\"ALL junk\"", 7, 0, 0},
        {L"INTERPOLATE_TEXTURES=\"START_GOAL STATIC_GOAL START_STATIC\"", 0xFFFFFFFFu, 1, 2},
        {L"INTERPOLATE_TEXTURES=\"junk START_STATIC\"", 0xFFFFFFFFu, 0, 3},
    };
    for (const auto& c : cases) {
        GUIAnimationsGoal g;
        g.readConfig(parse(std::wstring(L"<G ") + c.attributes + L"/>"));
        EXPECT_EQ(g.rectMode, c.rectMode) << c.rectMode;
        EXPECT_EQ(g.textureModes[0], c.mode0);
        EXPECT_EQ(g.textureModes[1], c.mode1);
    }
}

TEST_F(GoalTest, DefaultsOfAGoalWithOnlyARect) {
    GUIAnimationsGoal g;
    g.readConfig(
        parse(L"<ANIMATION_GOAL NAME=\"OPEN\" SPEED=\"2\" UEBERSCHWING_PERC=\"0.1\"><GUIRECT><POS_TL "
              L"X_OFF=\"5\"/></GUIRECT></ANIMATION_GOAL>"));
    EXPECT_EQ(g.name, L"OPEN");
    EXPECT_DOUBLE_EQ(g.speed, 2.0);
    EXPECT_FLOAT_EQ(g.overshootPerc, 0.1f);
    EXPECT_FLOAT_EQ(g.rect.position.x_off, 5.0f);
    // The three parts count as carried although the node has no draw options or window options
    // child.
    EXPECT_TRUE(g.interpolateRect && g.interpolateDrawOptions && g.interpolateOptions);

    const GUIDrawOptions& d = g.drawOptions;
    EXPECT_DOUBLE_EQ(d.alpha, 1.0);
    EXPECT_EQ(d.modulateColor.toArgb(), 0xFFFFFFFFu);
    EXPECT_TRUE(d.drawUseFRect);
    EXPECT_EQ(d.drawTypeX, 1u);
    EXPECT_EQ(d.shapeDrawTypeY, 1u);
    EXPECT_EQ(d.backDrawTypeX, 4u);
    EXPECT_EQ(d.foreDrawTypeY, 4u);
    EXPECT_FALSE(d.texNormal || d.texShape || d.aniNormal);

    const GUIWindowOptions& o = g.options;
    EXPECT_TRUE(o.visible && o.enabled && o.drawSubWindows && o.canBringToFront && o.usableForLayoutManager);
    EXPECT_FALSE(o.canBringParentToFront || o.drawInClientOnly || o.mouseMove || o.useTextureCheck);
    EXPECT_EQ(o.textureCheckValue, 16);
    // The default is the text "NULL", not an empty string, while the manager pointer itself is
    // null.
    EXPECT_EQ(o.layoutParam, L"NULL");
    EXPECT_EQ(o.layoutManager, nullptr);
}

// Live structures passed to readConfig replace the built-in defaults for the parts, and the XML is
// laid over them. The goal's own fields do not take part in this: the earlier speed of 9 goes back
// to 1.
TEST_F(GoalTest, LiveStateServesAsDefaultsButGoalFieldsReset) {
    GUIRectParams rect;
    rect.size.x_off = 33.0f;
    GUIDrawOptions draw;
    draw.alpha = 0.25;
    GUIWindowOptions options;
    options.mouseMove = true;
    GUIAnimationsGoal g;
    g.speed = 9.0;
    g.readConfig(parse(L"<WINDOW_PARAMS><OPTIONS CAN_BRING_PARENT_TO_FRONT=\"1\"/></WINDOW_PARAMS>"), &rect, &draw,
                 &options);
    EXPECT_FLOAT_EQ(g.rect.size.x_off, 33.0f);
    EXPECT_DOUBLE_EQ(g.drawOptions.alpha, 0.25);
    EXPECT_TRUE(g.options.mouseMove);
    EXPECT_TRUE(g.options.canBringParentToFront);
    EXPECT_TRUE(g.options.canBringToFront);
    EXPECT_DOUBLE_EQ(g.speed, 1.0);
}

TEST_F(GoalTest, DrawOptionKeys) {
    GUIDrawOptions d;
    // The colour is hexadecimal with alpha first, so 80 is an alpha of 128 / 255 and FF is full
    // red. Words within a draw type are joined bit by bit, 2 and 8 for X.
    d.readConfig(
        parse(LR"(<DRAWOPTIONS ALPHA="0.5" MODULATE_COLOR="80FF0000" EBENE="3" CROSSBLEND="1"
        ACTIVE_BLEND="0.2" DRAW_USE_FRECT="0">
        <DRAW_TYPE X="repeat SDP_ALIGN_FRONT" Y="nonsense"/>
        <BACK_DRAW_TYPE Y="CLAMP"/>
    </DRAWOPTIONS>)"));
    EXPECT_DOUBLE_EQ(d.alpha, 0.5);
    EXPECT_FLOAT_EQ(d.modulateColor.r, 1.0f);
    EXPECT_FLOAT_EQ(d.modulateColor.g, 0.0f);
    EXPECT_FLOAT_EQ(d.modulateColor.a, 128.0f / 255.0f);
    EXPECT_EQ(d.ebene, 3u);
    EXPECT_TRUE(d.crossblend);
    EXPECT_FALSE(d.drawUseFRect);
    EXPECT_DOUBLE_EQ(d.activeBlend, 0.2);
    EXPECT_EQ(d.drawTypeX, 2u | 8u);
    EXPECT_EQ(d.drawTypeY, 0u);      // a word that is no draw mode adds nothing
    EXPECT_EQ(d.backDrawTypeX, 4u);  // absent attribute keeps the value
    EXPECT_EQ(d.backDrawTypeY, 32u);
}

TEST_F(GoalTest, TextureSlotsCountReferencesAndCopiesCloneAnimations) {
    Texture2D* normal = addTexture(L"N");
    addTexture(L"M");
    ASSERT_EQ(normal->getRefCount(), 1);
    XMLNode animations = parse(LR"(<ANIMATIONS><ANIMATION_2D NAME="spin"/></ANIMATIONS>)");
    TextureManager::getInstance()->loadAnimations(animations);
    Texture2DAnimation* registered = TextureManager::getInstance()->getAnimation(L"spin");
    ASSERT_NE(registered, nullptr);

    {
        GUIDrawOptions d;
        d.readConfig(
            parse(L"<DRAWOPTIONS TEX_NORMAL=\"N\" TEX_MARK=\"missing\" ANI_NORMAL=\"spin\" "
                  L"ANI_MARK=\"missing\"/>"));
        EXPECT_EQ(d.texNormal.get(), normal);
        EXPECT_FALSE(d.texMark);  // an unknown name empties the slot
        EXPECT_EQ(normal->getRefCount(), 2);
        ASSERT_TRUE(d.aniNormal);
        // The slot gets a copy of the registered animation, never the registered object itself.
        EXPECT_NE(d.aniNormal.get(), registered);

        GUIDrawOptions copy(d);
        GUIDrawOptions assigned;
        assigned.texNormal = Ref<Texture2D>(normal);
        // Assigning must let go of the reference the target already held. The count is then the
        // initial 1 plus one each for d, copy and assigned, which is 4; a forgotten release would
        // make it 5.
        assigned = copy;
        EXPECT_EQ(normal->getRefCount(), 4);
        EXPECT_NE(copy.aniNormal.get(), d.aniNormal.get());
        EXPECT_NE(assigned.aniNormal.get(), copy.aniNormal.get());
        EXPECT_EQ(copy.aniNormal->getRefCount(), 1);
        // d lets go of N for M, so the count falls to 3.
        d.readTextures(parse(L"<DRAWOPTIONS TEX_NORMAL=\"M\" ANI_NORMAL=\"missing\"/>"));
        EXPECT_EQ(normal->getRefCount(), 3);
        EXPECT_TRUE(d.aniNormal);  // an unknown animation keeps the old one
        copy.releaseAll();
        EXPECT_FALSE(copy.texNormal || copy.aniNormal);
    }
    // Both the explicit release and the destructors have given back their references, and the
    // initial one is left.
    EXPECT_EQ(normal->getRefCount(), 1);
}

TEST_F(GoalTest, WindowOptionsKeysAndLayoutManagerCopies) {
    GUIWindowOptions o;
    o.readConfig(
        parse(LR"(<OPTIONS VISIBLE="0" INPUT_IGNORE="3" TEXTURE_CHECK_VALUE="300" LAYOUTMANAGER="DEFAULT_USEOFFEST"
        LAYOUT_PARAM="LEFT" DRAW_IN_CLIENT_ONLY="5"/>)"));
    EXPECT_FALSE(o.visible);
    EXPECT_EQ(o.inputIgnore, 3u);
    // Only the low eight bits remain: 300 - 256 = 44.
    EXPECT_EQ(o.textureCheckValue, 300 % 256);
    EXPECT_EQ(o.layoutParam, L"LEFT");
    EXPECT_TRUE(o.drawInClientOnly);
    auto* offset = dynamic_cast<GUILayoutFILL_WOffset*>(o.layoutManager);
    ASSERT_NE(offset, nullptr);
    // A value other than the initial 0 is needed to tell a newly made manager from one copied with
    // its state.
    offset->offsetX = 12.0f;

    GUIWindowOptions copy(o);
    auto* copied = dynamic_cast<GUILayoutFILL_WOffset*>(copy.layoutManager);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, offset);
    EXPECT_FLOAT_EQ(copied->offsetX, 0.0f);  // the kind is copied, not the state

    o.readConfig(parse(L"<OPTIONS LAYOUTMANAGER=\"DEFAULT\"/>"));
    // Assignment has to replace the manager that copy already owns with one of the new kind, and
    // further down with none at all.
    copy = o;
    EXPECT_NE(dynamic_cast<GUILayoutFILL*>(copy.layoutManager), nullptr);
    o.readConfig(parse(L"<OPTIONS LAYOUTMANAGER=\"NULL\"/>"));
    copy = o;
    EXPECT_EQ(copy.layoutManager, nullptr);
}

// The first word is the name, and the rest change the mask from left to right, with "!" clearing a
// bit. So "ALL !TEXTURES" lacks bit 4, while in "!TEXTURES ALL" the later ALL sets it again.
// Repeated spaces and unknown words have no effect.
TEST(GUIVorlage, MaskWordsApplyInOrder) {
    const struct {
        const wchar_t* value;
        const wchar_t* name;
        uint32_t mask;
    } cases[] = {
        {L"Tpl", L"Tpl", 0},
        {L"Tpl ALL", L"Tpl", 0xFFFFFFFFu},
        {L"Tpl ALL !TEXTURES", L"Tpl", ~4u},
        {L"Tpl !TEXTURES ALL", L"Tpl", 0xFFFFFFFFu},
        {L"Tpl  POSITION   SIZE junk", L"Tpl", 3},
        {L"Tpl position", L"Tpl", 0},  // case matters
        {L"Tpl OPTIONS ANIMATION_GOALS DRAWTYPES !OPTIONS", L"Tpl", 128 | 512},
        {L"", L"", 0},
    };
    for (const auto& c : cases) {
        GUIVorlageRef ref;
        ref.readFrom(c.value);
        EXPECT_EQ(ref.name, c.name);
        EXPECT_EQ(static_cast<uint32_t>(ref.mask), c.mask) << std::wstring(c.value).size();
    }
}

TEST_F(GoalTest, GoalCopiesAreIndependent) {
    Texture2D* normal = addTexture(L"N");
    GUIAnimationsGoal a;
    a.name = L"A";
    a.drawOptions.texNormal = Ref<Texture2D>(normal);
    a.options.setLayoutManager(L"DEFAULT");
    {
        GUIAnimationsGoal b(a);
        GUIAnimationsGoal c;
        c = b;
        // The initial reference plus those of a, b and c make 4. When b and c go out of scope, 2
        // are left.
        EXPECT_EQ(normal->getRefCount(), 4);
        EXPECT_NE(c.options.layoutManager, a.options.layoutManager);
        EXPECT_NE(c.options.layoutManager, nullptr);
        EXPECT_EQ(c.name, L"A");
    }
    EXPECT_EQ(normal->getRefCount(), 2);
}

}  // namespace
