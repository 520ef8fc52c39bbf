// Reading flight paths, building their splines and launching the cards.
#include "game/table/flight/fly_splines.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/game_style.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

using platform::math::Vector2;

namespace {

// The default table the relative view positions refer to.
constexpr float FLY_VIEW_WIDTH = 1024.0f;
constexpr float FLY_VIEW_HEIGHT = 768.0f;
// A constant-end-time card that would have to arrive at once or in the past
// still takes this long, so its speed stays finite and positive.
constexpr float FLY_MIN_FLIGHT_TIME = 0.05f;
// One start cue per this many flying cards.
constexpr uint32_t FLY_CARDS_PER_CUE = 14;

// Unknown words are skipped, and a text without a known word gives 0.
uint32_t flyParamsFromWords(const std::wstring& text) {
    uint32_t flags = 0;
    for (const std::wstring& word : Orvo::splitAtBlanks(text)) {
        if (word == L"USE_POS")
            flags |= FLY_USE_POS;
        else if (word == L"USE_ROT")
            flags |= FLY_USE_ROT;
        else if (word == L"USE_SCALE")
            flags |= FLY_USE_SCALE;
        else if (word == L"ADD_ROT")
            flags |= FLY_ADD_ROT;
        else if (word == L"MULT_SCALE")
            flags |= FLY_MULT_SCALE;
    }
    return flags;
}

// NaN fails the comparison, so it is refused along with 0, negative and infinite speeds.
bool flyUsableSpeed(float speed) { return speed > 0.0f && std::isfinite(speed); }

}  // namespace

// Turns a position given as a fraction of the view into table coordinates. (0.5, 0.5) is (512,
// 384) in the view; a zoom of 2 and a pan of (10, 20) make it (1034, 788).
Vector2 flyRelativeToTable(const SolitaireCamera* camera, float x, float y) {
    const Vector2 view(x * FLY_VIEW_WIDTH, y * FLY_VIEW_HEIGHT);
    if (!camera) return view;
    const Vector2 pan = camera->getPanOffset();
    const float zoom = camera->getZoom();
    return Vector2(pan.x + view.x * zoom, pan.y + view.y * zoom);
}

void FlyPath::readConfig(Orvo::XMLNode& node) {
    Orvo::readAttribute(node, L"WAIT_TIMER_MAX", waitTimeMax);
    Orvo::readAttributeFlag(node, L"CONSTANT_END_TIME", constantEndTime);
    Orvo::readAttribute(node, L"TO_SPEED", toSpeed);
    // Read into a local first, so an unusable speed is not stored in the path.
    float along = alongSpeed;
    if (Orvo::readAttribute(node, L"ALONG_SPEED", along)) {
        if (flyUsableSpeed(along)) {
            alongSpeed = along;
        } else {
            // A speed of 0 would never arrive and make the flight time infinite.
            Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                             L"KARTEN_FLY_SPLINE " + node.describeSource() + L": ALONG_SPEED " +
                                 std::to_wstring(along) + L" is not above 0; 1 is used\n");
            alongSpeed = 1.0f;
        }
    }
    // When PARAMS is present it replaces all flags instead of adding to them.
    if (const Orvo::XMLAttribute* params = node.findAttribute(L"PARAMS"))
        flags = flyParamsFromWords(params->getValue());
    for (const Orvo::XMLNode& point : node.childrenNamed(L"CONTROL_POINT")) {
        // createSpline reads these by index: x, y, rotation, scale. An attribute left out counts
        // as 0, the scale included.
        std::array<float, 4> values{0.0f, 0.0f, 0.0f, 0.0f};
        Orvo::readAttribute(point, L"X", values[0]);
        Orvo::readAttribute(point, L"Y", values[1]);
        Orvo::readAttribute(point, L"ROT", values[2]);
        Orvo::readAttribute(point, L"SCALE", values[3]);
        controlPoints.push_back(values);
    }
}

