// The kinds of pass that render into textures or hand effects a depth
// range, without a device: the keys of their entries, the cube map's face
// directions, and how the cube map finds, uses and lets go of the passes it
// renders each face with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/render/cube_map_pass.h"
#include "engine/render/linear_depth_pass.h"
#include "engine/render/render_manager.h"
#include "engine/render/to_texture_pass.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_graph.h"
#include "testing/log_capture.h"

namespace {

using Orvo::RenderPass;
using Orvo::RenderPassCubeMap;
using platform::math::Vector3;

// A text that fails to load is recorded as a failure, but the node is still returned, so the test
// goes on and its value checks can fail as well.
Orvo::XMLNode passEntry(const std::wstring& text) {
    Orvo::XMLNode node;
    EXPECT_TRUE(Orvo::loadConfigText(node, text));
    return node;
}

TEST(CubeMapPassKeys, EntryKeysInTheirOrder) {
    struct Case {
        const wchar_t* entry;
        // 0 is the camera, 1 the named object, 2 a fixed point. OBJEKT or POSITION picks the mode
        // by being present, then USE_POSITION overrides it: CAMERA gives 0, OBJEKT gives 1, and
        // the lowercase "camera" matches neither and gives 2.
        int32_t mode;
        // Holds the POSITION text as well when that key is given, even if it cannot be read as a
        // point.
        const wchar_t* objectName;
        Vector3 position;
        // Bits added together: COLOR 1, ZBUFFER 2, STENCIL 4, so "COLOR ZBUFFER" is 3. An empty
        // CLEAR gives 0, while a missing one gives 2.
        uint32_t clearFlags;
    };
    const Case cases[] = {
        {L"<RENDERPASS NAME=\"c\"/>", 0, L"", {0, 0, 0}, 2},
        {L"<RENDERPASS NAME=\"c\" OBJEKT=\"Kugel\"/>", 1, L"Kugel", {0, 0, 0}, 2},
        {L"<RENDERPASS NAME=\"c\" POSITION=\"1 -2 3.5\"/>", 2, L"1 -2 3.5", {1, -2, 3.5f}, 2},
        {L"<RENDERPASS NAME=\"c\" POSITION=\"4,5,6\"/>", 2, L"4,5,6", {4, 5, 6}, 2},
        // Not a point: the text is kept, the point stays at the origin.
        {L"<RENDERPASS NAME=\"c\" POSITION=\"oben\"/>", 2, L"oben", {0, 0, 0}, 2},
        // USE_POSITION comes last: the object name plays no part then.
        {L"<RENDERPASS NAME=\"c\" OBJEKT=\"Kugel\" USE_POSITION=\"CAMERA\"/>", 0, L"Kugel", {0, 0, 0}, 2},
        {L"<RENDERPASS NAME=\"c\" USE_POSITION=\"OBJEKT\"/>", 1, L"", {0, 0, 0}, 2},
        {L"<RENDERPASS NAME=\"c\" OBJEKT=\"Kugel\" USE_POSITION=\"camera\"/>", 2, L"Kugel", {0, 0, 0}, 2},
        {L"<RENDERPASS NAME=\"c\"><CLEAR_PARAMS CLEAR=\"COLOR ZBUFFER\"/></RENDERPASS>", 0, L"", {0, 0, 0}, 3},
        {L"<RENDERPASS NAME=\"c\"><CLEAR_PARAMS CLEAR=\"STENCIL\"/></RENDERPASS>", 0, L"", {0, 0, 0}, 4},
        {L"<RENDERPASS NAME=\"c\"><CLEAR_PARAMS CLEAR=\"\"/></RENDERPASS>", 0, L"", {0, 0, 0}, 0},
        // Without CLEAR only depth is cleared.
        {L"<RENDERPASS NAME=\"c\"><CLEAR_PARAMS CLEAR_COLOR=\"ff102030\"/></RENDERPASS>", 0, L"", {0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.entry, c.entry + wcslen(c.entry)));
        Orvo::XMLNode node = passEntry(c.entry);
        // The constructor alone has to produce the values checked below; no scene graph is set and
        // nothing is rendered. So the texture is still null and the size reads -1.
        RenderPassCubeMap pass(node, nullptr);
        EXPECT_EQ(pass.getPositionMode(), c.mode);
        EXPECT_EQ(pass.getObjectName(), c.objectName);
        EXPECT_EQ(pass.getPosition().x, c.position.x);
        EXPECT_EQ(pass.getPosition().y, c.position.y);
        EXPECT_EQ(pass.getPosition().z, c.position.z);
        EXPECT_EQ(pass.getClearFlags(), c.clearFlags);
        EXPECT_EQ(pass.getCubeTexture(), nullptr);
        EXPECT_FALSE(pass.areTargetsReady());
        EXPECT_EQ(pass.getCubeSize(), -1);
    }
}

TEST(CubeMapPassKeys, ClearValuesDistancesAndSubPassNames) {
    Orvo::XMLNode node = passEntry(
        L"<RENDERPASS NAME=\"Umgebung\" TECHNIQUE=\"T_MASK\" Z_MIN=\"0.5\" Z_MAX=\"80\">"
        L"<RENDERPASSES>\"|Himmel|\" \"|Boden|\" \"|Himmel|\"</RENDERPASSES>"
        L"<CLEAR_PARAMS CLEAR_COLOR=\"ff102030\" CLEAR_STENCIL=\"7\" CLEAR_ZBUFFER=\"0.25\"/></RENDERPASS>");
    RenderPassCubeMap pass(node, nullptr);
    EXPECT_EQ(pass.getTechnique(), RenderPass::T_MASK);
    EXPECT_EQ(pass.getZMin(), 0.5);
    EXPECT_EQ(pass.getZMax(), 80.0);
    EXPECT_EQ(pass.getClearColor(), 0xff102030u);
    EXPECT_EQ(pass.getClearStencil(), 7);
    EXPECT_EQ(pass.getClearZ(), 0.25f);
    // The names lose their quotes and bars, keep the order of the text, and a repeated name stays
    // repeated: Himmel is listed twice.
    EXPECT_EQ(pass.getSubPassNames(), (std::vector<std::wstring>{L"Himmel", L"Boden", L"Himmel"}));
    // The face cameras: square, 90 degrees whatever the display, the pass's distances.
    for (int face = 0; face < 6; ++face) {
        const Orvo::LookAtCamera& camera = pass.getFaceCamera(face);
        EXPECT_EQ(camera.getName(), L"CubeMapCamera");
        EXPECT_EQ(camera.getAspect(), 1.0f);
        // Six square views of 90 degrees meet edge to edge; a wider or narrower angle would
        // overlap or leave gaps between the faces.
        EXPECT_EQ(camera.getEffectiveFov(), 90.0);
        double nearValue = 0, farValue = 0;
        camera.getNearFar(nearValue, farValue);
        EXPECT_EQ(nearValue, 0.5);
        EXPECT_EQ(farValue, 80.0);
    }
    Orvo::XMLNode plain = passEntry(L"<RENDERPASS NAME=\"c\"/>");
    RenderPassCubeMap defaults(plain, nullptr);
    // Had the default passed through a float it would be about 0.1000000015 and not equal the
    // double 0.1.
    EXPECT_EQ(defaults.getZMin(), 0.1);
    EXPECT_EQ(defaults.getZMax(), 50.0);
    EXPECT_EQ(defaults.getClearColor(), 0xffffffffu);
    EXPECT_EQ(defaults.getClearStencil(), 0);
    EXPECT_EQ(defaults.getClearZ(), 1.0f);
}

TEST(CubeMapPassKeys, FacesLookAlongTheAxesInCubeOrder) {
    const Vector3 p{1, 2, 3};
    // Each target is p plus the face's direction, in the order +x, -x, +y, -y, +z, -z. Face 2 is
    // (1, 2 + 1000, 3 + 0.01): the slight z tilt keeps the view off the exact vertical, where a
    // look-at built with y as its up vector has no sideways axis.
    const Vector3 expected[6] = {{2, 2, 3}, {0, 2, 3}, {1, 1002, 3.01f}, {1, -998, 3.01f}, {1, 2, 4}, {1, 2, 2}};
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const Vector3 at = RenderPassCubeMap::faceLookAt(face, p);
        // Tolerant comparison, since 3 + 0.01 summed in floats may differ from the literal 3.01f
        // in the last bit.
        EXPECT_FLOAT_EQ(at.x, expected[face].x);
        EXPECT_FLOAT_EQ(at.y, expected[face].y);
        EXPECT_FLOAT_EQ(at.z, expected[face].z);
    }
}

