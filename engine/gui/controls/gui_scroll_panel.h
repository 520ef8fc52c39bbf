#pragma once

// A window that shows more content than fits: the content lives in an inner
// panel window that clips it, and up to three scroll bars (right, optional
// left, bottom) move it by step buttons, the wheel, knob drags, scrollTo,
// an automatic correction against the panel's edges, focus following and
// smooth scrolling. Every move changes the content windows' position
// offsets; scrollOffset holds the total shift applied that way.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/gui/gui_window.h"

namespace Orvo {

class GUIScrollPanel : public GUIWindow {
public:
    // Direction flags of scrollBy.
    static constexpr unsigned SCROLL_LEFT = 1, SCROLL_RIGHT = 2, SCROLL_UP = 4, SCROLL_DOWN = 8;
    // FOCUS_BORDER flags: scroll a further focus-area length past the edge.
    static constexpr unsigned FOCUS_RIGHT = 1, FOCUS_BOTTOM = 2;

    sigslot::signal1<GUIScrollPanel&> scrolledUp;
    sigslot::signal1<GUIScrollPanel&> scrolledDown;
    sigslot::signal1<GUIScrollPanel&> scrolledLeft;
    sigslot::signal1<GUIScrollPanel&> scrolledRight;
    sigslot::signal1<GUIScrollPanel&> scrolledVertically;
    sigslot::signal1<GUIScrollPanel&> scrolledHorizontally;
    sigslot::signal1<GUIScrollPanel&> scrolled;

    explicit GUIScrollPanel(XMLNode& node);
    GUIScrollPanel(const GUIScrollPanel& other);
    ~GUIScrollPanel() override;

    GUIWindow* clone() const override;
    void setUserId(const std::wstring& id) override;
    void mouseMove(MouseState& state, int axis) override;
    void update(double dt) override;
    // The panel measures its content at every step while it moves; it
    // rests once a step found nothing to correct, nothing to scroll to and
    // no scroll left to go. Its content's changes wake it (they wake their
    // ancestors), as do the queued scrolls and a window to bring into view.
    bool isStill() const override;
    // Content goes into the panel window.
    bool addChild(GUIWindow* child, const bool& adoptReference = false, const bool& append = true) override;
    bool removeChild(GUIWindow* child) override;
    void removeAllChildren() override;
    void applyVorlagePost() override;
    void copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) override;

    void showScrollBars(bool horizontal, bool vertical);
    void updateScrollBars();
    void scrollBy(unsigned direction, float amount);
    void scrollTo(float x, float y);
    // The part is given as fractions of the window's rectangle; the next
    // update that needs no correction scrolls it into view, then forgets it.
    void setFocusWindow(GUIWindow* window, const FRect& part);

    // Slots.
    void onRectChanged(GUIWindow& window);
    void onChildAdded(GUIWindow& child, const bool& added);
    void onChildRemoved(GUIWindow& child, const bool& removed);
    void onButtonClicked(GUIWindow& button);
    void onKnobDragged(GUIWindow& knob);

    GUIWindow* getPanelWindow() const { return panelWindow; }
    GUIWindow* getUpButton() const { return upButton.get(); }
    GUIWindow* getDownButton() const { return downButton.get(); }
    GUIWindow* getUpButtonLeft() const { return upButtonLeft.get(); }
    GUIWindow* getDownButtonLeft() const { return downButtonLeft.get(); }
    GUIWindow* getLeftButton() const { return leftButton.get(); }
    GUIWindow* getRightButton() const { return rightButton.get(); }
    GUIWindow* getVerticalKnob() const { return verticalKnob; }
    GUIWindow* getVerticalKnobLeft() const { return verticalKnobLeft; }
    GUIWindow* getHorizontalKnob() const { return horizontalKnob; }
    GUIWindow* getVerticalTrack() const { return verticalTrack.get(); }
    GUIWindow* getVerticalTrackLeft() const { return verticalTrackLeft.get(); }
    GUIWindow* getHorizontalTrack() const { return horizontalTrack.get(); }
    GUIWindow* getFocusWindow() const { return focusWindow.get(); }

