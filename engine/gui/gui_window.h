#pragma once

// The node of the GUI tree and the base of every control: a named rectangle
// with its live state (rect params, draw options, options), named goals it
// jumps or blends to, a drawer, movers, children drawn over it and the
// signals through which controls, menus and the game follow it.
//
// Everything is in back-buffer pixels: the screen rect, the clip rectangles
// and the mouse positions handed in by the GUI system.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/multi_interpolation_user.h"
#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/gui/gui_animations_goal.h"
#include "engine/resources/sprites/frect.h"

namespace platform::gfx {
class StateBlock;
}

namespace Orvo {

class PictureStamp;

class MouseState;
class XMLNode;
class GUIWindowDrawer;
class GUIWindowMover;
class GUITooltipParam;
class GUIWindow;

using GUIWindowList = std::vector<GUIWindow*>;
using GUIGoalBlend = MultiInterpolationUser<GUIAnimationsGoal, float>;

// What controls and tooltips read of a window's mouse state.
struct GUIInputState {
    bool focused = false;
    bool hovered = false;
    double hoverTime = 0.0;  // seconds since the last hover change while hovered
    // Only a tooltip waiting to show reads the hover time: it counts until
    // it has passed this mark (see GUIWindow::wantHoverTime), then stops,
    // so that a window under a resting pointer can rest.
    double hoverTimeWanted = 0.0;
    double hoverBlend = 0.0;     // 0..1, rises while hovered
    double pressTime = 0.0;      // seconds since the last press or release
    bool pressCounting = false;  // the press time counts once a press or release happened
    // A release this long after the last press or release is no click; the
    // press time stops counting beyond it (so the window can rest).
    static constexpr double CLICK_LONGEST = 2.0;
};

// Bits of the hit-test flags the GUI system passes down the tree.
namespace GUIHitFlags {
constexpr uint32_t PRESS = 2;  // honours INPUT_IGNORE and ACTIVATE_PARENT
constexpr uint32_t HOVER = 4;  // not read; hover tests are press tests
}  // namespace GUIHitFlags

// The display mode's rectangle {0, 0, width, height} in back-buffer pixels:
// the one place the GUI learns the size of its screen. Mouse positions from
// the input layer are already back-buffer pixels (HiDPI scaling and the
// letter box are undone there), so GUI and mouse agree without conversion.
FRect guiScreenRect();
// Tests without a device: a fixed screen size; 0 x 0 asks the device again.
void setGuiScreenSizeForTests(uint32_t width, uint32_t height);

// The rectangle of the parameters inside a parent rectangle.
FRect calcRect(const GUIRectParams& params, const FRect& parent);
// The size parameter with the AS_VERH aspect correction folded into its
// offsets, measured against the reference window's screen rect.
void getEffectiveSize(const GUIRectParams& params, GUIPosParam& out, const GUIWindow& reference);

// Blends two goals; current gives the draw and window options base, live
// the rectangle and the parts no goal carries.
GUIAnimationsGoal interpolateGoals(const GUIAnimationsGoal& a, const GUIAnimationsGoal& b,
                                   const GUIAnimationsGoal& current, const GUIAnimationsGoal& live, double t);
GUIRectParams interpolateRectParams(const GUIRectParams& x, const GUIRectParams& y, const GUIRectParams& base, double t,
                                    uint32_t bits);
GUIDrawOptions interpolateDrawOptions(const GUIDrawOptions& a, const GUIDrawOptions& b, const GUIDrawOptions& base,
                                      double t, int32_t frontMode, int32_t backMode);
GUIWindowOptions interpolateWindowOptions(const GUIWindowOptions& a, const GUIWindowOptions& b,
                                          const GUIWindowOptions& base, double t);
// The goal past g by percent of the way from s (position and size REL and
// OFF values only).
GUIAnimationsGoal makeOvershootGoal(const GUIAnimationsGoal& s, const GUIAnimationsGoal& g, float percent);

class GUIWindow : public NamedObject {
public:
    // Signals, in this order.
    sigslot::signal1<GUIWindow&> focused;
    sigslot::signal1<GUIWindow&> unfocused;
    sigslot::signal1<GUIWindow&> mouseEntered;
    sigslot::signal1<GUIWindow&> mouseLeft;
    sigslot::signal1<GUIWindow&> dragged;
    // (window, draw self, unread flag, draw children); listeners may clear
    // the first and the third.
    sigslot::signal4<GUIWindow&, bool&, bool&, bool&> preDraw;
    sigslot::signal2<GUIWindow&, const bool&> drawnSelf;
    sigslot::signal2<GUIWindow&, const bool&> drawnSubWindows;
    sigslot::signal1<GUIWindow&> leftClicked;
    sigslot::signal1<GUIWindow&> rightClicked;
    sigslot::signal1<GUIWindow&> rectChanged;
    sigslot::signal2<GUIWindow&, GUIAnimationsGoal&> goalChanged;
    sigslot::signal2<GUIWindow&, GUIAnimationsGoal&> goalReached;
    sigslot::signal0<> layerChanged;
    sigslot::signal2<GUIWindow&, const bool&> leftPressed;
    sigslot::signal2<GUIWindow&, const bool&> rightPressed;
    sigslot::signal2<GUIWindow&, const bool&> leftReleased;
    sigslot::signal2<GUIWindow&, const bool&> rightReleased;
    sigslot::signal1<GUIWindow&> childRemoving;
    sigslot::signal1<GUIWindow&> childAdding;
    sigslot::signal2<GUIWindow&, const bool&> childRemoved;
    sigslot::signal2<GUIWindow&, const bool&> childAdded;

