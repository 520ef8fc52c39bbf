// The render manager without a device: the render description's rules, the
// order of the active post-effect chain, skip levels and qualities, the
// global parameter names and every RP_ console command with its reply and
// completion.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/render/cube_map_pass.h"
#include "engine/render/deferred_light.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/forward_renderer.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/linear_depth_pass.h"
#include "engine/render/post_effect.h"
#include "engine/render/post_effect_kinds.h"
#include "engine/render/pssm_shadow_map_pass.h"
#include "engine/render/reflection_pass.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_pass.h"
#include "engine/render/shadow_pass.h"
#include "engine/render/to_texture_pass.h"
#include "engine/render/water_pass.h"
#include "engine/render/zbuffer_pass.h"
#include "testing/config_test_helpers.h"
#include "testing/console_test_helpers.h"
#include "testing/log_capture.h"
#include "testing/reset.h"

namespace {

using Orvo::PostEffect;
using Orvo::RenderManager;

// Free values as the configuration text writes them.
std::wstring rmtNames(const std::vector<std::wstring>& names) {
    // Two names A and B become "|A|" "|B|" with a space after each. An empty list gives empty
    // text, and thus an element without values.
    std::wstring text;
    for (const std::wstring& name : names) text += L"\"|" + name + L"|\" ";
    return text;
}

// Keeps each value in the order it arrived, so a test sees what was announced and also how often.
// As a has_slots it disconnects itself when it is destroyed, which lets a log local to a test go
// before the manager it listens to.
struct RmtSignalLog : sigslot::has_slots<> {
    void skip(const uint32_t& level) { skips.push_back(level); }
    void shadow(const int32_t& quality) { shadows.push_back(quality); }
    void water(const int32_t& quality) { waters.push_back(quality); }
    void resized() { ++sizeSignals; }
    std::vector<uint32_t> skips;
    std::vector<int32_t> shadows;
    std::vector<int32_t> waters;
    int sizeSignals = 0;
};

// Each test gets a manager of its own through load. The reset runs at both ends, so a test neither
// starts from what another suite left nor leaves its own settings behind.
class RenderManagerTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override {
        // The manager is released before the static HDR and deferred switches are put back, so it
        // is not there to see them change.
        manager.reset();
        Orvo::HDRRenderer::setProcessHdrMode(0);
        Orvo::DeferredRenderer::setDeferredAllowed(false);
        orvo::testing::resetAllForTests();
    }

    // A manager of a fixed size that read the description's inner text.
    RenderManager& load(const std::wstring& inner, const std::wstring& rootAttributes = L"") {
        // A later call in the same test replaces the manager, and what was found through the
        // earlier one is released with it. A size of its own keeps the manager independent of any
        // back buffer.
        manager = std::make_unique<RenderManager>(640, 480);
        // The attributes go into the root's start tag and the inner text between the tags, so one
        // call can set top-level keys as well as passes and effects.
        const Orvo::XMLNode root = orvotest::parse(L"<RENDER " + rootAttributes + L">" + inner + L"</RENDER>");
        manager->load(root);
        return *manager;
    }

    std::vector<std::wstring> chainNames() const {
        std::vector<std::wstring> names;
        // Keeps the order of the chain, which is what the tests compare.
        for (PostEffect* effect : manager->getActivePostEffects()) names.push_back(effect->getName());
        return names;
    }

    std::unique_ptr<RenderManager> manager;
};

// A and C share MED and B is LOW, so the set shows both rules of the order: activated as A, B, C,
// the chain reads B, A, C.
const wchar_t* const kThreeEffects =
    L"<POSTEFFECT NAME=\"A\" PRIORITY=\"MED\" SKIP_PRIORITY=\"3\"/>"
    L"<POSTEFFECT NAME=\"B\" PRIORITY=\"LOW\" SKIP_PRIORITY=\"1\"/>"
    L"<POSTEFFECT NAME=\"C\" PRIORITY=\"MED\"/>";

TEST_F(RenderManagerTest, TheChainIsOrderedByPriorityAndEqualOnesKeepTheirActivationOrder) {
    RenderManager& rm = load(kThreeEffects);
    // Being described does not make an effect active. With no ACTIVE_POSTEFFECTS element the chain
    // starts empty.
    EXPECT_TRUE(chainNames().empty());
    for (const wchar_t* name : {L"A", L"B", L"C"}) rm.activatePostEffect(rm.findPostEffect(name));
    // B was activated second but goes to the front with its LOW priority. A and C are equal and
    // stay in the order of their calls.
    EXPECT_EQ(chainNames(), (std::vector<std::wstring>{L"B", L"A", L"C"}));
    // Activating again changes nothing; a nulled lookup neither.
    rm.activatePostEffect(rm.findPostEffect(L"A"));
    // The lookup finds no such effect and hands on null, which the call must accept and leave the
    // chain as it is.
    rm.activatePostEffect(rm.findPostEffect(L"nobody"));
    EXPECT_EQ(chainNames(), (std::vector<std::wstring>{L"B", L"A", L"C"}));
    EXPECT_TRUE(rm.findPostEffect(L"A")->isAttached());

    // Leaving the chain also clears the attached mark, while the effect itself stays with the
    // manager and can be activated again.
    rm.deactivatePostEffect(rm.findPostEffect(L"A"));
    EXPECT_EQ(chainNames(), (std::vector<std::wstring>{L"B", L"C"}));
    EXPECT_FALSE(rm.findPostEffect(L"A")->isAttached());
    // Back in: behind C now, its equal.
    rm.activatePostEffect(rm.findPostEffect(L"A"));
    EXPECT_EQ(chainNames(), (std::vector<std::wstring>{L"B", L"C", L"A"}));
}

