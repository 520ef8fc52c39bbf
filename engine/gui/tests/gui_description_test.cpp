/*
 * Checks how GUI descriptions given as inline XML text become windows, without drawing anything. A
 * test parses its text, hands the node tree to the one shared GUISystem, then looks windows up by
 * name and compares their state. The cases cover copying from templates before and after a
 * window's own keys, the keys of a window node, start and current animation goals, repeated
 * loading and registered window types. Loading adds to what the system already holds and lookups
 * return the first match, so a test that loads the same names again must reset the system in
 * between if it wants the new windows.
 */
#include <gtest/gtest.h>

#include "engine/gui/tests/gui_texture_test_support.h"

#include <string>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_description.h"
#include "engine/gui/gui_stencil_bits.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"

namespace {

using namespace Orvo;

class DescriptionTest : public ::testing::Test {
protected:
    // Gives the GUI a fixed size to lay windows out against, as no device is created here.
    void SetUp() override { setGuiScreenSizeForTests(800, 600); }

    GUISystem& gui() { return *GUISystem::getInstance(); }

    // The node tree is local and gone when this returns, so the tests can only look at what the
    // windows took from it. A failed parse ends this helper, not the test that called it.
    void load(const std::wstring& text) {
        XMLNode root;
        ASSERT_TRUE(loadConfigText(root, text));
        gui().load(root);
    }

    // Returns a reference so that tests can chain calls. A missing name is recorded as a failure
    // and yields a static fallback window, which keeps the rest of the test from dereferencing
    // null; it is shared by later calls.
    GUIWindow& window(const std::wstring& name) {
        GUIWindow* w = gui().findWindow(name);
        EXPECT_NE(w, nullptr) << std::string(name.begin(), name.end());
        static GUIWindow none(std::wstring(L"none"));
        return w ? *w : none;
    }

    Texture2D* addTexture(const std::wstring& name) { return guitest::addNamedTexture(name); }
};

// A template with a bit of every group, and a window that copies from it.
std::wstring withTemplate(const std::wstring& isVorlageFor, const std::wstring& reference) {
    // An empty mask leaves the attribute out altogether instead of writing an empty one, so those
    // rows test a template without a mask.
    const std::wstring mask = isVorlageFor.empty() ? L"" : L" IS_VORLAGE_FOR=\"" + isVorlageFor + L"\"";
    // W has no parameters of its own, so a template value found in it can only have been copied.
    return LR"(<GUI><VORLAGEN><WINDOW NAME="Tpl")" + mask +
           LR"(>
        <WINDOW_PARAMS>
            <GUIRECT><POS_TL X_OFF="7"/><SIZE X_OFF="70"/></GUIRECT>
            <DRAWOPTIONS ALPHA="0.5" ACTIVE_BLEND="0.3" TEX_NORMAL="tex" MODULATE_COLOR="FF00FF00">
                <DRAW_TYPE X="REPEAT"/>
            </DRAWOPTIONS>
            <OPTIONS MOUSE_MOVE="1"/>
            <ANIMATION_GOAL NAME="OPEN"/>
            <MIN_SIZE X_OFF="3"/>
        </WINDOW_PARAMS>
    </WINDOW></VORLAGEN>
    <WINDOW NAME="W" VORLAGE_PRE=")" +
           reference + LR"("/></GUI>)";
}

