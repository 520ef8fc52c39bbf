#pragma once
// Flight paths for the cards at the end of a game: each path has one or more
// sub-paths through control points in relative screen coordinates, with the
// timing that spreads the cards over the sub-paths and over time. The paths
// are read once from the flight-path file and kept for the whole run.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/core/spline.h"
#include "game/table/cards/card_flight.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

class SolitaireCamera;

// Flags of a sub-path (PARAMS): what the path drives.
enum FlyParams : uint32_t {
    FLY_USE_POS = CardFlight::FOLLOW_POSITION,
    FLY_USE_ROT = CardFlight::FOLLOW_ROTATION,
    FLY_USE_SCALE = CardFlight::FOLLOW_SCALE,
    FLY_ADD_ROT = CardFlight::ADD_ROTATION_OFFSET,
    FLY_MULT_SCALE = CardFlight::MULTIPLY_SCALE,
};

// One sub-path.
struct FlyPath {
    float waitTimeMax = 0.0f;      // WAIT_TIMER_MAX
    bool constantEndTime = false;  // CONSTANT_END_TIME
    float alongSpeed = 1.0f;       // ALONG_SPEED; kept above 0
    float toSpeed = 1.0f;          // TO_SPEED
    uint32_t flags = FLY_USE_POS;  // PARAMS
    // x, y (relative to the view), rotation, scale.
    std::vector<std::array<float, 4>> controlPoints;

    void readConfig(Orvo::XMLNode& node);
    // A Catmull-Rom spline through the points in table coordinates; ROT and
    // SCALE ride along as user values.
    Orvo::Ref<Orvo::Spline> createSpline(SolitaireCamera* camera) const;
};

// A spline as a card's flight path: progress is a share of its length.
class SplineFlightPath : public FlightPath {
public:
    explicit SplineFlightPath(Orvo::Ref<Orvo::Spline> spline) : spline_(std::move(spline)) {}
    void evaluate(float progress, platform::math::Vector2& position, float& angle, float& scale) const override;

private:
    Orvo::Ref<Orvo::Spline> spline_;
};

class FlySpline : public Orvo::NamedObject {
public:
    explicit FlySpline(Orvo::XMLNode& node);

    // The paths of the run, in file order.
    static std::vector<Orvo::Ref<FlySpline>>& getList();
    // Appends one path per FLY_SPLINE child of root.
    static void loadList(Orvo::XMLNode& root);
    // The first path of that name in the list, else null.
    static FlySpline* find(const std::wstring& name);

    std::vector<FlyPath> paths;
    bool useModulo = false;         // USE_MODULO
    float startAtParamLast = 1.0f;  // START_AT_PARAM_LAST
};

// Converts a relative view position (0 to 1 on each axis) to the table: the
// view is the default table of 1024 x 768 seen through the camera.
platform::math::Vector2 flyRelativeToTable(const SolitaireCamera* camera, float x, float y);

}  // namespace Solitaire