TEST_F(RenderManagerTest, TheFilesActiveListEndsSortedAndInactiveNamesWin) {
    // Gone stands in both lists and Missing in both without being described at all. The inactive
    // list must win over the active one, and a name without an effect must be passed over in
    // either.
    load(
        L"<POSTEFFECT NAME=\"High\" PRIORITY=\"HIGH\"/><POSTEFFECT NAME=\"Low\" PRIORITY=\"LOW\"/>"
        L"<POSTEFFECT NAME=\"Med\" PRIORITY=\"MED\"/><POSTEFFECT NAME=\"Gone\"/>"
        L"<ACTIVE_POSTEFFECTS>" +
        rmtNames({L"High", L"Low", L"Med", L"Gone", L"Missing"}) +
        L"</ACTIVE_POSTEFFECTS>"
        L"<INACTIVE_POSTEFFECTS>" +
        rmtNames({L"Gone", L"Missing"}) + L"</INACTIVE_POSTEFFECTS>");
    // The file activates High, Low, Med in that order; the chain comes out by priority and not as
    // written.
    EXPECT_EQ(chainNames(), (std::vector<std::wstring>{L"Low", L"Med", L"High"}));
    // Gone has lost its place in the chain only. It still counts among the four effects of the
    // manager.
    EXPECT_EQ(manager->getPostEffects().size(), 4u);
}

TEST_F(RenderManagerTest, SkipLevelsReachTheChainAndAreAnnouncedOncePerChange) {
    RenderManager& rm = load(kThreeEffects, L"SKIP_POSTEFFECTS=\"2\"");
    RmtSignalLog log;
    // Connected after the load, so the 2 read from the file does not appear in the log. The list
    // holds only changes made from here on.
    rm.skipPostEffectsChanged.connect(&log, &RmtSignalLog::skip);
    EXPECT_EQ(rm.getSkipPostEffects(), 2u);
    // An effect joining the chain gets the level in force.
    rm.activatePostEffect(rm.findPostEffect(L"B"));
    EXPECT_EQ(rm.findPostEffect(L"B")->getSkipLevel(), 2u);
    EXPECT_EQ(rm.findPostEffect(L"A")->getSkipLevel(), 0u);  // not active
    rm.activatePostEffect(rm.findPostEffect(L"A"));
    EXPECT_TRUE(log.skips.empty());

    rm.setSkipPostEffects(5);
    // The repeated value must send no signal, so the list below has a single 5.
    rm.setSkipPostEffects(5);
    EXPECT_EQ(log.skips, std::vector<uint32_t>{5u});
    // A change also reaches effects that are in the chain already, not just those that join later.
    EXPECT_EQ(rm.findPostEffect(L"A")->getSkipLevel(), 5u);
    EXPECT_EQ(rm.findPostEffect(L"B")->getSkipLevel(), 5u);
    // The command takes the same way as the setter: the change to 0 is announced and joins the log
    // behind the 5.
    EXPECT_EQ(consoletest::run(L"RP_skipPosteffects 0"), L"gesetzt");
    EXPECT_EQ(log.skips, (std::vector<uint32_t>{5u, 0u}));
}

// The shadow quality reaches the sun's shadow pass, the water quality the
// water and mirror passes; the other kinds keep their own.
TEST_F(RenderManagerTest, QualitiesReachThePassesAndTheFirstSettingAlwaysCounts) {
    RenderManager& rm = load(
        L"<RENDERPASS NAME=\"SHADOW1\" TYPE=\"SHADOW\"/><RENDERPASS NAME=\"W\" TYPE=\"WATER\"/>"
        L"<RENDERPASS NAME=\"M\" TYPE=\"REFLECTION\"/><RENDERPASS NAME=\"Plain\"/>"
        L"<RENDERPASS NAME=\"Split\" TYPE=\"SHADOW_MAP\"/><RENDERPASS NAME=\"Cube\" TYPE=\"CUBE_MAP\"/>");
    // Notes what the other kinds have before anything is set. The loop at the end compares them
    // after each word, so a quality that leaked to one of them would show.
    const std::pair<const wchar_t*, int32_t> keepers[] = {{L"Plain", rm.findPass(L"Plain")->getQuality()},
                                                          {L"Split", rm.findPass(L"Split")->getQuality()},
                                                          {L"Cube", rm.findPass(L"Cube")->getQuality()}};
    RmtSignalLog log;
    rm.shadowQualityChanged.connect(&log, &RmtSignalLog::shadow);
    rm.waterQualityChanged.connect(&log, &RmtSignalLog::water);
    // Without the file keys the quality starts outside the range, so even this first 0 is a change
    // and is announced. The second 0 is not.
    rm.setShadowQuality(0);
    rm.setShadowQuality(0);
    rm.setWaterQuality(2);
    EXPECT_EQ(log.shadows, std::vector<int32_t>{0});
    EXPECT_EQ(log.waters, std::vector<int32_t>{2});
    EXPECT_EQ(rm.findPass(L"SHADOW1")->getQuality(), 0);
    EXPECT_EQ(rm.findPass(L"W")->getQuality(), 2);
    // The shadow quality is also passed to the deferred lights, which hold it in a static and not
    // per light.
    EXPECT_EQ(Orvo::DeferredLight::getShadowQuality(), 0);

    // Console words, lower-cased; anything else is off.
    const std::pair<const wchar_t*, int32_t> words[] = {
        {L"HIGH", 3}, {L"med", 2}, {L"Low", 1}, {L"off", 0}, {L"ultra", 0}};
    // The words run through one manager, so each value has to replace the one before it. Both
    // settings get the same word here, and the mirror M is expected to follow along with W.
    for (const auto& [word, quality] : words) {
        SCOPED_TRACE(word);
        EXPECT_EQ(consoletest::run(std::wstring(L"RP_setShadowQuality ") + word), L"gesetzt");
        EXPECT_EQ(consoletest::run(std::wstring(L"RP_setWaterQuality ") + word), L"gesetzt");
        EXPECT_EQ(rm.getShadowQuality(), quality);
        EXPECT_EQ(rm.getWaterQuality(), quality);
        EXPECT_EQ(rm.findPass(L"SHADOW1")->getQuality(), quality);
        // None of these passes is in use, so the water and mirror passes keep the number although
        // there is no device. In use they would fall to 0.
        EXPECT_EQ(rm.findPass(L"W")->getQuality(), quality);
        EXPECT_EQ(rm.findPass(L"M")->getQuality(), quality);
        for (const auto& [name, own] : keepers) EXPECT_EQ(rm.findPass(name)->getQuality(), own) << name;
    }
}

