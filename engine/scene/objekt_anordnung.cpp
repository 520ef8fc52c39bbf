// Object arrangements (OBJEKT_ANORDNUNG): copies of registered objects
// placed by explicit instances (INSTANZEN), at random in a box (RANDOM),
// spaced along a named spline (SPLINE), where a procedural parameter allows
// (PARAMETER) or at the trees of a tree field (TREE). Sources are picked by cumulative weight with the run-time
// library's rand; each copy is named "<source>_INSTANZ_<id>", joins its
// source's instances and the registry, and the scene graph when the source
// is in one.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/logger.h"
#include "engine/core/spline.h"
#include "engine/core/xml_node.h"
#include "engine/scene/baum_objekt.h"
#include "engine/scene/height_map.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/parameter.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_splines.h"
#include "platform/math/quaternion.h"
#include "platform/os/crt_random.h"

namespace Orvo {

using platform::math::Quaternion;
using platform::math::Vector2;
using platform::math::Vector3;

namespace {

// The lowest finite float serves as the default of MIN_Y, so taking the maximum with it leaves a
// height unchanged.
constexpr float kArrangementLowest = -3.4028235e38f;
// Factor from degrees, as the description gives angles, to the radians the quaternion functions
// are given.
constexpr float kArrangementRadians = 3.14159265358979323846f / 180.0f;
// Draws a PARAMETER placing makes for one copy before it gives up, and for
// all its copies together.
constexpr uint32_t kParameterTries = 100000;
// This comes to 2,000,000 draws, as many as twenty copies use when each one needs its full number
// of tries.
constexpr uint64_t kParameterDrawsPerPlacing = 20 * uint64_t(kParameterTries);

struct Source {
    BaseObjekt* object = nullptr;
    // Holds the plain weight while the sources are being read and the cumulative probability once
    // readSources has finished; pickSource needs the latter.
    double probability = 0.0;
    int32_t clones = 0;
};

// The run-time library's rand reaches 32767, so both 0 and 1 can come up. Code that uses the draw
// has to cope with both ends.
double arrangementDraw() { return platform::os::crtRand() / 32767.0; }

void logArrangement(const XMLNode& mode, const std::wstring& text) {
    const std::wstring place = mode.describeSource();
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
               L"Objektanordnung" + (place.empty() ? std::wstring() : L" (" + place + L")") + L": " + text + L"\n");
}

// The copies a placing asks for, cut to those the arrangement may still
// make by count; what is granted is taken from that allowance.
int32_t grantCopies(const XMLNode& mode, int64_t wanted, int32_t& allowance) {
    // A count of zero or less grants nothing and leaves the allowance as it is, without a warning.
    if (wanted <= 0) return 0;
    int32_t granted = allowance;
    // With 100 copies allowed, a request for 30 is granted in full and leaves 70; a following
    // request for 90 is cut to 70, logged, and leaves 0. The narrowing loses nothing here because
    // the value is no larger than a 32-bit allowance.
    if (wanted <= allowance) {
        granted = int32_t(wanted);
    } else {
        logArrangement(mode, mode.name.str() + L": " + std::to_wstring(wanted) + L" copies asked for, cut to " +
                                 std::to_wstring(granted) + L" (an arrangement makes at most " +
                                 std::to_wstring(ObjektManager::MAX_COUNTED_COPIES) + L" copies by count)");
    }
    allowance -= granted;
    return granted;
}

// The records of a tree field still to draw from: the k-th of those left
// in logarithmic time (a Fenwick tree of the ones left), so that drawing
// many of many trees costs no more than a sort.
class RemainingRecords {
public:
    // Builds the tree in one pass. Each node starts with its own record and hands its finished sum
    // to its parent, which always has a higher index and so is still to come.
    explicit RemainingRecords(std::size_t count) : left(count + 1, 0), remaining(count) {
        for (std::size_t i = 1; i <= count; ++i) {
            left[i] += 1;
            // The expression in brackets is the lowest set bit of i, and adding it gives the
            // parent: 6 (binary 110) has lowest bit 2, so its parent is 8.
            const std::size_t up = i + (i & (~i + 1));
            if (up <= count) left[up] += left[i];
        }
        while (top * 2 <= count) top *= 2;
    }
    std::size_t size() const { return remaining; }
    // The position (from 0) of the k-th record left (from 0), which leaves.
    std::size_t take(std::size_t k) {
        // Requires k to be below size(). With four records left the counts at 1 to 4 are 1, 2, 1,
        // 4; for k = 2 the step 4 is refused (4 > 2), step 2 is taken and uses up k, and step 1 is
        // refused, giving position 2.
        std::size_t position = 0;
        for (std::size_t step = top; step > 0; step /= 2) {
            // A block is skipped when it holds no more than k records, because the wanted one then
            // lies behind it. The bounds check is for counts that are not a power of two.
            if (position + step < left.size() && left[position + step] <= k) {
                position += step;
                k -= left[position];
            }
        }
        // Node position + 1 stands for the record taken, and each node whose range includes it
        // loses one. In the example above nodes 3 and 4 drop to 0 and 3, so that the next take(2)
        // passes over the record and returns 3.
        for (std::size_t i = position + 1; i < left.size(); i += i & (~i + 1)) --left[i];
        --remaining;
        return position;
    }

private:
    // Entry i counts the records left in the range that ends at i and is as long as the lowest set
    // bit of i. Entry 0 is unused, hence the size of count + 1.
    std::vector<std::size_t> left;
    std::size_t remaining;
    // The largest power of two not above the count, where the descent in take starts: 4 for five
    // records, 8 for eight. It stays 1 for an empty set.
    std::size_t top = 1;
};

float arrangementFloat(const XMLNode& node, const wchar_t* key, float value) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) value = float(attribute->getDouble());
    return value;
}

