// The shadow passes without a device: what their entries set, which names
// their receivers and casters answer to, how they switch their caster pass
// on and off, and where the light camera stands and how it fits a slice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/render/pssm_shadow_map_pass.h"
#include "engine/render/shadow_pass.h"
#include "engine/scene/camera.h"
#include "engine/scene/sun_light_system.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "platform/math/vector.h"
#include "testing/log_capture.h"

namespace {

using Orvo::RenderPass;
using platform::math::Vector3;

std::unique_ptr<Orvo::XMLNode> shadowEntry(const std::wstring& text) {
    auto node = std::make_unique<Orvo::XMLNode>();
    EXPECT_TRUE(Orvo::loadConfigText(*node, text));
    return node;
}

TEST(ShadowPassEntry, KeysSetQualitySplitsAndNames) {
    struct Case {
        const wchar_t* text;
        int32_t quality;
        Orvo::SplitSettings split;
        bool pssm;
    };
    const Orvo::SplitSettings defaults;
    const Case cases[] = {
        {LR"(<RENDERPASS NAME="S"></RENDERPASS>)", 0, defaults, true},
        {LR"(<RENDERPASS NAME="S" SHADOW_QUALITY="NONE"></RENDERPASS>)", 0, defaults, true},
        {LR"(<RENDERPASS NAME="S" SHADOW_QUALITY="LOW"></RENDERPASS>)", 1, defaults, true},
        {LR"(<RENDERPASS NAME="S" SHADOW_QUALITY="medium"></RENDERPASS>)", 1, defaults, true},
        {LR"(<RENDERPASS NAME="S" SHADOW_QUALITY="MEDIUM"></RENDERPASS>)", 2, defaults, true},
        // A TECHNIQUE key does not change what the pass draws with.
        {LR"(<RENDERPASS NAME="S" SHADOW_QUALITY="HIGH" TECHNIQUE="T_DIFFUSE"></RENDERPASS>)", 3, defaults, true},
        {LR"(<RENDERPASS NAME="S"><PSSM LIGHTDIST="50" ZMIN_OFFSET="2" LIGHT_FOV="30" SPLITS="4" LAMBDA="0.25"
             ENABLE="0"></PSSM></RENDERPASS>)",
         0,
         {50.0f, 2.0f, 30.0f, 4, 0.25f},
         false},
        // Only the first PSSM child counts; absent keys keep their defaults.
        {LR"(<RENDERPASS NAME="S"><PSSM SPLITS="3"></PSSM><PSSM SPLITS="5" LAMBDA="1"></PSSM></RENDERPASS>)",
         0,
         {10000.0f, 1000.0f, 45.0f, 3, 0.5f},
         true},
    };
    for (const Case& c : cases) {
        auto node = shadowEntry(c.text);
        Orvo::RenderPassShadow pass(*node, nullptr);
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(pass.getQuality(), c.quality);
        EXPECT_EQ(pass.getTechnique(), RenderPass::T_SHADOW);
        EXPECT_EQ(pass.getPassNames(), (std::vector<std::wstring>{L"S", L"RECEIVE"}));
        EXPECT_EQ(pass.getDepthPass().getPassNames(), (std::vector<std::wstring>{L"S", L"CAST"}));
        EXPECT_EQ(pass.getDepthPass().getTechnique(), RenderPass::T_DEPTH);
        EXPECT_EQ(pass.getDepthPass().getQuality(), 0);
        const Orvo::SplitSettings& s = pass.getSplitSettings();
        EXPECT_EQ(s.lightDist, c.split.lightDist);
        EXPECT_EQ(s.zMinOffset, c.split.zMinOffset);
        EXPECT_EQ(s.lightFov, c.split.lightFov);
        EXPECT_EQ(s.splitCount, c.split.splitCount);
        EXPECT_EQ(s.lambda, c.split.lambda);
        EXPECT_EQ(pass.isPssmEnabled(), c.pssm);
    }
}

TEST(ShadowPassEntry, SplitMapPassKeepsItsOwnNameAndReadsTheCullToggle) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {LR"(<RENDERPASS NAME="K"></RENDERPASS>)", true},
        {LR"(<RENDERPASS NAME="K"><PSSM TOGGLE_CULL="0" SPLITS="3"></PSSM></RENDERPASS>)", false},
        {LR"(<RENDERPASS NAME="K"><PSSM TOGGLE_CULL="2"></PSSM></RENDERPASS>)", true},
    };
    for (const auto& [text, toggle] : cases) {
        auto node = shadowEntry(text);
        Orvo::RenderPassPSSMShadowMap pass(*node, nullptr);
        EXPECT_EQ(pass.getToggleCull(), toggle) << std::wstring(text);
        EXPECT_EQ(pass.getTechnique(), RenderPass::T_SHADOW);
        EXPECT_EQ(pass.getPassNames(), std::vector<std::wstring>{L"K"});
        EXPECT_EQ(pass.getDepthPass().getPassNames(), (std::vector<std::wstring>{L"K", L"CAST"}));
    }
}