TEST_F(RenderManagerTest, FileQualityWordsAreTheUpperCaseOnesAndEverythingElseIsLow) {
    // These words differ from the console's. The file writes MEDIUM where the console takes med,
    // and an unknown word gives 1 here but 0 there.
    const std::pair<const wchar_t*, int32_t> cases[] = {{L"HIGH", 3}, {L"MEDIUM", 2}, {L"NONE", 0},
                                                        {L"LOW", 1},  {L"high", 1},   {L"", 1}};
    for (const auto& [word, quality] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(Orvo::renderQualityFromFileWord(word), quality);
        RenderManager& rm =
            load(L"", std::wstring(L"WATER_QUALITY=\"") + word + L"\" SHADOW_QUALITY=\"" + word + L"\"");
        EXPECT_EQ(rm.getWaterQuality(), quality);
        EXPECT_EQ(rm.getShadowQuality(), quality);
    }
    // Without the keys nothing was set: the out-of-range start stays.
    EXPECT_EQ(load(L"").getShadowQuality(), 4);
}

TEST_F(RenderManagerTest, ALaterPassOfTheSameNameReplacesTheEarlierInTheListsToo) {
    RenderManager& rm = load(
        L"<RENDERPASS NAME=\"SHADOW1\" TYPE=\"SHADOW\" EVERY_FRAME=\"2\"/>"
        L"<RENDERPASS NAME=\"Plain\"/>"
        L"<ACTIVE_RENDERPASSES>" +
        rmtNames({L"SHADOW1", L"Plain", L"Nobody"}) + L"</ACTIVE_RENDERPASSES>");
    // Points at the pass of the first description. The second load releases it, so the pointer
    // must not be followed after that.
    Orvo::RenderPass* first = rm.findPass(L"SHADOW1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getUseCount(), 1);  // one use from the forward list
    // Of the three names listed, Nobody has no pass and is dropped. ACTIVE_RENDERPASSES fills both
    // lists, hence two entries in each.
    EXPECT_EQ(rm.getForwardRenderer().getForwardPasses().size(), 2u);
    EXPECT_EQ(rm.getForwardRenderer().getDeferredPasses().size(), 2u);

    // A second description: the new SHADOW1 replaces the old, also in the
    // forward renderer's current list.
    rm.load(orvotest::parse(L"<RENDER><RENDERPASS NAME=\"SHADOW1\" TYPE=\"SHADOW\" EVERY_FRAME=\"7\"/></RENDER>"));
    // One pass left and one came, so there are still two. The new one is added at the end, which
    // moves Plain to the front.
    ASSERT_EQ(rm.getRenderPasses().size(), 2u);
    EXPECT_EQ(rm.getRenderPasses()[0]->getName(), L"Plain");
    Orvo::RenderPass* second = rm.findPass(L"SHADOW1");
    EXPECT_EQ(second->getEveryFrame(), 7);
    // The replacement is made from its own TYPE, so it is again a shadow pass.
    EXPECT_NE(dynamic_cast<Orvo::RenderPassShadow*>(second), nullptr);
    // The new SHADOW1 does not take over the old one's place in the list. The second description
    // names no active passes, so only Plain is left.
    EXPECT_EQ(rm.getForwardRenderer().getForwardPasses(), std::vector<Orvo::RenderPass*>{rm.findPass(L"Plain")});

    // An overlay that is replaced leaves the overlay list (it would point at
    // a released pass otherwise).
    rm.load(orvotest::parse(L"<RENDER><ACTIVE_OVERLAYPASSES>\"|Plain|\"</ACTIVE_OVERLAYPASSES></RENDER>"));
    ASSERT_EQ(rm.getOverlayPasses().size(), 1u);
    rm.load(orvotest::parse(L"<RENDER><RENDERPASS NAME=\"Plain\"/></RENDER>"));
    EXPECT_TRUE(rm.getOverlayPasses().empty());
    // Both passes have been replaced by now, and neither replacement was put into a list, so both
    // counts are 0. SHADOW1 comes first because Plain was replaced last and went to the end.
    EXPECT_EQ(consoletest::run(L"RP_printActiveRefCnts"), L"SHADOW1 0\nPlain 0\n");
}

TEST_F(RenderManagerTest, APassInBothModesListsLeavesBothWhenReplaced) {
    // ACTIVE_RENDERPASSES puts a pass into the forward and the deferred list;
    // a replacement must not leave the released pass behind in the list of
    // the mode not in use, where the next switch of modes would use it.
    RenderManager& rm = load(L"<RENDERPASS NAME=\"Both\" EVERY_FRAME=\"2\"/><ACTIVE_RENDERPASSES>" +
                             rmtNames({L"Both"}) + L"</ACTIVE_RENDERPASSES>");
    Orvo::ForwardRenderer& forward = rm.getForwardRenderer();
    // Compares addresses only and never follows a pointer, so a released pass left in one of the
    // lists is found without being read.
    const auto everyEntryIsAPassOfTheManager = [&] {
        const std::vector<Orvo::RenderPass*>& live = rm.getRenderPasses();
        for (const std::vector<Orvo::RenderPass*>* list : {&forward.getForwardPasses(), &forward.getDeferredPasses()})
            for (Orvo::RenderPass* pass : *list)
                if (std::find(live.begin(), live.end(), pass) == live.end()) return false;
        return true;
    };
    const struct {
        const wchar_t* name;
        bool deferredFirst;
    } modes[] = {{L"replaced in forward mode", false}, {L"replaced in deferred mode", true}};
    // Both rounds use the same manager. The first leaves Both in each list again, and that is the
    // state the second round starts from.
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        // Sets the mode on the forward renderer directly, without the console command and the
        // permission that goes with it.
        forward.setDeferred(mode.deferredFirst);
        // The pass stands in both lists, but only the list in force holds a use. The count is
        // therefore 1 in either mode.
        ASSERT_EQ(rm.findPass(L"Both")->getUseCount(), 1);
        rm.load(orvotest::parse(L"<RENDER><RENDERPASS NAME=\"Both\" EVERY_FRAME=\"7\"/></RENDER>"));
        // Stops the test here if a stale pointer is left, before the next load or a switch of
        // modes could use it.
        ASSERT_TRUE(everyEntryIsAPassOfTheManager());
        // The new description names no active passes, so the replaced pass leaves both lists and
        // nothing takes its place.
        EXPECT_TRUE(forward.getForwardPasses().empty());
        EXPECT_TRUE(forward.getDeferredPasses().empty());

        // The new pass joins both lists again and keeps one use through a
        // switch to the other mode and back.
        rm.load(orvotest::parse(L"<RENDER><ACTIVE_RENDERPASSES>\"|Both|\"</ACTIVE_RENDERPASSES></RENDER>"));
        Orvo::RenderPass* pass = rm.findPass(L"Both");
        EXPECT_EQ(pass->getEveryFrame(), 7);
        EXPECT_EQ(pass->getUseCount(), 1);
        // Switches away and back. Each switch has to give up one use and take one; an imbalance
        // would show as 0 or 2.
        forward.setDeferred(!mode.deferredFirst);
        EXPECT_EQ(pass->getUseCount(), 1);
        forward.setDeferred(mode.deferredFirst);
        EXPECT_EQ(pass->getUseCount(), 1);
        // A switch chooses between the lists and does not alter them.
        EXPECT_EQ(forward.getForwardPasses(), std::vector<Orvo::RenderPass*>{pass});
        EXPECT_EQ(forward.getDeferredPasses(), std::vector<Orvo::RenderPass*>{pass});
    }
}

