// Streets without a device: the profile's order and material keys, the
// control points (defaults, groups, flags, terrain parameters), the
// samples of a flat straight road with their headings and distances, the
// swept vertices with their u runs and strips, normals and tangents, the
// blocks and the camera's bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/height_map.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_splines.h"
#include "engine/scene/street_objekt.h"
#include "engine/scene/tests/ramp_terrain.h"
#include "testing/log_capture.h"

namespace {

using Orvo::StreetObjekt;
using Orvo::XMLNode;
using platform::math::Vector2;
using platform::math::Vector3;

constexpr float kPi = 3.14159265f;

using Ramp = scenetest::RampTerrain;

class StreetObjektTest : public ::testing::Test {
protected:
    void SetUp() override {
        ramp = new Ramp();
        manager.add(ramp, true);
    }
    void TearDown() override {
        // The street was made with a pointer to the manager, so it goes first.
        if (street) street->release();
        manager.clear();
    }
    // Holds one street at a time: making the next one releases the one before, so a reference
    // returned by an earlier make, road or spline must not be used after the next call. The street
    // has to take what it needs from the node in its constructor, since the node ends with this
    // function.
    StreetObjekt& make(const std::wstring& streetData) {
        XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, L"<OBJEKT NAME=\"Weg\" TYPE=\"STREET\">" + streetData + L"</OBJEKT>"));
        if (street) street->release();
        street = new StreetObjekt(node, &manager);
        return *street;
    }
    // A road of the profile text along the given control points.
    StreetObjekt& road(const std::wstring& profile, const std::wstring& points, const std::wstring& extra = L"") {
        StreetObjekt& s = make(L"<STREET_DATA " + extra + L"><STREET_PROFIL>" + profile +
                               L"</STREET_PROFIL><STREET_SPLINE>" + points + L"</STREET_SPLINE></STREET_DATA>");
        // build(0) makes the control points and samples, build(1) sweeps the profile along them
        // into vertices and indices, so the order of the two calls matters.
        s.build(0);
        s.build(1);
        return s;
    }

    // A narrow road whose spline has the given attributes and points; its
    // control points are made, its samples too.
    StreetObjekt& spline(const std::wstring& attributes, const std::wstring& points = L"") {
        // attributes is joined directly to the tag name, so a text that is not empty must begin
        // with a space.
        StreetObjekt& s = make(
            L"<STREET_DATA><STREET_PROFIL><SEGMENT X=\"-1\"/><SEGMENT X=\"1\"/></STREET_PROFIL>"
            L"<STREET_SPLINE" +
            attributes + L">" + points + L"</STREET_SPLINE></STREET_DATA>");
        s.build(0);
        return s;
    }

    Orvo::ObjektManager manager;
    Ramp* ramp = nullptr;
    StreetObjekt* street = nullptr;
};

const wchar_t* kFlatProfile = L"<SEGMENT X=\"-2\"/><SEGMENT X=\"2\"/>";
// Two spans of 10 units. With the default spacing of 1 that makes 20 samples, a number the sweep
// tests count on.
const wchar_t* kAlongX =
    L"<CONTROLLPOINT X=\"0\" Y=\"0\" Z=\"0\"/><CONTROLLPOINT X=\"10\" Y=\"0\" Z=\"0\"/>"
    L"<CONTROLLPOINT X=\"20\" Y=\"0\" Z=\"0\"/>";