bool arrangementBool(const XMLNode& node, const wchar_t* key, bool value) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) value = attribute->getBool();
    return value;
}

// The fallback applies per axis: a missing node gives the value on all three, a node with only Y
// keeps the value for X and Z.
Vector3 arrangementXYZ(const XMLNode* node, float value) {
    Vector3 v{value, value, value};
    if (!node) return v;
    return {arrangementFloat(*node, L"X", v.x), arrangementFloat(*node, L"Y", v.y), arrangementFloat(*node, L"Z", v.z)};
}

// A SPLINE placing's offset along the path's direction, normal and binormal.
struct ArrangementOffset {
    float direction = 0.0f;
    float normal = 0.0f;
    float binormal = 0.0f;
};

ArrangementOffset readArrangementOffset(const XMLNode* node) {
    if (!node) return {};
    return {arrangementFloat(*node, L"DIR", 0.0f), arrangementFloat(*node, L"NORM", 0.0f),
            arrangementFloat(*node, L"BINORM", 0.0f)};
}

// The result carries yaw in x, pitch in y and roll in z, all in degrees as read. Callers depend on
// this order.
Vector3 readYawPitchRoll(const XMLNode* node) {
    if (!node) return {};
    return {arrangementFloat(*node, L"YAW", 0.0f), arrangementFloat(*node, L"PITCH", 0.0f),
            arrangementFloat(*node, L"ROLL", 0.0f)};
}

float arrangementBetween(float minimum, float maximum) {
    // The range runs backwards: a draw of 0 gives the maximum and 1 the minimum, so 0.25 between 2
    // and 6 gives 5. One draw is spent even when both bounds are equal.
    return float(arrangementDraw()) * (minimum - maximum) + maximum;
}

// RANDOM's scale: per axis, or one further draw for all three.
Vector3 drawScale(const Vector3& minimum, const Vector3& maximum, bool symmetric) {
    // The braces fix the order of evaluation, so x, y and z take their draws in that order. With
    // parentheses the order would be up to the compiler, and the same seed could give different
    // scales.
    Vector3 scale{arrangementBetween(minimum.x, maximum.x), arrangementBetween(minimum.y, maximum.y),
                  arrangementBetween(minimum.z, maximum.z)};
    if (symmetric) {
        // The three draws above are spent anyway and their result is replaced. One factor places
        // all axes at the same fraction of their ranges: a draw of 0.25 gives 0.75, and between 1
        // and 3 a scale of 2.5. The axes come out equal only if their bounds are.
        const float f = 1.0f - float(arrangementDraw());
        scale = (maximum - minimum) * f + minimum;
    }
    return scale;
}

std::size_t pickSource(const std::vector<Source>& sources) {
    // Takes the first source whose cumulative probability reaches the draw. With weights 1 and 3
    // the limits are 0.25 and 1, so 0.25 picks the first source and 0.26 the second.
    const double r = arrangementDraw();
    std::size_t index = 0;
    while (index < sources.size() && !(sources[index].probability >= r)) ++index;
    // Falls back to the last source when rounding leaves the final limit just below a draw of 1,
    // or when weights adding up to zero make the limits not a number. The list must not be empty,
    // since size() - 1 would wrap around.
    return std::min(index, sources.size() - 1);
}