TEST(ShadowPassEntry, SplitsOutsideTheirRangeAreCutWithOneLogLineNamingThePass) {
    // Each split draws every caster once more per frame, and the split-map
    // pass holds a map per split: 2,000,000,000 splits once asked for 8 GB.
    struct Case {
        const wchar_t* splits;
        int32_t used;
        const wchar_t* logged;  // null: nothing logged
    };
    const Case cases[] = {
        {L"2000000000", 8, L"PSSM SPLITS 2000000000 is outside 0 to 8; 8 are used"},
        {L"100000", 8, L"PSSM SPLITS 100000 is outside 0 to 8; 8 are used"},
        {L"99999999999", 8, L"PSSM SPLITS 2147483647 is outside 0 to 8; 8 are used"},
        {L"-3", 0, L"PSSM SPLITS -3 is outside 0 to 8; 0 are used"},
        {L"8", 8, nullptr},
        {L"0", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.splits));
        const std::wstring pssm = std::wstring(L"<PSSM SPLITS=\"") + c.splits + L"\" LAMBDA=\"0.25\"></PSSM>";
        auto shadowNode = shadowEntry(L"<RENDERPASS NAME=\"Schatten\" TYPE=\"SHADOW\">" + pssm + L"</RENDERPASS>");
        auto mapsNode = shadowEntry(L"<RENDERPASS NAME=\"Karten\" TYPE=\"SHADOW_MAP\">" + pssm + L"</RENDERPASS>");
        Orvo::test::LogCapture log;
        Orvo::RenderPassShadow shadow(*shadowNode, nullptr);
        Orvo::RenderPassPSSMShadowMap maps(*mapsNode, nullptr);
        EXPECT_EQ(shadow.getSplitSettings().splitCount, c.used);
        EXPECT_EQ(maps.getSplitSettings().splitCount, c.used);
        // The rest of the entry is read as usual.
        EXPECT_EQ(shadow.getSplitSettings().lambda, 0.25f);
        EXPECT_EQ(maps.getSplitSettings().lambda, 0.25f);
        const std::wstring& text = log.text();
        if (!c.logged) {
            EXPECT_EQ(text, L"");
            continue;
        }
        EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 2) << text;
        EXPECT_TRUE(log.contains(std::wstring(L"Shadow pass \"Schatten\" (line 1): ") + c.logged)) << text;
        EXPECT_TRUE(log.contains(std::wstring(L"Shadow pass \"Karten\" (line 1): ") + c.logged)) << text;
    }
}

TEST(ShadowPassUse, UseSwitchesTheCasterPassAndTheMap) {
    // Without a device no map can be made; quality 0 needs none.
    auto low = shadowEntry(LR"(<RENDERPASS NAME="S" SHADOW_QUALITY="LOW"></RENDERPASS>)");
    auto none = shadowEntry(LR"(<RENDERPASS NAME="S" SHADOW_QUALITY="NONE"></RENDERPASS>)");
    Orvo::RenderPassShadow withMap(*low, nullptr), withoutMap(*none, nullptr);
    withMap.beginUse();
    withMap.beginUse();
    EXPECT_EQ(withMap.getDepthPass().getUseCount(), 1);
    EXPECT_FALSE(withMap.hasTargets());
    withMap.endUse();
    EXPECT_EQ(withMap.getDepthPass().getUseCount(), 1);
    withMap.endUse();
    EXPECT_EQ(withMap.getDepthPass().getUseCount(), 0);

    EXPECT_FALSE(withoutMap.hasTargets());
    withoutMap.beginUse();
    EXPECT_TRUE(withoutMap.hasTargets());
    withoutMap.endUse();
    EXPECT_FALSE(withoutMap.hasTargets());

    auto splits = shadowEntry(LR"(<RENDERPASS NAME="K"></RENDERPASS>)");
    Orvo::RenderPassPSSMShadowMap maps(*splits, nullptr);
    maps.beginUse();
    EXPECT_EQ(maps.getDepthPass().getUseCount(), 1);
    EXPECT_FALSE(maps.hasTargets());
    maps.endUse();
    EXPECT_EQ(maps.getDepthPass().getUseCount(), 0);
}

