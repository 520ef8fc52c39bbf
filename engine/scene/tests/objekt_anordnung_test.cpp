// Object arrangements with a fixed srand: sources picked by their weights,
// OBJEKT_OVERRIDE, copies named by their ids, positions on a terrain with
// MIN_Y, random boxes, copies spaced along a named spline, parameter
// placement (also one that never accepts) and copies at the trees of a tree
// field.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/spline.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/baum_objekt.h"
#include "engine/scene/height_map.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_splines.h"
#include "engine/scene/tests/ramp_terrain.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/math/quaternion.h"
#include "platform/os/crt_random.h"
#include "testing/log_capture.h"

namespace {

using Orvo::BaseObjekt;
using Orvo::XMLNode;
using platform::math::Vector2;
using platform::math::Vector3;

class Stone : public BaseObjekt {
public:
    Stone(const std::wstring& name, float scale) : BaseObjekt(name) { setScale({scale, scale, scale}); }
    Stone(const Stone& other) : BaseObjekt(other) {}
    BaseObjekt* clone() const override { return new Stone(*this); }
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
};

using Ramp = scenetest::RampTerrain;

class ObjektAnordnungTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.add(new Stone(L"Kiesel", 1.0f), true);
        manager.add(new Stone(L"Fels", 2.0f), true);
        manager.add(new Ramp(), true);
    }
    void TearDown() override {
        manager.clear();
        Orvo::TextureManager::resetForTests();
    }
    std::vector<BaseObjekt*> arrange(const std::wstring& text) {
        XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, L"<OBJEKT_ANORDNUNG>" + text + L"</OBJEKT_ANORDNUNG>"));
        return manager.loadObjektAnordnung(node);
    }

    Orvo::ObjektManager manager;
};

const wchar_t* kTwoSources =
    L"<SRC_OBJECT NAME=\"Kiesel\" PROP=\"1\"/><SRC_OBJECT NAME=\"Nichts\" PROP=\"50\"/>"
    L"<SRC_OBJECT NAME=\"Fels\" PROP=\"3\"/>";

TEST_F(ObjektAnordnungTest, SourcesArePickedByCumulativeWeightAndCopiesNamedByTheirIds) {
    std::wstring instances;
    for (int k = 0; k < 40; ++k) instances += L"<INSTANZ/>";
    platform::os::crtSrand(11);
    std::vector<std::wstring> expected;
    for (int k = 0; k < 40; ++k) expected.push_back(platform::os::crtRand() / 32767.0 <= 0.25 ? L"Kiesel" : L"Fels");
    platform::os::crtSrand(11);
    const std::vector<BaseObjekt*> made =
        arrange(std::wstring(kTwoSources) + L"<INSTANZEN>" + instances + L"</INSTANZEN>");
    ASSERT_EQ(made.size(), 40u);
    std::set<std::wstring> names;
    for (std::size_t k = 0; k < made.size(); ++k) {
        EXPECT_EQ(made[k]->getName(), expected[k] + L"_INSTANZ_" + std::to_wstring(made[k]->getID()));
        EXPECT_EQ(manager.get(made[k]->getName()), made[k]);
        names.insert(made[k]->getName());
    }
    EXPECT_EQ(names.size(), 40u);
    // No registered source: nothing is made.
    EXPECT_TRUE(arrange(L"<SRC_OBJECT NAME=\"Nichts\"/><INSTANZEN><INSTANZ/></INSTANZEN>").empty());
}