TEST_F(RenderManagerTest, TwoPassesOfOneNameInOneFileLeaveTheSecond) {
    RenderManager& rm = load(
        L"<RENDERPASS NAME=\"SHADOW1\" EVERY_FRAME=\"3\"/><RENDERPASS NAME=\"SHADOW1\" "
        L"EVERY_FRAME=\"5\"/>");
    // Within one file the rule is the same as between two: the later entry releases the earlier,
    // and a single pass with the second's EVERY_FRAME is left.
    ASSERT_EQ(rm.getRenderPasses().size(), 1u);
    EXPECT_EQ(rm.findPass(L"SHADOW1")->getEveryFrame(), 5);
}

TEST_F(RenderManagerTest, PassListsByModeAndOverlaysTakeOneUseEach) {
    // The overlay list names O twice and None without a pass. It must come out as one entry with
    // one use.
    RenderManager& rm = load(
        L"<RENDERPASS NAME=\"F\"/><RENDERPASS NAME=\"D\"/><RENDERPASS NAME=\"O\"/>"
        L"<ACTIVE_RENDERPASSES_FORWARD>" +
        rmtNames({L"F"}) + L"</ACTIVE_RENDERPASSES_FORWARD><ACTIVE_RENDERPASSES_DEFERRED>" + rmtNames({L"D"}) +
        L"</ACTIVE_RENDERPASSES_DEFERRED><ACTIVE_OVERLAYPASSES>" + rmtNames({L"O", L"O", L"None"}) +
        L"</ACTIVE_OVERLAYPASSES>");
    EXPECT_EQ(rm.getForwardRenderer().getForwardPasses(), std::vector<Orvo::RenderPass*>{rm.findPass(L"F")});
    EXPECT_EQ(rm.getForwardRenderer().getDeferredPasses(), std::vector<Orvo::RenderPass*>{rm.findPass(L"D")});
    EXPECT_EQ(rm.getOverlayPasses(), std::vector<Orvo::RenderPass*>{rm.findPass(L"O")});
    EXPECT_EQ(rm.findPass(L"F")->getUseCount(), 1);
    EXPECT_EQ(rm.findPass(L"D")->getUseCount(), 0);  // deferred is off
    EXPECT_EQ(rm.findPass(L"O")->getUseCount(), 1);
    // The command prints one line for each pass, in the order of the description, unused ones
    // included.
    EXPECT_EQ(consoletest::run(L"RP_printActiveRefCnts"), L"F 1\nD 0\nO 1\n");
}

TEST_F(RenderManagerTest, AnEmptyDescriptionLeavesNothing) {
    RenderManager& rm = load(L"");
    EXPECT_TRUE(rm.getRenderPasses().empty());
    EXPECT_TRUE(rm.getPostEffects().empty());
    EXPECT_TRUE(rm.getActivePostEffects().empty());
    EXPECT_TRUE(rm.getParamTargets().empty());
    EXPECT_EQ(rm.getDepthStencilSurface(), nullptr);
    EXPECT_FALSE(rm.getCreateDepthStencil());
    // The format has a default although no surface is asked for; it would matter once
    // CREATE_DEPTH_STENCIL is set.
    EXPECT_EQ(rm.getDepthStencilFormat(), 75u);
    EXPECT_TRUE(rm.getStretchToOriginal());
    EXPECT_EQ(consoletest::run(L"RP_printActiveRefCnts"), L"");
}

TEST_F(RenderManagerTest, TopLevelKeysAreStored) {
    // Stretching and the depth-stencil switch are set to the opposite of what an empty description
    // gives, so a key that was not read would be noticed.
    RenderManager& rm = load(
        L"<FORWARD_RENDERING ENABLE=\"0\" CLEAR_COLOR=\"FF000000\"/>"
        L"<POSTEFFECT_RENDERING ENABLE=\"0\"/><HDR_RENDERING MIDDLE_GRAY=\"0.25\"/>",
        L"STRETCH_TO_ORG=\"0\" CREATE_DEPTH_STENCIL=\"1\" DEPTH_STENCIL_FORMAT=\"D16\"");
    EXPECT_FALSE(rm.getStretchToOriginal());
    EXPECT_TRUE(rm.getCreateDepthStencil());
    EXPECT_EQ(rm.getDepthStencilFormat(), 80u);
    // The request is stored even where it cannot be met, so getCreateDepthStencil is true while
    // the surface stays null.
    EXPECT_EQ(rm.getDepthStencilSurface(), nullptr);  // no device
    EXPECT_FALSE(rm.getForwardRenderer().isEnabled());
    EXPECT_FALSE(rm.getPostEffectRenderer().isEnabled());
    EXPECT_FLOAT_EQ(rm.getHdrRenderer().getMiddleGray(), 0.25f);
    // Format names are read with and without the D3DFMT_ prefix: the bare D16 above gives 80 and
    // this one 77.
    EXPECT_EQ(load(L"", L"DEPTH_STENCIL_FORMAT=\"D3DFMT_D24X8\"").getDepthStencilFormat(), 77u);
}

