/*
 * Builds labels from small inline descriptions or at fixed positions and checks the state they
 * keep and the text draws they issue. The fixture collects those draws in a shared list with
 * string, rectangle, flags and style, so the drawing tests call drawSelf and compare the list
 * instead of reading pixels. Fonts and styles are registered by name, before or after the label
 * that uses them, because a label must cope with both orders. Styles are told apart by the numbers
 * in their foreground colour.
 */
#include "engine/gui/controls/gui_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/gui/tests/gui_caption_test_support.h"
#include "engine/gui/tests/gui_test_support.h"
#include "testing/config_test_helpers.h"

namespace {

using namespace Orvo;
using captiontest::CaptionTest;
using captiontest::labelAt;

// The argument continues the opening LABEL_PARAMS tag, so it has to contain the closing bracket of
// that tag and may go on with child nodes. A bare bracket gives an element without attributes.
Ref<GUILabel> labelFrom(const std::wstring& params) {
    XMLNode node = orvotest::parse(L"<WINDOW NAME=\"L\"><LABEL_PARAMS " + params + L"</LABEL_PARAMS></WINDOW>");
    return Ref<GUILabel>::adopt(new GUILabel(node));
}

using LabelTest = CaptionTest;

TEST_F(LabelTest, FlagWordsGiveTheDrawTextBits) {
    struct Case {
        const wchar_t* params;
        uint32_t flags;
    };
    // The bits add up: CENTER 1, VCENTER 4 and WORDBREAK 16 make 21, which is also the result when
    // FLAGS is absent. RIGHT 2, BOTTOM 8 and NOCLIP 0x100 make 0x10A, while LEFT and TOP add
    // nothing. Words are case sensitive, and a FLAGS attribute with no known word gives 0 and not
    // the default. In the last row RIGHT's 2 is gone, leaving 0x108.
    const Case cases[] = {
        {L">", 21},
        {L"FLAGS=\"LEFT TOP\">", 0},
        {L"FLAGS=\"CENTER VCENTER WORDBREAK\">", 21},
        {L"FLAGS=\"RIGHT BOTTOM NOCLIP\">", 0x10A},
        {L"FLAGS=\"center SHOUT\">", 0},
        // The child node replaces the attribute's result.
        {L"FLAGS=\"RIGHT\"><FLAGS>\"|BOTTOM|\" \"|NOCLIP|\"</FLAGS>", 0x108},
    };
    for (const Case& c : cases) {
        Ref<GUILabel> label = labelFrom(c.params);
        EXPECT_EQ(label->getFormatFlags(), c.flags) << guitest::narrow(c.params);
    }
}

TEST_F(LabelTest, StyleNamesAndTextModeFromParams) {
    // Index 0 is the normal style, 1 the marked and 2 the disabled one. FONT_STYLENAME alone fills
    // all three, and FONT_STYLENAME_MARK then replaces index 1 only.
    Ref<GUILabel> one = labelFrom(L"FONT_STYLENAME=\"Gold\">");
    EXPECT_EQ(one->getFontStyleName(0), L"Gold");
    EXPECT_EQ(one->getFontStyleName(1), L"Gold");
    EXPECT_EQ(one->getFontStyleName(2), L"Gold");
    Ref<GUILabel> two = labelFrom(L"FONT_STYLENAME=\"Gold\" FONT_STYLENAME_MARK=\"Red\">");
    EXPECT_EQ(two->getFontStyleName(0), L"Gold");
    EXPECT_EQ(two->getFontStyleName(1), L"Red");
    EXPECT_EQ(two->getFontStyleName(2), L"Gold");

    // When both attributes are present the id wins. Afterwards the last setter called decides the
    // mode.
    Ref<GUILabel> both = labelFrom(L"TEXT=\"literal\" TEXT_ID=\"SOME_ID\">");
    EXPECT_TRUE(both->isTextIdMode());
    EXPECT_EQ(both->getTextId(), L"SOME_ID");
    both->setText(L"plain");
    EXPECT_FALSE(both->isTextIdMode());
    EXPECT_EQ(both->getText(), L"plain");
    EXPECT_TRUE(both->showsText(L"plain"));
    EXPECT_FALSE(both->showsText(L"SOME_ID"));
    both->setTextId(L"OTHER");
    EXPECT_TRUE(both->isTextIdMode());
    // Without loaded texts an id shows nothing, not the id itself.
    EXPECT_EQ(both->getText(), L"");
    // showsText compares with the string getText returns, which is empty here, and not with the
    // stored id or the earlier literal.
    EXPECT_TRUE(both->showsText(L""));
    EXPECT_FALSE(both->showsText(L"OTHER"));
    EXPECT_FALSE(both->showsText(L"plain"));

    EXPECT_TRUE(labelAt(0, 0, 1, 1)->getOptions().activateParent);
    EXPECT_FALSE(labelFrom(L"ACTIVATE_PARENT=\"0\">")->getOptions().activateParent);
}

// Listeners get one signal per call, not per change: two equal setText calls and one setTextId
// make three.
TEST_F(LabelTest, SetTextEmitsEvenWhenUnchanged) {
    struct Counter : sigslot::has_slots<> {
        int count = 0;
        void on(GUILabel&) { ++count; }
    } counter;
    Ref<GUILabel> label = labelAt(0, 0, 100, 20);
    label->textChanged.connect(&counter, &Counter::on);
    label->setText(L"same");
    label->setText(L"same");
    label->setTextId(L"ID");
    EXPECT_EQ(counter.count, 3);
}

// A cursor inside the text is inserted into the drawn string, giving one draw. At or past the end,
// 0xFFFFFFFF included, the text is drawn alone and the cursor follows as a second draw: abc starts
// at 10 and is 3 x 10 wide, so the cursor starts at 40.
TEST_F(LabelTest, CursorPlacement) {
    addFont(L"default");
    struct Case {
        const wchar_t* text;
        uint32_t pos;
        std::vector<std::wstring> drawn;
        int32_t cursorLeft;  // of the separate cursor draw, -1 when none
    };
    // Window at (10, 20), 200 x 40; the fixed font measures 10 per character.
    const Case cases[] = {
        {L"abc", 0, {L"|abc"}, -1},
        {L"abc", 1, {L"a|bc"}, -1},
        {L"abc", 3, {L"abc", L"|"}, 40},
        {L"abc", 0xFFFFFFFFu, {L"abc", L"|"}, 40},
        {L"", 0, {L"|"}, 10},
    };
    for (const Case& c : cases) {
        // The list belongs to the fixture, so draws of the previous case would otherwise be
        // counted again.
        draws.clear();
        Ref<GUILabel> label = labelAt(10, 20, 200, 40);
        label->setText(c.text);
        label->setCursorChar(L'|');
        label->setCursorPos(c.pos);
        label->setCursorVisible(true);
        label->drawSelf();
        std::vector<std::wstring> drawn;
        for (const auto& d : draws) drawn.push_back(d.text);
        EXPECT_EQ(drawn, c.drawn) << guitest::narrow(c.text) << " at " << c.pos;
        // The comparison above is not fatal, so the list can still be empty here, and back() on an
        // empty vector is undefined.
        if (c.cursorLeft >= 0 && !draws.empty()) {
            const captiontest::TextDraw& cursor = draws.back();
            EXPECT_EQ(cursor.rect.left, c.cursorLeft);
            if (draws.size() == 2) {
                // Beside the measured text, on its bottom line, unclipped.
                EXPECT_EQ(cursor.rect.right, c.cursorLeft + 10);
                // One line of the fixed font is 20 high, so the cursor's rectangle ends at 40 and
                // not at the window's bottom, 60.
                EXPECT_EQ(cursor.rect.top, 20);
                EXPECT_EQ(cursor.rect.bottom, 40);
                EXPECT_EQ(cursor.flags, 21u | 0x100u);
            } else {
                // For empty text the cursor is the only draw and keeps the label's own flags,
                // without the no-clip bit.
                EXPECT_EQ(cursor.flags, 21u);
            }
        }
    }
    // The cursor never becomes part of the text.
    Ref<GUILabel> label = labelAt(0, 0, 10, 10);
    label->setText(L"abc");
    label->setCursorPos(1);
    label->setCursorVisible(true);
    EXPECT_EQ(label->getText(), L"abc");
}

// Without its font the label reports the window rectangle: right is 10 + 200, bottom 20 + 40. Once
// the font exists the same label measures five characters of 10, so right becomes 60, and one line
// of 20, so bottom becomes 40. The draw still receives the whole window rectangle, because the
// format flags place the text inside it.
TEST_F(LabelTest, UnknownFontDrawsNoTextAndMeasuresTheWindowUntilRegistered) {
    Ref<GUILabel> label = labelAt(10, 20, 200, 40);
    label->setText(L"hello");
    label->drawSelf();
    EXPECT_TRUE(draws.empty());
    platform::gfx::Rect r;
    label->getTextRect(r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 210);
    EXPECT_EQ(r.bottom, 60);

    addFont(L"default");
    label->getTextRect(r);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 40);
    label->drawSelf();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].text, L"hello");
    EXPECT_EQ(draws[0].rect.left, 10);
    EXPECT_EQ(draws[0].rect.bottom, 60);
}

