#pragma once

// How a GUI window paints itself: the drawer combines the window's draw
// options, its own colour and rotation and the hover blend, and queues
// sprite draws. Animated drawer kinds let the colour or the rotation wander;
// movers add a wandering offset to the window's screen rectangle.

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/gui/gui_animations_goal.h"
#include "engine/resources/sprites/frect.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace Orvo {

class BaseSprite;
class GUIWindow;
class XMLNode;

// The sprite the GUI draws with. Without an explicit one, the device
// interface's D3DX-style renderer (it needs no effect file).
BaseSprite* getGUISprite();
// Null returns to the default.
void setGUISprite(BaseSprite* sprite);

// Float channel to byte: 255 from 1 up, 0 from 0 down, else c × 255 + 0.5
// truncated; a NaN counts as 0.
uint8_t colorChannelToByte(float c);
uint32_t colorToArgb(const platform::math::Color& c);

// What a drawer needs to know of the window it paints.
struct GUIDrawContext {
    const GUIDrawOptions* drawOptions = nullptr;
    double parentAlpha = 1.0;  // absolute alpha of the parent; 1 at the top
    bool enabled = true;       // the window and all its ancestors
    float hoverFactor = 0.0f;  // of the window, or its parent with ACTIVATE_PARENT
};

class GUIWindowDrawer {
public:
    GUIWindowDrawer() = default;
    // Reads ROTATION, COLOR and ROT_CENTER_REL over the defaults.
    explicit GUIWindowDrawer(const XMLNode& node);
    GUIWindowDrawer(const GUIWindowDrawer&) = default;
    GUIWindowDrawer& operator=(const GUIWindowDrawer&) = delete;
    virtual ~GUIWindowDrawer() = default;

    virtual GUIWindowDrawer* clone() const;
    virtual void draw(GUIWindow& window, const FRect& rect);
    virtual void drawShape(GUIWindow& window, const FRect& rect);
    virtual void update(float seconds);
    // Whether update changes anything (colours or rotations that wander).
    virtual bool moves() const { return false; }
    virtual void getColor(platform::math::Color& out) const;

    // The drawing itself, on what a window reports: the image layers into rect.
    void drawWith(BaseSprite& sprite, const GUIDrawContext& context, const FRect& rect) const;
    // The stencil shape: TEX_SHAPE, or the image when there is none.
    void drawShapeWith(BaseSprite& sprite, const GUIDrawContext& context, const FRect& rect) const;
    // The common colour of a draw call (drawer colour × MODULATE_COLOR, alpha
    // also × ALPHA × parent alpha).
    platform::math::Color commonColor(const GUIDrawContext& context) const;

    static GUIDrawContext contextOf(const GUIWindow& window);

    float rotation = 0.0f;  // degrees
    platform::math::Vector2 rotationCenter{0.5f, 0.5f};
    platform::math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

// A range key's bounds: one value for both, or two.
template <class T>
struct ValueRange {
    T first{};
    T second{};
    // first + (second − first) × a random fraction (one for all channels).
    T pick() const;
};
using ColorRange = ValueRange<platform::math::Color>;
using FloatRange = ValueRange<float>;

// Random targets drawn from two ranges in turn, ranges[0] first.
template <class T>
struct AlternatingRanges {
    ValueRange<T> ranges[2];
    int next = 0;
    T nextTarget() {
        const T target = ranges[next].pick();
        next ^= 1;
        return target;
    }
};

// A straight blend between two values; progress runs 0..1 at speed per second.
template <class T>
struct LinearSegment {
    T start{};
    T end{};
    T value{};
    float progress = 1.0f;
    float speed = 1.0f;
    // Advances; true when the segment has reached its end.
    bool advance(float seconds);
    void restart(const T& target) {
        start = value;
        end = target;
        progress = 0.0f;
    }
};

// Straight segments from target to target; time past a segment's end is
// dropped.
template <class T>
struct LinearWander {
    AlternatingRanges<T> targets;
    LinearSegment<T> blend;
    // Finished at from, then the first segment starts.
    void start(const T& from) {
        blend.start = blend.end = blend.value = from;
        blend.progress = 1.0f;
        blend.restart(targets.nextTarget());
    }
    const T& update(float seconds) {
        if (blend.advance(seconds)) blend.restart(targets.nextTarget());
        return blend.value;
    }
};

// A Catmull-Rom curve through four control values, at t segments per
// second; at the end of a segment the values shift and a new last one comes
// from next().
template <class T>
struct CatmullPoints {
    T points[4]{};
    float t = 0.0f;
    float speed = 1.0f;
    template <class Next>
    void advance(float seconds, Next next) {
        const float moved = t + speed * seconds;
        t = std::isfinite(moved) ? moved : 1.0f;  // a runaway speed ends the segment
        if (t < 1.0f) return;
        t = 0.0f;
        points[0] = points[1];
        points[1] = points[2];
        points[2] = points[3];
        points[3] = next();
    }
    T value() const;
};

template <class T>
struct CatmullWander {
    AlternatingRanges<T> targets;
    CatmullPoints<T> curve;
    // p0 given, p1..p3 drawn.
    void start(const T& p0) {
        curve.points[0] = p0;
        for (int i = 1; i < 4; ++i) curve.points[i] = targets.nextTarget();
    }
    T update(float seconds) {
        curve.advance(seconds, [this] { return targets.nextTarget(); });
        return curve.value();
    }
};

// Colour drawers start towards COLOR_MAX, then alternate.
class GUIWindowDrawerColor : public GUIWindowDrawer {
public:
    explicit GUIWindowDrawerColor(const XMLNode& node);
    // Starts a new segment from the copied colour.
    GUIWindowDrawerColor(const GUIWindowDrawerColor& other);
    GUIWindowDrawer* clone() const override;
    void update(float seconds) override;
    bool moves() const override { return true; }