Quaternion terrainTilt(HeightMap& terrain, const Vector3& at, float sign) {
    Vector3 n;
    terrain.getNormalAt(n, at, false);
    n = platform::math::vec3Normalize(n);
    // The axis lies flat and at right angles to the slope, and the angle is that between the
    // normal and straight up: a normal of (0.6, 0.8, 0) gives about 36.9 degrees around z. The
    // clamp is there because rounding can push n.y past 1, where acos has no result. The sign lets
    // callers choose the direction of turning.
    return platform::math::quaternionRotationAxis({n.z, 0.0f, -n.x}, sign * std::acos(std::clamp(n.y, -1.0f, 1.0f)));
}

// What the placings of one arrangement share: the weighted sources, the
// copies still allowed by count and the copies made so far, in order.
struct ArrangementPlacing {
    ObjektManager& manager;
    std::function<void(BaseObjekt*)> insertIntoGraph;
    std::vector<Source> sources;
    // One budget for the whole arrangement, used up by RANDOM, SPLINE, PARAMETER and TREE in turn.
    // INSTANZEN does not draw on it, as its copies are written out one by one.
    int32_t allowance = ObjektManager::MAX_COUNTED_COPIES;
    std::vector<BaseObjekt*> result;

    HeightMap* terrainOf(const XMLNode& mode) const {
        const XMLAttribute* name = mode.findAttribute(L"HEIGHTMAP");
        // A missing attribute, an unknown name and an object that is no height map all give null,
        // which the placings treat as having no terrain.
        return name ? dynamic_cast<HeightMap*>(manager.get(name->copyValue())) : nullptr;
    }
    // Copies the source; null when it cannot be copied. The transform is
    // set by the caller before registering.
    static BaseObjekt* plant(Source& source) {
        // The clone starts with what the source's copy brings along, and some placings build on
        // its position, scale or rotation. On failure the source's instance list and counter stay
        // untouched.
        BaseObjekt* clone = source.object->clone();
        if (!clone) return nullptr;
        source.object->addInstance(clone);
        clone->setName(source.object->getName() + L"_INSTANZ_" + std::to_wstring(clone->getID()));
        ++source.clones;
        return clone;
    }
    void registerClone(Source& source, BaseObjekt* clone) {
        // A copy the manager refuses appears neither in the result nor in the scene graph.
        if (!manager.add(clone, true)) return;
        result.push_back(clone);
        if (source.object->getSceneGraph()) insertIntoGraph(clone);
    }
};

// The registered objects the arrangement names, their weights made
// cumulative probabilities.
std::vector<Source> readSources(const XMLNode& node, const ObjektManager& manager) {
    std::vector<Source> sources;
    double sum = 0.0;
    for (const XMLNode& entry : node.childrenNamed(L"SRC_OBJECT")) {
        const XMLAttribute* name = entry.findAttribute(L"NAME");
        BaseObjekt* object = name ? manager.get(name->copyValue()) : nullptr;
        // Entries without a name or without a registered object are skipped and take no share of
        // the weight. Positions used by OBJEKT_OVERRIDE and by tree types therefore count only the
        // sources that were found.
        if (!object) continue;
        const double weight = entry.findAttribute(L"PROP") ? entry.findAttribute(L"PROP")->getDouble() : 1.0;
        sources.push_back({object, weight, 0});
        sum += weight;
    }
    double c = 0.0;
    for (Source& source : sources) {
        // Weights 1, 1 and 2 become 0.25, 0.5 and 1. The order of the sources has to stay the same
        // afterwards, because each value includes those before it.
        c += source.probability / sum;
        source.probability = c;
    }
    return sources;
}

