// The post-effect kinds: each one's own keys and how it turns values of the
// block into the shader's, without a device.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/render/post_effect_kinds.h"
#include "engine/render/tests/post_test_sun.h"
#include "engine/scene/camera.h"
#include "engine/scene/sun_light_system.h"
#include "testing/config_test_helpers.h"
#include "testing/reset.h"

namespace {

using Orvo::PostEffect;

// Checks how the specialised post effects turn POSTEFFECT attributes and later writes into the
// floats, vectors and matrices they hand to the shader. A test builds its effect from XML text
// through make, which goes through the factory, then writes by alias or calls setCameraParams and
// reads the results by index. Camera-dependent values are worked out in setCameraParams, so it has
// to run again after the camera or a setting changes. Reads qualified with PostEffect:: bypass the
// kind's own getter and show what the base block holds. The fixture owns the effects until
// TearDown.
class PostKindsTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override {
        // Released here because the member would otherwise be destroyed only after TearDown had
        // returned, and the effects would then be released after the reset.
        effects.clear();
        orvo::testing::resetAllForTests();
    }
    // The fixture keeps ownership. The returned reference stays valid when later calls grow the
    // vector, since only the pointers move, so a test can hold several effects at once.
    template <class Kind = PostEffect>
    Kind& make(const std::wstring& text) {
        Orvo::XMLNode node = orvotest::parse(text);
        effects.emplace_back(Orvo::createPostEffect(node, nullptr, nullptr));
        // The factory hands back a base pointer, so this cast is what checks that the TYPE word
        // led to the requested kind. With the default Kind it accepts whichever kind was made.
        Kind* kind = dynamic_cast<Kind*>(effects.back().get());
        EXPECT_NE(kind, nullptr) << "another kind was made";
        return *kind;
    }
    // Gives an effect back through release() where unique_ptr would by default use delete. Clones
    // need the same deleter.
    struct Releaser {
        void operator()(PostEffect* effect) const { effect->release(); }
    };
    std::vector<std::unique_ptr<PostEffect, Releaser>> effects;
};

TEST_F(PostKindsTest, TypeWordsPickTheKind) {
    EXPECT_NE(dynamic_cast<Orvo::PE_DOFCombine*>(&make(L"<POSTEFFECT NAME=\"a\" TYPE=\"DOF_COMBINE\"/>")), nullptr);
    EXPECT_NE(dynamic_cast<Orvo::PE_Combiniation*>(&make(L"<POSTEFFECT NAME=\"b\" TYPE=\"COMBINATION\"/>")), nullptr);
    EXPECT_NE(dynamic_cast<Orvo::PE_Mask*>(&make(L"<POSTEFFECT NAME=\"c\" TYPE=\"MASK\"/>")), nullptr);
    EXPECT_NE(dynamic_cast<Orvo::PE_MotionBlur*>(&make(L"<POSTEFFECT NAME=\"d\" TYPE=\"MOTION_BLUR\"/>")), nullptr);
    EXPECT_NE(dynamic_cast<Orvo::PE_Weather*>(&make(L"<POSTEFFECT NAME=\"e\" TYPE=\"WEATHER\"/>")), nullptr);
    EXPECT_NE(dynamic_cast<Orvo::PE_Godrays*>(&make(L"<POSTEFFECT NAME=\"f\" TYPE=\"GODRAYS\"/>")), nullptr);
    // The TYPE words are case-sensitive: lower-case "mask" is no known word and yields a plain
    // effect, not a failure.
    const PostEffect& plain = make(L"<POSTEFFECT NAME=\"g\" TYPE=\"mask\"/>");
    // A dynamic_cast to PostEffect would also succeed for the derived kinds, so the exact type is
    // compared.
    EXPECT_EQ(typeid(plain), typeid(PostEffect));
}

