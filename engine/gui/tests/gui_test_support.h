/*
 * Builds windows and mouse states for GUI tests and turns window signals into text lines that a
 * test can compare with an expected list. The window helpers go through makeWindow, which fills in
 * the pixel offsets and computes the screen rectangle; addTop and addChild then hand the window to
 * its keeper and return a plain pointer. A Recorder hears only the windows given to its watch
 * call. It keeps their signals in one list, so the order across several windows can be checked
 * too.
 */
#pragma once
// Shared by the GUI window tests: a fixed 800 x 600 screen, windows made by
// name with pixel rectangles, and a recorder of signal order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/runtime/input/mouse_state.h"

namespace guitest {

using Orvo::GUIWindow;
using Orvo::Ref;

// Each wide character is cut down to one char, so this suits names in plain ASCII: L"Tip" gives
// "Tip", while a character above 255 would lose its upper bits.
inline std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A window at (x, y) with the size (w, h) in pixels of its parent's corner.
inline Ref<GUIWindow> makeWindow(const std::wstring& name, float x = 0, float y = 0, float w = 0, float h = 0) {
    auto window = Ref<GUIWindow>::adopt(new GUIWindow(name));
    Orvo::GUIRectParams& r = window->getRectParams();
    r.position.x_off = x;
    r.position.y_off = y;
    r.size.x_off = w;
    r.size.y_off = h;
    // The offsets alone leave the screen rectangle as it was. A test that changes getRectParams
    // later has to call this again before it asks for hits or positions.
    window->calcScreenRect();
    return window;
}

// A tooltip window "name" at (400, 400) that shows and hides at once, with
// its label "<name>Label"; params closes the TOOLTIP_PARAMS tag (">" or
// attributes and ">").
inline std::wstring tooltipWindow(const std::wstring& name, const std::wstring& params) {
    // The name goes in three times: for the window, for its label and for the LABEL attribute,
    // which must match the label's name. With "Tip" and ">" the end reads LABEL="TipLabel"
    // ></TOOLTIP_PARAMS>. Nothing is escaped, so neither string may break the XML.
    return L"<WINDOW NAME=\"" + name +
           LR"(" TYPE="TOOLTIP"><WINDOW_PARAMS>
            <OPTIONS INPUT_IGNORE="3"/>
            <GUIRECT><POS_TL X_OFF="400" Y_OFF="400"/><SIZE X_OFF="10" Y_OFF="10"/></GUIRECT>
            <ANIMATION_GOAL NAME="AN" SPEED="0" INTERPOLATE_GUIRECTS="0">
              <DRAWOPTIONS ALPHA="1"/><OPTIONS VISIBLE="1" INPUT_IGNORE="3"/></ANIMATION_GOAL>
            <ANIMATION_GOAL NAME="AUS" SPEED="0" INTERPOLATE_GUIRECTS="0">
              <DRAWOPTIONS ALPHA="0"/><OPTIONS VISIBLE="0" INPUT_IGNORE="3"/></ANIMATION_GOAL>
          </WINDOW_PARAMS>
          <WINDOW NAME=")" +
           name +
           LR"(Label" TYPE="LABEL"><WINDOW_PARAMS>
            <MAX_SIZE X_REL="-1" Y_REL="-1"/></WINDOW_PARAMS></WINDOW>
          <TOOLTIP_PARAMS LABEL=")" +
           name + L"Label\" " + params + L"</TOOLTIP_PARAMS></WINDOW>";
}

// A top-level window owned by the GUI system.
inline GUIWindow* addTop(const std::wstring& name, float x, float y, float w, float h) {
    Ref<GUIWindow> window = makeWindow(name, x, y, w, h);
    Orvo::GUISystem::getInstance()->addTopLevelWindow(window.get());
    // The local Ref lets go on return, so the pointer is good only while the GUI system keeps the
    // window.
    return window.get();
}

// The child's rectangle is first computed without a parent, since it joins one only afterwards.
// The returned pointer lasts as long as something, normally the parent, holds the child.
inline GUIWindow* addChild(GUIWindow& parent, const std::wstring& name, float x, float y, float w, float h) {
    Ref<GUIWindow> child = makeWindow(name, x, y, w, h);
    parent.addChild(child.get());
    return child.get();
}

// Only the pixel position is set. A test whose code reads normX and normY has to fill them in as
// well.
inline Orvo::MouseState mouseAt(float x, float y) {
    Orvo::MouseState state;
    state.pixelX = x;
    state.pixelY = y;
    return state;
}

// Keeps the order of the list, so a test can compare it with a literal vector. The entries must
// not be null.
inline std::vector<std::string> names(const Orvo::GUIWindowList& list) {
    std::vector<std::string> out;
    for (const GUIWindow* w : list) out.push_back(narrow(w->getName()));
    return out;
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override { Orvo::setGuiScreenSizeForTests(800, 600); }
    Orvo::GUISystem& gui() { return *Orvo::GUISystem::getInstance(); }
};

// Records signals as "signal window" lines.
struct Recorder : sigslot::has_slots<sigslot::single_threaded> {
    // Grows in the order the signals arrive and is not emptied here; a test that checks in stages
    // clears it between them.
    std::vector<std::string> events;