bool finiteMatrix(const platform::math::Matrix& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

TEST(ShadowLightCamera, StandsOnTheSunsSideLookingAtTheViewer) {
    struct Case {
        Vector3 towardsSun;
        Vector3 up;
    };
    // A light straight down (the sun at noon) or straight up has no
    // sideways axis with the usual up; it takes the z axis instead.
    const Case cases[] = {
        {{-1, 1, 0}, {0, 1, 0}},     {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}},
        {{-0.01f, 1, 0}, {0, 0, 1}}, {{0, 0, -1}, {0, 1, 0}},
    };
    const Vector3 viewer(3, 4, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.towardsSun.x << " " << c.towardsSun.y << " " << c.towardsSun.z);
        Orvo::LookAtCamera light(L"");
        Orvo::placeLightCamera(light, viewer, c.towardsSun, 100.0f, 30.0f);
        const Vector3 eye = light.getEyePosition();
        EXPECT_EQ(eye, viewer + c.towardsSun * 100.0f);
        EXPECT_EQ(light.getLookAt(), viewer);
        EXPECT_EQ(light.getUp(), c.up);
        EXPECT_EQ(light.getAspect(), 1.0f);
        EXPECT_EQ(light.getEffectiveFov(), 30.0);
        EXPECT_TRUE(finiteMatrix(light.getViewMatrix()));
        // A rotation and a shift: no axis collapsed.
        platform::math::Matrix inverse;
        float determinant = 0.0f;
        platform::math::matrixInverse(light.getViewMatrix(), inverse, &determinant);
        EXPECT_NEAR(determinant, 1.0f, 1e-4f);
        // The viewer lies ahead of the light, at the distance given times
        // the direction's length.
        const platform::math::Vector3 seen = platform::math::vec3TransformCoord(viewer, light.getViewMatrix());
        EXPECT_NEAR(seen.z, 100.0f * platform::math::vec3Length(c.towardsSun), 1e-3f);
        EXPECT_NEAR(seen.x, 0.0f, 1e-3f);
        EXPECT_NEAR(seen.y, 0.0f, 1e-3f);
    }
}

// Under the sun's own day (its default phases) the light camera stands
// above the ground whenever the sun is up, straight above the viewer at
// noon, and below it only at midnight.
TEST(ShadowLightCamera, FollowsTheSunsDefaultDay) {
    struct Case {
        int hour;
        float height;  // of the light camera over the viewer, in LIGHTDIST
    };
    // 45 degrees off the vertical in x and in z.
    const float slanted = std::sqrt(1.0f / 3.0f);
    const Case cases[] = {{12, 1.0f}, {9, slanted}, {15, slanted}, {0, -1.0f}};
    const Vector3 viewer(3, 4, 5);
    Orvo::SunLightSystem sun;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        sun.setTime(c.hour, 0, 0);
        Orvo::LookAtCamera light(L"");
        Orvo::placeLightCamera(light, viewer, sun.getLightDir(), 10000.0f, 45.0f);
        EXPECT_NEAR(light.getEyePosition().y - viewer.y, 10000.0f * c.height, 0.5f);
    }
}

// Where a point lands in the light camera's clip space.
Vector3 lightClip(const Orvo::Camera& light, const Vector3& world) {
    return platform::math::vec3TransformCoord(world, light.getViewProjection());
}

// A viewer facing the sun, its slice from 1 to 10, and the light camera
// placed 30 away towards the sun with the field of view given and fitted to
// the slice with the offset given.
struct FittedLight {
    FittedLight(float fov, float zMinOffset) : viewer(L""), light(L"") {
        viewer.setAspect(1.0f);
        viewer.setFov(60.0);
        viewer.setNearFar(1.0, 10.0);
        viewer.setEyePosition({7, 4, 0.5f});
        viewer.setLookAt({-1, 0, 0});
        viewer.refreshMatrices();
        Orvo::placeLightCamera(light, viewer.getEyePosition(), towardsSun, 30.0f, fov);
        Orvo::fitLightToSlice(light, viewer, 1.0, 10.0, zMinOffset);
    }
    double nearDistance() const {
        double nearValue = 0, farValue = 0;
        light.getNearFar(nearValue, farValue);
        return nearValue;
    }
    const Vector3 towardsSun = platform::math::vec3Normalize({-1, 1, 0});
    Orvo::LookAtCamera viewer;
    Orvo::LookAtCamera light;
};