// A pass that only counts its uses.
class CountedPass : public RenderPass {
public:
    using RenderPass::RenderPass;
    std::vector<bool> activations;

protected:
    void onActivationChanged(const bool& active) override { activations.push_back(active); }
};

class CubeMapSubPasses : public ::testing::Test {
protected:
    void SetUp() override {
        sky = new CountedPass(L"Himmel", RenderPass::T_DIFFUSE, 0, &manager);
        ground = new CountedPass(L"Boden", RenderPass::T_DIFFUSE, 0, &manager);
        manager.addRenderPass(sky);
        manager.addRenderPass(ground);
        // The manager took its own reference in addRenderPass, so the creator's is given back only
        // now; before the add it would have been the last one. From here the raw pointers stay
        // valid as long as the manager keeps the passes.
        sky->release();
        ground->release();
    }
    CountedPass* sky = nullptr;
    CountedPass* ground = nullptr;
    Orvo::RenderManager manager{-1, -1};
    Orvo::SceneGraph graph;
};

TEST_F(CubeMapSubPasses, FoundByNameInOrderAndUsedWhileTheCubeIsInUse) {
    Orvo::XMLNode node = passEntry(
        L"<RENDERPASS NAME=\"Umgebung\"><RENDERPASSES>\"|Boden|\" \"|Fehlt|\" "
        L"\"|Himmel|\"</RENDERPASSES></RENDERPASS>");
    auto* cube = new RenderPassCubeMap(node, &manager);
    // Not resolved before the scene graph arrives.
    EXPECT_TRUE(cube->getSubPasses().empty());
    manager.addRenderPass(cube);
    cube->release();
    manager.setSceneGraph(&graph);
    // The name Fehlt belongs to no registered pass and is dropped without leaving a null entry.
    // The order is that of the entry, ground first, not the order in which the passes were added.
    ASSERT_EQ(cube->getSubPasses(), (std::vector<RenderPass*>{ground, sky}));
    // The cube holds each sub-pass alive: the manager's reference and its own.
    EXPECT_EQ(sky->getRefCount(), 2);
    EXPECT_EQ(sky->getUseCount(), 0);

    cube->beginUse();
    EXPECT_EQ(sky->getUseCount(), 1);
    EXPECT_EQ(ground->getUseCount(), 1);
    // Looking the passes up again while in use moves the use over, not twice.
    cube->setSceneGraph(&graph);
    EXPECT_EQ(sky->getUseCount(), 1);
    EXPECT_EQ(ground->getUseCount(), 1);
    // Still 2: the new lookup took a reference and the old list's was given back.
    EXPECT_EQ(sky->getRefCount(), 2);

    Orvo::RenderSettings settings;
    settings.sortObjects = false;
    settings.useFixedList = true;
    cube->copyRenderSettings(settings);
    EXPECT_FALSE(sky->getRenderSettings().sortObjects);
    EXPECT_TRUE(ground->getRenderSettings().useFixedList);

    cube->endUse();
    EXPECT_EQ(sky->getUseCount(), 0);
    EXPECT_EQ(ground->getUseCount(), 0);
    // The first true is beginUse. The second lookup lets go of the old list before it uses the new
    // one, which gives false and true, and endUse gives the last false. The use count therefore
    // touches zero for a moment even though it reads 1 before and after.
    EXPECT_EQ(sky->activations, (std::vector<bool>{true, false, true, false}));
}

