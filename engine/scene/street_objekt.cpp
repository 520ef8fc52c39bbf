/*
 * Makes a road mesh by sweeping a cross-section profile along a path of control points, and draws
 * it one profile edge at a time. The constructor reads the profile and keeps the path's
 * description; build then parses, pads and samples the path and lays out vertices, indices and
 * blocks, after which buildBuffers places rows on the terrain, works out normals and tangents and
 * fills the device buffers. The arrays in memory outlive those buffers, so a device reset only
 * copies them again. The path may also reshape the terrain it is read against, so the order of
 * these steps matters.
 */
#include "engine/scene/street_objekt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "engine/core/logger.h"
#include "engine/core/spline.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/textures/base_texture.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "engine/scene/height_map.h"
#include "engine/scene/height_map_objekt.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_splines.h"
#include "platform/gfx/buffers.h"
#include "platform/gfx/device.h"
#include "platform/gfx/vertex_layout.h"

namespace Orvo {

namespace gfx = platform::gfx;
using platform::math::Vector2;
using platform::math::Vector3;
using platform::math::Vector4;

namespace {

constexpr float kStreetPi = 3.14159265358979323846f;
// Vertices of a street's mesh, two per sample and profile point: each takes
// 56 bytes in memory and as much in the device buffer, and is placed,
// turned and given its normal and tangent. This also bounds the samples
// along the whole path, and keeps every index far inside 32 bits.
constexpr uint64_t kMaxStreetVertices = uint64_t(1) << 20;
static_assert(kMaxStreetVertices < (uint64_t(1) << 32), "street indices are 32-bit");

// A missing attribute leaves the target as it is, so defaults set beforehand survive; streetFlag
// works the same way.
void streetFloat(const XMLNode& node, const wchar_t* key, float& target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) target = float(attribute->getDouble());
}

void streetFlag(const XMLNode& node, const wchar_t* key, bool& target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) target = attribute->getBool();
}

BaseTexture* streetTexture(const XMLNode& node, const wchar_t* key) {
    const XMLAttribute* attribute = node.findAttribute(key);
    // The manager is only asked for when the key is there; without the key or the manager the
    // answer is null.
    const TextureManager* manager = attribute ? TextureManager::getInstance() : nullptr;
    return manager ? manager->findTexture(attribute->copyValue()) : nullptr;
}

// A number of a control point. One that is not finite ("1e400" reads as
// infinity) is not taken; the first such key and its text go to refused.
void pointFloat(const XMLNode& node, const wchar_t* key, float& target, std::wstring& refused) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    // Finiteness is tested on the narrowed float, which is the value that would be stored.
    const float value = float(attribute->getDouble());
    if (std::isfinite(value)) {
        target = value;
    } else if (refused.empty()) {
        refused = std::wstring(key) + L"=\"" + attribute->copyValue() + L"\"";
    }
}

// The control-point keys of a CONTROLLPOINT, DEFAULT or PARAM_GROUP node;
// the first number refused as not finite, empty when there is none.
std::wstring applyControlPointKeys(const XMLNode& node, StreetObjekt::ControlPoint& point) {
    std::wstring refused;
    // Read first, because its lowest bit decides whether X and Z are terrain coordinates or a
    // position.
    readAttribute(node, L"IS_PARAM", point.parameterFlags);
    if (point.parameterFlags & 1) {
        pointFloat(node, L"X", point.terrainUv.x, refused);
        pointFloat(node, L"Z", point.terrainUv.y, refused);
    } else {
        pointFloat(node, L"X", point.position.x, refused);
        pointFloat(node, L"Z", point.position.z, refused);
    }
    pointFloat(node, L"Y", point.position.y, refused);
    pointFloat(node, L"INTERPOL_DISTANCE", point.interpolationDistance, refused);
    pointFloat(node, L"SCALE", point.scale, refused);
    for (uint32_t i = 0; i < node.getValueCount(); ++i) {
        const std::wstring value = node.getValue(i)->copyValue();
        // The words act in file order on the flags inherited so far, so a later one wins: from 0,
        // TERRAIN and then NO_TERRAIN_PLACING leaves 12 & ~8 = 4, the other way round 12.
        uint32_t& f = point.flags;
        if (value == L"CATMULL") f |= 1 | 2;
        if (value == L"CATMULL_XZ") f |= 1;
        if (value == L"CATMULL_Y") f |= 2;
        if (value == L"TERRAIN_PLACING") f |= 8;
        if (value == L"TERRAIN_CREATION") f |= 4;
        if (value == L"TERRAIN") f |= 4 | 8;
        if (value == L"CHANGE") f |= 32;
        if (value == L"SMOOTH") f |= 16;
        if (value == L"DONT_CHANGE") f &= ~32u;
        if (value == L"NO_TERRAIN") f &= ~(4u | 8u);
        if (value == L"NO_TERRAIN_PLACING") f &= ~8u;
        if (value == L"NO_TERRAIN_CREATION") f &= ~4u;
    }
    return refused;
}