void placeInstance(const XMLNode& instance, HeightMap* terrain, bool rotateXZ, float minY, BaseObjekt* clone) {
    const bool multiply = arrangementBool(instance, L"MULTIPLY_SCALES", false);
    // Starts from the position copied from the source, so an axis that POSITION does not give
    // keeps the source's coordinate.
    Vector3 position = *clone->getPosition();
    if (const XMLNode* given = instance.getChild(L"POSITION")) {
        position = {arrangementFloat(*given, L"X", position.x), arrangementFloat(*given, L"Y", position.y),
                    arrangementFloat(*given, L"Z", position.z)};
    }
    if (terrain) {
        if (const XMLNode* param = instance.getChild(L"POSITION_PARAM")) {
            // POSITION_PARAM names a place by the terrain's own surface parameters, and the
            // resulting point takes the place of the position read above.
            terrain->getSurfacePoint(position,
                                     {arrangementFloat(*param, L"X", 0.0f), arrangementFloat(*param, L"Y", 0.0f)});
        } else {
            // Here the height given is an offset from the ground: y = 2 over terrain at height 10
            // ends at 12.
            position.y += terrain->getHeightAt(position);
        }
    }
    // Applied after the terrain, so that MIN_Y limits the final height and not the offset.
    position.y = std::max(position.y, minY);
    clone->setPosition(position);
    Vector3 scale = *clone->getScale();
    if (const XMLNode* given = instance.getChild(L"SCALE")) {
        float* axes[3] = {&scale.x, &scale.y, &scale.z};
        const wchar_t* names[3] = {L"X", L"Y", L"Z"};
        // Only axes actually given are touched; reading a missing one would yield 0 and flatten
        // the copy. With a source scale of 2, a given 1.5 becomes 3 when multiplying and 1.5
        // otherwise.
        for (int k = 0; k < 3; ++k)
            if (given->findAttribute(names[k])) {
                const float value = arrangementFloat(*given, names[k], 0.0f);
                *axes[k] = multiply ? *axes[k] * value : value;
            }
    }
    clone->setScale(scale);
    const XMLNode* rotation = instance.getChild(L"ROTATION");
    const Vector3 angles = readYawPitchRoll(rotation);
    // Tilting to the ground replaces the source's rotation even without a ROTATION entry, and
    // ROTATION_QUAT is not looked at in this branch.
    if (terrain && rotateXZ) {
        const Quaternion base = platform::math::quaternionRotationYawPitchRoll(
            angles.x * kArrangementRadians, angles.y * kArrangementRadians, angles.z * kArrangementRadians);
        clone->setRotationQuaternion(platform::math::quaternionMultiply(terrainTilt(*terrain, position, -1.0f), base));
    } else {
        // Without either entry the copy keeps the source's rotation. If both are given the
        // quaternion is set last and wins.
        if (rotation) clone->setRotation(angles.x, angles.y, angles.z);
        if (const XMLNode* quat = instance.getChild(L"ROTATION_QUAT")) {
            const Quaternion q{arrangementFloat(*quat, L"X", 0.0f), arrangementFloat(*quat, L"Y", 0.0f),
                               arrangementFloat(*quat, L"Z", 0.0f), arrangementFloat(*quat, L"W", 1.0f)};
            // Numbers typed into a description rarely have length 1 exactly, and a rotation
            // quaternion needs it.
            clone->setRotationQuaternion(platform::math::quaternionNormalize(q));
        }
    }
}

// INSTANZEN: one copy per INSTANZ entry, where and as the entry says.
void placeInstances(ArrangementPlacing& placing, const XMLNode& mode) {
    HeightMap* terrain = placing.terrainOf(mode);
    const bool rotateXZ = arrangementBool(mode, L"ROTATE_XZ", false);
    const float minY = arrangementFloat(mode, L"MIN_Y", kArrangementLowest);
    std::vector<Source>& sources = placing.sources;
    for (const XMLNode& instance : mode.childrenNamed(L"INSTANZ")) {
        // The draw is spent even if OBJEKT_OVERRIDE replaces its result, so adding an override
        // does not shift the random numbers of the entries after it.
        std::size_t index = pickSource(sources);
        if (const XMLAttribute* override = instance.findAttribute(L"OBJEKT_OVERRIDE"))
            index = std::size_t(std::clamp(override->getInt(), 0, int32_t(sources.size()) - 1));
        Source& source = sources[index];
        BaseObjekt* clone = ArrangementPlacing::plant(source);
        // A source that cannot be copied ends this whole placing, not just the one entry; copies
        // already registered remain.
        if (!clone) return;
        placeInstance(instance, terrain, rotateXZ, minY, clone);
        placing.registerClone(source, clone);
    }
}

// RANDOM: copies drawn in a box of positions, scales and rotations.
void placeRandom(ArrangementPlacing& placing, const XMLNode& mode) {
    int32_t count = 0;
    readAttribute(mode, L"ANZAHL", count);
    // ANZAHL is replaced by the granted number, so the loop below cannot exceed the arrangement's
    // allowance.
    count = grantCopies(mode, count, placing.allowance);
    const bool symmetric = arrangementBool(mode, L"SCALE_SYMETRIC", true);
    const Vector3 minPos = arrangementXYZ(mode.getChild(L"MINPOS"), 0.0f),
                  maxPos = arrangementXYZ(mode.getChild(L"MAXPOS"), 0.0f);
    const Vector3 minScale = arrangementXYZ(mode.getChild(L"MINSCALE"), 1.0f),
                  maxScale = arrangementXYZ(mode.getChild(L"MAXSCALE"), 1.0f);
    const Vector3 minRot = readYawPitchRoll(mode.getChild(L"MINROT")),
                  maxRot = readYawPitchRoll(mode.getChild(L"MAXROT"));
    for (int32_t i = 0; i < count; ++i) {
        // The draws are taken in a fixed order: position, scale, rotation, then source. Changing
        // it would give another arrangement for the same random sequence.
        const Vector3 position{arrangementBetween(minPos.x, maxPos.x), arrangementBetween(minPos.y, maxPos.y),
                               arrangementBetween(minPos.z, maxPos.z)};
        const Vector3 scale = drawScale(minScale, maxScale, symmetric);
        const Vector3 rotation{arrangementBetween(minRot.x, maxRot.x), arrangementBetween(minRot.y, maxRot.y),
                               arrangementBetween(minRot.z, maxRot.z)};
        Source& source = placing.sources[pickSource(placing.sources)];
        BaseObjekt* clone = ArrangementPlacing::plant(source);
        if (!clone) return;
        // Position, scale and rotation are all replaced, so nothing of the source's own placement
        // shows in a RANDOM copy.
        clone->setPosition(position);
        clone->setScale(scale);
        clone->setRotation(rotation.x, rotation.y, rotation.z);
        placing.registerClone(source, clone);
    }
}