TEST_F(LabelTest, StyleFollowsTheParentsHoverAndAnyDisabledAncestor) {
    addFont(L"default");
    addStyle(L"Normal", 0.0f);
    addStyle(L"Mark", 1.0f);
    addStyle(L"Off", 0.5f);
    auto button = Ref<GUIButton>::adopt(new GUIButton(std::wstring(L"B")));
    GUILabel& label = *button->getLabel();
    label.setFontStyle(L"Normal", 0);
    label.setFontStyle(L"Mark", 1);
    label.setFontStyle(L"Off", 2);
    // Only indices 0 to 2 hold styles; 3 is ignored and must not overwrite a valid entry.
    label.setFontStyle(L"Ignored", 3);
    EXPECT_EQ(label.getFontStyleName(0), L"Normal");

    // The result lies a quarter of the way from Normal's 0.0 to Mark's 1.0, taken from the button
    // because activateParent is on. With it off, the label's own blend of 1.0 gives Mark in full.
    button->getInputState().hoverBlend = 0.25;
    label.getInputState().hoverBlend = 1.0;  // its own blend is not the one used
    EXPECT_FLOAT_EQ(label.selectFontStyle().foreground[0], 0.25f);

    label.getOptions().activateParent = false;
    EXPECT_FLOAT_EQ(label.selectFontStyle().foreground[0], 1.0f);

    auto root = Ref<GUIWindow>::adopt(new GUIWindow(std::wstring(L"Root")));
    root->addChild(button.get());
    // The disabled window is two levels up, yet the label takes the Off style with its 0.5,
    // whatever the hover blend says.
    root->getOptions().enabled = false;
    EXPECT_FLOAT_EQ(label.selectFontStyle().foreground[0], 0.5f);
    // Unlinks the button while both windows are alive; the test's own Ref still holds it.
    root->removeAllChildren();
}