// How a street follows a spline point: along the curve in x and z unless
// the last of its interpolators that moves x or z is a straight one, and in
// y unless the last that moves y is.
uint32_t streetCurveFlags(const Spline::ControlPoint& point) {
    const auto straight = [&](int slot) {
        return point.interpolators[std::size_t(slot)] == &Spline::interpolateLinear ||
               point.interpolators[std::size_t(slot)] == &Spline::interpolateLinearPlus;
    };
    // Slots are read up to the first empty one. With slot 0 a curve of mask 7 and slot 1 a
    // straight one of mask 2, lastXZ is 0 and lastY is 1, so only CATMULL_XZ is set.
    int lastXZ = -1, lastY = -1;
    for (int slot = 0; slot < Spline::INTERPOLATOR_SLOTS && point.interpolators[std::size_t(slot)]; ++slot) {
        const uint32_t mask = point.masks[std::size_t(slot)];
        if (mask & 0x5u) lastXZ = slot;
        if (mask & 0x2u) lastY = slot;
    }
    uint32_t flags = 0;
    if (lastXZ < 0 || !straight(lastXZ)) flags |= StreetObjekt::CATMULL_XZ;
    if (lastY < 0 || !straight(lastY)) flags |= StreetObjekt::CATMULL_Y;
    return flags;
}

// The heading of a direction: pi/2 - its angle from +x towards +z.
float headingOf(const Vector3& direction) {
    const Vector3 d = platform::math::vec3Normalize(direction);
    float a;
    if (d.x > 0.0f) {
        a = std::atan(d.z / d.x);
    } else if (d.x == 0.0f) {
        a = d.z >= 0.0f ? kStreetPi / 2.0f : 3.0f * kStreetPi / 2.0f;
    } else {
        // atan only covers directions of positive x, so the other half is shifted by pi. Direction
        // -x gives a = pi and the heading -pi/2, while +x gives pi/2 and +z gives 0.
        a = std::atan(d.z / d.x) + kStreetPi;
    }
    return kStreetPi / 2.0f - a;
}

// The offsets and the stride given to the device rest on this size: position 12, normal 12, u and
// v 8, tangent 12 and binormal 12 bytes make 56.
static_assert(sizeof(StreetObjekt::Vertex) == 56, "the street vertex layout is 56 bytes");

// The samples the spans (1 .. n - 3) of the control points make, at least
// one a span; a looping street takes its first sample once more at the end.
uint64_t streetSampleCount(const std::vector<StreetObjekt::ControlPoint>& points, bool loop) {
    // The first point and the last two start no span. Six points with steps 4, 0 and 5 on points 1
    // to 3 give 4 + 1 + 5 = 10 samples, and 11 for a loop.
    uint64_t count = loop ? 1 : 0;
    for (std::size_t i = 1; i + 2 < points.size(); ++i) count += std::max(points[i].steps, 1u);
    return count;
}

// Cuts the steps of the sampled spans (1 .. n - 3) so that the samples of
// the whole path, at least one a span, make no more than kMaxStreetVertices
// vertices with the profile's points; each span keeps its share. A path
// with more spans than that is emptied. The text of what was done, for the
// log; empty when the path stays as it is.
std::wstring boundStreetSamples(std::vector<StreetObjekt::ControlPoint>& points, bool loop, std::size_t profilePoints) {
    if (points.size() < 4) return {};
    // With 8 profile points 1048576 / 16 = 65536 rows fit; a loop sets one aside for its repeated
    // first sample, which leaves a budget of 65535. An empty profile is counted as one point so
    // that the division holds.
    const uint64_t rows = kMaxStreetVertices / (2 * std::max<uint64_t>(profilePoints, 1));
    const uint64_t budget = rows > (loop ? 1 : 0) ? rows - (loop ? 1 : 0) : 0;
    const uint64_t asked = streetSampleCount(points, loop), spans = points.size() - 3;
    const uint64_t total = asked - (loop ? 1 : 0);
    if (total <= budget) return {};
    const std::wstring limit = L" (at most " + std::to_wstring(kMaxStreetVertices) +
                               L" vertices, two for each sample and each of the " + std::to_wstring(profilePoints) +
                               L" profile points)";
    // Each span needs a sample of its own, so no cut could bring this path under the limit.
    if (spans > budget) {
        points.clear();
        return std::to_wstring(asked) + L" samples asked for in " + std::to_wstring(spans) + L" spans, more than fit" +
               limit + L"; the street has no samples";
    }
    uint64_t kept = loop ? 1 : 0;
    for (std::size_t i = 1; i + 2 < points.size(); ++i) {
        const uint64_t steps = std::max(points[i].steps, 1u);
        // One sample a span is set aside and the rest shared out in proportion, rounded down, so
        // the sum cannot pass the budget. A budget of 100 with steps 150 and 50 gives 1 + 149 * 98
        // / 198 = 74 and 1 + 49 * 98 / 198 = 25. The divisor is above 0, since total > budget >=
        // spans here, and 64 bits hold the product.
        points[i].steps = uint32_t(1 + (steps - 1) * (budget - spans) / (total - spans));
        kept += points[i].steps;
    }
    return std::to_wstring(asked) + L" samples asked for, cut to " + std::to_wstring(kept) + limit;
}

gfx::Device* streetDevice() {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

}  // namespace

// The profile is parsed here, but the path is only kept as a node: the terrain and the spline it
// may name are looked up in phase 0 of build and need not exist before that.
StreetObjekt::StreetObjekt(XMLNode& node, ObjektManager* owner) : BaseObjekt(node, owner) {
    if (const XMLNode* data = node.getChild(L"STREET_DATA")) {
        readAttribute(*data, L"USE_EVERY_SEGMENT_PHYSX", physicsPerBlock);
        readAttribute(*data, L"ANZ_SEGMENTE", blockCount);
        streetFlag(*data, L"DRAW_LAST_SEGMENT", drawLastBlock);
        if (const XMLNode* profileNode = data->getChild(L"STREET_PROFIL")) loadProfile(*profileNode);
        if (const XMLNode* splineNode = data->getChild(L"STREET_SPLINE")) splineDescription = *splineNode;
    }
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.connect(this, &StreetObjekt::onDeviceLost);
        d3d->onDeviceReset.connect(this, &StreetObjekt::onDeviceReset);
    }
}