// The settings of a SPLINE placing.
struct SplinePlacingSettings {
    float minDist, maxDist;
    bool rotateY, rotateXZ;
    float yOffset, minY;
    bool onTerrain;
    float startPos, startParam;
    bool exact, symmetric;
    ArrangementOffset minShift, maxShift;
    Vector3 minScale, maxScale, minRot, maxRot;
};

SplinePlacingSettings readSplineSettings(const XMLNode& mode) {
    SplinePlacingSettings s;
    s.minDist = arrangementFloat(mode, L"MIN_DIST", 0.0f);
    // So large a default leaves the spacing to the path length and the count unless the
    // description sets a limit.
    s.maxDist = arrangementFloat(mode, L"MAX_DIST", 2147483648.0f);
    s.rotateY = arrangementBool(mode, L"ROTATE_Y", false);
    s.rotateXZ = arrangementBool(mode, L"ROTATE_XZ", false);
    s.yOffset = arrangementFloat(mode, L"ROTATION_Y_OFFSET", 0.0f);
    s.minY = arrangementFloat(mode, L"MIN_Y", kArrangementLowest);
    s.onTerrain = arrangementBool(mode, L"PLACE_ON_HEIGHTMAP", false);
    s.startPos = arrangementFloat(mode, L"START_POS", 0.0f);
    s.startParam = arrangementFloat(mode, L"START_PARAM", 0.0f);
    s.exact = arrangementBool(mode, L"USE_EXACT_DISTANCE", true);
    s.symmetric = arrangementBool(mode, L"SCALE_SYMETRIC", true);
    s.minShift = readArrangementOffset(mode.getChild(L"MIN_VERSCHIEBUNG"));
    s.maxShift = readArrangementOffset(mode.getChild(L"MAX_VERSCHIEBUNG"));
    s.minScale = arrangementXYZ(mode.getChild(L"MINSCALE"), 1.0f);
    s.maxScale = arrangementXYZ(mode.getChild(L"MAXSCALE"), 1.0f);
    s.minRot = readYawPitchRoll(mode.getChild(L"MINROT"));
    s.maxRot = readYawPitchRoll(mode.getChild(L"MAXROT"));
    return s;
}

// CHANGE_SPLINE: the path's points divided down and laid on the terrain.
void changeSpline(Spline& path, const XMLNode& change, HeightMap* terrain, float minY) {
    const float divisorX = arrangementFloat(change, L"PARAM_S_X", 1.0f);
    const float divisorZ = arrangementFloat(change, L"PARAM_S_Y", 1.0f);
    for (Spline::ControlPoint& point : path.getControlPoints()) {
        point.position.x /= divisorX;
        point.position.z /= divisorZ;
        // After the division x and z are taken as surface parameters: x = 512 with a divisor of
        // 1024 asks for the terrain point at 0.5. Without terrain the divided coordinates simply
        // stay.
        if (terrain) terrain->getSurfacePoint(point.position, {point.position.x, point.position.z});
        point.position.y = std::max(point.position.y, minY);
    }
    // The control points were changed directly, so the path has to bring its end points up to date
    // before lengths or points are asked of it.
    path.updateEndPoints();
}