TEST_F(RenderManagerTest, UnknownTypesAreLoggedAndMakeThePlainKindAndEveryKnownOneMakesItsKind) {
    Orvo::test::LogCapture capture;
    RenderManager& rm = load(
        L"<RENDERPASS NAME=\"Typo\" TYPE=\"SHADOWS\"/><RENDERPASS NAME=\"Plain\"/>"
        L"<RENDERPASS NAME=\"S\" TYPE=\"SHADOW\"/><RENDERPASS NAME=\"W\" TYPE=\"WATER\"/>"
        L"<RENDERPASS NAME=\"R\" TYPE=\"REFLECTION\"/><RENDERPASS NAME=\"M\" TYPE=\"SHADOW_MAP\"/>"
        L"<RENDERPASS NAME=\"L\" TYPE=\"DEPTH_LINEAR\"/><RENDERPASS NAME=\"C\" TYPE=\"CUBE_MAP\"/>"
        L"<RENDERPASS NAME=\"T\" TYPE=\"TO_TEXTURE\"/>"
        L"<POSTEFFECT NAME=\"Odd\" TYPE=\"BLOOMY\"/><POSTEFFECT NAME=\"Mask\" TYPE=\"MASK\"/>"
        L"<POSTEFFECT NAME=\"Group\" TYPE=\"COMBINATION\"><POSTEFFECT NAME=\"Inner\"/></POSTEFFECT>");
    ASSERT_NE(rm.findPass(L"Typo"), nullptr);
    // On a reference to a polymorphic object typeid gives the exact kind. A dynamic_cast to
    // RenderPass would succeed for each derived kind and prove nothing here.
    const auto& typo = *rm.findPass(L"Typo");
    EXPECT_EQ(typeid(typo), typeid(Orvo::RenderPass));
    // The message must carry the unknown word itself, so that a typing error in a description can
    // be found.
    EXPECT_TRUE(capture.contains(L"SHADOWS"));
    ASSERT_NE(rm.findPostEffect(L"Odd"), nullptr);
    const auto& odd = *rm.findPostEffect(L"Odd");
    EXPECT_EQ(typeid(odd), typeid(Orvo::PostEffect));
    EXPECT_TRUE(capture.contains(L"BLOOMY"));
    EXPECT_EQ(rm.getRenderPasses().size(), 9u);
    ASSERT_NE(rm.findPass(L"Plain"), nullptr);
    const auto& plain = *rm.findPass(L"Plain");
    EXPECT_EQ(typeid(plain), typeid(Orvo::RenderPass));
    const struct {
        const wchar_t* name;
        // A type_info cannot be copied. The reference stays valid, since the objects typeid yields
        // live until the program ends.
        const std::type_info& kind;
    } kinds[] = {
        {L"S", typeid(Orvo::RenderPassShadow)},      {L"W", typeid(Orvo::RenderPassWater)},
        {L"R", typeid(Orvo::RenderPassReflection)},  {L"M", typeid(Orvo::RenderPassPSSMShadowMap)},
        {L"L", typeid(Orvo::RenderPassDepthLinear)}, {L"C", typeid(Orvo::RenderPassCubeMap)},
        {L"T", typeid(Orvo::RenderPassToTexture)},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(k.name)));
        ASSERT_NE(rm.findPass(k.name), nullptr);
        const auto& made = *rm.findPass(k.name);
        EXPECT_EQ(typeid(made), k.kind);
    }
    EXPECT_EQ(rm.findPass(L"S")->getTechnique(), Orvo::RenderPass::T_SHADOW);
    ASSERT_NE(rm.findPostEffect(L"Mask"), nullptr);
    const auto& mask = *rm.findPostEffect(L"Mask");
    EXPECT_EQ(typeid(mask), typeid(Orvo::PE_Mask));
    // A part of a combination is found through it.
    ASSERT_NE(rm.findPostEffect(L"Inner"), nullptr);
    // Odd, Mask and Group. Inner belongs to Group and is not counted at the top level, though the
    // lookup reaches it.
    EXPECT_EQ(rm.getPostEffects().size(), 3u);
}

TEST_F(RenderManagerTest, ARegisteredPassKindIsMadeUntilItIsRemovedAgain) {
    // Adds nothing to a plain pass except a type of its own, by which the test recognises that the
    // registered function was called.
    struct Marked : Orvo::RenderPass {
        using RenderPass::RenderPass;
    };
    // The registration is not tied to a manager: it is made before the first load and would serve
    // later ones too.
    Orvo::registerRenderPassKind(L"MARKED", [](Orvo::XMLNode& node, RenderManager* owner) -> Orvo::RenderPass* {
        return new Marked(node, owner);
    });
    RenderManager& rm = load(L"<RENDERPASS NAME=\"P\" TYPE=\"MARKED\"/>");
    ASSERT_NE(rm.findPass(L"P"), nullptr);
    EXPECT_NE(dynamic_cast<Marked*>(rm.findPass(L"P")), nullptr);

    // A null function takes the kind out again. Left in place, it would still be there for the
    // manager made next, and for later tests.
    Orvo::registerRenderPassKind(L"MARKED", nullptr);
    Orvo::test::LogCapture capture;
    RenderManager& again = load(L"<RENDERPASS NAME=\"P\" TYPE=\"MARKED\"/>");
    ASSERT_NE(again.findPass(L"P"), nullptr);
    const auto& plain = *again.findPass(L"P");
    // The same description as before now falls back to the plain kind, and the log names the word
    // it no longer knows.
    EXPECT_EQ(typeid(plain), typeid(Orvo::RenderPass));
    EXPECT_TRUE(capture.contains(L"MARKED"));
}

