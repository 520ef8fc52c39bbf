/*
 * Keeps control points together with data derived from them: phantom points beyond both ends, the
 * total chord length, and a direction and frame per point. updateEndPoints computes all of this
 * and then signals listeners, so it has to run after the points, the loop flag or the averaging
 * flag change. The two distance conversions walk the straight chords between real points, so a
 * curved interpolator does not alter the distances they report. The nearest-point search instead
 * samples the interpolated path. reload builds a second object from the stored description and
 * takes over its data.
 */
#include "engine/core/spline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Orvo {

using platform::math::Vector3;

namespace {

// Single-precision squares, the root in double, as everywhere on the path.
float distanceBetween(const Vector3& a, const Vector3& b) {
    const Vector3 d = b - a;
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    return static_cast<float>(std::sqrt(static_cast<double>(squared)));
}

// The phantom point keeps the user data, flags and interpolator slots of the end point it extends;
// its direction and frame are computed later in updateEndPoints.
Spline::ControlPoint movedCopy(const Spline::ControlPoint& point, const Vector3& position) {
    Spline::ControlPoint copy = point;
    copy.position = position;
    return copy;
}

}  // namespace

// The points have to be read before updateEndPoints, which derives everything else from them.
Spline::Spline(XMLNode& node) : NamedObject(node), description(node) {
    reloadable = true;
    readDescription(node);
    updateEndPoints();
}

Spline::Spline() { updateEndPoints(); }

// The derived data is copied along with the points, so nothing is recomputed here and the copy
// matches its source even if that was awaiting an update.
Spline::Spline(const Spline& other)
    : NamedObject(other),
      points(other.points),
      pointsBefore(other.pointsBefore),
      pointsAfter(other.pointsAfter),
      length(other.length),
      loop(other.loop),
      average(other.average),
      reloadable(other.reloadable),
      description(other.description) {}

// Replaces points and derived data together but does not emit changed; listeners of this object
// hear nothing of the assignment.
Spline& Spline::operator=(const Spline& other) {
    if (this != &other) {
        points = other.points;
        pointsBefore = other.pointsBefore;
        pointsAfter = other.pointsAfter;
        length = other.length;
        loop = other.loop;
        average = other.average;
        reloadable = other.reloadable;
        description = other.description;
    }
    return *this;
}

Spline::~Spline() = default;

// The pointer leads into one of the three vectors, so it lasts only until that vector is modified.
// A single point answers for every index.
const Spline::ControlPoint* Spline::pointAt(int i) const {
    const int count = static_cast<int>(points.size());
    if (count == 0) return nullptr;
    if (count == 1) return &points[0];
    const int before = static_cast<int>(pointsBefore.size());
    const int after = static_cast<int>(pointsAfter.size());
    if (i < 0) {
        // Without phantom points (points edited but not yet updated) the
        // ends stand in for them.
        if (before == 0) return &points[0];
        // Index -1 is the last phantom entry: with three entries it maps to 3 - 1 = 2, while -4
        // and below clamp to the front.
        return i < -before ? &pointsBefore.front() : &pointsBefore[before + i];
    }
    if (i >= count) {
        if (after == 0) return &points[count - 1];
        return i - count >= after ? &pointsAfter.back() : &pointsAfter[i - count];
    }
    return &points[i];
}

float Spline::chordLength(std::size_t from, std::size_t to) const {
    return distanceBetween(points[from].position, points[to].position);
}

