// Control points and the interpolators that evaluate a path between them.

#include <cmath>
#include <string>

#include "engine/core/spline.h"

namespace Orvo {

using platform::math::Vector3;

namespace {

// t truncated toward zero; values beyond any index and NaN are pinned so the
// conversion stays defined (pointAt clamps them to the outermost points).
int truncatedIndex(float t) {
    if (!(t == t)) return 0;
    // The limit stays far enough below the int maximum that callers can add 1 or 2 to the index
    // without overflow.
    constexpr float limit = 1.0e9f;
    if (t > limit) return static_cast<int>(limit);
    if (t < -limit) return -static_cast<int>(limit);
    return static_cast<int>(t);
}

float& vectorComponent(Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Links a word found among the values of an INTERPOL_TYPE node to the component bits it switches
// on.
struct MaskWord {
    const wchar_t* word;
    uint32_t mask;
};

// Words are compared whole, so POS does not match POS_X. The short forms cover all three axes of
// their vector, and their bits have to agree with the order used by component.
constexpr MaskWord MASK_WORDS[] = {
    {L"POS_X", 0x1},         {L"POS_Y", 0x2},         {L"POS_Z", 0x4},         {L"POS", 0x7},
    {L"DIR_X", 0x8},         {L"DIR_Y", 0x10},        {L"DIR_Z", 0x20},        {L"DIR", 0x38},
    {L"NORM_X", 0x40},       {L"NORM_Y", 0x80},       {L"NORM_Z", 0x100},      {L"NORM", 0x1C0},
    {L"BINORM_X", 0x200},    {L"BINORM_Y", 0x400},    {L"BINORM_Z", 0x800},    {L"BINORM", 0xE00},
    {L"USERDATA_X", 0x1000}, {L"USERDATA_Y", 0x2000}, {L"USERDATA_Z", 0x4000}, {L"USERDATA", 0x7000},
};

struct TypeName {
    const wchar_t* name;
    int32_t type;
};

constexpr TypeName TYPE_NAMES[] = {
    {L"LINEAR", Spline::INTERPOL_LINEAR},   {L"LINEAR+", Spline::INTERPOL_LINEAR_PLUS},
    {L"CATMULL", Spline::INTERPOL_CATMULL}, {L"CATMULL+", Spline::INTERPOL_CATMULL_PLUS},
    {L"NONE", Spline::INTERPOL_NONE},
};

// A missing node or attribute leaves the matching components as they were, so defaults survive a
// partial description.
void readVector(const XMLNode* node, Vector3& v) {
    if (!node) return;
    if (const XMLAttribute* x = node->findAttribute(L"X")) v.x = x->getFloat();
    if (const XMLAttribute* y = node->findAttribute(L"Y")) v.y = y->getFloat();
    if (const XMLAttribute* z = node->findAttribute(L"Z")) v.z = z->getFloat();
}

// The direction towards the point at t + h, and the frame it gives.
Spline::ControlPoint withFrameTowards(Spline::Interpolator base, float t, const Spline& spline, float param) {
    // The look-ahead is held to one segment either way, and NaN becomes 0. A negative h samples
    // behind t, so the direction then points backwards; with h = 0 both samples coincide and the
    // direction is zero.
    float h = param < -1.0f ? -1.0f : (param > 1.0f ? 1.0f : param);
    if (!(h == h)) h = 0.0f;
    Spline::ControlPoint p = base(t, spline, 0.0f);
    const Spline::ControlPoint q = base(t + h, spline, 0.0f);
    p.direction = q.position - p.position;
    const Vector3 d = platform::math::vec3Normalize(p.direction);
    // The same frame formula as in updateEndPoints; the two have to change together, or
    // interpolated and stored frames would disagree.
    p.binormal = Vector3(-d.z, 0.0f, d.x);
    p.normal = platform::math::vec3Cross(p.binormal, d);
    return p;
}

}  // namespace

// The remaining slots stay null, and getPoint stops at the first null slot.
Spline::ControlPoint::ControlPoint() {
    interpolators[0] = &Spline::interpolateLinear;
    masks[0] = MASK_ALL;
}

float& Spline::ControlPoint::component(int k) {
    Vector3* vectors[] = {&position, &direction, &normal, &binormal, &userData};
    // Out-of-range numbers are clamped to 0 or 14. The quotient picks the vector and the remainder
    // the axis: k = 7 gives 7 / 3 = 2, the normal, and 7 % 3 = 1, its y, matching mask bit 0x80.
    const int index = k < 0 ? 0 : (k > 14 ? 14 : k);
    return vectorComponent(*vectors[index / 3], index % 3);
}

// The cast only reuses the lookup above; nothing is written and the value is returned as a copy.
float Spline::ControlPoint::component(int k) const { return const_cast<ControlPoint*>(this)->component(k); }

// A slot number out of range is ignored. INTERPOL_NONE fills the slot with a real function rather
// than emptying it, and a slot set behind an empty one is not reached by getPoint.
void Spline::ControlPoint::setInterpolator(int slot, int32_t type, uint32_t mask, float param) {
    if (slot < 0 || slot >= INTERPOLATOR_SLOTS) return;
    interpolators[slot] = interpolatorForType(type);
    interpolatorTypes[slot] = type;
    masks[slot] = mask;
    params[slot] = param;
}

void Spline::ControlPoint::readConfig(XMLNode& node) {
    readVector(node.getChild(L"POSITION"), position);
    readVector(node.getChild(L"USERDATA"), userData);
    if (const XMLNode* flagNode = node.getChild(L"FLAG")) flags.readConfig(*flagNode);

    // Slots beyond this node's own INTERPOL_TYPE children keep what an
    // earlier reading (the DEFAULT node) put there; surplus children are
    // ignored.
    int slot = 0;
    for (const auto& child : node.children) {
        if (child->name != L"INTERPOL_TYPE") continue;
        if (slot >= INTERPOLATOR_SLOTS) break;
        const XMLAttribute* typeAttribute = child->findAttribute(L"TYPE");
        const std::wstring typeName = typeAttribute ? typeAttribute->getValue().str() : L"LINEAR";
        // Set before the name lookup, so a name missing from the table ends up linear.
        interpolators[slot] = &Spline::interpolateLinear;
        for (const TypeName& known : TYPE_NAMES) {
            if (typeName == known.name) {
                interpolators[slot] = interpolatorForType(known.type);
                interpolatorTypes[slot] = known.type;
                break;
            }
        }
        const XMLAttribute* paramAttribute = child->findAttribute(L"PARAM");
        // Unlike position and user data, a missing PARAM does not keep the earlier value but
        // resets it to 0.
        params[slot] = paramAttribute ? paramAttribute->getFloat() : 0.0f;
        uint32_t mask = 0;
        for (const auto& value : child->values) {
            for (const MaskWord& word : MASK_WORDS) {
                // Words add up: POS together with DIR_Y gives 0x7 | 0x10 = 0x17. A child without a
                // known word gets mask 0, which takes up a slot that getPoint then skips.
                if (value->getValue() == word.word) mask |= word.mask;
            }
        }
        masks[slot] = mask;
        ++slot;
    }
}

// The result is never null, so a slot filled through it does not end the slot loop in getPoint.
Spline::Interpolator Spline::interpolatorForType(int32_t type) {
    switch (type) {
    case INTERPOL_NONE: return &Spline::interpolateNone;
    case INTERPOL_LINEAR_PLUS: return &Spline::interpolateLinearPlus;
    case INTERPOL_CATMULL: return &Spline::interpolateCatmull;
    case INTERPOL_CATMULL_PLUS: return &Spline::interpolateCatmullPlus;
    default: return &Spline::interpolateLinear;
    }
}

// Holds the values of the point at the truncated index: t = 1.9 still gives point 1.
Spline::ControlPoint Spline::interpolateNone(float t, const Spline& spline, float) {
    const ControlPoint* base = spline.pointAt(truncatedIndex(t));
    return base ? *base : ControlPoint();
}

Spline::ControlPoint Spline::interpolateLinear(float t, const Spline& spline, float) {
    const int i = truncatedIndex(t);
    const ControlPoint* a = spline.pointAt(i);
    if (!a) return ControlPoint();
    // Flags and interpolator slots come from the start point; only the fifteen components are
    // blended. Directions and frames are blended like positions and not normalised again.
    ControlPoint result = *a;
    const ControlPoint* b = spline.pointAt(i + 1);
    if (b) {
        // At t = 2.25 the fraction is 0.25, so values 10 and 14 give 11. For t = -0.5 the index
        // truncates to 0 and the fraction is -0.5, which extends the first segment backwards.
        const float f = t - static_cast<float>(i);
        for (int k = 0; k < 15; ++k) result.component(k) = a->component(k) + (b->component(k) - a->component(k)) * f;
    }
    return result;
}

Spline::ControlPoint Spline::interpolateCatmull(float t, const Spline& spline, float) {
    const int i = truncatedIndex(t);
    const ControlPoint* p1 = spline.pointAt(i);
    if (!p1) return ControlPoint();
    ControlPoint result = *p1;
    // The curve runs from p1 to p2, while p0 and p3 shape its tangents. On the first segment p0 is
    // a phantom point, and on the last one p3 is.
    const ControlPoint* p0 = spline.pointAt(i - 1);
    const ControlPoint* p2 = spline.pointAt(i + 1);
    const ControlPoint* p3 = spline.pointAt(i + 2);
    if (p0 && p2 && p3) {
        const float f = t - static_cast<float>(i);
        auto curve = [&](Vector3 ControlPoint::*member) {
            result.*member = platform::math::vec3CatmullRom(p0->*member, p1->*member, p2->*member, p3->*member, f);
        };
        curve(&ControlPoint::position);
        curve(&ControlPoint::direction);
        curve(&ControlPoint::normal);
        curve(&ControlPoint::binormal);
        curve(&ControlPoint::userData);
    }
    return result;
}

// Position and user data stay those of the linear blend; only direction, normal and binormal are
// replaced, with param as the look-ahead.
Spline::ControlPoint Spline::interpolateLinearPlus(float t, const Spline& spline, float param) {
    return withFrameTowards(&Spline::interpolateLinear, t, spline, param);
}

Spline::ControlPoint Spline::interpolateCatmullPlus(float t, const Spline& spline, float param) {
    return withFrameTowards(&Spline::interpolateCatmull, t, spline, param);
}

Spline::ControlPoint Spline::getPoint(float t) const {
    const ControlPoint* base = pointAt(truncatedIndex(t));
    if (!base) return ControlPoint();
    // Components that no mask covers keep the values of the base point, as do its flags and slots.
    ControlPoint result = *base;
    // Slots run in order and a later one overwrites shared components. Linear with MASK_ALL
    // followed by Catmull with 0x7 takes the position from the curve and everything else from the
    // linear blend. The slots of the segment's start point apply to the whole segment.
    for (int slot = 0; slot < INTERPOLATOR_SLOTS && base->interpolators[slot]; ++slot) {
        const uint32_t mask = base->masks[slot];
        if (mask == 0) continue;
        const ControlPoint computed = base->interpolators[slot](t, *this, base->params[slot]);
        for (int k = 0; k < 15; ++k) {
            if (mask & (1u << k)) result.component(k) = computed.component(k);
        }
    }
    return result;
}

}  // namespace Orvo
