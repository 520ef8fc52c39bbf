#pragma once

// The window that shows the tip of the window under the mouse. Once the
// mouse has rested on a window for the delay of the matching tooltip set,
// the tip takes that set's text into its label, sizes itself to the text,
// sits next to the mouse inside its parent and blends to its goal "AN";
// leaving, moving away or a tip that no longer applies blends it to "AUS".
// The GUI system drives every tooltip from its mouse handling.

#include <cstdint>
#include <string>

#include "engine/gui/gui_hover_watcher.h"
#include "engine/gui/gui_window.h"

namespace Orvo {

class GUILabel;
class GUITooltipParam;
class MouseState;

class GUITooltip : public GUIWindow, public GUIHoverWatcher {
public:
    explicit GUITooltip(XMLNode& node);
    GUITooltip(const GUITooltip& other);
    ~GUITooltip() override;

    GUIWindow* clone() const override;
    void update(double dt) override;
    // A tip follows its target's hover time, which wakes nothing: it steps
    // while it waits for the time to pass its mark, and while a listener
    // may change its text; a new target, a move of the pointer or a changed
    // set wakes it.
    bool isStill() const override;

    void setActive(const bool& on);
    bool isTipActive() const { return active; }
    // The hovered window has just been set (may be null).
    void onHoverChanged(GUIWindow* window) override;
    void onMouseMove(MouseState& state) override;

    bool isShown() const { return shown; }
    double getShowAt() const { return showAt; }
    GUIWindow* getTarget() const { return target; }
    GUITooltipParam* getTipParam() const { return tipParam; }
    GUILabel* getLabel() const { return label; }
    uint32_t getTooltipId() const { return tooltipId; }

private:
    enum PlaceMode : unsigned { PLACE_NONE = 0, PLACE_POSITION = 1, PLACE_SIZE = 2 };

    void readParams(XMLNode& params);
    double delayOf(const GUITooltipParam& set) const;
    double targetHoverTime() const;
    void retarget(GUIWindow* window);
    // The target's hover time counts on until it passes showAt.
    void holdTargetHoverTime();
    void place(unsigned mode);
    void keepInsideParent();
    void setTipParam(GUITooltipParam* set);

    GUIWindow* target = nullptr;          // one reference
    GUITooltipParam* tipParam = nullptr;  // one reference
    GUILabel* label = nullptr;            // one reference
    bool active = true;
    uint32_t tooltipId = 0;
    double showAt = 1.0;
    double delay = 1.0;
    GUIPosParam posOffset;
    GUIPosParam sizeOffset;
    GUIPosParam defaultSize;
    bool useDefaultTip = true;
    bool shown = false;
    float mouseRel[2] = {0.0f, 0.0f};
    float mousePixel[2] = {0.0f, 0.0f};
    float anchor[2] = {0.0f, 0.0f};
    float onlyStaticMaxDist = 5.0f;
    bool onlyStatic = true;
    bool staticPosition[2] = {false, false};
    bool staticSize[2] = {false, false};
};

}  // namespace Orvo