TEST_F(ObjektAnordnungTest, InstancesOverrideTheSourceAndStandOnTheTerrainAboveMinY) {
    const std::vector<BaseObjekt*> made =
        arrange(std::wstring(kTwoSources) +
                L"<INSTANZEN HEIGHTMAP=\"Rampe\" MIN_Y=\"5\">"
                L"<INSTANZ OBJEKT_OVERRIDE=\"7\"><POSITION X=\"80\" Y=\"1\" Z=\"3\"/><SCALE Y=\"4\"/></INSTANZ>"
                L"<INSTANZ OBJEKT_OVERRIDE=\"-2\"><POSITION X=\"10\" Y=\"1\"/></INSTANZ>"
                L"<INSTANZ OBJEKT_OVERRIDE=\"1\" MULTIPLY_SCALES=\"1\"><POSITION_PARAM X=\"0.9\" Y=\"0.5\"/>"
                L"<SCALE X=\"3\"/><ROTATION YAW=\"90\"/></INSTANZ></INSTANZEN>");
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->getName().rfind(L"Fels_", 0), 0u) << "clamped to the last source";
    EXPECT_EQ(made[1]->getName().rfind(L"Kiesel_", 0), 0u) << "clamped to the first";
    // A height above the ground: 1 + 80 / 10.
    EXPECT_EQ(*made[0]->getPosition(), Vector3(80.0f, 9.0f, 3.0f));
    EXPECT_EQ(*made[0]->getScale(), Vector3(2.0f, 4.0f, 2.0f));
    // 1 + 1 is below MIN_Y.
    EXPECT_EQ(*made[1]->getPosition(), Vector3(10.0f, 5.0f, 0.0f));
    EXPECT_EQ(*made[2]->getPosition(), Vector3(90.0f, 9.0f, 50.0f));
    EXPECT_EQ(*made[2]->getScale(), Vector3(6.0f, 2.0f, 2.0f));
}

TEST_F(ObjektAnordnungTest, RandomCopiesStayInTheirBoxes) {
    platform::os::crtSrand(4);
    const std::vector<BaseObjekt*> made = arrange(
        L"<SRC_OBJECT NAME=\"Kiesel\"/><RANDOM ANZAHL=\"25\"><MINPOS X=\"-5\" Y=\"0\" Z=\"10\"/>"
        L"<MAXPOS X=\"5\" Y=\"2\" Z=\"20\"/><MINSCALE X=\"1\" Y=\"1\" Z=\"1\"/><MAXSCALE X=\"3\" Y=\"3\" Z=\"3\"/>"
        L"</RANDOM>");
    ASSERT_EQ(made.size(), 25u);
    for (BaseObjekt* clone : made) {
        const Vector3 p = *clone->getPosition(), s = *clone->getScale();
        EXPECT_TRUE(p.x >= -5 && p.x <= 5 && p.y >= 0 && p.y <= 2 && p.z >= 10 && p.z <= 20);
        EXPECT_TRUE(s.x >= 1 && s.x <= 3);
        EXPECT_EQ(s.x, s.y) << "symmetric scale";
        EXPECT_EQ(s.x, s.z);
    }
}

// The paths of the spline tests, registered as a scene file brings them:
// "Allee" runs straight along x from 0 to 100, "Feldweg" lies in the
// terrain's parameters (u 0.1 .. 0.9 at v 0.5).
class ObjektAnordnungSplineTest : public ObjektAnordnungTest {
protected:
    void SetUp() override {
        ObjektAnordnungTest::SetUp();
        Orvo::OrvoEngine::resetForTests();
        // The engine holds the spline manager.
        Orvo::OrvoEngine::getInstance();
        XMLNode scene;
        ASSERT_TRUE(Orvo::loadConfigText(
            scene,
            L"<SCENE><SPLINE NAME=\"Allee\"><CONTROLPOINT><POSITION X=\"0\"/></CONTROLPOINT>"
            L"<CONTROLPOINT><POSITION X=\"100\"/></CONTROLPOINT></SPLINE>"
            L"<SPLINE NAME=\"Feldweg\"><CONTROLPOINT><POSITION X=\"0.1\" Z=\"0.5\"/></CONTROLPOINT>"
            L"<CONTROLPOINT><POSITION X=\"0.9\" Z=\"0.5\"/></CONTROLPOINT></SPLINE></SCENE>"));
        ASSERT_EQ(Orvo::registerSceneSplines(scene), 2);
    }
    void TearDown() override {
        ObjektAnordnungTest::TearDown();
        Orvo::OrvoEngine::resetForTests();
    }
    std::vector<float> xs(const std::vector<BaseObjekt*>& made) {
        std::vector<float> result;
        for (BaseObjekt* clone : made) result.push_back(clone->getPosition()->x);
        return result;
    }
};

