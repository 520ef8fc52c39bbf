// The deferred renderer without a device: the registries of active lights
// and templates, the DEFERRED_RENDERING keys (passes with their kinds,
// lights, the light chain), the switch that cannot turn on without RP_DEF
// and a device, the HDR bits handed to the light chain, and the bridge the
// scene's light attach points use.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/render/cube_map_pass.h"
#include "engine/render/deferred_light.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/pssm_shadow_map_pass.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_pass.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/scene_lights.h"
#include "testing/config_test_helpers.h"
#include "testing/log_capture.h"
#include "testing/reset.h"

namespace {

using Orvo::DeferredLight;
using Orvo::DeferredRenderer;

// Most checks here want this log empty: without a device no switch succeeds, so a value in it
// would mean a signal for a change that did not happen.
struct SwitchLog : sigslot::has_slots<> {
    std::vector<bool> values;
    void changed(const bool& on) { values.push_back(on); }
};

class DeferredRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before and after each test, as the tests set values that belong to whole classes,
        // such as the deferred permission and the shadow quality, and these would otherwise reach
        // the next test.
        orvo::testing::resetAllForTests();
        manager = std::make_unique<Orvo::RenderManager>(64, 32);
        renderer = std::make_unique<DeferredRenderer>(manager.get());
        renderer->enabledChanged.connect(&switches, &SwitchLog::changed);
    }
    void TearDown() override {
        // The renderer gives back its uses and references to the manager's passes when it goes, so
        // it has to go while the manager is still there.
        renderer.reset();
        manager.reset();
        orvo::testing::resetAllForTests();
    }

    // A pass of the manager, built from its description; the manager holds it.
    template <class Pass>
    Pass* addPass(const std::wstring& text) {
        Orvo::XMLNode node = orvotest::parse(text);
        auto* pass = new Pass(node, manager.get());
        manager->addRenderPass(pass);
        // Gives up the reference from new, so the manager's is the only one left. The returned
        // pointer is borrowed and stays valid as long as the manager keeps the pass.
        pass->release();
        return pass;
    }
    void readConfig(const std::wstring& text) { renderer->readConfig(orvotest::parse(text)); }

    SwitchLog switches;
    std::unique_ptr<Orvo::RenderManager> manager;
    std::unique_ptr<DeferredRenderer> renderer;
};

TEST_F(DeferredRendererTest, ActiveLightsAreHeldOnceAndRemovedByObject) {
    auto* a = new DeferredLight(L"A", DeferredLight::POINT);
    auto* b = new DeferredLight(L"A", DeferredLight::SPOT);
    EXPECT_FALSE(renderer->addLight(nullptr));
    EXPECT_TRUE(renderer->addLight(a));
    // A second add of the same object is refused and takes no further reference: the count stays
    // at 2, one from new and one from the list.
    EXPECT_FALSE(renderer->addLight(a));
    EXPECT_EQ(a->getRefCount(), 2);
    // Another light of the same name is a different light.
    EXPECT_TRUE(renderer->addLight(b));
    // With two lights of one name the search returns the one added first; the other is found once
    // the first is removed.
    EXPECT_EQ(renderer->findLight(L"A"), a);
    EXPECT_EQ(renderer->findLight(L"Z"), nullptr);

    // Cleared by hand to show that removal sets it again, so a light that is added later does not
    // count its old shadow as current.
    a->shadowDirty = false;
    EXPECT_TRUE(renderer->removeLight(a));
    EXPECT_TRUE(a->shadowDirty);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_FALSE(renderer->removeLight(a));
    EXPECT_FALSE(renderer->removeLight(nullptr));
    EXPECT_EQ(renderer->findLight(L"A"), b);
    a->release();
    b->release();
    // The test has released its own reference to the second light, which now lives through the
    // list alone until the renderer goes.
    EXPECT_EQ(renderer->getLights().size(), 1u);
}

