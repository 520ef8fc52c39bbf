/*
 * Exercises Spline as a parametric curve, where the whole part of a parameter picks a control
 * point and the fraction the place on the way to the next. Most tests build a spline through given
 * positions or from a parsed description, then compare points, lengths, directions and parameters
 * with values worked out by hand. Phantom points, directions and length are derived by
 * updateEndPoints(), which has to run after the control points or the loop setting are edited in
 * code. Splines built from a description arrive with these values ready and can be reloaded from
 * it.
 */
#include "engine/core/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/config_format.h"

namespace {

using Orvo::Spline;
using Orvo::XMLNode;
using platform::math::Vector3;
using ControlPoint = Spline::ControlPoint;

// A failed parse is reported with its text, narrowed character by character, which suffices for
// the plain ASCII used here. The test carries on with whatever node came out.
XMLNode parse(const std::wstring& text) {
    XMLNode node;
    EXPECT_TRUE(Orvo::loadConfigText(node, text)) << std::string(text.begin(), text.end());
    return node;
}

// A spline through the given positions, built in code as the card flights do.
Spline through(const std::vector<Vector3>& positions, bool loop = false) {
    Spline spline;
    // The loop setting has to be in place before updateEndPoints(), since it decides between
    // wrapped and extended phantom points and whether the closing chord counts towards the length.
    spline.setLoop(loop);
    for (const Vector3& p : positions) {
        ControlPoint point;
        point.position = p;
        spline.getControlPoints().push_back(point);
    }
    // getControlPoints() hands out the bare vector, so the spline cannot notice the pushes above;
    // without this call the length and phantom points would not match the new list.
    spline.updateEndPoints();
    return spline;
}

// Compares by component with a small tolerance, as interpolated values carry rounding errors.
void expectVector(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Counts how often a spline reports a change. The has_slots base disconnects the counter when it
// is destroyed.
struct ChangeCounter : sigslot::has_slots<sigslot::single_threaded> {
    int calls = 0;
    void onChanged(Spline&) { ++calls; }
};

TEST(SplinePhantomPoints, OpenSplineExtendsItsEndChords) {
    Spline spline = through({{0, 0, 0}, {10, 0, 0}});
    ASSERT_EQ(spline.getPointsBefore().size(), 2u);
    ASSERT_EQ(spline.getPointsAfter().size(), 2u);
    // The end chord of length 10 is continued outwards. Both lists run in curve order, so the last
    // entry before and the first entry after are the ones next to the real points.
    EXPECT_FLOAT_EQ(spline.getPointsBefore()[0].position.x, -20.0f);
    EXPECT_FLOAT_EQ(spline.getPointsBefore()[1].position.x, -10.0f);
    EXPECT_FLOAT_EQ(spline.getPointsAfter()[0].position.x, 20.0f);
    EXPECT_FLOAT_EQ(spline.getPointsAfter()[1].position.x, 30.0f);
    EXPECT_FLOAT_EQ(spline.getLength(), 10.0f);
    EXPECT_FLOAT_EQ(spline.getPoint(0.5f).position.x, 5.0f);

    // Indices reach into the phantom points and are pinned beyond them.
    const std::vector<std::pair<int, float>> indexToX = {{-5, -20.0f}, {-2, -20.0f}, {-1, -10.0f}, {0, 0.0f},
                                                         {1, 10.0f},   {2, 20.0f},   {3, 30.0f},   {9, 30.0f}};
    for (const auto& [index, x] : indexToX) {
        SCOPED_TRACE(index);
        ASSERT_NE(spline.pointAt(index), nullptr);
        // Index 2 is one past the two real points and therefore the first entry of
        // getPointsAfter(); index -1 is the last entry of getPointsBefore().
        EXPECT_FLOAT_EQ(spline.pointAt(index)->position.x, x);
    }
}

TEST(SplinePhantomPoints, LoopWrapsThreeCopiesEachSide) {
    Spline spline = through({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, true);
    // Folds x and z into one number so that a list of points can be compared in a single check.
    const auto xs = [](const std::vector<ControlPoint>& list) {
        std::vector<float> out;
        for (const auto& p : list) out.push_back(p.position.x + p.position.z * 100.0f);
        return out;
    };
    // Points 0, 1, 2 encoded as 0, 10, 1010: before = points 0, 1, 2; after = 0, 1, 2.
    EXPECT_EQ(xs(spline.getPointsBefore()), (std::vector<float>{0.0f, 10.0f, 1010.0f}));
    EXPECT_EQ(xs(spline.getPointsAfter()), (std::vector<float>{0.0f, 10.0f, 1010.0f}));
    // Two sides of 10 plus the closing diagonal from (10, 0, 10) back to the origin, the square
    // root of 200.
    EXPECT_NEAR(spline.getLength(), 20.0f + std::sqrt(200.0f), 1e-4f);
    // Between point 2 and point 0.
    expectVector(spline.getPoint(2.5f).position, {5.0f, 0.0f, 5.0f});
}

TEST(SplinePhantomPoints, FewerThanTwoPointsKeepTheLengthAndStaySilent) {
    ChangeCounter counter;
    Spline spline = through({{0, 0, 0}, {10, 0, 0}});
    spline.changed.connect(&counter, &ChangeCounter::onChanged);
    // With one point left, updateEndPoints() empties the phantom lists but neither recomputes the
    // length nor emits changed, so the old 10 remains.
    spline.getControlPoints().pop_back();
    spline.updateEndPoints();
    EXPECT_EQ(counter.calls, 0);
    EXPECT_TRUE(spline.getPointsBefore().empty());
    EXPECT_FLOAT_EQ(spline.getLength(), 10.0f);
    // 0.5 is already past the last index, 0, so the answer is the stored length.
    EXPECT_FLOAT_EQ(spline.getDistanceAtParam(0.5f), 10.0f);
    expectVector(spline.getPoint(3.0f).position, {0, 0, 0});

    spline.getControlPoints().push_back(ControlPoint());
    // A second point brings the normal path back: the signal fires once and the length becomes the
    // new chord of 4.
    spline.getControlPoints().back().position = Vector3(0, 0, 4);
    spline.updateEndPoints();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_FLOAT_EQ(spline.getLength(), 4.0f);

    // Without control points getPoint() falls back to a default point, whose user data is 1 in
    // each component, while pointAt() has nothing to point to and returns null.
    const Spline empty;
    expectVector(empty.getPoint(1.0f).position, {0, 0, 0});
    expectVector(empty.getPoint(1.0f).userData, {1, 1, 1});
    EXPECT_EQ(empty.pointAt(0), nullptr);
}

TEST(SplineDirections, AveragedOverNeighbouringChords) {
    // Sequence with phantoms: -20, -10 | 0, 10, 30 | 50, 70; raw steps
    // 10, 10, 10, 20, 20, 20, 20.
    Spline averaged = through({{0, 0, 0}, {10, 0, 0}, {30, 0, 0}});
    const auto& p = averaged.getControlPoints();
    // Both 15s are the mean of the steps 10 and 20 on either side of the point. The outermost
    // phantom points checked below keep their raw steps.
    EXPECT_FLOAT_EQ(p[0].direction.x, 15.0f);
    EXPECT_FLOAT_EQ(p[1].direction.x, 15.0f);
    EXPECT_FLOAT_EQ(p[2].direction.x, 20.0f);  // the last point averages its own step and the next
    EXPECT_FLOAT_EQ(averaged.getPointsBefore()[0].direction.x, 10.0f);
    EXPECT_FLOAT_EQ(averaged.getPointsAfter()[1].direction.x, 20.0f);
    // The path runs along +x, which gives a frame with the binormal along +z and the normal along
    // +y.
    expectVector(p[1].binormal, {0, 0, 1});
    expectVector(p[1].normal, {0, 1, 0});

    Spline raw;
    raw.setAverage(false);
    for (float x : {0.0f, 10.0f, 30.0f}) {
        ControlPoint point;
        point.position = Vector3(x, 0, 0);
        raw.getControlPoints().push_back(point);
    }
    raw.updateEndPoints();
    EXPECT_FLOAT_EQ(raw.getControlPoints()[0].direction.x, 10.0f);
    EXPECT_FLOAT_EQ(raw.getControlPoints()[1].direction.x, 20.0f);
    // Without averaging a direction is the plain step to the next point. The last real point steps
    // to its phantom at 50, hence 20 again.
    EXPECT_FLOAT_EQ(raw.getControlPoints()[2].direction.x, 20.0f);
}

struct DistanceCase {
    bool loop;
    float distance;
    float param;
};

TEST(SplineDistance, ParamAtDistanceClampsOrWraps) {
    // The looped lap is 20 long, 10 out and 10 back. Distance 15 lies halfway along the way back,
    // so 1.5; -5 wraps to the same place, and 45 leaves 5 after two laps. Whole laps of 20 and 40
    // give the end parameter 2, not 0, while distance 0 stays 0. An open spline clamps to 0 and 1
    // instead.
    const std::vector<DistanceCase> cases = {
        {true, 15.0f, 1.5f},  {true, 25.0f, 0.5f},  {true, -5.0f, 1.5f}, {true, 0.0f, 0.0f},
        {true, 20.0f, 2.0f},  {true, 40.0f, 2.0f},  {true, 45.0f, 0.5f}, {true, -45.0f, 1.5f},
        {false, 12.0f, 1.0f}, {false, -3.0f, 0.0f}, {false, 5.0f, 0.5f}, {false, 10.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.loop ? "loop " : "open ") << c.distance);
        const Spline spline = through({{0, 0, 0}, {10, 0, 0}}, c.loop);
        EXPECT_FLOAT_EQ(spline.getLength(), c.loop ? 20.0f : 10.0f);
        EXPECT_FLOAT_EQ(spline.getParamAtDistance(c.distance), c.param);
    }
}

TEST(SplineDistance, LoopWithoutLengthGivesZeroInsteadOfSpinning) {
    // A single point and three coincident points both leave a lap of length 0. Wrapping by such a
    // lap could never bring a distance into range, so the parameter has to be 0 whatever the
    // distance.
    const std::vector<Spline> degenerate = {
        through({{3, 0, 3}}, true),
        through({{3, 0, 3}, {3, 0, 3}, {3, 0, 3}}, true),
    };
    for (const Spline& spline : degenerate) {
        EXPECT_FLOAT_EQ(spline.getLength(), 0.0f);
        EXPECT_FLOAT_EQ(spline.getParamAtDistance(5.0f), 0.0f);
        EXPECT_FLOAT_EQ(spline.getParamAtDistance(-5.0f), 0.0f);
        EXPECT_FLOAT_EQ(spline.getParamAtDistance(0.0f), 0.0f);
    }
    // A distance far beyond a short lap wraps in one go.
    const Spline shortLoop = through({{0, 0, 0}, {1, 0, 0}}, true);
    // The lap is 2 long. At 1e30 a float cannot register a subtraction of 2, so taking off one lap
    // at a time would never end. The remainder carries no useful precision either, which is why
    // just the range is checked.
    const float param = shortLoop.getParamAtDistance(1.0e30f);
    EXPECT_GE(param, 0.0f);
    EXPECT_LE(param, 2.0f);
}

TEST(SplineDistance, ChordWalkEndsAndEmptySplines) {
    EXPECT_FLOAT_EQ(Spline().getParamAtDistance(3.0f), 0.0f);
    // A zero-length chord on the way gives the fraction 0.
    const Spline doubled = through({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}});
    EXPECT_FLOAT_EQ(doubled.getParamAtDistance(0.0f), 0.0f);
    // Distance 5 passes the empty first chord and lands halfway along the second: 1 + 5 / 10 =
    // 1.5.
    EXPECT_FLOAT_EQ(doubled.getParamAtDistance(5.0f), 1.5f);
}

struct ParamCase {
    bool loop;
    float param;
    float distance;
};

TEST(SplineDistance, DistanceAtParamAlongChords) {
    // The chords measure 10 and 20, and a loop adds 30 for the way back. Parameter 1.5 gives 10 +
    // 0.5 * 20 = 20 and looped 2.5 gives 30 + 0.5 * 30 = 45. Past the end an open spline stays at
    // 30, but below 0 the first chord is extended, so -0.5 becomes -5.
    const std::vector<ParamCase> cases = {
        {false, 1.5f, 20.0f}, {false, 0.5f, 5.0f},   {false, 2.0f, 30.0f},
        {false, 7.0f, 30.0f}, {false, -0.5f, -5.0f},  // not wrapped
        {true, 2.5f, 45.0f},  {true, 3.0f, 60.0f},   {true, 1.0f, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.loop ? "loop " : "open ") << c.param);
        const Spline spline = through({{0, 0, 0}, {10, 0, 0}, {30, 0, 0}}, c.loop);
        EXPECT_FLOAT_EQ(spline.getDistanceAtParam(c.param), c.distance);
    }
    EXPECT_FLOAT_EQ(Spline().getDistanceAtParam(1.0f), 0.0f);
}

