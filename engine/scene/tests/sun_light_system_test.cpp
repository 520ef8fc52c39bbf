// The time of day: phases and blend factors at given clock times, the light
// values they give, the console commands that set the time and the length
// of the day, the cube maps held by name, the cloud layers handed to their
// sky objects and the references the layers and skies hold.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/sun_light_system.h"
#include "engine/scene/sun_objekt.h"
#include "engine/scene/tests/listed_cube.h"
#include "testing/console_test_helpers.h"
#include "testing/engine_test_support.h"
#include "testing/log_capture.h"

namespace {

using consoletest::run;
using Orvo::SunLightSystem;
using platform::math::Vector3;
using platform::math::Vector4;
using scenetest::listedCube;
using scenetest::parsedNode;

void expectNear(const Vector4& a, const Vector4& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
    EXPECT_NEAR(a.w, b.w, 1e-5f);
}

TEST(SunLightSystem, ClockTimesFallIntoPhasesWithTheirBlendFactors) {
    struct Case {
        int h, m, s;
        double fraction;
        int phase, next;
        double linear, shaped;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0, SunLightSystem::NACHT, SunLightSystem::MORGEN, 0.0, 0.0},
        // The boundary belongs to the earlier phase, at its end.
        {6, 0, 0, 0.25, SunLightSystem::NACHT, SunLightSystem::MORGEN, 1.0, 1.0},
        {7, 30, 0, 0.3125, SunLightSystem::MORGEN, SunLightSystem::MITTAG, 0.25, 1.0 - std::pow(0.75, 4)},
        {15, 0, 0, 0.625, SunLightSystem::MITTAG, SunLightSystem::ABEND, 0.5, std::pow(0.5, 4)},
        {18, 0, 0, 0.75, SunLightSystem::MITTAG, SunLightSystem::ABEND, 1.0, 1.0},
        // Past the last start no range fits: evening, blending into the night after midnight.
        {21, 0, 0, 0.875, SunLightSystem::ABEND, SunLightSystem::NACHT, 0.5, 1.0 - std::pow(0.5, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.h << ":" << c.m << ":" << c.s);
        SunLightSystem sun;
        sun.setTime(c.h, c.m, c.s);
        EXPECT_DOUBLE_EQ(sun.getDayFraction(), c.fraction);
        EXPECT_DOUBLE_EQ(sun.getTime(), c.fraction * 60.0);
        EXPECT_EQ(sun.getPhase(), c.phase);
        EXPECT_EQ(sun.getNextPhase(), c.next);
        EXPECT_NEAR(sun.getLinearFactor(), c.linear, 1e-12);
        EXPECT_NEAR(sun.getShapedFactor(), c.shaped, 1e-12);
    }
}

TEST(SunLightSystem, LightBlendsFromThePhaseTowardsTheNext) {
    SunLightSystem sun;
    int changes = 0;
    struct Counter : sigslot::has_slots<sigslot::single_threaded> {
        int* count;
        void changed() { ++*count; }
    } counter;
    counter.count = &changes;
    sun.lightChanged.connect(&counter, &Counter::changed);

    // At the start of the day: the night's values.
    sun.setTime(0, 0, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sun.getLightDir(), (Vector3{0, -1, 0}));
    expectNear(sun.getLightDiffuse(), {0, 0, 0, 1});
    expectNear(sun.getLightAmbient(), {0, 0, 0, 1});
    // 06:00 ends the night with the morning's values; the direction is normalised.
    sun.setTime(6, 0, 0);
    const float r = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(sun.getLightDir().x, -r, 1e-6f);
    EXPECT_NEAR(sun.getLightDir().y, 0.0f, 1e-6f);
    EXPECT_NEAR(sun.getLightDir().z, -r, 1e-6f);
    expectNear(sun.getLightDiffuse(), {1, 213 / 255.0f, 112 / 255.0f, 1});
    expectNear(sun.getLightAmbient(), {0.4f, 0.4f, 0.4f, 1});
    // 07:30: the direction moves linearly, the colours by the shaped factor.
    sun.setTime(7, 30, 0);
    Vector3 dir = Vector3{-1, 0, -1} + (Vector3{0, 1, 0} - Vector3{-1, 0, -1}) * 0.25f;
    dir = dir / std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    EXPECT_NEAR(sun.getLightDir().x, dir.x, 1e-6f);
    EXPECT_NEAR(sun.getLightDir().y, dir.y, 1e-6f);
    float u = float(1.0 - std::pow(0.75, 4));
    expectNear(sun.getLightDiffuse(), {1, (213 + (242 - 213) * u) / 255.0f, (112 + (199 - 112) * u) / 255.0f, 1});
    EXPECT_EQ(changes, 3);

    // Callers' own tables blend the same way.
    std::array<float, 4> table{0.0f, 10.0f, 20.0f, 30.0f};
    EXPECT_NEAR(sun.lerpPhaseValue(table, true), 12.5f, 1e-5f);
    EXPECT_NEAR(sun.lerpPhaseValue(table, false), 10.0f + 10.0f * u, 1e-5f);
    std::array<Vector4, 4> vectors{Vector4{0, 0, 0, 0}, Vector4{1, 2, 3, 4}, Vector4{5, 6, 7, 8}, Vector4{}};
    expectNear(sun.lerpPhaseVector(vectors, true), {2, 3, 4, 5});

    // Phase values are the system's own: a changed start moves the phases.
    sun.phaseValues(SunLightSystem::MITTAG).start = 0.3;
    sun.update();
    EXPECT_EQ(sun.getPhase(), SunLightSystem::MITTAG);
}

TEST(SunLightSystem, ConsoleSetsTimeAndDayDurationAndAnswers) {
    SunLightSystem sun;
    // Each field wraps on its own: 25 h is 1, -1 min is 59, 70 s is 10.
    EXPECT_EQ(run(L"SUN_SetTime 25 -1 70"), L"Tageszeit geändert auf:25:-1:70");
    EXPECT_DOUBLE_EQ(sun.getTime(), 60.0 * (1 * 3600 + 59 * 60 + 10) / 86400.0);
    EXPECT_EQ(run(L"sun_settime 14 5 0"), L"Tageszeit geändert auf:14:5:0");
    double fraction = sun.getDayFraction();
    EXPECT_DOUBLE_EQ(fraction, (14 * 3600 + 5 * 60) / 86400.0);

    // A longer day keeps the fraction and stretches the time.
    double time = sun.getTime();
    EXPECT_EQ(run(L"SUN_SetDayDuration 120"), L"Tagesdauer geändert auf:120 sek");
    EXPECT_DOUBLE_EQ(sun.getDayDuration(), 120.0);
    EXPECT_DOUBLE_EQ(sun.getTime(), time * 2.0);
    EXPECT_DOUBLE_EQ(sun.getDayFraction(), fraction);
    EXPECT_EQ(run(L"SUN_SetDayDuration 0.5"), L"Tagesdauer geändert auf:0.5 sek");

    // A day of no length: the clock sets the fraction directly.
    run(L"SUN_SetDayDuration 0");
    EXPECT_DOUBLE_EQ(sun.getTime(), 0.0);
    sun.setTime(18, 0, 0);
    EXPECT_DOUBLE_EQ(sun.getDayFraction(), 0.75);
    EXPECT_EQ(sun.getPhase(), SunLightSystem::MITTAG);
    // Back to a day of length: the time starts from nothing again.
    run(L"SUN_SetDayDuration 60");
    EXPECT_DOUBLE_EQ(sun.getTime(), 0.0);
}

TEST(SunLightSystem, ConfigurationSetsPhasesDayAndClock) {
    SunLightSystem sun;
    Orvo::XMLNode node(L"SUN");
    node.addAttribute(L"TAGES_DAUER", 120.0);
    Orvo::XMLNode& noon = node.addChild(L"MITTAG");
    noon.addAttribute(L"TAG_PARAM", 0.4);
    noon.addAttribute(L"INTENSITY", 2.0f);
    noon.addAttribute(L"EXP_COLOR_LERP", 1.0);
    Orvo::XMLNode& colours = noon.addChild(L"COLORS");
    colours.addAttribute(L"DIFFUSE", std::wstring(L"0x80FF0000"));
    colours.addAttribute(L"AMBIENT", std::wstring(L"0xFF000033"));
    Orvo::XMLNode& dir = noon.addChild(L"LIGHTDIR");
    dir.addAttribute(L"X", 0.0f);
    dir.addAttribute(L"Y", -2.0f);
    dir.addAttribute(L"Z", 0.0f);
    noon.addChild(L"USERPARAMS").addAttribute(L"W", 5.0f);

    // Without a clock the current light stays as it was.
    sun.readConfig(node);
    EXPECT_DOUBLE_EQ(sun.getDayDuration(), 120.0);
    EXPECT_EQ(sun.getLightDir(), (Vector3{0, -1, 0}));
    const SunLightSystem::PhaseValues& p = sun.phaseValues(SunLightSystem::MITTAG);
    EXPECT_DOUBLE_EQ(p.start, 0.4);
    expectNear(p.diffuse, {1, 0, 0, 128 / 255.0f});
    expectNear(p.ambient, {0, 0, 0.2f, 1});
    EXPECT_EQ(p.lightDir, (Vector3{0, -2, 0}));
    expectNear(p.userParams, {0, 0, 0, 5});
    // Other phases keep their defaults.
    EXPECT_DOUBLE_EQ(sun.phaseValues(SunLightSystem::ABEND).start, 0.75);

    Orvo::XMLNode& clock = node.addChild(L"UHRZEIT");
    clock.addAttribute(L"STUNDE", int32_t(12));
    sun.readConfig(node);
    EXPECT_DOUBLE_EQ(sun.getTime(), 60.0);
    EXPECT_EQ(sun.getPhase(), SunLightSystem::MITTAG);
    EXPECT_NEAR(sun.getLinearFactor(), 0.1 / 0.35, 1e-9);
    EXPECT_NEAR(sun.getIntensity(), 2.0f + (1.0f - 2.0f) * float(0.1 / 0.35), 1e-5f);
    // From (0, -2, 0) towards the evening's (1, 0, 1), normalised.
    const float t = float(0.1 / 0.35);
    const Vector3 blended{t, -2.0f + 2.0f * t, t};
    const float length = std::sqrt(blended.x * blended.x + blended.y * blended.y + blended.z * blended.z);
    EXPECT_NEAR(sun.getLightDir().y, blended.y / length, 1e-5f);
}

TEST(SunLightSystem, MapsHoldOneReferenceEachByTheirCubeTextureNames) {
    Orvo::TextureCube* day = listedCube(L"Tag");
    Orvo::TextureCube* night = listedCube(L"Nacht");
    {
        SunLightSystem sun;
        EXPECT_EQ(sun.getSkyMap(), nullptr);
        sun.readConfig(parsedNode(L"<SUN SKY_MAP=\"Tag\" BACKGROUND_MAP=\"Tag\" ENVIRONMENT_MAP=\"Tag\"/>"));
        EXPECT_EQ(sun.getSkyMap(), day);
        EXPECT_EQ(sun.getBackgroundMap(), day);
        EXPECT_EQ(sun.getEnvironmentMap(), day);
        EXPECT_EQ(day->getRefCount(), 4);

        // A new name releases the map it replaces; absent keys keep theirs.
        sun.readConfig(parsedNode(L"<SUN SKY_MAP=\"Nacht\"/>"));
        EXPECT_EQ(sun.getSkyMap(), night);
        EXPECT_EQ(night->getRefCount(), 2);
        EXPECT_EQ(day->getRefCount(), 3);

        // A name without a cube texture leaves the map empty and says so.
        Orvo::test::LogCapture log;
        sun.readConfig(parsedNode(L"<SUN BACKGROUND_MAP=\"Fehlt\" ENVIRONMENT_MAP=\"\"/>"));
        EXPECT_EQ(sun.getBackgroundMap(), nullptr);
        EXPECT_EQ(sun.getEnvironmentMap(), nullptr);
        EXPECT_EQ(day->getRefCount(), 1);
        EXPECT_NE(log.text().find(L"Fehlt"), std::wstring::npos);
        EXPECT_EQ(sun.getSkyMap(), night);
    }
    // Gone with the system: only the manager's references are left.
    EXPECT_EQ(day->getRefCount(), 1);
    EXPECT_EQ(night->getRefCount(), 1);
    Orvo::TextureManager::resetForTests();
}

class SunCloudTest : public enginetest::EngineTest {};

TEST_F(SunCloudTest, CloudLayersBlendByPhaseIntoTheirSkyObject) {
    // Morning red, noon blue: at 07:30 the morning is a quarter through,
    // shaped u = 1 - 0.75^4 of the way to noon. The other phases keep the
    // sky's own defaults.
    auto sun = std::make_unique<SunLightSystem>();
    sun->readConfig(
        parsedNode(L"<SUN><CLOUD_PARAM><MORGEN COLOR=\"0xFFFF0000\" SPEED=\"0.5\" DENSITY=\"2 0.25\"/>"
                   L"<MITTAG COLOR=\"0x800000FF\" SPEED=\"1.5\" DENSITY=\"4 0.75\"/></CLOUD_PARAM>"
                   L"<CLOUD_PARAM/><UHRZEIT STUNDE=\"7\" MINUTE=\"30\"/></SUN>"));
    ASSERT_EQ(sun->getCloudEntries().size(), 2u);
    Orvo::XMLNode skyNode = parsedNode(L"<OBJEKT NAME=\"Himmel\"><SUN_DATA IS_CLOUD=\"1\"/></OBJEKT>");
    auto* sky = new Orvo::SunObjekt(skyNode, nullptr);
    EXPECT_FALSE(sun->linkCloudObject(2, sky));
    EXPECT_EQ(sky->getRefCount(), 1);
    ASSERT_TRUE(sun->linkCloudObject(0, sky));
    EXPECT_EQ(sky->getRefCount(), 2);

    const float u = 1.0f - std::pow(0.75f, 4.0f);
    auto expectClouds = [&](float red, float green, float blue, float alpha, float speed, float density, float offset) {
        EXPECT_NEAR(sky->cloudColour[0], red, 1e-5f);
        EXPECT_NEAR(sky->cloudColour[1], green, 1e-5f);
        EXPECT_NEAR(sky->cloudColour[2], blue, 1e-5f);
        EXPECT_NEAR(sky->cloudColour[3], alpha, 1e-5f);
        EXPECT_NEAR(sky->cloudSpeed, speed, 1e-5f);
        EXPECT_NEAR(sky->cloudDensityOffset[0], density, 1e-5f);
        EXPECT_NEAR(sky->cloudDensityOffset[1], offset, 1e-5f);
    };
    // Linked, the sky shows the current blend at once.
    expectClouds(1.0f - u, 0.0f, u, 1.0f + (128.0f / 255.0f - 1.0f) * u, 0.5f + u, 2.0f + 2.0f * u, 0.25f + 0.5f * u);

    // Every update hands it on: at 15:00 noon is half through towards the
    // evening's defaults (white, speed 0.1, density 1 0), shaped 0.5^4.
    sun->setTime(15, 0, 0);
    const float w = std::pow(0.5f, 4.0f);
    expectClouds(w, w, 1.0f, 128.0f / 255.0f + (1.0f - 128.0f / 255.0f) * w, 1.5f + (0.1f - 1.5f) * w,
                 4.0f + (1.0f - 4.0f) * w, 0.75f - 0.75f * w);

    // The system holds its sky until it goes.
    sun.reset();
    EXPECT_EQ(sky->getRefCount(), 1);
    sky->release();
}

// Each cloud layer holds one reference on its sky object: another sky or
// none gives the old one back, linking the same sky again keeps one, and
// layers added later (the list grows) leave the counts where they were.
TEST_F(SunCloudTest, CloudLayersHoldOneReferenceOnTheirSkyObject) {
    auto sun = std::make_unique<SunLightSystem>();
    sun->readConfig(parsedNode(L"<SUN><CLOUD_PARAM/><CLOUD_PARAM/></SUN>"));
    Orvo::XMLNode skyNode = parsedNode(L"<OBJEKT><SUN_DATA IS_CLOUD=\"1\"/></OBJEKT>");
    auto* first = new Orvo::SunObjekt(skyNode, nullptr);
    auto* second = new Orvo::SunObjekt(skyNode, nullptr);
    ASSERT_TRUE(sun->linkCloudObject(0, first));
    ASSERT_TRUE(sun->linkCloudObject(0, first));
    EXPECT_EQ(first->getRefCount(), 2);
    ASSERT_TRUE(sun->linkCloudObject(0, second));
    ASSERT_TRUE(sun->linkCloudObject(1, first));
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(second->getRefCount(), 2);
    sun->readConfig(parsedNode(L"<SUN><CLOUD_PARAM/><CLOUD_PARAM/><CLOUD_PARAM/><CLOUD_PARAM/></SUN>"));
    ASSERT_EQ(sun->getCloudEntries().size(), 6u);
    EXPECT_EQ(sun->getCloudEntries()[0].sky.get(), second);
    EXPECT_EQ(sun->getCloudEntries()[1].sky.get(), first);
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(second->getRefCount(), 2);
    ASSERT_TRUE(sun->linkCloudObject(1, nullptr));
    EXPECT_EQ(first->getRefCount(), 1);
    sun.reset();
    EXPECT_EQ(second->getRefCount(), 1);
    first->release();
    second->release();
}

// A sky holds one reference on the cloud texture it names, and so does
// each copy; every one is given back when its sky goes.
TEST_F(SunCloudTest, SkyObjectsHoldOneReferenceOnTheirCloudTexture) {
    Orvo::TextureCube* clouds = listedCube(L"Wolken");
    Orvo::XMLNode skyNode = parsedNode(L"<OBJEKT><SUN_DATA IS_CLOUD=\"1\" CLOUD_TEXTURE=\"Wolken\"/></OBJEKT>");
    auto* sky = new Orvo::SunObjekt(skyNode, nullptr);
    EXPECT_EQ(sky->getCloudTexture(), clouds);
    EXPECT_EQ(clouds->getRefCount(), 2);
    Orvo::BaseObjekt* copy = sky->clone();
    EXPECT_EQ(static_cast<Orvo::SunObjekt*>(copy)->getCloudTexture(), clouds);
    EXPECT_EQ(clouds->getRefCount(), 3);
    sky->release();
    EXPECT_EQ(clouds->getRefCount(), 2);
    copy->release();
    EXPECT_EQ(clouds->getRefCount(), 1);
    Orvo::TextureManager::resetForTests();
}

}  // namespace