// Built anew for each launch, because the control points are placed by the camera's pan and zoom
// at that moment.
Orvo::Ref<Orvo::Spline> FlyPath::createSpline(SolitaireCamera* camera) const {
    auto spline = Orvo::Ref<Orvo::Spline>::adopt(new Orvo::Spline());
    for (const std::array<float, 4>& values : controlPoints) {
        Orvo::Spline::ControlPoint point;
        const Vector2 at = flyRelativeToTable(camera, values[0], values[1]);
        point.position = platform::math::Vector3(at.x, at.y, 0.0f);
        // Rotation and scale travel as user data x and y, where SplineFlightPath::evaluate picks
        // them up.
        point.userData = platform::math::Vector3(values[2], values[3], 0.0f);
        // The mask covers the user data too, so angle and size are interpolated along with the
        // position.
        point.setInterpolator(0, Orvo::Spline::INTERPOL_CATMULL,
                              Orvo::Spline::MASK_USERDATA | Orvo::Spline::MASK_POSITION);
        spline->getControlPoints().push_back(point);
    }
    spline->updateEndPoints();
    return spline;
}

// Progress is turned into a distance along the curve and then into the spline's parameter, so
// equal steps of progress cover equal lengths however unevenly the control points are spaced.
void SplineFlightPath::evaluate(float progress, Vector2& position, float& angle, float& scale) const {
    const float distance = progress * spline_->getLength();
    const Orvo::Spline::ControlPoint point = spline_->getPoint(spline_->getParamAtDistance(distance));
    position = Vector2(point.position.x, point.position.y);
    angle = point.userData.x;
    scale = point.userData.y;
}

FlySpline::FlySpline(Orvo::XMLNode& node) : Orvo::NamedObject(node) {
    Orvo::readAttributeFlag(node, L"USE_MODULO", useModulo);
    Orvo::readAttribute(node, L"START_AT_PARAM_LAST", startAtParamLast);
    for (Orvo::XMLNode& child : node.childrenNamed(L"KARTEN_FLY_SPLINE")) {
        paths.emplace_back();
        paths.back().readConfig(child);
    }
}

// The list is created on first use, so it does not depend on the order in which static objects are
// set up.
std::vector<Orvo::Ref<FlySpline>>& FlySpline::getList() {
    static std::vector<Orvo::Ref<FlySpline>> list;
    return list;
}

}  // namespace Solitaire

// Each game started in a test process reads the flights again.
ORVO_REGISTER_TEST_RESET(EngineState, [] { Solitaire::FlySpline::getList().clear(); })

