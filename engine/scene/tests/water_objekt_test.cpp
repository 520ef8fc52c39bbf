// Water, ice, reflecting surfaces and the sky: their keys and defaults, the
// two clip planes through the water's surface and how they follow the
// object, copies, the per-frame update by the engine clock, and the factory
// making each by its TYPE.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <typeinfo>

#include "engine/core/config_format.h"
#include "engine/core/perf_timer.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/baum_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/sun_objekt.h"
#include "engine/scene/water_objekt.h"
#include "platform/os/clock.h"
#include "testing/engine_test_support.h"

namespace water_objekt_test {

using Orvo::BaseObjekt;
using Orvo::XMLNode;
using platform::math::Plane;
using platform::math::Vector3;

// Objects here are given back through release() rather than delete, so the deleter is a plain
// function pointer taking a BaseObjekt*. One deleter type serves every T, and a lambda without
// captures converts to it. A Ptr can't be made without naming a deleter.
template <class T>
using Ptr = std::unique_ptr<T, void (*)(BaseObjekt*)>;

// Builds a T straight from config text. The node is local to this function and is gone by the time
// a test looks at the object.
template <class T>
Ptr<T> make(const std::wstring& text) {
    XMLNode node;
    // An ASSERT macro returns without a value and so can't stand in a function that returns one.
    // After a failed parse the object is still built, from whatever the node then holds.
    EXPECT_TRUE(Orvo::loadConfigText(node, text));
    return {new T(node, nullptr), [](BaseObjekt* o) { o->release(); }};
}

// The copy gets its own Ptr and is released apart from its source. The static_cast isn't checked
// at run time, so T has to match what clone() yields.
template <class T>
Ptr<T> copyOf(const T& object) {
    return {static_cast<T*>(object.clone()), [](BaseObjekt* o) { o->release(); }};
}

// Cuts each wchar_t down to one char, which keeps ASCII text only. That is enough for the failure
// messages it is used in.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A plane holds the points with ax + by + cz + d = 0, so a level surface at height h facing up is
// (0, 1, 0, -h). The coefficients are compared one by one, so the same surface facing the other
// way, (0, -1, 0, h), does not pass. The distance d gets a tolerance ten times that of the normal.
void expectPlane(const Plane& actual, const Plane& expected, const std::string& what) {
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.c, expected.c, 1e-5f) << what;
    EXPECT_NEAR(actual.d, expected.d, 1e-4f) << what;
}

// The colour order is red, green, blue, alpha. Taking the expected colour as a reference to an
// array lets callers write it as a braced list; actual is a bare pointer and must have four floats
// behind it.
void expectColour(const float* actual, const float (&expected)[4], const std::wstring& what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f) << narrow(what);
}

class WaterObjektTest : public enginetest::EngineTest {};

// The values here are also what later tests fall back on: a key that is missing, or a list that is
// too short, leaves these numbers standing.
TEST_F(WaterObjektTest, DefaultsWithoutWaterData) {
    const auto water = make<Orvo::WaterObjekt>(L"<OBJEKT NAME=\"See\"></OBJEKT>");
    expectColour(water->waterColour, {0.6f, 0.72f, 1.0f, 1.0f}, L"water");
    expectColour(water->fogColour, {0.71f, 0.75f, 0.85f, 0.25f}, L"fog");
    EXPECT_FLOAT_EQ(water->fresnelFactor, 1.33f);
    EXPECT_FLOAT_EQ(*water->getMaxRefractDepth(), 200.0f);
    EXPECT_EQ(water->waveTiling[0], 10.0f);
    EXPECT_EQ(water->waterTiling[1], 1.0f);
    // The reflection plane is y = 0.01 facing up, the refraction plane the
    // same facing down.
    expectPlane(*water->getReflectionPlane(), {0, 1, 0, -0.01f}, "reflection");
    // All four signs are flipped against the reflection plane: the points on the plane are the
    // same, but the side it keeps is the opposite one.
    expectPlane(*water->getRefractionPlane(), {0, -1, 0, 0.01f}, "refraction");
}