void Spline::updateEndPoints() {
    pointsBefore.clear();
    pointsAfter.clear();
    const std::size_t count = points.size();
    // With fewer than two points there is no chord to extend: length and frames keep their earlier
    // values.
    if (count < 2) return;

    if (loop) {
        // The modulo lets a loop of two points wrap more than once: the indices before are 1, 0, 1
        // and those after are 0, 1, 0.
        pointsBefore = {points[(2 * count - 3) % count], points[(2 * count - 2) % count], points[count - 1]};
        pointsAfter = {points[0], points[1 % count], points[2 % count]};
    } else {
        const ControlPoint& first = points[0];
        const ControlPoint& last = points[count - 1];
        const Vector3 d0 = points[1].position - first.position;
        const Vector3 d1 = last.position - points[count - 2].position;
        // An open path continues straight on in steps of its end chords. Points at x = 0, 2, 5 get
        // phantoms at -4, -2 and 8, 11.
        pointsBefore = {movedCopy(first, first.position - 2.0f * d0), movedCopy(first, first.position - d0)};
        pointsAfter = {movedCopy(last, last.position + d1), movedCopy(last, last.position + 2.0f * d1)};
    }

    length = 0.0f;
    for (std::size_t k = 1; k < count; ++k) length += chordLength(k - 1, k);
    if (loop) length += chordLength(count - 1, 0);

    // Before, points and after form one sequence; the raw direction of an
    // entry points to the next one, the very last entry repeats the step
    // that led to it.
    std::vector<ControlPoint*> all;
    // These pointers stay valid because none of the three vectors changes size again in this
    // method.
    for (auto& p : pointsBefore) all.push_back(&p);
    for (auto& p : points) all.push_back(&p);
    for (auto& p : pointsAfter) all.push_back(&p);
    const std::size_t total = all.size();
    std::vector<Vector3> raw(total);
    for (std::size_t j = 0; j + 1 < total; ++j) raw[j] = all[j + 1]->position - all[j]->position;
    raw[total - 1] = all[total - 1]->position - all[total - 2]->position;

    // Averaging reads from raw, so an entry already averaged does not influence its neighbours.
    for (std::size_t j = 0; j < total; ++j) all[j]->direction = raw[j];
    if (average) {
        // Every inner entry takes the mean of its neighbours' raw directions,
        // except the last real point, which averages its own and the next.
        const std::size_t lastPoint = pointsBefore.size() + count - 1;
        for (std::size_t j = 1; j + 1 < total; ++j) {
            const Vector3& earlier = (j == lastPoint) ? raw[j] : raw[j - 1];
            all[j]->direction = (earlier + raw[j + 1]) * 0.5f;
        }
    }

    for (ControlPoint* p : all) {
        const Vector3 d = platform::math::vec3Normalize(p->direction);
        // The binormal is horizontal and perpendicular to d. Direction (0, 0, 1) gives binormal
        // (-1, 0, 0) and normal (0, 1, 0). The stored direction itself keeps its unnormalised
        // length.
        p->binormal = Vector3(-d.z, 0.0f, d.x);
        p->normal = platform::math::vec3Cross(p->binormal, d);
    }

    // Sent last, so listeners read finished data. A listener that calls updateEndPoints on this
    // spline emits again from within this call.
    changed.emit(*this);
}

float Spline::getParamAtDistance(const float& distance) const {
    const int count = static_cast<int>(points.size());
    float d = distance;
    if (d < 0.0f) {
        if (!loop) {
            d = 0.0f;
        } else {
            // A closed path without length has nowhere to wrap to.
            if (!(length > 0.0f)) return 0.0f;
            d = std::fmod(d, length);
            // fmod keeps the sign: with length 10, -13 becomes -3 and then 7.
            if (d < 0.0f) d += length;
        }
    } else if (d > length) {
        if (!loop) {
            d = length;
        } else {
            if (!(length > 0.0f)) return 0.0f;
            // At least one lap off, then whole laps while still beyond the
            // end: an exact multiple lands on the end, not the start.
            d -= length;
            if (d > length) {
                const float rest = std::fmod(d, length);
                // With length 10, 25 ends at 5, while 30 ends at 10.
                d = (rest == 0.0f) ? length : rest;
            }
        }
    }

    const int chords = count == 0 ? 0 : count - 1 + (loop ? 1 : 0);
    float accumulated = 0.0f;
    for (int k = 1; k <= chords; ++k) {
        const float chord = chordLength(static_cast<std::size_t>(k - 1), static_cast<std::size_t>(k % count));
        // Chords of 4 and 6 turn distance 7 into 1 + (7 - 4) / 6 = 1.5. A chord without length
        // yields its start index, which avoids dividing by zero.
        if (accumulated + chord >= d)
            return static_cast<float>(k - 1) + (chord > 0.0f ? (d - accumulated) / chord : 0.0f);
        accumulated += chord;
    }
    if (loop) return static_cast<float>(count);
    return static_cast<float>(std::max(count - 1, 0));
}