TEST_F(StreetObjektTest, ProfileOrderAndMaterialKeys) {
    // Points without SEGMENT are ordered by x: -2, 0, 2. SEGMENT is a place in that list: 0 puts x
    // = 9 in front, and 99, past the end, puts x = 8 last. The result is 9, -2, 0, 2, 8.
    StreetObjekt& s = make(
        L"<STREET_DATA ANZ_SEGMENTE=\"3\" DRAW_LAST_SEGMENT=\"0\"><STREET_PROFIL>"
        L"<SEGMENT X=\"2\" COLOR=\"FF8000FF\"/><SEGMENT X=\"-2\" UV_TILING=\"3\" U_TILING=\"5\"/>"
        L"<SEGMENT X=\"0\" SHADOW_RECEIVE=\"0.25\" PARALLAX_AMOUNT=\"0.5\" PARALLAX_SAMPLES=\"7 9\"/>"
        L"<SEGMENT X=\"9\" SEGMENT=\"0\"/><SEGMENT X=\"8\" SEGMENT=\"99\" SMOOTH_SEG=\"1\"/>"
        L"</STREET_PROFIL></STREET_DATA>");
    const auto& p = s.getProfile();
    ASSERT_EQ(p.size(), 5u);
    const float xs[5] = {9, -2, 0, 2, 8};
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(p[k].x, xs[k]) << k;
    EXPECT_EQ(s.blockCount, 3);
    EXPECT_FALSE(s.drawLastBlock);
    // Colour AARRGGBB.
    EXPECT_NEAR(p[3].colour.x, 0.502f, 1e-3f);
    // FF8000FF splits into alpha FF, red 80, green 00, blue FF. Red is 128 / 255 = 0.50196, hence
    // the tolerance above, while 0 and 1 come out exact.
    EXPECT_FLOAT_EQ(p[3].colour.y, 0.0f);
    EXPECT_FLOAT_EQ(p[3].colour.z, 1.0f);
    EXPECT_FLOAT_EQ(p[3].colour.w, 1.0f);
    EXPECT_FLOAT_EQ(p[1].uTiling, 3.0f) << "UV_TILING wins";
    // UV_TILING sets both directions, so its 3 is also the v tiling, which has no key of its own
    // here.
    EXPECT_FLOAT_EQ(p[1].vTiling, 3.0f);
    // Stored as one minus the key: 1 - SHADOW_RECEIVE = 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(p[2].shadow, 0.75f);
    EXPECT_FLOAT_EQ(p[2].parallaxAmounts[0], 0.5f);
    EXPECT_FLOAT_EQ(p[2].parallaxAmounts[1], 0.0f);
    EXPECT_EQ(p[2].parallaxSamples[1], 9);
    // Smooth except the file's first and last nodes unless they say so.
    EXPECT_FALSE(p[3].smooth) << "first of the file";
    // First and last mean the order in the file, not the sorted one: x = 2 is first in the file
    // but p[3], x = 8 is last and p[4].
    EXPECT_TRUE(p[4].smooth) << "last of the file, SMOOTH_SEG 1";
    EXPECT_TRUE(p[1].smooth);

    // A kerb: two points at the same x keep the file's order, whichever
    // is higher.
    for (const bool upFirst : {false, true}) {
        const std::wstring low = L"<SEGMENT X=\"-5\" Y=\"0\"/>", high = L"<SEGMENT X=\"-5\" Y=\"0.2\"/>";
        // The point at x = 5 stands first in the file but sorts behind the two at -5. Sorting must
        // be stable and look at x alone; ordering by y as well would break one of the two rounds.
        StreetObjekt& kerb = make(L"<STREET_DATA><STREET_PROFIL><SEGMENT X=\"5\" Y=\"0.2\"/>" +
                                  (upFirst ? high + low : low + high) + L"</STREET_PROFIL></STREET_DATA>");
        const auto& q = kerb.getProfile();
        ASSERT_EQ(q.size(), 3u);
        EXPECT_FLOAT_EQ(q[0].x, -5.0f);
        EXPECT_FLOAT_EQ(q[0].y, upFirst ? 0.2f : 0.0f) << upFirst;
        EXPECT_FLOAT_EQ(q[1].y, upFirst ? 0.0f : 0.2f) << upFirst;
        EXPECT_FLOAT_EQ(q[2].x, 5.0f);
    }
}