// For a level surface d is minus the sum of the object's y, the larger wave height and 0.01.
// Without WATER_DATA the lift is 0.01 alone, so both wave heights start at 0 or below.
TEST_F(WaterObjektTest, PlanesLieAboveTheWavesAndFollowTheObject) {
    struct Case {
        const wchar_t* description;
        Plane reflection;
        Plane refraction;
    };
    // In the first row the larger of 0.5 and 2 gives 2 + 0.01 = 2.01, hence d = -2.01. In the
    // scaled row a lift that grew with Y = 10 would give 0.1 instead of 0.01. In the rolled row
    // the normal is (-1, 0, 0) and the plane passes through x = -0.01, so (-1)(-0.01) + d = 0 and
    // d = -0.01.
    const Case cases[] = {
        // The larger wave height + 0.01 above the surface.
        {L"<OBJEKT><WATER_DATA WAVE_HEIGHT=\"0.5 2\"></WATER_DATA></OBJEKT>", {0, 1, 0, -2.01f}, {0, -1, 0, 2.01f}},
        {L"<OBJEKT><WATER_DATA WAVE_HEIGHT=\"3\"></WATER_DATA></OBJEKT>", {0, 1, 0, -3.01f}, {0, -1, 0, 3.01f}},
        // Moved without rotation or scale: y = 5.01.
        {L"<OBJEKT><BASE_DATA><POSITION X=\"100\" Y=\"5\"></POSITION></BASE_DATA></OBJEKT>",
         {0, 1, 0, -5.01f},
         {0, -1, 0, 5.01f}},
        // Scaled up: the lift is along the normalised up axis, not scaled.
        {L"<OBJEKT><BASE_DATA><SCALE X=\"4\" Y=\"10\" Z=\"4\"></SCALE></BASE_DATA></OBJEKT>",
         {0, 1, 0, -0.01f},
         {0, -1, 0, 0.01f}},
        // Rolled a quarter turn about z: the surface stands upright and its
        // up axis points to -x.
        {L"<OBJEKT><BASE_DATA><ROTATION ROLL=\"90\"></ROTATION></BASE_DATA></OBJEKT>",
         {-1, 0, 0, -0.01f},
         {1, 0, 0, 0.01f}},
    };
    for (const Case& c : cases) {
        const auto water = make<Orvo::WaterObjekt>(c.description);
        const std::string what = narrow(c.description);
        expectPlane(*water->getReflectionPlane(), c.reflection, "reflection " + what);
        expectPlane(*water->getRefractionPlane(), c.refraction, "refraction " + what);
    }
    // Moving the object later moves the planes with it.
    const auto water = make<Orvo::WaterObjekt>(L"<OBJEKT></OBJEKT>");
    // The new height is -3 + 0.01 = -2.99, so d = 2.99. Nothing runs between the move and the
    // read, so the getter must already give the plane for the new position, without waiting for an
    // update.
    water->setPosition({0, -3, 7});
    expectPlane(*water->getReflectionPlane(), {0, 1, 0, 2.99f}, "moved");
}