// A SPLINE copy's rotation: along the path or drawn, tilted to the terrain
// or drawn.
Quaternion splineRotation(const SplinePlacingSettings& s, const Spline::ControlPoint& point, HeightMap* terrain,
                          const Vector3& at) {
    Quaternion q;
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    if (s.rotateY) {
        // The heading comes from the binormal seen from above, with ROTATION_Y_OFFSET added in
        // degrees before the sum is negated and converted. No yaw is drawn in this case.
        const float angle = ObjektManager::getDirectionAngle({point.binormal.x, point.binormal.z});
        q = platform::math::quaternionRotationYawPitchRoll(-(angle + s.yOffset) * kArrangementRadians, 0.0f, 0.0f);
    } else {
        yaw = arrangementBetween(s.minRot.x, s.maxRot.x) * kArrangementRadians;
    }
    if (terrain && s.rotateXZ) {
        // The ground decides the tilt, so pitch and roll stay 0 and their two draws are not spent.
        // Changing this setting therefore also changes the random numbers later copies get.
        q = platform::math::quaternionMultiply(q, terrainTilt(*terrain, at, 1.0f));
    } else {
        pitch = arrangementBetween(s.minRot.y, s.maxRot.y) * kArrangementRadians;
        roll = arrangementBetween(s.minRot.z, s.maxRot.z) * kArrangementRadians;
    }
    return platform::math::quaternionMultiply(q, platform::math::quaternionRotationYawPitchRoll(yaw, pitch, roll));
}

// SPLINE: copies spaced along a named path.
void placeAlongSpline(ArrangementPlacing& placing, const XMLNode& mode) {
    const XMLAttribute* splineName = mode.findAttribute(L"SPLINE_NAME");
    const Spline* named = splineName ? findSceneSpline(splineName->copyValue()) : nullptr;
    if (!named) return;
    // The mode works on its own copy of the path.
    Spline path = named->getCopy();
    HeightMap* terrain = placing.terrainOf(mode);
    int32_t count = 0;
    readAttribute(mode, L"ANZAHL", count);
    const SplinePlacingSettings s = readSplineSettings(mode);
    // Has to come before the length is measured, because it moves the points of the path.
    if (const XMLNode* change = mode.getChild(L"CHANGE_SPLINE")) changeSpline(path, *change, terrain, s.minY);
    const float length = path.getLength();
    // The comparison is written so that a length that is not a number fails too. Leaving here,
    // before copies are granted, keeps the allowance for the placings that follow.
    if (count <= 0 || !(length > 0.0f) || !std::isfinite(length)) return;
    count = grantCopies(mode, count, placing.allowance);
    if (count == 0) return;
    // A length of 100 and 20 copies give a spacing of 5. With MIN_DIST 8 it becomes 8, and fewer
    // copies fit than were asked for. If the two limits contradict each other, the minimum wins.
    const float spacing = std::max(s.minDist, std::min(s.maxDist, length / float(count)));
    const float start = s.startPos + path.getDistanceAtParam(s.startParam);
    const auto pointAt = [&](float travelled) {
        // Distances past the end wrap around to the beginning: 90 travelled from a start of 30 on
        // a path of length 100 is the point at 20.
        return path.getPoint(path.getParamAtDistance(std::fmod(travelled + start, length)));
    };
    const auto shifted = [](const Spline::ControlPoint& point, float d, float n, float b) {
        return point.position + point.direction * d + point.normal * n + point.binormal * b;
    };
    float travelled = 0.0f;
    Vector3 candidate;
    // Stops at the count or after one full length of the path, whichever comes first, so a start
    // in the middle does not lead to a second lap.
    for (int32_t i = 0; i < count && travelled < length; ++i) {
        Spline::ControlPoint point = pointAt(travelled);
        Source& source = placing.sources[pickSource(placing.sources)];
        BaseObjekt* clone = ArrangementPlacing::plant(source);
        if (!clone) return;
        point.direction = platform::math::vec3Normalize(point.direction);
        point.normal = platform::math::vec3Normalize(point.normal);
        point.binormal = platform::math::vec3Normalize(point.binormal);
        // Only the first copy finds its place here; each later one uses the candidate worked out
        // at the end of the round before.
        if (i == 0) {
            const float b = arrangementBetween(s.minShift.binormal, s.maxShift.binormal);
            const float n = arrangementBetween(s.minShift.normal, s.maxShift.normal);
            const float d = arrangementBetween(s.minShift.direction, s.maxShift.direction);
            candidate = shifted(point, d, n, b);
        }
        // The path's own height is dropped in favour of the ground plus a newly drawn normal
        // offset.
        if (s.onTerrain && terrain)
            candidate.y = terrain->getHeightAt(candidate) + arrangementBetween(s.minShift.normal, s.maxShift.normal);
        candidate.y = std::max(candidate.y, s.minY);
        // Kept after the terrain and MIN_Y corrections, so the next distance is measured from
        // where this copy really stands.
        const Vector3 previous = candidate;
        clone->setPosition(candidate);
        clone->setScale(drawScale(s.minScale, s.maxScale, s.symmetric));
        clone->setRotationQuaternion(splineRotation(s, point, terrain, candidate));
        placing.registerClone(source, clone);
        // The next place: at least the spacing away from this one, in
        // small steps along the path, or one spacing further on.
        const float d = arrangementBetween(s.minShift.direction, s.maxShift.direction);
        const float n = arrangementBetween(s.minShift.normal, s.maxShift.normal);
        const float b = arrangementBetween(s.minShift.binormal, s.maxShift.binormal);
        if (s.exact) {
            // In a bend the straight distance grows more slowly than the distance travelled, hence
            // the search. A spacing of 5 is walked in steps of 0.1, at most 100 of them, so no
            // more than 10 along the path. If the distance is not reached by then, the last
            // candidate is used.
            for (int step = 0; step < 100; ++step) {
                travelled += spacing / 50.0f;
                candidate = shifted(pointAt(travelled), d, n, b);
                if (platform::math::vec3Length(candidate - previous) >= spacing) break;
            }
        } else {
            // Measures along the path only, so copies in a tight bend can stand closer together
            // than the spacing.
            travelled += spacing;
            candidate = shifted(pointAt(travelled), d, n, b);
        }
    }
}