TEST_F(DescriptionTest, CopyMaskWordsAndTheTemplatesOwnMask) {
    // Registered before any load so that TEX_NORMAL can find it. Once is enough: rows after a
    // reset still expect the texture.
    addTexture(L"tex");
    // Words are applied from left to right: "ALL !TEXTURES" drops the textures again, while in
    // "!TEXTURES ALL" the later ALL brings them back. A reference without words copies nothing.
    // The template's own mask limits the result, so ALL against "POSITION SIZE" leaves just those
    // two groups. An unknown template copies nothing and does not stop the load.
    const struct {
        const wchar_t* isVorlageFor;
        const wchar_t* reference;
        bool position, size, textures, times, drawTypes, colors, options, goals;
    } cases[] = {
        {L"", L"Tpl", false, false, false, false, false, false, false, false},
        {L"", L"Tpl ALL", true, true, true, true, true, true, true, true},
        {L"", L"Tpl ALL !TEXTURES", true, true, false, true, true, true, true, true},
        {L"", L"Tpl !TEXTURES ALL", true, true, true, true, true, true, true, true},
        {L"", L"Tpl DRAWTYPES COLORS", false, false, false, false, true, true, false, false},
        {L"POSITION SIZE", L"Tpl ALL", true, true, false, false, false, false, false, false},
        {L"", L"Missing ALL", false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // Without the reset, the lookup of W would keep returning the window of the first row.
        GUISystem::resetForTests();
        load(withTemplate(c.isVorlageFor, c.reference));
        SCOPED_TRACE(testing::Message() << std::string(c.reference, c.reference + wcslen(c.reference)) << " / "
                                        << wcslen(c.isVorlageFor));
        GUIWindow& w = window(L"W");
        // Comparing the match with the flag checks both directions: the value must arrive when its
        // group is copied and must not when it isn't.
        EXPECT_EQ(w.getRectParams().position.x_off == 7.0f, c.position);
        EXPECT_EQ(w.getRectParams().size.x_off == 70.0f, c.size);
        // The minimum size has no word of its own in the table; it follows SIZE.
        EXPECT_EQ(w.getMinSize().x_off == 3.0f, c.size);
        EXPECT_EQ(bool(w.getDrawOptions().texNormal), c.textures);
        EXPECT_EQ(w.getDrawOptions().activeBlend == 0.3, c.times);
        // REPEAT is read as 2, and either flag is enough to expect it.
        EXPECT_EQ(w.getDrawOptions().drawTypeX == 2u, c.drawTypes || c.textures);
        EXPECT_EQ(w.getDrawOptions().alpha == 0.5, c.colors);
        EXPECT_EQ(w.getOptions().mouseMove, c.options);
        EXPECT_EQ(w.hasAnimationGoal(L"OPEN"), c.goals);
    }
}

TEST_F(DescriptionTest, PreIsOverriddenByOwnKeysPostOverridesTheLiveStateOnly) {
    // Both windows set ALPHA to 0.25 themselves and name a template with 0.5. VORLAGE_PRE is
    // applied before the window's own keys, so 0.25 wins; VORLAGE_POST comes after them, so 0.5
    // wins in the live state.
    load(
        LR"(<GUI><VORLAGEN>
        <WINDOW NAME="Tpl"><WINDOW_PARAMS><DRAWOPTIONS ALPHA="0.5"/><OPTIONS MOUSE_MOVE="1"/></WINDOW_PARAMS></WINDOW>
    </VORLAGEN>
    <WINDOW NAME="Pre" VORLAGE_PRE="Tpl ALL"><WINDOW_PARAMS><DRAWOPTIONS ALPHA="0.25"/></WINDOW_PARAMS></WINDOW>
    <WINDOW NAME="Post" VORLAGE_POST="Tpl COLORS">
        <WINDOW_PARAMS><DRAWOPTIONS ALPHA="0.25"/></WINDOW_PARAMS>
        <WINDOW NAME="PostChild" VORLAGE_POST="Tpl OPTIONS"/>
    </WINDOW></GUI>)");
    GUIWindow& pre = window(L"Pre");
    EXPECT_DOUBLE_EQ(pre.getDrawOptions().alpha, 0.25);
    EXPECT_TRUE(pre.getOptions().mouseMove);  // copied values serve as defaults

    GUIWindow& post = window(L"Post");
    EXPECT_DOUBLE_EQ(post.getDrawOptions().alpha, 0.5);
    // The start goal keeps the window's own 0.25, so the late copy has not reached it.
    EXPECT_DOUBLE_EQ(post.getStartGoal().drawOptions.alpha, 0.25);
    EXPECT_TRUE(window(L"PostChild").getOptions().mouseMove);
}

TEST_F(DescriptionTest, WindowNodeKeys) {
    load(
        LR"(<GUI USE_QUALITY_STENCIL="1">
    <WINDOW NAME="Main" USER_ID="main-id">
        <DRAWER TYPE="COLOR" COLOR="FF112233"/>
        <WINDOW_PARAMS ANIMATION_GOAL="SMALL">
            <GUIRECT><POS_TL X_OFF="10" Y_OFF="20"/><SIZE X_OFF="100" Y_OFF="50"/></GUIRECT>
            <ANIMATION_GOAL NAME="DEFAULT"><GUIRECT><POS_TL X_OFF="1"/></GUIRECT></ANIMATION_GOAL>
            <ANIMATION_GOAL NAME="DEFAULT"><GUIRECT><POS_TL X_OFF="30"/><SIZE X_OFF="300" Y_OFF="40"/></GUIRECT></ANIMATION_GOAL>
            <ANIMATION_GOAL NAME="SMALL"><GUIRECT><POS_TL X_OFF="30"/><SIZE X_OFF="60" Y_OFF="40"/></GUIRECT></ANIMATION_GOAL>
            <TOOLTIP NAME="tip" TEXT="hello" TOOLTIP_ID="2"/>
            <GUI_MOVER TYPE="CATMULL" DISTANCE="5"/>
            <GUI_MOVER DISTANCE="5"/>
        </WINDOW_PARAMS>
        <WINDOW NAME="B"><WINDOW_PARAMS><DRAWOPTIONS EBENE="2"/></WINDOW_PARAMS></WINDOW>
        <WINDOW NAME="A" TYPE="UNKNOWN_TYPE"/>
    </WINDOW>
    <WINDOW NAME="Back"><WINDOW_PARAMS><DRAWOPTIONS EBENE="1"/></WINDOW_PARAMS></WINDOW>
    <WINDOW/>
    </GUI>)");
    GUIWindow& main = window(L"Main");
    EXPECT_EQ(main.getUserId(), L"main-id");
    // Without USER_ID, the name serves as the user id.
    EXPECT_EQ(window(L"Back").getUserId(), L"Back");
    EXPECT_NE(dynamic_cast<GUIWindowDrawerColor*>(main.getDrawer()), nullptr);
    // Both goals named DEFAULT are kept, next to SMALL; a repeated name does not replace the
    // earlier entry.
    EXPECT_EQ(main.getGoals().size(), 3u);
    EXPECT_FLOAT_EQ(main.getStartGoal().rect.size.x_off, 300.0f);                  // the later DEFAULT
    EXPECT_FLOAT_EQ(main.getAnimationGoal(L"DEFAULT").rect.position.x_off, 1.0f);  // lookups find the first
    EXPECT_FLOAT_EQ(main.getScreenRect().getWidth(), 60.0f);                       // jumped to SMALL
    ASSERT_EQ(main.getTooltipParams().size(), 1u);
    EXPECT_EQ(main.getTooltipParams()[0]->getOwner(), &main);
    EXPECT_EQ(main.findTooltipParamById(2), main.getTooltipParams()[0]);
    ASSERT_EQ(main.getMovers().size(), 2u);
    EXPECT_NE(dynamic_cast<GUIWindowMoverCatmull*>(main.getMovers()[0]), nullptr);
    // A mover node without TYPE still produces a mover, just not the Catmull kind.
    EXPECT_EQ(dynamic_cast<GUIWindowMoverCatmull*>(main.getMovers()[1]), nullptr);

    // B comes first in the text but has EBENE 2. A has an unknown TYPE and is still created as a
    // window.
    ASSERT_EQ(main.children().size(), 2u);
    EXPECT_EQ(main.children()[0]->getName(), L"A");  // EBENE 0 before 2
    EXPECT_EQ(main.children()[0]->getParent(), &main);
    EXPECT_TRUE(guiQualityStencil());

    GUIWindowList top;
    gui().getTopLevelWindows(top);
    // Main, Back and the empty WINDOW node, which makes a window even without a name. Back was
    // read before that one but sorts behind it with EBENE 1.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top.back()->getName(), L"Back");  // sorted by EBENE, stable
}

// The start goal is held apart only once the current goal has gone another
// way; every path that moves the current goal must leave the start goal as
// it was read, and those that set both must set both.
TEST_F(DescriptionTest, TheStartGoalStaysWhereverTheCurrentGoalGoes) {
    // Widths tell the goals apart: 100 is the window's own rectangle and 300 is BIG. Only the
    // template names BIG as its goal on loading; Still and Blended begin at 100.
    load(
        LR"(<GUI><VORLAGEN>
        <WINDOW NAME="Tpl"><WINDOW_PARAMS ANIMATION_GOAL="BIG">
            <GUIRECT><POS_TL/><SIZE X_OFF="100" Y_OFF="50"/></GUIRECT>
            <ANIMATION_GOAL NAME="BIG" SPEED="4"><GUIRECT><POS_TL/><SIZE X_OFF="300" Y_OFF="40"/></GUIRECT></ANIMATION_GOAL>
        </WINDOW_PARAMS></WINDOW>
    </VORLAGEN>
    <WINDOW NAME="Still"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="100" Y_OFF="50"/></GUIRECT>
        <ANIMATION_GOAL NAME="BIG" SPEED="4"><GUIRECT><POS_TL/><SIZE X_OFF="300" Y_OFF="40"/></GUIRECT></ANIMATION_GOAL>
    </WINDOW_PARAMS></WINDOW>
    <WINDOW NAME="Blended"><WINDOW_PARAMS>
        <GUIRECT><POS_TL/><SIZE X_OFF="100" Y_OFF="50"/></GUIRECT>
        <ANIMATION_GOAL NAME="BIG" SPEED="4"><GUIRECT><POS_TL/><SIZE X_OFF="300" Y_OFF="40"/></GUIRECT></ANIMATION_GOAL>
    </WINDOW_PARAMS></WINDOW>
    <WINDOW NAME="Copied" VORLAGE_PRE="Tpl ALL"/>
    </GUI>)");
    // The pair is always start goal first, current goal second.
    const auto widths = [](GUIWindow& w) {
        return std::pair(w.getStartGoal().rect.size.x_off, w.getCurrentGoal().rect.size.x_off);
    };
    GUIWindow& still = window(L"Still");
    EXPECT_EQ(widths(still), std::pair(100.0f, 100.0f));
    // A template that jumped at its reading passes both on.
    EXPECT_EQ(widths(window(L"Copied")), std::pair(100.0f, 300.0f));

    still.setGoal(L"BIG");
    EXPECT_EQ(widths(still), std::pair(100.0f, 300.0f));
    // An unknown name stands for the start goal, for reading and writing.
    still.setGoal(L"none");
    EXPECT_EQ(widths(still), std::pair(100.0f, 100.0f));
    // The two goals are parted first, so that the write below shows which one it reaches: the
    // start goal becomes 150 and the current one stays at 300.
    still.setGoal(L"BIG");
    still.getAnimationGoal(L"none").rect.size.x_off = 150.0f;
    EXPECT_EQ(widths(still), std::pair(150.0f, 300.0f));

    // A blend moves the current goal step by step.
    GUIWindow& blended = window(L"Blended");
    EXPECT_EQ(widths(blended), std::pair(100.0f, 100.0f));
    blended.blendToGoal(L"BIG");
    // A short step must land strictly between 100 and 300, which shows that the blend neither
    // jumps nor stands still.
    blended.update(0.1);
    const auto [start, current] = widths(blended);
    EXPECT_FLOAT_EQ(start, 100.0f);
    EXPECT_GT(current, 100.0f);
    EXPECT_LT(current, 300.0f);
    // A step far longer than the blend must end exactly on 300, without overshooting.
    blended.update(10.0);
    EXPECT_EQ(widths(blended), std::pair(100.0f, 300.0f));

    // Both become the live state; a current goal moved by hand again parts.
    still.setGoal(L"BIG");
    still.resetGoals();
    EXPECT_EQ(widths(still), std::pair(300.0f, 300.0f));
    // Changes the live rectangle. resetInterpolatedGoal then takes the 20 into the current goal
    // alone, while resetGoals further down takes it into both.
    still.getRectParams().size.x_off = 20.0f;
    still.resetInterpolatedGoal();
    EXPECT_EQ(widths(still), std::pair(300.0f, 20.0f));
    still.resetGoals();
    EXPECT_EQ(widths(still), std::pair(20.0f, 20.0f));
    // Held by value, so setting the width to 70 does not alter the stored BIG goal. retargetBlend
    // makes it the current goal at once, with no update in between.
    GUIAnimationsGoal moved = still.getAnimationGoal(L"BIG");
    moved.rect.size.x_off = 70.0f;
    still.retargetBlend(moved);
    EXPECT_EQ(widths(still), std::pair(20.0f, 70.0f));
}

TEST_F(DescriptionTest, LoadingTwiceAddsCopiesAndFindsTheFirst) {
    const std::wstring text =
        LR"(<GUI><WINDOW NAME="Twice"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF="1"/></GUIRECT>
        </WINDOW_PARAMS></WINDOW></GUI>)";
    load(text);
    GUIWindow* first = gui().findWindow(L"Twice");
    load(text);
    GUIWindowList top;
    gui().getTopLevelWindows(top);
    EXPECT_EQ(top.size(), 2u);
    // Comparing pointers shows that the second load neither replaced the first window nor hid it
    // behind its copy.
    EXPECT_EQ(gui().findWindow(L"Twice"), first);
}