TEST_F(ObjektAnordnungSplineTest, CopiesAreSpacedAlongTheSplineAndStopAtItsEnd) {
    platform::os::crtSrand(3);
    struct Case {
        const wchar_t* mode;
        std::vector<float> xs;
        float tolerance = 1e-3f;
    };
    const Case cases[] = {
        // The length over the count, one step each.
        {L"ANZAHL=\"5\" USE_EXACT_DISTANCE=\"0\"", {0, 20, 40, 60, 80}},
        // Steps of a fiftieth until a spacing away: the same places, give or
        // take a step.
        {L"ANZAHL=\"5\"", {0, 20, 40, 60, 80}, 1.25f},
        // MAX_DIST below MIN_DIST: MIN_DIST, and the run ends at the length.
        {L"ANZAHL=\"10\" MIN_DIST=\"30\" MAX_DIST=\"5\" USE_EXACT_DISTANCE=\"0\"", {0, 30, 60, 90}},
        // A start beyond the length wraps around.
        {L"ANZAHL=\"4\" START_POS=\"130\" USE_EXACT_DISTANCE=\"0\"", {30, 55, 80, 5}},
        // START_PARAM 0.5 is half way along the two points.
        {L"ANZAHL=\"2\" START_PARAM=\"0.5\" USE_EXACT_DISTANCE=\"0\"", {50, 0}},
        {L"ANZAHL=\"0\"", {}},
        {L"ANZAHL=\"3\" SPLINE_NAME=\"Unbekannt\"", {}},
    };
    for (const Case& c : cases) {
        const std::wstring mode = std::wstring(c.mode).find(L"SPLINE_NAME") == std::wstring::npos
                                      ? L"SPLINE_NAME=\"Allee\" " + std::wstring(c.mode)
                                      : std::wstring(c.mode);
        const std::vector<BaseObjekt*> made = arrange(L"<SRC_OBJECT NAME=\"Kiesel\"/><SPLINE " + mode + L"/>");
        const std::vector<float> at = xs(made);
        ASSERT_EQ(at.size(), c.xs.size()) << std::string(mode.begin(), mode.end());
        for (std::size_t k = 0; k < at.size(); ++k) {
            EXPECT_NEAR(at[k], c.xs[k], c.tolerance) << std::string(mode.begin(), mode.end()) << " copy " << k;
            EXPECT_EQ(made[k]->getName().rfind(L"Kiesel_INSTANZ_", 0), 0u);
        }
    }
}

TEST_F(ObjektAnordnungSplineTest, OffsetsScalesAndTurnsFollowThePath) {
    platform::os::crtSrand(5);
    // Along +x the normal is up and the binormal +z: NORM lifts, BINORM moves
    // aside; MIN_Y limits the height from below.
    std::vector<BaseObjekt*> made = arrange(
        L"<SRC_OBJECT NAME=\"Kiesel\"/><SPLINE SPLINE_NAME=\"Allee\" ANZAHL=\"3\" USE_EXACT_DISTANCE=\"0\">"
        L"<MIN_VERSCHIEBUNG NORM=\"2\" BINORM=\"-3\"/><MAX_VERSCHIEBUNG NORM=\"2\" BINORM=\"-3\"/>"
        L"<MINSCALE X=\"1\" Y=\"1\" Z=\"1\"/><MAXSCALE X=\"3\" Y=\"3\" Z=\"3\"/></SPLINE>"
        L"<SPLINE SPLINE_NAME=\"Allee\" ANZAHL=\"2\" MIN_Y=\"4\" ROTATE_Y=\"1\" ROTATION_Y_OFFSET=\"10\"/>");
    ASSERT_EQ(made.size(), 5u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(made[k]->getPosition()->y, 2.0f, 1e-4f);
        EXPECT_NEAR(made[k]->getPosition()->z, -3.0f, 1e-4f);
        const Vector3 scale = *made[k]->getScale();
        EXPECT_TRUE(scale.x >= 1.0f && scale.x <= 3.0f) << scale.x;
        EXPECT_EQ(scale.x, scale.z) << "symmetric";
    }
    // ROTATE_Y turns a copy by minus the binormal's angle (90 degrees for
    // +z) and the offset.
    const platform::math::Quaternion expected =
        platform::math::quaternionRotationYawPitchRoll(-100.0f * 3.14159265f / 180.0f, 0.0f, 0.0f);
    for (std::size_t k = 3; k < 5; ++k) {
        EXPECT_EQ(made[k]->getPosition()->y, 4.0f);
        const platform::math::Quaternion q = made[k]->getRotation();
        EXPECT_NEAR(std::fabs(q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w), 1.0f, 1e-5f);
    }
}