TEST_F(RenderManagerTest, TheZBufferPassIsMadeOnceWithOneUse) {
    RenderManager& rm = load(L"");
    // The description asked for no such pass; the getter supplies it. Asking again returns the
    // same object and adds no second use.
    Orvo::RenderPassZBuffer* pass = rm.getZBufferPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(rm.getZBufferPass(), pass);
    EXPECT_EQ(pass->getName(), L"ZBUFFER");
    EXPECT_EQ(pass->getUseCount(), 1);
    // The pass has a name but is not among those found by name, so a description cannot reach it
    // through the lists.
    EXPECT_EQ(rm.findPass(L"ZBUFFER"), nullptr);
}

TEST_F(RenderManagerTest, OnlyAManagerFollowingTheBackBufferAnnouncesAResolutionChange) {
    RmtSignalLog log;
    // Both managers are local and stand beside the fixture's, which stays empty in this test. The
    // log is declared before them and so outlives them.
    RenderManager follows(-1, -1);
    RenderManager fixed(320, 200);
    follows.renderTargetSizeChanged.connect(&log, &RmtSignalLog::resized);
    fixed.renderTargetSizeChanged.connect(&log, &RmtSignalLog::resized);
    follows.onResolutionChanged(800, 600);
    EXPECT_EQ(log.sizeSignals, 1);
    // The size of this manager was given when it was made, so the new back buffer is no news to it
    // and the counter stays at 1.
    fixed.onResolutionChanged(800, 600);
    EXPECT_EQ(log.sizeSignals, 1);
    uint32_t w = 0, h = 0;
    fixed.getRenderTargetSize(w, h);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 200u);
}

// Two effects sharing the global name "Strength" (one through its float,
// one through a vector component), a vector name and a matrix name.
const wchar_t* const kMappedEffects =
    L"<POSTEFFECT NAME=\"Blur\"><STRING_MAPPING STRING=\"amount\" MAPPING=\"FLOAT\" PARAM_NR=\"0\"/>"
    L"<STRING_MAPPING STRING=\"tint\" MAPPING=\"VECTOR\" PARAM_NR=\"1\"/>"
    L"<STRING_MAPPING STRING=\"view\" MAPPING=\"MATRIX\" PARAM_NR=\"0\"/>"
    L"<STRING_MAPPING STRING=\"wild\" MAPPING=\"FLOAT\" PARAM_NR=\"7\"/></POSTEFFECT>"
    L"<POSTEFFECT NAME=\"Glow\"><STRING_MAPPING STRING=\"gx\" MAPPING=\"VECTOR_X\" PARAM_NR=\"2\"/></POSTEFFECT>"
    L"<POSTEFFECTS_STRING_MAPPINGS>"
    L"<STRING_MAPPING POSTEFFECT_NAME=\"Blur\" STRING=\"Strength\" PARAM_TO_CHANGE=\"amount\"/>"
    L"<STRING_MAPPING POSTEFFECT_NAME=\"Blur\" STRING=\"Strength\" PARAM_TO_CHANGE=\"amount\"/>"
    L"<STRING_MAPPING POSTEFFECT_NAME=\"Glow\" STRING=\"Strength\" PARAM_TO_CHANGE=\"gx\" INITIAL_VALUE=\"0.5\"/>"
    L"<STRING_MAPPING POSTEFFECT_NAME=\"Nobody\" STRING=\"Strength\" PARAM_TO_CHANGE=\"x\" INITIAL_VALUE=\"0.75\"/>"
    L"<STRING_MAPPING POSTEFFECT_NAME=\"Blur\" STRING=\"Tint\" PARAM_TO_CHANGE=\"tint\" INITIAL_VECTOR=\"1 2 3 4 5\"/>"
    L"<STRING_MAPPING POSTEFFECT_NAME=\"Blur\" STRING=\"View\" PARAM_TO_CHANGE=\"view\"/>"
    L"<STRING_MAPPING POSTEFFECT_NAME=\"Blur\" STRING=\"Wild\" PARAM_TO_CHANGE=\"wild\"/>"
    L"<STRING_MAPPING POSTEFFECT_NAME=\"Blur\" PARAM_TO_CHANGE=\"amount\" INITIAL_VALUE=\"9\"/>"
    L"<INITIALIZE STRING=\"Tint\" INITIAL_VECTOR=\"7 7 7\"/>"
    L"<INITIALIZE STRING=\"View\" INITIAL_MATRIX=\"1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1\"/>"
    L"</POSTEFFECTS_STRING_MAPPINGS>";