    platform::math::Vector2 getScrollOffset() const { return {scrollOffsetX, scrollOffsetY}; }
    // left, top, right, bottom: content hidden beyond each edge (negative: a gap).
    FRect getOverflow() const { return FRect(overflowLeft, overflowTop, overflowRight, overflowBottom); }
    float getPending(unsigned direction) const;
    bool isVerticalShown() const { return verticalShown; }
    bool isHorizontalShown() const { return horizontalShown; }
    bool usesLeftRight() const { return useLeftRight; }
    bool hasNoButtons() const { return noButtons; }
    float getScrollSpeed() const { return scrollSpeed; }
    void setScrollSpeed(float speed) { scrollSpeed = speed; }
    platform::math::Vector2 getSizeAbsolute() const { return {sizeAbsX, sizeAbsY}; }
    platform::math::Vector2 getSizeRelative() const { return {sizeRelX, sizeRelY}; }
    unsigned getFocusBorder() const { return focusBorder; }
    bool isAutoScroll() const { return autoScroll; }
    bool isAutoFocus() const { return autoFocus; }
    bool isClickOnFirstInPanel() const { return clickOnFirstInPanel; }
    bool usesLayoutManager() const { return useLayoutManager; }
    uint8_t getVerticalRaster() const { return verticalRaster; }

private:
    struct Change {
        float pixels = 20.0f;
        float fraction = 0.0f;
    };

    void readParams(XMLNode& params);
    void readVerticalBlock(XMLNode& block);
    void readHorizontalBlock(XMLNode& block);
    void createMissingParts();
    void nameParts();
    // Knob options, connections and knobs into their tracks; content into
    // the panel window; the first bar layout; the rectangle connections.
    void finishConstruction();
    void connectBar(GUIWindow* up, GUIWindow* down, GUIWindow* knob, GUIWindow* track);
    void layoutParts();

    // Content rectangle union and overflows; false without content.
    bool measure(FRect& p, FRect& c);
    void storeOverflows(const FRect& p, const FRect& c);
    void shiftContent(float dx, float dy);
    void scrollStep(unsigned direction, float step);
    // Drops the focus window once it is no longer inside the content: its
    // content window, or it itself deeper down, left the panel.
    void dropFocusOutsideContent();

    GUIWindow* panelWindow = nullptr;  // reference held by the child list
    Ref<GUIWindow> upButton, upButtonLeft, downButton, downButtonLeft;
    GUIWindow* verticalKnob = nullptr;      // reference held by its track
    GUIWindow* verticalKnobLeft = nullptr;  // reference held by its track
    Ref<GUIWindow> verticalTrack, verticalTrackLeft;
    bool noButtons = false;
    bool useLeftRight = false;
    Ref<GUIWindow> leftButton, rightButton;
    GUIWindow* horizontalKnob = nullptr;  // reference held by its track
    Ref<GUIWindow> horizontalTrack;
    float overflowLeft = 0.0f, overflowTop = 0.0f, overflowRight = 0.0f, overflowBottom = 0.0f;
    float scrollOffsetX = 0.0f, scrollOffsetY = 0.0f;
    Change verticalChange, horizontalChange;
    Change verticalWheelChange{0.0f, 0.1f}, horizontalWheelChange{0.0f, 0.1f};
    uint8_t verticalRaster = 0, horizontalRaster = 0;
    std::wstring layoutManagerName;
    bool useLayoutManager = false;
    std::wstring layoutManagerParams;
    float sizeAbsX = 50.0f, sizeAbsY = 50.0f;
    float sizeRelX = 0.0f, sizeRelY = 0.0f;
    float scrollSizeRelX = 1.0f, scrollSizeRelY = 1.0f;
    bool verticalScroll = false, horizontalScroll = false;
    bool verticalShown = false, horizontalShown = false;
    bool laidOut = false;  // the first layout is always carried out
    bool updating = false;
    bool scrolling = false;
    bool shifting = false;  // the content is being moved as a block
    bool autoScroll = false;
    // Held by reference and dropped when it leaves the content, so that a
    // window removed and destroyed before the next update is never read.
    Ref<GUIWindow> focusWindow;
    FRect focusPart{0.0f, 0.0f, 1.0f, 1.0f};
    bool autoFocus = false;
    unsigned focusBorder = 0;
    float pendingLeft = 0.0f, pendingRight = 0.0f, pendingUp = 0.0f, pendingDown = 0.0f;
    float scrollSpeed = -1.0f;
    bool isUserLayout = false;
    bool clickOnFirstInPanel = false;
    bool drawInClientOnly = true;
};

}  // namespace Orvo