TEST_F(StreetObjektTest, FlatStraightRoadSamplesHeadingsAndDistances) {
    struct Case {
        const wchar_t* points;
        float heading;
        Vector3 step;
    };
    // Heading is the angle from +z towards +x, as atan2(x, z) gives it: +z is 0, +x is pi / 2 and
    // -x is -pi / 2.
    const Case cases[] = {
        {kAlongX, kPi / 2.0f, {1, 0, 0}},
        {L"<CONTROLLPOINT X=\"0\" Z=\"0\"/><CONTROLLPOINT X=\"0\" Z=\"10\"/><CONTROLLPOINT X=\"0\" Z=\"20\"/>",
         0.0f,
         {0, 0, 1}},
        {L"<CONTROLLPOINT X=\"0\" Z=\"0\"/><CONTROLLPOINT X=\"-10\" Z=\"0\"/><CONTROLLPOINT X=\"-20\" Z=\"0\"/>",
         -kPi / 2.0f,
         {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        StreetObjekt& s = road(kFlatProfile, c.points);
        const auto& samples = s.getSpline().samples;
        ASSERT_EQ(samples.size(), 20u) << "10 per span, the end point itself not sampled";
        for (std::size_t m = 0; m < samples.size(); ++m) {
            EXPECT_NEAR(samples[m].position.x, c.step.x * float(m), 1e-4f);
            EXPECT_NEAR(samples[m].position.z, c.step.z * float(m), 1e-4f);
            EXPECT_NEAR(samples[m].heading, c.heading, 1e-5f);
            EXPECT_NEAR(samples[m].distance, float(m), 1e-4f);
        }
        // The numbers count in the list with phantom ends, where 0 is the phantom before the first
        // point. The first sample thus belongs to point 1, and the last lies in the span that
        // starts at point 2.
        EXPECT_EQ(samples.front().controlPoint, 1u);
        EXPECT_EQ(samples.back().controlPoint, 2u);
    }
}

TEST_F(StreetObjektTest, CurveFlagsLoopAndScales) {
    // A bend: with CATMULL_XZ only, x and z follow the curve while y stays
    // on the straight line between the points.
    StreetObjekt& s = road(kFlatProfile,
                           L"<DEFAULT>\"|CATMULL_XZ|\"</DEFAULT><CONTROLLPOINT X=\"0\" Y=\"0\" Z=\"0\"/>"
                           L"<CONTROLLPOINT X=\"10\" Y=\"10\" Z=\"0\" SCALE=\"3\"/>"
                           L"<CONTROLLPOINT X=\"10\" Y=\"0\" Z=\"10\"/>");
    const auto& samples = s.getSpline().samples;
    ASSERT_FALSE(samples.empty());
    std::vector<const StreetObjekt::SplineSample*> span;
    for (const auto& sample : samples)
        if (sample.controlPoint == 2) span.push_back(&sample);
    ASSERT_GT(span.size(), 2u);
    bool curved = false;
    const float G = float(span.size());
    for (std::size_t j = 0; j < span.size(); ++j) {
        const float t = float(j) / G;
        EXPECT_NEAR(span[j]->position.y, 10.0f - 10.0f * t, 1e-3f) << j;
        // The scale goes linearly from the middle point's 3 to the last point's 1, which is the
        // value without a key: halfway it is 2.
        EXPECT_NEAR(span[j]->scale, 3.0f - 2.0f * t, 1e-4f) << j;
        const float straightX = 10.0f, straightZ = 10.0f * t;
        if (std::fabs(span[j]->position.x - straightX) + std::fabs(span[j]->position.z - straightZ) > 0.05f)
            curved = true;
    }
    EXPECT_TRUE(curved) << "x and z leave the straight line";

    // A loop ends with a copy of its first sample.
    StreetObjekt& loop = road(kFlatProfile, std::wstring(L"\"|LOOP|\"") +
                                                L"<CONTROLLPOINT X=\"0\" Z=\"0\"/><CONTROLLPOINT X=\"10\" Z=\"0\"/>"
                                                L"<CONTROLLPOINT X=\"10\" Z=\"10\"/>");
    // road released the bent street to make this one, so s, samples and span are not to be touched
    // from here on.
    const auto& ring = loop.getSpline().samples;
    ASSERT_GT(ring.size(), 2u);
    EXPECT_EQ(ring.back().position, ring.front().position);
    EXPECT_TRUE(loop.getSpline().flags & StreetObjekt::LOOP);
}

TEST_F(StreetObjektTest, ControlPointsFromTheTerrainAndGroups) {
    StreetObjekt& s = spline(
        L" TERRAIN=\"Rampe\" PARAM_S_X=\"2\" PARAM_S_Y=\"2\"",
        L"<CONTROLLPOINT IS_PARAM=\"1\" X=\"0.2\" Y=\"7\" Z=\"0.4\"/>"
        L"<CONTROLLPOINT IS_PARAM=\"3\" X=\"1\" Z=\"1\"/><CONTROLLPOINT X=\"90\" Z=\"50\">\"|TERRAIN|\" \"|CHANGE|\" "
        L"\"|DONT_CHANGE|\"</CONTROLLPOINT>"
        L"<PARAM_GROUP CONTROL_POINTS=\"1 7 -1\" INTERPOL_DISTANCE=\"4\">\"|TERRAIN|\" \"|CHANGE|\"</PARAM_GROUP>");
    // IS_PARAM reads X and Z as places on the terrain, divided by PARAM_S: 0.2 / 2 = 0.1 and 0.4 /
    // 2 = 0.2, which the ramp turns into x = 10 and z = 20. The second point, 1 / 2 = 0.5, lands
    // at 50, 50, where the ramp is 50 / 10 = 5 high.
    const auto& points = s.getSpline().controlPoints;
    ASSERT_EQ(points.size(), 5u) << "two phantom ends";
    EXPECT_EQ(points[1].position, Vector3(10.0f, 7.0f, 20.0f)) << "x and z from the terrain, its own y";
    EXPECT_EQ(points[2].position, Vector3(50.0f, 5.0f, 50.0f)) << "the terrain's height too";
    // DONT_CHANGE takes back the CHANGE named before it, while TERRAIN sets two flags, height and
    // placing.
    EXPECT_EQ(points[3].flags, StreetObjekt::TERRAIN_HEIGHT | StreetObjekt::TERRAIN_PLACING);
    // These flags come from the PARAM_GROUP. Its numbers count from 0 without the phantom, so 1 is
    // points[2]; 7 and -1 name no point and have no effect.
    EXPECT_EQ(points[2].flags,
              StreetObjekt::TERRAIN_HEIGHT | StreetObjekt::TERRAIN_PLACING | StreetObjekt::CHANGE_TERRAIN);
    EXPECT_FLOAT_EQ(points[2].interpolationDistance, 4.0f);
    EXPECT_FLOAT_EQ(points[3].interpolationDistance, 1.0f);
    // The phantom in front mirrors the second point at the first: 2 * (10, 7, 20) - (50, 5, 50) =
    // (-30, 9, -10).
    EXPECT_EQ(points[0].position, points[1].position * 2.0f - points[2].position);
    // The span of the terrain point samples the terrain's height.
    EXPECT_GT(ramp->applied, 0);
    EXPECT_GT(ramp->adapted, 0);
    int onTerrain = 0;
    for (const auto& sample : s.getSpline().samples)
        if (sample.controlPoint == 2) {
            ++onTerrain;
            EXPECT_NEAR(sample.position.y, sample.position.x / 10.0f, 1e-4f);
        }
    EXPECT_EQ(onTerrain, 10) << "40 units at one sample per 4";

    // Fewer than two control points: no samples, no geometry.
    StreetObjekt& lone = road(kFlatProfile, L"<CONTROLLPOINT X=\"0\" Z=\"0\"/>");
    EXPECT_TRUE(lone.getSpline().samples.empty());
    EXPECT_TRUE(lone.getVertices().empty());
}

TEST_F(StreetObjektTest, ControlPointsFromANamedSpline) {
    // The engine is one shared instance, so what an earlier test left in it is dropped before
    // getInstance is called.
    Orvo::OrvoEngine::resetForTests();
    // The engine holds the spline manager.
    Orvo::OrvoEngine::getInstance();
    // Per point the curve flags follow the last interpolator that moves x or
    // z, and y: straight (the default), curved everywhere, curved in x and z
    // only, and one whose interpolator moves neither (both flags).
    XMLNode scene;
    ASSERT_TRUE(Orvo::loadConfigText(
        scene,
        L"<SCENE><SPLINE NAME=\"Trasse\">"
        L"<CONTROLPOINT><POSITION X=\"0.1\" Y=\"5\" Z=\"0.2\"/></CONTROLPOINT>"
        L"<CONTROLPOINT><POSITION X=\"0.3\" Z=\"0.2\"/><INTERPOL_TYPE TYPE=\"CATMULL\">\"|POS|\"</INTERPOL_TYPE>"
        L"</CONTROLPOINT><CONTROLPOINT><POSITION X=\"0.5\" Z=\"0.4\"/>"
        L"<INTERPOL_TYPE TYPE=\"CATMULL\">\"|POS_X|\" \"|POS_Z|\"</INTERPOL_TYPE>"
        L"<INTERPOL_TYPE TYPE=\"LINEAR+\">\"|POS_Y|\"</INTERPOL_TYPE></CONTROLPOINT>"
        L"<CONTROLPOINT><POSITION X=\"0.7\" Z=\"0.4\"/><INTERPOL_TYPE TYPE=\"LINEAR\">\"|DIR|\"</INTERPOL_TYPE>"
        L"</CONTROLPOINT></SPLINE></SCENE>"));
    ASSERT_EQ(Orvo::registerSceneSplines(scene), 1);
    // The DEFAULT comes first: its curve flags are cleared, its terrain
    // keys stay, and the points become terrain parameters.
    StreetObjekt& s = spline(L" TERRAIN=\"Rampe\" DIST_INTERPOL=\"2\" CREATE_FROM_SPLINE=\"Trasse\"",
                             L"<DEFAULT IS_PARAM=\"1\" SCALE=\"2\">\"|CATMULL|\" \"|TERRAIN|\"</DEFAULT>");
    const auto& points = s.getSpline().controlPoints;
    ASSERT_EQ(points.size(), 6u) << "four and two phantom ends";
    const uint32_t terrain = StreetObjekt::TERRAIN_HEIGHT | StreetObjekt::TERRAIN_PLACING;
    const uint32_t flags[4] = {terrain, terrain | StreetObjekt::CATMULL_XZ | StreetObjekt::CATMULL_Y,
                               terrain | StreetObjekt::CATMULL_XZ,
                               terrain | StreetObjekt::CATMULL_XZ | StreetObjekt::CATMULL_Y};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(points[k + 1].flags, flags[k]) << k;
        EXPECT_FLOAT_EQ(points[k + 1].interpolationDistance, 2.0f);
        EXPECT_FLOAT_EQ(points[k + 1].scale, 2.0f);
    }
    // x and z from the ramp at the point's (x, z), y its own.
    EXPECT_EQ(points[1].position, Vector3(10.0f, 5.0f, 20.0f));
    // X 0.5 and Z 0.4 give 50 and 40; without PARAM_S nothing is divided. No Y was given, so y is
    // 0, although the ramp is 5 high at that x.
    EXPECT_EQ(points[3].position, Vector3(50.0f, 0.0f, 40.0f));

    // A spline the manager does not know gives no points, said in the log.
    Orvo::test::LogCapture log;
    // The capture is made first so that it hears what this build logs. An unknown name ends in an
    // empty list, without even the phantom points.
    StreetObjekt& none = spline(L" CREATE_FROM_SPLINE=\"Nirgends\"");
    EXPECT_TRUE(none.getSpline().controlPoints.empty());
    EXPECT_TRUE(log.contains(L"Nirgends"));
    Orvo::OrvoEngine::resetForTests();
}

TEST_F(StreetObjektTest, ControlPointsThatAreNotFiniteAreLeftOutWithALogLine) {
    Orvo::test::LogCapture log;
    // 1e400 fits neither a float nor a double. A bad X or Z drops the whole control point, while a
    // bad key in DEFAULT or PARAM_GROUP drops that key alone.
    StreetObjekt& s = spline(L"",
                             L"<DEFAULT SCALE=\"1e400\"/><CONTROLLPOINT X=\"0\" Z=\"0\"/>"
                             L"<CONTROLLPOINT X=\"1e400\" Z=\"0\"/><CONTROLLPOINT X=\"10\" Z=\"0\"/>"
                             L"<CONTROLLPOINT X=\"15\" Z=\"-1e400\"/><CONTROLLPOINT X=\"20\" Z=\"0\"/>"
                             L"<PARAM_GROUP CONTROL_POINTS=\"1\" Y=\"1e999\" SCALE=\"3\"/>");
    const auto& points = s.getSpline().controlPoints;
    ASSERT_EQ(points.size(), 5u) << "three points and two phantom ends";
    // The group's number 1 counts the points that were kept, 0, 10 and 20, so it means x = 10. In
    // the file, number 1 is a refused point.
    const float xs[3] = {0, 10, 20};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(points[k + 1].position, Vector3(xs[k], 0, 0)) << k;
        EXPECT_FLOAT_EQ(points[k + 1].scale, k == 1 ? 3.0f : 1.0f) << "the group's finite keys still count";
    }
    EXPECT_EQ(s.getSpline().samples.size(), 20u);
    // The log, in contrast, numbers the points as they stand in the file, from 0: the refused ones
    // are 1 and 3.
    for (const wchar_t* line : {L"\"Weg\": DEFAULT SCALE=\"1e400\"", L"\"Weg\": CONTROLLPOINT 1 refused: X=\"1e400\"",
                                L"\"Weg\": CONTROLLPOINT 3 refused: Z=\"-1e400\"", L"\"Weg\": PARAM_GROUP Y=\"1e999\""})
        EXPECT_TRUE(log.contains(line)) << std::wstring(line) << "\n" << log.text();
}