TEST(ShadowLightCamera, TheOffsetMovesTheNearPlaneAndTheSliceStaysInView) {
    const FittedLight plain(45.0f, 0.0f);
    for (const float offset : {0.0f, 0.5f, 2.0f, 7.25f}) {
        SCOPED_TRACE(offset);
        const FittedLight fitted(45.0f, offset);
        EXPECT_DOUBLE_EQ(fitted.nearDistance(), plain.nearDistance() + double(offset));
        EXPECT_DOUBLE_EQ(fitted.nearDistance(), 1.0 + double(offset));
        // The fitted projection starts its depth there: a point on the
        // light's axis at the near distance has depth 0, one beyond it more.
        const Vector3 eye = fitted.light.getEyePosition();
        const Vector3 axis = platform::math::vec3Normalize(fitted.light.getLookAt() - eye);
        EXPECT_NEAR(lightClip(fitted.light, eye + axis * (1.0f + offset)).z, 0.0f, 1e-5f);
        EXPECT_GT(lightClip(fitted.light, eye + axis * (2.0f + offset)).z, 1e-5f);
        // Every corner of the slice lies in the light's clip volume.
        for (int i = 0; i < 8; ++i) {
            const Vector3 ndc(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : 0.0f);
            const Vector3 corner = platform::math::vec3TransformCoord(ndc, fitted.viewer.getInverseViewProjection());
            const Vector3 p = lightClip(fitted.light, corner);
            EXPECT_TRUE(std::fabs(p.x) <= 1.0f && std::fabs(p.y) <= 1.0f && p.z >= 0.0f && p.z <= 1.0f)
                << i << ": " << p.x << " " << p.y << " " << p.z;
        }
    }
}

TEST(ShadowLightCamera, TheFieldOfViewBoundsWhatTheMapCovers) {
    // The slice seen from the light spans some 25 degrees across. A
    // narrower field of view is all the map covers across: the crop keeps
    // its whole width, so the projection's x scale is the field of view's
    // own, cot(fov / 2), and never less along y. A wider field of view is
    // cropped to the slice: the same projection for each.
    const FittedLight wide(90.0f, 0.0f);
    struct Case {
        float fov;
        bool narrow;
    };
    const Case cases[] = {{8.0f, true}, {10.0f, true}, {16.0f, true}, {60.0f, false}, {120.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        const FittedLight fitted(c.fov, 0.0f);
        EXPECT_EQ(fitted.light.getEffectiveFov(), double(c.fov));
        const platform::math::Matrix& projection = fitted.light.getProjection();
        const platform::math::Matrix& wideProjection = wide.light.getProjection();
        if (c.narrow) {
            const float own = 1.0f / std::tan(c.fov * 0.5f * 3.14159265f / 180.0f);
            EXPECT_NEAR(projection.m[0][0], own, own * 1e-4f);
            EXPECT_GE(projection.m[1][1], own * (1.0f - 1e-4f));
            EXPECT_GT(projection.m[0][0], wideProjection.m[0][0]);
        } else {
            EXPECT_NEAR(projection.m[0][0], wideProjection.m[0][0], 1e-3f);
            EXPECT_NEAR(projection.m[1][1], wideProjection.m[1][1], 1e-3f);
        }
        EXPECT_EQ(projection.m[2][3], 1.0f) << "a perspective projection";
    }
}

TEST(ShadowLightCamera, SlicePlanesKeepTheSliceAndLeaveTheCameraAlone) {
    Orvo::LookAtCamera camera(L"");
    camera.setAspect(1.0f);
    camera.setFov(60.0);
    camera.setNearFar(1.0, 100.0);
    camera.setEyePosition({0, 0, 0});
    camera.setLookAt({0, 0, 1});
    camera.refreshMatrices();
    platform::math::Plane nearPlane, farPlane;
    Orvo::slicePlanes(camera, 10.0, 31.0, nearPlane, farPlane);
    const std::pair<float, bool> depths[] = {{5, false}, {10.5f, true}, {30.5f, true}, {32, false}};
    for (const auto& [z, inside] : depths) {
        const Vector3 point(0, 0, z);
        const bool kept = platform::math::planeDotCoord(nearPlane, point) >= 0.0f &&
                          platform::math::planeDotCoord(farPlane, point) >= 0.0f;
        EXPECT_EQ(kept, inside) << z;
    }
    double nearValue = 0, farValue = 0;
    camera.getNearFar(nearValue, farValue);
    EXPECT_EQ(nearValue, 1.0);
    EXPECT_EQ(farValue, 100.0);
}

}  // namespace