TEST_F(DeferredRendererTest, TemplatesOfOneNameAreReplacedOnlyWhenAsked) {
    auto* first = new DeferredLight(L"Lamp", DeferredLight::POINT);
    auto* second = new DeferredLight(L"Lamp", DeferredLight::SPOT);
    EXPECT_FALSE(renderer->addLightTemplate(nullptr, true));
    EXPECT_TRUE(renderer->addLightTemplate(first, false));
    // The name is taken and replacing was not asked for, so the newcomer is refused without
    // keeping a reference, as its count of 1 shows.
    EXPECT_FALSE(renderer->addLightTemplate(second, false));
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_TRUE(renderer->addLightTemplate(second, true));
    // The replaced template loses the registry's reference and is back to the one from new.
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(renderer->findLightTemplate(L"Lamp"), second);
    // The same light again with replace stays once, with one reference.
    EXPECT_TRUE(renderer->addLightTemplate(second, true));
    EXPECT_EQ(renderer->getLightTemplates().size(), 1u);
    EXPECT_EQ(second->getRefCount(), 2);
    EXPECT_TRUE(renderer->removeLightTemplate(second));
    // A second removal finds nothing and must not release again, or the reference that the test
    // still holds would be gone.
    EXPECT_FALSE(renderer->removeLightTemplate(second));
    EXPECT_EQ(renderer->findLightTemplate(L"Lamp"), nullptr);
    first->release();
    second->release();
}

TEST_F(DeferredRendererTest, LightsFromTheDescriptionReplaceThoseOfTheSameName) {
    readConfig(
        L"<DEFERRED_RENDERING>"
        L"<ACTIVE_LIGHTS><LIGHT NAME=\"L\" TYPE=\"POINT\"/><LIGHT NAME=\"M\"/>"
        L"<LIGHT NAME=\"L\" TYPE=\"SPOT\"/></ACTIVE_LIGHTS>"
        L"<VORLAGE_LIGHTS><LIGHT NAME=\"T\" RADIUS=\"2\"/><LIGHT NAME=\"T\" RADIUS=\"3\"/></VORLAGE_LIGHTS>"
        L"</DEFERRED_RENDERING>");
    // Three descriptions make two lights. The second L takes out the first and is added at the
    // end, so the order is M, then L.
    ASSERT_EQ(renderer->getLights().size(), 2u);
    EXPECT_EQ(renderer->getLights()[0]->getName(), L"M");
    EXPECT_EQ(renderer->findLight(L"L")->type, DeferredLight::SPOT);
    // A count of 1 shows that the reader gave up its own reference and the registry is the sole
    // owner.
    EXPECT_EQ(renderer->findLight(L"L")->getRefCount(), 1);
    ASSERT_EQ(renderer->getLightTemplates().size(), 1u);
    EXPECT_EQ(renderer->findLightTemplate(L"T")->radius, 3.0f);
    EXPECT_EQ(renderer->findLightTemplate(L"T")->getRefCount(), 1);
    // A later description adds to the registries.
    readConfig(
        L"<DEFERRED_RENDERING><ACTIVE_LIGHTS><LIGHT NAME=\"M\" TYPE=\"POINT\"/></ACTIVE_LIGHTS>"
        L"</DEFERRED_RENDERING>");
    // M is replaced and L, which this description does not name, stays, so the number is still
    // two.
    ASSERT_EQ(renderer->getLights().size(), 2u);
    EXPECT_EQ(renderer->findLight(L"M")->type, DeferredLight::POINT);
}

