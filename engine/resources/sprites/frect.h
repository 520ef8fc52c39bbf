#pragma once

// The engine's axis-aligned rectangle in float coordinates (screen pixels in
// practice): sprite targets, GUI window rectangles, text areas, card and pile
// hit areas.
//
// Field order is x_min, x_max, y_min, y_max, unlike a Win32 RECT. The
// four-float constructor nevertheless takes left, top, right, bottom, so
// FRect(l, t, r, b) and a brace list of the fields read differently.
// Nothing keeps x_min <= x_max or y_min <= y_max.

#include <array>
#include <cstddef>
#include <type_traits>

#include "platform/gfx/types.h"
#include "platform/math/vector.h"

namespace Orvo {

class FRect {
public:
    // All zero.
    constexpr FRect() = default;
    constexpr FRect(float left, float top, float right, float bottom)
        : x_min(left), x_max(right), y_min(top), y_max(bottom) {}
    constexpr FRect(const platform::math::Vector2& position, const platform::math::Vector2& size)
        : x_min(position.x), x_max(position.x + size.x), y_min(position.y), y_max(position.y + size.y) {}
    // Four floats in left, top, right, bottom order, as description files give them.
    constexpr explicit FRect(const float (&ltrb)[4]) : FRect(ltrb[0], ltrb[1], ltrb[2], ltrb[3]) {}
    constexpr explicit FRect(const std::array<float, 4>& ltrb) : FRect(ltrb[0], ltrb[1], ltrb[2], ltrb[3]) {}
    // An integer Win32-style rectangle, taken over without reordering.
    constexpr explicit FRect(const platform::gfx::Rect& rect)
        : x_min(static_cast<float>(rect.left)),
          x_max(static_cast<float>(rect.right)),
          y_min(static_cast<float>(rect.top)),
          y_max(static_cast<float>(rect.bottom)) {}

    constexpr float getWidth() const { return x_max - x_min; }
    constexpr float getHeight() const { return y_max - y_min; }

    // Grows this rectangle to the smallest one holding both (field-wise
    // minimum and maximum; inverted rectangles are not reordered).
    void unite(const FRect& other);
    // Moves both minimum edges out by `before` and both maximum edges out by
    // `after`; negative values shrink.
    void inflate(float before, float after);
    // Moves the rectangle, size kept, so that it lies inside bounds: x is
    // corrected before y, the minimum edge before the maximum edge, so a
    // rectangle larger than the bounds ends flush with the maximum edges.
    void keepInside(const FRect& bounds);
    // Overlap on both axes; touching edges count. Either rectangle may be
    // inverted on either axis. A NaN edge never overlaps.
    bool intersects(const FRect& other) const;

    friend constexpr bool operator==(const FRect&, const FRect&) = default;

    float x_min = 0.0f;
    float x_max = 0.0f;
    float y_min = 0.0f;
    float y_max = 0.0f;
};

// Stored layouts and copies with memcpy rely on the plain 16-byte form.
static_assert(sizeof(FRect) == 16);
static_assert(std::is_standard_layout_v<FRect> && std::is_trivially_copyable_v<FRect>);
static_assert(offsetof(FRect, x_max) == 4 && offsetof(FRect, y_min) == 8 && offsetof(FRect, y_max) == 12);

}  // namespace Orvo