TEST_F(RenderManagerTest, GlobalNamesReachEveryMappedEffectOnce) {
    RenderManager& rm = load(kMappedEffects);
    // Four mappings name Strength. The two for Blur are identical and count once, Glow adds one,
    // and Nobody has no effect behind it: two targets.
    ASSERT_EQ(rm.getParamTargets().at(L"Strength").size(), 2u);  // the duplicate kept once, Nobody none
    PostEffect* blur = rm.findPostEffect(L"Blur");
    PostEffect* glow = rm.findPostEffect(L"Glow");
    // The later initial value of the missing effect still went to both.
    EXPECT_FLOAT_EQ(blur->getFloatParam(L"amount"), 0.75f);
    // Glow's own mapping first set 0.5. The mapping of Nobody then wrote 0.75 to the name
    // Strength, not to an effect, and so it arrived here through VECTOR_X as the x of vector 2.
    EXPECT_FLOAT_EQ(glow->getVectorByIndex(2).x, 0.75f);
    // Four values of five taken; three values ignored.
    EXPECT_FLOAT_EQ(blur->getVectorByIndex(1).w, 4.0f);
    // INITIALIZE gives Tint just 7 7 7. A vector needs four numbers, so the 1 from INITIAL_VECTOR
    // stays.
    EXPECT_FLOAT_EQ(blur->getVectorByIndex(1).x, 1.0f);
    // The sixteen numbers fill the matrix row by row. Element [3][1] is number 3 * 4 + 1 = 13
    // counted from 0, which is the 6 in 5 6 7 1.
    EXPECT_FLOAT_EQ(blur->getMatrixByIndex(0).m[3][1], 6.0f);
    // The mapping without STRING was skipped.
    EXPECT_EQ(rm.getParamTargets().size(), 4u);

    EXPECT_TRUE(rm.setParamFloat(L"Strength", 2.0f));
    float value = 0.0f;
    EXPECT_TRUE(rm.getParamFloat(L"Strength", value));
    EXPECT_FLOAT_EQ(value, 2.0f);
    // amount is mapped to PARAM_NR 0, so the value set by the global name can be read straight
    // from the first float.
    EXPECT_FLOAT_EQ(blur->getFloatByIndex(0), 2.0f);
    // A vector is not taken by a float alias: the AND of the entries fails.
    EXPECT_FALSE(rm.setParamVector(L"Strength", {1, 1, 1, 1}));
    // An unknown name is answered with false by the setter and the getter alike, and no entry is
    // made for it.
    EXPECT_FALSE(rm.setParamFloat(L"Unknown", 1.0f));
    EXPECT_FALSE(rm.getParamFloat(L"Unknown", value));
}

TEST_F(RenderManagerTest, AParamNumberOutsideTheBlockIsRefusedAndTheNameAnswersNotFound) {
    Orvo::test::LogCapture capture;
    RenderManager& rm = load(kMappedEffects);
    EXPECT_TRUE(capture.contains(L"PARAM_NR"));
    PostEffect* blur = rm.findPostEffect(L"Blur");
    // The mapping asks for float 7, outside the block, and is refused while the description is
    // read. Later calls thus find no mapping rather than a bad index.
    EXPECT_EQ(blur->getMappings().count(L"wild"), 0u);
    EXPECT_FALSE(rm.setParamFloat(L"Wild", 3.0f));
    EXPECT_EQ(consoletest::run(L"RP_POST_setParamFloat Wild 3"), L"Param wurde nicht gefunden");
    // None of the floats read here may have become 3: a refused number must not be bent to another
    // index and written there.
    for (int32_t i = 0; i < 5; ++i) EXPECT_NE(blur->getFloatByIndex(i), 3.0f);
}

TEST_F(RenderManagerTest, PostCommandsAnswerAsTheConsoleExpects) {
    load(kMappedEffects);
    // The lines run in order on one manager, so a later one may rest on an earlier: the 1.5 is set
    // and then read, and Glow is added before it is removed. Replies are compared exactly, down to
    // the space that ends a vector. Strength is listed twice, once for each of its targets, and
    // Wild not at all.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"RP_POST_setParamFloat Strength 1.5", L"gesetzt"},
        {L"RP_POST_getParamFloat Strength", L"Wert: 1.5"},
        {L"RP_POST_setParamFloat Unknown 1", L"Param wurde nicht gefunden"},
        {L"RP_POST_getParamFloat Unknown", L"Param wurde nicht gefunden"},
        {L"RP_POST_setParamVector Tint 0.5 1 2 3", L"gesetzt"},
        {L"RP_POST_getParamVector Tint", L"Wert: 0.5 1 2 3 "},
        {L"RP_POST_getParamVector Nothing", L"Param wurde nicht gefunden"},
        // Too few arguments: the help text.
        {L"RP_POST_setParamVector Tint 1 2 3",
         L"RP_POST_setParamVector Name Wert; setzt einen Posteffect Parameter "
         L"Vector"},
        {L"rp_post_addactiveeffect Glow", L"gesetzt"},
        {L"RP_POST_addActiveEffect Nobody", L"Posteffekt nicht gefunden"},
        {L"RP_POST_removeActiveEffect Glow", L"entfernt"},
        {L"RP_POST_removeActiveEffect Nobody", L"Posteffekt nicht gefunden"},
        {L"RP_POST_getAllParamListe", L"Strength Typ: FLOAT\nStrength Typ: FLOAT\nTint Typ: VECTOR\nView Typ: MATRIX"},
    };
    for (const auto& [line, reply] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(consoletest::run(line), reply);
    }
}

TEST_F(RenderManagerTest, CompletionOffersNamesOfTheRightKind) {
    RenderManager& rm = load(kMappedEffects);
    // With Glow alone in the chain the two commands differ: adding offers every described effect,
    // removing just this one.
    rm.activatePostEffect(rm.findPostEffect(L"Glow"));
    // Strength appears twice because both of its targets match. V offers nothing for a vector,
    // since View is a matrix. An argument matches whatever its case, so M finds med, and each
    // offer is the whole line and not just the word.
    const std::pair<const wchar_t*, std::vector<std::wstring>> cases[] = {
        {L"RP_POST_setParamFloat S", {L"RP_POST_setParamFloat Strength", L"RP_POST_setParamFloat Strength"}},
        {L"RP_POST_setParamVector T", {L"RP_POST_setParamVector Tint"}},
        {L"RP_POST_setParamVector V", {}},
        {L"RP_POST_addActiveEffect ", {L"RP_POST_addActiveEffect Blur", L"RP_POST_addActiveEffect Glow"}},
        {L"RP_POST_removeActiveEffect ", {L"RP_POST_removeActiveEffect Glow"}},
        {L"RP_setShadowQuality M", {L"RP_setShadowQuality med"}},
        {L"RP_setWaterQuality ",
         {L"RP_setWaterQuality off", L"RP_setWaterQuality low", L"RP_setWaterQuality med", L"RP_setWaterQuality high"}},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(consoletest::complete(line), expected);
    }
}