// The colours start from the defaults, then take the hexadecimal key, then the float list item by
// item, so a short list changes only the leading components.
TEST_F(WaterObjektTest, ColoursHexThenFloatAndTheRestOfTheKeys) {
    struct Case {
        const wchar_t* keys;
        float water[4];
        float fog[4];
    };
    // In the second row 80 is the alpha, 128 / 255, and 33 is the blue, 51 / 255 = 0.2. In the
    // third row ff336699 gives (0.2, 0.4, 0.6, 1), and the single float 0.5 then replaces the red
    // alone. The fog list there has five numbers for four components; the leading four zeros are
    // the ones expected.
    const Case cases[] = {
        // Two float items replace red and green only.
        {L"WATER_COLOR_FLOAT=\"0.1 0.2\"", {0.1f, 0.2f, 1.0f, 1.0f}, {0.71f, 0.75f, 0.85f, 0.25f}},
        // Hexadecimal AARRGGBB, each byte / 255.
        {L"WATER_COLOR=\"80ff0033\" FOG_COLOR=\"ff000000\"",
         {1.0f, 0.0f, 0.2f, 128.0f / 255.0f},
         {0.0f, 0.0f, 0.0f, 1.0f}},
        // Both: the float list wins where it gives a number.
        {L"WATER_COLOR=\"ff336699\" WATER_COLOR_FLOAT=\"0.5\" FOG_COLOR_FLOAT=\"0 0 0 0 9\"",
         {0.5f, 0.4f, 0.6f, 1.0f},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto water =
            make<Orvo::WaterObjekt>(std::wstring(L"<OBJEKT><WATER_DATA ") + c.keys + L"></WATER_DATA></OBJEKT>");
        expectColour(water->waterColour, c.water, c.keys);
        expectColour(water->fogColour, c.fog, c.keys);
    }
    // The line break inside the raw string falls between two attributes, where XML takes it as
    // plain white space.
    const auto water = make<Orvo::WaterObjekt>(
        LR"(<OBJEKT><WATER_DATA FRESNEL_FAKTOR="2.5" MAX_REFRACT_DEPTH="40" WATER_SPEED="0.25 -0.5"
        WATER_TILING="3" WAVE_TILING="20 30"></WATER_DATA></OBJEKT>)");
    EXPECT_EQ(water->fresnelFactor, 2.5f);
    EXPECT_EQ(*water->getMaxRefractDepth(), 40.0f);
    EXPECT_EQ(water->waterSpeed[0], 0.25f);
    EXPECT_EQ(water->waterSpeed[1], -0.5f);
    EXPECT_EQ(water->waterTiling[0], 3.0f);
    // WATER_TILING gave only one number, so the second component keeps its default of 1.
    EXPECT_EQ(water->waterTiling[1], 1.0f);
    EXPECT_EQ(water->waveTiling[1], 30.0f);
}

TEST_F(WaterObjektTest, IceReadsItsOwnNodeAfterTheWater) {
    const auto ice = make<Orvo::IceObjekt>(
        LR"(<OBJEKT><WATER_DATA MAX_REFRACT_DEPTH="40" WAVE_HEIGHT="1"></WATER_DATA>
        <ICE_DATA MAX_REFRACT_DEPTH="12" LERPS="0.5 0.25" SURFACE_TEXTURE="unbekannt"></ICE_DATA></OBJEKT>)");
    // Both nodes set the depth. The ice node is read second, so its 12 replaces the water's 40.
    EXPECT_EQ(*ice->getMaxRefractDepth(), 12.0f);
    EXPECT_EQ(ice->colourLerps[0], 0.5f);
    EXPECT_EQ(ice->colourLerps[1], 0.25f);
    // LERPS has two items, so the third value is the default, the same 0.25 that the plain object
    // shows below.
    EXPECT_EQ(ice->colourLerps[2], 0.25f);
    // A texture name that can't be found leaves a null pointer; the object is still built.
    EXPECT_EQ(ice->surfaceTexture, nullptr);
    // The wave height still comes from WATER_DATA: 1 + 0.01 = 1.01.
    expectPlane(*ice->getReflectionPlane(), {0, 1, 0, -1.01f}, "ice");
    const auto plain = make<Orvo::IceObjekt>(L"<OBJEKT></OBJEKT>");
    EXPECT_EQ(plain->colourLerps[0], 0.8f);
    EXPECT_EQ(plain->colourLerps[2], 0.25f);
    EXPECT_EQ(*plain->getMaxRefractDepth(), 200.0f);
}

// IS_CLOUD is looked at for its presence and outranks IS_SUN. Without it, IS_SUN="0" gives the
// plain sky, and a missing or set IS_SUN gives the sun.
TEST_F(WaterObjektTest, SkyTypeFromIsSunAndIsCloud) {
    struct Case {
        const wchar_t* keys;
        int32_t type;
    };
    const Case cases[] = {
        {L"", Orvo::SunObjekt::SKY_SUN},
        {L"IS_SUN=\"1\"", Orvo::SunObjekt::SKY_SUN},
        {L"IS_SUN=\"0\"", Orvo::SunObjekt::SKY_PLAIN},
        // Its presence alone makes clouds, whatever the value.
        {L"IS_CLOUD=\"0\"", Orvo::SunObjekt::SKY_CLOUDS},
        {L"IS_SUN=\"1\" IS_CLOUD=\"1\"", Orvo::SunObjekt::SKY_CLOUDS},
        {L"IS_SUN=\"0\" IS_CLOUD=\"0\"", Orvo::SunObjekt::SKY_CLOUDS},
    };
    for (const Case& c : cases) {
        const auto sky = make<Orvo::SunObjekt>(std::wstring(L"<OBJEKT><SUN_DATA ") + c.keys + L"></SUN_DATA></OBJEKT>");
        EXPECT_EQ(sky->skyType, c.type) << narrow(c.keys);
    }
    const auto sky = make<Orvo::SunObjekt>(
        LR"(<OBJEKT><SUN_DATA SUN_STRENGTH="40" CLOUD_SPEED="0.5" CLOUD_COLOR="ff00ff00"
        CLOUD_DENSITY_OFFSET="0.75" CLOUD_TEXTURE="fehlt"></SUN_DATA></OBJEKT>)");
    EXPECT_EQ(sky->sunStrength, 40.0f);
    EXPECT_EQ(sky->cloudSpeed, 0.5f);
    expectColour(sky->cloudColour, {0, 1, 0, 1}, L"clouds");
    EXPECT_EQ(sky->cloudDensityOffset[0], 0.75f);
    // A single number in CLOUD_DENSITY_OFFSET sets the first component; the second stays 0.
    EXPECT_EQ(sky->cloudDensityOffset[1], 0.0f);
    EXPECT_EQ(sky->getCloudTexture(), nullptr);
    const auto plain = make<Orvo::SunObjekt>(L"<OBJEKT></OBJEKT>");
    EXPECT_EQ(plain->sunStrength, 100.0f);
    EXPECT_FLOAT_EQ(plain->cloudSpeed, 0.1f);
    EXPECT_EQ(plain->cloudDensityOffset[0], 1.0f);
}

TEST_F(WaterObjektTest, CopiesKeepTheSettingsAndTheirOwnPlanes) {
    const auto water = make<Orvo::WaterObjekt>(
        LR"(<OBJEKT><WATER_DATA WAVE_HEIGHT="1" FRESNEL_FAKTOR="1.5" FOG_COLOR_FLOAT="0.1 0.2 0.3 0.4"></WATER_DATA>
        <BASE_DATA><POSITION Y="2"></POSITION></BASE_DATA></OBJEKT>)");
    const auto copy = copyOf(*water);
    EXPECT_EQ(copy->fresnelFactor, 1.5f);
    expectColour(copy->fogColour, {0.1f, 0.2f, 0.3f, 0.4f}, L"fog");
    // Source and copy still have the same transform and wave height here, so the planes are
    // compared for equality and not within a tolerance.
    EXPECT_EQ(*copy->getReflectionPlane(), *water->getReflectionPlane());
    EXPECT_EQ(*copy->getRefractionPlane(), *water->getRefractionPlane());
    // Each follows its own transform.
    copy->setPosition({0, 10, 0});
    // The copy is at 10 + 1 + 0.01 = 11.01 and the source still at 2 + 1 + 0.01 = 3.01. The
    // getters hand out pointers, so if both objects shared one plane, one of these two checks
    // would fail.
    expectPlane(*copy->getReflectionPlane(), {0, 1, 0, -11.01f}, "moved copy");
    expectPlane(*water->getReflectionPlane(), {0, 1, 0, -3.01f}, "source");

    const auto ice = make<Orvo::IceObjekt>(L"<OBJEKT><ICE_DATA LERPS=\"0.1 0.2 0.3\"></ICE_DATA></OBJEKT>");
    const auto iceCopy = copyOf(*ice);
    EXPECT_EQ(iceCopy->colourLerps[2], 0.3f);
    const auto mirror = make<Orvo::ReflektionObjekt>(L"<OBJEKT><WATER_DATA WAVE_HEIGHT=\"4\"></WATER_DATA></OBJEKT>");
    const auto mirrorCopy = copyOf(*mirror);
    ASSERT_NE(dynamic_cast<Orvo::ReflektionObjekt*>(mirrorCopy.get()), nullptr);
    // The wave height of 4 has to survive the cloning for the plane to lie at 4.01.
    expectPlane(*mirrorCopy->getReflectionPlane(), {0, 1, 0, -4.01f}, "mirror copy");

    const auto sky = make<Orvo::SunObjekt>(LR"(<OBJEKT><SUN_DATA IS_SUN="0" CLOUD_SPEED="2"></SUN_DATA></OBJEKT>)");
    // The rotation is running state and not a key in this text, so the copy can only have it from
    // the object itself.
    sky->cloudRotation = 1.5f;
    const auto skyCopy = copyOf(*sky);
    EXPECT_EQ(skyCopy->skyType, Orvo::SunObjekt::SKY_PLAIN);
    EXPECT_EQ(skyCopy->cloudSpeed, 2.0f);
    EXPECT_EQ(skyCopy->cloudRotation, 1.5f);
}

// Replaces both clock sources with local variables, so time moves only when the test says so. The
// two are kept in step: 0.25 seconds go with 250 ticks.
TEST_F(WaterObjektTest, UpdateMovesWavesCloudsAndWindByTheEngineClock) {
    double seconds = 100.0;
    uint32_t ticks = 1000;
    platform::os::setPreciseSource([&] { return seconds; });
    platform::os::setTickSource([&] { return ticks; });
    Orvo::PerfTimer* timer = Orvo::OrvoEngine::getInstance()->getPerfTimer();
    // Takes in the jump to the made-up time before any object is updated, so that it doesn't count
    // as elapsed time in the first step.
    timer->update();
    const auto water = make<Orvo::WaterObjekt>(L"<OBJEKT></OBJEKT>");
    const auto sky = make<Orvo::SunObjekt>(L"<OBJEKT><SUN_DATA CLOUD_SPEED=\"0.5\"></SUN_DATA></OBJEKT>");
    // The tree field's wind (its g_time) runs with the clock as well.
    const auto trees = make<Orvo::BaumObjekt>(L"<OBJEKT TYPE=\"TREE\"></OBJEKT>");
    for (int step = 0; step < 2; ++step) {
        seconds += 0.25;
        ticks += 250;
        // The timer goes first in each step, because the objects take their time from it and not
        // from the sources.
        timer->update();
        water->update(nullptr);
        sky->update(nullptr);
        trees->update(nullptr);
    }
    EXPECT_NEAR(water->waterTime, 0.5, 1e-6);
    // Two steps of 0.25 s make 0.5 s, and at a CLOUD_SPEED of 0.5 that is a rotation of 0.25. The
    // water's and the trees' times are the bare 0.5 s.
    EXPECT_NEAR(sky->cloudRotation, 0.25f, 1e-6f);
    EXPECT_NEAR(trees->windTime, 0.5f, 1e-6f);
    // A paused clock stands still.
    timer->setPause(3, true);
    // A whole second passes at the sources, so a clock that ignored the pause would show 1.5 below
    // instead of 0.5.
    seconds += 1.0;
    ticks += 1000;
    timer->update();
    water->update(nullptr);
    trees->update(nullptr);
    EXPECT_NEAR(water->waterTime, 0.5, 1e-6);
    EXPECT_NEAR(trees->windTime, 0.5f, 1e-6f);
    // The lambdas hold references to this function's locals, so they must be taken out before it
    // returns; a later clock read would otherwise reach dead variables.
    platform::os::setPreciseSource({});
    platform::os::setTickSource({});
}

TEST_F(WaterObjektTest, FactoryMakesEachKindByItsType) {
    struct Case {
        const wchar_t* type;
        bool (*is)(BaseObjekt*);
    };
    // typeid on the dereferenced pointer compares the exact run-time class. A dynamic_cast would
    // also accept a class derived from the one asked for.
    const Case cases[] = {
        {L"WATER", [](BaseObjekt* o) { return typeid(*o) == typeid(Orvo::WaterObjekt); }},
        {L"ICE", [](BaseObjekt* o) { return typeid(*o) == typeid(Orvo::IceObjekt); }},
        {L"REFLECTION", [](BaseObjekt* o) { return typeid(*o) == typeid(Orvo::ReflektionObjekt); }},
        {L"SUN", [](BaseObjekt* o) { return typeid(*o) == typeid(Orvo::SunObjekt); }},
    };
    for (const Case& c : cases) {
        XMLNode node;
        ASSERT_TRUE(Orvo::loadConfigText(node, std::wstring(L"<OBJEKT TYPE=\"") + c.type + L"\"></OBJEKT>"));
        BaseObjekt* made = Orvo::ObjektManager::createObjekt(node, nullptr);
        // Has to stop the test on null, since the check below dereferences the pointer.
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.is(made)) << narrow(c.type);
        // The factory returns a bare pointer, so the test releases it by hand instead of through a
        // Ptr.
        made->release();
    }
}