TEST_F(PostKindsTest, GodrayValuesFillTheLaterPhases) {
    struct Case {
        const wchar_t* text;
        std::array<float, 4> phases;
    };
    // The last number given is repeated up to the fourth phase, so "1 2" becomes 1, 2, 2, 2.
    // Numbers past the fourth are dropped, as the 5 in the last case.
    for (const Case& c : {Case{L"0.5", {0.5f, 0.5f, 0.5f, 0.5f}}, Case{L"1 2", {1, 2, 2, 2}},
                          Case{L"1 2 3", {1, 2, 3, 3}}, Case{L"1 2 3 4 5", {1, 2, 3, 4}}}) {
        SCOPED_TRACE(c.text);
        Orvo::GodrayParam param;
        param.readValues(c.text);
        EXPECT_EQ(param.phaseValues, c.phases);
    }
    auto& rays = make<Orvo::PE_Godrays>(
        L"<POSTEFFECT NAME=\"G\" TYPE=\"GODRAYS\"><GODRAY_PARAMS LENGTH=\"1 2 3\" STRENGTH=\"7\"/></POSTEFFECT>");
    // Vector 3 carries the length of the four phases. LENGTH="1 2 3" follows the same filling
    // rule, hence the second 3.
    const platform::math::Vector4 lengths = rays.getVectorByIndex(3);
    EXPECT_EQ((std::vector<float>{lengths.x, lengths.y, lengths.z, lengths.w}), (std::vector<float>{1, 2, 3, 3}));
    EXPECT_FLOAT_EQ(rays.strength.phaseValues[3], 7.0f);
}

// Without interpolation the factors start at 0 (the rays draw with nothing
// until they are set); with it at 1.
TEST_F(PostKindsTest, GodrayFactorsAndTheirAliases) {
    auto& fixed = make<Orvo::PE_Godrays>(
        L"<POSTEFFECT NAME=\"F\" TYPE=\"GODRAYS\"><GODRAY_PARAMS STRENGTH=\"3\"/>"
        L"<STRING_MAPPING STRING=\"len\" MAPPING=\"FLOAT\" PARAM_NR=\"3\"/>"
        L"<STRING_MAPPING STRING=\"f4\" MAPPING=\"FLOAT\" PARAM_NR=\"4\"/>"
        L"<STRING_MAPPING STRING=\"col\" MAPPING=\"VECTOR\" PARAM_NR=\"4\"/></POSTEFFECT>");
    Orvo::LookAtCamera camera(L"cam");
    fixed.setCameraParams(&camera);
    // STRENGTH="3" fills the phase values and leaves the factor alone, so all four factors still
    // read 0 after the camera is set.
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(fixed.getFloatByIndex(i), 0.0f);
    // PARAM_NR 3 reaches the length factor itself, not just a copy in the block, which is why the
    // member is checked as well as the alias.
    EXPECT_TRUE(fixed.setFloatParam(L"len", 0.25f));
    EXPECT_FLOAT_EQ(fixed.length.factor, 0.25f);
    EXPECT_FLOAT_EQ(fixed.getFloatParam(L"len"), 0.25f);
    EXPECT_TRUE(fixed.setFloatParam(L"f4", 6.0f));  // past the four factors: the block
    EXPECT_FLOAT_EQ(fixed.getFloatByIndex(4), 6.0f);
    EXPECT_FLOAT_EQ(fixed.getFloatParam(L"none"), -1.0f);
    // Vector index 4 is the fixed colour. The write keeps the raw numbers in fixedColor;
    // normalising affects only what the block holds.
    EXPECT_TRUE(fixed.setVectorParam(L"col", {0, 3, 0, 4}));
    EXPECT_FLOAT_EQ(fixed.fixedColor.w, 4.0f);
    fixed.setCameraParams(&camera);
    EXPECT_FLOAT_EQ(fixed.getFloatByIndex(3), 0.25f);
    // Outside HDR the colour is normalised.
    EXPECT_FLOAT_EQ(fixed.PostEffect::getVectorByIndex(4).y, 0.6f);
    // The length is taken over all four components, alpha included: (0, 3, 0, 4) has length 5, so
    // y is 3/5 and w is 4/5.
    EXPECT_FLOAT_EQ(fixed.PostEffect::getVectorByIndex(4).w, 0.8f);

    auto& blended = make<Orvo::PE_Godrays>(
        L"<POSTEFFECT NAME=\"B\" TYPE=\"GODRAYS\"><GODRAY_PARAMS USE_INTERPOLATION=\"1\"/></POSTEFFECT>");
    EXPECT_FLOAT_EQ(blended.strength.factor, 1.0f);
    EXPECT_FLOAT_EQ(blended.length.factor, 1.0f);

    platform::math::Matrix colours;
    // Row 2 of the matrix is the colour of phase 2 and column 1 is its y, so one matrix write sets
    // the colours by phase.
    colours(2, 1) = 5.0f;
    blended.setMatrixByIndex(colours, 4);
    EXPECT_FLOAT_EQ(blended.phaseColors[2].y, 5.0f);
}

