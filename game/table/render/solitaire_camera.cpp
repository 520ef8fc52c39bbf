#include "game/table/render/solitaire_camera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/runtime/input/mouse_state.h"

namespace Solitaire {

namespace {

void cameraPrepareValue(SolitaireCamera::Value& value, float speed, float exponent) {
    value.setActive(true);
    value.setSpeed(speed);
    value.exponent = exponent;
}

void cameraJumpValue(SolitaireCamera::Value& value, float target) {
    value.setValues(target, target, target, 1.0f, true);
}

}  // namespace

SolitaireCamera::SolitaireCamera(float speed, float exponent)
    : Orvo::NamedObject(std::wstring()),
      speed_(speed),
      exponent_(exponent),
      area_{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX},
      maxZoom_(FLT_MAX) {
    cameraPrepareValue(panX_, speed_, exponent_);
    cameraPrepareValue(panY_, speed_, exponent_);
    cameraPrepareValue(zoom_, speed_, exponent_);
}

SolitaireCamera::Vec2 SolitaireCamera::tableToView(const Vec2& table, bool withTargets) const {
    const Vec2 pan = withTargets ? getPanTarget() : getPanOffset();
    return (table - pan) / (withTargets ? zoom_.endValue : zoom_.value);
}

SolitaireCamera::Vec2 SolitaireCamera::viewToTable(const Vec2& view, bool withTargets) const {
    const Vec2 pan = withTargets ? getPanTarget() : getPanOffset();
    return pan + view * (withTargets ? zoom_.endValue : zoom_.value);
}

SolitaireCamera::Vec2 SolitaireCamera::relativeToView(const Vec2& fraction, bool withTargets) const {
    const Vec2 pan = withTargets ? getPanTarget() : getPanOffset();
    const float zoom = withTargets ? zoom_.endValue : zoom_.value;
    const float left = float(screenRect_.left), top = float(screenRect_.top);
    const float width = float(screenRect_.right) - left, height = float(screenRect_.bottom) - top;
    return {(width * fraction.x - pan.x) / zoom + left, (height * fraction.y - pan.y) / zoom + top};
}

void SolitaireCamera::setView(const Vec2& pan, float zoom) {
    cameraJumpValue(panX_, pan.x);
    cameraJumpValue(panY_, pan.y);
    cameraJumpValue(zoom_, zoom);
}

float SolitaireCamera::panRounding(float target) const {
    // The clamp's rounding grows with the numbers it works with (the view's
    // and the area's edges, the value itself: at 1000, eight units in the
    // last place are 1e-3, far below a pixel), so the margin does too.
    float magnitude = std::fabs(target);
    // (An area bounded to everything has edges at the float's limits.)
    if (bounded_) {
        for (const float edge : area_)
            if (std::fabs(edge) < 1.0e6f) magnitude = std::max(magnitude, std::fabs(edge));
    }
    for (const int32_t edge : {viewRect_.left, viewRect_.top, viewRect_.right, viewRect_.bottom})
        magnitude = std::max(magnitude, std::fabs(float(edge)));
    return std::max(1.0e-5f, magnitude * 8.0f * FLT_EPSILON);
}

bool SolitaireCamera::retarget(Value& value, float target, float speedFactor, float threshold, float rounding) {
    const bool moved = std::fabs(value.endValue - target) > threshold;
    const float speed = speed_ * speedFactor;
    // A target that differs from the current one only by rounding (a
    // centred view clamped again lands a few units in the last place away)
    // keeps the glide as it is: restarting it would move the camera by
    // those units on every update, and a table at rest would be drawn again
    // and again for a change nobody can see. A jump still lands at once.
    if (std::fabs(value.endValue - target) <= rounding && (speed > 0.0f || value.value == value.endValue)) return moved;
    if (speed > 0.0f) {
        // Glides from where it is now; the updates carry it on.
        value.setValues(value.value, target, value.value, 0.0f, false);
        value.setSpeed(speed);
    } else {
        cameraJumpValue(value, target);
    }
    return moved;
}

bool SolitaireCamera::setPanX(float target, float speedFactor) {
    Vec2 position(target, panY_.endValue);
    float zoom = zoom_.endValue;
    clampToArea(position, zoom);
    return retarget(panX_, position.x, speedFactor, 0.1f, panRounding(position.x));
}

bool SolitaireCamera::setPanY(float target, float speedFactor) {
    Vec2 position(panX_.endValue, target);
    float zoom = zoom_.endValue;
    clampToArea(position, zoom);
    return retarget(panY_, position.y, speedFactor, 0.1f, panRounding(position.y));
}

bool SolitaireCamera::setZoom(float target, float speedFactor) {
    float zoom = std::max(std::min(target, maxZoom_), minZoom_);
    // Only the zoom is taken: an area narrower than the view raises it.
    Vec2 position = getPanTarget();
    clampToArea(position, zoom);
    return retarget(zoom_, zoom, speedFactor, 0.001f, 1.0e-7f);
}

bool SolitaireCamera::clampToArea(Vec2& position, float& zoom) const {
    if (!bounded_) return false;
    bool changed = false;
    const float left = float(viewRect_.left), top = float(viewRect_.top);
    const float right = float(viewRect_.right), bottom = float(viewRect_.bottom);
    const float areaWidth = area_[2] - area_[0], areaHeight = area_[3] - area_[1];

    // Zoom in until the visible part is no larger than the area.
    float z = zoom;
    const float visibleWidth = (right - left) / zoom, visibleHeight = (bottom - top) / zoom;
    if (visibleWidth > areaWidth) {
        z = zoom * visibleWidth / areaWidth;
        changed = true;
    }
    if (visibleHeight > areaHeight) {
        z = std::max(z, zoom * visibleHeight / areaHeight);
        changed = true;
    }
    z = std::max(std::min(z, maxZoom_), minZoom_);
    zoom = z;

    // One axis at a time: a view wider than the area centres it by half the
    // difference of the two overhangs (in view units, which only matches
    // the table at zoom 1, the game's zoom); else the edge that shows
    // beyond the area is pulled back to it. A view that is already centred
    // stays as it is: pulling one of its edges back would push the area
    // against the other edge, and the next clamp would centre it again.
    const auto clampAxis = [&changed, z](float& pan, float low, float high, float areaLow, float areaHigh) {
        const float lowEdge = (low - pan) / z, highEdge = (high - pan) / z;
        const float lowOverhang = areaLow - lowEdge, highOverhang = highEdge - areaHigh;
        float moved = pan;
        if (highEdge - lowEdge > areaHigh - areaLow) {
            if (lowOverhang != highOverhang) moved = pan - (lowOverhang - highOverhang) * 0.5f;
        } else if (lowEdge < areaLow)
            moved = pan - (areaLow - lowEdge) * z;
        else if (highEdge > areaHigh)
            moved = pan - (areaHigh - highEdge) * z;
        if (moved != pan) changed = true;
        pan = moved;
    };
    clampAxis(position.x, left, right, area_[0], area_[2]);
    clampAxis(position.y, top, bottom, area_[1], area_[3]);
    return changed;
}

void SolitaireCamera::setArea(float left, float top, float right, float bottom) {
    area_ = {left, top, right, bottom};
    Vec2 position = getPanTarget();
    float zoom = zoom_.endValue;
    if (!clampToArea(position, zoom)) return;
    setPanX(position.x, 1.0f);
    setPanY(position.y, 1.0f);
    setZoom(zoom, 1.0f);
}

void SolitaireCamera::setPanButtons(int32_t panButton, int32_t zoomButton) {
    panButton_ = panButton;
    zoomButton_ = zoomButton;
}

void SolitaireCamera::setEdgeZones(float left, float top, float right, float bottom) {
    edgeZones_ = {left, top, right, bottom};
}

void SolitaireCamera::setEdgeSpeeds(float x, float y) { edgeSpeeds_ = Vec2(x, y); }

void SolitaireCamera::setViewRect(const platform::gfx::Rect& rect) {
    viewRect_ = rect;
    if (!bounded_) return;
    setPanX(panX_.endValue, 0.0f);
    setPanY(panY_.endValue, 0.0f);
    setZoom(zoom_.endValue, 0.0f);
}

void SolitaireCamera::fitArea(const Vec2& topLeft, const Vec2& bottomRight, float speedFactor, bool fill) {
    const float width = bottomRight.x - topLeft.x, height = bottomRight.y - topLeft.y;
    const float viewWidth = float(viewRect_.width()), viewHeight = float(viewRect_.height());
    // Without a view or an area there is nothing to fit; dividing would
    // give a zoom of 0 or infinity and every picture would collapse.
    if (!(width > 0.0f && height > 0.0f && viewWidth > 0.0f && viewHeight > 0.0f)) return;
    const float fx = width / viewWidth, fy = height / viewHeight;
    setZoom(1.0f / (fill ? std::min(fx, fy) : std::max(fx, fy)), speedFactor);
    const float z = zoom_.endValue;
    float x = -topLeft.x * z, y = -topLeft.y * z;
    // The axis that does not fill the view exactly is centred.
    const bool centreY = fill ? fy >= fx : fx > fy;
    if (centreY)
        y += (viewHeight - z * height) * 0.5f;
    else
        x += (viewWidth - z * width) * 0.5f;
    setPanX(x, speedFactor);
    setPanY(y, speedFactor);
}

void SolitaireCamera::onMouseButton(Orvo::MouseState&, int32_t) {}

bool SolitaireCamera::onMouseAxis(Orvo::MouseState& state, int32_t axis) {
    const auto held = [&state](int32_t button) {
        return button >= 0 && state.isButtonDown(static_cast<Orvo::OrvoMouseButton>(button));
    };
    bool acted = false;
    if (panButton_ == PAN_ON_EVERY_MOVE || held(panButton_)) {
        if (axis == Orvo::X_MOVED) {
            setPanX(panX_.endValue + state.lastDeltaX, 1.0f);
            acted = true;
        } else if (axis == Orvo::Y_MOVED) {
            setPanY(panY_.endValue + state.lastDeltaY, 1.0f);
            acted = true;
        }
    }
    if ((zoomButton_ < 0 || held(zoomButton_)) && axis == Orvo::WHEEL_MOVED) {
        // The view point under the pointer stays under it.
        const Vec2 pointer(state.pixelX, state.pixelY);
        Vec2 before = pointer;
        onPointQuery.emit(pointer, before);
        const Vec2 pan = getPanTarget();
        const Vec2 anchor = (before - pan) / zoom_.endValue;
        const float zoom = zoom_.endValue * (state.wheelDelta < 0.0f ? 0.75f : 1.3333334f);
        setZoom(zoom, 1.0f);
        Vec2 after = pointer;
        onPointQuery.emit(pointer, after);
        const Vec2 shift = ((after - pan) / zoom_.endValue - anchor) * zoom;
        setPanX(pan.x + shift.x, 1.0f);
        setPanY(pan.y + shift.y, 1.0f);
        acted = true;
    }
    return acted;
}

int32_t SolitaireCamera::update(double step, const Vec2* pointer, bool edgeScrolling) {
    const float dt = static_cast<float>(step);
    zoom_.update(dt);
    panX_.update(dt);
    panY_.update(dt);
    if (!pointer || panButton_ != PAN_BY_EDGES || !edgeScrolling) return 0;

    // The speed rises from 0 at a zone's inner border to the full edge
    // speed at the edge and stays full beyond it.
    const float left = float(viewRect_.left), top = float(viewRect_.top);
    const float right = float(viewRect_.right), bottom = float(viewRect_.bottom);
    const float width = right - left, height = bottom - top;
    const float zoneLeft = edgeZones_[0] * width, zoneTop = edgeZones_[1] * height;
    const float zoneRight = edgeZones_[2] * width, zoneBottom = edgeZones_[3] * height;
    const float mx = pointer->x, my = pointer->y;
    const float sx = edgeSpeeds_.x * dt, sy = edgeSpeeds_.y * dt;
    int32_t edges = 0;

    if (left < mx && mx < left + zoneLeft) {
        if (setPanX(panX_.endValue + (1.0f - (mx - left) / zoneLeft) * sx, 1.0f)) edges |= EDGE_LEFT;
    } else if (mx < left) {
        if (setPanX(panX_.endValue + sx, 1.0f)) edges |= EDGE_LEFT;
    }
    if (right - zoneRight < mx && mx < right) {
        if (setPanX(panX_.endValue - (1.0f - (right - mx) / zoneRight) * sx, 1.0f)) edges |= EDGE_RIGHT;
    } else if (mx > right) {
        if (setPanX(panX_.endValue - sx, 1.0f)) edges |= EDGE_RIGHT;
    }
    if (top < my && my < top + zoneTop) {
        if (setPanY(panY_.endValue + (1.0f - (my - top) / zoneTop) * sy, 1.0f)) edges |= EDGE_TOP;
    } else if (my < top) {
        if (setPanY(panY_.endValue + sy, 1.0f)) edges |= EDGE_TOP;
    }
    if (bottom - zoneBottom < my && my < bottom) {
        if (setPanY(panY_.endValue - (1.0f - (bottom - my) / zoneBottom) * sy, 1.0f)) edges |= EDGE_BOTTOM;
    } else if (my > bottom) {
        if (setPanY(panY_.endValue - sy, 1.0f)) edges |= EDGE_BOTTOM;
    }
    return edges;
}

}  // namespace Solitaire
