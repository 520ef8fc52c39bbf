// The render manager on a device: the HDR chain switched on by its console
// command and made again at the new size when the back buffer it follows
// changes, the depth-stencil surface the description asks for across a
// lost device, and texture dumps that stay below the user folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/core/app_info.h"
#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/forward_renderer.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/post_effect.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_manager.h"
#include "platform/gfx/texture.h"
#include "platform/os/folders.h"
#include "testing/config_test_helpers.h"
#include "testing/console_test_helpers.h"
#include "testing/file_test_helpers.h"
#include "testing/gl_engine_device.h"
#include "testing/log_capture.h"

namespace {

namespace gfx = platform::gfx;
using Orvo::HDRRenderer;
using Orvo::RenderManager;

// Keeps the manager under test on top of the device fixture. Tests that call load twice replace
// the manager, so references taken from the first one end there.
class RenderManagerGlTest : public resourcetest::EngineDeviceTest {
protected:
    void TearDown() override {
        // The manager goes first, while the device of the base class still exists. The HDR mode
        // and the deferred permission are static and would outlive it, so they are put back by
        // hand before the next test.
        manager.reset();
        HDRRenderer::setProcessHdrMode(0);
        Orvo::DeferredRenderer::setDeferredAllowed(false);
        EngineDeviceTest::TearDown();
    }

    RenderManager& load(const std::wstring& text) {
        // With -1 for both sides the manager follows the back buffer instead of a size of its own,
        // which the resize tests depend on. The new manager is complete before the assignment
        // releases an earlier one.
        manager = std::make_unique<RenderManager>(-1, -1);
        manager->load(orvotest::parse(text));
        return *manager;
    }

    // What the device interface does when the player picks a smaller mode.
    void resizeBackBuffer(uint32_t width, uint32_t height) {
        Orvo::D3DInterface& d3d = Orvo::D3DInterface::getInstance();
        // The order is that of a Direct3D 9 reset: holders of device resources let go of them
        // first, the device is reset, and only then are they told to make them again. The new size
        // is announced last, when the device already has it.
        d3d.onDeviceLost();
        // Starts from a copy of the present parameters, so the reset changes nothing but the size.
        gfx::DeviceParams smaller = device->params();
        smaller.backBufferWidth = width;
        smaller.backBufferHeight = height;
        // A negative result means failure. The assertion leaves just this helper, not the test
        // that called it, so a failed reset skips the two notices below and the test goes on to
        // its own checks.
        ASSERT_GE(device->reset(smaller), 0);
        d3d.onDeviceReset();
        d3d.onResolutionChanged(width, height);
    }

