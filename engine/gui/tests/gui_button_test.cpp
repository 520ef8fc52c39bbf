/*
 * Exercises the button through GUI descriptions loaded as text by the shared caption fixture, then
 * looked up by name. The checks centre on the caption label the button owns: where the border
 * setting places it, that it cannot be taken away, that a clone gets a separate one, and which of
 * its settings a template passes on. Mouse input goes through the GUI system, so the hit test from
 * caption to button is covered too.
 */
#include "engine/gui/controls/gui_button.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/ref.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/tests/gui_caption_test_support.h"
#include "engine/gui/tests/gui_test_support.h"

namespace {

using namespace Orvo;
using captiontest::CaptionTest;

using ButtonTest = CaptionTest;

// A 200 x 100 button at (100, 100) with the given BUTTON_PARAMS content.
std::wstring buttonGui(const std::wstring& params) {
    // The params text is pasted in unescaped, so it must be well-formed markup. Extra is an
    // ordinary child that stands beside the fixed caption; the child counts and the detaching test
    // depend on it.
    return LR"(<GUI><WINDOW NAME="Ok" TYPE="BUTTON" USER_ID="okId"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="100" Y_OFF="100"/><SIZE X_OFF="200" Y_OFF="100"/></GUIRECT></WINDOW_PARAMS>
        <WINDOW NAME="Extra"/>
        <BUTTON_PARAMS>)" +
           params + LR"(</BUTTON_PARAMS></WINDOW></GUI>)";
}

TEST_F(ButtonTest, BorderFormsPlaceTheCaption) {
    struct Case {
        const wchar_t* randSize;
        GUIPosParam pos, size;
    };
    // Purely relative geometry; the offsets keep the defaults of GUIPosParam.
    auto rel = [](float x, float y) {
        GUIPosParam p;
        p.x_rel = x;
        p.y_rel = y;
        return p;
    };
    auto off = [](float x, float y, float xr, float yr) {
        GUIPosParam p;
        p.x_off = x;
        p.y_off = y;
        p.x_rel = xr;
        p.y_rel = yr;
        return p;
    };
    // Border values run left, top, right, bottom, and a missing side takes the value of its
    // opposite. For 0.1 0.2 0.3 the bottom is 0.2 like the top, so the caption is 1 - 0.1 - 0.3 =
    // 0.6 wide and 1 - 0.2 - 0.2 = 0.6 high. Pixel borders leave the relative size at 1 and take
    // both sides off as a negative offset: 4 and 2 give -8 and -4.
    const Case cases[] = {
        {L"", rel(0, 0), rel(1, 1)},
        {L"<RAND_SIZE REL=\"0.1\"/>", rel(0.1f, 0.1f), rel(0.8f, 0.8f)},
        {L"<RAND_SIZE REL=\"0.1 0.2 0.3\"/>", rel(0.1f, 0.2f), rel(0.6f, 0.6f)},
        {L"<RAND_SIZE REL=\"0.1 0.2 0.3 0.4\"/>", rel(0.1f, 0.2f), rel(0.6f, 0.4f)},
        {L"<RAND_SIZE OFF=\"4 2\"/>", off(4, 2, 0, 0), off(-8, -4, 1, 1)},
        {L"<RAND_SIZE REL=\"\"/>", rel(0, 0), rel(1, 1)},
    };
    for (const Case& c : cases) {
        load(buttonGui(c.randSize));
        auto* button = find<GUIButton>(L"Ok");
        ASSERT_NE(button, nullptr);
        const GUIRectParams& r = button->getLabel()->getRectParams();
        EXPECT_EQ(r.position.x_off, c.pos.x_off) << guitest::narrow(c.randSize);
        EXPECT_EQ(r.position.y_off, c.pos.y_off) << guitest::narrow(c.randSize);
        EXPECT_FLOAT_EQ(r.position.x_rel, c.pos.x_rel) << guitest::narrow(c.randSize);
        EXPECT_FLOAT_EQ(r.position.y_rel, c.pos.y_rel) << guitest::narrow(c.randSize);
        EXPECT_EQ(r.size.x_off, c.size.x_off) << guitest::narrow(c.randSize);
        EXPECT_EQ(r.size.y_off, c.size.y_off) << guitest::narrow(c.randSize);
        EXPECT_FLOAT_EQ(r.size.x_rel, c.size.x_rel) << guitest::narrow(c.randSize);
        EXPECT_FLOAT_EQ(r.size.y_rel, c.size.y_rel) << guitest::narrow(c.randSize);
        // The cases all name their window Ok, so each starts from a fresh system. The button
        // pointer and r belong to the old one and must not be used past this call.
        GUISystem::resetForTests();
    }
}