TEST(SplineInterpolators, CatmullOnPositionOnlyKeepsTheOtherComponents) {
    XMLNode node = parse(
        LR"(<SPLINE NAME="curve">
        <DEFAULT> <INTERPOL_TYPE TYPE="CATMULL"> "|POS|" </INTERPOL_TYPE> </DEFAULT>
        <CONTROLPOINT> <POSITION X="0" Z="0"/> <USERDATA X="5"/> </CONTROLPOINT>
        <CONTROLPOINT> <POSITION X="10" Z="0"/> <USERDATA X="7"/> </CONTROLPOINT>
        <CONTROLPOINT> <POSITION X="20" Z="10"/> </CONTROLPOINT>
    </SPLINE>)");
    const Spline spline(node);
    ASSERT_EQ(spline.getControlPoints().size(), 3u);
    const ControlPoint& first = spline.getControlPoints()[0];
    // The interpolator stands in DEFAULT alone, yet the control point carries it in slot 0. The
    // mask limits it to the position, and slot 1 stays null as nothing fills it.
    EXPECT_EQ(first.interpolatorTypes[0], Spline::INTERPOL_CATMULL);
    EXPECT_EQ(first.masks[0], Spline::MASK_POSITION);
    EXPECT_EQ(first.interpolators[1], nullptr);

    // The curve starts at point 0 exactly, using the phantom point before it.
    expectVector(spline.getPoint(0.0f).position, first.position);
    const ControlPoint middle = spline.getPoint(0.5f);
    const auto& p = spline.getControlPoints();
    // The four support points have z = 0, 0, 0 and 10. Halfway, the outer ones weigh -1/16, so z =
    // -10 / 16 = -0.625, which explains the negative value expected next.
    expectVector(middle.position, platform::math::vec3CatmullRom(spline.getPointsBefore()[1].position, p[0].position,
                                                                 p[1].position, p[2].position, 0.5f));
    EXPECT_LT(middle.position.z, 0.0f);  // bends away from the chord
    // User data is outside the mask and stays at the base point's 5 instead of moving towards 7.
    EXPECT_FLOAT_EQ(middle.userData.x, 5.0f);
    expectVector(middle.direction, first.direction);
    expectVector(middle.normal, first.normal);
}