TEST_F(StreetObjektTest, SamplesOfTheWholePathAreBoundedWithALogLine) {
    // Vertices are two per sample and profile point; at most 2^20.
    const std::size_t maxVertices = std::size_t(1) << 20;
    std::wstring wide;
    for (int k = 0; k < 300; ++k) wide += L"<SEGMENT X=\"" + std::to_wstring(k - 150) + L"\"/>";
    const struct {
        std::wstring profile;
        const wchar_t* points;
        std::size_t profilePoints;
    } cases[] = {
        {kFlatProfile,
         L"<CONTROLLPOINT X=\"0\" Z=\"0\"/><CONTROLLPOINT X=\"10\" Z=\"0\"/><CONTROLLPOINT X=\"20\" Z=\"0\"/>"
         L"<CONTROLLPOINT X=\"30\" Z=\"0\"/><CONTROLLPOINT X=\"40\" Z=\"0\"/>",
         2},
        {wide, L"<CONTROLLPOINT X=\"0\" Z=\"0\"/><CONTROLLPOINT X=\"40\" Z=\"0\"/>", 300},
    };
    for (const auto& c : cases) {
        Orvo::test::LogCapture log;
        // A spacing of 1e-9 asks for 10^10 samples on a span of 10 units, so the count must be
        // bounded before samples are stored.
        StreetObjekt& s = make(L"<STREET_DATA><STREET_PROFIL>" + c.profile +
                               L"</STREET_PROFIL><STREET_SPLINE DIST_INTERPOL=\"1e-9\">" + c.points +
                               L"</STREET_SPLINE></STREET_DATA>");
        s.build(0);
        s.build(1);
        const auto& samples = s.getSpline().samples;
        // 2^20 / (2 * 2) = 262144 samples for the narrow road and 2^20 / (2 * 300) = 1747 for the
        // wide one.
        const std::size_t most = maxVertices / (2 * c.profilePoints);
        EXPECT_LE(samples.size(), most) << c.profilePoints;
        EXPECT_GT(samples.size(), most - 8) << "cut to what fits, not further";
        EXPECT_EQ(s.getVertices().size(), 2 * samples.size() * c.profilePoints);
        EXPECT_TRUE(log.contains(L"\"Weg\": ")) << log.text();
        EXPECT_TRUE(log.contains(L"samples asked for, cut to " + std::to_wstring(samples.size()))) << log.text();
        // The road still runs the whole path, more coarsely.
        ASSERT_FALSE(samples.empty());
        EXPECT_NEAR(samples.front().position.x, 0.0f, 1e-3f);
        // The end itself is not sampled, so the last sample stays below 40. For the wide road the
        // step is about 40 / 1747 = 0.023, which puts it near 39.98.
        EXPECT_GT(samples.back().position.x, 39.9f);
        EXPECT_LT(samples.back().position.x, 40.0f);
    }
}

