#pragma once
// The table's 2D camera. Cards, piles and particles live in view space; the
// table is drawn into the table rectangle in table units, and the camera
// maps between the two with a pan offset and a zoom:
//   table point = pan + view point x zoom.
// Pan x, pan y and zoom each glide to their targets as the camera is
// updated. The camera can be bounded to an area of view space, pans while a
// mouse button is held, zooms with the wheel around the pointer, scrolls
// while the pointer rests near the edges of the view, and fits a rectangle
// of view space into the view.
#include <array>
#include <cstdint>

#include "engine/core/interpolation.h"
#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "platform/gfx/types.h"
#include "platform/math/vector.h"

namespace Orvo {
class MouseState;
}

namespace Solitaire {

class SolitaireCamera : public Orvo::NamedObject {
public:
    using Vec2 = platform::math::Vector2;
    using Value = Orvo::Interpolation<float, float>;

    // Edge bits returned by update.
    enum Edge : int32_t {
        EDGE_LEFT = 1,
        EDGE_TOP = 2,
        EDGE_RIGHT = 4,
        EDGE_BOTTOM = 8,
    };
    // Pan button values besides a button number.
    static constexpr int32_t PAN_ON_EVERY_MOVE = -1;
    static constexpr int32_t PAN_BY_EDGES = -2;

    // Speed and exponent of the three gliding values.
    SolitaireCamera(float speed, float exponent);

    // Emitted twice around a wheel zoom with the pointer and a point that
    // starts as the pointer; a slot may replace it by the matching table
    // point.
    sigslot::signal2<const Vec2&, Vec2&> onPointQuery;

    // The transforms; withTargets uses where the values glide to instead of
    // where they are.
    Vec2 tableToView(const Vec2& table, bool withTargets) const;
    Vec2 viewToTable(const Vec2& view, bool withTargets) const;
    // A point in fractions of the screen rectangle into view space.
    Vec2 relativeToView(const Vec2& fraction, bool withTargets) const;

    Vec2 getPanOffset() const { return {panX_.value, panY_.value}; }
    float getZoom() const { return zoom_.value; }
    Vec2 getPanTarget() const { return {panX_.endValue, panY_.endValue}; }
    float getZoomTarget() const { return zoom_.endValue; }
    // Left, top, right, bottom in view space.
    const std::array<float, 4>& getArea() const { return area_; }
    bool isBounded() const { return bounded_; }
    const platform::gfx::Rect& getViewRect() const { return viewRect_; }
    const platform::gfx::Rect& getScreenRect() const { return screenRect_; }

    // The gliding values themselves, for their signals.
    Value& panXValue() { return panX_; }
    Value& panYValue() { return panY_; }
    Value& zoomValue() { return zoom_; }

    // Pan and zoom at once, without gliding or bounds.
    void setView(const Vec2& pan, float zoom);

    // New targets, clamped to the area while bounded. A speed factor of 0
    // (or a camera speed of 0) jumps there. True when the target moved by
    // more than 0.1 (pan) or 0.001 (zoom).
    bool setPanX(float target, float speedFactor);
    bool setPanY(float target, float speedFactor);
    bool setZoom(float target, float speedFactor);

    // Stores the area; targets that now lie outside it glide back in.
    void setArea(float left, float top, float right, float bottom);
    void setBounded(bool on) { bounded_ = on; }
    void setMaxZoom(float zoom) { maxZoom_ = zoom; }
    void setMinZoom(float zoom) { minZoom_ = zoom; }
    // A pan button of -1 pans on every mouse move, -2 never by dragging but
    // by the edges; a negative zoom button needs no button for the wheel.
    void setPanButtons(int32_t panButton, int32_t zoomButton);
    // Fractions of the view rectangle's width (left, right) or height.
    void setEdgeZones(float left, float top, float right, float bottom);
    // Table units per second.
    void setEdgeSpeeds(float x, float y);
    // While bounded the current targets are applied again at once.
    void setViewRect(const platform::gfx::Rect& rect);
    void setScreenRect(const platform::gfx::Rect& rect) { screenRect_ = rect; }

    // Zooms and pans so that the view-space rectangle from topLeft to
    // bottomRight fills the view (fill: no border, the longer side is cut)
    // or fits into it whole, centred on the axis with room to spare.
    void fitArea(const Vec2& topLeft, const Vec2& bottomRight, float speedFactor, bool fill);

    // Buttons alone change nothing.
    void onMouseButton(Orvo::MouseState& state, int32_t button);
    // Drag panning and wheel zoom; true when it panned or zoomed.
    bool onMouseAxis(Orvo::MouseState& state, int32_t axis);
    // Advances the gliding values, then scrolls at the edges (only with the
    // pan button -2, a pointer and scrolling allowed). Returns the Edge bits
    // of the edges that scrolled.
    int32_t update(double step, const Vec2* pointer, bool edgeScrolling);

private:
    // While bounded, moves position and zoom so that the view shows nothing
    // outside the area as far as its size allows. True when either changed.
    bool clampToArea(Vec2& position, float& zoom) const;
    // rounding: how far apart two targets may be and still count as the
    // same one (see panRounding).
    bool retarget(Value& value, float target, float speedFactor, float threshold, float rounding);
    float panRounding(float target) const;

    Value panX_{0.0f};
    Value panY_{0.0f};
    Value zoom_{1.0f};
    float speed_;
    float exponent_;
    int32_t panButton_ = 0;
    int32_t zoomButton_ = 0;
    platform::gfx::Rect viewRect_{0, 0, 1024, 768};
    platform::gfx::Rect screenRect_{0, 0, 1024, 768};
    std::array<float, 4> area_;
    bool bounded_ = true;
    float maxZoom_;
    float minZoom_ = 0.0f;
    std::array<float, 4> edgeZones_{0.1f, 0.1f, 0.1f, 0.1f};
    Vec2 edgeSpeeds_{50.0f, 50.0f};
};

}  // namespace Solitaire
