/*
 * Checks how mouse input finds its window and what that window then reports. Some tests ask
 * windowAt directly or call a window's button handlers, while others send mouseMove, mouseDown and
 * mouseUp through the GUI system, which keeps the hovered, pressed and focused window between
 * calls. A Recorder turns the signals into strings, so the tests compare not just what was raised
 * but in which order. Because that state carries over, the order of calls within a test matters,
 * and recorded events are cleared between its phases.
 */
#include "engine/gui/tests/gui_test_support.h"

namespace {

using namespace guitest;
using Events = std::vector<std::string>;
using GuiInput = GuiTest;
namespace Hit = Orvo::GUIHitFlags;

// Turns a missed hit into the word "none", so tables can hold plain strings and a failure prints a
// readable name.
std::string nameOf(const GUIWindow* w) { return w ? narrow(w->getName()) : "none"; }

// The three windows all contain the point 65, 65, so without any option the innermost one of the
// front window answers. The rows then set options and name who should answer instead.
TEST_F(GuiInput, HitTestHonoursTheInputFlagsOnlyForPresses) {
    const Orvo::FRect screen(0, 0, 800, 600);
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas must not capture anything. They get the windows
        // as arguments because these are built anew for each row.
        void (*setup)(GUIWindow& back, GUIWindow& front, GUIWindow& child);
        uint32_t flags;
        const char* expected;
    };
    const Case cases[] = {
        {"the child of the front window", [](GUIWindow&, GUIWindow&, GUIWindow&) {}, Hit::PRESS, "Child"},
        {"INPUT_IGNORE 1 passes through to the window behind",
         [](GUIWindow&, GUIWindow& f, GUIWindow& c) {
             // Both have to be passed through: with the flag on the child alone, Front would still
             // be there to answer at this point.
             c.getOptions().inputIgnore = 1;
             f.getOptions().inputIgnore = 1;
         },
         Hit::PRESS, "Back"},
        {"INPUT_IGNORE is not read without the press bit",
         [](GUIWindow&, GUIWindow& f, GUIWindow& c) {
             c.getOptions().inputIgnore = 1;
             f.getOptions().inputIgnore = 1;
         },
         0, "Child"},
        {"INPUT_IGNORE 2 hides the children, not the window",
         [](GUIWindow&, GUIWindow& f, GUIWindow&) { f.getOptions().inputIgnore = 2; }, Hit::PRESS, "Front"},
        {"ACTIVATE_PARENT answers with the parent",
         [](GUIWindow&, GUIWindow&, GUIWindow& c) { c.getOptions().activateParent = true; }, Hit::PRESS, "Front"},
        {"an invisible window and its children are not hit",
         [](GUIWindow&, GUIWindow& f, GUIWindow&) { f.getOptions().visible = false; }, Hit::PRESS, "Back"},
        {"DRAW_SUBWINDOWS off hides the children",
         [](GUIWindow&, GUIWindow& f, GUIWindow&) { f.getOptions().drawSubWindows = false; }, Hit::PRESS, "Front"},
        {"a texture check without any image never hits",
         [](GUIWindow& b, GUIWindow& f, GUIWindow& c) {
             c.getOptions().useTextureCheck = true;
             f.getOptions().useTextureCheck = true;
             b.getOptions().useTextureCheck = true;
         },
         Hit::PRESS, "none"},
    };
    for (const Case& c : cases) {
        // Without the reset, the windows of the previous row would still be in the system and
        // could take the hit.
        Orvo::GUISystem::resetForTests();
        GUIWindow* back = addTop(L"Back", 0, 0, 200, 200);
        GUIWindow* front = addTop(L"Front", 50, 50, 100, 100);
        // The position is relative to Front, so on screen the child spans 60 to 80.
        GUIWindow* child = addChild(*front, L"Child", 10, 10, 20, 20);
        c.setup(*back, *front, *child);
        EXPECT_EQ(nameOf(gui().windowAt(65, 65, c.flags)), c.expected) << c.what;
    }
    (void)screen;
}