TEST_F(StreetObjektTest, SweepGivesStripsPerEdgeAndURuns) {
    StreetObjekt& s = road(
        L"<SEGMENT X=\"-3\" U_TILING=\"0.5\"/><SEGMENT X=\"0\" U_TILING=\"0.5\" USE_LAST_TEX_U=\"1\"/>"
        L"<SEGMENT X=\"3\" U_TILING=\"0.5\" USE_LAST_TEX_U=\"1\"/>",
        kAlongX);
    // S samples, P profile points. With the closing edge there are as many edges as points, and an
    // edge has its own two vertices per sample: 2 * 20 * 3 = 120.
    const std::size_t S = 20, P = 3;
    const auto& v = s.getVertices();
    const auto& idx = s.getIndices();
    ASSERT_EQ(v.size(), 2 * S * P);
    ASSERT_EQ(idx.size(), 2 * S * P);
    for (std::size_t i = 0; i < S; ++i) {
        // Start and end u of the three edges. U_TILING adds 0.5 per edge, and USE_LAST_TEX_U
        // starts an edge where the one before ended, so the run goes on to 1.5 instead of
        // beginning again at 0.
        const float u[6] = {0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 1.5f};
        for (std::size_t k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(v[6 * i + k].u, u[k]) << i << " " << k;
        // The road runs along +x: across it is -z, the profile's x.
        EXPECT_NEAR(v[6 * i].position.z, 3.0f, 1e-4f);
        EXPECT_NEAR(v[6 * i + 1].position.z, 0.0f, 1e-4f);
        EXPECT_NEAR(v[6 * i + 5].position.z, 3.0f, 1e-4f) << "the closing edge runs back to the first point";
        // Symmetric: v = distance / edge length * u tiling.
        EXPECT_NEAR(v[6 * i].v, float(i) / 3.0f * 0.5f, 1e-4f);
        // Indices lie edge by edge, 2 * S for one strip, while vertices lie sample by sample. For
        // edge 1 at sample 2 the vertex pair begins at 2 * (2 * 3 + 1) = 14, so idx[44] is 15 and
        // idx[45] is 14: the edge's end comes first.
        for (std::size_t g = 0; g < P; ++g) {
            EXPECT_EQ(idx[2 * (g * S + i)], 2 * (i * P + g) + 1);
            EXPECT_EQ(idx[2 * (g * S + i) + 1], 2 * (i * P + g));
        }
    }
}

TEST_F(StreetObjektTest, NormalsAndTangentsOfAFlatStraightRoad) {
    StreetObjekt& s = road(kFlatProfile, kAlongX);
    const auto& v = s.getVertices();
    ASSERT_EQ(v.size(), 2u * 20u * 2u);
    for (std::size_t i = 0; i < 20; ++i) {
        // The top edge faces up, the closing edge below it faces down.
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(v[4 * i + k].normal.y, 1.0f, 1e-5f) << i;
            EXPECT_NEAR(v[4 * i + 2 + k].normal.y, -1.0f, 1e-5f) << i;
        }
        if (i + 1 < 20) {
            // u runs across the road (-z), v along it (+x).
            EXPECT_NEAR(v[4 * i].tangent.z, -1.0f, 1e-4f) << i;
            EXPECT_NEAR(v[4 * i].binormal.x, 1.0f, 1e-4f) << i;
        }
    }
}

