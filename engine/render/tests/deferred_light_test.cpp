// Deferred lights without a device: the keys of a LIGHT node and their
// defaults, the per-quality tables, copies of combinations, the binding to
// an attach point and the process-wide shadow quality.

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/render/deferred_light.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/attach_point.h"
#include "platform/gfx/texture.h"
#include "testing/config_test_helpers.h"
#include "testing/log_capture.h"
#include "testing/reset.h"

namespace {

using Orvo::DeferredLight;

// Releases the light's last reference at the end of the scope.
struct LightHandle {
    DeferredLight* light;
    // Takes over the reference the caller already holds and adds none, so a light fresh from new,
    // clone() or a create function dies with the handle.
    explicit LightHandle(DeferredLight* value) : light(value) {}
    ~LightHandle() {
        if (light) light->release();
    }
    // A copied handle would release the same reference twice.
    LightHandle(const LightHandle&) = delete;
    LightHandle& operator=(const LightHandle&) = delete;
    // Const, yet it hands out a light that can be changed; the tests rely on this when they write
    // through pointers to const handles.
    DeferredLight* operator->() const { return light; }
};

class DeferredLightTest : public ::testing::Test {
protected:
    // The shadow quality is shared by the whole process, so a test that leaves it at 1 would
    // change what the next one sees. Resetting before as well covers state left by other fixtures.
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    static DeferredLight* read(const std::wstring& text) {
        // The node ends with this function, so the tests look at a light whose node is already
        // gone. The light comes back with one reference, which the caller must release.
        Orvo::XMLNode node = orvotest::parse(text);
        return new DeferredLight(node);
    }
};

TEST_F(DeferredLightTest, ANodeWithoutKeysIsAnUpwardDirectionalLightWithTheDefaults) {
    LightHandle light(read(L"<LIGHT NAME=\"Sun\"/>"));
    EXPECT_EQ(light->getName(), L"Sun");
    EXPECT_EQ(light->type, DeferredLight::DIRECTIONAL);
    EXPECT_EQ(light->direction.x, 0.0f);
    EXPECT_EQ(light->direction.y, 1.0f);
    EXPECT_EQ(light->direction.z, 0.0f);
    EXPECT_EQ(light->theta, 45.0f);
    EXPECT_EQ(light->radius, 1.0f);
    EXPECT_EQ(light->intensity, 1.0f);
    EXPECT_EQ(light->color, (DeferredLight::Color{1, 1, 1, 1}));
    EXPECT_EQ(light->ambientColor, (DeferredLight::Color{0, 0, 0, 0}));
    EXPECT_EQ(light->shadowTypes, (std::array<int32_t, 4>{0, 0, 0, 0}));
    // One entry per shadow quality, 0 to 3; currentShadowMapSize() picks by the quality in force,
    // so by default quality 0 gives size 0 and quality 3 gives 512.
    EXPECT_EQ(light->shadowMapSizes, (std::array<int32_t, 4>{0, 128, 256, 512}));
    EXPECT_EQ(light->shadowDegradeDistances, (std::array<float, 3>{FLT_MAX, FLT_MAX, FLT_MAX}));
    EXPECT_EQ(light->fadingDistances, (std::array<float, 2>{FLT_MAX, FLT_MAX}));
    EXPECT_EQ(light->shadowDensity, (std::array<float, 3>{1, 0, 0}));
    EXPECT_TRUE(light->canUseSoftShadows);
    EXPECT_FALSE(light->skylight);
    EXPECT_TRUE(light->shadowDirty);
    EXPECT_EQ(light->pssmLevels, 1);
    EXPECT_FLOAT_EQ(light->pssmLambda, 0.85f);
    EXPECT_EQ(light->specularMultiplier, (std::array<float, 2>{1, 1}));
    EXPECT_EQ(light->getAttachPoint(), nullptr);
}

TEST_F(DeferredLightTest, EveryKeyOfALightNodeIsRead) {
    // The ambient colour is looked up under the spelling AMIBENT_COLOR. Key and reader have to
    // agree on it, or the colour stays at its default of four zeros.
    LightHandle light(read(
        L"<LIGHT NAME=\"Lamp\" TYPE=\"SPOT\" POSITION=\"1 2 3\" DIRECTION=\"0 -1 0.5\" THETA=\"30\" RADIUS=\"12\" "
        L"INTENSITY=\"2.5\" COLOR=\"80FF8000\" AMIBENT_COLOR=\"FF102030\" SKYLIGHT=\"1\" FALLOFF_RADIUS=\"2\" "
        L"FALLOFF_THETA=\"3\" SHADOW_TYPE=\"TIMED\" SHADOWMAPSIZE=\"64 128 256 1024\" SHADOW_DEGRADE=\"1 10 20 30\" "
        L"INTENSITY_FADING=\"1 40 50\" CAN_USE_SOFTSHADOWS=\"0\" SHADOW_DENSITY=\"0.5 0.25 0.125\" PSSM_LEVELS=\"3\" "
        L"PSSM_LAMBDA=\"0.5\" SPECULAR_MULTIPLIER=\"2 3\"/>"));
    EXPECT_EQ(light->type, DeferredLight::SPOT);
    EXPECT_EQ(light->position.x, 1.0f);
    EXPECT_EQ(light->position.y, 2.0f);
    EXPECT_EQ(light->position.z, 3.0f);
    EXPECT_EQ(light->direction.y, -1.0f);
    EXPECT_EQ(light->direction.z, 0.5f);
    EXPECT_EQ(light->theta, 30.0f);
    EXPECT_EQ(light->radius, 12.0f);
    EXPECT_EQ(light->intensity, 2.5f);
    // The text puts alpha first, Color puts it last: 80FF8000 is alpha 80, red FF, green 80, blue
    // 00, giving {1, 128/255, 0, 128/255}. The comparison is exact, so scaling the bytes in
    // another way than dividing by 255 could fail in the last bit.
    EXPECT_EQ(light->color, (DeferredLight::Color{1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f}));
    EXPECT_EQ(light->ambientColor, (DeferredLight::Color{16.0f / 255.0f, 32.0f / 255.0f, 48.0f / 255.0f, 1.0f}));
    EXPECT_TRUE(light->skylight);
    EXPECT_EQ(light->falloffRadius, 2.0f);
    EXPECT_EQ(light->falloffTheta, 3.0f);
    EXPECT_EQ(light->shadowTypes, (std::array<int32_t, 4>{2, 2, 2, 2}));
    EXPECT_EQ(light->shadowMapSizes, (std::array<int32_t, 4>{64, 128, 256, 1024}));
    EXPECT_TRUE(light->shadowDegrade);
    // The first number of SHADOW_DEGRADE is the switch and the rest are the distances, so "1 10 20
    // 30" turns it on with 10, 20 and 30. INTENSITY_FADING is laid out the same way with two
    // distances.
    EXPECT_EQ(light->shadowDegradeDistances, (std::array<float, 3>{10, 20, 30}));
    EXPECT_TRUE(light->intensityFading);
    EXPECT_EQ(light->fadingDistances, (std::array<float, 2>{40, 50}));
    EXPECT_FALSE(light->canUseSoftShadows);
    EXPECT_EQ(light->shadowDensity, (std::array<float, 3>{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(light->pssmLevels, 3);
    EXPECT_EQ(light->pssmLambda, 0.5f);
    EXPECT_EQ(light->specularMultiplier, (std::array<float, 2>{2, 3}));
}

TEST_F(DeferredLightTest, ShortListsFillTheirValuesFromTheStart) {
    LightHandle light(
        read(L"<LIGHT POSITION=\"5\" DIRECTION=\"1 2\" SHADOW_DEGRADE=\"1 7\" INTENSITY_FADING=\"0\" "
             L"SHADOW_DENSITY=\"0.5\" SPECULAR_MULTIPLIER=\"2\"/>"));
    EXPECT_EQ(light->position.x, 5.0f);
    EXPECT_EQ(light->position.y, 0.0f);
    EXPECT_EQ(light->direction.x, 1.0f);
    EXPECT_EQ(light->direction.y, 2.0f);
    EXPECT_EQ(light->direction.z, 0.0f);
    EXPECT_EQ(light->shadowDegradeDistances, (std::array<float, 3>{7, FLT_MAX, FLT_MAX}));
    EXPECT_FALSE(light->intensityFading);
    EXPECT_EQ(light->fadingDistances, (std::array<float, 2>{FLT_MAX, FLT_MAX}));
    EXPECT_EQ(light->shadowDensity, (std::array<float, 3>{0.5f, 0, 0}));
    // A single multiplier fills both places, unlike the shadow density above, whose remaining
    // values are 0.
    EXPECT_EQ(light->specularMultiplier, (std::array<float, 2>{2, 2}));
}

TEST_F(DeferredLightTest, TypeWordsAndUnknownWordsKeepTheDirectionalDefault) {
    // The kinds are single bits, 1, 2, 4 and 8. Words are matched by case, so "point" is as
    // unknown as "LAMP" and both end up as 2, directional.
    const struct {
        const wchar_t* word;
        int32_t type;
    } cases[] = {{L"POINT", 1}, {L"DIR", 2}, {L"SPOT", 4}, {L"COMBINATION", 8}, {L"point", 2}, {L"LAMP", 2}, {L"", 2}};
    for (const auto& c : cases) {
        LightHandle light(read(std::wstring(L"<LIGHT TYPE=\"") + c.word + L"\"/>"));
        // The failure text gives the word's length, not the word: 11 is COMBINATION, 0 the empty
        // one, while 5 fits both POINT and point.
        EXPECT_EQ(light->type, c.type) << std::wstring(c.word).size();
    }
}

TEST_F(DeferredLightTest, ShadowTypesAndMapSizesTakeOneOrFourValues) {
    // Unlike the short lists of distances, these tables are not filled in part: two types or three
    // sizes leave the whole default in place, as an unknown word does.
    const struct {
        const wchar_t* attributes;
        std::array<int32_t, 4> types;
        std::array<int32_t, 4> sizes;
    } cases[] = {
        {L"SHADOW_TYPE=\"DYNAMIC\"", {3, 3, 3, 3}, {0, 128, 256, 512}},
        {L"SHADOW_TYPE=\"NONE STATIC TIMED DYNAMIC\"", {0, 1, 2, 3}, {0, 128, 256, 512}},
        {L"SHADOW_TYPE=\"dynamic\"", {0, 0, 0, 0}, {0, 128, 256, 512}},
        {L"SHADOW_TYPE=\"STATIC TIMED\"", {0, 0, 0, 0}, {0, 128, 256, 512}},
        {L"SHADOWMAPSIZE=\"1024\"", {0, 0, 0, 0}, {1024, 1024, 1024, 1024}},
        {L"SHADOWMAPSIZE=\"0 64 128 2048\"", {0, 0, 0, 0}, {0, 64, 128, 2048}},
        {L"SHADOWMAPSIZE=\"1 2 3\"", {0, 0, 0, 0}, {0, 128, 256, 512}},
    };
    for (const auto& c : cases) {
        LightHandle light(read(std::wstring(L"<LIGHT ") + c.attributes + L"/>"));
        EXPECT_EQ(light->shadowTypes, c.types) << Orvo::toNarrow(c.attributes);
        EXPECT_EQ(light->shadowMapSizes, c.sizes) << Orvo::toNarrow(c.attributes);
    }
}

TEST_F(DeferredLightTest, ValuesTheLightingStepCannotUseAreRefusedAndLogged) {
    // Created before the light, because the refusals are logged while the node is read.
    Orvo::test::LogCapture log;
    LightHandle light(read(L"<LIGHT NAME=\"Bad\" TYPE=\"POINT\" RADIUS=\"-4\" PSSM_LEVELS=\"0\"/>"));
    EXPECT_EQ(light->radius, 1.0f);
    EXPECT_EQ(light->pssmLevels, 1);
    EXPECT_TRUE(log.contains(L"RADIUS"));
    EXPECT_TRUE(log.contains(L"PSSM_LEVELS"));
}

TEST_F(DeferredLightTest, TheCreationFunctionsSetTheirKindAndValues) {
    const DeferredLight::Color red{1, 0, 0, 1};
    LightHandle point(DeferredLight::createPointLight(L"P", red, {1, 2, 3}, 5, 2));
    LightHandle direction(DeferredLight::createDirectionalLight(L"D", red, {0, -1, 0}, 3));
    // Radius, angle and intensity differ within the call so that swapped parameters show: radius 7
    // comes before theta 20, and the intensity 4 is last.
    LightHandle spot(DeferredLight::createSpotLight(L"S", red, {4, 5, 6}, {1, 0, 0}, 7, 20, 4));
    EXPECT_EQ(point->type, DeferredLight::POINT);
    EXPECT_EQ(point->position.z, 3.0f);
    EXPECT_EQ(point->radius, 5.0f);
    EXPECT_EQ(point->intensity, 2.0f);
    EXPECT_EQ(point->getRefCount(), 1);
    EXPECT_EQ(direction->type, DeferredLight::DIRECTIONAL);
    EXPECT_EQ(direction->direction.y, -1.0f);
    EXPECT_EQ(direction->intensity, 3.0f);
    EXPECT_EQ(spot->type, DeferredLight::SPOT);
    EXPECT_EQ(spot->position.x, 4.0f);
    EXPECT_EQ(spot->direction.x, 1.0f);
    EXPECT_EQ(spot->radius, 7.0f);
    EXPECT_EQ(spot->theta, 20.0f);
    EXPECT_EQ(spot->intensity, 4.0f);
    // Pointers, because an initializer list copies its elements and a handle cannot be copied.
    for (const LightHandle* light : {&point, &direction, &spot}) {
        EXPECT_EQ((*light)->color, red);
        EXPECT_TRUE((*light)->shadowDirty);
    }
}

TEST_F(DeferredLightTest, ACombinationClonesIntoNewSubLightsAndBindsAllToTheAttachPoint) {
    LightHandle combination(
        read(L"<LIGHT NAME=\"Pair\" TYPE=\"COMBINATION\" INTENSITY=\"2\">"
             L"<LIGHT NAME=\"A\" TYPE=\"POINT\" RADIUS=\"3\"/>"
             L"<LIGHT NAME=\"B\" TYPE=\"SPOT\" THETA=\"10\"/></LIGHT>"));
    ASSERT_EQ(combination->getSubLights().size(), 2u);
    // The flag is off in the source while the copy is expected to have it on, which shows that
    // clone() sets it rather than copying it.
    combination->shadowDirty = false;
    LightHandle copy(combination->clone());
    EXPECT_EQ(copy->getName(), L"Pair");
    EXPECT_EQ(copy->type, DeferredLight::COMBINATION);
    EXPECT_EQ(copy->intensity, 2.0f);
    EXPECT_TRUE(copy->shadowDirty);
    EXPECT_EQ(copy->getRefCount(), 1);
    ASSERT_EQ(copy->getSubLights().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The copy owns sub-lights of its own; shared ones would be bound along with the copy
        // further down, where the original's are expected to stay unbound.
        EXPECT_NE(copy->getSubLights()[i], combination->getSubLights()[i]);
        EXPECT_EQ(copy->getSubLights()[i]->getName(), combination->getSubLights()[i]->getName());
        // Each held by its combination alone.
        EXPECT_EQ(copy->getSubLights()[i]->getRefCount(), 1);
        EXPECT_EQ(combination->getSubLights()[i]->getRefCount(), 1);
    }
    EXPECT_EQ(copy->getSubLights()[0]->radius, 3.0f);
    EXPECT_EQ(copy->getSubLights()[1]->theta, 10.0f);

    Orvo::AttachPoint point(L"Socket");
    // Binding goes down to the sub-lights, and so does unbinding with null at the end.
    copy->setAttachPoint(&point);
    EXPECT_EQ(copy->getAttachPoint(), &point);
    for (const DeferredLight* sub : copy->getSubLights()) EXPECT_EQ(sub->getAttachPoint(), &point);
    for (const DeferredLight* sub : combination->getSubLights()) EXPECT_EQ(sub->getAttachPoint(), nullptr);
    // A clone of a bound light starts unbound.
    LightHandle again(copy->clone());
    EXPECT_EQ(again->getAttachPoint(), nullptr);
    copy->setAttachPoint(nullptr);
    for (const DeferredLight* sub : copy->getSubLights()) EXPECT_EQ(sub->getAttachPoint(), nullptr);
}

TEST_F(DeferredLightTest, ADestroyedAttachPointLeavesTheLightUnbound) {
    LightHandle light(read(L"<LIGHT TYPE=\"COMBINATION\"><LIGHT TYPE=\"POINT\"/></LIGHT>"));
    // Declared after the light and so destroyed before it, while the light is still bound to it.
    Orvo::AttachPoint kept(L"Kept");
    {
        Orvo::AttachPoint point(L"Socket");
        point.setParentMatrix(platform::math::matrixTranslation(10, 0, 0));
        point.updateWorld();
        light->setAttachPoint(&point);
        light->position = {1, 2, 3};
        // The position is relative to the attach point: its x of 1 plus the parent's shift of 10.
        // Unbound, the same position is taken as it stands, which is why x reads 1 at the end.
        EXPECT_EQ(light->worldPosition().x, 11.0f);
        // Another point's end does not unbind it.
        {
            Orvo::AttachPoint other(L"Other");
            light->getSubLights()[0]->setAttachPoint(&other);
        }
        // The sub-light was last bound to a point that is now gone. It is bound to the first point
        // again, so that light and sub-light both hang on it when it is destroyed.
        light->getSubLights()[0]->setAttachPoint(&point);
    }
    EXPECT_EQ(light->getAttachPoint(), nullptr);
    EXPECT_EQ(light->getSubLights()[0]->getAttachPoint(), nullptr);
    EXPECT_EQ(light->worldPosition().x, 1.0f);
    // Rebinding after a change of points leaves the old point's signal.
    light->setAttachPoint(&kept);
    EXPECT_EQ(light->getAttachPoint(), &kept);
}

TEST_F(DeferredLightTest, TheShadowQualitySignalsOnlyChangesAndEveryLightDropsItsShadowMaps) {
    // Must derive from has_slots, which sigslot needs to connect a member function. Each pair is
    // the new quality, then the old one.
    struct Listener : sigslot::has_slots<> {
        std::vector<std::pair<int32_t, int32_t>> changes;
        void changed(const int32_t& quality, const int32_t& old) { changes.emplace_back(quality, old); }
    } listener;
    DeferredLight::shadowQualityChanged().connect(&listener, &Listener::changed);
    LightHandle a(new DeferredLight(L"A", DeferredLight::POINT));
    LightHandle b(new DeferredLight(L"B", DeferredLight::SPOT));
    // Four different sizes show which entry is picked: quality 3 gives 4, quality 1 gives 2.
    b->shadowMapSizes = {1, 2, 3, 4};
    EXPECT_EQ(DeferredLight::getShadowQuality(), 3);
    EXPECT_EQ(b->currentShadowMapSize(), 4);
    // Null entries are enough to make the lists non-empty without a device, and dropping them has
    // to cope with null.
    for (const LightHandle* light : {&a, &b}) {
        (*light)->shadowDirty = false;
        (*light)->shadowMapList.push_back(nullptr);
        (*light)->shadowSplitList.push_back(nullptr);
    }

    // The quality already is 3, so nothing is signalled and the lights are not marked dirty.
    DeferredLight::setShadowQuality(3);
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_FALSE(a->shadowDirty);

    DeferredLight::setShadowQuality(1);
    EXPECT_EQ(listener.changes, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
    EXPECT_EQ(b->currentShadowMapSize(), 2);
    for (const LightHandle* light : {&a, &b}) {
        EXPECT_TRUE((*light)->shadowDirty);
        EXPECT_TRUE((*light)->shadowMapList.empty());
        EXPECT_TRUE((*light)->shadowSplitList.empty());
    }

    // Out of range: refused and logged, nothing announced.
    Orvo::test::LogCapture log;
    DeferredLight::setShadowQuality(4);
    DeferredLight::setShadowQuality(-1);
    EXPECT_EQ(DeferredLight::getShadowQuality(), 1);
    EXPECT_EQ(listener.changes.size(), 1u);
    EXPECT_TRUE(log.contains(L"outside 0..3"));
    // The signal outlives this test, while the listener is a local.
    DeferredLight::shadowQualityChanged().disconnect(&listener);
}

TEST_F(DeferredLightTest, ALightFollowsTheDeviceLossOnce) {
    Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
    LightHandle light(new DeferredLight(L"L", DeferredLight::POINT));
    // The clone needs its own connection to the device signal; if it copied only values it would
    // keep its maps after the loss.
    LightHandle copy(light->clone());
    for (const LightHandle* handle : {&light, &copy}) {
        (*handle)->shadowDirty = false;
        (*handle)->shadowMapList.push_back(nullptr);
    }
    d3d.onDeviceLost.emit();
    for (const LightHandle* handle : {&light, &copy}) {
        EXPECT_TRUE((*handle)->shadowDirty);
        EXPECT_TRUE((*handle)->shadowMapList.empty());
    }
}

}  // namespace
