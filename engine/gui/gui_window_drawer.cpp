/*
 * Paints a GUI window's layered images into its rectangle and animates the colour, rotation and
 * offset they are shown with. For each draw the window's options, parent alpha, enabled state and
 * hover share are gathered into a context, and the layers are built from that and the drawer's own
 * colour, rotation and centre. Animated drawers change colour or rotation in update, so the next
 * draw shows the new value; movers keep an offset that apply adds to a rectangle. Factories at the
 * end choose the class from the XML attribute TYPE, and clones may draw new random values instead
 * of repeating their source's.
 */
#include "engine/gui/gui_window_drawer.h"

#include <cmath>
#include <numbers>

#include "engine/core/math_helpers.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/os/numbers.h"

namespace Orvo {

using platform::math::Color;
using platform::math::Vector2;
using platform::math::Vector4;

namespace {
// Borrowed, not owned: nothing here deletes it, so whoever sets it must keep it alive until it is
// replaced or set back to null.
BaseSprite* explicitGuiSprite = nullptr;
}

// The explicitly set sprite wins over the engine's. The result is null when neither exists, so
// callers test it before drawing.
BaseSprite* getGUISprite() {
    if (explicitGuiSprite) return explicitGuiSprite;
    EngineSprites* sprites = D3DInterface::getInstance().getEngineSprites();
    return sprites ? sprites->getD3DXRenderer() : nullptr;
}

void setGUISprite(BaseSprite* sprite) { explicitGuiSprite = sprite; }

// Rounds to the nearest step, so 0.5 gives 127.5 + 0.5 = 128. The limits are tested before the
// cast because converting a float outside the byte's range is undefined; curve overshoot can bring
// such values here.
uint8_t colorChannelToByte(float c) {
    if (c >= 1.0f) return 255;
    if (!(c > 0.0f)) return 0;  // also NaN
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

// Alpha goes in the top byte, then red, green and blue: opaque red becomes 0xFFFF0000.
uint32_t colorToArgb(const Color& c) {
    return (uint32_t(colorChannelToByte(c.a)) << 24) | (uint32_t(colorChannelToByte(c.r)) << 16) |
           (uint32_t(colorChannelToByte(c.g)) << 8) | uint32_t(colorChannelToByte(c.b));
}

namespace {

std::vector<float> readNumbers(const XMLAttribute& a) {
    std::vector<float> out;
    for (const std::wstring& word : splitAtBlanks(a.getValue())) {
        const float v = static_cast<float>(platform::os::parseDouble(word));
        // An infinite or NaN number becomes 0 instead of being dropped, so the numbers after it
        // keep their positions.
        out.push_back(std::isfinite(v) ? v : 0.0f);
    }
    return out;
}

// Falls back to the undivided a when b is zero or the quotient is not finite, so the result is
// finite whenever a is.
float divided(float a, float b) {
    const float q = a / b;
    return (b != 0.0f && std::isfinite(q)) ? q : a;
}

// A missing or blank attribute leaves the range as the caller set it, which is how defaults work.
// One number fills both ends, so pick gives exactly that value; numbers after the second are
// ignored.
void readFloatRange(const XMLNode& node, const wchar_t* key, FloatRange& range) {
    const XMLAttribute* a = node.findAttribute(key);
    if (!a) return;
    const std::vector<float> v = readNumbers(*a);
    if (v.empty()) return;
    range.first = v[0];
    range.second = v.size() >= 2 ? v[1] : v[0];
}

// Same rules as readFloatRange: absent or blank keeps the range, and a single colour serves as
// both ends.
void readColorRange(const XMLNode& node, const wchar_t* key, ColorRange& range) {
    const XMLAttribute* a = node.findAttribute(key);
    if (!a) return;
    const std::vector<std::wstring> words = splitAtBlanks(a->getValue());
    if (words.empty()) return;
    range.first = parseHexColor(words[0]);
    range.second = words.size() >= 2 ? parseHexColor(words[1]) : range.first;
}

// "SPEED" with one number, or two giving a value drawn once between them.
void readSpeed(const XMLNode& node, const wchar_t* key, float& speed) {
    // Both ends start at the present speed, so without the attribute pick returns that speed
    // unchanged.
    FloatRange range{speed, speed};
    readFloatRange(node, key, range);
    speed = range.pick();
}

Color lerp(const Color& a, const Color& b, float t) { return platform::math::colorLerp(a, b, t); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
Vector4 lerp(const Vector4& a, const Vector4& b, float t) {
    return Vector4(lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), lerp(a.w, b.w, t));
}

}  // namespace

// One random share is used for the whole value, so a colour's channels move together along the
// line between the two ends instead of being drawn separately. The ends may stand in either order.
template <class T>
T ValueRange<T>::pick() const {
    return lerp(first, second, randomFloat(0.0f, 1.0f));
}
// The template bodies live in this source file, so other files can link only the types
// instantiated here; a new type needs its own line and a lerp overload above.
template struct ValueRange<Color>;
template struct ValueRange<float>;

// Progress is a share of the segment and speed the share covered per unit of time: at 0.9 with
// speed 2, a step of 0.1 reaches 1.1 and is held at 1. The excess is not carried into the next
// segment. Returns true at the end, where the caller must restart with a new target. A step that
// is not finite ends the segment at once.
template <class T>
bool LinearSegment<T>::advance(float seconds) {
    const float next = progress + speed * seconds;
    progress = std::isfinite(next) ? std::min(std::max(next, 0.0f), 1.0f) : 1.0f;
    value = lerp(start, end, progress);
    return progress >= 1.0f;
}
template struct LinearSegment<Color>;
template struct LinearSegment<float>;
template struct LinearSegment<Vector4>;

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only bend the path between them. The curve can
// leave the range of its points: 0, 1, 1, 0 at t = 0.5 gives 1.125.
float catmullRom(float p0, float p1, float p2, float p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

template <>
float CatmullPoints<float>::value() const {
    return catmullRom(points[0], points[1], points[2], points[3], t);
}

// Each channel follows its own curve and may pass below 0 or above 1; colorToArgb limits it when
// the colour is drawn.
template <>
Color CatmullPoints<Color>::value() const {
    const Color(&p)[4] = points;
    return Color(catmullRom(p[0].r, p[1].r, p[2].r, p[3].r, t), catmullRom(p[0].g, p[1].g, p[2].g, p[3].g, t),
                 catmullRom(p[0].b, p[1].b, p[2].b, p[3].b, t), catmullRom(p[0].a, p[1].a, p[2].a, p[3].a, t));
}

template <>
Vector4 CatmullPoints<Vector4>::value() const {
    const Vector4(&p)[4] = points;
    return Vector4(catmullRom(p[0].x, p[1].x, p[2].x, p[3].x, t), catmullRom(p[0].y, p[1].y, p[2].y, p[3].y, t),
                   catmullRom(p[0].z, p[1].z, p[2].z, p[3].z, t), catmullRom(p[0].w, p[1].w, p[2].w, p[3].w, t));
}

// ---- base drawer ----

GUIWindowDrawer::GUIWindowDrawer(const XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"ROTATION")) {
        const float v = a->getFloat();
        // A rotation that is not finite would spoil every later draw, so it counts as none.
        rotation = std::isfinite(v) ? v : 0.0f;
    }
    if (const XMLAttribute* a = node.findAttribute(L"COLOR")) color = parseHexColor(a->getValue());
    if (const XMLAttribute* a = node.findAttribute(L"ROT_CENTER_REL")) {
        // One number serves both axes, two are x and y, three share the last as divisor, and four
        // divide x and y separately: "16 8 64" gives 0.25 and 0.125, "16 8 64 32" gives 0.25 and
        // 0.25. A blank attribute keeps the default centre.
        const std::vector<float> v = readNumbers(*a);
        if (v.size() == 1) rotationCenter = Vector2(v[0], v[0]);
        if (v.size() == 2) rotationCenter = Vector2(v[0], v[1]);
        if (v.size() == 3) rotationCenter = Vector2(divided(v[0], v[2]), divided(v[1], v[2]));
        if (v.size() >= 4) rotationCenter = Vector2(divided(v[0], v[2]), divided(v[1], v[3]));
    }
}

// The copy is a new object that the caller must delete. Each subclass overrides this, since
// copying through the base would cut off its animation state.
GUIWindowDrawer* GUIWindowDrawer::clone() const { return new GUIWindowDrawer(*this); }
void GUIWindowDrawer::update(float) {}
void GUIWindowDrawer::getColor(Color& out) const { out = color; }

// Read without waking the window: a drawn window starts nothing moving, and
// a woken one has the GUI step and stamp its whole tree at the next update.
GUIDrawContext GUIWindowDrawer::contextOf(const GUIWindow& w) {
    // The context points at the window's own draw options, so it must not outlive the window; it
    // is built for one draw and then dropped.
    GUIDrawContext context;
    context.drawOptions = &w.getDrawOptions();
    context.parentAlpha = w.getParent() ? w.getParent()->getAbsoluteAlpha() : 1.0;
    context.enabled = w.isEnabledUpwards();
    // With activateParent the hover share comes from the parent, so the window lights up together
    // with it. A window without a parent uses its own.
    const GUIWindow* hoverSource = (w.getOptions().activateParent && w.getParent()) ? w.getParent() : &w;
    context.hoverFactor = static_cast<float>(hoverSource->getInputState().hoverBlend);
    return context;
}

void GUIWindowDrawer::draw(GUIWindow& window, const FRect& rect) {
    if (BaseSprite* sprite = getGUISprite()) drawWith(*sprite, contextOf(window), rect);
}

void GUIWindowDrawer::drawShape(GUIWindow& window, const FRect& rect) {
    if (BaseSprite* sprite = getGUISprite()) drawShapeWith(*sprite, contextOf(window), rect);
}

// Multiplies the drawer's colour by the window's modulation; alpha also takes the window's and the
// parent's alpha. With both colours opaque and each of those alphas 0.5, the result is 0.25.
Color GUIWindowDrawer::commonColor(const GUIDrawContext& context) const {
    const Color& m = context.drawOptions->modulateColor;
    const double alpha = context.drawOptions->alpha * context.parentAlpha;
    return Color(color.r * m.r, color.g * m.g, color.b * m.b, static_cast<float>(color.a * m.a * alpha));
}

namespace {

// Borrowed pointers for a single draw call. An animation takes precedence over a texture, the
// source rectangle applies only to the texture, and with neither set nothing is drawn.
struct Layer {
    Texture2DAnimation* animation;
    Texture2D* texture;
    const GUISourceRect* source;
};

void drawLayer(BaseSprite& sprite, const Layer& layer, const SpriteDrawParams& params, uint32_t modeX, uint32_t modeY,
               const Color& c) {
    const uint32_t argb = colorToArgb(c);
    if (layer.animation) {
        layer.animation->draw(sprite, params, modeX, modeY, argb);
    } else if (layer.texture) {
        const platform::gfx::Rect* source = layer.source && layer.source->inUse ? &layer.source->rect : nullptr;
        sprite.drawTexture(layer.texture, source, &params, modeX, modeY, &argb);
    }
}

}  // namespace

void GUIWindowDrawer::drawWith(BaseSprite& sprite, const GUIDrawContext& context, const FRect& rect) const {
    const GUIDrawOptions& d = *context.drawOptions;
    const Color common = commonColor(context);
    const SpriteDrawParams params(rect, rotation, rotationCenter, SpriteDrawParams::FLAG_CENTER_RELATIVE);

    drawLayer(sprite, {d.aniForeground.get(), d.texForeground.get(), &d.foreRect}, params, d.foreDrawTypeX,
              d.foreDrawTypeY, common);

    // A disabled window ignores hover. Only one of the two pointers is filled, because drawLayer
    // would prefer aniNormal over texDisable if it were given both.
    if (!context.enabled) {
        Layer state{nullptr, nullptr, &d.frontRect};
        if (d.texDisable)
            state.texture = d.texDisable.get();
        else if (d.aniNormal)
            state.animation = d.aniNormal.get();
        else
            state.texture = d.texNormal.get();
        drawLayer(sprite, state, params, d.drawTypeX, d.drawTypeY, common);
    } else {
        // With crossblend the normal image fades out as the mark fades in: alpha 0.8 and hover
        // 0.25 give 0.6 and 0.2. Without it the normal image stays at 0.8 under the same mark of
        // 0.2. A layer whose alpha is exactly zero is not queued.
        const float m = context.hoverFactor;
        Color normal = common;
        normal.a = d.crossblend ? common.a * (1.0f - m) : common.a;
        if (normal.a != 0.0f)
            drawLayer(sprite, {d.aniNormal.get(), d.texNormal.get(), &d.frontRect}, params, d.drawTypeX, d.drawTypeY,
                      normal);
        Color mark = common;
        mark.a = common.a * m;
        if (mark.a != 0.0f)
            drawLayer(sprite, {d.aniMark.get(), d.texMark.get(), &d.frontRect}, params, d.drawTypeX, d.drawTypeY, mark);
    }

    drawLayer(sprite, {d.aniBackground.get(), d.texBackground.get(), &d.backRect}, params, d.backDrawTypeX,
              d.backDrawTypeY, common);
}

// Without a shape texture the window's ordinary images make the shape, including their hover and
// disabled variants. With one, the drawer's own colour, hover and enabled state play no part, but
// its rotation still does, so the shape turns with the window.
void GUIWindowDrawer::drawShapeWith(BaseSprite& sprite, const GUIDrawContext& context, const FRect& rect) const {
    const GUIDrawOptions& d = *context.drawOptions;
    if (!d.texShape) {
        drawWith(sprite, context, rect);
        return;
    }
    const SpriteDrawParams params(rect, rotation, rotationCenter, SpriteDrawParams::FLAG_CENTER_RELATIVE);
    Color c = d.modulateColor;
    c.a = static_cast<float>(c.a * d.alpha * context.parentAlpha);
    drawLayer(sprite, {nullptr, d.texShape.get(), nullptr}, params, d.shapeDrawTypeX, d.shapeDrawTypeY, c);
}

// ---- colour drawers ----

namespace {
// The one-number speed of the straight kinds.
float readPlainSpeed(const XMLNode& node, const wchar_t* key) {
    // Speed is 1 when the attribute is missing. A second number is ignored here, whereas readSpeed
    // draws a value between the two.
    FloatRange range{1.0f, 1.0f};
    readFloatRange(node, key, range);
    return range.first;
}
}  // namespace

GUIWindowDrawerColor::GUIWindowDrawerColor(const XMLNode& node) : GUIWindowDrawer(node) {
    readColorRange(node, L"COLOR_MAX", wander.targets.ranges[0]);
    readColorRange(node, L"COLOR_MIN", wander.targets.ranges[1]);
    wander.blend.speed = readPlainSpeed(node, L"SPEED");
    // Started last, after the base has read COLOR and the ranges and speed are in place, so the
    // wandering begins from the configured colour.
    wander.start(color);
}

// A clone asks for a new target of its own instead of finishing the blend its source was in.
GUIWindowDrawerColor::GUIWindowDrawerColor(const GUIWindowDrawerColor& other)
    : GUIWindowDrawer(other), wander(other.wander) {
    wander.blend.restart(wander.targets.nextTarget());
}

GUIWindowDrawer* GUIWindowDrawerColor::clone() const { return new GUIWindowDrawerColor(*this); }
// Overwrites the base's colour, which commonColor reads at the next draw; COLOR from the XML is
// therefore only the starting value.
void GUIWindowDrawerColor::update(float seconds) { color = wander.update(seconds); }

GUIWindowDrawerColorCatmull::GUIWindowDrawerColorCatmull(const XMLNode& node) : GUIWindowDrawer(node) {
    readColorRange(node, L"COLOR_MAX", wander.targets.ranges[0]);
    readColorRange(node, L"COLOR_MIN", wander.targets.ranges[1]);
    readSpeed(node, L"SPEED", wander.curve.speed);
    wander.start(color);
}

GUIWindowDrawer* GUIWindowDrawerColorCatmull::clone() const { return new GUIWindowDrawerColorCatmull(*this); }
void GUIWindowDrawerColorCatmull::update(float seconds) { color = wander.update(seconds); }

// ---- rotation drawers ----

GUIWindowDrawerRotation::GUIWindowDrawerRotation(const XMLNode& node) : GUIWindowDrawer(node) {
    readFloatRange(node, L"ROTATION_MIN", wander.targets.ranges[0]);
    readFloatRange(node, L"ROTATION_MAX", wander.targets.ranges[1]);
    wander.blend.speed = readPlainSpeed(node, L"ROTATION_SPEED");
    wander.start(rotation);
}

// As with the colour drawer, the copy restarts its blend towards a target of its own.
GUIWindowDrawerRotation::GUIWindowDrawerRotation(const GUIWindowDrawerRotation& other)
    : GUIWindowDrawer(other), wander(other.wander) {
    wander.blend.restart(wander.targets.nextTarget());
}

GUIWindowDrawer* GUIWindowDrawerRotation::clone() const { return new GUIWindowDrawerRotation(*this); }
void GUIWindowDrawerRotation::update(float seconds) { rotation = wander.update(seconds); }

GUIWindowDrawerRotationCatmull::GUIWindowDrawerRotationCatmull(const XMLNode& node) : GUIWindowDrawer(node) {
    readFloatRange(node, L"ROTATION_MIN", wander.targets.ranges[0]);
    readFloatRange(node, L"ROTATION_MAX", wander.targets.ranges[1]);
    readSpeed(node, L"ROTATION_SPEED", wander.curve.speed);
    wander.start(rotation);
}

GUIWindowDrawer* GUIWindowDrawerRotationCatmull::clone() const { return new GUIWindowDrawerRotationCatmull(*this); }
void GUIWindowDrawerRotationCatmull::update(float seconds) { rotation = wander.update(seconds); }

// ---- movers ----

GUIWindowMover::GUIWindowMover(const XMLNode& node) {
    blend.progress = 1.0f;
    readFloatRange(node, L"DISTANCE", distance);
    readFloatRange(node, L"DISTANCE_REL", distanceRel);
    readFloatRange(node, L"WINKEL_DELTA", turn);
    readFloatRange(node, L"WINKEL_START", startAngle);
    readFloatRange(node, L"TIME_FAKTOR", timeFactor);
    // The angle must be picked before nextTarget, which computes the first target from it.
    angle = startAngle.pick();
    blend.speed = timeFactor.pick();
    blend.restart(nextTarget());
}

// Copies the ranges but draws angle and speed anew, so clones of one mover can go different ways.
// The copy begins at the start of the source's current segment with no progress made, whatever
// point the source had reached.
GUIWindowMover::GUIWindowMover(const GUIWindowMover& other)
    : blend(other.blend),
      distance(other.distance),
      distanceRel(other.distanceRel),
      turn(other.turn),
      startAngle(other.startAngle),
      timeFactor(other.timeFactor) {
    angle = startAngle.pick();
    blend.speed = timeFactor.pick();
    blend.end = nextTarget();
    blend.value = blend.start;
    blend.progress = 0.0f;
}

GUIWindowMover* GUIWindowMover::clone() const { return new GUIWindowMover(*this); }

// The angle is in degrees, with 0 pointing along +y and 90 along -x: distance 10 at 90 degrees
// gives about (-10, 0). x and y hold the absolute distance, z and w the one relative to the
// parent's size.
Vector4 GUIWindowMover::nextTarget() const {
    const float d = distance.pick();
    const float e = distanceRel.pick();
    const float a = angle * std::numbers::pi_v<float> / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    return Vector4(-d * s, d * c, -e * s, e * c);
}

// Adds the relative part scaled by the parent: x = 4 and z = 0.5 in a parent 200 wide shift by
// 104. Opposite edges move equally, so the size is kept, and an offset that is not finite leaves
// the rectangle untouched.
void GUIWindowMover::apply(FRect& rect, const FRect& parentRect) const {
    const Vector4 v = currentOffset();
    const float dx = v.x + v.z * parentRect.getWidth();
    const float dy = v.y + v.w * parentRect.getHeight();
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    rect.x_min += dx;
    rect.x_max += dx;
    rect.y_min += dy;
    rect.y_max += dy;
}

// Turns first, then computes the target, so turns add up: from 30 degrees a turn of 90 aims at
// 120. Each call changes the angle, so it must be made once per new target.
Vector4 GUIWindowMover::turnAndTarget() {
    angle += turn.pick();
    return nextTarget();
}

void GUIWindowMover::update(float seconds) {
    if (blend.advance(seconds)) blend.restart(turnAndTarget());
}

// The base constructor has already picked the start angle. The first point uses it unturned and
// the other three turn on from it: a start of 0 and a fixed turn of 90 give points at 0, 90, 180
// and 270 degrees.
GUIWindowMoverCatmull::GUIWindowMoverCatmull(const XMLNode& node) : GUIWindowMover(node) {
    curve.points[0] = nextTarget();
    for (int i = 1; i < 4; ++i) curve.points[i] = turnAndTarget();
    curve.speed = timeFactor.pick();
}

// The curve's points and speed are taken over, so the clone starts on its source's path, but the
// base copy picks a new angle and later points continue from that.
GUIWindowMoverCatmull::GUIWindowMoverCatmull(const GUIWindowMoverCatmull& other)
    : GUIWindowMover(other), curve(other.curve) {}

GUIWindowMover* GUIWindowMoverCatmull::clone() const { return new GUIWindowMoverCatmull(*this); }

// Only the curve advances here; the base's straight blend stands still. Points the curve asks for
// come from turnAndTarget, continuing from the angle of the last one.
void GUIWindowMoverCatmull::update(float seconds) {
    curve.advance(seconds, [this] { return turnAndTarget(); });
}

Vector4 GUIWindowMoverCatmull::currentOffset() const { return curve.value(); }

// ---- factories ----

GUIWindowDrawer* createWindowDrawer(const XMLNode& node) {
    // A missing or unknown TYPE gives the plain drawer, so the result is never null. The
    // comparison is case-sensitive, and the caller owns the new object.
    const XMLAttribute* type = node.findAttribute(L"TYPE");
    const std::wstring word = type ? type->getValue().str() : L"";
    if (word == L"ROTATION") return new GUIWindowDrawerRotation(node);
    if (word == L"ROTATION_CATMULL") return new GUIWindowDrawerRotationCatmull(node);
    if (word == L"COLOR") return new GUIWindowDrawerColor(node);
    if (word == L"COLOR_CATMULL") return new GUIWindowDrawerColorCatmull(node);
    return new GUIWindowDrawer(node);
}

// Any TYPE other than CATMULL, or none, gives the straight mover; the caller owns it.
GUIWindowMover* createWindowMover(const XMLNode& node) {
    const XMLAttribute* type = node.findAttribute(L"TYPE");
    if (type && type->getValue() == L"CATMULL") return new GUIWindowMoverCatmull(node);
    return new GUIWindowMover(node);
}

}  // namespace Orvo