TEST_F(GuiInput, HitAreaIncludesBordersAndIsCutByClientOnlyParents) {
    GUIWindow* parent = addTop(L"Parent", 100, 100, 100, 100);
    // On screen it spans 180 to 230 while the parent ends at 200. By default a child can be hit
    // outside its parent, and 230 itself still counts while 230.1 does not.
    GUIWindow* child = addChild(*parent, L"Child", 80, 80, 50, 50);  // pokes out to 230
    for (const auto& [x, y, expected] : {std::tuple{200.0f, 200.0f, "Child"},
                                         {210.0f, 210.0f, "Child"},
                                         {180.0f, 180.0f, "Child"},
                                         {230.0f, 230.0f, "Child"},
                                         {230.1f, 230.0f, "none"},
                                         {100.0f, 100.0f, "Parent"}}) {
        EXPECT_EQ(nameOf(gui().windowAt(x, y, Hit::PRESS)), expected) << x << "," << y;
    }
    parent->getOptions().drawInClientOnly = true;
    EXPECT_EQ(nameOf(gui().windowAt(210, 210, Hit::PRESS)), "none") << "outside the client-only parent";
    EXPECT_EQ(nameOf(gui().windowAt(200, 200, Hit::PRESS)), "Child") << "its border still belongs to it";
    (void)child;
}

// A left click counts for a hold from 0 to 2 s with both ends included; a right click needs more
// than 0 and less than 2.
TEST_F(GuiInput, ClickRuleLeftIncludesBothBoundsRightExcludesThem) {
    struct Case {
        double held;
        bool left;
        bool clicked;
    };
    const Case cases[] = {{0.0, true, true},   {2.0, true, true},  {2.5, true, false},
                          {0.0, false, false}, {1.0, false, true}, {2.0, false, false}};
    for (const Case& c : cases) {
        // A new window for each row, so that no press time or event is left from the one before.
        Ref<GUIWindow> w = makeWindow(L"W", 0, 0, 10, 10);
        Recorder rec;
        rec.watch(*w);
        Orvo::MouseState state;
        if (c.left)
            w->leftButtonDown(state);
        else
            w->rightButtonDown(state);
        // Half seconds are exact in binary, so a hold of 2.0 lands right on the bound after four
        // updates. The small margin keeps rounding from adding a fifth, and a hold of 0 runs no
        // update.
        for (double t = 0.0; t < c.held - 1e-9; t += 0.5) w->update(0.5);
        if (c.left)
            w->leftButtonUp(state);
        else
            w->rightButtonUp(state);
        const std::string click = c.left ? "leftClicked W" : "rightClicked W";
        const bool found = std::find(rec.events.begin(), rec.events.end(), click) != rec.events.end();
        EXPECT_EQ(found, c.clicked) << (c.left ? "left " : "right ") << c.held << " s";
        // The release is reported last, after any click, and also when the hold was too long or
        // too short to be one.
        EXPECT_EQ(rec.events.back(), c.left ? "leftReleased W true" : "rightReleased W true");
    }
}

TEST_F(GuiInput, ButtonHandlersReportIgnoredInputAndPassItToTheParent) {
    Ref<GUIWindow> parent = makeWindow(L"P", 0, 0, 100, 100);
    GUIWindow* child = addChild(*parent, L"C", 0, 0, 10, 10);
    Recorder rec;
    rec.watch(*parent);
    rec.watch(*child);
    Orvo::MouseState state;

    // An ignored press is still signalled, with false as its result. No click follows, and the
    // parent hears nothing.
    child->getOptions().inputIgnore = 1;
    child->leftButtonDown(state);
    child->leftButtonUp(state);
    EXPECT_EQ(rec.events, (Events{"leftPressed C false", "leftReleased C false"}));

    rec.events.clear();
    child->getOptions().inputIgnore = 0;
    // With this option the child itself stays silent, and the parent goes through the whole press,
    // click and release.
    child->getOptions().inputToParent = true;
    child->leftButtonDown(state);
    child->leftButtonUp(state);
    EXPECT_EQ(rec.events, (Events{"leftPressed P true", "leftClicked P", "leftReleased P true"}));
}