TEST(SplineInterpolators, LinearPlusDerivesTheDirectionFrame) {
    const std::vector<std::pair<std::wstring, Vector3>> cases = {
        {L"", {0, 0, 0}},                // PARAM absent
        {L" PARAM=\"0\"", {0, 0, 0}},    // PARAM 0
        {L" PARAM=\"0.5\"", {5, 0, 0}},  // towards the point at t + 0.5
        {L" PARAM=\"3\"", {10, 0, 0}},   // limited to 1
    };
    for (const auto& [param, direction] : cases) {
        SCOPED_TRACE(std::string(param.begin(), param.end()));
        XMLNode node = parse(L"<SPLINE> <DEFAULT> <INTERPOL_TYPE TYPE=\"LINEAR+\"" + param +
                             L"> \"|POS|\" \"|DIR|\" \"|NORM|\" \"|BINORM|\" </INTERPOL_TYPE> </DEFAULT>"
                             L"<CONTROLPOINT/> <CONTROLPOINT> <POSITION X=\"10\"/> </CONTROLPOINT> </SPLINE>");
        const Spline spline(node);
        // At t = 0 the base is x = 0. PARAM 0.5 looks ahead to x = 5 and so gives the direction
        // (5, 0, 0); PARAM 3 is cut to 1 and reaches x = 10.
        const ControlPoint point = spline.getPoint(0.0f);
        expectVector(point.direction, direction);
        if (direction.x > 0.0f) {
            expectVector(point.binormal, {0, 0, 1});
            expectVector(point.normal, {0, 1, 0});
        } else {
            // Looking ahead by nothing gives a zero direction, from which no frame can be derived,
            // so the binormal is zero as well.
            expectVector(point.binormal, {0, 0, 0});
        }
    }
}