StreetObjekt::~StreetObjekt() {
    // Without this the device interface's signals would go on calling a street that is gone.
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.disconnect(this);
        d3d->onDeviceReset.disconnect(this);
    }
}

// The buffers live in POOL_DEFAULT and have to be let go before the device can be reset; vertices
// and indices stay in memory and refill them in onDeviceReset.
void StreetObjekt::onDeviceLost() {
    vertexBuffer.reset();
    indexBuffer.reset();
}

void StreetObjekt::onDeviceReset() { createDeviceBuffers(); }

// Reads the cross-section into profile. Segments without an index are kept in ascending x, those
// with one are set aside and put in their places afterwards. The order matters beyond looks, as
// each point makes an edge with the one after it.
void StreetObjekt::loadProfile(const XMLNode& node) {
    profile.clear();
    std::vector<Segment> indexed;
    const uint32_t count = node.countChildren(L"SEGMENT");
    uint32_t next = 0;
    for (const XMLNode& child : node.childrenNamed(L"SEGMENT")) {
        const uint32_t c = next++;
        Segment segment;
        // The first and last segment of the file start hard and those between smooth; SMOOTH_SEG
        // below can change either. Counted in file order, before any sorting.
        segment.smooth = c != 0 && c + 1 != count;
        streetFloat(child, L"X", segment.x);
        streetFloat(child, L"Y", segment.y);
        segment.texture = streetTexture(child, L"TEXTUR");
        segment.bumpTexture = streetTexture(child, L"TEX_BUMP");
        segment.skyCube = streetTexture(child, L"TEX_SKY");
        segment.reflectionTexture = streetTexture(child, L"TEX_REFLECTION");
        float shadowReceive = 1.0f;
        streetFloat(child, L"SHADOW_RECEIVE", shadowReceive);
        // The file says how much shadow is received, the segment keeps the opposite: 0.25 is
        // stored as 0.75, and a missing key as 0.
        segment.shadow = 1.0f - shadowReceive;
        streetFloat(child, L"REFLECTION_AMOUNT", segment.reflectionAmount);
        streetFloat(child, L"SPECULAR_POWER", segment.specularPower);
        streetFloat(child, L"SPECULAR_AMOUNT", segment.specularAmount);
        streetFloat(child, L"BUMP_AMOUNT", segment.bumpAmount);
        if (const XMLAttribute* amounts = child.findAttribute(L"PARALLAX_AMOUNT")) {
            const std::vector<std::wstring> items = splitAtBlanks(amounts->copyValue());
            // Two numbers at most are taken; with only one the second keeps its default.
            for (std::size_t i = 0; i < items.size() && i < 2; ++i)
                segment.parallaxAmounts[i] = float(XMLProperty(items[i]).getDouble());
        }
        if (const XMLAttribute* samples = child.findAttribute(L"PARALLAX_SAMPLES")) {
            const std::vector<std::wstring> items = splitAtBlanks(samples->copyValue());
            for (std::size_t i = 0; i < items.size() && i < 2; ++i)
                segment.parallaxSamples[i] = XMLProperty(items[i]).getInt();
        }
        readAttribute(child, L"PARALLAX_LOD", segment.parallaxLod);
        streetFlag(child, L"SMOOTH_SEG", segment.smooth);
        streetFlag(child, L"USE_LAST_TEX_U", segment.useLastU);
        streetFlag(child, L"SCALE_TEX_U_LENGTH", segment.scaleUByLength);
        if (const XMLAttribute* colour = child.findAttribute(L"COLOR")) {
            // Hexadecimal AARRGGBB scaled by about 1/255 into red, green, blue, alpha: "FF800000"
            // gives a red of about 0.5 and an alpha of 1. Text without hexadecimal digits reads as
            // 0, all channels zero.
            const uint32_t argb = uint32_t(std::wcstoul(colour->copyValue().c_str(), nullptr, 16));
            const float f = 0.003921568859368563f;
            segment.colour = {float((argb >> 16) & 0xFF) * f, float((argb >> 8) & 0xFF) * f, float(argb & 0xFF) * f,
                              float(argb >> 24) * f};
        }
        streetFloat(child, L"U_TILING", segment.uTiling);
        streetFloat(child, L"V_TILING", segment.vTiling);
        // Read after U_TILING and V_TILING, so it replaces both.
        if (child.findAttribute(L"UV_TILING")) {
            streetFloat(child, L"UV_TILING", segment.uTiling);
            segment.vTiling = segment.uTiling;
        }
        streetFlag(child, L"SYMETRIC", segment.symmetric);
        readAttribute(child, L"SEGMENT", segment.index);
        // Inserted before the first larger x, so segments of equal x keep their file order.
        if (segment.index == -1) {
            auto at = std::find_if(profile.begin(), profile.end(), [&](const Segment& s) { return s.x > segment.x; });
            profile.insert(at, segment);
        } else {
            auto at =
                std::find_if(indexed.begin(), indexed.end(), [&](const Segment& s) { return s.index > segment.index; });
            indexed.insert(at, segment);
        }
    }
    // Goes through ascending indices, so a later insertion does not push an earlier one off its
    // place. Points at x = 0, 2, 4 and one of index 1 give 0, the indexed one, 2, 4. An index past
    // the end, or a negative one, is appended.
    for (const Segment& segment : indexed) {
        if (segment.index >= 0 && std::size_t(segment.index) <= profile.size()) {
            profile.insert(profile.begin() + segment.index, segment);
        } else {
            profile.push_back(segment);
        }
    }
}

