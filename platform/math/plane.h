#pragma once

// Planes a*x + b*y + c*z + d = 0 and the ray tests the engine picks with.

#include "platform/math/vector.h"

namespace platform::math {

struct Plane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(float aValue, float bValue, float cValue, float dValue)
        : a(aValue), b(bValue), c(cValue), d(dValue) {}
    constexpr bool operator==(const Plane&) const = default;
};

// Through three points; the normal is the normalised (p2 - p1) x (p3 - p1).
Plane planeFromPoints(const Vector3& p1, const Vector3& p2, const Vector3& p3);
// Through point with the given normal (used as it is, not normalised).
Plane planeFromPointNormal(const Vector3& point, const Vector3& normal);
// Scales (a, b, c, d) so that the normal has length 1; a zero normal stays zero.
Plane planeNormalize(const Plane& p);
// a*x + b*y + c*z + d: the signed distance for a normalised plane.
float planeDotCoord(const Plane& p, const Vector3& v);
// a*x + b*y + c*z.
float planeDotNormal(const Plane& p, const Vector3& v);
float planeDot(const Plane& p, const Vector4& v);
// Where the line through start and end meets the plane; false when the line is parallel.
bool planeIntersectLine(const Plane& p, const Vector3& start, const Vector3& end, Vector3& out);

struct RayTriangleHit {
    bool hit = false;
    // Barycentric weights of p1 and p2: hit point = p0 + u*(p1 - p0) + v*(p2 - p0).
    float u = 0.0f;
    float v = 0.0f;
    // Hit point = origin + distance * direction (in units of direction's length).
    float distance = 0.0f;
};

// Both faces count; hits behind the origin and rays parallel to the triangle miss.
RayTriangleHit intersectRayTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& origin,
                                    const Vector3& direction);

}  // namespace platform::math