TEST_F(CubeMapSubPasses, DestroyedInUseItGivesBackTheUseAndTheReferences) {
    Orvo::XMLNode node =
        passEntry(L"<RENDERPASS NAME=\"Umgebung\"><RENDERPASSES>\"|Himmel|\"</RENDERPASSES></RENDERPASS>");
    auto* cube = new RenderPassCubeMap(node, nullptr);
    // Without the manager there is nothing to look names up in.
    cube->setSceneGraph(&graph);
    EXPECT_TRUE(cube->getSubPasses().empty());
    cube->release();

    // This cube is not added to the manager, so the test holds the sole reference and release()
    // destroys it while beginUse is still open. Its destructor has to end the sub-pass's use as
    // well as drop the reference, or sky would stay in use.
    auto* held = new RenderPassCubeMap(node, &manager);
    held->setSceneGraph(&graph);
    held->beginUse();
    EXPECT_EQ(sky->getUseCount(), 1);
    held->release();
    EXPECT_EQ(sky->getUseCount(), 0);
    EXPECT_EQ(sky->getRefCount(), 1);
}

TEST(LinearDepthPassKeys, RangeAndSource) {
    struct Case {
        const wchar_t* entry;
        float minimum, maximum;
        bool fromCamera;
    };
    // FROMCAMERA defaults to true; 0 turns it off and 2 counts as on, so it is not compared with
    // 1.
    const Case cases[] = {
        {L"<RENDERPASS NAME=\"d\"/>", 0.0f, 10.0f, true},
        {L"<RENDERPASS NAME=\"d\" MIN=\"1.5\" MAX=\"200.25\" FROMCAMERA=\"0\"/>", 1.5f, 200.25f, false},
        {L"<RENDERPASS NAME=\"d\" FROMCAMERA=\"2\"/>", 0.0f, 10.0f, true},
    };
    for (const Case& c : cases) {
        Orvo::XMLNode node = passEntry(c.entry);
        Orvo::RenderPassDepthLinear pass(node, nullptr);
        EXPECT_EQ(pass.getDepthMin(), c.minimum);
        EXPECT_EQ(pass.getDepthMax(), c.maximum);
        EXPECT_EQ(pass.isFromCamera(), c.fromCamera);
    }
    // From the camera: its planes replace the range at each render, even
    // while the pass is not in use.
    Orvo::XMLNode node = passEntry(L"<RENDERPASS NAME=\"d\" MIN=\"3\" MAX=\"4\"/>");
    Orvo::RenderPassDepthLinear pass(node, nullptr);
    Orvo::LookAtCamera camera(L"cam");
    // Planes that match neither the entry's 3 and 4 nor the defaults 0 and 10, so the source of
    // the range is plain.
    camera.setNearFar(0.25, 75.0);
    pass.render(&camera);
    EXPECT_EQ(pass.getDepthMin(), 0.25f);
    EXPECT_EQ(pass.getDepthMax(), 75.0f);
    Orvo::XMLNode fixedNode = passEntry(L"<RENDERPASS NAME=\"d\" MIN=\"3\" MAX=\"4\" FROMCAMERA=\"0\"/>");
    Orvo::RenderPassDepthLinear fixed(fixedNode, nullptr);
    fixed.render(&camera);
    EXPECT_EQ(fixed.getDepthMin(), 3.0f);
    EXPECT_EQ(fixed.getDepthMax(), 4.0f);
}