TEST_F(GuiInput, PressReleaseAndHoverThroughTheGuiSystem) {
    GUIWindow* a = addTop(L"A", 0, 0, 100, 100);
    GUIWindow* b = addTop(L"B", 200, 0, 100, 100);
    Recorder rec;
    rec.watch(*a);
    rec.watch(*b);

    Orvo::MouseState inA = mouseAt(50, 50), inB = mouseAt(250, 50), nowhere = mouseAt(500, 500);
    gui().mouseMove(inA, 0);
    gui().mouseDown(inA, 0);
    gui().mouseUp(inA, 0);
    EXPECT_EQ(rec.events, (Events{"entered A", "leftPressed A true", "leftClicked A", "leftReleased A true"}))
        << "an uncovered window is not focused by a press";

    rec.events.clear();
    gui().mouseDown(inA, 1);
    // No left button is held in this state, so the move only changes the hover; the pressed window
    // remains A until the release.
    gui().mouseMove(inB, 0);
    gui().mouseUp(inB, 1);
    EXPECT_EQ(rec.events, (Events{"rightPressed A true", "left A", "entered B"}))
        << "released elsewhere: no release, no click";
    EXPECT_EQ(gui().getPressedWindow(), nullptr);

    rec.events.clear();
    // B is still hovered from before, and a press over nothing does not end that: a "left B" would
    // show up in the events.
    gui().mouseDown(nowhere, 0);
    gui().mouseUp(inB, 0);
    EXPECT_TRUE(rec.events.empty()) << "a press over nothing is delivered to nobody";

    // A disabled window is hovered by a press but not pressed.
    b->getOptions().enabled = false;
    // Takes the hover off B first, so that the "entered B" below must come from the press itself.
    gui().mouseMove(nowhere, 0);
    rec.events.clear();
    gui().mouseDown(inB, 0);
    EXPECT_EQ(rec.events, (Events{"entered B"}));
    EXPECT_EQ(gui().getPressedWindow(), nullptr);
}

TEST_F(GuiInput, FocusGoesToACoveredWindowWhenPressed) {
    GUIWindow* a = addTop(L"A", 0, 0, 100, 100);
    a->getOptions().canBringToFront = false;  // stays covered
    addTop(L"Cover", 50, 50, 100, 100);
    Recorder rec;
    rec.watch(*a);
    Orvo::MouseState inA = mouseAt(10, 10);
    // The point lies in the part of A that Cover leaves free. No move came before, so the press
    // first enters A, and the focus follows only after the press was signalled.
    gui().mouseDown(inA, 0);
    EXPECT_EQ(gui().getFocusWindow(), a);
    EXPECT_EQ(rec.events, (Events{"entered A", "leftPressed A true", "focused A"}));
}

TEST_F(GuiInput, HoverFollowsAMovingWindowButNotWhileAWindowIsHeld) {
    GUIWindow* a = addTop(L"A", 0, 0, 100, 100);
    GUIWindow* b = addTop(L"B", 200, 0, 100, 100);
    Orvo::MouseState inA = mouseAt(50, 50);
    gui().mouseMove(inA, 0);
    ASSERT_EQ(gui().getHoverWindow(), a);

    // Changing the offset alone is not enough; calcScreenRect has to bring the screen rectangle up
    // to date before the next update tests the hover.
    a->getRectParams().position.x_off = 300.0f;
    a->calcScreenRect();
    gui().update(0.01);
    EXPECT_EQ(gui().getHoverWindow(), nullptr) << "the window moved away under a resting mouse";
    EXPECT_FALSE(a->getInputState().hovered);

    Orvo::MouseState inB = mouseAt(250, 50);
    gui().mouseMove(inB, 0);
    gui().mouseDown(inB, 0);
    inA.raw.buttons[0] = 0x80;  // left held while moving back
    b->getRectParams().position.x_off = 600.0f;
    b->calcScreenRect();
    gui().update(0.01);
    // B now lies at 600, far from the mouse at 250, and would lose the hover if the test were run.
    EXPECT_EQ(gui().getHoverWindow(), b) << "no hover test while a window is pressed";
}

