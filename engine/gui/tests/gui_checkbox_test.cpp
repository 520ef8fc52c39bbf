/*
 * Covers the check box button and the check box built from such a button and a label. Some tests
 * construct buttons directly to check clicks, fading and peer lifetime; others load descriptions,
 * because group names turn into peer pointers during loading. State changes are observed through
 * the checkedChanged signal, which CheckLog turns into a list, and drawing through a sprite that
 * notes each texture's name and alpha.
 */
#include "engine/gui/controls/gui_checkbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/gui/tests/gui_caption_test_support.h"
#include "engine/gui/tests/gui_test_support.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "testing/recording_sprite.h"

namespace {

using namespace Orvo;
using captiontest::CaptionTest;

using CheckboxTest = CaptionTest;

// Writes one entry per signal, the name followed by + or - for the state at that moment, so a test
// can compare order as well as count. As a slot holder it disconnects itself when it is destroyed.
struct CheckLog : sigslot::has_slots<> {
    std::vector<std::wstring> changes;
    void watch(GUICheckboxButton& b) { b.checkedChanged.connect(this, &CheckLog::on); }
    void on(GUICheckboxButton& b) { changes.push_back(b.getName() + (b.isChecked() ? L"+" : L"-")); }
};

// The params text starts inside the opening tag and must close it itself: attributes first, then
// the > sign, then any child nodes. A box without settings therefore passes just the sign.
std::wstring boxNode(const std::wstring& name, const std::wstring& params) {
    return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"CHECKBOX_BUTTON\"><CHECKBOX_BUTTON_PARAMS " + params +
           L"</CHECKBOX_BUTTON_PARAMS></WINDOW>";
}

// Begins with the sign that closes the tag, so attributes can be put in front of it. Each name is
// wrapped in bars and quotes, the form the group list is read in.
std::wstring group(const std::wstring& a, const std::wstring& b) {
    return L"><GROUP_NAMES>\"|" + a + L"|\" \"|" + b + L"|\"</GROUP_NAMES>";
}

TEST_F(CheckboxTest, OneWayClicks) {
    struct Case {
        int oneWay;
        bool before;
        bool after;
        bool emitted;
    };
    // Setting 0 toggles, 1 lets a click check but not uncheck, and -1 lets it uncheck but not
    // check. A click that changes nothing must stay silent, so the signal is expected exactly
    // where before and after differ.
    const Case cases[] = {
        {0, false, true, true}, {0, true, false, true},    {1, true, true, false},
        {1, false, true, true}, {-1, false, false, false}, {-1, true, false, true},
    };
    for (const Case& c : cases) {
        auto box = Ref<GUICheckboxButton>::adopt(new GUICheckboxButton(std::wstring(L"B")));
        box->setOneWayClick(c.oneWay);
        // Set before the log is connected, so that preparing the case is not counted as a change.
        box->setChecked(c.before);
        CheckLog log;
        log.watch(*box);
        MouseState state;
        box->leftButtonDown(state);
        EXPECT_EQ(box->isChecked(), c.after) << c.oneWay << " " << c.before;
        EXPECT_EQ(log.changes.size(), c.emitted ? 1u : 0u) << c.oneWay << " " << c.before;
    }
}

TEST_F(CheckboxTest, RadioGroupUnchecksTheOthersInOrder) {
    // Groups resolve when their top-level window is done loading.
    load(L"<GUI><WINDOW NAME=\"Page\">" + boxNode(L"A", L"ENABLED=\"1\"" + group(L"B", L"C")) +
         boxNode(L"B", group(L"A", L"C")) + boxNode(L"C", group(L"A", L"Nobody")) + L"</WINDOW></GUI>");
    auto* a = find<GUICheckboxButton>(L"A");
    auto* b = find<GUICheckboxButton>(L"B");
    auto* c = find<GUICheckboxButton>(L"C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(c->getGroupPeers().size(), 1u);  // an unknown name adds no peer
    CheckLog log;
    for (auto* w : {a, b, c}) log.watch(*w);
    b->setChecked(true);
    // The clicked box reports first, then the peer it turned off. C was unchecked already and
    // therefore sends nothing.
    EXPECT_EQ(log.changes, (std::vector<std::wstring>{L"B+", L"A-"}));
    EXPECT_FALSE(a->isChecked());
    EXPECT_FALSE(c->isChecked());

    // A name added later is kept but not resolved.
    a->addGroupName(L"C");
    // B and C came from the description; the second C is stored as well, since names are not
    // checked for duplicates.
    EXPECT_EQ(a->getGroupNames().size(), 3u);
    EXPECT_EQ(a->getGroupPeers().size(), 2u);
}

TEST_F(CheckboxTest, OneWayGroupAndPeerDestruction) {
    load(L"<GUI><WINDOW NAME=\"P\">" + boxNode(L"A", group(L"B", L"B")) + boxNode(L"B", L">") + L"</WINDOW></GUI>");
    // These references keep both buttons alive after the page lets go of its children.
    Ref<GUICheckboxButton> a(find<GUICheckboxButton>(L"A"));
    Ref<GUICheckboxButton> b(find<GUICheckboxButton>(L"B"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getGroupPeers().size(), 1u);  // listed once however often named
    b->setChecked(true);
    a->setChecked(true);
    EXPECT_FALSE(b->isChecked());
    // B names no group, so the relation runs one way: checking A clears B, but checking B leaves A
    // checked.
    b->setChecked(true);
    EXPECT_TRUE(a->isChecked());

    // B leaves the tree and dies while A lists it: A must forget it.
    a->setChecked(false);
    find<GUIWindow>(L"P")->removeAllChildren();
    // Assigning an empty reference gives up the last one and destroys B.
    b = Ref<GUICheckboxButton>();
    EXPECT_TRUE(a->getGroupPeers().empty());
    a->setChecked(true);  // would touch freed memory if B were still listed
    EXPECT_TRUE(a->isChecked());
}

TEST_F(CheckboxTest, DestroyedButtonLeavesThePeersItListsWithoutDangling) {
    auto a = Ref<GUICheckboxButton>::adopt(new GUICheckboxButton(std::wstring(L"A")));
    auto b = Ref<GUICheckboxButton>::adopt(new GUICheckboxButton(std::wstring(L"B")));
    // Each lists the other, so B's destruction has to deal with both directions: B's own list and
    // its entry in A's. Peers are not counted references, or this pair would keep itself alive.
    a->addGroupPeer(b.get());
    b->addGroupPeer(a.get());
    // A null peer must be ignored, or B would stumble over it when it is destroyed.
    b->addGroupPeer(nullptr);
    b = Ref<GUICheckboxButton>();
    EXPECT_TRUE(a->getGroupPeers().empty());
    a->setChecked(true);
    EXPECT_TRUE(a->isChecked());
}

TEST_F(CheckboxTest, CheckTimeFollowsTheStateWithinItsBounds) {
    load(L"<GUI>" + boxNode(L"A", L"ENABLED=\"1\" ENABLE_TIMER=\"2\">") + L"</GUI>");
    auto* a = find<GUICheckboxButton>(L"A");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isChecked());
    EXPECT_DOUBLE_EQ(a->getCheckTime(), 0.0);  // fades in from the unchecked look
    // The time moves by the seconds passed and is held between 0 and the timer: 0.5 stays 0.5,
    // five more seconds stop at 2, and unchecked it runs back and stops at 0.
    a->update(0.5);
    EXPECT_DOUBLE_EQ(a->getCheckTime(), 0.5);
    a->update(5.0);
    EXPECT_DOUBLE_EQ(a->getCheckTime(), 2.0);
    a->setChecked(false);
    a->update(5.0);
    EXPECT_DOUBLE_EQ(a->getCheckTime(), 0.0);
}

// Records the alpha of each texture drawn.
class CheckboxSprite : public orvo::testing::RecordingSprite {
public:
    bool drawTexture(Texture2D* texture, const platform::gfx::Rect*, const SpriteDrawParams*, uint32_t, uint32_t,
                     const uint32_t* color) override {
        // Colours are packed with alpha in the top byte, so the shift leaves 0 to 255. The pointer
        // is read unconditionally, so a draw without a colour would fail here.
        drawn.push_back(guitest::narrow(texture->getName()) + " " + std::to_string(*color >> 24));
        return true;
    }
    std::vector<std::string> drawn;
};

TEST_F(CheckboxTest, CrossFadeDrawsCheckedAndUncheckedImagesByTheTimer) {
    CheckboxSprite sprite;
    // A global pointer to a local object; it has to be cleared at the end of the test, before the
    // sprite goes out of scope.
    setGUISprite(&sprite);
    auto box = Ref<GUICheckboxButton>::adopt(new GUICheckboxButton(std::wstring(L"B")));
    box->setDrawEnabledFull(false);
    box->setEnableTimer(2.0);
    box->update(5.0);  // fully unchecked
    GUIDrawOptions& d = box->getDrawOptions();
    // Pairs an image slot, given as a pointer to member, with a texture name. Spelling out the
    // first pair fixes the element type for the rest, and the names decay to pointers, so their
    // differing lengths do not matter.
    for (auto [slot, name] : {std::pair{&GUIDrawOptions::texPress, L"press"},
                              {&GUIDrawOptions::texNormal, L"normal"},
                              {&GUIDrawOptions::texMark, L"mark"}}) {
        auto t = Ref<Texture2D>::adopt(new Texture2D());
        t->setName(name);
        d.*slot = t;
    }
    box->setChecked(true);
    // One second of a two second timer puts the fade at one half.
    box->update(1.0);
    // The hover image is scaled by this as well: 255 x 0.5 x 0.5 = 63.75, logged as 64, just as
    // 127.5 is logged as 128.
    box->getInputState().hoverBlend = 0.5;
    box->drawSelf();
    // Half way: checked and unchecked at half alpha (128 of 255), the
    // unchecked hover image at half of that again.
    EXPECT_EQ(sprite.drawn, (std::vector<std::string>{"press 128", "normal 128", "mark 64"}));

    sprite.drawn.clear();
    box->setDrawEnabledFull(true);
    box->setEnableTimer(0.0);  // no fade at all: no division by zero
    box->update(0.0);
    box->drawSelf();
    // Images with alpha 0 are still handed to the sprite, so the list keeps three entries.
    EXPECT_EQ(sprite.drawn, (std::vector<std::string>{"press 255", "normal 0", "mark 0"}));
    setGUISprite(nullptr);
}

// A 200 x 40 check box at (0, 0) with the given CHECKBOX_PARAMS content.
std::wstring checkboxGui(const std::wstring& params) {
    // As with boxNode, the params text must close the opening tag itself after its attributes.
    return LR"(<GUI><WINDOW NAME="Opt" TYPE="CHECKBOX" USER_ID="optId"><WINDOW_PARAMS>
        <GUIRECT><POS_TL X_OFF="0"/><SIZE X_OFF="200" Y_OFF="40"/></GUIRECT></WINDOW_PARAMS>
        <CHECKBOX_PARAMS )" +
           params + LR"(</CHECKBOX_PARAMS></WINDOW></GUI>)";
}

TEST_F(CheckboxTest, BoxAndCaptionGeometry) {
    load(
        checkboxGui(LR"(CHECKBOX_LOC="RIGHT" CHECKBOX_SIZE="0.2">
        <CHECKBOX_BUTTON_PARAMS><CHECKBOX_SIZE OFF="10"/></CHECKBOX_BUTTON_PARAMS><LABEL_PARAMS TEXT="Sound"/>)"));
    auto* box = find<GUICheckbox>(L"Opt");
    ASSERT_NE(box, nullptr);
    const GUIRectParams& b = box->getButton()->getRectParams();
    // On the 200 pixel wide window the box takes 0.2 x 200 + 10 = 50 pixels and starts at 0.8 x
    // 200 - 10 = 150. The caption gets the 150 pixels to the left of it, so the two meet without a
    // gap.
    EXPECT_FLOAT_EQ(b.position.x_rel, 0.8f);
    EXPECT_FLOAT_EQ(b.position.x_off, -10.0f);
    EXPECT_FLOAT_EQ(b.size.x_rel, 0.2f);
    EXPECT_FLOAT_EQ(b.size.x_off, 10.0f);
    EXPECT_FLOAT_EQ(b.size.y_rel, 1.0f);
    const GUIRectParams& l = box->getLabel()->getRectParams();
    EXPECT_FLOAT_EQ(l.position.x_rel, 0.0f);
    EXPECT_FLOAT_EQ(l.position.x_off, 0.0f);
    EXPECT_FLOAT_EQ(l.size.x_rel, 0.8f);
    EXPECT_FLOAT_EQ(l.size.x_off, -10.0f);
    EXPECT_EQ(box->getLabel()->getText(), L"Sound");
    // The second layout reuses the name Opt, so the first system is dropped; b and l refer into it
    // and are not used again.
    GUISystem::resetForTests();

    load(
        checkboxGui(LR"(CHECKBOX_LOC="TOP"><CHECKBOX_BUTTON_PARAMS><CHECKBOX_SIZE REL="1 4"/></CHECKBOX_BUTTON_PARAMS>
        <LABEL_PARAMS/>)"));
    box = find<GUICheckbox>(L"Opt");
    ASSERT_NE(box, nullptr);
    // With the box on top the split is vertical: of 40 pixels the box gets the upper 10 and the
    // caption the 30 below, both over the full width of the window.
    EXPECT_FLOAT_EQ(box->getButton()->getRectParams().size.y_rel, 0.25f);
    EXPECT_FLOAT_EQ(box->getButton()->getRectParams().size.x_rel, 1.0f);
    EXPECT_FLOAT_EQ(box->getLabel()->getRectParams().position.y_rel, 0.25f);
    EXPECT_FLOAT_EQ(box->getLabel()->getRectParams().size.y_rel, 0.75f);
}

TEST_F(CheckboxTest, PressOnTheCaptionTogglesTheBox) {
    load(checkboxGui(LR"(><CHECKBOX_BUTTON_PARAMS/><LABEL_PARAMS TEXT="Music"/>)"));
    auto* box = find<GUICheckbox>(L"Opt");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getButton()->getName(), L"Opt_BUTTON");
    EXPECT_EQ(box->getButton()->getUserId(), L"optId");
    EXPECT_EQ(box->getLabel()->getUserId(), L"optId");
    // Right of the box, which sits at the left when no location is given.
    MouseState atCaption = guitest::mouseAt(150, 20);
    gui().mouseMove(atCaption, 0);
    gui().mouseDown(atCaption, 0);
    gui().mouseUp(atCaption, 0);
    EXPECT_TRUE(box->getButton()->isChecked());
    MouseState atBox = guitest::mouseAt(10, 20);
    // No move precedes this press, so it must find its target from the position it carries.
    gui().mouseDown(atBox, 0);
    gui().mouseUp(atBox, 0);
    EXPECT_FALSE(box->getButton()->isChecked());
}

TEST_F(CheckboxTest, PartsAreFixedAndClonesOwnTheirs) {
    // The substr drops the five characters of the second <GUI> tag, so both windows share one root
    // and the closing tag comes from checkboxGui. Other stands first so that it exists when the
    // group of Opt is resolved.
    load(L"<GUI>" + boxNode(L"Other", L">") +
         checkboxGui(LR"(><CHECKBOX_BUTTON_PARAMS ENABLED="1"><GROUP_NAMES>"|Other|"</GROUP_NAMES>
            </CHECKBOX_BUTTON_PARAMS><LABEL_PARAMS TEXT="Music"/>)")
             .substr(5));
    auto* box = find<GUICheckbox>(L"Opt");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getButton()->getGroupPeers().size(), 1u);
    EXPECT_TRUE(box->getButton()->isChecked());

    auto copy = Ref<GUIWindow>::adopt(box->clone());
    auto* clone = dynamic_cast<GUICheckbox*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->getButton(), box->getButton());
    EXPECT_NE(clone->getLabel(), box->getLabel());
    EXPECT_TRUE(clone->getButton()->isChecked());
    // The checked state is copied but the peers are not, so checking the copy leaves Other alone.
    EXPECT_TRUE(clone->getButton()->getGroupPeers().empty());
    EXPECT_EQ(clone->getLabel()->getText(), L"Music");

    Ref<GUIWindow> stranger = guitest::makeWindow(L"Stranger");
    EXPECT_FALSE(box->addChild(stranger.get()));
    EXPECT_FALSE(box->removeChild(box->getButton()));
    box->removeAllChildren();
    // The two fixed parts, button and label, are what remains after clearing.
    EXPECT_EQ(box->children().size(), 2u);
    EXPECT_EQ(box->getButton()->getParent(), box);
}

}  // namespace