TEST(ToTexturePassKeys, SizeTexture) {
    struct Case {
        const wchar_t* text;
        uint32_t width, height;
        bool cut;  // a side above 4096 texels
    };
    // When the second number is missing or unreadable the height copies the width: "300" gives 300
    // x 300, "128 x" gives 128 x 128. A zero width keeps the value passed in, so "0 100" is 512 x
    // 100. Numbers too long for an integer count as too large and are cut.
    const Case cases[] = {
        {L"300 200", 300, 200, false},
        {L"300", 300, 300, false},
        {L"  64   32 ", 64, 32, false},
        {L"", 512, 512, false},
        {L"groß", 512, 512, false},
        {L"0 100", 512, 100, false},
        {L"-5", 512, 512, false},
        {L"128 x", 128, 128, false},
        {L"4096", 4096, 4096, false},
        {L"16384", 4096, 4096, true},
        {L"64 4097", 64, 4096, true},
        {L"99999999999999999999999", 4096, 4096, true},
        {L"64 99999999999999999999999", 64, 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        uint32_t width = 512, height = 512;
        // The result reports only a cut to 4096. Text that cannot be read returns false too and
        // leaves 512 in place.
        EXPECT_EQ(Orvo::readTextureSize(c.text, width, height), c.cut);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    Orvo::XMLNode node = passEntry(L"<RENDERPASS NAME=\"t\" SIZE_TEXTURE=\"300 200\"/>");
    Orvo::RenderPassToTexture pass(node, nullptr);
    EXPECT_EQ(pass.getTextureWidth(), 300u);
    EXPECT_EQ(pass.getTextureHeight(), 200u);
    // 16384 a side was 2 GB of texture and depth: cut, with one line that
    // names the pass and the value.
    {
        // Has to exist before the pass, which logs from its constructor.
        Orvo::test::LogCapture log;
        Orvo::XMLNode hugeNode = passEntry(L"<RENDERPASS NAME=\"Riesig\" SIZE_TEXTURE=\"16384\" EVERY_FRAME=\"3\"/>");
        Orvo::RenderPassToTexture huge(hugeNode, nullptr);
        EXPECT_EQ(huge.getTextureWidth(), 4096u);
        EXPECT_EQ(huge.getTextureHeight(), 4096u);
        EXPECT_EQ(huge.getEveryFrame(), 3);
        EXPECT_EQ(log.text(),
                  L"To-texture pass \"Riesig\" (line 1): SIZE_TEXTURE \"16384\" is above 4096 texels a side; 4096 x "
                  L"4096 is used\n");
    }
    // Without a device nothing is made, in use or not.
    pass.beginUse();
    EXPECT_FALSE(pass.areTargetsReady());
    EXPECT_EQ(pass.getTargetTexture(), nullptr);
}

}  // namespace