TEST_F(ObjektAnordnungSplineTest, APathInTerrainParametersIsLaidOnTheTerrain) {
    platform::os::crtSrand(9);
    // CHANGE_SPLINE maps the points onto the ramp (u 0.1 .. 0.9 is x 10 ..
    // 90); PLACE_ON_HEIGHTMAP sets each copy on the ground under it.
    const std::vector<BaseObjekt*> made = arrange(
        L"<SRC_OBJECT NAME=\"Kiesel\"/><SPLINE SPLINE_NAME=\"Feldweg\" HEIGHTMAP=\"Rampe\" ANZAHL=\"4\" "
        L"PLACE_ON_HEIGHTMAP=\"1\" USE_EXACT_DISTANCE=\"0\"><CHANGE_SPLINE/></SPLINE>"
        L"<SPLINE SPLINE_NAME=\"Feldweg\" HEIGHTMAP=\"Rampe\" ANZAHL=\"1\" START_PARAM=\"0.5\">"
        L"<CHANGE_SPLINE PARAM_S_X=\"0.5\"/></SPLINE>");
    ASSERT_EQ(made.size(), 5u);
    for (std::size_t k = 0; k < 4; ++k) {
        const Vector3 p = *made[k]->getPosition();
        EXPECT_NEAR(p.x, 10.0f + 20.0f * float(k), 1e-3f);
        EXPECT_NEAR(p.z, 50.0f, 1e-3f);
        EXPECT_NEAR(p.y, p.x / 10.0f, 1e-4f) << "on the ground";
    }
    // PARAM_S_X 0.5 doubles u: the points move to (20, 2) and (180, 18) on
    // the ramp's surface, half way between them is (100, 10).
    EXPECT_NEAR(made[4]->getPosition()->x, 100.0f, 1e-2f);
    EXPECT_NEAR(made[4]->getPosition()->y, 10.0f, 1e-3f);
    // The registered path itself is left as it was.
    EXPECT_EQ(Orvo::findSceneSpline(L"Feldweg")->getControlPoints()[1].position, Vector3(0.9f, 0.0f, 0.5f));
}

TEST_F(ObjektAnordnungSplineTest, SceneSplinesNeedANameAndTheFirstOfANameStays) {
    Orvo::test::LogCapture log;
    XMLNode scene;
    ASSERT_TRUE(Orvo::loadConfigText(scene,
                                     L"<SCENE><SPLINE><CONTROLPOINT/></SPLINE><SPLINE NAME=\"Allee\">"
                                     L"<CONTROLPOINT><POSITION X=\"7\"/></CONTROLPOINT></SPLINE></SCENE>"));
    EXPECT_EQ(Orvo::registerSceneSplines(scene), 0);
    EXPECT_TRUE(log.contains(L"without NAME"));
    EXPECT_TRUE(log.contains(L"registered already"));
    EXPECT_EQ(Orvo::findSceneSpline(L"Allee")->getControlPoints()[0].position.x, 0.0f);
    EXPECT_EQ(Orvo::findSceneSpline(L""), nullptr);
}