// PARAMETER: copies at drawn points the procedural parameter accepts.
void placeByParameter(ArrangementPlacing& placing, const XMLNode& mode) {
    const XMLNode* tree = mode.getChild(L"PARAMETER");
    std::unique_ptr<Parameter> parameter = tree ? createParameter(*tree) : nullptr;
    if (!parameter) return;
    int32_t count = 0;
    readAttribute(mode, L"ANZAHL", count);
    count = grantCopies(mode, count, placing.allowance);
    const bool symmetric = arrangementBool(mode, L"SCALE_SYMETRIC", true);
    const bool rotateXZ = arrangementBool(mode, L"ROTATE_XZ", false);
    HeightMap* terrain = placing.terrainOf(mode);
    const float minY = arrangementFloat(mode, L"MIN_Y", kArrangementLowest);
    const Vector3 minScale = arrangementXYZ(mode.getChild(L"MINSCALE"), 1.0f),
                  maxScale = arrangementXYZ(mode.getChild(L"MAXSCALE"), 1.0f);
    const Vector3 minRot = readYawPitchRoll(mode.getChild(L"MINROT")),
                  maxRot = readYawPitchRoll(mode.getChild(L"MAXROT"));
    // Counts over all copies of this placing, while the tries in the loop start again for each
    // one. The first limit catches a parameter that accepts nothing, the second one that accepts
    // very little.
    uint64_t draws = 0;
    for (int32_t i = 0; i < count; ++i) {
        Vector2 uv;
        bool found = false;
        for (uint32_t tries = 0; tries < kParameterTries && draws < kParameterDrawsPerPlacing && !found;
             ++tries, ++draws) {
            uv.x = 1.0f - float(arrangementDraw());
            uv.y = 1.0f - float(arrangementDraw());
            // Points below 0.5 are thrown away and drawn again, so copies spread evenly over the
            // area the parameter accepts.
            found = parameter->evaluate(uv.x, uv.y) >= 0.5f;
        }
        // Giving up ends the placing with a warning that tells which limit was reached. The index
        // i equals the number of copies handled before, since each round handles one.
        if (!found) {
            logArrangement(mode, draws < kParameterDrawsPerPlacing
                                     ? L"the parameter accepts no point; " + std::to_wstring(i) + L" of " +
                                           std::to_wstring(count) + L" copies placed"
                                     : L"the parameter accepts too few points; " + std::to_wstring(i) + L" of " +
                                           std::to_wstring(count) + L" copies placed in " + std::to_wstring(draws) +
                                           L" draws");
            return;
        }
        Source& source = placing.sources[pickSource(placing.sources)];
        BaseObjekt* clone = ArrangementPlacing::plant(source);
        if (!clone) return;
        // Without terrain the drawn pair is used directly as x and z, both between 0 and 1. With
        // terrain it serves as surface parameters and the point found replaces this position.
        Vector3 position{uv.x, 0.0f, uv.y};
        if (terrain) terrain->getSurfacePoint(position, uv);
        position.y = std::max(position.y, minY);
        clone->setPosition(position);
        clone->setScale(drawScale(minScale, maxScale, symmetric));
        // Yaw is drawn in either case, whereas pitch and roll are drawn only if the ground does
        // not determine the tilt.
        const float yaw = arrangementBetween(minRot.x, maxRot.x) * kArrangementRadians;
        float pitch = 0.0f, roll = 0.0f;
        Quaternion tilt;
        if (terrain && rotateXZ) {
            tilt = terrainTilt(*terrain, position, -1.0f);
        } else {
            pitch = arrangementBetween(minRot.y, maxRot.y) * kArrangementRadians;
            roll = arrangementBetween(minRot.z, maxRot.z) * kArrangementRadians;
        }
        clone->setRotationQuaternion(
            platform::math::quaternionMultiply(tilt, platform::math::quaternionRotationYawPitchRoll(yaw, pitch, roll)));
        placing.registerClone(source, clone);
    }
}