// The rays' screen point, the angle between view and light, and the phase
// blend of the sun's time.
TEST_F(PostKindsTest, GodraysFollowTheSun) {
    Orvo::SunLightSystem sun;
    rendertest::setOneDirectionSun(sun, 0, 0, 1);
    auto& rays = make<Orvo::PE_Godrays>(
        L"<POSTEFFECT NAME=\"G\" TYPE=\"GODRAYS\"><GODRAY_PARAMS USE_INTERPOLATION=\"1\" STRENGTH=\"2\" "
        L"LENGTH=\"0.5\"/></POSTEFFECT>");
    rays.setSunLightSystem(&sun);
    double step = 0.1;
    rays.update(step);
    EXPECT_FLOAT_EQ(rays.getTime(), 0.0f);  // the block's time stays
    // One number fills all four phases and the factor is 1, so the blend gives 2 wherever the
    // sun's time falls.
    EXPECT_FLOAT_EQ(rays.strength.current, 2.0f);

    Orvo::LookAtCamera camera(L"cam");
    camera.setEyePosition({0, 0, 0});
    camera.setLookAt({0, 0, 10});
    rays.setCameraParams(&camera);
    // Float 4 is the angle between view and light in degrees. Looking along +z with the sun set to
    // (0, 0, 1) gives 0.
    EXPECT_NEAR(rays.getFloatByIndex(4), 0.0f, 1e-3);
    // A light straight ahead lands in the middle of the screen, which is 0.5 on both axes.
    EXPECT_NEAR(rays.PostEffect::getVectorByIndex(0).x, 0.5f, 1e-5);
    EXPECT_NEAR(rays.PostEffect::getVectorByIndex(0).y, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(rays.getFloatByIndex(0), 2.0f);
    EXPECT_FLOAT_EQ(rays.getFloatByIndex(3), 0.5f);
    camera.setLookAt({0, 0, -10});
    rays.setCameraParams(&camera);
    // Turning the camera round gives the opposite end of the range, 180. The angle changes only
    // once setCameraParams has run again.
    EXPECT_NEAR(rays.getFloatByIndex(4), 180.0f, 1e-3);
}

TEST_F(PostKindsTest, WeatherHeadings) {
    struct Case {
        float x, z, heading;
    };
    // The heading is measured from +x towards +z and kept within 0 to two pi: (0, -1) would be
    // -1.5708 and comes out as 4.71239. The vector need not have unit length, as (1, 1) shows.
    for (const Case& c : {Case{0, 1, 1.5708f}, Case{0, -1, 4.71239f}, Case{-1, 0, 3.14159265f}, Case{1, 0, 0.0f},
                          Case{1, 1, 0.785398f}, Case{-1, -1, 3.92699f}}) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.z);
        EXPECT_NEAR(Orvo::PE_Weather::heading(c.x, c.z), c.heading, 1e-5);
    }
}

