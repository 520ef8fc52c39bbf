#pragma once

// A named path through control points, evaluated by a parameter t (segment
// index plus fraction) or by a distance along its chords. Phantom points
// beyond both ends let every interpolator look one or two points further.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/flag_set.h"
#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "platform/math/vector.h"

namespace Orvo {

class Spline : public NamedObject {
public:
    struct ControlPoint;

    // Computes a whole point for t; the slot's mask picks what is used of it.
    using Interpolator = ControlPoint (*)(float t, const Spline& spline, float param);

    static constexpr int INTERPOLATOR_SLOTS = 15;

    // Type codes of the interpolators, as descriptions name them.
    static constexpr int32_t INTERPOL_NONE = 0;
    static constexpr int32_t INTERPOL_LINEAR = 1;        // "LINEAR"
    static constexpr int32_t INTERPOL_LINEAR_PLUS = 2;   // "LINEAR+"
    static constexpr int32_t INTERPOL_CATMULL = 3;       // "CATMULL"
    static constexpr int32_t INTERPOL_CATMULL_PLUS = 4;  // "CATMULL+"

    // Component bits of the masks: position 0-2, direction 3-5, normal 6-8,
    // binormal 9-11, user data 12-14.
    static constexpr uint32_t MASK_POSITION = 0x7;
    static constexpr uint32_t MASK_DIRECTION = 0x38;
    static constexpr uint32_t MASK_NORMAL = 0x1C0;
    static constexpr uint32_t MASK_BINORMAL = 0xE00;
    static constexpr uint32_t MASK_USERDATA = 0x7000;
    static constexpr uint32_t MASK_ALL = 0x7FFF;

    struct ControlPoint {
        platform::math::Vector3 position{0.0f, 0.0f, 0.0f};
        platform::math::Vector3 direction{0.0f, 0.0f, 1.0f};
        platform::math::Vector3 normal{0.0f, 1.0f, 0.0f};
        platform::math::Vector3 binormal{1.0f, 0.0f, 0.0f};
        platform::math::Vector3 userData{1.0f, 1.0f, 1.0f};
        FlagSet flags;
        // Used in slot order up to the first empty slot.
        std::array<Interpolator, INTERPOLATOR_SLOTS> interpolators{};
        std::array<int32_t, INTERPOLATOR_SLOTS> interpolatorTypes{};
        std::array<uint32_t, INTERPOLATOR_SLOTS> masks{};
        std::array<float, INTERPOLATOR_SLOTS> params{};

        // Slot 0 interpolates everything linearly.
        ControlPoint();

        // Component k of the fifteen (0-14); see the mask bits.
        float& component(int k);
        float component(int k) const;

        // Fills a slot with the interpolator of a type code (linear for an
        // unknown code), as code that builds points itself does.
        void setInterpolator(int slot, int32_t type, uint32_t mask, float param = 0.0f);

        // Reads POSITION, USERDATA, FLAG and INTERPOL_TYPE children; what the
        // node does not name stays as it is.
        void readConfig(XMLNode& node);
    };

    // Builds from a description (AVERAGE, LOOP, CONTROLPOINT, CREATE_FROM_ASE,
    // PARAM_GROUP) and keeps a copy of it for reload.
    explicit Spline(XMLNode& node);
    Spline();
    // The copy starts with its own id and without connections.
    Spline(const Spline& other);
    // Everything but the name, the id and the connections.
    Spline& operator=(const Spline& other);
    ~Spline() override;

    Spline getCopy() const { return Spline(*this); }

    // Callers that edit the points call updateEndPoints afterwards.
    std::vector<ControlPoint>& getControlPoints() { return points; }
    const std::vector<ControlPoint>& getControlPoints() const { return points; }
    const std::vector<ControlPoint>& getPointsBefore() const { return pointsBefore; }
    const std::vector<ControlPoint>& getPointsAfter() const { return pointsAfter; }

    // Rebuilds phantom points, length, directions and frames; emits changed
    // when there are at least two points.
    void updateEndPoints();

    float getLength() const { return length; }
    bool isLoop() const { return loop; }
    void setLoop(bool on) { loop = on; }
    bool isAveraged() const { return average; }
    void setAverage(bool on) { average = on; }
    bool isReloadable() const { return reloadable; }
    const XMLNode& getDescription() const { return description; }

    // The point at index i, reaching into the phantom points on both sides
    // (and clamping beyond them); null without points.
    const ControlPoint* pointAt(int i) const;

    // A default control point when the spline has no points.
    ControlPoint getPoint(float t) const;

    float getParamAtDistance(const float& distance) const;
    float getDistanceAtParam(const float& param) const;

    // Nearest point of the path in the ground plane (x, z), searched in steps
    // of the parameter; false without points or with a step that is not
    // positive.
    bool findNearestParam(float x, float z, float& param, float& distance, const float& step) const;

    // Rebuilds from the kept description; name and connections stay.
    void reload();

    // The interpolators behind the type codes.
    static ControlPoint interpolateNone(float t, const Spline& spline, float param);
    static ControlPoint interpolateLinear(float t, const Spline& spline, float param);
    static ControlPoint interpolateLinearPlus(float t, const Spline& spline, float param);
    static ControlPoint interpolateCatmull(float t, const Spline& spline, float param);
    static ControlPoint interpolateCatmullPlus(float t, const Spline& spline, float param);
    static Interpolator interpolatorForType(int32_t type);

    sigslot::signal1<Spline&> changed;

private:
    void readDescription(XMLNode& node);
    bool readAverage(XMLNode& averageNode);
    void readAseShape(XMLNode& node, const std::wstring& fileName);
    void takeShapeFrom(const std::wstring& text, XMLNode& node);
    float chordLength(std::size_t from, std::size_t to) const;

    std::vector<ControlPoint> points;
    std::vector<ControlPoint> pointsBefore;
    std::vector<ControlPoint> pointsAfter;
    float length = 0.0f;
    bool loop = false;
    bool average = true;
    bool reloadable = false;
    XMLNode description;
};

}  // namespace Orvo