TEST(SplineInterpolators, SlotsOverrideInOrderAndStopAtTheFirstEmpty) {
    Spline spline = through({{0, 0, 0}, {10, 0, 0}});
    auto& first = spline.getControlPoints()[0];
    first.userData = Vector3(2, 2, 2);
    spline.getControlPoints()[1].userData = Vector3(4, 4, 4);
    // Slots run in ascending order, and a later one overwrites what its mask covers. Slot 0 blends
    // everything, so user data y is (2 + 4) / 2 = 3; slot 1 then sets x back to 2. Slot 2 is left
    // empty and ends the run, so slot 3 cannot put the position back to 0 and it stays at 5.
    first.setInterpolator(0, Spline::INTERPOL_LINEAR, Spline::MASK_ALL);
    first.setInterpolator(1, Spline::INTERPOL_NONE, 0x1000);                 // user data x stays at the base point
    first.setInterpolator(3, Spline::INTERPOL_NONE, Spline::MASK_POSITION);  // behind an empty slot
    const ControlPoint point = spline.getPoint(0.5f);
    EXPECT_FLOAT_EQ(point.position.x, 5.0f);
    EXPECT_FLOAT_EQ(point.userData.x, 2.0f);
    EXPECT_FLOAT_EQ(point.userData.y, 3.0f);
}

