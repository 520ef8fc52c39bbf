/*
 * Answers point, area and perimeter questions for a triangle, and for a quad by way of two
 * triangles that share its diagonal. Containment rests on the sign of cross products, so either
 * winding works. The quad stores no corners of its own and reads them back from its halves.
 */
#include "engine/resources/sprites/shapes_2d.h"

#include <algorithm>

namespace Orvo {

using platform::math::Vector2;
using platform::math::Vector3;

namespace {

float cross(const Vector2& u, const Vector2& v) { return u.x * v.y - u.y * v.x; }

// Whether p lies on the same side of the line a-b as c, or on the line.
// c2 is zero only for a zero-area triangle; such a triangle contains nothing,
// where the plain sign test would let every point of the plane pass.
bool onInnerSide(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p) {
    const Vector2 edge = b - a;
    // With a (0,0), b (4,0), c (0,3), the point (1,1) gives 4 and 12, the same sign, so it is
    // inside; (1,-1) gives -4 and falls outside.
    const float c1 = cross(edge, p - a);
    const float c2 = cross(edge, c - a);
    return c2 != 0.0f && c1 * c2 >= 0.0f;
}

}  // namespace

// The comparison is exact and finds only coinciding points; three distinct points on a line are
// left to the zero test in onInnerSide.
My2DTriangle::My2DTriangle(const Vector2& point0, const Vector2& point1, const Vector2& point2)
    : p0(point0), p1(point1), p2(point2), degenerate(point0 == point1 || point1 == point2 || point0 == point2) {}

bool My2DTriangle::contains(const Vector2& point) const {
    if (degenerate) {
        return false;
    }
    return onInnerSide(p1, p2, p0, point) && onInnerSide(p0, p2, p1, point) && onInnerSide(p0, p1, p2, point);
}

float My2DTriangle::area() const {
    const Vector2 u = p1 - p0;
    const Vector2 v = p2 - p0;
    // With z zero the cross product has only a z part, twice the signed area; its length drops the
    // sign.
    const Vector3 normal = platform::math::vec3Cross(Vector3(u.x, u.y, 0.0f), Vector3(v.x, v.y, 0.0f));
    return static_cast<float>(static_cast<double>(platform::math::vec3Length(normal)) * 0.5);
}

float My2DTriangle::perimeter() const {
    using platform::math::vec2Length;
    return vec2Length(p1 - p2) + vec2Length(p0 - p1) + vec2Length(p2 - p0);
}

My2DQuad::My2DQuad(const Vector2 (&corners)[4])
    : first(corners[0], corners[1], corners[2]), second(corners[0], corners[2], corners[3]) {}

My2DQuad::My2DQuad(const std::array<Vector2, 4>& corners)
    : first(corners[0], corners[1], corners[2]), second(corners[0], corners[2], corners[3]) {}

bool My2DQuad::contains(const Vector2& point) const { return first.contains(point) || second.contains(point); }

float My2DQuad::area() const { return first.area() + second.area(); }

float My2DQuad::perimeter() const {
    using platform::math::vec2Length;
    const std::array<Vector2, 4> p = getCorners();
    // Only the outer edges count; summing the triangles' perimeters would add the diagonal twice.
    return vec2Length(p[1] - p[2]) + vec2Length(p[0] - p[1]) + vec2Length(p[2] - p[3]) + vec2Length(p[3] - p[0]);
}

FRect My2DQuad::getBoundingRect() const {
    const std::array<Vector2, 4> p = getCorners();
    FRect bounds;
    bounds.x_min = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
    bounds.x_max = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    bounds.y_min = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
    bounds.y_max = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    return bounds;
}

std::array<Vector2, 4> My2DQuad::getCorners() const {
    // The second triangle repeats p0 and p2, so only its last point, p3, is new.
    return {first.getP0(), first.getP1(), first.getP2(), second.getP2()};
}

}  // namespace Orvo
