/*
 * Checks the window tree: adding, removing and reordering children, and what the GUI keeps about
 * windows that leave it. Child lists run from back to front, sorted by layer, and hold a reference
 * to each child. Changes are announced by signals, which a Recorder turns into a list of strings
 * so that their order can be compared. Hover, focus and pressed windows are tracked by the GUI, so
 * leaving the tree has to clear them as well. Tests that look at a window after its removal keep
 * their own Ref to it.
 */
#include "engine/gui/tests/gui_test_support.h"

namespace {

using namespace guitest;
using Events = std::vector<std::string>;
using GuiTree = GuiTest;

TEST_F(GuiTree, AddAndRemoveEmitInOrderAndMoveBetweenParents) {
    Ref<GUIWindow> first = makeWindow(L"First");
    Ref<GUIWindow> second = makeWindow(L"Second");
    Ref<GUIWindow> kid = makeWindow(L"Kid");
    Recorder rec;
    rec.watch(*first);
    rec.watch(*second);

    EXPECT_TRUE(first->addChild(kid.get()));
    EXPECT_FALSE(first->addChild(kid.get())) << "a duplicate is refused";
    EXPECT_TRUE(second->addChild(kid.get())) << "adding moves it away from the old parent";
    // The first pair is the accepted add, the second the refused duplicate. In the move, the old
    // parent's removing and removed come between the new parent's adding and added, so a listener
    // to added finds the window already gone from its old parent.
    EXPECT_EQ(rec.events, (Events{"adding Kid", "added Kid true", "adding Kid", "added Kid false", "adding Kid",
                                  "removing Kid", "removed Kid true", "added Kid true"}));
    EXPECT_EQ(kid->getParent(), second.get());
    EXPECT_TRUE(first->children().empty());
    // One reference is the test's own Ref, the other belongs to the list of Second. A third would
    // mean that First had kept its entry.
    EXPECT_EQ(kid->getRefCount(), 2) << "one list reference, not two";

    rec.events.clear();
    // A failed removal still sends both signals, the second carrying false.
    EXPECT_FALSE(first->removeChild(kid.get()));
    EXPECT_EQ(rec.events, (Events{"removing Kid", "removed Kid false"}));
    // The two calls differ on null: adding it reports success, removing it does not.
    EXPECT_TRUE(first->addChild(nullptr));
    EXPECT_FALSE(first->removeChild(nullptr));
}

TEST_F(GuiTree, ChildrenStayInStableEbeneOrder) {
    Ref<GUIWindow> parent = makeWindow(L"P");
    // The layer of d would be negative as a signed number and would sort d to the front of the
    // list. Each layer is set before addChild, which places the window by it.
    for (const auto& [name, ebene] : {std::pair{L"a", 5u}, {L"b", 1u}, {L"c", 5u}, {L"d", 0xFFFFFFF0u}, {L"e", 1u}}) {
        Ref<GUIWindow> w = makeWindow(name);
        w->getDrawOptions().ebene = ebene;
        parent->addChild(w.get());
    }
    EXPECT_EQ(names(parent->children()), (std::vector<std::string>{"b", "e", "a", "c", "d"}))
        << "unsigned comparison, equal layers keep their order";
    Ref<GUIWindow> front = makeWindow(L"front");
    front->getDrawOptions().ebene = 1;
    // With these flags the new window goes ahead of its equals in layer 1, where a plain addChild
    // puts it behind them.
    parent->addChild(front.get(), false, false);
    EXPECT_EQ(names(parent->children()).front(), "front");

    // Moves stay inside the layer: b goes behind e but not past a in layer 5, and c below goes
    // ahead of a but not into layer 1.
    parent->bringChildToFront(parent->findWindow(L"b"));
    EXPECT_EQ(names(parent->children()), (std::vector<std::string>{"front", "e", "b", "a", "c", "d"}));
    parent->sendChildToBack(parent->findWindow(L"c"));
    EXPECT_EQ(names(parent->children()), (std::vector<std::string>{"front", "e", "b", "c", "a", "d"}));
}

TEST_F(GuiTree, BringToFrontClimbsByTheFlags) {
    GUIWindow* lower = addTop(L"Lower", 0, 0, 10, 10);
    GUIWindow* upper = addTop(L"Upper", 0, 0, 10, 10);
    GUIWindow* a = addChild(*lower, L"A", 0, 0, 1, 1);
    GUIWindow* b = addChild(*lower, L"B", 0, 0, 1, 1);
    // Reads the top-level order anew on each call, back to front like the child lists.
    auto top = [&] {
        Orvo::GUIWindowList list;
        gui().getTopLevelWindows(list);
        return names(list);
    };

    // A moves to the end of Lower's children, and Lower then moves to the end of the top-level
    // list.
    a->bringToFront();
    EXPECT_EQ(names(lower->children()), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(top(), (std::vector<std::string>{"Upper", "Lower"})) << "the move climbs to the top";

    upper->getOptions().canBringToFront = false;
    b->getOptions().canBringParentToFront = true;
    // B passes the request on to Lower and keeps its own place, so A remains the last child.
    b->bringToFront();
    EXPECT_EQ(names(lower->children()), (std::vector<std::string>{"B", "A"})) << "the parent moves instead";

    lower->getOptions().canBringToFront = false;
    // A still moves among its siblings; only the step up to Lower is refused, which would have put
    // Lower before Upper.
    a->sendToBack();
    EXPECT_EQ(names(lower->children()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(top(), (std::vector<std::string>{"Upper", "Lower"})) << "a parent that may not move stops the climb";

    a->getOptions().canBringToFront = false;
    // A's own flag is off now, so it stays first, where a move would have made it last.
    a->bringToFront();
    EXPECT_EQ(names(lower->children()), (std::vector<std::string>{"A", "B"}));

    // Upper has canBringToFront off and moves all the same: the direct call on the GUI does not go
    // by that flag.
    gui().bringToFront(upper);
    EXPECT_EQ(top(), (std::vector<std::string>{"Lower", "Upper"}));
    Ref<GUIWindow> stranger = makeWindow(L"Stranger");
    gui().bringToFront(stranger.get());
    EXPECT_EQ(top(), (std::vector<std::string>{"Lower", "Upper"})) << "a window not in the list is not added";
}

TEST_F(GuiTree, RemoveAllChildrenDetachesThemAndTheGuiForgetsThem) {
    GUIWindow* panel = addTop(L"Panel", 0, 0, 100, 100);
    GUIWindow* button = addChild(*panel, L"Button", 10, 10, 20, 20);
    button->getOptions().activateParent = false;
    Ref<GUIWindow> keep(button);  // someone else still holds it

    Orvo::MouseState at = mouseAt(15, 15);
    // The point (15, 15) lies inside Button's 10..30 square. Hover, focus and press are set one
    // after the other and asserted, since the null checks after the removal would prove nothing if
    // they had never been set.
    gui().mouseMove(at, 0);
    button->setFocus(true);
    gui().mouseDown(at, 0);
    ASSERT_EQ(gui().getHoverWindow(), button);
    ASSERT_EQ(gui().getFocusWindow(), button);
    ASSERT_EQ(gui().getPressedWindow(), button);

    panel->removeAllChildren();
    EXPECT_EQ(button->getParent(), nullptr) << "no pointer to the former parent";
    EXPECT_EQ(gui().getHoverWindow(), nullptr);
    EXPECT_EQ(gui().getFocusWindow(), nullptr);
    EXPECT_EQ(gui().getPressedWindow(), nullptr);
    // Only the test's reference is left; the list of Panel and the GUI hold none.
    EXPECT_EQ(keep->getRefCount(), 1);

    // A layer change of the detached window no longer reaches the old parent.
    Ref<GUIWindow> other = makeWindow(L"Other");
    panel->addChild(other.get());
    button->layerChanged.emit();
    EXPECT_EQ(names(panel->children()), (std::vector<std::string>{"Other"}));

    // The former parent may go; the detached window's upward walks stay safe.
    gui().releaseAll();
    // With no parent the walk ends at the window itself, so its own alpha of 1 is the result.
    EXPECT_DOUBLE_EQ(keep->getAbsoluteAlpha(), 1.0);
    EXPECT_TRUE(keep->isEnabledUpwards());
    Orvo::MouseState state;
    // No result is checked here; the call only has to get by without the parent that is gone.
    keep->mouseMove(state, 0);
}

// A hovered and focused window that leaves the tree, on its own or with an
// ancestor, loses hover and focus as it would to another window: its
// mouseLeft and unfocused reach whoever listens (a button's pressed look, a
// tooltip), and its own flags say it is neither.
TEST_F(GuiTree, AWindowLeavingTheTreeLosesHoverAndFocusWithSignals) {
    enum class How { itself, withItsParent, allChildrenOfItsParent, allChildrenOfTheTop };
    // The four ways cover a direct removal and one through an ancestor, each for a single child
    // and for all children at once.
    for (const How how : {How::itself, How::withItsParent, How::allChildrenOfItsParent, How::allChildrenOfTheTop}) {
        GUIWindow* top = addTop(L"Top", 0, 0, 100, 100);
        GUIWindow* box = addChild(*top, L"Box", 0, 0, 50, 50);
        GUIWindow* button = addChild(*box, L"Button", 10, 10, 20, 20);
        button->getOptions().activateParent = false;
        Ref<GUIWindow> keep(button);
        Orvo::MouseState at = mouseAt(15, 15);
        gui().mouseMove(at, 0);
        button->setFocus(true);
        ASSERT_EQ(gui().getHoverWindow(), button);
        ASSERT_EQ(gui().getFocusWindow(), button);
        // Connected only after hover and focus are set, so the list holds nothing but what the
        // removal sends.
        Recorder rec;
        button->mouseLeft.connect(&rec, &Recorder::onLeft);
        button->unfocused.connect(&rec, &Recorder::onUnfocused);

        switch (how) {
        case How::itself: box->removeChild(button); break;
        case How::withItsParent: top->removeChild(box); break;
        case How::allChildrenOfItsParent: box->removeAllChildren(); break;
        case How::allChildrenOfTheTop: top->removeAllChildren(); break;
        }
        // A scoped enum has no stream output, so failures name the way by its number.
        const int n = static_cast<int>(how);
        // Focus goes first, then hover, whichever way the window left.
        EXPECT_EQ(rec.events, (Events{"unfocused Button", "left Button"})) << n;
        EXPECT_FALSE(button->getInputState().hovered) << n;
        EXPECT_FALSE(button->getInputState().focused) << n;
        EXPECT_EQ(gui().getHoverWindow(), nullptr) << n;
        EXPECT_EQ(gui().getFocusWindow(), nullptr) << n;
        // Clears the windows of this round, so that the next Top is again the only one.
        gui().releaseAll();
    }
}

TEST_F(GuiTree, DestroyingAParentRemovesItsChildrenWithSignals) {
    Ref<GUIWindow> kid = makeWindow(L"Kid");
    {
        Ref<GUIWindow> parent = makeWindow(L"P");
        parent->addChild(kid.get());
        Recorder rec;
        rec.watch(*parent);
        // Drops the last reference, so the destructor runs while the recorder is still listening.
        // The child outlives it through the test's own Ref.
        parent.reset();
        EXPECT_EQ(rec.events, (Events{"removing Kid", "removed Kid true"}));
    }
    EXPECT_EQ(kid->getParent(), nullptr);
    EXPECT_EQ(kid->getRefCount(), 1);
}

TEST_F(GuiTree, LookupsWalkDepthFirstAndFilterByName) {
    GUIWindow* menu = addTop(L"MENU", 0, 0, 10, 10);
    GUIWindow* ok = addChild(*menu, L"MENU_OK", 0, 0, 1, 1);
    addChild(*ok, L"MENU_OK_LABEL", 0, 0, 1, 1);
    addChild(*menu, L"MENU_CANCEL", 0, 0, 1, 1);
    addTop(L"OTHER", 0, 0, 10, 10);
    Ref<GUIWindow> vorlage = makeWindow(L"MENU_VORLAGE");
    gui().addVorlage(vorlage.get());

    Orvo::GUIWindowList all;
    gui().getAllWindows(all);
    // Depth first: MENU_OK_LABEL comes before MENU_CANCEL, although it lies one level deeper.
    EXPECT_EQ(names(all), (std::vector<std::string>{"MENU", "MENU_OK", "MENU_OK_LABEL", "MENU_CANCEL", "OTHER"}));
    Orvo::GUIWindowList found;
    // The first text selects and the second excludes. MENU fails for lack of the underscore, and
    // MENU_OK_LABEL matches the first text but is dropped by the second.
    gui().findWindows(found, Orvo::GUINameFilter(L"MENU_", L"LABEL"));
    EXPECT_EQ(names(found), (std::vector<std::string>{"MENU_OK", "MENU_CANCEL"}));
    found.clear();
    gui().findWindows(found, Orvo::GUINameFilter(L""));
    EXPECT_EQ(found.size(), 5u) << "templates are not searched";

    EXPECT_EQ(gui().findWindow(L"MENU_OK_LABEL"), ok->findWindow(L"MENU_OK_LABEL"));
    EXPECT_EQ(gui().findWindow(L"MENU_VORLAGE"), nullptr);
    EXPECT_EQ(gui().findVorlage(L"MENU_VORLAGE"), vorlage.get());

    // What findWindow searches is what holdsWindow says is held.
    GUIWindow* label = ok->findWindow(L"MENU_OK_LABEL");
    Ref<GUIWindow> loose = makeWindow(L"LOOSE");
    EXPECT_TRUE(gui().holdsWindow(menu));
    EXPECT_TRUE(gui().holdsWindow(label)) << "a window deep in a tree";
    EXPECT_FALSE(gui().holdsWindow(vorlage.get())) << "templates are not held";
    EXPECT_FALSE(gui().holdsWindow(loose.get()));
    EXPECT_FALSE(gui().holdsWindow(nullptr));
    // removeChild gives up the list's reference, so without this Ref the subtree could be
    // destroyed before the checks that follow. The label lives on as a child of ok.
    Ref<GUIWindow> kept(ok);
    menu->removeChild(ok);
    EXPECT_FALSE(gui().holdsWindow(ok)) << "a subtree taken out";
    EXPECT_FALSE(gui().holdsWindow(label));
    // Having a parent is not enough: the chain upwards has to end at a window in the GUI's own
    // list.
    loose->addChild(ok);
    EXPECT_FALSE(gui().holdsWindow(label)) << "a subtree under a window outside the GUI";
    menu->addChild(ok);
    EXPECT_TRUE(gui().holdsWindow(label)) << "put back";
}

}  // namespace