// Looked up by name at each use and not stored. Null without an owner or a name, or when the
// object of that name is no height map.
HeightMap* StreetObjekt::findTerrain() const {
    if (!owner || spline.terrainName.empty()) return nullptr;
    return dynamic_cast<HeightMap*>(owner->get(spline.terrainName));
}

// Rebuilds spline from nothing, so it can run again. The order is fixed: points, then group
// overrides, then terrain lookup, then the extra end points, then the steps, as each stage works
// on the positions and flags left by the one before.
void StreetObjekt::loadStreetSpline(const XMLNode& node) {
    spline = StreetSpline();
    if (const XMLAttribute* terrain = node.findAttribute(L"TERRAIN")) spline.terrainName = terrain->copyValue();
    streetFloat(node, L"CHANGE_RADIUS", spline.changeRadius);
    streetFloat(node, L"CHANGE_FALLOFF", spline.changeFalloff);
    streetFloat(node, L"DIST_INTERPOL", spline.interpolationDistance);
    float divisorU = 1.0f, divisorV = 1.0f;
    streetFloat(node, L"PARAM_S_X", divisorU);
    streetFloat(node, L"PARAM_S_Y", divisorV);
    auto say = [this](const std::wstring& text) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"Strasse \"" + getName() + L"\": " + text + L"\n");
    };
    // Every point starts from the defaults and the DEFAULT node's keys.
    ControlPoint start;
    if (const XMLNode* defaults = node.getChild(L"DEFAULT")) {
        const std::wstring refused = applyControlPointKeys(*defaults, start);
        if (!refused.empty()) say(L"DEFAULT " + refused + L" is not a finite number and is left out");
    }
    uint32_t number = 0;
    for (const XMLNode& child : node.childrenNamed(L"CONTROLLPOINT")) {
        // The street's DIST_INTERPOL takes the place of the distance from the DEFAULT node; the
        // point's own INTERPOL_DISTANCE is read after it and wins.
        ControlPoint point = start;
        point.interpolationDistance = spline.interpolationDistance;
        const std::wstring refused = applyControlPointKeys(child, point);
        if (!refused.empty()) {
            say(L"CONTROLLPOINT " + std::to_wstring(number) + L" refused: " + refused + L" is not a finite number");
        } else {
            spline.controlPoints.push_back(point);
        }
        ++number;
    }
    // The number counts refused nodes too, so CREATE_FROM_SPLINE is only used by a street that
    // lists no points, not by one whose points were all refused.
    if (number == 0) {
        if (const XMLAttribute* source = node.findAttribute(L"CREATE_FROM_SPLINE")) {
            if (const Spline* named = findSceneSpline(source->copyValue())) {
                for (const Spline::ControlPoint& from : named->getControlPoints()) {
                    if (!std::isfinite(from.position.x) || !std::isfinite(from.position.y) ||
                        !std::isfinite(from.position.z)) {
                        say(L"a point of spline \"" + source->copyValue() + L"\" is not finite and is left out");
                        continue;
                    }
                    ControlPoint point = start;
                    point.interpolationDistance = spline.interpolationDistance;
                    // The curve flags come from the spline point alone, so those inherited from
                    // DEFAULT are cleared first; the other default flags stay.
                    point.flags &= ~(CATMULL_XZ | CATMULL_Y);
                    point.position = from.position;
                    point.terrainUv = {from.position.x, from.position.z};
                    point.flags |= streetCurveFlags(from);
                    spline.controlPoints.push_back(point);
                }
            } else {
                say(L"no spline \"" + source->copyValue() + L"\" to take the control points from");
            }
        }
    }
    // Groups come after the points and so override their own keys. They also come before the extra
    // end points are added, so index 0 is the first point kept from the description and not a
    // padding point.
    for (const XMLNode& group : node.childrenNamed(L"PARAM_GROUP")) {
        const XMLAttribute* list = group.findAttribute(L"CONTROL_POINTS");
        if (!list) continue;
        std::wstring refused;
        for (const std::wstring& item : splitAtBlanks(list->copyValue())) {
            const int32_t index = XMLProperty(item).getInt();
            if (index >= 0 && std::size_t(index) < spline.controlPoints.size())
                refused = applyControlPointKeys(group, spline.controlPoints[std::size_t(index)]);
        }
        if (!refused.empty()) say(L"PARAM_GROUP " + refused + L" is not a finite number and is left out");
    }
    for (uint32_t i = 0; i < node.getValueCount(); ++i) {
        const std::wstring value = node.getValue(i)->copyValue();
        if (value == L"LOOP") spline.flags |= LOOP;
        if (value == L"CAP_START") spline.flags |= CAP_START;
        if (value == L"CAP_END") spline.flags |= CAP_END;
        if (value == L"CAP_START_END") spline.flags |= CAP_START | CAP_END;
    }
    // Points given in terrain coordinates get their place from the surface: X = 50 with PARAM_S_X
    // = 100 asks for u = 0.5. Bit 2 of the parameter flags takes the surface height as well,
    // otherwise the point keeps its own Y.
    if (HeightMap* terrain = findTerrain()) {
        for (ControlPoint& point : spline.controlPoints) {
            if (!(point.parameterFlags & 1)) continue;
            Vector3 q;
            terrain->getSurfacePoint(q, {point.terrainUv.x / divisorU, point.terrainUv.y / divisorV});
            if (point.parameterFlags & 2) {
                point.position = q;
            } else {
                point.position.x = q.x;
                point.position.z = q.z;
            }
        }
    }
    std::vector<ControlPoint>& points = spline.controlPoints;
    // One point makes no span; the list stays below the four points sampleSpline needs, so the
    // street has no samples.
    if (points.size() < 2) return;
    // Every span needs a neighbour on both sides for the curve. A loop borrows them from its other
    // end: A B C becomes C A B C A B, and spans 1 to 3 are A-B, B-C and C-A.
    if (spline.flags & LOOP) {
        points.insert(points.begin(), points.back());
        points.push_back(points[1]);
        points.push_back(points[2]);
    } else {
        // An open path gets its first and last point mirrored outwards: with x = 0 and 10 the new
        // first point lies at -10. Both are worked out before the insertion, while the indices
        // still mean the original points.
        ControlPoint first = points.front();
        first.position = points[0].position * 2.0f - points[1].position;
        ControlPoint last = points.back();
        last.position = points.back().position * 2.0f - points[points.size() - 2].position;
        points.insert(points.begin(), first);
        points.push_back(last);
    }
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        // The straight distance counts, not the length of the curve, and the fraction is dropped:
        // 25 units at a distance of 10 make 2 steps. Terrain lookup has to be over by now, as it
        // moves points.
        const float distance = platform::math::vec3Length(points[k + 1].position - points[k].position);
        const float steps = points[k].interpolationDistance > 0.0f ? distance / points[k].interpolationDistance : 0.0f;
        // A tiny interpolation distance asks for billions: held in range here
        // (NaN gives 0) and bounded below for the whole path.
        points[k].steps = steps > 0.0f ? uint32_t(std::min(steps, 2147483648.0f)) : 0u;
    }
    const std::wstring cut = boundStreetSamples(points, (spline.flags & LOOP) != 0, profile.size());
    if (!cut.empty()) say(cut);
}

