#pragma once

// A window that follows the mouse over the whole tree (the tooltips): the
// GUI system keeps every such window of a loaded tree and tells it of each
// change of the hovered window and of each mouse move, before the hovered
// window itself hears of it.

namespace Orvo {

class GUIWindow;
class MouseState;

class GUIHoverWatcher {
public:
    // The hovered window has just been set (may be null); also when it did
    // not change.
    virtual void onHoverChanged(GUIWindow* window) = 0;
    virtual void onMouseMove(MouseState& state) = 0;

protected:
    GUIHoverWatcher() = default;
    GUIHoverWatcher(const GUIHoverWatcher&) = default;
    GUIHoverWatcher& operator=(const GUIHoverWatcher&) = default;
    ~GUIHoverWatcher() = default;
};

}  // namespace Orvo