TEST_F(GuiInput, DragKeepsThePressOffsetAndMovesTheMoveParentChain) {
    GUIWindow* frame = addTop(L"Frame", 100, 100, 400, 300);
    GUIWindow* dialog = addChild(*frame, L"Dialog", 50, 50, 200, 100);
    GUIWindow* title = addChild(*dialog, L"Title", 0, 0, 200, 20);
    title->getOptions().mouseMove = true;
    // Sends the drag on from the title to the dialog. The dialog does not have this option, so the
    // chain ends there and the frame stays where it is.
    title->getOptions().moveParent = true;
    Recorder rec;
    rec.watch(*dialog);

    Orvo::MouseState press = mouseAt(160, 160);  // 10 px into the title
    gui().mouseMove(press, 0);
    gui().mouseDown(press, 0);
    Orvo::MouseState move = mouseAt(200, 190);
    move.raw.buttons[0] = 0x80;
    gui().mouseMove(move, 0);

    // The press was 10 px from the dialog's corner in both directions. With the mouse at 200, 190
    // the corner goes to 190, 180, and the size of 200 by 100 is kept.
    EXPECT_EQ(dialog->getScreenRect(), Orvo::FRect(190, 180, 390, 280));
    EXPECT_EQ(dialog->getRectParams().position.x_rel, 0.0f);
    // The screen position 190 less the frame's 100.
    EXPECT_EQ(dialog->getRectParams().position.x_off, 90.0f) << "relative to the frame's corner";
    EXPECT_EQ(title->getRectParams().position.x_off, 0.0f) << "the title itself stays in place";
    EXPECT_EQ(rec.events, (Events{"dragged Dialog"}));

    // Without the left button held, a move only tests the hover.
    Orvo::MouseState free = mouseAt(300, 300);
    gui().mouseMove(free, 0);
    EXPECT_EQ(dialog->getScreenRect().x_min, 190.0f);

    // A right press drags too, as long as the left button is held while moving.
    gui().mouseUp(free, 0);
    Orvo::MouseState rightPress = mouseAt(200, 190);
    gui().mouseMove(rightPress, 0);
    gui().mouseDown(rightPress, 1);
    Orvo::MouseState leftHeld = mouseAt(210, 190);
    leftHeld.raw.buttons[0] = 0x80;
    gui().mouseMove(leftHeld, 0);
    EXPECT_EQ(dialog->getScreenRect().x_min, 200.0f);
}

TEST_F(GuiInput, HoverAndFocusGoToTheParentWithActivateParent) {
    GUIWindow* button = addTop(L"Button", 0, 0, 100, 40);
    GUIWindow* label = addChild(*button, L"Label", 10, 10, 50, 20);
    label->getOptions().activateParent = true;
    // Called on the label itself, to show that the window passes hover and focus up and does not
    // rely on the hit test to pick the parent.
    label->setHover(true, nullptr);
    label->setFocus(true);
    EXPECT_EQ(gui().getHoverWindow(), button);
    EXPECT_EQ(gui().getFocusWindow(), button);
    EXPECT_TRUE(button->getInputState().hovered);
    EXPECT_FALSE(label->getInputState().hovered);

    // Moving the hover hands it over: the old window leaves, the new one
    // registers itself.
    GUIWindow* other = addTop(L"Other", 200, 0, 10, 10);
    Recorder rec;
    rec.watch(*button);
    rec.watch(*other);
    int changes = 0;
    // Sigslot needs the receiver to derive from has_slots. Its destructor breaks the connection,
    // so the GUI system is not left calling a local object that is gone.
    struct Counter : sigslot::has_slots<sigslot::single_threaded> {
        int* n;
        void on(GUIWindow*) { ++*n; }
    } counter;
    // The pointer must be set before connecting, because the slot writes through it.
    counter.n = &changes;
    gui().hoverChanged.connect(&counter, &Counter::on);
    other->setHover(true, nullptr);
    EXPECT_EQ(rec.events, (Events{"left Button", "entered Other"}));
    EXPECT_EQ(changes, 1) << "the successor registers itself; no null in between";
}

}  // namespace