    // From a WINDOW description node (keys, templates, child windows).
    explicit GUIWindow(XMLNode& node);
    // An empty window: defaults, user id = name, a plain drawer.
    explicit GUIWindow(const std::wstring& name);
    // Same state, new id, no parent, no children, no connections.
    GUIWindow(const GUIWindow& other);
    GUIWindow& operator=(const GUIWindow&) = delete;
    ~GUIWindow() override;

    virtual GUIWindow* clone() const;
    virtual void setUserId(const std::wstring& id);

    // Input (mouse states carry back-buffer pixels).
    virtual void leftButtonDown(MouseState& state);
    virtual void leftButtonUp(MouseState& state);
    virtual void rightButtonDown(MouseState& state);
    virtual void rightButtonUp(MouseState& state);
    virtual void mouseMove(MouseState& state, int axis);

    // Drawing: the draw pass of the subtree, and the window as a root.
    virtual void draw(const FRect& clip);
    virtual void render(bool ownBatch);
    // Steps the window and its children. A subtree that came to rest (see
    // isStill) is left out of the next steps until something wakes it.
    virtual void update(double dt);
    // Whether the subtree rested after its last step: no blend, mover,
    // moving drawer, animation, hover or press left to step, and every
    // child at rest. Everything that may start a window moving again wakes
    // it (and so its ancestors): the members that hand out its state to be
    // changed, its goal, input, drawer and child changes.
    bool isAtRest() const { return atRest; }
    // Keeps the hover time counting, while hovered, until it passes `time`.
    void wantHoverTime(double time) {
        if (time <= inputState.hoverTimeWanted) return;
        inputState.hoverTimeWanted = time;
        wake();
    }
    void wake() {
        for (GUIWindow* w = this; w != nullptr && w->atRest; w = w->parent) w->atRest = false;
    }
    virtual void drawShape();
    virtual void drawSelf();
    // Adds what the window's own picture is drawn from (not its children's)
    // to the stamp; controls add their values. The GUI compares the stamps
    // of its visible trees after each update to learn whether to draw again.
    virtual void addToPictureStamp(PictureStamp& stamp) const;
    // Whether all the window draws of itself stays inside its screen
    // rectangle, so that a change of the window alone needs no more than
    // that part of the screen drawn again. No by default: frames, drawers
    // and the windows others draw into may reach outside.
    virtual bool drawsInsideRect() const { return false; }
    // Whether drawSelf paints nothing outside the screen rectangle and no
    // one draws on the window's draw signals, so that a frame redrawing only
    // another part of the screen may leave the window out. A plain window's
    // drawer stays inside unless it turns, wanders or draws an image
    // unscaled (which may be larger than the window); controls that paint
    // more than the drawer say no.
    virtual bool paintsOnlyInsideRect() const;
    // Whether drawShape draws anything at all. A clipping window
    // (DRAW_IN_CLIENT_ONLY) without a shape leaves its children nowhere to
    // show; the stencil pass warns once per window about it.
    virtual bool hasShape() const;

    // Layer order.
    virtual void bringChildToFront(GUIWindow* child);
    virtual void bringToFront();
    virtual void sendChildToBack(GUIWindow* child);
    virtual void sendToBack();

    // Activity, focus, hover.
    virtual bool isActive();
    virtual void setFocus(bool on);
    virtual bool canLoseFocus() { return true; }
    virtual void setHover(bool on, GUIWindow* successor);
    virtual bool canBePressed() { return true; }
    virtual bool canLoseHover() { return true; }
    // The off halves of setFocus and setHover on this very window, without
    // handing over to the parent: the GUI system ends the focus and the
    // hover of a window that leaves the tree with them, so it hears
    // unfocused and mouseLeft like any other window that loses them.
    void endFocus();
    void endHover(GUIWindow* successor);