TEST(SplineControlPoint, ReadsDefaultsThenItsOwnDescription) {
    // The control point begins as a copy of DEFAULT, and its own elements are laid over that. Its
    // interpolators are counted from slot 0 again, so its single entry changes slot 0 and leaves
    // slot 1 as inherited.
    XMLNode node = parse(
        LR"(<SPLINE>
        <DEFAULT>
            <USERDATA X="9" Y="8" Z="7"/>
            <FLAG> <SET> "|1|" "|4|" </SET> </FLAG>
            <INTERPOL_TYPE TYPE="LINEAR"> "|POS|" </INTERPOL_TYPE>
            <INTERPOL_TYPE TYPE="CATMULL+" PARAM="0.25"> "|DIR|" "|NORM_Y|" "|BOGUS|" </INTERPOL_TYPE>
        </DEFAULT>
        <CONTROLPOINT>
            <POSITION Y="3"/>
            <FLAG> <UNSET> "|4|" </UNSET> </FLAG>
            <INTERPOL_TYPE TYPE="SPLINY"> "|USERDATA|" </INTERPOL_TYPE>
        </CONTROLPOINT>
    </SPLINE>)");
    const Spline spline(node);
    ASSERT_EQ(spline.getControlPoints().size(), 1u);
    const ControlPoint& p = spline.getControlPoints()[0];
    // An attribute left out of POSITION keeps its previous value, here the initial 0 for x and z.
    expectVector(p.position, {0, 3, 0});
    expectVector(p.userData, {9, 8, 7});
    EXPECT_TRUE(p.flags.isSet(1));
    EXPECT_FALSE(p.flags.isSet(4));  // a control point can unset a flag of its default
    // An unknown name keeps the linear interpolator and the type code of before.
    EXPECT_EQ(p.interpolators[0], &Spline::interpolateLinear);
    EXPECT_EQ(p.interpolatorTypes[0], Spline::INTERPOL_LINEAR);
    // The mask is replaced, not merged: the |POS| of the default is gone although the type name
    // was not recognised.
    EXPECT_EQ(p.masks[0], Spline::MASK_USERDATA);
    // The second slot is inherited from the default.
    EXPECT_EQ(p.interpolators[1], &Spline::interpolateCatmullPlus);
    EXPECT_EQ(p.interpolatorTypes[1], Spline::INTERPOL_CATMULL_PLUS);
    // |DIR| and |NORM_Y| are combined into one mask, and the unknown |BOGUS| adds no bit.
    EXPECT_EQ(p.masks[1], Spline::MASK_DIRECTION | 0x80u);
    EXPECT_FLOAT_EQ(p.params[1], 0.25f);
}