// Fills spline.samples in two passes: positions and scales span by span, then distance and
// heading, which need the neighbouring samples. On the way it may change the terrain under the
// path.
void StreetObjekt::sampleSpline() {
    std::vector<SplineSample>& samples = spline.samples;
    samples.clear();
    HeightMap* terrain = findTerrain();
    const std::vector<ControlPoint>& points = spline.controlPoints;
    const std::size_t n = points.size();
    if (n < 4) return;
    samples.reserve(std::size_t(streetSampleCount(points, (spline.flags & LOOP) != 0)));
    bool changed = false;
    for (std::size_t i = 1; i + 2 < n; ++i) {
        const Vector3 &p0 = points[i - 1].position, &p1 = points[i].position, &p2 = points[i + 1].position,
                      &p3 = points[i + 2].position;
        const uint32_t G = std::max(points[i].steps, 1u);
        const uint32_t flags = points[i].flags;
        for (uint32_t j = 0; j < G; ++j) {
            // t stops short of 1, since the next span begins with that point: 4 steps give 0,
            // 0.25, 0.5 and 0.75. Without this, neighbouring spans would repeat a sample.
            const float t = float(j) / float(G);
            const Vector3 c = platform::math::vec3CatmullRom(p0, p1, p2, p3, t);
            const Vector3 l = p1 + (p2 - p1) * t;
            SplineSample sample;
            sample.position = {(flags & CATMULL_XZ) ? c.x : l.x, (flags & CATMULL_Y) ? c.y : l.y,
                               (flags & CATMULL_XZ) ? c.z : l.z};
            if (terrain) {
                // Changing the ground comes before reading it, so a sample with both flags gets
                // the height of the ground as just adapted.
                if (flags & CHANGE_TERRAIN) {
                    terrain->adaptHeights(sample.position, spline.changeRadius, spline.changeFalloff);
                    changed = true;
                }
                if (flags & TERRAIN_HEIGHT) sample.position.y = terrain->getHeightAt(sample.position);
            }
            sample.controlPoint = uint32_t(i);
            // The scale runs in a straight line between the two points even where the path curves:
            // from 1 to 2 in 4 steps, sample 1 has 1.25.
            sample.scale = points[i].scale + (points[i + 1].scale - points[i].scale) * float(j) / float(G);
            samples.push_back(sample);
        }
    }
    // The closing sample repeats the first position but gets its own distance below, so v runs on
    // to the end of the loop instead of falling back to 0.
    if ((spline.flags & LOOP) && !samples.empty()) samples.push_back(samples.front());
    const std::size_t N = samples.size();
    for (std::size_t m = 0; m < N; ++m) {
        Vector3 d;
        if (N < 2) {
            d = {1.0f, 0.0f, 0.0f};
        } else if (m > 0 && m + 1 < N) {
            // Between the ends the direction runs from the sample before to the one after, which
            // evens out the bend at the sample itself.
            d = samples[m + 1].position - samples[m - 1].position;
        } else if (spline.flags & LOOP) {
            d = samples[(m + 1) % N].position - samples[(m + N - 1) % N].position;
        } else if (m == 0) {
            d = samples[1].position - samples[0].position;
        } else {
            d = samples[m].position - samples[m - 1].position;
        }
        // Length along the samples so far, height differences included; createMesh turns it into
        // the v coordinate.
        samples[m].distance = m == 0 ? 0.0f
                                     : samples[m - 1].distance +
                                           platform::math::vec3Length(samples[m].position - samples[m - 1].position);
        samples[m].heading = headingOf(d);
    }
    if (changed) terrain->applyChanges();
}

