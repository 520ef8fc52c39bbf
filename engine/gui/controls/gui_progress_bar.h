#pragma once

// A bar filled to the fraction value / maximum. A progress part (a plain
// window) takes the filled size, or is drawn by the bar with its image cut
// to the fraction; a label lies over the whole bar. The game sets maximum
// and value and listens for the bar reaching its maximum.

#include <cstdint>
#include <string>

#include "engine/core/sigslot.h"
#include "engine/gui/gui_window.h"
#include "platform/gfx/types.h"

namespace Orvo {

class GUILabel;
class Texture2D;

class GUIProgressBar : public GUIWindow {
public:
    enum BarType : int32_t {
        LEFT_RIGHT = 0,
        RIGHT_LEFT = 1,
        TOP_BOTTOM = 2,
        BOTTOM_TOP = 3,
        MODULATE = 10,
        ANIMATION = 11,
    };

    // (bar, displayed fraction, before clamping).
    sigslot::signal2<GUIProgressBar&, const float&> valueChanged;
    sigslot::signal1<GUIProgressBar&> finished;

    explicit GUIProgressBar(XMLNode& node);
    GUIProgressBar(const GUIProgressBar& other);
    ~GUIProgressBar() override;

    GUIWindow* clone() const override;
    void addToPictureStamp(PictureStamp& stamp) const override;
    void setUserId(const std::wstring& id) override;
    void drawShape() override;
    void drawSelf() override;
    // The parts lie inside the bar (the progress part of MODULATE one pixel
    // wider, within the rounding every drawn rectangle is given): the bar
    // and its parts stay inside its rectangle when each of them does.
    bool drawsInsideRect() const override;
    bool paintsOnlyInsideRect() const override { return drawsInsideRect(); }
    bool addChild(GUIWindow* child, const bool& adoptReference = false, const bool& append = true) override;
    bool removeChild(GUIWindow* child) override;
    void removeAllChildren() override;
    void copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) override;
    bool shouldDrawChild(unsigned index, GUIWindow* child) override;

    // value / maximum, snapped to the granularity when it is above 0. A
    // maximum of 0 gives 1 once the value reaches it, else 0.
    float getFraction() const;
    void setValue(float v);
    void addValue(float d);
    void setFraction(float f);
    // Neither signals nor clamps; the fill follows at once.
    void setMaxValue(float m);
    void updateBar();

    float getValue() const { return value; }
    float getMaxValue() const { return maxValue; }
    bool isFinishedNow() const { return isFinished; }
    BarType getBarType() const { return barType; }
    float getGranularity() const { return granularity; }
    bool getCutTexture() const { return cutTexture; }
    bool getOnlyOneFinishMsg() const { return onlyOneFinishMsg; }
    GUIWindow* getProgressWindow() const { return progressWindow; }
    GUILabel* getLabel() const { return label; }

private:
    void applyValue(float v);
    void adoptParts();
    void drawCut();
    // The texture and the source rectangle the cut drawing shows; false
    // when it shows nothing.
    bool cutSource(Texture2D*& texture, platform::gfx::Rect& source) const;
    // The fraction shown by a fill that grows along the bar: cut down to
    // whole pixels of the bar's length, so that a value that moves the fill
    // by less than a pixel leaves the picture as it is. Fractions outside
    // (0, 1) and the other kinds stay as they are.
    float toWholePixels(float f) const;
    // What the bar draws of its progress part: the fill as shown and the
    // part it is drawn in or with.
    void addFillToPictureStamp(PictureStamp& stamp) const;
    // Wakes the bar when its fill is drawn otherwise than before.
    void wakeWhenFillChanged(const PictureStamp& before);

    float maxValue = 1.0f;
    float value = 0.0f;
    bool cutTexture = false;
    BarType barType = LEFT_RIGHT;
    GUIWindow* progressWindow = nullptr;  // held by the child list
    GUILabel* label = nullptr;            // held by the child list
    float granularity = 0.0f;
    bool drawingShape = false;
    bool onlyOneFinishMsg = false;
    bool isFinished = false;
};

}  // namespace Orvo