TEST_F(ButtonTest, CaptionIsAFixedPartAndLeftoverChildrenAreDetached) {
    load(buttonGui(LR"(<LABEL_PARAMS TEXT="Ok"/>)"));
    auto* button = find<GUIButton>(L"Ok");
    ASSERT_NE(button, nullptr);
    GUILabel* label = button->getLabel();
    EXPECT_EQ(label->getName(), L"Ok_LABEL");
    EXPECT_EQ(label->getUserId(), L"okId");
    EXPECT_EQ(label->getText(), L"Ok");
    ASSERT_EQ(button->children().size(), 2u);  // the described child, then the caption

    Ref<GUIWindow> stranger = guitest::makeWindow(L"Stranger");
    // A refused child must be left untouched: its parent stays null, and the test's own reference
    // still governs its life.
    EXPECT_FALSE(button->addChild(stranger.get()));
    EXPECT_EQ(stranger->getParent(), nullptr);
    EXPECT_FALSE(button->removeChild(label));

    // The described child survives the clearing only when someone holds it;
    // then it must no longer point at the button.
    Ref<GUIWindow> extra(button->findWindow(L"Extra"));
    ASSERT_TRUE(extra);
    button->removeAllChildren();
    ASSERT_EQ(button->children().size(), 1u);
    EXPECT_EQ(button->children()[0], label);
    EXPECT_EQ(label->getParent(), button);
    EXPECT_EQ(extra->getParent(), nullptr);

    button->setUserId(L"renamed");
    EXPECT_EQ(label->getUserId(), L"renamed");
}

TEST_F(ButtonTest, CloneHasItsOwnCaption) {
    load(buttonGui(LR"(<LABEL_PARAMS TEXT="Ok" FONT_STYLENAME="Gold"/>)"));
    auto* button = find<GUIButton>(L"Ok");
    ASSERT_NE(button, nullptr);
    // The clone arrives with a reference the caller owns, so it is adopted rather than counted
    // again.
    auto copy = Ref<GUIWindow>::adopt(button->clone());
    auto* clone = dynamic_cast<GUIButton*>(copy.get());
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->getLabel(), button->getLabel());
    EXPECT_EQ(clone->getLabel()->getParent(), clone);
    EXPECT_EQ(clone->getLabel()->getText(), L"Ok");
    EXPECT_EQ(clone->getLabel()->getFontStyleName(1), L"Gold");
    EXPECT_EQ(clone->getLabel()->getUserId(), L"okId");
    clone->getLabel()->setText(L"Cancel");
    EXPECT_EQ(button->getLabel()->getText(), L"Ok");
    // The original holds two children, Extra and the caption, while the copy holds its caption
    // alone.
    EXPECT_EQ(clone->children().size(), 1u);  // the window copy takes no children
}

TEST_F(ButtonTest, PressAndHoverOnTheCaptionReachTheButton) {
    load(buttonGui(LR"(<RAND_SIZE OFF="10"/>)"));
    auto* button = find<GUIButton>(L"Ok");
    ASSERT_NE(button, nullptr);
    guitest::Recorder recorder;
    recorder.watch(*button);
    // The button spans 100 to 300 by 100 to 200, so this point is its centre. The move comes first
    // to set the hover state, and press and release at the same point then make a click.
    MouseState at = guitest::mouseAt(200, 150);  // on the caption
    gui().mouseMove(at, 0);
    EXPECT_TRUE(button->getInputState().hovered);
    gui().mouseDown(at, 0);
    gui().mouseUp(at, 0);
    EXPECT_TRUE(captiontest::hasEvent(recorder.events, "leftPressed Ok"));
    EXPECT_TRUE(captiontest::hasEvent(recorder.events, "leftClicked Ok"));
}

TEST_F(ButtonTest, TemplateHandsItsCaptionOnByMask) {
    // The words after the template's name select what is taken over. Texts asks for the text alone
    // and keeps its own style and flags; Looks asks for the style and the flags and keeps an empty
    // text.
    load(
        LR"(<GUI><VORLAGEN><WINDOW NAME="Tpl" TYPE="BUTTON">
            <BUTTON_PARAMS><LABEL_PARAMS TEXT="From template" FONT_STYLENAME="Gold" FLAGS="RIGHT"/></BUTTON_PARAMS>
        </WINDOW></VORLAGEN>
        <WINDOW NAME="Texts" TYPE="BUTTON" VORLAGE_PRE="Tpl TEXTIDS"/>
        <WINDOW NAME="Looks" TYPE="BUTTON" VORLAGE_PRE="Tpl FONTSTYLES OPTIONS"/></GUI>)");
    auto* texts = find<GUIButton>(L"Texts");
    auto* looks = find<GUIButton>(L"Looks");
    ASSERT_TRUE(texts && looks);
    EXPECT_EQ(texts->getLabel()->getText(), L"From template");
    EXPECT_EQ(texts->getLabel()->getFontStyleName(0), L"default");
    // 21 is the value a caption has when the template's options are not taken over; RIGHT replaces
    // it with 2 in the other button.
    EXPECT_EQ(texts->getLabel()->getFormatFlags(), 21u);
    EXPECT_EQ(looks->getLabel()->getText(), L"");
    EXPECT_EQ(looks->getLabel()->getFontStyleName(1), L"Gold");
    EXPECT_EQ(looks->getLabel()->getFormatFlags(), 2u);
}

}  // namespace
