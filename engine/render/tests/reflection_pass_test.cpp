// Mirror and water passes without a device: their keys, pass names and
// sub-passes, and how a quality the device cannot serve falls to 0.

#include <gtest/gtest.h>

#include <cwchar>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/render/reflection_pass.h"
#include "engine/render/water_pass.h"
#include "engine/scene/scene_graph.h"

namespace reflection_pass_test {

using Orvo::RenderPass;

// Builds the description by hand instead of parsing text. A null quality or technique leaves its
// attribute out altogether, which is a different input from an empty string: the keyword test
// expects 0 for a missing QUALITY but 1 for an empty one.
Orvo::XMLNode surfacePassNode(const wchar_t* name, const wchar_t* quality, const wchar_t* technique = nullptr) {
    Orvo::XMLNode node(L"RENDERPASS");
    node.addAttribute(L"NAME", std::wstring(name));
    if (quality) node.addAttribute(L"QUALITY", std::wstring(quality));
    if (technique) node.addAttribute(L"TECHNIQUE", std::wstring(technique));
    return node;
}

TEST(SurfacePassKeys, QualityKeyword) {
    // The match is exact and minds the case. Words that are present but unknown give 1, so both
    // L"high" and L"3" end at 1 and not at 3.
    const std::pair<const wchar_t*, int32_t> cases[] = {
        {nullptr, 0}, {L"NONE", 0}, {L"LOW", 1}, {L"MEDIUM", 2}, {L"HIGH", 3},
        {L"high", 1}, {L"", 1},     {L"3", 1},   {L"ULTRA", 1},
    };
    for (const auto& [keyword, quality] : cases) {
        // The keywords are plain ASCII, so narrowing each wchar_t to char loses nothing. Null
        // needs its own label because std::wcslen must not be given a null pointer.
        SCOPED_TRACE(keyword ? std::string(keyword, keyword + std::wcslen(keyword)) : std::string("(none)"));
        Orvo::XMLNode node = surfacePassNode(L"Spiegel", keyword);
        EXPECT_EQ(Orvo::RenderPassReflection(node, nullptr).getQuality(), quality);
        EXPECT_EQ(Orvo::RenderPassWater(node, nullptr).getQuality(), quality);
    }
}

TEST(SurfacePassKeys, PassNamesAndTechniques) {
    Orvo::XMLNode node = surfacePassNode(L"See", L"HIGH", L"T_NORMAL");
    Orvo::RenderPassReflection mirror(node, nullptr);
    EXPECT_EQ(mirror.getTechnique(), RenderPass::T_NORMAL);
    EXPECT_EQ(mirror.getPassNames(), (std::vector<std::wstring>{L"See", L"COMPOSE"}));
    // The inner pass takes over the entry's name but not its technique: T_NORMAL stays with the
    // mirror while its reflection pass draws T_DIFFUSE.
    EXPECT_EQ(mirror.getReflectionPass().getPassNames(), (std::vector<std::wstring>{L"See", L"REFLECTION"}));
    EXPECT_EQ(mirror.getReflectionPass().getTechnique(), RenderPass::T_DIFFUSE);

    // The water pass always draws diffuse, whatever the entry says.
    Orvo::RenderPassWater water(node, nullptr);
    EXPECT_EQ(water.getTechnique(), RenderPass::T_DIFFUSE);
    EXPECT_EQ(water.getPassNames(), (std::vector<std::wstring>{L"See", L"WATER"}));
    // Refers to a pass inside the water pass, so the checks read the real object and not a copy.
    struct Sub {
        RenderPass& pass;
        const wchar_t* word;
        int32_t technique;
    };
    for (const Sub& sub : {Sub{water.getReflectionPass(), L"REFLECTION", RenderPass::T_DIFFUSE},
                           Sub{water.getRefractionPass(), L"REFRACTION", RenderPass::T_DIFFUSE},
                           Sub{water.getWaterDepthPass(), L"DEPTH", RenderPass::T_DEPTH_WATER}}) {
        EXPECT_EQ(sub.pass.getPassNames(), (std::vector<std::wstring>{L"See", sub.word}));
        EXPECT_EQ(sub.pass.getTechnique(), sub.technique);
        // HIGH from the entry stays with the water pass. Its sub-passes keep quality 0 and an
        // empty name of their own, though See stands in their pass names.
        EXPECT_EQ(sub.pass.getQuality(), 0);
        EXPECT_EQ(sub.pass.getName(), L"");
    }
}

TEST(SurfacePassUse, SubPassesFollowTheUseAndTheSceneGraph) {
    Orvo::XMLNode node = surfacePassNode(L"See", L"NONE");
    Orvo::RenderPassWater water(node, nullptr);
    Orvo::SceneGraph graph;
    water.setSceneGraph(&graph);
    const std::vector<RenderPass*> subs = {&water.getReflectionPass(), &water.getRefractionPass(),
                                           &water.getWaterDepthPass()};
    for (RenderPass* sub : subs) EXPECT_EQ(sub->getSceneGraph(), &graph);
    water.beginUse();
    // A second use of the water pass must not be handed on: the sub-passes stand at 1 after two
    // calls, and the two endUse calls bring them back to 0.
    water.beginUse();
    for (RenderPass* sub : subs) EXPECT_EQ(sub->getUseCount(), 1);
    // Quality 0 needs no targets: ready at once.
    EXPECT_TRUE(water.areTargetsReady());
    water.endUse();
    water.endUse();
    for (RenderPass* sub : subs) EXPECT_EQ(sub->getUseCount(), 0);
    // Readiness goes with the last use, even at quality 0.
    EXPECT_FALSE(water.areTargetsReady());
}

// Without a device no target can be made: every quality ends at 0, the
// pass ready to draw its surfaces without images. A quality below 0 used
// to step down for ever.
TEST(SurfacePassUse, QualitiesWithoutADeviceFallToNone) {
    for (const int32_t quality : {3, 2, 1, 7, -1, -5}) {
        SCOPED_TRACE(quality);
        Orvo::XMLNode node = surfacePassNode(L"Spiegel", nullptr);
        Orvo::RenderPassReflection mirror(node, nullptr);
        // The use has to come before setQuality. On an unused pass the number would merely be
        // stored, as the water pass below shows, and getQuality would return 3 instead of 0.
        mirror.beginUse();
        mirror.setQuality(quality);
        EXPECT_EQ(mirror.getQuality(), 0);
        EXPECT_TRUE(mirror.areTargetsReady());
        EXPECT_EQ(mirror.getTargetTexture(0), nullptr);
        EXPECT_EQ(mirror.getTargetEdge(), 0u);
    }
    // While unused the quality is only stored.
    Orvo::XMLNode node = surfacePassNode(L"See", nullptr);
    Orvo::RenderPassWater water(node, nullptr);
    water.setQuality(2);
    EXPECT_EQ(water.getQuality(), 2);
    EXPECT_FALSE(water.areTargetsReady());
}

}  // namespace reflection_pass_test