namespace Solitaire {

// Appends to what is already loaded. After a second load of the same names, find still returns the
// earlier entries.
void FlySpline::loadList(Orvo::XMLNode& root) {
    for (Orvo::XMLNode& child : root.childrenNamed(L"FLY_SPLINE"))
        getList().push_back(Orvo::Ref<FlySpline>::adopt(new FlySpline(child)));
}

// The list keeps ownership; the pointer is good only while the entry stays in it.
FlySpline* FlySpline::find(const std::wstring& name) {
    for (const Orvo::Ref<FlySpline>& flight : getList())
        if (flight && flight->getName() == name) return flight.get();
    return nullptr;
}

// Returns the time over which the launch is spread, or 0 when no flight has that name.
float Kartenmanager::flyCards(const std::wstring& name) {
    const FlySpline* flight = FlySpline::find(name);
    if (!flight) return 0.0f;
    return launchFlight(*flight, camera, piles, pendingSounds);
}

// Takes the cards off the piles round by round and gives each a flight on one of the sub-paths.
// The times are worked out before the first card leaves, since they need the full card count.
float Kartenmanager::launchFlight(const FlySpline& flight, SolitaireCamera* camera, std::vector<Kartenstapel*> piles,
                                  std::vector<PendingSound>& sounds) {
    const size_t pathCount = flight.paths.size();
    // No sub-path: nowhere to fly, the cards stay.
    if (pathCount == 0) return 0.0f;
    // One spline per sub-path, shared by all cards that fly it; each card's flight holds a
    // reference to it.
    std::vector<std::shared_ptr<const FlightPath>> splines;
    for (const FlyPath& path : flight.paths)
        splines.push_back(std::make_shared<SplineFlightPath>(path.createSpline(camera)));

    uint32_t cardCount = 0;
    for (const Kartenstapel* pile : piles)
        if (pile) cardCount += static_cast<uint32_t>(pile->getCards(true, true).size());

    // The division is in whole numbers: 52 cards on 3 paths give 17, then 17.5. The added half
    // keeps the divisor above 0 when there are fewer cards than paths.
    const float cardsPerPath = static_cast<float>(cardCount / pathCount) + 0.5f;
    std::vector<float> starts(pathCount, 0.0f);
    std::vector<uint32_t> counters(pathCount, 0);
    float total = 0.0f;
    for (size_t k = 0; k < pathCount; ++k) {
        const FlyPath& path = flight.paths[k];
        starts[k] = total;
        const float along = flyUsableSpeed(path.alongSpeed) ? path.alongSpeed : 1.0f;
        // A wait of 2 and an along speed of 0.5 make 2 + 2 = 4, and a startAtParamLast of 0.5 cuts
        // that to 2. With a constant end time the wait is left out, as waiting cards catch up.
        const float duration =
            ((path.constantEndTime ? 0.0f : path.waitTimeMax) + 1.0f / along) * flight.startAtParamLast;
        // Without modulo the paths run one after another: durations 2 and 3 give starts 0 and 2
        // and a total of 5. With modulo they run side by side and the longest counts.
        total = flight.useModulo ? std::max(total, duration) : total + duration;
    }
    // This affects only the spread of the sound cues and the returned time; the cards' waits do
    // not use total.
    if (flight.useModulo) total /= static_cast<float>(pathCount);

    uint32_t i = 0;
    std::deque<Kartenstapel*> queue;
    for (Kartenstapel* pile : piles)
        if (pile) queue.push_back(pile);
    // A pile that gave up a card goes to the back of the queue and is asked again after the
    // others. One that gave none drops out, which ends the loop.
    while (!queue.empty() && cardCount > 0) {
        Kartenstapel* pile = queue.front();
        queue.pop_front();
        bool flew = false;
        for (Karte* card : pile->getFreeCards()) {
            if (!pile->removeCard(card)) continue;
            flew = true;
            // For 10 cards on 2 paths, modulo alternates 0, 1, 0, 1, while the other way sends
            // cards 0 to 4 along path 0 and 5 to 9 along path 1.
            size_t k = flight.useModulo ? i % pathCount
                                        : static_cast<size_t>(static_cast<float>(i) / static_cast<float>(cardCount) *
                                                              static_cast<float>(pathCount));
            // Keeps the index valid should more cards fly than were counted beforehand.
            k = std::min(k, pathCount - 1);
            const FlyPath& path = flight.paths[k];
            auto state = std::make_unique<CardFlight>();
            state->path = splines[k];
            state->speed = flyUsableSpeed(path.alongSpeed) ? path.alongSpeed : 1.0f;
            state->blend = path.toSpeed;
            state->flags = path.flags;
            // Cards on one path leave in turn: with 17.5 cards per path and a longest wait of 2,
            // the card with counter 7 waits 0.8.
            state->waitTime = static_cast<float>(counters[k]) / cardsPerPath * path.waitTimeMax;
            if (path.constantEndTime) {
                // Later cards fly faster so that all arrive with the first;
                // one that waited past that still takes a moment.
                const float left = std::max(1.0f / state->speed - state->waitTime, FLY_MIN_FLIGHT_TIME);
                // At speed 0.5 a flight takes 2; a card that waits 0.5 has 1.5 left and flies at
                // about 0.67. After a wait of 3 the minimum of 0.05 applies, giving speed 20.
                state->speed = 1.0f / left;
            }
            // Added only after the speed is settled, because the path's own start must not count
            // as time lost to the card.
            if (!flight.useModulo) state->waitTime += starts[k];
            ++counters[k];
            card->setFlight(std::move(state));
            ++i;
        }
        if (flew) queue.push_back(pile);
    }

    // Fewer than 14 cards give no cue, and the loop with its division by cues is not entered. 52
    // cards give 3 cues, at 0, one third and two thirds of total.
    const uint32_t cues = cardCount / FLY_CARDS_PER_CUE;
    const GameStyle* gameStyle = getInstance()->getGameStyle();
    for (uint32_t j = 0; j < cues && gameStyle; ++j)
        sounds.push_back(
            {static_cast<float>(j) / static_cast<float>(cues) * total, gameStyle->soundCues[SOUND_KARTEN_FLY_START]});
    return total;
}

}  // namespace Solitaire