TEST_F(DeferredRendererTest, PassKeysHoldAUseAndAReferenceAndCheckTheKind) {
    auto* gbuffer = addPass<Orvo::RenderPass>(L"<RENDERPASS NAME=\"GB\"/>");
    auto* plain = addPass<Orvo::RenderPass>(L"<RENDERPASS NAME=\"PLAIN\"/>");
    auto* cube = addPass<Orvo::RenderPassCubeMap>(L"<RENDERPASS NAME=\"CUBE\"/>");
    auto* pssm = addPass<Orvo::RenderPassPSSMShadowMap>(L"<RENDERPASS NAME=\"PSSM\"/>");
    // A made-up address that is just handed on and compared. It must not be dereferenced, and the
    // test relies on the pass doing nothing more than store it.
    auto* graph = reinterpret_cast<Orvo::SceneGraph*>(uintptr_t(0x1000));
    // Set before the description is read, so the G-buffer pass has to receive the graph when it is
    // put in its slot.
    renderer->setSceneGraph(graph);
    readConfig(
        L"<DEFERRED_RENDERING GBUFFER_PASS=\"GB\" SHADOWPASS_SPOT=\"PLAIN\" SHADOWPASS_POINT=\"CUBE\" "
        L"SHADOWPASS_DIRECTION=\"PSSM\"/>");
    EXPECT_EQ(renderer->getGBufferPass(), gbuffer);
    EXPECT_EQ(gbuffer->getSceneGraph(), graph);
    EXPECT_EQ(renderer->getSpotShadowPass(), plain);
    EXPECT_EQ(renderer->getPointShadowPass(), cube);
    EXPECT_EQ(renderer->getDirectionShadowPass(), pssm);
    // Two separate counts: one use for the slot the pass fills, and two references, the manager's
    // and the renderer's.
    for (Orvo::RenderPass* pass : std::vector<Orvo::RenderPass*>{gbuffer, plain, cube, pssm}) {
        EXPECT_EQ(pass->getUseCount(), 1) << Orvo::toNarrow(pass->getName());
        EXPECT_EQ(pass->getRefCount(), 2) << Orvo::toNarrow(pass->getName());
    }

    // Wrong kinds and unknown names leave the slot empty and give back the
    // old pass's use and reference.
    Orvo::test::LogCapture log;
    // PLAIN is good enough for the spot slot but not for the point slot, which needs a cube map
    // pass. The spot key is missing here, so that slot keeps its pass, as the use count of PLAIN
    // shows below.
    readConfig(L"<DEFERRED_RENDERING SHADOWPASS_POINT=\"PLAIN\" SHADOWPASS_DIRECTION=\"CUBE\" GBUFFER_PASS=\"NONE\"/>");
    EXPECT_EQ(renderer->getPointShadowPass(), nullptr);
    EXPECT_EQ(renderer->getDirectionShadowPass(), nullptr);
    EXPECT_EQ(renderer->getGBufferPass(), nullptr);
    EXPECT_EQ(cube->getUseCount(), 0);
    EXPECT_EQ(pssm->getUseCount(), 0);
    EXPECT_EQ(gbuffer->getUseCount(), 0);
    EXPECT_EQ(gbuffer->getRefCount(), 1);
    EXPECT_EQ(plain->getUseCount(), 1);
    EXPECT_TRUE(log.contains(L"no CUBE_MAP pass"));
    EXPECT_TRUE(log.contains(L"no pass named NONE"));

    // Destroying the renderer has to give back the slot it still holds. The pass can be read
    // afterwards because the manager keeps it.
    renderer.reset();
    EXPECT_EQ(plain->getUseCount(), 0);
    EXPECT_EQ(plain->getRefCount(), 1);
}

