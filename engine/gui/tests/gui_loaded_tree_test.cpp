// A description loaded into the GUI system answers the mouse: hover, click,
// drag of a MOVE_PARENT title and a blend that moves a window under a
// resting mouse.
#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/tests/gui_test_support.h"

namespace {

using namespace guitest;
using Events = std::vector<std::string>;
using GuiLoadedTree = GuiTest;

// The dialog is centred on (400, 300) and 200 x 100 in size, giving (300, 250, 500, 350). OK hangs
// from its bottom right corner, 10 in from each edge, so it ends at (490, 340) and starts 60 x 20
// before that. The title covers the top 20 rows and moves its parent, not itself.
const wchar_t* const kDialog =
    LR"(<GUI>
<WINDOW NAME="DIALOG">
  <WINDOW_PARAMS>
    <GUIRECT><POS_CC X_REL="0.5" Y_REL="0.5"/><SIZE X_OFF="200" Y_OFF="100"/></GUIRECT>
    <OPTIONS DRAW_IN_CLIENT_ONLY="1"/>
    <ANIMATION_GOAL NAME="AWAY" SPEED="2">
      <GUIRECT><POS_TL X_OFF="600"/><SIZE X_OFF="200" Y_OFF="100"/></GUIRECT>
    </ANIMATION_GOAL>
  </WINDOW_PARAMS>
  <WINDOW NAME="TITLE">
    <WINDOW_PARAMS>
      <GUIRECT><POS_TL/><SIZE X_REL="1" Y_OFF="20"/></GUIRECT>
      <OPTIONS MOUSE_MOVE="1" MOVE_PARENT="1"/>
    </WINDOW_PARAMS>
  </WINDOW>
  <WINDOW NAME="OK">
    <WINDOW_PARAMS>
      <GUIRECT><POS_BR X_REL="1" Y_REL="1" X_OFF="-10" Y_OFF="-10"/><SIZE X_OFF="60" Y_OFF="20"/></GUIRECT>
      <DRAWOPTIONS EBENE="2"/>
    </WINDOW_PARAMS>
  </WINDOW>
</WINDOW>
</GUI>)";

// The steps build on each other: the drag starts from the loaded position, and the blend starts
// from where the drag left the dialog.
TEST_F(GuiLoadedTree, ADescriptionAnswersClicksDragsAndBlends) {
    Orvo::XMLNode root;
    ASSERT_TRUE(Orvo::loadConfigText(root, kDialog));
    gui().load(root);
    GUIWindow* dialog = gui().findWindow(L"DIALOG");
    GUIWindow* ok = gui().findWindow(L"OK");
    ASSERT_TRUE(dialog && ok);
    ASSERT_EQ(dialog->getScreenRect(), Orvo::FRect(300, 250, 500, 350));
    ASSERT_EQ(ok->getScreenRect(), Orvo::FRect(430, 320, 490, 340));

    Recorder rec;
    // Only these two windows are recorded, so whatever the title reports never appears in the
    // expected lists.
    rec.watch(*ok);
    rec.watch(*dialog);
    Orvo::MouseState onOk = mouseAt(450, 330);
    gui().mouseMove(onOk, 0);
    gui().mouseDown(onOk, 0);
    gui().update(0.1);
    gui().mouseUp(onOk, 0);
    EXPECT_EQ(rec.events, (Events{"entered OK", "leftPressed OK true", "leftClicked OK", "leftReleased OK true"}));

    // Drag the dialog by its title 50 px right and 20 px down.
    rec.events.clear();
    Orvo::MouseState onTitle = mouseAt(310, 255);
    gui().mouseMove(onTitle, 0);
    gui().mouseDown(onTitle, 0);
    Orvo::MouseState moved = mouseAt(360, 275);
    // The high bit marks the button as held, as in DirectInput, so this move counts as a drag and
    // not as plain hovering.
    moved.raw.buttons[0] = 0x80;
    gui().mouseMove(moved, 0);
    gui().mouseUp(moved, 0);
    EXPECT_EQ(dialog->getScreenRect(), Orvo::FRect(350, 270, 550, 370));
    EXPECT_EQ(ok->getScreenRect(), Orvo::FRect(480, 340, 540, 360)) << "children follow";
    // OK is left when the mouse goes to the title, and the drag is reported by the dialog because
    // it is the window that moved.
    EXPECT_EQ(rec.events, (Events{"left OK", "dragged DIALOG"}));

    // The dialog blends away from under the resting mouse: hover follows.
    Orvo::MouseState rest = mouseAt(500, 350);
    gui().mouseMove(rest, 0);
    ASSERT_EQ(gui().getHoverWindow(), ok);
    dialog->blendToGoal(L"AWAY", 1.0, false);
    // AWAY has speed 2, so 0.25 covers half of the blend and the second update completes it.
    gui().update(0.25);
    EXPECT_TRUE(dialog->isBlending());
    gui().update(0.25);
    EXPECT_FALSE(dialog->isBlending());
    EXPECT_EQ(dialog->getScreenRect().x_min, 600.0f);
    // No mouse move was sent since the blend began, so update itself has to look again at what
    // lies under (500, 350); the dialog now starts at x 600.
    EXPECT_EQ(gui().getHoverWindow(), nullptr);
}

}  // namespace