TEST_F(ObjektAnordnungTest, ParameterPlacementOnTheTerrainAndOneThatNeverAccepts) {
    platform::os::crtSrand(8);
    const std::vector<BaseObjekt*> made = arrange(
        L"<SRC_OBJECT NAME=\"Kiesel\"/><PARAMETER ANZAHL=\"12\" HEIGHTMAP=\"Rampe\">"
        L"<PARAMETER TYPE=\"DIST\" CENTER=\"0.5 0.5\" FALLOFF=\"0 0.2\" VALUE=\"1 0\"/></PARAMETER>");
    ASSERT_EQ(made.size(), 12u);
    for (BaseObjekt* clone : made) {
        const Vector3 p = *clone->getPosition();
        EXPECT_LT(std::hypot(p.x - 50.0f, p.z - 50.0f), 20.0f);
        EXPECT_NEAR(p.y, p.x / 10.0f, 1e-4f) << "on the terrain";
    }
    // A parameter below one half everywhere: the placing ends, said in the
    // log, instead of drawing forever.
    Orvo::test::LogCapture log;
    EXPECT_TRUE(arrange(L"<SRC_OBJECT NAME=\"Kiesel\"/><PARAMETER ANZAHL=\"3\">"
                        L"<PARAMETER TYPE=\"STATIC\" VALUE=\"0.25\"/></PARAMETER>"
                        L"<RANDOM ANZAHL=\"2\"/>")
                    .size() == 2u)
        << "the other modes still run";
    EXPECT_TRUE(log.contains(L"accepts no point"));
}

TEST_F(ObjektAnordnungSplineTest, CountsPastTheAllowanceAreCutWithALogLineAndTheRestStillRuns) {
    const std::wstring allowance = std::to_wstring(Orvo::ObjektManager::MAX_COUNTED_COPIES);
    const std::wstring parameter = L"<PARAMETER TYPE=\"STATIC\" VALUE=\"1\"/>";
    struct Case {
        std::wstring mode;
        const wchar_t* logged;
    };
    // Each count alone in an arrangement, then all of them in one: the
    // first takes the whole allowance and the later ones get none.
    const Case cases[] = {
        {L"<RANDOM ANZAHL=\"2000000000\"/>", L"RANDOM: 2000000000 copies asked for, cut to "},
        {L"<SPLINE SPLINE_NAME=\"Allee\" ANZAHL=\"2000000000\"/>", L"SPLINE: 2000000000 copies asked for, cut to "},
        {L"<PARAMETER ANZAHL=\"2000000000\">" + parameter + L"</PARAMETER>",
         L"PARAMETER: 2000000000 copies asked for, cut to "},
    };
    for (const Case& c : cases) {
        Orvo::test::LogCapture log;
        const std::vector<BaseObjekt*> made = arrange(
            L"<SRC_OBJECT NAME=\"Kiesel\"/><INSTANZEN><INSTANZ><POSITION X=\"1\" Y=\"2\" Z=\"3\"/></INSTANZ>"
            L"</INSTANZEN>" +
            c.mode);
        // Copies along a path stop at its end, where rounding may leave a
        // few of the allowance.
        const std::size_t most = 1 + std::size_t(Orvo::ObjektManager::MAX_COUNTED_COPIES);
        ASSERT_LE(made.size(), most) << c.logged;
        ASSERT_GT(made.size(), most - most / 50) << c.logged;
        EXPECT_EQ(*made[0]->getPosition(), Vector3(1.0f, 2.0f, 3.0f)) << "the explicit instance is not counted";
        EXPECT_TRUE(log.contains(c.logged + allowance)) << log.text();
        manager.clear();
        ObjektAnordnungTest::SetUp();
    }
    Orvo::test::LogCapture log;
    const std::vector<BaseObjekt*> made = arrange(L"<SRC_OBJECT NAME=\"Kiesel\"/>" + cases[0].mode +
                                                  L"<SPLINE SPLINE_NAME=\"Allee\" ANZAHL=\"3\"/>"
                                                  L"<PARAMETER ANZAHL=\"5\">" +
                                                  parameter + L"</PARAMETER>");
    EXPECT_EQ(made.size(), std::size_t(Orvo::ObjektManager::MAX_COUNTED_COPIES));
    EXPECT_TRUE(log.contains(L"SPLINE: 3 copies asked for, cut to 0")) << log.text();
    EXPECT_TRUE(log.contains(L"PARAMETER: 5 copies asked for, cut to 0")) << log.text();
    // Another arrangement has an allowance of its own.
    EXPECT_EQ(arrange(L"<SRC_OBJECT NAME=\"Kiesel\"/><RANDOM ANZAHL=\"4\"/>").size(), 4u);
}