TEST_F(PostKindsTest, WeatherStretchesWhenLookingUp) {
    auto& weather = make<Orvo::PE_Weather>(
        L"<POSTEFFECT NAME=\"W\" TYPE=\"WEATHER\"><VEC4_PARAM_1 W=\"0.8\"/><VEC4_PARAM_3 Y=\"2\"/>"
        L"<WEATHER_PARAMS POSITION_CHANGE_MULTIPLIKATOR=\"1 2\" STRETCH_MULTIPLIKATOR=\"3\"/></POSTEFFECT>");
    // The text has no SETMATRICES, yet the flag is on: this kind needs its matrix set and switches
    // it on itself.
    EXPECT_TRUE(weather.getSetMatrices());
    // The limit is the configured stretch times its multiplier: 2 * 3 = 6.
    EXPECT_FLOAT_EQ(weather.stretchMax, 6.0f);
    EXPECT_FLOAT_EQ(weather.alphaMax, 0.2f);
    EXPECT_FLOAT_EQ(weather.positionFactor.y, 2.0f);
    // The attribute gives only two numbers, so z keeps its default.
    EXPECT_FLOAT_EQ(weather.positionFactor.z, 0.001f);

    Orvo::LookAtCamera camera(L"cam");
    camera.setEyePosition({1, 2, 3});
    camera.setLookAt({1, 12, 3});  // straight up
    weather.setCameraParams(&camera);
    // Looking straight up reaches both limits: stretch goes from 2 to 6 and alpha from 0.8 to 0.2.
    EXPECT_FLOAT_EQ(weather.getVectorByIndex(2).y, 6.0f);
    EXPECT_FLOAT_EQ(weather.getVectorByIndex(0).w, 0.2f);
    // The eye's height 2 times the position factor 2.
    EXPECT_FLOAT_EQ(weather.getVectorByIndex(3).y, 4.0f);
    camera.setLookAt({1, 2, 13});  // level, along +z
    weather.setCameraParams(&camera);
    // Back at the configured 2 and 0.8. The values are worked out from the settings, not from the
    // previous result, so repeated calls do not add up.
    EXPECT_FLOAT_EQ(weather.getVectorByIndex(2).y, 2.0f);
    EXPECT_FLOAT_EQ(weather.getVectorByIndex(0).w, 0.8f);
    // Looking along +z is heading 1.5708, and the matrix turns by the negative of it.
    const platform::math::Matrix turn = platform::math::matrixRotationY(-1.5708f);
    EXPECT_NEAR(weather.getMatrixByIndex(0)(0, 2), turn(0, 2), 1e-5);
}

TEST_F(PostKindsTest, MotionBlurKeepsShaderUnits) {
    auto& blur = make<Orvo::PE_MotionBlur>(
        L"<POSTEFFECT NAME=\"M\" TYPE=\"MOTION_BLUR\"><FLOAT_PARAM_1 VALUE=\"40\"/><FLOAT_PARAM_2 VALUE=\"20\"/>"
        L"<STRING_MAPPING STRING=\"amount\" MAPPING=\"FLOAT\" PARAM_NR=\"0\"/></POSTEFFECT>");
    EXPECT_TRUE(blur.getSetMatrices());
    // The block stores a twentieth of the configured amount, 40 becoming 2, while the kind's own
    // getter converts back to 40.
    EXPECT_FLOAT_EQ(blur.PostEffect::getFloatByIndex(0), 2.0f);
    EXPECT_FLOAT_EQ(blur.getFloatByIndex(0), 40.0f);
    EXPECT_TRUE(blur.setFloatParam(L"amount", 10.0f));
    EXPECT_FLOAT_EQ(blur.getFloatParam(L"amount"), 10.0f);
    // A write by alias is converted the same way: 10 / 20 = 0.5.
    EXPECT_FLOAT_EQ(blur.PostEffect::getFloatByIndex(0), 0.5f);
    // No display mode yet: the width counts as one pixel, never as 0.
    const float stored = blur.PostEffect::getFloatByIndex(1);
    EXPECT_TRUE(std::isfinite(stored));
    EXPECT_FLOAT_EQ(blur.getFloatByIndex(1), 20.0f);
}