// Makes the mesh in memory from the current control points. Each sample becomes a row of P edges
// with two vertices each, so side d of edge g in row i is vertex 2 * (i * P + g) + d; buildBuffers
// and the index strips rely on this order. Without samples or a profile everything stays empty,
// and then buildBuffers and draw do nothing.
void StreetObjekt::createMesh() {
    vertexBuffer.reset();
    indexBuffer.reset();
    declaration.reset();
    vertices.clear();
    indices.clear();
    blocks.clear();
    sampleSpline();
    const std::vector<SplineSample>& samples = spline.samples;
    const std::size_t S = samples.size(), P = profile.size();
    if (S == 0 || P == 0) return;
    // Written once each, in order: a street of a million vertices is about
    // 55 MB, and a first pass of zeros would double the writes.
    vertices.reserve(2 * S * P);
    HeightMap* terrain = findTerrain();
    const float lastDistance = samples.back().distance;
    for (std::size_t i = 0; i < S; ++i) {
        const SplineSample& sample = samples[i];
        const float c = std::cos(sample.heading), s = std::sin(sample.heading);
        // The rotation about y by the heading of a cross-section point.
        auto turn = [c, s](float x, float y) { return Vector3{x * c, y, -x * s}; };
        const float w = sample.scale;
        float lastU = 0.0f;
        for (std::size_t g = 0; g < P; ++g) {
            const Segment& point = profile[g];
            // The last edge runs back to the first profile point and closes the section.
            // Neighbouring edges have vertices of their own at a shared point, so u, v and normals
            // may differ there.
            const Segment& next = profile[(g + 1) % P];
            const Vector3 a = turn(point.x, point.y), b = turn(next.x, next.y);
            Vertex first, second;
            first.position = sample.position + a * w;
            second.position = sample.position + b * w;
            first.normal = second.normal = {0.0f, 1.0f, 0.0f};
            // With useLastU the texture goes on where the edge before ended: two edges of uTiling
            // 0.5 cover 0 to 0.5 and 0.5 to 1. Each row starts at 0 again.
            first.u = point.useLastU ? lastU : 0.0f;
            second.u = first.u + point.uTiling;
            lastU = second.u;
            // The ground under each cross-section point is adapted to the height of the path, not
            // of the profile point. The terrain's applyChanges for this follows in buildBuffers.
            if (terrain && (spline.controlPoints[sample.controlPoint].flags & CHANGE_TERRAIN))
                terrain->adaptHeights({first.position.x, sample.position.y, first.position.z}, spline.changeRadius,
                                      spline.changeFalloff);
            // Three ways along the road: vTiling per unit of distance (0.1 at 30 gives 3); the
            // share of the whole length times uTiling (30 of 120 with 4 gives 1); or the distance
            // in edge lengths times uTiling (30 over an edge of 2 with 1 gives 15). The edge is
            // measured before the sample's scale, so a widening road does not shift v.
            float v;
            if (!point.symmetric) {
                v = point.vTiling * sample.distance;
            } else if (point.scaleUByLength) {
                v = lastDistance > 0.0f ? sample.distance / lastDistance * point.uTiling : 0.0f;
            } else {
                const float edge = platform::math::vec3Length(a - b);
                v = edge > 0.0f ? sample.distance / edge * point.uTiling : 0.0f;
            }
            first.v = second.v = v;
            // Starts the box afresh at the first vertex, so the bounds of an earlier build do not
            // linger.
            if (i == 0 && g == 0) boundingBox = AABB(first.position, first.position);
            boundingBox.extend(first.position);
            boundingBox.extend(second.position);
            vertices.push_back(first);
            vertices.push_back(second);
        }
    }
    // Each profile edge a strip along the road: its two vertices of every
    // sample, the second first.
    indices.reserve(2 * S * P);
    // The strip of edge g fills indices 2 * g * S up to 2 * (g + 1) * S, the start draw counts on.
    // With S = 3 and P = 2, edge 1 gives 3, 2, 7, 6, 11, 10.
    for (std::size_t g = 0; g < P; ++g)
        for (std::size_t i = 0; i < S; ++i) {
            const std::size_t t = 2 * (i * P + g);
            indices.push_back(uint32_t(t + 1));
            indices.push_back(uint32_t(t));
        }
    // Blocks: runs of about S / blockCount samples with the box of their rows.
    const std::size_t runs = std::size_t(std::max(blockCount, 1));
    // Rounded up, so at most blockCount blocks come out: 10 samples in 4 blocks give runs of 3, 3,
    // 3 and 1. A blockCount below 1 counts as 1, and the run is at least 1, so the loop ends.
    const std::size_t run = (S + runs - 1) / runs;
    for (std::size_t first = 0; first < S; first += run) {
        Block block;
        block.firstSample = uint32_t(first);
        block.sampleCount = uint32_t(std::min(run, S - first));
        block.box = AABB(vertices[2 * first * P].position, vertices[2 * first * P].position);
        for (std::size_t k = 2 * first * P; k < 2 * (first + block.sampleCount) * P; ++k)
            block.box.extend(vertices[k].position);
        blocks.push_back(block);
    }
    visibleBounds = boundingBox;
}

