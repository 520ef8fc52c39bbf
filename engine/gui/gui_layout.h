#pragma once

// Layout managers: a window's options may hold one, and it places the
// window's children after the window's own rectangle is known.

namespace Orvo {

class GUIWindow;

class GUILayoutManager {
public:
    virtual ~GUILayoutManager() = default;
    virtual void layout(GUIWindow& window);
    // The child's place comes from its place in the window's child list.
    virtual bool places(const GUIWindow& child) const;
};

// Docks the children marked LEFT, RIGHT, TOP, BOTTOM or FILL.
class GUILayoutFILL : public GUILayoutManager {
public:
    void layout(GUIWindow& window) override;
    bool places(const GUIWindow& child) const override;
};

// Docks like GUILayoutFILL, then shifts every docked child by the offset.
class GUILayoutFILL_WOffset : public GUILayoutManager {
public:
    void layout(GUIWindow& window) override;
    bool places(const GUIWindow& child) const override;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

}  // namespace Orvo
