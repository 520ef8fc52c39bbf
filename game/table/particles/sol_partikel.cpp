/*
 * Simulates and draws one particle of the table, from its XML description to its end. Reading
 * fills ranges and life curves, optionally on top of a copied template; start then draws the
 * concrete values from those ranges, and update moves the particle and sets both curves to the
 * elapsed share of its life. Drawing combines the picked size and colour with the current curve
 * values. A particle can be started again, because start picks from the ranges, which it leaves
 * unchanged. Its end comes from its age or its animation, unless an override decides.
 */
#include "game/table/particles/sol_partikel.h"

#include <cmath>

#include "engine/core/math_helpers.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/shapes_2d.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/play_sound.h"
#include "game/table/style/style_values.h"
#include "platform/math/matrix.h"
#include "platform/os/crt_random.h"

namespace Solitaire {

using platform::math::Color;
using platform::math::Vector2;

namespace {

constexpr float PARTIKEL_DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
const Color PARTIKEL_WHITE{1.0f, 1.0f, 1.0f, 1.0f};
const Vector2 PARTIKEL_UNIT_SCALE{1.0f, 1.0f};

// The value of a life curve; a curve of one key holds that key, one
// without keys the fallback.
template <class T>
T partikelCurveValue(const Orvo::MultiInterpolation<T, float>& curve, const T& fallback) {
    if (curve.keys.size() >= 2) return curve.getValue();
    if (curve.keys.size() == 1) return curve.keys.front().value;
    return fallback;
}

// Reads the VALUE_DELTATIME children of a life-curve node: each key's
// DELTA_TIME is the span from the previous key.
template <class T, class ReadValue>
void readPartikelCurve(Orvo::XMLNode& node, Orvo::MultiInterpolation<T, float>& curve, ReadValue readValue) {
    // Drops the default key or the template's keys, so a curve given in the node replaces the
    // earlier one completely. The total time is recalculated to match the empty list.
    curve.keys.clear();
    curve.calcTotalTime();
    for (const auto& child : node.children) {
        if (child->name != L"VALUE_DELTATIME") continue;
        float delta = 0.0f;
        Orvo::readAttribute(*child, L"DELTA_TIME", delta);
        // Times are shares of the life, as update sets the curve to lifeFraction. Spans of 0, 0.25
        // and 0.75 put the keys at birth, at a quarter and at the end.
        curve.addKey(readValue(*child), delta, true);
    }
    curve.setTime(0.0f);
}

}  // namespace

float PartikelRange::pick() const { return Orvo::randomFloat(first, second); }

// An empty list keeps the earlier range, which is how values of a template survive. One number
// makes both ends equal, so pick has a single possible result.
void PartikelRange::read(const std::vector<float>& numbers) {
    if (numbers.empty()) return;
    first = second = numbers[0];
    if (numbers.size() > 1) second = numbers[1];
}

// The numbers are x1, y1, x2, y2, and missing ones fall back to the first corner. "10 20" is a
// fixed point; "10 20 30" lets x run from 10 to 30 while y stays at 20.
void PartikelBox::read(const std::vector<float>& numbers) {
    if (numbers.size() > 0) x1 = x2 = numbers[0];
    if (numbers.size() > 1) y1 = y2 = numbers[1];
    if (numbers.size() > 2) x2 = numbers[2];
    if (numbers.size() > 3) y2 = numbers[3];
}

// Two independent random numbers, so the result can lie anywhere in the box.
Vector2 PartikelBox::pickEach() const {
    const float x = Orvo::randomFloat(x1, x2);
    const float y = Orvo::randomFloat(y1, y2);
    return {x, y};
}

// One random number moves both coordinates, so the result lies on the line between the corners.
// For a box of 10, 20, 30, 60 and r = 0.5 it is 20, 40.
Vector2 PartikelBox::pickTogether() const {
    const float r = Orvo::randomFloat(0.0f, 1.0f);
    return {x1 + r * (x2 - x1), y1 + r * (y2 - y1)};
}

// Defaults come first because reading overwrites only what the node or its template provides.
SolPartikel::SolPartikel(Orvo::XMLNode& node) : RenderObjekt(node) {
    setDefaults();
    readConfig(node);
}

// Sets the defaults but reads no particle keys; that is left to the caller.
SolPartikel::SolPartikel(Orvo::XMLNode& node, NoRead) : RenderObjekt(node) { setDefaults(); }

SolPartikel::SolPartikel(const SolPartikel& other) : RenderObjekt(other) { copyFrom(other); }

SolPartikel::~SolPartikel() = default;

// Each curve gets one neutral key, so scale and colour stay as picked until a description brings
// its own curve.
void SolPartikel::setDefaults() {
    scaleAtLife.keys.clear();
    scaleAtLife.addKey(PARTIKEL_UNIT_SCALE, 0.0f, true);
    scaleAtLife.setTime(0.0f);
    colorAtLife.keys.clear();
    colorAtLife.addKey(PARTIKEL_WHITE, 0.0f, true);
    colorAtLife.setTime(0.0f);
}

// Copies the members of this class only and leaves the RenderObjekt part alone, so a particle that
// reads a template keeps its own base data. The copy constructor uses it too: a new member has to
// be added here, or clones and template users miss it.
void SolPartikel::copyFrom(const SolPartikel& other) {
    layer = other.layer;
    animationNames = other.animationNames;
    // Cloned instead of shared, so that playing one particle's animation does not advance
    // another's.
    animation = other.animation ? Orvo::Ref<Orvo::Texture2DAnimation>::adopt(other.animation->clone()) : nullptr;
    syncWithAnimation = other.syncWithAnimation;
    endIfAnimationFinished = other.endIfAnimationFinished;
    positionRange = other.positionRange;
    startPosition = other.startPosition;
    position = other.position;
    speedRange = other.speedRange;
    directionRange = other.directionRange;
    velocity = other.velocity;
    baseVelocity = other.baseVelocity;
    sizeRange = other.sizeRange;
    size = other.size;
    keepProportions = other.keepProportions;
    scaleAtLife = other.scaleAtLife;
    color1 = other.color1;
    color2 = other.color2;
    perComponentColor = other.perComponentColor;
    color = other.color;
    colorAtLife = other.colorAtLife;
    gravityRange = other.gravityRange;
    gravity = other.gravity;
    baseGravity = other.baseGravity;
    rotationRange = other.rotationRange;
    rotation = other.rotation;
    rotationSpeedRange = other.rotationSpeedRange;
    rotationSpeed = other.rotationSpeed;
    rotationCenterRange = other.rotationCenterRange;
    rotationCenter = other.rotationCenter;
    age = other.age;
    lifetimeRange = other.lifetimeRange;
    lifetime = other.lifetime;
    ended = other.ended;
    endOverride = other.endOverride;
    depth = other.depth;
    // A separate Spline object for the same reason: each particle owns its path.
    path = other.path ? Orvo::makeRef<Orvo::Spline>(*other.path) : nullptr;
    pathMode = other.pathMode;
    sound = other.sound;
}

// The caller takes charge of the new object.
SolPartikel* SolPartikel::clone() const { return new SolPartikel(*this); }

void SolPartikel::readConfig(Orvo::XMLNode& node) {
    // The template is copied before the node's own keys are read, so those keys override it. If no
    // template of that name is found, the values set so far remain.
    if (const Orvo::XMLAttribute* base = node.findAttribute(L"VORLAGE")) {
        if (const SolPartikel* found = SolPartikelManager::getInstance().findParticleTemplate(base->getValue()))
            copyFrom(*found);
    }
    readParticleKeys(node);
}

void SolPartikel::readParticleKeys(Orvo::XMLNode& node) {
    // Names are appended, not replaced: a particle based on a template chooses among the
    // template's animations and its own.
    if (const Orvo::XMLAttribute* name = node.findAttribute(L"ANIMATION")) animationNames.push_back(name->getValue());
    if (const Orvo::XMLNode* list = node.getChild(L"ANIMATIONEN")) {
        for (const auto& value : list->values) animationNames.push_back(value->getValue());
    }
    Orvo::readAttributeFlag(node, L"END_IF_ANI_FINISHED", endIfAnimationFinished);
    Orvo::readAttributeFlag(node, L"SYNC_WITH_ANI", syncWithAnimation);
    int32_t ignoreCamera = layer;
    // Any value other than 0 makes drawParams ignore the camera and use the render offset instead.
    if (Orvo::readAttribute(node, L"IGNORE_CAMERA", ignoreCamera)) layer = static_cast<int16_t>(ignoreCamera);
    if (const Orvo::XMLAttribute* cue = node.findAttribute(L"SOUND")) sound = cue->getValue();

    if (Orvo::XMLNode* spline = node.getChild(L"SPLINE")) path = Orvo::makeRef<Orvo::Spline>(*spline);
    if (Orvo::XMLNode* curve = node.getChild(L"COLOR_AT_LIFE")) {
        readPartikelCurve(*curve, colorAtLife, [](Orvo::XMLNode& key) {
            const std::vector<Color> value = readColors(key, L"VALUE");
            return value.empty() ? PARTIKEL_WHITE : value.front();
        });
    }
    if (Orvo::XMLNode* curve = node.getChild(L"SCALE_AT_LIFE")) {
        readPartikelCurve(*curve, scaleAtLife, [](Orvo::XMLNode& key) {
            const std::vector<float> value = readNumbers(key, L"VALUE");
            if (value.empty()) return PARTIKEL_UNIT_SCALE;
            // A single number scales both axes alike.
            return Vector2(value[0], value.size() > 1 ? value[1] : value[0]);
        });
    }

    // From here on the read methods treat an empty list as no change, so ranges taken from a
    // template stay in force.
    lifetimeRange.read(readNumbers(node, L"LIFETIME"));
    rotationSpeedRange.read(readNumbers(node, L"ROTATION_SPEED"));
    rotationRange.read(readNumbers(node, L"ROTATION"));
    if (const Orvo::XMLAttribute* colours = node.findAttribute(L"COLOR")) {
        const std::vector<std::wstring> words = Orvo::splitAtBlanks(colours->getValue());
        // One colour sets both ends, which gives a fixed colour. A second word replaces the other
        // end, and a third switches between mixing the colours as a whole and picking each channel
        // separately.
        if (!words.empty()) color1 = color2 = Color(Orvo::XMLProperty(words[0]).getHex());
        if (words.size() > 1) color2 = Color(Orvo::XMLProperty(words[1]).getHex());
        if (words.size() > 2) perComponentColor = Orvo::XMLProperty(words[2]).getInt() != 0;
    }
    positionRange.read(readNumbers(node, L"POSITION"));
    const std::vector<float> sizes = readNumbers(node, L"SIZE");
    sizeRange.read(sizes);
    // The first four numbers are the size box; the fifth is the flag that makes start use one
    // random number for width and height.
    if (sizes.size() > 4) keepProportions = sizes[4] != 0.0f;
    rotationCenterRange.read(readNumbers(node, L"ROTATION_CENTER"));
    gravityRange.read(readNumbers(node, L"GRAVITATION"));
    speedRange.read(readNumbers(node, L"SPEED"));
    directionRange.read(readNumbers(node, L"DIRECTION"));
}

// Begins a new life with fresh random values. A given direction replaces the DIRECTION range, but
// the speed is still picked from its own range. endOverride is not reset.
void SolPartikel::start(const Vec2& offset, const Vec2* direction) {
    age = 0.0f;
    ended = false;

    startPosition = positionRange.pickEach();
    position = startPosition + offset;

    Vec2 heading;
    if (direction) {
        // A zero direction stays zero: the particle does not move.
        heading = platform::math::vec2Normalize(*direction);
    } else {
        const float angle = directionRange.pick() * PARTIKEL_DEGREES_TO_RADIANS;
        heading = platform::math::vec2TransformCoord(Vec2(1.0f, 0.0f), platform::math::matrixRotationZ(angle));
    }
    // The base copies stay unchanged during the life, so the path modes in update can add a path
    // point to them anew in each step.
    velocity = baseVelocity = heading * speedRange.pick();

    gravity = baseGravity = gravityRange.pickTogether();
    size = keepProportions ? sizeRange.pickTogether() : sizeRange.pickEach();
    // Separate channels can give colours that are not on the line between the two ends; the other
    // branch stays on that line.
    if (perComponentColor) {
        color.r = Orvo::randomFloat(color1.r, color2.r);
        color.g = Orvo::randomFloat(color1.g, color2.g);
        color.b = Orvo::randomFloat(color1.b, color2.b);
        color.a = Orvo::randomFloat(color1.a, color2.a);
    } else {
        color = platform::math::colorLerp(color1, color2, Orvo::randomFloat(0.0f, 1.0f));
    }
    lifetime = lifetimeRange.pick();
    rotation = rotationRange.pick();
    rotationSpeed = rotationSpeedRange.pick();
    rotationCenter = rotationCenterRange.pickTogether();

    pickAnimation();
    scaleAtLife.setTime(0.0f);
    colorAtLife.setTime(0.0f);
    playSound(sound);
}

void SolPartikel::pickAnimation() {
    if (!animationNames.empty()) {
        // Cleared first, so an unknown name leaves no animation and draw shows nothing. Without
        // any names this step is skipped, and an animation copied from a template stays.
        animation.reset();
        const auto index = static_cast<size_t>(platform::os::crtRand()) % animationNames.size();
        if (Orvo::Texture2DAnimation* found = Orvo::TextureManager::getInstance()->getAnimation(animationNames[index]))
            animation = Orvo::Ref<Orvo::Texture2DAnimation>::adopt(found->clone());
    }
    if (!animation) return;
    animation->ended.connect(this, &SolPartikel::onAnimationEnded);
    // One run over the life; a first LIFETIME of 0 or less (or a speed that
    // would not be finite) keeps the animation's own speed.
    if (syncWithAnimation && lifetimeRange.first > 0.0f) {
        // Uses the lower end of the range, not the lifetime just picked: 20 frames with a first
        // LIFETIME of 2 give a speed of 10.
        const float speed = static_cast<float>(animation->getFrameCount()) / lifetimeRange.first;
        if (std::isfinite(speed)) animation->setSpeed(speed);
    }
    animation->play();
}

void SolPartikel::onAnimationEnded(Orvo::Texture2DAnimation& finished) {
    // The comparison ignores a signal from any animation other than the current one.
    if (&finished == animation.get() && endIfAnimationFinished) ended = true;
}

// A lifetime of 0 jumps from 0 to 1 as soon as any time has passed. A negative lifetime means no
// end by age, and the share then stays 0, so the curves remain at their start.
float SolPartikel::lifeFraction() const {
    if (lifetime > 0.0f) return age / lifetime;
    if (lifetime == 0.0f) return age > 0.0f ? 1.0f : 0.0f;
    return 0.0f;
}

void SolPartikel::update(float dt) {
    // Asks isEnded rather than the flag, so a negative endOverride keeps the particle moving after
    // its life is over.
    if (isEnded()) return;
    if (animation) {
        double seconds = dt;
        animation->update(seconds);
    }
    if (path) {
        // Measured by length, so the particle passes along the path evenly. On a path of 200, age
        // 1 of 4 gives distance 50. The age is advanced further down, so the first update still
        // reads the start of the path.
        const float distance = path->getLength() * lifeFraction();
        const Orvo::Spline::ControlPoint point = path->getPoint(path->getParamAtDistance(distance));
        const Vec2 p(point.position.x, point.position.y);
        // Mode 1 treats the path point as extra velocity and mode 2 as extra gravity. Modes
        // without a case here ignore the path and move as if there were none.
        switch (pathMode) {
        case 0: position = startPosition + p; break;
        case 1:
            velocity = baseVelocity + p;
            velocity += gravity * dt;
            position += velocity * dt;
            break;
        case 2:
            gravity = baseGravity + p;
            velocity += gravity * dt;
            position += velocity * dt;
            break;
        default:
            velocity += gravity * dt;
            position += velocity * dt;
            break;
        }
    } else {
        // The velocity changes first, and the position then uses the new value; the path cases
        // above keep the same order.
        velocity += gravity * dt;
        position += velocity * dt;
    }
    rotation += rotationSpeed * dt;
    age += dt;
    // Recalculated after the age has advanced, so the curves show the state at the end of this
    // step.
    const float t = lifeFraction();
    scaleAtLife.setTime(t);
    colorAtLife.setTime(t);
    // A lifetime of 0 ends with the first update; a negative one never ends here.
    if (lifetime >= 0.0f && age >= lifetime) ended = true;
}

// Null removes the path, and update returns to plain velocity and gravity.
void SolPartikel::setSpline(Orvo::Ref<Orvo::Spline> spline, uint32_t mode) {
    path = std::move(spline);
    pathMode = mode;
}

// A positive override forces the end and a negative one prevents it; with 0 the particle's own
// flag counts.
bool SolPartikel::isEnded() const {
    if (endOverride > 0) return true;
    if (endOverride < 0) return false;
    return ended;
}

Color SolPartikel::currentLifeColor() const { return partikelCurveValue(colorAtLife, PARTIKEL_WHITE); }

Vector2 SolPartikel::currentLifeScale() const { return partikelCurveValue(scaleAtLife, PARTIKEL_UNIT_SCALE); }

uint32_t SolPartikel::drawColor() const {
    return Orvo::colorToArgb(platform::math::colorModulate(currentLifeColor(), color));
}

// Works on copies, so neither the life scale nor the camera changes the simulated size and
// position.
Orvo::SpriteDrawParams SolPartikel::drawParams(const RenderParams& params) const {
    const Vec2 scale = currentLifeScale();
    Vec2 drawnSize(size.x * scale.x, size.y * scale.y);
    Vec2 at = position;
    if (layer != 0) {
        at += params.offset;
    } else if (params.camera) {
        // Like the cards: moved by the camera's pan, sized by its zoom.
        at += params.camera->getPanOffset();
        // Only the size follows the zoom: 20 at zoom 1.5 is drawn as 30, while the position gets
        // the pan alone.
        drawnSize *= params.camera->getZoom();
    }
    return Orvo::SpriteDrawParams(
        at, drawnSize, rotation, rotationCenter,
        Orvo::SpriteDrawParams::FLAG_CENTER_RELATIVE | Orvo::SpriteDrawParams::FLAG_POSITION_IS_CENTER);
}

// Only registers the particle at its depth; the drawing happens in draw.
void SolPartikel::addToRenderList(RenderParams&, RenderList& list) { list.add(*this, depth); }

void SolPartikel::draw(RenderParams& params) {
    // A particle without an animation still moves and ages, but has nothing to show.
    if (!animation || !params.sprite) return;
    const Orvo::AnimationFrame& frame = animation->getCurrentFrame();
    Orvo::Texture2D* texture = frame.texture.get();
    if (!texture) return;
    const Orvo::SpriteDrawParams where = drawParams(params);
    const uint32_t argb = drawColor();
    params.sprite->drawTexture(texture, &frame.source, &where, Orvo::SDP_SCALE, Orvo::SDP_SCALE, &argb);
}

bool SolPartikel::getPickShape(Orvo::My2DQuad& out) {
    out = Orvo::makeSpriteQuad(Orvo::SpriteDrawParams(
        position, size, rotation, rotationCenter,
        Orvo::SpriteDrawParams::FLAG_CENTER_RELATIVE | Orvo::SpriteDrawParams::FLAG_POSITION_IS_CENTER));
    return true;
}

}  // namespace Solitaire