// Finishes the vertices that createMesh laid out. Heights come first because normals and tangents
// are worked out from the final positions, and the copy to the device comes last. Leaves at once
// when the vertices do not fit the current samples and profile.
void StreetObjekt::buildBuffers() {
    const std::size_t S = spline.samples.size(), P = profile.size();
    if (vertices.size() != 2 * S * P || S == 0 || P == 0) return;
    auto at = [&](std::size_t s, std::size_t k, int side) -> Vertex& { return vertices[2 * (s * P + k) + side]; };
    HeightMap* terrain = findTerrain();
    if (terrain) {
        for (std::size_t s = 0; s < S; ++s) {
            const SplineSample& sample = spline.samples[s];
            if (!(spline.controlPoints[sample.controlPoint].flags & TERRAIN_PLACING)) continue;
            for (std::size_t k = 0; k < P; ++k) {
                Vertex& first = at(s, k, 0);
                Vertex& second = at(s, k, 1);
                // Each vertex takes the ground under itself instead of the path's height, so the
                // road follows the terrain across its width too. Ground at 4, a scale of 2 and a
                // profile height of 0.5 give 5.
                first.position.y = terrain->getHeightAt(first.position) + sample.scale * profile[k].y;
                second.position.y = terrain->getHeightAt(second.position) + sample.scale * profile[(k + 1) % P].y;
            }
        }
    }
    using platform::math::vec3Cross;
    using platform::math::vec3Normalize;
    // Normals are worked out from positions only, so they go straight into
    // the vertices.
    for (std::size_t s = 0; s < S; ++s) {
        // At both ends of the road the missing neighbour row is the row itself, which keeps the
        // indices in range.
        const std::size_t nextRow = std::min(s + 1, S - 1), previousRow = s > 0 ? s - 1 : 0;
        for (std::size_t k = 0; k < P; ++k) {
            const Vector3 p = at(s, k, 0).position, q = at(s, k, 1).position;
            const bool smoothFirst = profile[k].smooth, smoothSecond = profile[(k + 1) % P].smooth;
            Vector3 flat;
            if (!smoothFirst || !smoothSecond) {
                const Vector3 g1 = vec3Normalize(q - p), g2 = vec3Normalize(at(nextRow, k, 0).position - p),
                              g3 = vec3Normalize(p - at(previousRow, k, 0).position);
                // The normal of this edge alone, for ends that are not smooth. The factor -1 turns
                // it upwards: for an edge along +x on a road along +z, x cross z is -y.
                flat = vec3Normalize((vec3Cross(g1, g2) + vec3Cross(g1, g3)) * -1.0f);
            }
            if (smoothFirst) {
                const Vector3 e1 = vec3Normalize(q - p), e2 = vec3Normalize(at(nextRow, k, 0).position - p),
                              e3 = vec3Normalize(at(s, (k + P - 1) % P, 0).position - p),
                              e4 = vec3Normalize(at(previousRow, k, 0).position - p);
                // Sums the four faces around the profile point: next point, next row, previous
                // point, previous row. The second vertex of the edge before uses the same
                // neighbours and gets the same normal, so no crease shows between smooth edges.
                at(s, k, 0).normal = vec3Normalize(
                    (vec3Cross(e1, e2) + vec3Cross(e2, e3) + vec3Cross(e3, e4) + vec3Cross(e4, e1)) * -1.0f);
            } else {
                at(s, k, 0).normal = flat;
            }
            if (smoothSecond) {
                const Vector3 f1 = vec3Normalize(at(s, (k + 1) % P, 1).position - q),
                              f2 = vec3Normalize(at(nextRow, k, 1).position - q), f3 = vec3Normalize(p - q),
                              f4 = vec3Normalize(at(previousRow, k, 1).position - q);
                at(s, k, 1).normal = vec3Normalize(
                    (vec3Cross(f1, f2) + vec3Cross(f2, f3) + vec3Cross(f3, f4) + vec3Cross(f4, f1)) * -1.0f);
            } else {
                at(s, k, 1).normal = flat;
            }
        }
    }
    // Cleared first, because the loop below adds up the shares of every triangle a vertex takes
    // part in; the sums are normalized at the end.
    for (Vertex& v : vertices) v.tangent = v.binormal = {0.0f, 0.0f, 0.0f};
    for (std::size_t s = 0; s + 1 < S; ++s)
        for (std::size_t k = 0; k < P; ++k) {
            Vertex& v0 = at(s, k, 0);
            Vertex& v1 = at(s, k, 1);
            Vertex& v2 = at(s + 1, k, 0);
            const float denominator = (v2.v - v0.v) * (v1.u - v0.u) - (v1.v - v0.v) * (v2.u - v0.u);
            // A triangle without extent in u or v has no tangent frame.
            if (denominator == 0.0f || !std::isfinite(denominator)) continue;
            const float r = 1.0f / denominator;
            const Vector3 e1 = v1.position - v0.position, e2 = v2.position - v0.position;
            // Solves the two triangle sides for the directions of growing u and v. With e1 = (2,
            // 0, 0) over u 0 to 1 and e2 = (0, 0, 5) over v 0 to 0.5, r is 2, the tangent (2, 0,
            // 0) and the binormal (0, 0, 10).
            const Vector3 tangent = (e1 * (v2.v - v0.v) - e2 * (v1.v - v0.v)) * r;
            const Vector3 binormal = (e2 * (v1.u - v0.u) - e1 * (v2.u - v0.u)) * r;
            for (Vertex* v : {&v0, &v1, &v2}) {
                v->tangent = v->tangent + tangent;
                v->binormal = v->binormal + binormal;
            }
        }
    for (Vertex& v : vertices) {
        v.tangent = vec3Normalize(v.tangent);
        v.binormal = vec3Normalize(v.binormal);
    }
    if (terrain) {
        // The road has moved the ground: a height-map terrain weighs its
        // texture layers again for the surface as it now lies, from cleared
        // weights to weights that add up to 1 as its own build leaves them
        // (else ground the road never touched would darken where the
        // layers' trees do not add up to 1).
        if (auto* heightMap = dynamic_cast<HeightMapObjekt*>(terrain)) {
            HeightMapTerrain& ground = heightMap->getTerrain();
            ground.fillBlendMap(nullptr, true);
            ground.normalizeBlendWeights();
        }
        // Also takes over the changes createMesh made under the cross-section points.
        terrain->applyChanges();
    }
    createDeviceBuffers();
}

