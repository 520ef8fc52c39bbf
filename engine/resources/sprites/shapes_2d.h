#pragma once

// Hit-test shapes in 2D: a triangle and a quad made of two triangles. The
// sprite code builds the quad a rotated sprite covers; the card table tests
// the mouse against it.

#include <array>

#include "engine/resources/sprites/frect.h"
#include "platform/math/vector.h"

namespace Orvo {

class My2DGeom {
public:
    virtual ~My2DGeom() = default;
    // Points on the outline count as inside.
    virtual bool contains(const platform::math::Vector2& point) const = 0;
    virtual float area() const = 0;
    virtual float perimeter() const = 0;

protected:
    My2DGeom() = default;
    My2DGeom(const My2DGeom&) = default;
    My2DGeom& operator=(const My2DGeom&) = default;
};

class My2DTriangle : public My2DGeom {
public:
    // All three points at the origin, hence degenerate.
    My2DTriangle() = default;
    My2DTriangle(const platform::math::Vector2& p0, const platform::math::Vector2& p1,
                 const platform::math::Vector2& p2);
    My2DTriangle(const My2DTriangle&) = default;
    My2DTriangle& operator=(const My2DTriangle&) = default;

    // Neither a degenerate triangle nor one of zero area (three distinct
    // points on a line) contains any point.
    bool contains(const platform::math::Vector2& point) const override;
    float area() const override;
    float perimeter() const override;

    const platform::math::Vector2& getP0() const { return p0; }
    const platform::math::Vector2& getP1() const { return p1; }
    const platform::math::Vector2& getP2() const { return p2; }
    // Two of the points are exactly equal.
    bool isDegenerate() const { return degenerate; }

private:
    platform::math::Vector2 p0;
    platform::math::Vector2 p1;
    platform::math::Vector2 p2;
    bool degenerate = true;
};

class My2DQuad : public My2DGeom {
public:
    // All corners at the origin: contains nothing.
    My2DQuad() = default;
    // Corners in order around the quad; split along the diagonal p0-p2.
    explicit My2DQuad(const platform::math::Vector2 (&corners)[4]);
    explicit My2DQuad(const std::array<platform::math::Vector2, 4>& corners);
    My2DQuad(const My2DQuad&) = default;
    My2DQuad& operator=(const My2DQuad&) = default;

    bool contains(const platform::math::Vector2& point) const override;
    float area() const override;
    float perimeter() const override;
    // The smallest rectangle holding all four corners.
    FRect getBoundingRect() const;

    // p0, p1, p2, p3 as given to the constructor.
    std::array<platform::math::Vector2, 4> getCorners() const;
    const My2DTriangle& getFirst() const { return first; }
    const My2DTriangle& getSecond() const { return second; }

private:
    My2DTriangle first;   // p0, p1, p2
    My2DTriangle second;  // p0, p2, p3
};

}  // namespace Orvo
