#pragma once
// The animated values a story picture is built from: rectangles and colours
// that either stay put or wander along a random Catmull-Rom path, and the
// small readers for the fraction, range and rectangle keys of story files.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

// Minimum and maximum of a random draw; equal ends draw nothing.
struct StoryRange {
    float min = 0.0f;
    float max = 0.0f;
    float draw() const;
};

// "a" gives a, "a b" gives a / b (a zero b gives a).
bool readStoryFraction(const Orvo::XMLNode& node, const wchar_t* key, float& out);
// "a" gives (a, a), "a b" gives (a, b).
bool readStoryRange(const Orvo::XMLNode& node, const wchar_t* key, StoryRange& out);
// L, T, R, B as fractions, then W and H: W moves L back from a given R,
// else extends R from L; H alike. Edges the node leaves out keep what out
// holds.
void readStoryRect(const Orvo::XMLNode& node, platform::math::Vector4& out);
// DRAW_PARAM_X / DRAW_PARAM_Y: the OR of the draw-mode words; unchanged when
// the key is missing.
void readStoryDrawMode(const Orvo::XMLNode& node, const wchar_t* key, uint32_t& out);

// A fixed rectangle (L, T, R, B) in fractions of the parent rectangle.
class StoryPosition {
public:
    StoryPosition() = default;
    explicit StoryPosition(const platform::math::Vector4& rect) : rect_(rect) {}
    StoryPosition(const StoryPosition&) = default;
    StoryPosition& operator=(const StoryPosition&) = default;
    virtual ~StoryPosition() = default;

    virtual std::unique_ptr<StoryPosition> clone() const;
    virtual platform::math::Vector4 getValue() const { return rect_; }
    virtual void update(float) {}
    virtual bool isStatic() const { return true; }

    const platform::math::Vector4& getRect() const { return rect_; }

    // POSITION node: TYPE "CATMULL" makes the wandering kind.
    static std::unique_ptr<StoryPosition> create(const Orvo::XMLNode& node);

protected:
    platform::math::Vector4 rect_;
};

// A rectangle that keeps its size and wanders around its place: the offset
// runs along a Catmull-Rom curve through points at a random distance, each
// turned on by a random angle from the one before.
class StoryPositionCatmull : public StoryPosition {
public:
    StoryPositionCatmull() = default;
    // Reads the plain keys (done by the caller into rect) and the ranges,
    // then draws the four points.
    StoryPositionCatmull(const Orvo::XMLNode& node, const platform::math::Vector4& rect);

    std::unique_ptr<StoryPosition> clone() const override;
    platform::math::Vector4 getValue() const override;
    void update(float dt) override;
    bool isStatic() const override { return false; }

    // Draws the four points anew from the ranges.
    void start();

    StoryRange distance{0.0f, 0.0f};
    StoryRange angleDelta{135.0f, 225.0f};
    StoryRange angleStart{1.0f, 1.0f};
    StoryRange timeFactor{1.0f, 1.0f};

private:
    platform::math::Vector4 newPoint() const;

    float angle_ = 0.0f;
    platform::math::Vector4 points_[4];
    float t_ = 0.0f;
    float speed_ = 1.0f;
};

// A fixed colour; COLOR is 0xAARRGGBB.
class StoryColor {
public:
    StoryColor() = default;
    explicit StoryColor(const platform::math::Color& color) : color_(color) {}
    StoryColor(const StoryColor&) = default;
    StoryColor& operator=(const StoryColor&) = default;
    virtual ~StoryColor() = default;

    virtual std::unique_ptr<StoryColor> clone() const;
    virtual platform::math::Color getValue() const { return color_; }
    virtual void update(float) {}
    virtual bool isStatic() const { return true; }

    // COLOR node: TYPE "CATMULL" makes the wandering kind.
    static std::unique_ptr<StoryColor> create(const Orvo::XMLNode& node);

protected:
    platform::math::Color color_{1.0f, 1.0f, 1.0f, 1.0f};
};

// A colour that wanders along a Catmull-Rom curve whose points alternate
// between the COLOR_MAX and the COLOR_MIN range, optionally as a factor on
// the fixed colour (MODULATE).
class StoryColorCatmull : public StoryColor {
public:
    StoryColorCatmull() = default;
    StoryColorCatmull(const Orvo::XMLNode& node, const platform::math::Color& color);

    std::unique_ptr<StoryColor> clone() const override;
    platform::math::Color getValue() const override;
    void update(float dt) override;
    bool isStatic() const override { return false; }

    // Draws the curve's points anew (the first is the colour, or white when
    // modulating).
    void start();

    platform::math::Color minLow{1.0f, 1.0f, 1.0f, 1.0f}, minHigh{1.0f, 1.0f, 1.0f, 1.0f};
    platform::math::Color maxLow{1.0f, 1.0f, 1.0f, 1.0f}, maxHigh{1.0f, 1.0f, 1.0f, 1.0f};
    float speed = 1.0f;
    bool modulate = false;

private:
    platform::math::Vector4 randomColor();

    bool alternate_ = false;
    platform::math::Vector4 points_[4];
    float t_ = 0.0f;
};

}  // namespace Solitaire