TEST_F(ObjektAnordnungTest, CopiesStandAtTheTreesOfATreeField) {
    auto* texture = new Orvo::Texture2D();
    texture->setName(L"BAUM");
    Orvo::TextureManager::getInstance()->addTexture(texture, true);
    XMLNode node;
    ASSERT_TRUE(Orvo::loadConfigText(node,
                                     L"<OBJEKT NAME=\"Wald\" TYPE=\"TREE\"><TREE_DATA TERRAINNAME=\"Rampe\" "
                                     L"MAXANZAHL=\"9\"><BAUM_TYP TEXTUR=\"BAUM\"><MIN_SIZE X=\"2\" Y=\"2\" Z=\"2\"/>"
                                     L"<MAX_SIZE X=\"2\" Y=\"2\" Z=\"2\"/></BAUM_TYP></TREE_DATA></OBJEKT>"));
    auto* field = new Orvo::BaumObjekt(node, &manager);
    ASSERT_TRUE(manager.add(field, true));
    field->build(0);
    const std::vector<Orvo::BaumObjekt::Tree> trees = field->getAllTrees();
    ASSERT_EQ(trees.size(), 9u);

    const std::vector<BaseObjekt*> all =
        arrange(L"<SRC_OBJECT NAME=\"Fels\"/><TREE BAUMOBJEKT=\"Wald\" SCALE_FAKTOR=\"0.5\"/>");
    ASSERT_EQ(all.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(*all[k]->getPosition(), trees[k].position) << "records in order";
        EXPECT_EQ(*all[k]->getScale(), Vector3(2.0f, 2.0f, 2.0f)) << "own 2 x tree 2 x 0.5";
    }
    // Drawing without replacement never takes a tree twice.
    const std::vector<BaseObjekt*> drawn =
        arrange(L"<SRC_OBJECT NAME=\"Fels\"/><TREE BAUMOBJEKT=\"Wald\" ANZAHL=\"20\" RANDOM_INSTANCE=\"1\"/>");
    ASSERT_EQ(drawn.size(), 9u);
    std::set<std::pair<float, float>> spots;
    for (BaseObjekt* clone : drawn) spots.insert({clone->getPosition()->x, clone->getPosition()->z});
    EXPECT_EQ(spots.size(), 9u);
    // Each draw takes the k-th of the trees left, k = rand() modulo their
    // number, as taking it out of the list would.
    platform::os::crtSrand(21);
    std::vector<std::size_t> left = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<Vector3> expected;
    for (int n = 0; n < 6; ++n) {
        const std::size_t k = std::size_t(platform::os::crtRand()) % left.size();
        expected.push_back(trees[left[k]].position);
        left.erase(left.begin() + std::ptrdiff_t(k));
    }
    platform::os::crtSrand(21);
    const std::vector<BaseObjekt*> six = arrange(
        L"<SRC_OBJECT NAME=\"Fels\"/><TREE BAUMOBJEKT=\"Wald\" ANZAHL=\"6\" RANDOM_INSTANCE=\"1\" RANDOM_TREE=\"0\"/>");
    ASSERT_EQ(six.size(), 6u);
    for (std::size_t n = 0; n < 6; ++n) EXPECT_EQ(*six[n]->getPosition(), expected[n]) << n;
    EXPECT_TRUE(arrange(L"<SRC_OBJECT NAME=\"Fels\"/><TREE BAUMOBJEKT=\"Kiesel\"/>").empty());
}

}  // namespace