    LinearWander<platform::math::Color> wander;
};

class GUIWindowDrawerColorCatmull : public GUIWindowDrawer {
public:
    explicit GUIWindowDrawerColorCatmull(const XMLNode& node);
    GUIWindowDrawerColorCatmull(const GUIWindowDrawerColorCatmull&) = default;
    GUIWindowDrawer* clone() const override;
    void update(float seconds) override;
    bool moves() const override { return true; }

    CatmullWander<platform::math::Color> wander;
};

// Rotation drawers start towards ROTATION_MIN, then alternate.
class GUIWindowDrawerRotation : public GUIWindowDrawer {
public:
    explicit GUIWindowDrawerRotation(const XMLNode& node);
    GUIWindowDrawerRotation(const GUIWindowDrawerRotation& other);
    GUIWindowDrawer* clone() const override;
    void update(float seconds) override;
    bool moves() const override { return true; }

    LinearWander<float> wander;
};

class GUIWindowDrawerRotationCatmull : public GUIWindowDrawer {
public:
    explicit GUIWindowDrawerRotationCatmull(const XMLNode& node);
    GUIWindowDrawerRotationCatmull(const GUIWindowDrawerRotationCatmull&) = default;
    GUIWindowDrawer* clone() const override;
    void update(float seconds) override;
    bool moves() const override { return true; }

    CatmullWander<float> wander;
};

// Offsets are (x pixels, y pixels, x share of the parent width, y share of
// the parent height).
class GUIWindowMover {
public:
    GUIWindowMover() = default;
    explicit GUIWindowMover(const XMLNode& node);
    GUIWindowMover(const GUIWindowMover& other);
    GUIWindowMover& operator=(const GUIWindowMover&) = delete;
    virtual ~GUIWindowMover() = default;

    virtual GUIWindowMover* clone() const;
    virtual void apply(FRect& rect, const FRect& parentRect) const;
    virtual void update(float seconds);

    // The offset at the current angle (drawn distances).
    platform::math::Vector4 nextTarget() const;
    virtual platform::math::Vector4 currentOffset() const { return blend.value; }

    LinearSegment<platform::math::Vector4> blend;
    float angle = 0.0f;  // degrees
    FloatRange distance;
    FloatRange distanceRel;
    FloatRange turn{135.0f, 225.0f};
    FloatRange startAngle{1.0f, 1.0f};
    FloatRange timeFactor{1.0f, 1.0f};

protected:
    // Turns the angle by a random step and gives the target there.
    platform::math::Vector4 turnAndTarget();
};

class GUIWindowMoverCatmull : public GUIWindowMover {
public:
    explicit GUIWindowMoverCatmull(const XMLNode& node);
    GUIWindowMoverCatmull(const GUIWindowMoverCatmull& other);
    GUIWindowMover* clone() const override;
    void update(float seconds) override;
    platform::math::Vector4 currentOffset() const override;

    CatmullPoints<platform::math::Vector4> curve;
};

// Uniform Catmull-Rom point of p0..p3 at t: p1 at 0, p2 at 1, no clamping.
float catmullRom(float p0, float p1, float p2, float p3, float t);

// By the node's TYPE: "ROTATION", "ROTATION_CATMULL", "COLOR",
// "COLOR_CATMULL", else the plain drawer. The caller owns the result.
GUIWindowDrawer* createWindowDrawer(const XMLNode& node);
// "CATMULL" or the plain mover.
GUIWindowMover* createWindowMover(const XMLNode& node);

}  // namespace Orvo