TEST(SplineControlPoint, SurplusInterpolatorsAreIgnored) {
    std::wstring text = L"<SPLINE> <CONTROLPOINT>";
    // More entries than there are slots: they fill the slots in order, and those left over must
    // not be written behind the arrays.
    for (int k = 0; k < 17; ++k) text += L"<INTERPOL_TYPE TYPE=\"NONE\"> \"|POS_X|\" </INTERPOL_TYPE>";
    text += L"</CONTROLPOINT> </SPLINE>";
    XMLNode node = parse(text);
    const Spline spline(node);
    const ControlPoint& p = spline.getControlPoints()[0];
    for (int slot = 0; slot < Spline::INTERPOLATOR_SLOTS; ++slot)
        EXPECT_EQ(p.interpolators[slot], &Spline::interpolateNone);
}

TEST(SplineDescription, ParamGroupsApplyToListedPointsOnly) {
    // The list of indices tolerates the double blank, and 7 and -1 name no existing point and are
    // passed over. Point 1 is not listed and keeps the initial user data of 1.
    XMLNode node = parse(
        LR"(<SPLINE LOOP="1" AVERAGE="0">
        <CONTROLPOINT/> <CONTROLPOINT> <POSITION X="10"/> </CONTROLPOINT>
        <CONTROLPOINT> <POSITION X="10" Z="10"/> </CONTROLPOINT>
        <PARAM_GROUP CONTROL_POINTS="0  2 7 -1"> <USERDATA Y="5"/> </PARAM_GROUP>
    </SPLINE>)");
    const Spline spline(node);
    EXPECT_TRUE(spline.isLoop());
    EXPECT_FALSE(spline.isAveraged());
    EXPECT_TRUE(spline.isReloadable());
    const auto& p = spline.getControlPoints();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0].userData.y, 5.0f);
    EXPECT_FLOAT_EQ(p[1].userData.y, 1.0f);
    EXPECT_FLOAT_EQ(p[2].userData.y, 5.0f);
}

// Points at x = 0, 1, 2 and so on, at the given z. No NAME or other attribute is set, so the text
// fits into any spline element.
std::wstring pointsAlongX(int count, float z) {
    std::wstring text;
    for (int k = 0; k < count; ++k)
        text += L"<CONTROLPOINT> <POSITION X=\"" + std::to_wstring(k) + L"\" Z=\"" + std::to_wstring(z) +
                L"\"/> </CONTROLPOINT>";
    return text;
}

// SPLINE1 is looped and gets one extra point, without a position and with flag 2 set, so it has
// firstCount + 1 points. SPLINE2 is open and runs parallel at z = 4. The differences in count,
// loop and flag show which of the two a result was taken from.
XMLNode averageOf(const std::wstring& attributes, int firstCount = 4, int secondCount = 6) {
    return parse(L"<SPLINE> <AVERAGE" + attributes + L"> <SPLINE1 LOOP=\"1\">" + pointsAlongX(firstCount, 0.0f) +
                 L"<CONTROLPOINT> <FLAG> <SET> \"|2|\" </SET> </FLAG> </CONTROLPOINT></SPLINE1> <SPLINE2>" +
                 pointsAlongX(secondCount, 4.0f) + L"</SPLINE2> </AVERAGE> </SPLINE>");
}