    std::unique_ptr<RenderManager> manager;
};

TEST_F(RenderManagerGlTest, TheHdrCommandBuildsTheChainAndAResizeBuildsItAgainAtTheNewSize) {
    // The description names an HDR mode, yet that alone builds no chain: it stays unready until
    // the command below sets the process-wide mode.
    RenderManager& rm = load(L"<RENDER><HDR_RENDERING HDR_MODE=\"F P\" GLARE_TYPE=\"2\"/></RENDER>");
    HDRRenderer& hdr = rm.getHdrRenderer();
    EXPECT_FALSE(hdr.isChainReady());

    EXPECT_EQ(consoletest::run(L"RP_HDR 5"), L"gesetzt");
    ASSERT_TRUE(hdr.isChainReady());
    EXPECT_EQ(hdr.getHdrMode(), 5u);
    EXPECT_EQ(hdr.getSceneTexture()->width(), 640u);
    // The first bloom texture is an eighth of the back buffer on each side: 640 / 8 = 80 here, and
    // 200 / 8 = 25 for the height after the resize.
    EXPECT_EQ(hdr.getBloomTexture(0)->width(), 80u);
    // The bits reached the other renderers: forward and post targets in
    // half floats, the deferred renderer told.
    EXPECT_EQ(rm.getForwardRenderer().getHdrMode(), 5u);
    EXPECT_EQ(rm.getPostEffectRenderer().getHdrFlags(), 5u);
    EXPECT_EQ(rm.getDeferredRenderer()->getHdrFlags(), 5u);
    ASSERT_NE(rm.getForwardRenderer().getColorTexture(), nullptr);
    EXPECT_EQ(rm.getForwardRenderer().getColorTexture()->format(), gfx::FMT_A16B16G16R16F);
    ASSERT_NE(rm.getPostEffectRenderer().getSourceTexture(), nullptr);
    EXPECT_EQ(rm.getPostEffectRenderer().getSourceTexture()->format(), gfx::FMT_A16B16G16R16F);

    resizeBackBuffer(320, 200);
    ASSERT_TRUE(hdr.isChainReady());
    EXPECT_EQ(hdr.getSceneTexture()->width(), 320u);
    // The scaled scene is a quarter of the back buffer: 320 / 4 = 80.
    EXPECT_EQ(hdr.getScaledTexture()->width(), 80u);
    EXPECT_EQ(hdr.getBloomTexture(0)->height(), 25u);
    EXPECT_EQ(rm.getForwardRenderer().getColorTexture()->width(), 320u);
    EXPECT_EQ(rm.getPostEffectRenderer().getSourceTexture()->width(), 320u);
    // The manager's size signal alone makes the targets again.
    const std::shared_ptr<gfx::Texture> scaled = hdr.getScaledTexture();
    // Holding both old textures keeps their memory taken, so a newly made texture cannot get the
    // same address and be mistaken for the old one in the comparisons below.
    const std::shared_ptr<gfx::Texture> forward = rm.getForwardRenderer().getColorTexture();
    // The size is the one already in force. The targets must be made again all the same, not
    // skipped because nothing changed.
    Orvo::D3DInterface::getInstance().onResolutionChanged(320, 200);
    EXPECT_NE(hdr.getScaledTexture(), scaled);
    EXPECT_NE(rm.getForwardRenderer().getColorTexture(), forward);

    EXPECT_EQ(consoletest::run(L"RP_HDR 0"), L"gesetzt");
    EXPECT_FALSE(hdr.isChainReady());
    // Switching HDR off does not drop the forward target; it is there again in the eight-bit
    // format.
    EXPECT_EQ(rm.getForwardRenderer().getColorTexture()->format(), gfx::FMT_A8R8G8B8);
}

TEST_F(RenderManagerGlTest, ADepthStencilSurfaceIsMadeOnlyWhenAskedAndFollowsTheDevice) {
    // The next load releases this manager, so the reference none must not be used beyond the check
    // that follows.
    RenderManager& none = load(L"<RENDER/>");
    EXPECT_EQ(none.getDepthStencilSurface(), nullptr);

    RenderManager& rm = load(L"<RENDER CREATE_DEPTH_STENCIL=\"1\"/>");
    ASSERT_NE(rm.getDepthStencilSurface(), nullptr);
    EXPECT_EQ(rm.getDepthStencilSurface()->width(), 640u);
    EXPECT_EQ(rm.getDepthStencilSurface()->height(), 480u);
    EXPECT_EQ(rm.getDepthStencilSurface()->format(), gfx::FMT_D24S8);

    // The surface has to be gone as soon as the loss is announced, before any reset takes place.
    Orvo::D3DInterface::getInstance().onDeviceLost();
    EXPECT_EQ(rm.getDepthStencilSurface(), nullptr);
    // The helper announces the loss once more, so the manager hears of it twice before a single
    // reset. The surface must still come back, at the new width.
    resizeBackBuffer(320, 200);
    ASSERT_NE(rm.getDepthStencilSurface(), nullptr);
    EXPECT_EQ(rm.getDepthStencilSurface()->width(), 320u);

    // Switching the surface off at run time releases it at once; no lost device or reset is
    // needed.
    rm.setDepthStencilParams(false, gfx::FMT_D24S8);
    EXPECT_EQ(rm.getDepthStencilSurface(), nullptr);
    // Here the format name carries its D3DFMT_ prefix. The test without a device reads the same
    // format from the bare word D16.
    RenderManager& fixed = load(L"<RENDER CREATE_DEPTH_STENCIL=\"1\" DEPTH_STENCIL_FORMAT=\"D3DFMT_D16\"/>");
    ASSERT_NE(fixed.getDepthStencilSurface(), nullptr);
    EXPECT_EQ(fixed.getDepthStencilSurface()->format(), gfx::FMT_D16);
}

TEST_F(RenderManagerGlTest, DumpFoldersOutsideTheUserFolderAreRefusedWithTheRealAnswer) {
    load(L"<RENDER/>");
    // The chain is switched on first so that there are targets to dump. A refusal below then comes
    // from the folder and not from missing textures.
    ASSERT_EQ(consoletest::run(L"RP_HDR 7"), L"gesetzt");
    // Three ways out of the user folder: a step up at the start, an absolute path, and a path that
    // leaves only when it is resolved, since a/../../b goes down one level and up two and so ends
    // as ../b.
    for (const wchar_t* folder : {L"../outside", L"/tmp/outside", L"a/../../b"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(consoletest::run(std::wstring(L"RP_HDR_SaveAll ") + folder),
                  L"Ordner nicht erlaubt, nichts gespeichert!");
        EXPECT_EQ(consoletest::run(std::wstring(L"RP_DEF_SaveAll ") + folder),
                  L"Ordner nicht erlaubt, nichts gespeichert!");
    }
}

// A new back-buffer size reaches the effects of both chains: the active post
// effects and the deferred renderer's light effects pack their texel arrays
// for it; an effect outside the chain is left as it was.
TEST_F(RenderManagerGlTest, TheEffectsOfBothChainsFollowANewSize) {
    // The common tail of three POSTEFFECT elements. Each of them opens its tag with a NAME and
    // lets this text finish it, so all three carry the same 8 by 8 texel constant and differ only
    // in where they stand.
    const std::wstring texels =
        L" EFFECT=\"PostCopy\"><CONSTANT_FLOATS FILL=\"g_None\" TYPE=\"FLOAT2_TEXEL\"><PARAM X=\"8\" "
        L"Y=\"8\"/></CONSTANT_FLOATS></POSTEFFECT>";
    RenderManager& rm =
        load(L"<RENDER><POSTEFFECT NAME=\"Live\"" + texels + L"<POSTEFFECT NAME=\"Idle\"" + texels +
             L"<ACTIVE_POSTEFFECTS>\"|Live|\"</ACTIVE_POSTEFFECTS><DEFERRED_RENDERING><LIGHT_POSTEFFECTS>"
             L"<POSTEFFECT NAME=\"Soft\"" +
             texels + L"</LIGHT_POSTEFFECTS></DEFERRED_RENDERING></RENDER>");
    const Orvo::PostEffect& live = *rm.findPostEffect(L"Live");
    const Orvo::PostEffect& idle = *rm.findPostEffect(L"Idle");
    ASSERT_EQ(rm.getDeferredRenderer()->getLightChain().getEffects().size(), 1u);
    const Orvo::PostEffect& soft = *rm.getDeferredRenderer()->getLightChain().getEffects()[0];
    ASSERT_EQ(live.getConstants().size(), 1u);
    ASSERT_EQ(idle.getConstants().size(), 1u);
    ASSERT_EQ(soft.getConstants().size(), 1u);
    // A copy, not a reference: compared with the live array after the resize, a reference would
    // equal itself whatever happened.
    const std::vector<float> idleBefore = idle.getConstants()[0]->values;

    resizeBackBuffer(320, 200);
    // Eight texels become 8 / 320 = 0.025 across and 8 / 200 = 0.04 down. The vectors are compared
    // without a tolerance, so the packed values must equal these float quotients exactly.
    EXPECT_EQ(live.getConstants()[0]->values, (std::vector<float>{8.0f / 320.0f, 8.0f / 200.0f}));
    EXPECT_EQ(soft.getConstants()[0]->values, (std::vector<float>{8.0f / 320.0f, 8.0f / 200.0f}));
    EXPECT_EQ(idle.getConstants()[0]->values, idleBefore);
}

TEST_F(RenderManagerGlTest, SwitchingDeferredRenderingSwitchesThePassListsAndThePostEffects) {
    // F stands only in the forward list and D only in the deferred one, so their use counts tell
    // which list is in force.
    RenderManager& rm = load(
        L"<RENDER><RENDERPASS NAME=\"F\"/><RENDERPASS NAME=\"D\"/><POSTEFFECT NAME=\"Idle\"/>"
        L"<POSTEFFECT NAME=\"Live\"/><ACTIVE_RENDERPASSES_FORWARD>\"|F|\"</ACTIVE_RENDERPASSES_FORWARD>"
        L"<ACTIVE_RENDERPASSES_DEFERRED>\"|D|\"</ACTIVE_RENDERPASSES_DEFERRED>"
        L"<ACTIVE_POSTEFFECTS>\"|Live|\"</ACTIVE_POSTEFFECTS></RENDER>");
    EXPECT_EQ(rm.findPass(L"F")->getUseCount(), 1);
    EXPECT_EQ(rm.findPass(L"D")->getUseCount(), 0);

    EXPECT_EQ(consoletest::run(L"RP_DEF 1"), L"gesetzt");
    ASSERT_TRUE(rm.getDeferredRenderer()->isEnabled());
    EXPECT_TRUE(rm.getForwardRenderer().isDeferred());
    EXPECT_TRUE(rm.getPostEffectRenderer().isDeferredMode());
    // The mode reaches Idle as well, though it is not in the active chain.
    EXPECT_TRUE(rm.findPostEffect(L"Idle")->isDeferred());
    EXPECT_TRUE(rm.findPostEffect(L"Live")->isDeferred());
    // The switch has to give back the uses of the list it leaves and take those of the list it
    // enters. Without the first half F would stay at 1 beside D.
    EXPECT_EQ(rm.findPass(L"F")->getUseCount(), 0);
    EXPECT_EQ(rm.findPass(L"D")->getUseCount(), 1);

    EXPECT_EQ(consoletest::run(L"RP_DEF 0"), L"gesetzt");
    EXPECT_FALSE(rm.getForwardRenderer().isDeferred());
    EXPECT_FALSE(rm.findPostEffect(L"Live")->isDeferred());
    EXPECT_EQ(rm.findPass(L"F")->getUseCount(), 1);
    EXPECT_EQ(rm.findPass(L"D")->getUseCount(), 0);
}

TEST_F(RenderManagerGlTest, APassOfBothModesReplacedByALaterDescriptionSurvivesTheSwitchToDeferred) {
    RenderManager& rm =
        load(L"<RENDER><RENDERPASS NAME=\"Both\"/><ACTIVE_RENDERPASSES>\"|Both|\"</ACTIVE_RENDERPASSES></RENDER>");
    // Calls load on the manager itself, because the fixture's helper would make a new manager and
    // nothing would be replaced. The first Both is released here.
    rm.load(
        orvotest::parse(L"<RENDER><RENDERPASS NAME=\"Both\" EVERY_FRAME=\"3\"/>"
                        L"<ACTIVE_RENDERPASSES>\"|Both|\"</ACTIVE_RENDERPASSES></RENDER>"));
    Orvo::RenderPass* pass = rm.findPass(L"Both");
    // Checked before the switch, since switching makes use of whatever pointers this list holds.
    // It must hold the new pass and not the released one.
    ASSERT_EQ(rm.getForwardRenderer().getDeferredPasses(), std::vector<Orvo::RenderPass*>{pass});
    EXPECT_EQ(consoletest::run(L"RP_DEF 1"), L"gesetzt");
    ASSERT_TRUE(rm.getForwardRenderer().isDeferred());
    // The pass leaves the forward list's use and gains the deferred list's, so the count ends at
    // 1, neither 0 nor 2.
    EXPECT_EQ(pass->getUseCount(), 1);
    EXPECT_EQ(consoletest::run(L"RP_DEF 0"), L"gesetzt");
    EXPECT_EQ(pass->getUseCount(), 1);
}

TEST_F(RenderManagerGlTest, TheTestDescriptionTurnsTheWholePipelineOnWithoutAComplaint) {
    // Has to run before the description is loaded, or the isLoaded checks further down would find
    // no compiled effects. It also stands before the log capture, so its own messages are not
    // searched.
    resourcetest::loadShippedGameEffects();
    Orvo::test::LogCapture log;
    Orvo::XMLNode description;
    ASSERT_TRUE(Orvo::loadConfig(description, L"data\\test\\renderpass_full.rp", Orvo::CONFIG_SOURCE_FILE));
    manager = std::make_unique<RenderManager>(-1, -1);
    RenderManager& rm = *manager;
    rm.load(description);
    // Looks for the manager's own name in the log, so messages that do not carry it are let
    // through.
    EXPECT_FALSE(log.contains(L"RenderManager")) << Orvo::toNarrow(log.text());

    EXPECT_EQ(rm.getRenderPasses().size(), 8u);
    std::vector<std::wstring> chain;
    // Collects the names first, so that the chain is compared as a whole: a missing, extra or
    // misplaced effect fails alike.
    for (Orvo::PostEffect* effect : rm.getActivePostEffects()) {
        chain.push_back(effect->getName());
        EXPECT_EQ(effect->getSkipLevel(), 1u);
    }
    EXPECT_EQ(chain, (std::vector<std::wstring>{L"Blur", L"Pair", L"Motion", L"Focus", L"Rain", L"Rays", L"Cutout"}));
    // The shipped post effects were compiled for them.
    EXPECT_TRUE(rm.findPostEffect(L"Blur")->isLoaded());
    EXPECT_TRUE(rm.findPostEffect(L"Cutout")->isLoaded());
    // Starts at a value other than the expected 2, so a call that returned true without writing
    // would be noticed.
    float radius = 0.0f;
    EXPECT_TRUE(rm.getParamFloat(L"BlurRadius", radius));
    EXPECT_FLOAT_EQ(radius, 2.0f);
    EXPECT_EQ(rm.getWaterQuality(), 2);
    EXPECT_EQ(rm.getShadowQuality(), 3);
    EXPECT_EQ(rm.findPass(L"Water")->getQuality(), 2);
    EXPECT_EQ(rm.getOverlayPasses().size(), 1u);
    ASSERT_NE(rm.getDepthStencilSurface(), nullptr);
    EXPECT_NE(rm.getForwardRenderer().getColorTexture(), nullptr);
    EXPECT_TRUE(rm.getPostEffectRenderer().isCreated());
    EXPECT_NE(rm.getHdrRenderer().getHdrEffect(), nullptr);

    EXPECT_EQ(consoletest::run(L"RP_HDR 5"), L"gesetzt");
    EXPECT_TRUE(rm.getHdrRenderer().isChainReady());
    EXPECT_EQ(rm.getPostEffectRenderer().getSourceTexture()->format(), gfx::FMT_A16B16G16R16F);
}

// The device fixture runs with the compiled-effect cache off, as the program
// does. The user folder is the current folder until a test sets one, so with
// the cache on each effect the chain loads would leave an entry there (in the
// source tree when the tests are started from it).
TEST_F(RenderManagerGlTest, TheChainsEffectsLeaveNoCacheInTheCurrentFolder) {
    // The shipped archive is found through the environment. Without the variable there is no
    // effect to load, so the test is skipped and does not fail.
    const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
    if (!run) GTEST_SKIP() << "ORVO_TEST_DATA is not set";
    // Declared outside the inner block, so the temporary folder is still there for the last check,
    // after the guard has put the current folder back.
    const Orvo::test::TempFolder folder;
    {
        const Orvo::test::CurrentFolderGuard inFolder(folder.path());
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);

        Orvo::XMLNode description;
        ASSERT_TRUE(Orvo::loadConfig(description, L"data\\test\\renderpass_full.rp", Orvo::CONFIG_SOURCE_FILE));
        manager = std::make_unique<RenderManager>(-1, -1);
        manager->load(description);
        EXPECT_EQ(consoletest::run(L"RP_HDR 5"), L"gesetzt");
        // These load checks give the last one its meaning: had no effect been loaded, the cache
        // folder would be missing as well and the test would prove nothing.
        EXPECT_NE(manager->getHdrRenderer().getHdrEffect(), nullptr) << "the shipped HDR effect was not loaded";
        ASSERT_NE(manager->findPostEffect(L"Blur"), nullptr);
        EXPECT_TRUE(manager->findPostEffect(L"Blur")->isLoaded());
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "FXCache"));
}

}  // namespace