TEST_F(PostKindsTest, MaskKeys) {
    auto& mask = make<Orvo::PE_Mask>(
        L"<POSTEFFECT NAME=\"K\" TYPE=\"MASK\"><MASK_PARAMS SRC_COLOR=\"0x80FF0000\" MASK_COLOR=\"0xFF0000FF\" "
        L"SRC=\"ORIGINAL\" DST=\"ACTUAL\" MASK=\"NOWHERE\" DST_ALPHA_OVERWRITE=\"0.5\" USE_ONLY_MASK_ALPHA=\"0\" "
        L"MODIFIERS=\"INV_SRC INV_DST SRC SWAP ALPHABLEND\"/></POSTEFFECT>");
    // Colours are read as alpha, red, green, blue. 0x80FF0000 is full red, so x is 1, with alpha
    // 0x80, so w is 128/255.
    EXPECT_FLOAT_EQ(mask.getVectorByIndex(0).x, 1.0f);
    EXPECT_NEAR(mask.getVectorByIndex(0).w, 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(mask.getVectorByIndex(2).z, 1.0f);
    EXPECT_EQ(mask.srcSource, Orvo::PE_Mask::ORIGINAL);
    EXPECT_EQ(mask.dstSource, Orvo::PE_Mask::ACTUAL);
    EXPECT_EQ(mask.maskSource, Orvo::PE_Mask::COLOR);  // an unknown word keeps it
    EXPECT_EQ((std::vector<float>{mask.getFloatByIndex(0), mask.getFloatByIndex(1), mask.getFloatByIndex(2),
                                  mask.getFloatByIndex(3)}),
              (std::vector<float>{2, 3, 0, 1}));
    // Only the destination's overwrite is given, so y holds 0.5 while x and z hold -1, which marks
    // a value that was not set.
    const platform::math::Vector4 overwrite = mask.getVectorByIndex(4);
    EXPECT_EQ((std::vector<float>{overwrite.x, overwrite.y, overwrite.z, overwrite.w}),
              (std::vector<float>{-1, 0.5f, -1, 1}));
    // INV_SRC then SRC: the later word wins.
    EXPECT_FALSE(mask.invertSrc);
    EXPECT_TRUE(mask.invertDst);
    EXPECT_TRUE(mask.swap);
    EXPECT_TRUE(mask.alphaBlend);
    const platform::math::Vector4 modifiers = mask.getVectorByIndex(3);
    EXPECT_EQ((std::vector<float>{modifiers.x, modifiers.y, modifiers.z, modifiers.w}),
              (std::vector<float>{0, 1, 0, 1}));

    // Without MASK_PARAMS the last component is -1, where the mask above has 1.
    auto& plain = make<Orvo::PE_Mask>(L"<POSTEFFECT NAME=\"P\" TYPE=\"MASK\"/>");
    EXPECT_FLOAT_EQ(plain.getVectorByIndex(4).w, -1.0f);
}

TEST_F(PostKindsTest, GroupSkipPriorityReplacesTheChildren) {
    auto& group = make<Orvo::PE_Combiniation>(
        L"<POSTEFFECT NAME=\"G\" TYPE=\"COMBINATION\" SKIP_PRIORITY=\"2\">"
        L"<POSTEFFECT NAME=\"A\" SKIP_PRIORITY=\"9\"/>"
        L"<POSTEFFECT NAME=\"B\" TYPE=\"MASK\"/></POSTEFFECT>");
    ASSERT_EQ(group.getChildren().size(), 2u);
    // The group's 2 replaces both the 9 that A asks for and the default of B, which names none.
    for (const PostEffect* child : group.getChildren()) EXPECT_EQ(child->getSkipPriority(), 2u);
    EXPECT_NE(dynamic_cast<Orvo::PE_Mask*>(group.findEffect(L"B")), nullptr);
    EXPECT_EQ(group.findEffect(L"G"), &group);
    EXPECT_EQ(group.findEffect(L"C"), nullptr);

    // Skip level and enabled flag set on the group are passed down to its children.
    group.setSkipLevel(3);
    for (const PostEffect* child : group.getChildren()) EXPECT_EQ(child->getSkipLevel(), 3u);
    group.setEnabled(false);
    EXPECT_FALSE(group.getChildren()[1]->isEnabled());
    EXPECT_FALSE(group.isRenderable());  // children are not loaded

    // The copy is not in the fixture's list, so it needs an owner of its own here.
    std::unique_ptr<PostEffect, Releaser> copy(group.clone());
    auto* copied = dynamic_cast<Orvo::PE_Combiniation*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->getChildren().size(), 2u);
    // Children are cloned too, not shared, so the two groups do not act on the same effects.
    EXPECT_NE(copied->getChildren()[0], group.getChildren()[0]);

    auto& empty = make<Orvo::PE_Combiniation>(L"<POSTEFFECT NAME=\"E\" TYPE=\"COMBINATION\"/>");
    // With no child to hold it back, an empty group counts as renderable. Rendering it never
    // touches the device, so null will do.
    EXPECT_TRUE(empty.isRenderable());
    empty.render(nullptr);  // draws nothing
}

