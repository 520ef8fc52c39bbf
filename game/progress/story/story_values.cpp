/*
 * Turns the position, colour and range keys of story nodes into values that stand still or wander.
 * The two create functions read the plain keys first and let TYPE choose the kind; a wandering
 * kind then reads its ranges and calls start(), which fills a window of four curve points. From
 * there update() moves t_ through the window and slides it by one point when t_ reaches 1, while
 * getValue() evaluates the curve without changing anything. The readers leave their output alone
 * when a key is missing, so defaults have to be in place before they are called.
 */
#include "game/progress/story/story_values.h"

#include <cmath>
#include <numbers>

#include "engine/core/math_helpers.h"
#include "engine/core/xml_node.h"
#include "engine/resources/sprites/sprite_draw_params.h"

namespace Solitaire {

using platform::math::Color;
using platform::math::Vector4;

namespace {

Vector4 storyValuesToVector(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Color storyValuesToColor(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

Vector4 storyValuesLerp(const Vector4& a, const Vector4& b, float r) { return a + (b - a) * r; }

// The words of an attribute, empty when it is missing.
std::vector<std::wstring> storyValuesWords(const Orvo::XMLNode& node, const wchar_t* key) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return {};
    return Orvo::splitAtBlanks(attribute->getValue());
}

// One or two hexadecimal colours: the first sets both ends, the second the
// second end.
void storyValuesReadColorPair(const Orvo::XMLNode& node, const wchar_t* key, Color& low, Color& high) {
    // A missing or blank key keeps both ends as they were; a single colour makes the range a
    // point, so each draw from it gives that colour.
    const std::vector<std::wstring> words = storyValuesWords(node, key);
    if (words.empty()) return;
    low = high = Color(Orvo::XMLProperty(words[0]).getHex());
    if (words.size() > 1) high = Color(Orvo::XMLProperty(words[1]).getHex());
}

}  // namespace

float StoryRange::draw() const {
    // Equal ends return without taking a number from the random generator.
    if (min == max) return min;
    return Orvo::randomFloat(min, max);
}

bool readStoryFraction(const Orvo::XMLNode& node, const wchar_t* key, float& out) {
    const std::vector<std::wstring> words = storyValuesWords(node, key);
    if (words.empty()) return false;
    const float a = Orvo::XMLProperty(words[0]).getFloat();
    const float b = words.size() > 1 ? Orvo::XMLProperty(words[1]).getFloat() : 1.0f;
    // "3 4" gives 0.75, while "3" divides by the default 1 and stays 3.
    out = b != 0.0f ? a / b : a;
    return true;
}

bool readStoryRange(const Orvo::XMLNode& node, const wchar_t* key, StoryRange& out) {
    const std::vector<std::wstring> words = storyValuesWords(node, key);
    if (words.empty()) return false;
    out.min = Orvo::XMLProperty(words[0]).getFloat();
    out.max = words.size() > 1 ? Orvo::XMLProperty(words[1]).getFloat() : out.min;
    return true;
}

void readStoryRect(const Orvo::XMLNode& node, Vector4& out) {
    readStoryFraction(node, L"L", out.x);
    readStoryFraction(node, L"T", out.y);
    // Whether R was present has to be remembered, because it decides which edge the width moves.
    const bool right = readStoryFraction(node, L"R", out.z);
    const bool bottom = readStoryFraction(node, L"B", out.w);
    float w = 0.0f, h = 0.0f;
    if (readStoryFraction(node, L"W", w)) {
        // With L 0.2, R 0.8 and W 0.5 the right edge wins and L becomes 0.3; without R the same L
        // and W put R at 0.7.
        if (right)
            out.x = out.z - w;
        else
            out.z = out.x + w;
    }
    if (readStoryFraction(node, L"H", h)) {
        if (bottom)
            out.y = out.w - h;
        else
            out.w = out.y + h;
    }
}

void readStoryDrawMode(const Orvo::XMLNode& node, const wchar_t* key, uint32_t& out) {
    if (!node.findAttribute(key)) return;
    // Clearing first makes a present key replace the caller's default mode instead of adding bits
    // to it.
    out = 0;
    for (const std::wstring& word : storyValuesWords(node, key)) out |= Orvo::parseSpriteDrawMode(word);
}

std::unique_ptr<StoryPosition> StoryPosition::clone() const { return std::make_unique<StoryPosition>(*this); }

std::unique_ptr<StoryPosition> StoryPosition::create(const Orvo::XMLNode& node) {
    Vector4 rect;
    readStoryFraction(node, L"L", rect.x);
    readStoryFraction(node, L"T", rect.y);
    // LC is read into the same slot as L, so it wins when both are given. It acts as a centre only
    // together with W and without R.
    const bool centreX = readStoryFraction(node, L"LC", rect.x);
    const bool centreY = readStoryFraction(node, L"TC", rect.y);
    const bool right = readStoryFraction(node, L"R", rect.z);
    const bool bottom = readStoryFraction(node, L"B", rect.w);
    float w = 0.0f, h = 0.0f;
    if (readStoryFraction(node, L"W", w)) {
        if (right) {
            rect.x = rect.z - w;
        } else {
            // LC "1 2" with W "1 4" gives a left edge of 0.5 - 0.125 = 0.375 and a right edge of
            // 0.625.
            if (centreX) rect.x -= w * 0.5f;
            rect.z = rect.x + w;
        }
    }
    if (readStoryFraction(node, L"H", h)) {
        if (bottom) {
            rect.y = rect.w - h;
        } else {
            if (centreY) rect.y -= h * 0.5f;
            rect.w = rect.y + h;
        }
    }
    const Orvo::XMLAttribute* type = node.findAttribute(L"TYPE");
    if (type && type->getValue() == L"CATMULL") return std::make_unique<StoryPositionCatmull>(node, rect);
    return std::make_unique<StoryPosition>(rect);
}

StoryPositionCatmull::StoryPositionCatmull(const Orvo::XMLNode& node, const Vector4& rect) : StoryPosition(rect) {
    readStoryRange(node, L"TIME_FAKTOR", timeFactor);
    readStoryRange(node, L"WINKEL_START", angleStart);
    readStoryRange(node, L"WINKEL_DELTA", angleDelta);
    readStoryRange(node, L"DISTANCE", distance);
    // Has to follow the range reads, since the points, angles and speed are drawn from them.
    start();
}

void StoryPositionCatmull::start() {
    angle_ = angleStart.draw();
    t_ = 0.0f;
    for (int i = 0; i < 4; ++i) {
        points_[i] = newPoint();
        // No turn follows the last point, so angle_ stays the angle of points_[3]; update() relies
        // on this when it turns once before adding a point.
        if (i < 3) angle_ += angleDelta.draw();
    }
    speed_ = timeFactor.draw();
}

Vector4 StoryPositionCatmull::newPoint() const {
    // (0, d) turned by the angle about z, as a row vector times the rotation.
    const float d = distance.draw();
    const float radians = angle_ * std::numbers::pi_v<float> / 180.0f;
    const float x = -d * std::sin(radians);
    const float y = d * std::cos(radians);
    // Both corners get the same offset, which is why adding it to the rectangle moves it without
    // resizing it.
    return {x, y, x, y};
}

// The copy includes the points, angle and t_, so a clone continues from the same place on the path
// instead of drawing a new one.
std::unique_ptr<StoryPosition> StoryPositionCatmull::clone() const {
    return std::make_unique<StoryPositionCatmull>(*this);
}

Vector4 StoryPositionCatmull::getValue() const {
    // The curve segment runs from points_[1] to points_[2]; the outer two points only shape its
    // bend.
    return rect_ + platform::math::vec4CatmullRom(points_[0], points_[1], points_[2], points_[3], t_);
}

void StoryPositionCatmull::update(float dt) {
    t_ += speed_ * dt;
    if (t_ < 1.0f) return;
    // The excess over 1 is dropped, so a long frame advances by one segment at most. After the
    // shift the old points_[2] is points_[1], so the new segment starts where the last one ended.
    t_ = 0.0f;
    angle_ += angleDelta.draw();
    points_[0] = points_[1];
    points_[1] = points_[2];
    points_[2] = points_[3];
    points_[3] = newPoint();
}

std::unique_ptr<StoryColor> StoryColor::clone() const { return std::make_unique<StoryColor>(*this); }

std::unique_ptr<StoryColor> StoryColor::create(const Orvo::XMLNode& node) {
    Color color(1.0f, 1.0f, 1.0f, 1.0f);
    if (const Orvo::XMLAttribute* value = node.findAttribute(L"COLOR")) color = Color(value->getHex());
    const Orvo::XMLAttribute* type = node.findAttribute(L"TYPE");
    if (type && type->getValue() == L"CATMULL") return std::make_unique<StoryColorCatmull>(node, color);
    return std::make_unique<StoryColor>(color);
}

StoryColorCatmull::StoryColorCatmull(const Orvo::XMLNode& node, const Color& color) : StoryColor(color) {
    storyValuesReadColorPair(node, L"COLOR_MIN", minLow, minHigh);
    storyValuesReadColorPair(node, L"COLOR_MAX", maxLow, maxHigh);
    StoryRange speedRange{speed, speed};
    // The speed is drawn once here and start() does not redraw it, unlike the speed of a wandering
    // position.
    if (readStoryRange(node, L"SPEED", speedRange)) speed = speedRange.draw();
    Orvo::readAttributeFlag(node, L"MODULATE", modulate);
    start();
}

void StoryColorCatmull::start() {
    // Resetting the flag makes points 1 to 3 come from the max, min and max ranges, and the first
    // point added by update() from min.
    alternate_ = false;
    t_ = 0.0f;
    points_[0] = modulate ? Vector4(1.0f, 1.0f, 1.0f, 1.0f) : storyValuesToVector(color_);
    for (int i = 1; i < 4; ++i) points_[i] = randomColor();
}

Vector4 StoryColorCatmull::randomColor() {
    // One r serves all four channels, so the result lies on the straight blend between the two
    // ends: black to white yields only greys.
    const float r = Orvo::randomFloat(0.0f, 1.0f);
    const Vector4 value = alternate_ ? storyValuesLerp(storyValuesToVector(minLow), storyValuesToVector(minHigh), r)
                                     : storyValuesLerp(storyValuesToVector(maxLow), storyValuesToVector(maxHigh), r);
    alternate_ = !alternate_;
    return value;
}

std::unique_ptr<StoryColor> StoryColorCatmull::clone() const { return std::make_unique<StoryColorCatmull>(*this); }

Color StoryColorCatmull::getValue() const {
    Color value =
        storyValuesToColor(platform::math::vec4CatmullRom(points_[0], points_[1], points_[2], points_[3], t_));
    // The curve value is a factor here, so a channel at 0.5 on a fixed 0.8 gives 0.4.
    if (modulate) {
        value.r *= color_.r;
        value.g *= color_.g;
        value.b *= color_.b;
        value.a *= color_.a;
    }
    return value;
}

void StoryColorCatmull::update(float dt) {
    t_ += speed * dt;
    if (t_ < 1.0f) return;
    points_[0] = points_[1];
    points_[1] = points_[2];
    points_[2] = points_[3];
    // Drawn after the shift, so that the newest point fills the freed last slot and the max and
    // min turns keep alternating.
    points_[3] = randomColor();
    t_ = 0.0f;
}

}  // namespace Solitaire