TEST_F(LabelTest, MissingStyleIsLookedUpAgainWhenDrawing) {
    addFont(L"default");
    Ref<GUILabel> label = labelAt(0, 0, 100, 20);
    // The name is set before the style is registered, so drawSelf has to resolve it again instead
    // of keeping the failed lookup.
    label->setFontStyle(L"Late", 0);
    label->setText(L"x");
    addStyle(L"Late", 0.0f, 0.0f, 1.0f);
    label->drawSelf();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].style.foreground[0], 0.0f);
    EXPECT_FLOAT_EQ(draws[0].style.foreground[2], 1.0f);
}

TEST_F(LabelTest, DrawerColourAndAlphaTintTheStyle) {
    addFont(L"default");
    XMLNode node = orvotest::parse(
        L"<WINDOW NAME=\"L\"><WINDOW_PARAMS><DRAWOPTIONS ALPHA=\"0.5\"/></WINDOW_PARAMS>"
        L"<LABEL_PARAMS TEXT=\"x\"><DRAWER COLOR=\"80FF0000\"/></LABEL_PARAMS></WINDOW>");
    auto label = Ref<GUILabel>::adopt(new GUILabel(node));
    platform::math::Color tint;
    ASSERT_NE(label->getDrawer(), nullptr);
    label->getDrawer()->getColor(tint);
    label->drawSelf();
    ASSERT_EQ(draws.size(), 1u);
    const FontStyle& s = draws[0].style;
    EXPECT_FLOAT_EQ(s.foreground[0], 1.0f);
    EXPECT_FLOAT_EQ(s.foreground[1], 0.0f);
    // The drawer's alpha and the window's ALPHA multiply. With 0x80 read as 128/255 that is about
    // 0.502 x 0.5 = 0.251; taking tint.a from the drawer keeps the check independent of that
    // conversion.
    EXPECT_FLOAT_EQ(s.foreground[3], tint.a * 0.5f);
}

TEST_F(LabelTest, CloneKeepsTextFontAndTakesItsOwnFontReference) {
    addFont(L"default");
    Ref<GUILabel> label = labelFrom(L"TEXT=\"abc\" FLAGS=\"RIGHT\">");
    Font* font = label->getFont();
    ASSERT_NE(font, nullptr);
    const int32_t before = font->getRefCount();
    {
        // The clone lives only inside this block. Its font reference raises the count by one, and
        // the count must be back at its old value once the block ends.
        Ref<GUIWindow> copy = Ref<GUIWindow>::adopt(label->clone());
        auto* clone = dynamic_cast<GUILabel*>(copy.get());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->getText(), L"abc");
        EXPECT_EQ(clone->getFormatFlags(), 2u);
        EXPECT_EQ(font->getRefCount(), before + 1);
    }
    EXPECT_EQ(font->getRefCount(), before);
}

TEST_F(LabelTest, DescriptionTypeBuildsALabel) {
    addFont(L"default");
    load(LR"(<GUI><WINDOW NAME="Title" TYPE="LABEL"><LABEL_PARAMS TEXT="Hi" FLAGS="LEFT"/></WINDOW></GUI>)");
    auto* label = find<GUILabel>(L"Title");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), L"Hi");
    // LEFT gives 0 where an unread LABEL_PARAMS would leave the default 21, so this also shows
    // that the attributes were applied.
    EXPECT_EQ(label->getFormatFlags(), 0u);
}

}  // namespace