// TREE: copies at the trees of a tree field, all of them in order or some
// drawn without repeats.
void placeAtTrees(ArrangementPlacing& placing, const XMLNode& mode) {
    const XMLAttribute* fieldName = mode.findAttribute(L"BAUMOBJEKT");
    auto* field = fieldName ? dynamic_cast<BaumObjekt*>(placing.manager.get(fieldName->copyValue())) : nullptr;
    if (!field) return;
    std::vector<BaumObjekt::Tree> records = field->getAllTrees();
    int32_t wanted = -1;
    readAttribute(mode, L"ANZAHL", wanted);
    const float factor = arrangementFloat(mode, L"SCALE_FAKTOR", 1.0f);
    bool randomInstance = arrangementBool(mode, L"RANDOM_INSTANCE", true);
    const bool randomTree = arrangementBool(mode, L"RANDOM_TREE", true);
    // An ANZAHL of -1, also the default, means one copy for each tree in stored order;
    // RANDOM_INSTANCE is then ignored.
    if (wanted == -1) {
        wanted = int32_t(records.size());
        randomInstance = false;
    }
    // Other negative numbers turn into very large ones by the unsigned conversion, so -2 is
    // limited to the number of trees as well, but keeps the random order. The allowance is applied
    // afterwards.
    const std::size_t count = std::size_t(
        grantCopies(mode, int64_t(std::min<std::size_t>(uint32_t(wanted), records.size())), placing.allowance));
    RemainingRecords remaining(randomInstance ? records.size() : 0);
    std::vector<Source>& sources = placing.sources;
    for (std::size_t i = 0; i < count; ++i) {
        BaumObjekt::Tree record;
        if (randomInstance) {
            // The number of copies never exceeds the number of trees and each take removes one, so
            // the divisor is at least 1 here.
            const std::size_t k = std::size_t(platform::os::crtRand()) % remaining.size();
            record = records[remaining.take(k)];
        } else {
            record = records[i];
        }
        // Without RANDOM_TREE the tree's type is the position in the source list, and types beyond
        // its end use the last source.
        const std::size_t index = randomTree
                                      ? pickSource(sources)
                                      : std::size_t(std::clamp(int32_t(record.type), 0, int32_t(sources.size()) - 1));
        Source& source = sources[index];
        BaseObjekt* clone = ArrangementPlacing::plant(source);
        if (!clone) return;
        clone->setPosition(record.position);
        const Vector3 own = *clone->getScale();
        // Three factors are multiplied per axis: a source scale of 2, a tree size of 1.5 and a
        // SCALE_FAKTOR of 0.5 give 1.5.
        clone->setScale(
            {own.x * record.size.x * factor, own.y * record.size.y * factor, own.z * record.size.z * factor});
        clone->setRotation(record.rotation, 0.0f, 0.0f);
        placing.registerClone(source, clone);
    }
}

}  // namespace

std::vector<BaseObjekt*> ObjektManager::loadObjektAnordnung(XMLNode& node) {
    ArrangementPlacing placing{*this,
                               [this](BaseObjekt* clone) { insertIntoGraph(clone); },
                               readSources(node, *this),
                               ObjektManager::MAX_COUNTED_COPIES,
                               {}};
    // Every placing picks from the sources, and pickSource cannot work with an empty list.
    if (placing.sources.empty()) return {};
    // The kinds are handled in this order, whatever their order in the description. It matters
    // because they share the copy allowance and the random sequence: an earlier kind can use up
    // what a later one asks for.
    for (const XMLNode& mode : node.childrenNamed(L"INSTANZEN")) placeInstances(placing, mode);
    for (const XMLNode& mode : node.childrenNamed(L"RANDOM")) placeRandom(placing, mode);
    for (const XMLNode& mode : node.childrenNamed(L"SPLINE")) placeAlongSpline(placing, mode);
    for (const XMLNode& mode : node.childrenNamed(L"PARAMETER")) placeByParameter(placing, mode);
    for (const XMLNode& mode : node.childrenNamed(L"TREE")) placeAtTrees(placing, mode);
    // A member of a local object is not moved automatically on return, so without the explicit
    // move the list would be copied.
    return std::move(placing.result);
}

}  // namespace Orvo