    // Tree. addChild with adoptReference keeps the caller's reference in
    // the list; append puts the child last, else first.
    virtual bool addChild(GUIWindow* child, const bool& adoptReference = false, const bool& append = true);
    virtual bool removeChild(GUIWindow* child);
    // Detaches every child: each loses its parent pointer and its link to
    // this window, then its list reference. Emits nothing.
    virtual void removeAllChildren();

    // Templates (description files).
    virtual void applyVorlagePost();
    virtual void applyVorlage(const GUIVorlageRef& ref);
    virtual void copyFromVorlage(GUIWindow* vorlage, const unsigned& mask);

    // Whether both draw passes descend into a child.
    virtual bool shouldDrawChild(unsigned index, GUIWindow* child);

    // Stencil pass of the subtree (drawing side).
    void createStencilBuffer(int32_t& counter, int32_t parentBit, const FRect& clip, bool root);
    // Slot of the device-lost signal.
    void releasePixelState();

    void setParent(GUIWindow* newParent);
    GUIWindow* getParent() const { return parent; }
    void getChildren(GUIWindowList& out) const;
    const GUIWindowList& children() const { return childList; }
    void getAllDescendants(GUIWindowList& out) const;
    GUIWindow* findWindow(const std::wstring& name);

    // Goals.
    GUIAnimationsGoal& getAnimationGoal(const std::wstring& name);
    bool hasAnimationGoal(const std::wstring& name) const;
    const GUIAnimationsGoal& getCurrentGoal() {
        wake();
        return currentGoal;
    }
    const GUIAnimationsGoal& getStartGoal() {
        wake();
        return startGoalOrCurrent();
    }
    std::vector<GUIAnimationsGoal*>& getGoals() {
        wake();
        return goals;
    }
    // The goal the window stands at or blends toward; valid until the
    // window's goals or blend change.
    const GUIAnimationsGoal& getTargetGoal() const;
    void blendToGoal(const std::wstring& name, const double& speedFactor = 1.0, const bool& force = false);
    void setGoal(const std::wstring& name);
    void applyGoal(const GUIAnimationsGoal& goal);
    void resetGoals();
    void resetInterpolatedGoal();
    bool isBlending() const;
    void retargetBlend(const GUIAnimationsGoal& goal);
    GUIGoalBlend& getBlend() {
        wake();
        return ensureBlend();
    }
    // Whether the window holds the state of a blend: it gets one at its
    // first blend (or the first call of getBlend), not before.
    bool holdsBlend() const { return blend != nullptr; }
    void calcScreenRect();

    // Input queries and the drag.
    GUIWindow* windowAt(float x, float y, const FRect& clip, uint32_t flags);
    bool isOverlapped();
    bool isOverlapped(GUIWindow* w, GUIWindow* stop);
    bool moveTo(float x, float y);
    GUIWindow* getDragFrame();

    // State.
    GUIRectParams& getRectParams() {
        wake();
        return rectParams;
    }
    GUIDrawOptions& getDrawOptions() {
        wake();
        return drawOptions;
    }
    const GUIDrawOptions& getDrawOptions() const { return drawOptions; }
    GUIWindowOptions& getOptions() {
        wake();
        return options;
    }
    const GUIWindowOptions& getOptions() const { return options; }
    GUIPosParam& getMinSize() {
        wake();
        return minSize;
    }
    GUIPosParam& getMaxSize() {
        wake();
        return maxSize;
    }
    GUIInputState& getInputState() {
        wake();
        return inputState;
    }
    const GUIInputState& getInputState() const { return inputState; }
    FRect getScreenRect() const { return screenRect; }
    const std::wstring& getUserId() const { return userId; }
    void* getUserData() const { return userData; }
    void setUserData(void* data) { userData = data; }
    double getAbsoluteAlpha() const;
    platform::math::Color getDrawColor() const;
    bool isEnabledUpwards() const;
    int32_t getStencilBit() const { return stencilBit; }

    // A modal top-level window takes the mouse while the flag is set: the
    // GUI's hit test stops at it, so the windows behind it are not hit; its
    // own subtree and the windows in front of it still are. The menu that
    // shows the window sets and clears the flag (GUIMenuN::setModal).
    void setModal(bool on) { modal = on; }
    bool isModal() const { return modal; }

    // Drawer and movers (owned).
    GUIWindowDrawer* getDrawer() const { return drawer; }
    void setDrawer(GUIWindowDrawer* newDrawer);
    std::vector<GUIWindowMover*>& getMovers() {
        wake();
        return movers;
    }

