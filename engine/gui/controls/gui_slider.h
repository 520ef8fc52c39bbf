#pragma once

// A number picked in a range by dragging a knob along a track, with
// optional step buttons at both ends and an optional label that the game
// fills through getLabel. The track is a child of the slider, the knob a
// child of the track.

#include <string>

#include "engine/core/sigslot.h"
#include "engine/gui/gui_window.h"

namespace Orvo {

class GUISlider : public GUIWindow {
public:
    sigslot::signal2<GUISlider&, const float&> valueChanged;

    explicit GUISlider(XMLNode& node);
    GUISlider(const GUISlider& other);
    ~GUISlider() override;

    GUIWindow* clone() const override;
    void addToPictureStamp(PictureStamp& stamp) const override;
    void setUserId(const std::wstring& id) override;
    void update(double dt) override;
    // The slider places its own parts; nothing else is added.
    bool addChild(GUIWindow* child, const bool& adoptReference = false, const bool& append = true) override;
    void removeAllChildren() override {}
    void copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) override;

    void setValue(const float& v);
    void setRange(const float& min, const float& max);
    float getValue() const { return value; }
    float getMin() const { return minValue; }
    float getMax() const { return maxValue; }
    GUIWindow* getLabel() const { return label; }
    void placeKnob();

    // Slots.
    void onButtonClicked(GUIWindow& button);
    void onKnobDragged(GUIWindow& knob);
    void onTrackRectChanged(GUIWindow& window);

    GUIWindow* getLeftButton() const { return leftButton; }
    GUIWindow* getRightButton() const { return rightButton; }
    GUIWindow* getTrack() const { return outerWindow; }
    GUIWindow* getKnob() const { return innerWindow; }
    bool isHorizontal() const { return horizontal; }
    float getGranularity() const { return granularity; }
    float getValueChange() const { return valueChange; }

private:
    // Clamped to the range, then snapped; the signal when it changed.
    void changeValue(float v);
    void addButton(GUIWindow* button, bool left);
    void connectButton(GUIWindow* button);

    // Parts not in the tree (a button without SHOW_BUTTONS, a label without
    // SHOW_LABEL) are held here alone; parts in the tree also by their list.
    GUIWindow* leftButton = nullptr;   // one reference
    GUIWindow* rightButton = nullptr;  // one reference
    GUIWindow* outerWindow = nullptr;  // one reference
    GUIWindow* innerWindow = nullptr;  // one reference
    GUIWindow* label = nullptr;        // one reference
    bool showButtons = false;
    bool showLabel = false;
    bool labelOnKnob = false;
    float minValue = 0.0f;
    float maxValue = 10.0f;
    float value = 5.0f;
    float valueChange = 3.0f;
    bool alternateMode = false;
    GUIPosParam knobBasePosition;
    bool horizontal = true;
    float granularity = -1.0f;
};

}  // namespace Orvo