TEST_F(DeferredRendererTest, ItStaysOffWithoutPermissionOrDeviceAndSignalsNothing) {
    const struct {
        bool allowed;
        const wchar_t* text;
    } cases[] = {
        {false, L"<DEFERRED_RENDERING ENABLE=\"1\"/>"},
        {true, L"<DEFERRED_RENDERING ENABLE=\"1\"/>"},
        {false, L"<DEFERRED_RENDERING ENABLE=\"0\"/>"},
    };
    // Both ways of switching on are tried, the ENABLE key and a direct call. The second case has
    // the permission, so there it is the missing device that refuses.
    for (const auto& c : cases) {
        DeferredRenderer::setDeferredAllowed(c.allowed);
        readConfig(c.text);
        EXPECT_FALSE(renderer->isEnabled()) << Orvo::toNarrow(c.text);
        EXPECT_FALSE(renderer->isCreated());
        EXPECT_FALSE(renderer->setEnabled(true));
    }
    EXPECT_TRUE(switches.values.empty());
    std::array<std::shared_ptr<platform::gfx::Texture>, 4> gbuffer;
    // Without targets these calls report false and draw nothing, so a caller can make them without
    // asking for the state first.
    EXPECT_FALSE(renderer->getGBufferTextures(gbuffer));
    EXPECT_FALSE(renderer->renderLights(Orvo::DeferredView{}, nullptr));
    EXPECT_FALSE(renderer->beginGBuffer());
}

TEST_F(DeferredRendererTest, TheLightChainIsFloatingPointExactlyWithTheDeferredBit) {
    const struct {
        uint32_t flags;
        uint32_t chain;
    } cases[] = {{0, 0}, {2, 6}, {4, 0}, {5, 1}, {7, 7}, {3, 7}};
    for (const auto& c : cases) {
        // The renderer keeps the flags as given and derives the chain's. With bit 2 the chain gets
        // 6 plus bit 1 if set, so 3 becomes 7. Without it just bit 1 passes, so 5 becomes 1 and 4
        // becomes 0.
        renderer->setHdrFlags(c.flags);
        EXPECT_EQ(renderer->getHdrFlags(), c.flags);
        EXPECT_EQ(renderer->getLightChain().getHdrFlags(), c.chain) << c.flags;
        // The format of the light targets depends on bit 2 alone, so 4 and 5 stay at 8 bits per
        // channel.
        EXPECT_EQ(DeferredRenderer::lightTargetFormat(c.flags),
                  (c.flags & 2) ? platform::gfx::FMT_A16B16G16R16F : platform::gfx::FMT_A8R8G8B8);
    }
}

TEST_F(DeferredRendererTest, LightPostEffectsGoIntoTheLightChain) {
    // The defaults before any description is read: no blur, and if it is switched on, just with
    // soft shadows.
    EXPECT_FALSE(renderer->getBlurLights());
    EXPECT_TRUE(renderer->getBlurOnlyWithSoftShadows());
    readConfig(
        L"<DEFERRED_RENDERING><LIGHT_POSTEFFECTS ENABLE=\"1\" ENABLE_ONLY_WITH_SOFT_SHADOWS=\"0\">"
        L"<POSTEFFECT NAME=\"Soft\" PRIORITY=\"5\"/><POSTEFFECT NAME=\"Softer\" TYPE=\"MASK\"/>"
        L"</LIGHT_POSTEFFECTS></DEFERRED_RENDERING>");
    EXPECT_TRUE(renderer->getBlurLights());
    EXPECT_FALSE(renderer->getBlurOnlyWithSoftShadows());
    ASSERT_EQ(renderer->getLightChain().getEffects().size(), 2u);
    EXPECT_EQ(renderer->getLightChain().getEffects()[0]->getName(), L"Soft");
    EXPECT_EQ(renderer->getLightChain().getEffects()[1]->getName(), L"Softer");
    // No light is active here. The answer is still yes, because the description turned off the
    // condition that asks for soft shadows.
    EXPECT_TRUE(renderer->wantsSoftLights());
    renderer->setBlurLights(false);
    EXPECT_FALSE(renderer->wantsSoftLights());
}