    // Call this once per window, as a second connection would record each signal twice. The
    // has_slots base disconnects everything when the recorder is destroyed, so it may go before
    // the windows do.
    void watch(GUIWindow& w) {
        w.childAdding.connect(this, &Recorder::onChildAdding);
        w.childAdded.connect(this, &Recorder::onChildAdded);
        w.childRemoving.connect(this, &Recorder::onChildRemoving);
        w.childRemoved.connect(this, &Recorder::onChildRemoved);
        w.goalChanged.connect(this, &Recorder::onGoalChanged);
        w.goalReached.connect(this, &Recorder::onGoalReached);
        w.leftPressed.connect(this, &Recorder::onLeftPressed);
        w.leftReleased.connect(this, &Recorder::onLeftReleased);
        w.leftClicked.connect(this, &Recorder::onLeftClicked);
        w.rightPressed.connect(this, &Recorder::onRightPressed);
        w.rightReleased.connect(this, &Recorder::onRightReleased);
        w.rightClicked.connect(this, &Recorder::onRightClicked);
        w.mouseEntered.connect(this, &Recorder::onEntered);
        w.mouseLeft.connect(this, &Recorder::onLeft);
        w.focused.connect(this, &Recorder::onFocused);
        w.unfocused.connect(this, &Recorder::onUnfocused);
        w.dragged.connect(this, &Recorder::onDragged);
    }
    void add(const char* what, GUIWindow& w) { events.push_back(std::string(what) + " " + narrow(w.getName())); }
    // For signals that carry a bool, which is appended as a word: "added Box true".
    void add(const char* what, GUIWindow& w, bool flag) {
        events.push_back(std::string(what) + " " + narrow(w.getName()) + (flag ? " true" : " false"));
    }
    void onChildAdding(GUIWindow& c) { add("adding", c); }
    void onChildAdded(GUIWindow& c, const bool& f) { add("added", c, f); }
    void onChildRemoving(GUIWindow& c) { add("removing", c); }
    void onChildRemoved(GUIWindow& c, const bool& f) { add("removed", c, f); }
    void onGoalChanged(GUIWindow& w, Orvo::GUIAnimationsGoal& g) {
        // A goal line ends with the goal's name in place of a flag, as in "goalChanged Box AN".
        // Tests cut off the first 12 characters, "goalChanged " with its space, so that wording
        // has to stay.
        events.push_back("goalChanged " + narrow(w.getName()) + " " + narrow(g.name));
    }
    void onGoalReached(GUIWindow& w, Orvo::GUIAnimationsGoal& g) {
        events.push_back("goalReached " + narrow(w.getName()) + " " + narrow(g.name));
    }
    void onLeftPressed(GUIWindow& w, const bool& f) { add("leftPressed", w, f); }
    void onLeftReleased(GUIWindow& w, const bool& f) { add("leftReleased", w, f); }
    void onLeftClicked(GUIWindow& w) { add("leftClicked", w); }
    void onRightPressed(GUIWindow& w, const bool& f) { add("rightPressed", w, f); }
    void onRightReleased(GUIWindow& w, const bool& f) { add("rightReleased", w, f); }
    void onRightClicked(GUIWindow& w) { add("rightClicked", w); }
    void onEntered(GUIWindow& w) { add("entered", w); }
    // A line starting with "left " means the mouse went out of the window; the left button writes
    // leftPressed, leftReleased or leftClicked.
    void onLeft(GUIWindow& w) { add("left", w); }
    void onFocused(GUIWindow& w) { add("focused", w); }
    void onUnfocused(GUIWindow& w) { add("unfocused", w); }
    void onDragged(GUIWindow& w) { add("dragged", w); }
};

}  // namespace guitest