// Copies the finished arrays into new device buffers, both after a build and after a device reset.
// Without a device or vertices both buffers stay null, and draw then leaves the street out.
void StreetObjekt::createDeviceBuffers() {
    vertexBuffer.reset();
    indexBuffer.reset();
    gfx::Device* device = streetDevice();
    if (!device || vertices.empty()) return;
    declaration = device->createVertexLayout({{0, 0, gfx::DECLTYPE_FLOAT3, 0, gfx::DECLUSAGE_POSITION, 0},
                                              {0, 12, gfx::DECLTYPE_FLOAT3, 0, gfx::DECLUSAGE_NORMAL, 0},
                                              {0, 24, gfx::DECLTYPE_FLOAT2, 0, gfx::DECLUSAGE_TEXCOORD, 0},
                                              {0, 32, gfx::DECLTYPE_FLOAT3, 0, gfx::DECLUSAGE_TANGENT, 0},
                                              {0, 44, gfx::DECLTYPE_FLOAT3, 0, gfx::DECLUSAGE_BINORMAL, 0}});
    void* bits = nullptr;
    // kMaxStreetVertices keeps this in range: 1048576 vertices of 56 bytes are 58720256 bytes, far
    // below 32 bits.
    const uint32_t vertexBytes = uint32_t(vertices.size() * sizeof(Vertex));
    if (gfx::succeeded(
            device->createVertexBuffer(vertexBytes, gfx::USAGE_WRITEONLY, 0, gfx::POOL_DEFAULT, vertexBuffer)) &&
        gfx::succeeded(vertexBuffer->lock(0, 0, bits, 0))) {
        std::memcpy(bits, vertices.data(), vertexBytes);
        vertexBuffer->unlock();
    } else {
        vertexBuffer.reset();
    }
    const uint32_t indexBytes = uint32_t(indices.size() * sizeof(uint32_t));
    if (gfx::succeeded(device->createIndexBuffer(indexBytes, gfx::USAGE_WRITEONLY, gfx::FMT_INDEX32, gfx::POOL_DEFAULT,
                                                 indexBuffer)) &&
        gfx::succeeded(indexBuffer->lock(0, 0, bits, 0))) {
        std::memcpy(bits, indices.data(), indexBytes);
        indexBuffer->unlock();
    } else {
        indexBuffer.reset();
    }
}

// Phase 0 has to come before phase 1, which works on its vertices. From phase 2 on, the mesh is
// made again from the control points already loaded, without reading the description; a negative
// phase does nothing.
void StreetObjekt::build(const int32_t& phase) {
    if (phase == 0) {
        loadStreetSpline(splineDescription);
        createMesh();
    } else if (phase == 1) {
        buildBuffers();
    } else if (phase >= 2) {
        createMesh();
        buildBuffers();
    }
}

// The box around the camera's eye and the blocks the camera sees, so with none in view it shrinks
// to the eye point. The reference is to visibleBounds, which the next call overwrites.
const AABB& StreetObjekt::getBoundingBox(const Camera& camera) {
    const Vector3 eye = camera.getPosition();
    visibleBounds = AABB(eye, eye);
    for (const Block& block : blocks)
        if (camera.isBoxVisible(block.box) != 0) visibleBounds.merge(block.box);
    return visibleBounds;
}

void StreetObjekt::draw(const Camera* camera) {
    gfx::Device* device = streetDevice();
    if (!effect || !camera || !device || !vertexBuffer || !indexBuffer) return;
    const std::size_t S = spline.samples.size(), P = profile.size();
    // A strip needs two rows; with one sample the triangle count 2 * S - 2 below would be 0.
    if (S < 2 || P == 0) return;
    EffectValues values(effect);
    bindTransforms(values, *this, *camera);
    setMaskAndFarDistances(values, *this);
    setCameraPosition(values, getLastEyePosition());
    device->setVertexLayout(declaration);
    device->setStreamSource(0, vertexBuffer, 0, sizeof(Vertex));
    device->setIndices(indexBuffer);
    // The last edge, from the last profile point back to the first, is only drawn on request; an
    // open road surface has no use for it.
    const std::size_t edges = drawLastBlock ? P : P - 1;
    for (std::size_t g = 0; g < edges; ++g) {
        const Segment& segment = profile[g];
        values.setBool("g_useDiffTextur", segment.texture != nullptr);
        values.setTexture("g_Textur", segment.texture);
        values.setTexture("g_BumpTextur", segment.bumpTexture);
        values.setVector("g_materialcolor", segment.colour);
        values.setFloat("g_SpecExpon", segment.specularPower);
        values.setFloat("g_Ks", segment.specularAmount);
        values.setFloat("g_Kr", segment.reflectionAmount);
        values.setFloat("g_Shadow", segment.shadow);
        // Without a bump texture the amount is forced to 0, whatever the segment says.
        values.setFloat("g_Bump", segment.bumpTexture ? segment.bumpAmount : 0.0f);
        values.setFloats("g_Parallax", segment.parallaxAmounts, 2);
        // The values have to reach the effect before the draw call, or this edge would be drawn
        // with those of the edge before.
        values.commitChanges();
        // One strip for each edge over the whole length: with 100 samples, edge 3 starts at index
        // 600 and has 198 triangles.
        device->drawIndexedPrimitive(gfx::PT_TRIANGLESTRIP, 0, 0, uint32_t(vertices.size()), uint32_t(2 * g * S),
                                     uint32_t(2 * S - 2));
    }
}

void StreetObjekt::calcCameraParams(const Camera& camera, const Vector3* position) {
    BaseObjekt::calcCameraParams(camera, position);
    // Set after the base call, so the street counts as in range whatever that call decided.
    inRange = true;
}

}  // namespace Orvo