TEST(SplineAverage, NumptsChoosesThePointCount) {
    // With 5 and 6 points, NUMPTS 1 takes the larger count and -1 the smaller. A 0 is followed by
    // an explicit count. Another value, or none, yields no points.
    const std::vector<std::pair<std::wstring, std::size_t>> cases = {
        {L" NUMPTS=\"1\"", 6u}, {L" NUMPTS=\"-1\"", 5u}, {L" NUMPTS=\"0 10\"", 10u}, {L" NUMPTS=\"3\"", 0u}, {L"", 0u},
    };
    for (const auto& [attributes, count] : cases) {
        SCOPED_TRACE(std::string(attributes.begin(), attributes.end()));
        XMLNode node = averageOf(attributes, 4, 6);  // the first spline gains a fifth point
        const Spline spline(node);
        EXPECT_EQ(spline.getControlPoints().size(), count);
    }
    XMLNode node = parse(L"<SPLINE> <AVERAGE NUMPTS=\"1\"> <SPLINE1>" + pointsAlongX(4, 0.0f) +
                         L"</SPLINE1> <SPLINE2>" + pointsAlongX(6, 2.0f) + L"</SPLINE2> </AVERAGE> </SPLINE>");
    EXPECT_EQ(Spline(node).getControlPoints().size(), 6u);
    node = parse(L"<SPLINE> <AVERAGE NUMPTS=\"-1\"> <SPLINE1>" + pointsAlongX(4, 0.0f) + L"</SPLINE1> <SPLINE2>" +
                 pointsAlongX(6, 2.0f) + L"</SPLINE2> </AVERAGE> </SPLINE>");
    EXPECT_EQ(Spline(node).getControlPoints().size(), 4u);
}

TEST(SplineAverage, MidpointsWithTheSelectedSplinesSettings) {
    XMLNode node = averageOf(L" NUMPTS=\"0 2\" SAVE_DIST=\"1\" DIST_SCALE=\"3\"", 2, 2);
    // SPLINE1: (0,0,0), (1,0,0), (0,0,0) with flag 2, looped; SPLINE2: (0,0,4), (1,0,4).
    Spline spline(node);
    ASSERT_EQ(spline.getControlPoints().size(), 2u);
    EXPECT_TRUE(spline.isLoop());
    const ControlPoint& p0 = spline.getControlPoints()[0];
    // Sample 0 takes t = 0 on both splines and lies midway between z = 0 and z = 4.
    expectVector(p0.position, {0, 0, 2});
    // The two points are 4 apart, so SAVE_DIST stores 2, scaled by 3 to 6, in user data x; y keeps
    // its 1.
    EXPECT_FLOAT_EQ(p0.userData.x, 2.0f * 3.0f);  // |p1 - p2| / 2 * DIST_SCALE
    EXPECT_FLOAT_EQ(p0.userData.y, 1.0f);
    // The first spline is halfway back from x = 1 to its extra point at 0, the second stands at x
    // = 1, so the mean is 0.75.
    const ControlPoint& p1 = spline.getControlPoints()[1];
    // t = 1 * 3 / 2 = 1.5 on the first spline, t = 1 * 2 / 2 = 1 on the second.
    expectVector(p1.position, {0.5f * (0.5f + 1.0f), 0, 2});

    // Here the settings come from SPLINE2, which has no LOOP.
    XMLNode second = averageOf(L" NUMPTS=\"0 1\" TAKE_FIRST_AS_DEFAULT=\"0\"", 2, 2);
    const Spline fromSecond(second);
    EXPECT_FALSE(fromSecond.isLoop());
    // Three samples over the three points of SPLINE1 fall on t = 0, 1 and 2.
    XMLNode firstFlags = averageOf(L" NUMPTS=\"0 3\"", 2, 2);
    const Spline withFlags(firstFlags);
    EXPECT_TRUE(withFlags.getControlPoints()[2].flags.isSet(2));  // t = 2 is the flagged point
}

TEST(SplineAverage, MissingPartnerKeepsReadingTheDescription) {
    // Without SPLINE2 there is nothing to average: the three points of SPLINE1 are dropped, but
    // its loop setting stays, and the control points behind AVERAGE are read as usual.
    XMLNode node = parse(L"<SPLINE> <AVERAGE NUMPTS=\"1\"> <SPLINE1 LOOP=\"1\">" + pointsAlongX(3, 0.0f) +
                         L"</SPLINE1> </AVERAGE>" + pointsAlongX(2, 9.0f) + L"</SPLINE>");
    const Spline spline(node);
    EXPECT_TRUE(spline.isLoop());  // taken from SPLINE1
    ASSERT_EQ(spline.getControlPoints().size(), 2u);
    EXPECT_FLOAT_EQ(spline.getControlPoints()[0].position.z, 9.0f);
}