// Every bit of a long winding street's vertices and indices, against the
// digest of the sweep as it was first written: a faster sweep must give the
// same mesh.
TEST_F(StreetObjektTest, ALongWindingStreetKeepsEveryBitOfItsMesh) {
    std::wstring points = L"<DEFAULT>\"|CATMULL|\"</DEFAULT>";
    for (int i = 0; i < 400; ++i)
        points += L"<CONTROLLPOINT X=\"" + std::to_wstring(i * 7) + L"\" Y=\"" + std::to_wstring(i % 5) + L"\" Z=\"" +
                  std::to_wstring((i % 9) * 4) + L"\" SCALE=\"" + std::to_wstring(1 + i % 3) + L"\"/>";
    StreetObjekt& s = road(
        L"<SEGMENT X=\"-3\" U_TILING=\"0.5\" SMOOTH_SEG=\"0\"/><SEGMENT X=\"0\" Y=\"0.2\" USE_LAST_TEX_U=\"1\"/>"
        L"<SEGMENT X=\"3\" SYMETRIC=\"0\" V_TILING=\"0.25\"/><SEGMENT X=\"1\" Y=\"-1\" SCALE_TEX_U_LENGTH=\"1\"/>",
        points);
    const auto& v = s.getVertices();
    const auto& idx = s.getIndices();
    ASSERT_EQ(v.size(), 2u * 4u * s.getSpline().samples.size());
    ASSERT_EQ(idx.size(), v.size());
    // A 64-bit FNV-1a digest: xor a byte in, then multiply. The lambda changes digest by
    // reference, so the indices go on from where the vertices ended, and the order of the two
    // calls is part of the result.
    uint64_t digest = 14695981039346656037ull;
    auto mix = [&digest](const void* data, std::size_t size) {
        for (std::size_t k = 0; k < size; ++k)
            digest = (digest ^ static_cast<const unsigned char*>(data)[k]) * 1099511628211ull;
    };
    // Hashes the vertex structs as raw bytes. A moved or resized member changes the digest even
    // when the mesh is the same, and so does the last bit of a float.
    mix(v.data(), v.size() * sizeof(v[0]));
    mix(idx.data(), idx.size() * sizeof(idx[0]));
    // 34616 / 8 = 4327 samples. The count and the two positions tell a change of the sampling from
    // one in the last bits, which the digest alone cannot.
    EXPECT_EQ(v.size(), 34616u);
    EXPECT_FLOAT_EQ(v.front().position.x, -1.4884167f);
    EXPECT_FLOAT_EQ(v.back().position.x, 2790.2644f);
    EXPECT_EQ(digest, 14230281665015937130ull);
}