    // Tooltip parameter sets (one reference each).
    GUITooltipParam* getTooltipParam() const;
    GUITooltipParam* findTooltipParam(const std::wstring& name) const;
    GUITooltipParam* findTooltipParamById(const unsigned& id) const;
    void copyTooltipParams(const GUIWindow& other);
    std::vector<GUITooltipParam*>& getTooltipParams() { return tooltipParams; }

    // Template references.
    GUIVorlageRef& getVorlagePre() { return vorlagePre; }
    GUIVorlageRef& getVorlagePost() { return vorlagePost; }
    uint32_t& getVorlageMask() { return vorlageMask; }

    // Slots.
    void onChildLayerChanged();
    void onGoalInterpolate(GUIGoalBlend& sender, const GUIAnimationsGoal& a, const GUIAnimationsGoal& b, const float& t,
                           GUIAnimationsGoal& out);
    void onBlendEnd(GUIGoalBlend& sender);

protected:
    void sortChildren();
    // The child moves to the end (front) or start (back) of its layer; the
    // move climbs to this window when it may move.
    void moveChildInLayer(GUIWindow* child, bool toFront);
    void moveInLayer(bool toFront);
    // The blend, made (and connected) at its first use: most windows never
    // blend, and a blend's keys and segment are some 2 KB a window.
    GUIGoalBlend& ensureBlend();
    // The live parts as a goal (the base of a blend step).
    GUIAnimationsGoal liveGoal() const;
    const GUIAnimationsGoal& startGoalOrCurrent() const { return startGoal ? *startGoal : currentGoal; }
    // Holds the start goal apart (a copy of the current one when they were
    // the same); its reference stays valid until the start and current goal
    // are set together again (setStartAndCurrentGoal).
    GUIAnimationsGoal& keepStartGoal();
    // Start and current goal both become this one.
    void setStartAndCurrentGoal(const GUIAnimationsGoal& goal);
    // The goal of that name, else the start goal.
    const GUIAnimationsGoal& findAnimationGoal(const std::wstring& name) const;
    void pressDown(MouseState& state, bool left);
    void pressUp(MouseState& state, bool left);
    // Drawer, movers and tooltip sets (gui_window_parts.cpp).
    void makePlainDrawer();
    void copyPartsFrom(const GUIWindow& other);
    void destroyParts();
    void updateParts(double dt);
    // Whether the window's own step (not its children's) would change
    // nothing now; controls with state of their own add theirs.
    virtual bool isStill() const;
    void applyMovers(FRect& rect, const FRect& parentRect);
    // Copies of the other window's tooltip sets, owned by this window; and
    // their release.
    void copyTooltipSetsFrom(const GUIWindow& other);
    void releaseTooltipSets();

    GUIRectParams rectParams;
    GUIPosParam minSize;
    GUIPosParam maxSize;
    GUIDrawOptions drawOptions;
    GUIWindowOptions options;
    GUIInputState inputState;
    FRect screenRect;
    std::vector<GUIAnimationsGoal*> goals;
    // The goal the window was read with, held only once the current goal has
    // gone another way: most windows never move from their start, and a
    // goal is some 460 bytes. Read it through startGoalOrCurrent(); before
    // the current goal alone changes, keepStartGoal().
    std::unique_ptr<GUIAnimationsGoal> startGoal;
    GUIAnimationsGoal currentGoal;
    std::unique_ptr<GUIGoalBlend> blend;
    // Without a blend: whether one made now would still need its first step
    // (a new blend is dirty until a step evaluates it).
    bool blendUnstepped = true;
    GUIWindowList childList;
    GUIWindow* parent = nullptr;
    void* userData = nullptr;
    GUIVorlageRef vorlagePre;
    GUIVorlageRef vorlagePost;
    uint32_t vorlageMask = 0xFFFFFFFFu;
    std::wstring userId;
    std::vector<GUITooltipParam*> tooltipParams;
    int32_t stencilBit = -1;
    bool shapelessClipWarned = false;
    // The device's pixel state saved around a clipping window (drawing side).
    platform::gfx::StateBlock* pixelState = nullptr;  // owned
    std::vector<GUIWindowMover*> movers;
    GUIWindowDrawer* drawer = nullptr;
    bool modal = false;
    // Set by a step that found the subtree still (see isAtRest).
    bool atRest = false;
};

// Stable ascending EBENE order (unsigned), equal layers keep their order.
void sortByEbene(GUIWindowList& list);
// Every occurrence of the window leaves the list; when there was one it
// comes back once at the end (front) or the start (back); then re-sorts.
void moveWithinLayer(GUIWindowList& list, GUIWindow* window, bool toFront);

}  // namespace Orvo