TEST_F(DescriptionTest, FactoryTakesRegisteredTypes) {
    // Adds nothing to GUIWindow; it exists so that dynamic_cast can tell which factory made a
    // window.
    struct Marked : GUIWindow {
        using GUIWindow::GUIWindow;
    };
    registerGUIWindowType(L"MARKED", [](XMLNode& node) -> GUIWindow* { return new Marked(node); });
    load(LR"(<GUI><WINDOW NAME="m" TYPE="MARKED"/><WINDOW NAME="p" TYPE="marked"/></GUI>)");
    // The factory for this local type is taken back right after the load. The windows already
    // exist, so the checks below are not affected.
    registerGUIWindowType(L"MARKED", nullptr);
    EXPECT_NE(dynamic_cast<Marked*>(&window(L"m")), nullptr);
    // Type names are case-sensitive: "marked" does not reach the factory, and p becomes an
    // ordinary window.
    EXPECT_EQ(dynamic_cast<Marked*>(&window(L"p")), nullptr);
}

TEST_F(DescriptionTest, TemplatesLookedUpInTemplateSubtreesAndUsableByLaterTemplates) {
    // MOUSE_MOVE travels in two steps: from Inner, which is nested inside another template, to
    // Second, and from there to W. Inner has to be read before Second refers to it.
    load(
        LR"(<GUI><VORLAGEN>
        <WINDOW NAME="Outer"><WINDOW NAME="Inner"><WINDOW_PARAMS><OPTIONS MOUSE_MOVE="1"/></WINDOW_PARAMS></WINDOW></WINDOW>
        <WINDOW NAME="Second" VORLAGE_PRE="Inner OPTIONS"/>
    </VORLAGEN>
    <WINDOW NAME="W" VORLAGE_PRE="Second OPTIONS"/></GUI>)");
    EXPECT_TRUE(window(L"W").getOptions().mouseMove);
    EXPECT_EQ(gui().findWindow(L"Inner"), nullptr);  // templates are not windows on screen
}

}  // namespace