TEST_F(StreetObjektTest, BlocksAndTheCameraBounds) {
    StreetObjekt& one = road(kFlatProfile, kAlongX, L"ANZ_SEGMENTE=\"1\"");
    ASSERT_EQ(one.getBlocks().size(), 1u);
    EXPECT_EQ(one.getBlocks()[0].sampleCount, 20u);
    for (const auto& vertex : one.getVertices()) EXPECT_TRUE(one.getBlocks()[0].box.containsPoint(vertex.position));

    // This call releases the street behind one. Four blocks share 20 samples, so a block covers
    // about 5 units of x.
    StreetObjekt& s = road(kFlatProfile, kAlongX, L"ANZ_SEGMENTE=\"4\"");
    ASSERT_EQ(s.getBlocks().size(), 4u);
    Orvo::LookAtCamera camera(L"Blick");
    camera.setNearFar(1.0, 1000.0);
    camera.setUp({0, 1, 0});
    camera.setEyePosition({2.0f, 5.0f, -30.0f});
    camera.setLookAt({2.0f, 5.0f, 0.0f});
    camera.setFov(20.0);
    // The view is narrow and centred on x = 2. A box that ends before x = 15 shows that the last
    // of the four blocks, which starts there, was not taken in.
    const Orvo::AABB seen = s.getBoundingBox(camera);
    EXPECT_EQ(seen.min.z, -30.0f) << "starts at the eye";
    EXPECT_LT(seen.max.x, 15.0f) << "far blocks left out";
    camera.setLookAt({2.0f, 5.0f, -60.0f});
    // The road now lies behind the camera. No block is seen, and the box shrinks to a single
    // point.
    const Orvo::AABB away = s.getBoundingBox(camera);
    EXPECT_EQ(away.min, away.max);
    s.calcCameraParams(camera, nullptr);
    // The camera still looks away: being in range does not depend on the road being in view.
    EXPECT_TRUE(s.isInRange());
}

}  // namespace