TEST_F(PostKindsTest, DepthOfFieldValues) {
    auto& dof = make<Orvo::PE_DOFCombine>(
        L"<POSTEFFECT NAME=\"D\" TYPE=\"DOF_COMBINE\"><FOCAL FOCAL_DIST=\"20\" FOCAL_LENGTH=\"4\" MAX_BLUR=\"0.5\" "
        L"USE_CAMERA_PARAMS=\"0\"/><STRING_MAPPING STRING=\"blur\" MAPPING=\"FLOAT\" PARAM_NR=\"0\"/>"
        L"<STRING_MAPPING STRING=\"cam\" MAPPING=\"FLOAT\" PARAM_NR=\"3\"/></POSTEFFECT>");
    Orvo::LookAtCamera camera(L"cam");
    double nearValue = 0.0, farValue = 0.0;
    camera.getNearFar(nearValue, farValue);
    // Taken from the camera, so the expectations below hold for whatever planes it starts with.
    const float range = float(farValue - nearValue);
    ASSERT_GT(range, 0.0f);
    dof.setCameraParams(&camera);
    // The focal distance is stored as a fraction of the depth range.
    EXPECT_FLOAT_EQ(dof.getFloatByIndex(0), 20.0f / range);
    EXPECT_FLOAT_EQ(dof.getVectorByIndex(0).x, 0.5f);
    EXPECT_FLOAT_EQ(dof.getVectorByIndex(0).y, range / 4.0f);
    EXPECT_TRUE(dof.setFloatParam(L"blur", 0.75f));
    EXPECT_FLOAT_EQ(dof.maxBlur, 0.75f);
    // A float alias can also drive a flag: 1 at index 3 turns the camera's parameters on.
    EXPECT_TRUE(dof.setFloatParam(L"cam", 1.0f));
    EXPECT_TRUE(dof.useCameraParams);
    // A focal length of 0 has no ratio: 0 instead of a division by zero.
    dof.focalLength = 0.0f;
    // The alias above switched this on. It must be off again for the effect's own focal length of
    // 0 to be used.
    dof.useCameraParams = false;
    dof.setCameraParams(&camera);
    EXPECT_FLOAT_EQ(dof.getVectorByIndex(0).y, 0.0f);
}

}  // namespace