TEST_F(RenderManagerTest, HdrCommandsSetTheHdrRenderer) {
    RenderManager& rm = load(L"");
    Orvo::HDRRenderer& hdr = rm.getHdrRenderer();
    // All commands run before the first value is checked, so one that overwrote another's setting
    // would be caught. That matters for the three that set two values each.
    const wchar_t* const lines[] = {
        L"RP_HDR 5",
        L"RP_HDR_MiddleGray 0.3",
        L"RP_HDR_Tonemapping 2",
        L"RP_HDR_Blueshift 1",
        L"RP_HDR_BloomStarScale 1.5 0.7",
        L"RP_HDR_GlareType 11",
        L"RP_HDR_MinMaxLuminace 0.1 4",
        L"RP_HDR_BrightPassParams 3 6",
    };
    for (const wchar_t* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(consoletest::run(line), L"gesetzt");
    }
    // The command sets the process-wide mode, which is only the request. The renderer's own mode
    // below tells what is in force.
    EXPECT_EQ(Orvo::HDRRenderer::getProcessHdrMode(), 5u);
    // Without a device there is no chain, so the mode in force stays 0 (the
    // GL test sees it reach the other renderers).
    EXPECT_EQ(hdr.getHdrMode(), 0u);
    EXPECT_FLOAT_EQ(hdr.getMiddleGray(), 0.3f);
    EXPECT_EQ(hdr.getToneMapping(), 2);
    EXPECT_TRUE(hdr.getBlueShift());
    // The two arguments are taken in order, bloom before star. Different numbers are used so that
    // a swap would fail.
    EXPECT_FLOAT_EQ(hdr.getBloomScale(), 1.5f);
    EXPECT_FLOAT_EQ(hdr.getStarScale(), 0.7f);
    EXPECT_EQ(hdr.getGlareType(), 11);
    // The smaller bound comes first, then the larger; the bright pass likewise takes its threshold
    // before its offset.
    EXPECT_FLOAT_EQ(hdr.getMinLuminance(), 0.1f);
    EXPECT_FLOAT_EQ(hdr.getMaxLuminance(), 4.0f);
    EXPECT_FLOAT_EQ(hdr.getBrightPassThreshold(), 3.0f);
    EXPECT_FLOAT_EQ(hdr.getBrightPassOffset(), 6.0f);
    // Without a device nothing is saved, and the reply says so.
    EXPECT_NE(consoletest::run(L"RP_HDR_SaveAll"), L"gespeichert!");
}

TEST_F(RenderManagerTest, DeferredLightCommandsAddFindAndRemoveByName) {
    RenderManager& rm = load(L"");
    // Deferred rendering is off here. Lights can be added, found and removed all the same, without
    // a device.
    Orvo::DeferredRenderer& deferred = *rm.getDeferredRenderer();
    // The second Lamp is refused by its name and must not alter the first. The last spot lacks its
    // eleventh argument and gets the help text, although its name is taken as well: the count of
    // arguments is checked before the name. Colours are accepted with and without 0x.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"RP_DEF_addPointLight Lamp FF804020 1 2 3 10 2", L"erstellt"},
        {L"RP_DEF_addPointLight Lamp FFFFFFFF 0 0 0 1 1", L"es gibt bereits ein Licht mit diesen Namen!"},
        {L"RP_DEF_addDirectionalLight Sun 0xFFFFFFFF 0 -1 0 1", L"erstellt"},
        {L"RP_DEF_addSpotLight Spot FFFFFFFF 0 5 0 0 -1 0 20 0.5 3", L"erstellt"},
        {L"RP_DEF_addSpotLight Spot FFFFFFFF 0 5 0 0 -1 0 20 0.5",
         L"RP_DEF_addSpotLight Name color_hex x y z dx dy "
         L"dz radius theta i; fügt ein Spotlicht hinzu"},
        {L"RP_DEF_BlurLights 1", L"gesetzt"},
    };
    for (const auto& [line, reply] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(consoletest::run(line), reply);
    }
    // Lamp, Sun and Spot; neither the second Lamp nor the incomplete spot left a light behind.
    ASSERT_EQ(deferred.getLights().size(), 3u);
    Orvo::DeferredLight* lamp = deferred.findLight(L"Lamp");
    ASSERT_NE(lamp, nullptr);
    // findLight lends its pointer without adding a reference, so the count stays at 1 and the
    // pointer is good only until the light is removed.
    EXPECT_EQ(lamp->getRefCount(), 1);  // the registry's only
    EXPECT_TRUE(deferred.getBlurLights());

    // Completion offers the lights and removes none.
    EXPECT_EQ(consoletest::complete(L"RP_DEF_removeLight S"),
              (std::vector<std::wstring>{L"RP_DEF_removeLight Sun", L"RP_DEF_removeLight Spot"}));
    EXPECT_EQ(deferred.getLights().size(), 3u);

    // Gives up the last reference, so lamp must not be followed from here on.
    EXPECT_EQ(consoletest::run(L"RP_DEF_removeLight Lamp"), L"gelöscht!");
    // Repeating the removal is answered as an unknown name, and the other two lights stay.
    EXPECT_EQ(consoletest::run(L"RP_DEF_removeLight Lamp"), L"es gibt kein Licht mit diesen Namen!");
    EXPECT_EQ(deferred.getLights().size(), 2u);
}

TEST_F(RenderManagerTest, DeferredSwitchAllowsTheRendererAndAnswersSet) {
    RenderManager& rm = load(L"");
    // The reply is the same for on and off, so the permission has to be read back after each
    // command to tell that it took effect.
    EXPECT_EQ(consoletest::run(L"RP_DEF 1"), L"gesetzt");
    EXPECT_TRUE(Orvo::DeferredRenderer::isDeferredAllowed());
    EXPECT_EQ(consoletest::run(L"RP_DEF 0"), L"gesetzt");
    EXPECT_FALSE(Orvo::DeferredRenderer::isDeferredAllowed());
    EXPECT_FALSE(rm.getDeferredRenderer()->isEnabled());
    EXPECT_NE(consoletest::run(L"RP_DEF_SaveAll"), L"gespeichert!");
}

}  // namespace