// The values a draw hands its effect, by name.
class RecordedValues : public Orvo::EffectValues {
public:
    // There is no real effect behind the base class. The overridden setters below store what they
    // are given, and a name set twice keeps its last value.
    RecordedValues() : EffectValues(nullptr) {}
    void setFloat(const char* name, float value) override { floats[name] = {value}; }
    // Integers are stored as a one-item float list like single floats, so a test can compare a
    // value without caring which setter was used.
    void setInt(const char* name, int32_t value) override { floats[name] = {float(value)}; }
    // Copies the numbers, because the pointer belongs to the caller and need not stay valid after
    // the call.
    void setFloats(const char* name, const float* values, uint32_t count) override {
        floats[name] = std::vector<float>(values, values + count);
    }
    // A null texture makes an entry too, so count() tells whether the name was set at all,
    // whatever the pointer.
    void setTexture(const char* name, Orvo::BaseTexture* texture) override { textures[name] = texture; }
    std::map<std::string, std::vector<float>> floats;
    std::map<std::string, Orvo::BaseTexture*> textures;
};

TEST_F(WaterObjektTest, DrawsHandTheirSettingsToTheEffect) {
    const auto water = make<Orvo::WaterObjekt>(
        LR"(<OBJEKT><MESH_DATA SPECULAR_POWER="30" SPECULAR_AMOUNT="0.5"></MESH_DATA>
        <WATER_DATA WATER_COLOR_FLOAT="0.1 0.2 0.3 0.4" FOG_COLOR_FLOAT="0.5 0.6 0.7 0.8" FRESNEL_FAKTOR="1.5" WATER_SPEED="1 2"
        WATER_TILING="3 4" WAVE_TILING="5 6" WAVE_HEIGHT="0.25 0.5"></WATER_DATA></OBJEKT>)");
    // Set by hand in place of running the clock. 2.5 is exact in float as well, so the time can be
    // compared for equality below.
    water->waterTime = 2.5;
    const Orvo::WaterDrawValues values = water->getDrawValues();
    EXPECT_EQ(std::vector<float>(values.waterColor, values.waterColor + 4),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(std::vector<float>(values.fogColor, values.fogColor + 4), (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f}));
    EXPECT_EQ(values.fresnel, 1.5f);
    EXPECT_EQ(values.speed[1], 2.0f);
    EXPECT_EQ(values.tiling[0], 3.0f);
    EXPECT_EQ(values.waveTiling[1], 6.0f);
    EXPECT_EQ(values.waveHeight[1], 0.5f);
    // The two specular values come from MESH_DATA, not from WATER_DATA, and still have to arrive
    // in the same set of draw values.
    EXPECT_EQ(values.specularPower, 30.0f);
    EXPECT_EQ(values.specularAmount, 0.5f);
    EXPECT_EQ(values.time, 2.5f);
    EXPECT_EQ(values.bumpTexture, nullptr);

    Orvo::LookAtCamera camera(L"Blick");
    // Ice sets its surface values before the water's draw.
    const auto ice = make<Orvo::IceObjekt>(L"<OBJEKT><ICE_DATA LERPS=\"0.1 0.2 0.3\"></ICE_DATA></OBJEKT>");
    RecordedValues iceValues;
    ice->drawThrough(iceValues, camera);
    // Reading a map with [] adds an empty list for a name that was never set, so a missing value
    // shows up as a failed comparison and not as a crash.
    EXPECT_EQ(iceValues.floats["g_colorlerp"], (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(iceValues.textures.count("g_Textur"));

    // The sky: strength, type and rotation; the clouds' values only for a
    // cloud layer.
    const auto clouds = make<Orvo::SunObjekt>(
        LR"(<OBJEKT><SUN_DATA SUN_STRENGTH="40" IS_CLOUD="1" CLOUD_COLOR="ff00ff00"
        CLOUD_DENSITY_OFFSET="0.5 0.25"></SUN_DATA></OBJEKT>)");
    clouds->cloudRotation = 0.75f;
    RecordedValues skyValues;
    clouds->drawThrough(skyValues, camera);
    EXPECT_EQ(skyValues.floats["g_SunStrength"], std::vector<float>{40.0f});
    // The cloud layer is handed over as type 1; the sun below is type 0.
    EXPECT_EQ(skyValues.floats["g_Type"], std::vector<float>{1.0f});
    EXPECT_EQ(skyValues.floats["g_cloudrotation"], std::vector<float>{0.75f});
    EXPECT_EQ(skyValues.floats["g_clouddensityoffset"], (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(skyValues.floats["g_CloudColor"], (std::vector<float>{0, 1, 0, 1}));
    // The text asks for the standard environment on purpose, to show that the sky turns the flag
    // off again.
    const auto sun = make<Orvo::SunObjekt>(L"<OBJEKT><TEXTURES USE_STANDARD_ENV=\"1\"></TEXTURES></OBJEKT>");
    // The sky draws with the scene's sky map, never the standard environment.
    EXPECT_FALSE(sun->useStandardEnv);
    RecordedValues sunValues;
    sun->drawThrough(sunValues, camera);
    EXPECT_EQ(sunValues.floats["g_Type"], std::vector<float>{0.0f});
    // Uses count() because [] would itself create the entry whose absence is being tested.
    EXPECT_FALSE(sunValues.floats.count("g_CloudColor"));
}

}  // namespace water_objekt_test