float Spline::getDistanceAtParam(const float& param) const {
    const std::size_t count = points.size();
    if (count <= 1) return length;
    const float t = param;
    const float fraction = std::fmod(t, 1.0f);
    float sum = 0.0f;
    for (std::size_t k = 1; k < count; ++k) {
        const float chord = chordLength(k - 1, k);
        // The reverse of the walk above: with chords 4 and 6, t = 1.5 gives 4 + 0.5 * 6 = 7.
        if (t < static_cast<float>(k)) return sum + fraction * chord;
        sum += chord;
    }
    if (loop && t < static_cast<float>(count)) return sum + fraction * chordLength(count - 1, 0);
    return length;
}

bool Spline::findNearestParam(float x, float z, float& param, float& distance, const float& step) const {
    constexpr float noneYet = 2147483648.0f;
    const float s = step;
    param = 0.0f;
    distance = static_cast<float>(std::sqrt(static_cast<double>(noneYet)));
    if (points.empty()) return false;
    // A step that does not advance would never leave the loop below.
    if (!(s > 0.0f)) return false;

    const float count = static_cast<float>(points.size());
    ControlPoint previous = *pointAt(0);
    float best = noneYet;
    for (uint64_t n = 1;; ++n) {
        // Multiplying by n rather than adding s each time keeps rounding errors from piling up.
        const float t = static_cast<float>(n) * s;
        if (!(t <= count)) break;
        const ControlPoint current = getPoint(t);
        const float ax = previous.position.x, az = previous.position.z;
        const float vx = current.position.x - ax, vz = current.position.z - az;
        const float segmentSquared = vx * vx + vz * vz;
        // A segment without length is its start point.
        const float u = segmentSquared > 0.0f ? ((x - ax) * vx + (z - az) * vz) / segmentSquared : 0.0f;
        float nearX, nearZ, nearParam;
        if (u <= 0.0f) {
            nearX = ax;
            nearZ = az;
            nearParam = t - s;
        } else if (u >= 1.0f) {
            nearX = current.position.x;
            nearZ = current.position.z;
            nearParam = t;
        } else {
            nearX = ax + vx * u;
            nearZ = az + vz * u;
            // With t = 1.5, s = 0.5 and u = 0.25 this gives 1.5 - 0.75 * 0.5 = 1.125.
            nearParam = t - (1.0f - u) * s;
        }
        const float dx = x - nearX, dz = z - nearZ;
        const float squared = dx * dx + dz * dz;
        // The strict comparison keeps the earliest parameter among equally near places.
        if (squared < best) {
            best = squared;
            param = nearParam;
        }
        previous = current;
    }
    distance = static_cast<float>(std::sqrt(static_cast<double>(best)));
    return true;
}

void Spline::reload() {
    if (!reloadable) return;
    Spline fresh(description);
    points = std::move(fresh.points);
    pointsBefore = std::move(fresh.pointsBefore);
    pointsAfter = std::move(fresh.pointsAfter);
    length = fresh.length;
    loop = fresh.loop;
    average = fresh.average;
    // The moved data is already complete, but the rebuild in the temporary object signalled only
    // through that object; this call tells the listeners of this one.
    updateEndPoints();
}

}  // namespace Orvo