TEST(SplineNearest, FindsTheNearestParameterInTheGroundPlane) {
    // The second point is raised to y = 5 to show that height is ignored: the query point (3, 4)
    // is x and z, its foot on the line is x = 3, a parameter of 0.3, and the distance is 4. The
    // step of 0.5 does not limit the precision of the result.
    const Spline spline = through({{0, 0, 0}, {10, 5, 0}});
    float param = -1.0f, distance = -1.0f;
    ASSERT_TRUE(spline.findNearestParam(3.0f, 4.0f, param, distance, 0.5f));
    EXPECT_NEAR(param, 0.3f, 1e-5f);
    EXPECT_NEAR(distance, 4.0f, 1e-5f);

    // This query lies before the start, so the nearest point is the end at 0 and the distance is
    // that of a 3-4-5 triangle.
    ASSERT_TRUE(spline.findNearestParam(-4.0f, 3.0f, param, distance, 0.25f));
    EXPECT_NEAR(param, 0.0f, 1e-6f);
    EXPECT_NEAR(distance, 5.0f, 1e-5f);

    // A step of 5 is longer than the parameter range, so no candidate is found. The call still
    // returns true and leaves parameter 0 and this starting distance, the square root of 2 to the
    // power of 31.
    const float none = std::sqrt(2147483648.0f);
    ASSERT_TRUE(spline.findNearestParam(3.0f, 4.0f, param, distance, 5.0f));
    EXPECT_FLOAT_EQ(param, 0.0f);
    EXPECT_FLOAT_EQ(distance, none);

    // An empty spline or a step that does not move forward is refused with false; callers must not
    // use the outputs then.
    EXPECT_FALSE(Spline().findNearestParam(0, 0, param, distance, 0.5f));
    EXPECT_FALSE(spline.findNearestParam(0, 0, param, distance, 0.0f));
    EXPECT_FALSE(spline.findNearestParam(0, 0, param, distance, -1.0f));
}

TEST(SplineLifecycle, CopyAssignmentAndReload) {
    XMLNode node = parse(L"<SPLINE NAME=\"road\">" + pointsAlongX(3, 0.0f) + L"</SPLINE>");
    Spline spline(node);
    ChangeCounter counter;
    spline.changed.connect(&counter, &ChangeCounter::onChanged);

    // A copy takes over the name and gets an ID of its own, but not the connections, so updating
    // it leaves the counter at 0.
    Spline copy(spline);
    EXPECT_EQ(copy.getName(), L"road");
    EXPECT_NE(copy.getID(), spline.getID());
    copy.updateEndPoints();
    EXPECT_EQ(counter.calls, 0);

    spline.getControlPoints().clear();
    spline.setLoop(true);
    // The list is empty at this point, so this update stays silent and the single call counted
    // below comes from reload().
    spline.updateEndPoints();
    spline.reload();
    EXPECT_EQ(spline.getName(), L"road");
    EXPECT_EQ(spline.getControlPoints().size(), 3u);
    // LOOP is absent from the description, so reloading also undoes the setLoop(true) above.
    EXPECT_FALSE(spline.isLoop());
    EXPECT_FLOAT_EQ(spline.getLength(), 2.0f);
    EXPECT_EQ(counter.calls, 1);

    Spline assigned = through({{5, 0, 0}, {6, 0, 0}});
    assigned.setName(L"other");
    // Assignment replaces the points and brings the description along, which makes the target
    // reloadable, but the target keeps its own name.
    assigned = spline;
    EXPECT_EQ(assigned.getName(), L"other");
    EXPECT_EQ(assigned.getControlPoints().size(), 3u);
    EXPECT_TRUE(assigned.isReloadable());

    Spline programmatic = through({{0, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(programmatic.isReloadable());
    programmatic.getControlPoints().pop_back();
    // A spline built in code has no description, so reload() changes nothing and the removed point
    // does not return.
    programmatic.reload();
    EXPECT_EQ(programmatic.getControlPoints().size(), 1u);

    const Spline byValue = spline.getCopy();
    EXPECT_EQ(byValue.getControlPoints().size(), 3u);
}

}  // namespace