TEST_F(DeferredRendererTest, SoftLightsOnlyWithSoftShadowsNeedALightThatCastsThem) {
    // The description leaves out ENABLE_ONLY_WITH_SOFT_SHADOWS, so its default applies. Neither
    // light meets it: one casts shadows but may not soften them, the other names no shadow type.
    readConfig(
        L"<DEFERRED_RENDERING><LIGHT_POSTEFFECTS ENABLE=\"1\"><POSTEFFECT NAME=\"Soft\"/>"
        L"</LIGHT_POSTEFFECTS><ACTIVE_LIGHTS><LIGHT NAME=\"Hard\" SHADOW_TYPE=\"DYNAMIC\" "
        L"CAN_USE_SOFTSHADOWS=\"0\"/><LIGHT NAME=\"None\"/></ACTIVE_LIGHTS></DEFERRED_RENDERING>");
    EXPECT_FALSE(renderer->wantsSoftLights());
    // The blur setting and its effect stay from the first description, so adding one suitable
    // light is enough to change the answer.
    readConfig(
        L"<DEFERRED_RENDERING><ACTIVE_LIGHTS><LIGHT NAME=\"Soft\" SHADOW_TYPE=\"NONE STATIC STATIC STATIC\"/>"
        L"</ACTIVE_LIGHTS></DEFERRED_RENDERING>");
    EXPECT_TRUE(renderer->wantsSoftLights());
    // The shadow type lists one word per quality, starting at 0. At quality 0 the light therefore
    // has NONE, casts nothing and no longer asks for soft light.
    DeferredLight::setShadowQuality(0);
    EXPECT_FALSE(renderer->wantsSoftLights());
}

TEST_F(DeferredRendererTest, ALightAttachPointClonesItsTemplateIntoTheActiveLights) {
    // The manager's own deferred renderer is the scene's light host: the
    // first renderer made takes the place.
    renderer.reset();
    DeferredRenderer* host = manager->getDeferredRenderer();
    ASSERT_NE(Orvo::getSceneLightHost(), nullptr);
    host->readConfig(
        orvotest::parse(L"<DEFERRED_RENDERING><VORLAGE_LIGHTS><LIGHT NAME=\"Lantern\" TYPE=\"POINT\" RADIUS=\"4\"/>"
                        L"</VORLAGE_LIGHTS></DEFERRED_RENDERING>"));
    DeferredLight* model = host->findLightTemplate(L"Lantern");
    ASSERT_NE(model, nullptr);
    Orvo::XMLNode node = orvotest::parse(L"<LIGHT_ATTACH_POINT NAME=\"Hook\" LIGHT_NAME=\"Lantern\"/>");
    {
        Orvo::BaseObjekt::LightAttachPoint point(node);
        point.switchOn();
        // Switching on twice must not add a second clone.
        point.switchOn();
        ASSERT_EQ(host->getLights().size(), 1u);
        DeferredLight* light = host->getLights()[0];
        // The point works on a copy, so changes to its light leave the template as it was for
        // other points.
        EXPECT_NE(light, model);
        EXPECT_EQ(light->radius, 4.0f);
        EXPECT_EQ(light->getAttachPoint(), &point);
        // One reference belongs to the list and one to the attach point, so the light is still
        // there after switching off takes it out of the list.
        EXPECT_EQ(light->getRefCount(), 2);
        point.switchOff();
        EXPECT_TRUE(host->getLights().empty());
        point.switchOn();
        EXPECT_EQ(host->getLights().size(), 1u);
    }
    // The destroyed point takes its light out.
    EXPECT_TRUE(host->getLights().empty());
    // The manager's renderer goes with it and must withdraw as the scene's light host, or attach
    // points would go on calling a destroyed object.
    manager.reset();
    EXPECT_EQ(Orvo::getSceneLightHost(), nullptr);
}

TEST_F(DeferredRendererTest, SavingWithoutADeviceSaysSo) {
    // The caller gets a message to show, not an error code; this one says that there is no
    // graphics device and nothing was saved.
    EXPECT_EQ(renderer->saveTargets(L"dump"), L"kein Grafikgerät, nichts gespeichert!");
}

}  // namespace
