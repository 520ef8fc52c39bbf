// Scene objects drawing through their effects: the permutation each kind
// chooses per pass technique and quality (against a bundle of effects
// without shaders, one per permutation name), the values each kind sets
// (recorded), and the shipped scene effects drawing a two-subset mesh and a
// terrain on a real device, read back before and after a device reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/app_info.h"
#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/runtime/instancing.h"
#include "engine/runtime/mesh_store.h"
#include "engine/scene/animated_mesh_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/coords_objekt.h"
#include "engine/scene/height_map_terrain.h"
#include "engine/scene/mesh_objekt.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_meshes.h"
#include "engine/scene/sun_objekt.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "testing/file_test_helpers.h"
#include "listed_cube.h"
#include "scene_gl_fixture.h"

namespace {

using Orvo::BaseObjekt;
using Orvo::D3DInterface;
using platform::math::Matrix;
using platform::math::Vector3;
using platform::math::Vector4;
namespace gfx = platform::gfx;

using scenetest::testDataFile;

// Flattens row by row, so m[r][c] lands at index 4*r + c and m[3][0], for instance, at 12. A
// matrix then compares with a recorded value as a plain list of sixteen floats, bit for bit and
// without tolerance.
std::vector<float> floatsOf(const Matrix& m) {
    std::vector<float> out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.push_back(m.m[r][c]);
    return out;
}

// Keeps what an object sets: the last value of every name, and at every
// commit the values in force for that draw.
// One component of a recorded value; a value without it fails the test,
// not the whole program.
float componentOf(const std::vector<float>& value, std::size_t index) {
    // The values come out of maps, where a name nobody set reads as an empty vector. Indexing that
    // directly would be undefined behaviour, so the length is checked first.
    if (index < value.size()) return value[index];
    ADD_FAILURE() << "the value has " << value.size() << " components, not " << index + 1;
    // NaN compares unequal to everything, itself included, so the caller's comparison fails as
    // well and no default number can pass for a recorded one.
    return std::numeric_limits<float>::quiet_NaN();
}

// Takes the place of the real effect values in the draw functions. Each setter flattens its
// argument to floats, so matrices, integers, flags and vectors share one comparable type. The
// entries of current pile up over the whole draw, and commitChanges freezes a copy of them, which
// gives one snapshot per draw call.
class RecordingValues : public Orvo::EffectValues {
public:
    // There is no effect behind the recorder: the setters overridden below write to the maps, so
    // the value tests need no compiled effect and no bundle.
    RecordingValues() : EffectValues(nullptr) {}
    using Values = std::map<std::string, std::vector<float>>;

    void setMatrix(const char* name, const Matrix& value) override { current[name] = floatsOf(value); }
    // Recorded after the transposition, so an expected value has to be transposed too before it is
    // flattened and compared.
    void setMatrixTranspose(const char* name, const Matrix& value) override {
        current[name] = floatsOf(platform::math::matrixTranspose(value));
    }
    void setFloat(const char* name, float value) override { current[name] = {value}; }
    // The conversion is exact up to 2^24, well above the small counts the tests compare, such as 4
    // and 8 for the parallax samples.
    void setInt(const char* name, int32_t value) override { current[name] = {float(value)}; }
    void setBool(const char* name, bool value) override { current[name] = {value ? 1.0f : 0.0f}; }
    void setVector(const char* name, const Vector4& value) override {
        current[name] = {value.x, value.y, value.z, value.w};
    }
    void setFloats(const char* name, const float* values, uint32_t count) override {
        // Copies count floats out of the caller's array, so the recorded value outlives it. The
        // array has to hold at least count elements.
        current[name] = std::vector<float>(values, values + count);
    }
    void setVectorArray(const char* name, const Vector4* values, uint32_t count) override {
        std::vector<float>& v = current[name];
        // Cleared first, so a shorter array does not keep the tail of a longer one set earlier.
        // With a count of 0 the name still exists afterwards, with an empty value.
        v.clear();
        for (uint32_t i = 0; i < count; ++i) v.insert(v.end(), {values[i].x, values[i].y, values[i].z, values[i].w});
    }
    // Recorded twice: the pointer, for comparing identity, and a 1 or 0 among the values, so that
    // has() also sees a texture that was set to null. No reference is taken. The pointer map is
    // not part of the commits; after several draws it shows the last texture set.
    void setTexture(const char* name, Orvo::BaseTexture* texture) override {
        textures[name] = texture;
        current[name] = {texture ? 1.0f : 0.0f};
    }
    // Copies the whole map, so values set later do not change earlier commits. A value set once
    // before the first draw therefore shows up in the later commits too.
    void commitChanges() override { commits.push_back(current); }

    bool has(const std::string& name) const { return current.count(name) != 0; }
    // Looks the name up without inserting it. Reading with current[name] would create the entry,
    // and has() would then report a value the object never set.
    std::vector<float> get(const std::string& name) const {
        auto it = current.find(name);
        return it == current.end() ? std::vector<float>() : it->second;
    }

    Values current;
    std::map<std::string, Orvo::BaseTexture*> textures;
    std::vector<Values> commits;
};

// A water or mirror surface as the water objects choose and draw: a plain
// object whose selection is the surfaces' one.
class Surface : public BaseObjekt {
public:
    // In the initialiser the outer kind is the member and the inner one the parameter of the same
    // name. No parent object is given.
    Surface(Orvo::XMLNode& node, Orvo::MirrorKind kind) : BaseObjekt(node, nullptr), kind(kind) {}
    // The bounds stay uncomputed: the tests use a surface for choosing techniques and for drawing
    // through drawWaterSurface, and neither use asks for a box or sphere of its own.
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
    void selectTechnique(const int32_t& passType, const int32_t& quality) override {
        // Passes itself as the object to choose for. The selection leaves its result in the
        // object's effect and lastPassType, which is where the tests read it.
        Orvo::selectMirrorTechnique(*this, passType, quality, kind);
    }
    Orvo::MirrorKind kind;
};

// Stands for the terrain's object: its mask colour, distances and effect.
class TerrainHolder : public BaseObjekt {
public:
    // Keeps the technique selection of BaseObjekt, so the terrain's effect is chosen as for a
    // plain object. The geometry comes from a separate HeightMapTerrain handed to drawTerrain
    // together with this holder.
    explicit TerrainHolder(Orvo::XMLNode& node) : BaseObjekt(node, nullptr) {}
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
};

// loadRecordingBundle declares one permutation for each name here. A name expected by a technique
// test has to be in this list, or the bundle has no permutation of that name to choose.
const wchar_t* const kPermutations[] = {
    L"Render",          L"RenderDepth",      L"RenderDepthLinear",    L"RenderWaterDepth",    L"RenderShadowLOW",
    L"RenderShadowMED", L"RenderShadowHIGH", L"Render_Deferred_3Rts", L"Render_Deferred_1Rt", L"RenderNormal",
    L"RenderMask",      L"RenderSSOA",       L"RenderDistance",       L"RenderReflection",    L"RenderWater",
    L"RenderWaterHIGH"};

// Every value the objects set, no shaders: compiling it costs nothing.
const char* const kRecordingEffect = R"(
shared param vec3 g_LightDir;
shared param vec4 g_LightDiffuse;
shared param vec4 g_LightAmbient;
param mat4 g_World;
param vec4 g_materialcolor;
technique Render { pass P0 { } }
)";

// Sets up what the tests share: two meshes in the store under the names Panel and Stange, and a
// camera in front of them. Objects built by make() and surface() are collected and released in
// TearDown, before the base fixture takes the device down. Tests that select recorded permutations
// call loadRecordingBundle first; those that draw on the device call loadShippedEffects instead.
class ObjektEffectTest : public scenetest::SceneGlTest {
protected:
    // The base fixture goes first, because the mesh store is reached through the D3DInterface it
    // prepares. A failed assertion returns from here at once, which leaves camera null for
    // TearDown to cope with.
    void SetUp() override {
        SceneGlTest::SetUp();
        Orvo::MeshStore& store = *D3DInterface::getInstance().getMeshStore();
        Orvo::StaticMesh* panel = Orvo::StaticMesh::load(L"Panel", testDataFile("two_subsets.gltf"));
        ASSERT_NE(panel, nullptr);
        store.addMesh(panel);
        // The test gives up the reference that load returned. The store keeps the mesh alive from
        // here on, and the object descriptions find it by the name Panel.
        panel->release();
        Orvo::AnimatedMesh* bar = Orvo::AnimatedMesh::load(L"Stange", testDataFile("skinned_bar.gltf"));
        ASSERT_NE(bar, nullptr);
        store.addAnimatedMesh(bar);
        bar->release();
        // From (0, 0.5, -4) towards +z, 90 degrees: one unit at z 0 is 8 pixels.
        camera = new Orvo::LookAtCamera(L"Blick");
        // With aspect 1, 90 degrees and a distance of 4, the picture spans 2 * 4 * tan(45) = 8
        // units at z 0: x from -4 to 4 and, around the eye height of 0.5, y from -3.5 to 4.5.
        camera->setAspect(1.0f);
        camera->setFov(90.0);
        camera->setNearFar(0.5, 100.0);
        camera->setEyePosition({0, 0.5f, -4});
        camera->setLookAt({0, 0.5f, 0});
        // Comes after the last setter, so the view and projection matrices the tests read match
        // all of the settings above.
        camera->refreshMatrices();
    }

    // Instancing and the shared maps are global to the program, so they go back to off and empty
    // here; otherwise a test that stopped at a failed assertion would hand them on to the next
    // one. Objects, camera and effect file follow, and the base fixture comes last.
    void TearDown() override {
        Orvo::setInstancingEnabled(false);
        BaseObjekt::setSharedMaps(nullptr, nullptr, nullptr);
        for (BaseObjekt* object : objects) object->release();
        objects.clear();
        // googletest calls TearDown even after a fatal failure in SetUp, so the camera may never
        // have been created.
        if (camera) camera->release();
        // The path stays empty in tests that never loaded the recording bundle, and then there is
        // nothing to delete.
        if (!effectFile.empty()) std::filesystem::remove(effectFile);
        SceneGlTest::TearDown();
    }

    // The bundle "Aufnahme": one shader-less effect per permutation name.
    void loadRecordingBundle() {
        // The process id keeps test programs running side by side from writing to the same file,
        // and the random number separates the tests within one run.
        effectFile = std::filesystem::temp_directory_path() /
                     ("orvo_recording_" + std::to_string(::getpid()) + "_" + std::to_string(rand()) + ".fx");
        // The stream is a temporary, destroyed at the end of this statement. The file is thus
        // flushed and closed before loadEffects reads it below.
        std::ofstream(effectFile) << kRecordingEffect;
        std::wstring text =
            L"<EFFECTS><EFFECT_POOL NAME=\"Scene\"/><EFFECT_BUNDLE NAME=\"Aufnahme\"><EFFECT "
            L"NAME=\"A\" EFFECT_POOL=\"Scene\"><FILE FILENAME=\"" +
            effectFile.wstring() + L"\"/></EFFECT>";
        // The names carry no settings of their own. All the permutations come from the one effect
        // A, so a test can tell them apart by name, not by what they draw.
        for (const wchar_t* name : kPermutations) text += L"<PERMUTATION NAME=\"" + std::wstring(name) + L"\"/>";
        text += L"</EFFECT_BUNDLE></EFFECTS>";
        Orvo::XMLNode root;
        // A failed assertion leaves this helper but not the test that called it. The test goes on
        // and stumbles over the missing bundle in its own checks.
        ASSERT_TRUE(Orvo::loadConfigText(root, text));
        Orvo::EffectManager::getInstance().loadEffects(root);
        ASSERT_NE(Orvo::EffectManager::getInstance().getEffectBundle(L"Aufnahme"), nullptr);
    }

    Orvo::XMLNode node(const std::wstring& text) {
        Orvo::XMLNode description;
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void. On a
        // parse error the test is marked as failed and the description comes back as far as it was
        // read.
        EXPECT_TRUE(Orvo::loadConfigText(description, text));
        return description;
    }
    template <class T>
    T* make(const std::wstring& text) {
        Orvo::XMLNode description = node(text);
        T* object = dynamic_cast<T*>(Orvo::ObjektManager::createObjekt(description, nullptr));
        EXPECT_NE(object, nullptr);
        // The list takes over the reference that createObjekt returned, and TearDown releases it,
        // so a test must not release the object itself. A failed creation returns null and is not
        // listed, which is why callers check the result before using it.
        if (object) objects.push_back(object);
        return object;
    }
    // Builds the object directly instead of through the factory, as Surface exists in these tests
    // alone. The text in baseData goes inside the BASE_DATA tag, so it must consist of attributes,
    // such as MASK_COLOR="ff00ff00".
    Surface* surface(Orvo::MirrorKind kind, const std::wstring& baseData = L"") {
        Orvo::XMLNode description =
            node(L"<OBJEKT NAME=\"See\"><BASE_DATA EFFECT=\"Aufnahme\" " + baseData + L"></BASE_DATA></OBJEKT>");
        auto* object = new Surface(description, kind);
        objects.push_back(object);
        return object;
    }

    Orvo::LookAtCamera* camera = nullptr;
    // Holds one owned reference per entry. The same object must not be listed twice, or TearDown
    // would release it twice.
    std::vector<BaseObjekt*> objects;
    std::filesystem::path effectFile;
};

// --- techniques ---------------------------------------------------------------

// The fixture runs with the compiled-effect cache off, as the program does:
// the bundle's effects leave nothing in the current folder (the user folder
// until a test sets one).
TEST_F(ObjektEffectTest, TheBundleLeavesNoCacheInTheCurrentFolder) {
    const Orvo::test::TempFolder folder;
    {
        // The inner block ends the guard's life before the check and before the temporary folder
        // goes away, so the program is not left standing in a deleted folder.
        const Orvo::test::CurrentFolderGuard inFolder(folder.path());
        loadRecordingBundle();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "FXCache"));
}

// Walks a table of kind, pass and quality. In pass 4 the qualities 1, 2 and 3 lead to LOW, MED and
// HIGH, while 0 and the out-of-range 7 fall back to Render. Passes 5 and 9 share
// Render_Deferred_3Rts. A mirror or water surface differs from a mesh in pass 0, where its quality
// decides, and chooses like one in the other passes listed.
TEST_F(ObjektEffectTest, EachKindChoosesItsPermutationForThePassAndQuality) {
    loadRecordingBundle();
    enum Kind { MESH, ANIMATED, MIRROR, WATER };
    struct Case {
        Kind kind;
        int32_t pass, quality;
        const wchar_t* expected;
    };
    // Mirror and water part ways at pass 0, quality 2: the mirror stays with RenderReflection,
    // while the water moves up from RenderWater to RenderWaterHIGH. Quality 0 gives both the plain
    // Render.
    const Case cases[] = {
        {MESH, 0, 0, L"Render"},
        {MESH, 1, 3, L"RenderDepth"},
        {MESH, 2, 3, L"RenderDepthLinear"},
        {MESH, 3, 3, L"RenderWaterDepth"},
        {MESH, 4, 0, L"Render"},
        {MESH, 4, 1, L"RenderShadowLOW"},
        {MESH, 4, 2, L"RenderShadowMED"},
        {MESH, 4, 3, L"RenderShadowHIGH"},
        {MESH, 4, 7, L"Render"},
        {MESH, 5, 3, L"Render_Deferred_3Rts"},
        {MESH, 6, 3, L"RenderNormal"},
        {MESH, 7, 3, L"RenderMask"},
        {MESH, 8, 3, L"RenderSSOA"},
        {MESH, 9, 3, L"Render_Deferred_3Rts"},
        {MESH, 10, 3, L"Render_Deferred_1Rt"},
        {MESH, 11, 3, L"RenderDistance"},
        {ANIMATED, 1, 0, L"RenderDepth"},
        {ANIMATED, 4, 2, L"RenderShadowMED"},
        {MIRROR, 0, 0, L"Render"},
        {MIRROR, 0, 1, L"RenderReflection"},
        {MIRROR, 0, 2, L"RenderReflection"},
        {MIRROR, 0, 3, L"RenderReflection"},
        {MIRROR, 1, 2, L"RenderDepth"},
        {WATER, 0, 0, L"Render"},
        {WATER, 0, 1, L"RenderWater"},
        {WATER, 0, 2, L"RenderWaterHIGH"},
        {WATER, 0, 3, L"RenderWaterHIGH"},
        {WATER, 4, 1, L"RenderShadowLOW"},
        {WATER, 6, 3, L"RenderNormal"},
    };
    for (const Case& c : cases) {
        // Names the row in failure messages, since all the rows run through the same checks. The
        // kind prints as its number, so 2 stands for MIRROR.
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " pass " << c.pass << " quality " << c.quality);
        BaseObjekt* object = nullptr;
        if (c.kind == MESH)
            object = make<Orvo::MeshObjekt>(
                LR"(<OBJEKT NAME="P" TYPE="MESH"><MESH_DATA NAME="Panel"/><BASE_DATA EFFECT="Aufnahme"/></OBJEKT>)");
        else if (c.kind == ANIMATED)
            object = make<Orvo::AnimatedMeshObjekt>(
                LR"(<OBJEKT NAME="A" TYPE="ANI_MESH"><ANIMESH_DATA NAME="Stange"/><BASE_DATA EFFECT="Aufnahme"/></OBJEKT>)");
        else
            object = surface(c.kind == MIRROR ? Orvo::MirrorKind::MIRROR : Orvo::MirrorKind::WATER);
        ASSERT_NE(object, nullptr);
        // Start from a pass no kind shares with the case.
        object->selectTechnique(11, 0);
        // A mesh leaves lastPassType alone when the permutation is already active. Coming from
        // pass 11 makes this a real change for the other passes; in the row for pass 11 itself the
        // choice is simply repeated, and both checks hold all the same.
        object->selectTechnique(c.pass, c.quality);
        ASSERT_NE(object->getEffect(), nullptr);
        EXPECT_EQ(object->getEffect()->getName(), c.expected);
        EXPECT_EQ(object->lastPassType, c.pass);
    }
}

TEST_F(ObjektEffectTest, TheSameNameOrAnUnknownPassKeepsTheChoice) {
    loadRecordingBundle();
    auto* mesh = make<Orvo::MeshObjekt>(
        LR"(<OBJEKT NAME="P" TYPE="MESH"><MESH_DATA NAME="Panel"/><BASE_DATA EFFECT="Aufnahme"/></OBJEKT>)");
    ASSERT_NE(mesh, nullptr);
    // The deferred technique and the special one share a permutation: the
    // second selection finds it active and changes nothing, not even the
    // pass type.
    mesh->selectTechnique(5, 3);
    // The effect is kept as a pointer, so the comparisons below show that the very same object
    // stays active and not merely one with an equal name.
    Orvo::Effect* chosen = mesh->getEffect();
    mesh->selectTechnique(9, 3);
    EXPECT_EQ(mesh->getEffect(), chosen);
    EXPECT_EQ(mesh->lastPassType, 5);
    // A technique the objects do not know keeps the effect and pass type.
    mesh->selectTechnique(12, 3);
    EXPECT_EQ(mesh->getEffect(), chosen);
    EXPECT_EQ(mesh->lastPassType, 5);
    // A surface records the pass type whatever it chose.
    Surface* water = surface(Orvo::MirrorKind::WATER);
    water->selectTechnique(5, 3);
    // Passes 5 and 9 lead to the same permutation here too, but the surface ends with pass type 9
    // where the mesh above stayed at 5. Code that reads lastPassType cannot treat the two kinds
    // alike.
    water->selectTechnique(9, 3);
    EXPECT_EQ(water->getEffect()->getName(), L"Render_Deferred_3Rts");
    EXPECT_EQ(water->lastPassType, 9);
    // Without a bundle nothing is chosen and nothing drawn.
    auto* bare = make<Orvo::MeshObjekt>(LR"(<OBJEKT NAME="B" TYPE="MESH"><MESH_DATA NAME="Panel"/></OBJEKT>)");
    bare->selectTechnique(0, 3);
    EXPECT_EQ(bare->getEffect(), nullptr);
    // The value of an object that has never chosen a technique; the failed selection must not
    // record pass 0.
    EXPECT_EQ(bare->lastPassType, -1);
}

TEST_F(ObjektEffectTest, TheSunsLightGoesToTheActiveEffectAndIsSharedByThePool) {
    loadRecordingBundle();
    auto* mesh = make<Orvo::MeshObjekt>(
        LR"(<OBJEKT NAME="P" TYPE="MESH"><MESH_DATA NAME="Panel"/><BASE_DATA EFFECT="Aufnahme"/></OBJEKT>)");
    // The light goes to the effect that is active at the time, so a technique has to be selected
    // before setLightParams is called.
    mesh->selectTechnique(0, 3);
    mesh->setLightParams({0, -1, 0.5f}, {0.5f, 0.25f, 1, 1}, {0.125f, 0, 0, 1});
    // Every permutation compiled against the pool sees the light.
    Orvo::Effect* other =
        Orvo::EffectManager::getInstance().getEffectBundle(L"Aufnahme")->getPermutationEffect(L"RenderDepth");
    // The values are read back from a permutation the mesh never selected. They can arrive there
    // because the effect declares the three light parameters as shared and joins the pool Scene.
    gfx::Effect& compiled = *other->getD3DXEffect();
    float direction[3] = {};
    // The direction is a vec3, so it is read as raw bytes, 12 of them, into three floats. The two
    // colours are vec4 and go through getVector.
    compiled.getValue(compiled.getParameterByName("g_LightDir"), direction, sizeof direction);
    EXPECT_EQ(std::vector<float>(direction, direction + 3), (std::vector<float>{0, -1, 0.5f}));
    Vector4 diffuse, ambient;
    compiled.getVector(compiled.getParameterByName("g_LightDiffuse"), diffuse);
    compiled.getVector(compiled.getParameterByName("g_LightAmbient"), ambient);
    EXPECT_EQ(diffuse, Vector4(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(ambient, Vector4(0.125f, 0, 0, 1));
}

// The gizmo passes its selection on to its parts, so one call has to change the effect of the
// gizmo and of both parts named in the description. The second half draws it in several passes and
// watches the depth test.
TEST_F(ObjektEffectTest, TheGizmoChoosesForItsPartsAndDrawsItsAxesOverEverything) {
    loadRecordingBundle();
    auto* gizmo = make<Orvo::CoordsObjekt>(
        LR"(<OBJEKT NAME="COORDS" TYPE="COORDS">
        <BASE_DATA EFFECT="Aufnahme"/><COORDS_DATA>
        <WORLD_X TYPE="MESH"><MESH_DATA NAME="Panel"/><BASE_DATA EFFECT="Aufnahme"/></WORLD_X>
        <MOVE TYPE="MESH"><MESH_DATA NAME="Panel"/><BASE_DATA EFFECT="Aufnahme"/></MOVE>
        </COORDS_DATA></OBJEKT>)");
    ASSERT_NE(gizmo, nullptr);
    gizmo->selectTechnique(4, 2);
    EXPECT_EQ(gizmo->getEffect()->getName(), L"RenderShadowMED");
    for (auto part : {Orvo::CoordsObjekt::WORLD_X, Orvo::CoordsObjekt::MOVE}) {
        ASSERT_NE(gizmo->getPart(part), nullptr);
        EXPECT_EQ(gizmo->getPart(part)->getEffect()->getName(), L"RenderShadowMED");
        EXPECT_EQ(gizmo->getPart(part)->lastPassType, 4);
    }
    // The depth test goes off for the axes and on again after them; the
    // colour pass leaves it alone.
    struct Case {
        int32_t pass;
        uint32_t before, after;
    };
    // Starting with the depth test off tells the cases apart: after passes 4, 6 and 9 it is on, so
    // the draw switched it on, while after pass 0 it is still off, so the draw left it alone. Pass
    // 1 starts with it on and has to end that way.
    for (const Case c : {Case{4, 0, 1}, Case{6, 0, 1}, Case{9, 0, 1}, Case{0, 0, 0}, Case{1, 1, 1}}) {
        SCOPED_TRACE(c.pass);
        gizmo->selectTechnique(c.pass, 3);
        EXPECT_EQ(gizmo->lastPassType, c.pass);
        // Set again before each draw, because the previous case leaves its own result in the
        // device.
        device->setRenderState(gfx::RS_ZENABLE, c.before);
        gizmo->draw(camera);
        EXPECT_EQ(device->getRenderState(gfx::RS_ZENABLE), c.after);
    }
}

// --- values -----------------------------------------------------------------------

const float kLargest = std::numeric_limits<float>::max();

// The pass type decides which groups of values a mesh sets. Passes 0, 4 and 9 get lighting and
// bump, pass 8 bump alone, and passes 1 and 6 neither. The matrices, mask colour, distances, eye
// position and material colours are checked in all six.
TEST_F(ObjektEffectTest, MeshValuesPerPassAndSubset) {
    auto* mesh = make<Orvo::MeshObjekt>(
        LR"(<OBJEKT NAME="P" TYPE="MESH">
        <MESH_DATA NAME="Panel" SPECULAR_POWER="20" SPECULAR_AMOUNT="0.5" SHADOW_RECEIVE="0.25"
                   EMISSIVE_AMOUNT="0.375" BUMP_AMOUNT="0.5" PARALLAX_AMOUNT="0.25 0.5" PARALLAX_SAMPLES="4 8"/>
        <TEXTURES TEX_BUMP="NichtDa"/>
        <BASE_DATA ALPHA="0.5" MASK_COLOR="ff804000"><POSITION X="-3"/></BASE_DATA></OBJEKT>)");
    ASSERT_NE(mesh, nullptr);
    // Gives the mesh the eye position that is expected as g_CameraPosWorld further down.
    mesh->calcCameraParams(*camera, nullptr);
    struct Case {
        int32_t pass;
        bool lit, bumped;
    };
    for (const Case c : {Case{0, true, true}, Case{4, true, true}, Case{9, true, true}, Case{8, false, true},
                         Case{1, false, false}, Case{6, false, false}}) {
        SCOPED_TRACE(c.pass);
        // Set by hand instead of through selectTechnique: the object has no effect, and
        // drawThrough goes by the pass type alone when it decides what to set.
        mesh->lastPassType = c.pass;
        // A fresh recorder per pass, since a value left from a lit pass would make has() true in
        // an unlit one.
        RecordingValues values;
        mesh->drawThrough(values, *camera);
        // One draw per subset, the second material half transparent, both
        // scaled by the object's alpha.
        ASSERT_EQ(values.commits.size(), 2u);
        // The red material is opaque, so its alpha is 1 * 0.5 = 0.5. The blue one has 0.5 of its
        // own and ends at 0.5 * 0.5 = 0.25.
        EXPECT_EQ(values.commits[0]["g_materialcolor"], (std::vector<float>{1, 0, 0, 0.5f}));
        EXPECT_EQ(values.commits[1]["g_materialcolor"], (std::vector<float>{0, 0, 1, 0.25f}));
        EXPECT_EQ(values.commits[1]["g_useDiffTextur"], std::vector<float>{0});
        EXPECT_EQ(values.get("g_World"), floatsOf(mesh->getWorldMatrix()));
        EXPECT_EQ(values.get("g_WorldViewProjection"),
                  floatsOf(mesh->getWorldMatrix() * camera->getViewMatrix() * camera->getProjection()));
        // The text is read as alpha, red, green, blue: ff804000 gives alpha 1, red 0x80 = 128,
        // green 0x40 = 64 and blue 0, while the effect receives them as red, green, blue, alpha.
        EXPECT_EQ(values.get("g_MaskColor"), (std::vector<float>{128 / 255.0f, 64 / 255.0f, 0, 1}));
        // Without FAR_DIST the far pair is the largest float, so no distance in the scene gets
        // that far.
        EXPECT_EQ(values.get("g_fardist"), (std::vector<float>{0, 0, kLargest, kLargest}));
        EXPECT_EQ(values.get("g_CameraPosWorld"), (std::vector<float>{0, 0.5f, -4}));
        EXPECT_EQ(values.has("g_SpecExpon"), c.lit);
        EXPECT_EQ(values.has("g_useRefTextur"), c.lit);
        if (c.lit) {
            EXPECT_EQ(values.get("g_SpecExpon"), std::vector<float>{20});
            EXPECT_EQ(values.get("g_Ks"), std::vector<float>{0.5f});
            // The effect receives the complement of SHADOW_RECEIVE: 1 - 0.25 = 0.75. A value of 1
            // would arrive as 0.
            EXPECT_EQ(values.get("g_Shadow"), std::vector<float>{0.75f});
            EXPECT_EQ(values.get("g_Emissive"), std::vector<float>{0.375f});
            // No reflection texture and no cube map: the map is cleared, so
            // one bound for an earlier object does not show on this one.
            EXPECT_EQ(values.get("g_Kr"), std::vector<float>{1});
            EXPECT_TRUE(values.has("g_CubeMap"));
            // Indexing the map also gives null for a name that was never set. The has() check
            // before it is what proves that the map was actively cleared.
            EXPECT_EQ(values.textures["g_CubeMap"], nullptr);
        }
        // The object's bump texture (named, not found) with its parallax.
        EXPECT_EQ(values.has("g_Bump"), c.bumped);
        if (c.bumped) {
            EXPECT_EQ(values.get("g_Bump"), std::vector<float>{0.5f});
            EXPECT_EQ(values.get("g_Parallax"), (std::vector<float>{0.25f, 0.5f}));
            EXPECT_EQ(values.get("g_nMinSamples"), std::vector<float>{4});
            EXPECT_EQ(values.get("g_nMaxSamples"), std::vector<float>{8});
        }
    }
}

// Each row combines an amount with a choice of maps. The amount counts as soon as the environment
// map is in use; without one g_Kr is 1, whatever REFLECTION_AMOUNT says.
TEST_F(ObjektEffectTest, MeshCubeMapReflectionFadingAndDiffuseOverride) {
    Orvo::TextureCube* environment = new Orvo::TextureCube();
    // The third shared map is the environment. It is static to BaseObjekt, so the meshes created
    // below see it without being told.
    BaseObjekt::setSharedMaps(nullptr, nullptr, environment);
    struct Case {
        const wchar_t* keys;
        const wchar_t* textures;
        std::vector<float> kr, fardist;
        bool cube, overridden;
    };
    const Case cases[] = {
        // The scene's environment map: reflection by the amount.
        {L"REFLECTION_AMOUNT=\"0.25\"",
         L"USE_STANDARD_ENV=\"1\" TEX_REFLECTION=\"R\"",
         {0.25f},
         {0, 0, kLargest, kLargest},
         true,
         false},
        // No map to reflect: full amount for the screen's reflection.
        {L"REFLECTION_AMOUNT=\"0.25\"", L"TEX_REFLECTION=\"R\"", {1}, {0, 0, kLargest, kLargest}, false, false},
        // A material reflection under the environment map takes the amount.
        {L"REFLECTION_AMOUNT=\"0.5\"", L"USE_STANDARD_ENV=\"1\"", {0.5f}, {0, 0, kLargest, kLargest}, true, false},
        // FAR_DIST with its flag; TEX_DIFFUSE overrides the materials.
        {L"", L"TEX_DIFFUSE=\"D\"", {1}, {2, 3, 4, 5}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << " " << c.textures);
        // FAR_DIST starts with a flag followed by four distances: "1 2 3 4 5" switches them on and
        // gives 2, 3, 4, 5, while "0" leaves the defaults. The mesh is built anew for each row, so
        // no setting carries over.
        auto* mesh = make<Orvo::MeshObjekt>(
            std::wstring(L"<OBJEKT NAME=\"P\" TYPE=\"MESH\"><MESH_DATA NAME=\"Panel\" ") + c.keys + L"/><TEXTURES " +
            c.textures + L"/><BASE_DATA FAR_DIST=\"" + (c.overridden ? L"1 2 3 4 5" : L"0") + L"\"/></OBJEKT>");
        ASSERT_NE(mesh, nullptr);
        mesh->lastPassType = 0;
        RecordingValues values;
        mesh->drawThrough(values, *camera);
        EXPECT_EQ(values.get("g_Kr"), c.kr);
        // Set even without a map (cleared), since the effect is shared.
        EXPECT_TRUE(values.has("g_CubeMap"));
        EXPECT_EQ(values.textures["g_CubeMap"], c.cube ? environment : nullptr);
        EXPECT_EQ(values.get("g_fardist"), c.fardist);
        ASSERT_EQ(values.commits.size(), 2u);
        if (c.overridden) {
            // Not found: no texture, and the material colour gives way to the alpha.
            EXPECT_EQ(values.commits[1]["g_useDiffTextur"], std::vector<float>{0});
            EXPECT_EQ(values.commits[1]["g_materialcolor"], (std::vector<float>{0, 0, 0, 1}));
        } else {
            // No ALPHA is given, so the object's alpha is 1 and the blue material keeps its own
            // 0.5.
            EXPECT_EQ(values.commits[1]["g_materialcolor"], (std::vector<float>{0, 0, 1, 0.5f}));
        }
    }
    // The static pointer is cleared before the test gives up its reference, so no later draw can
    // reach a destroyed texture.
    BaseObjekt::setSharedMaps(nullptr, nullptr, nullptr);
    environment->release();
}

TEST_F(ObjektEffectTest, MaterialsGiveSpecularOrEmissiveValuesWhenAsked) {
    // The panel's materials have no specular, power or emissive colour: what
    // the material gives shows as 0 against the object's own values.
    struct Case {
        const wchar_t* key;
        float specExpon, ks, emissive;
    };
    // With no key the object's 20, 0.5 and 0.25 go through. TAKE_SPECULAR_PARAMS turns all three
    // values to the material's 0, the emissive one included. TAKE_EMISSIVE_PARAMS turns the two
    // specular values to 0 and keeps the object's emissive 0.25.
    const Case cases[] = {
        {L"", 20, 0.5f, 0.25f},
        {L"TAKE_SPECULAR_PARAMS=\"1\"", 0, 0, 0},
        {L"TAKE_EMISSIVE_PARAMS=\"1\"", 0, 0, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key);
        auto* mesh = make<Orvo::MeshObjekt>(
            std::wstring(L"<OBJEKT NAME=\"P\" TYPE=\"MESH\"><MESH_DATA NAME=\"Panel\" SPECULAR_POWER=\"20\" "
                         L"SPECULAR_AMOUNT=\"0.5\" EMISSIVE_AMOUNT=\"0.25\" ") +
            c.key + L"/></OBJEKT>");
        ASSERT_NE(mesh, nullptr);
        mesh->lastPassType = 0;
        RecordingValues values;
        mesh->drawThrough(values, *camera);
        ASSERT_EQ(values.commits.size(), 2u);
        // Checked at both commits, because these values may come from the material and could
        // change from one subset to the next.
        for (auto& commit : values.commits) {
            EXPECT_EQ(commit["g_SpecExpon"], std::vector<float>{c.specExpon});
            EXPECT_EQ(commit["g_Ks"], std::vector<float>{c.ks});
            EXPECT_EQ(commit["g_Emissive"], std::vector<float>{c.emissive});
        }
    }
}

TEST_F(ObjektEffectTest, InstancedMeshDrawsEachSubsetOncePerInstanceWithItsMatrices) {
    auto* master = make<Orvo::MeshObjekt>(
        LR"(<OBJEKT NAME="P" TYPE="MESH"><MESH_DATA NAME="Panel"/><BASE_DATA><POSITION X="-3"/></BASE_DATA></OBJEKT>)");
    auto* second = make<Orvo::MeshObjekt>(
        LR"(<OBJEKT NAME="Q" TYPE="MESH"><MESH_DATA NAME="Panel"/><BASE_DATA><POSITION X="2"/></BASE_DATA></OBJEKT>)");
    ASSERT_TRUE(master && second);
    // Only the second mesh is given the eye. As it also goes first into the list, the last check
    // can tell that the eye is read from the list's first entry and not from the master that
    // draws.
    second->calcCameraParams(*camera, nullptr);
    master->addToInstanceList(second);
    // The master does not draw itself implicitly in this setup; it is entered like the other mesh.
    // Two instances times two subsets make the four commits below.
    master->addToInstanceList(master);
    master->lastPassType = 0;
    Orvo::setInstancingEnabled(true);
    RecordingValues values;
    master->drawThrough(values, *camera);
    // Subset by subset, each instance with its own world.
    ASSERT_EQ(values.commits.size(), 4u);
    // In the order the meshes were added, so i % 2 picks the instance of a commit. The subset is i
    // / 2: commits 0 and 1 are the first subset, 2 and 3 the second.
    const std::vector<float> worlds[2] = {floatsOf(second->getWorldMatrix()), floatsOf(master->getWorldMatrix())};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(values.commits[i]["g_World"], worlds[i % 2]);
        // Component 2 is blue: 0 in the red material of the first subset, 1 in the blue one of the
        // second.
        EXPECT_EQ(componentOf(values.commits[i]["g_materialcolor"], 2), i < 2 ? 0.0f : 1.0f);
    }
    // The eye comes from the list's first mesh.
    EXPECT_EQ(values.get("g_CameraPosWorld"), (std::vector<float>{0, 0.5f, -4}));
}

TEST_F(ObjektEffectTest, AnimatedMeshValuesWithoutBumpOrReflection) {
    auto* animated = make<Orvo::AnimatedMeshObjekt>(
        LR"(<OBJEKT NAME="A" TYPE="ANI_MESH">
        <ANIMESH_DATA NAME="Stange" SPECULAR_POWER="30" SPECULAR_AMOUNT="0.25" SHADOW_RECEIVE="1"
                      BUMP_AMOUNT="0.5" REFLECTION_AMOUNT="0.5"/><BASE_DATA ALPHA="0.5"/></OBJEKT>)");
    ASSERT_NE(animated, nullptr);
    RecordingValues values;
    // No technique was selected and no pass type set, and the lighting values are expected all the
    // same.
    animated->drawThrough(values, *camera);
    EXPECT_EQ(values.get("g_SpecExpon"), std::vector<float>{30});
    EXPECT_EQ(values.get("g_Ks"), std::vector<float>{0.25f});
    // SHADOW_RECEIVE is 1 here, and its complement is 0.
    EXPECT_EQ(values.get("g_Shadow"), std::vector<float>{0});
    // Amounts without their textures count for nothing.
    EXPECT_EQ(values.get("g_Bump"), std::vector<float>{0});
    EXPECT_EQ(values.get("g_Kr"), std::vector<float>{0});
    EXPECT_EQ(values.get("g_fardist"), (std::vector<float>{0, 0, kLargest, kLargest}));
    // The skinned bar is drawn posed, with an identity world, alpha halved.
    ASSERT_FALSE(values.commits.empty());
    EXPECT_EQ(values.commits.back()["g_World"], floatsOf(Matrix()));
    EXPECT_EQ(componentOf(values.commits.back()["g_materialcolor"], 3), 0.5f);
}

TEST_F(ObjektEffectTest, AnimatedMeshDrawsEachSubsetWithItsMaterialsTextures) {
    // The bar again, its material's base colour and normal map images the
    // texture manager holds under the files' names.
    Orvo::AnimatedMesh* bar = Orvo::AnimatedMesh::load(L"Gestreift", testDataFile("skinned_bar_textured.gltf"));
    ASSERT_NE(bar, nullptr);
    D3DInterface::getInstance().getMeshStore()->addAnimatedMesh(bar);
    bar->release();
    // Keeps the pointers by name for the identity checks below. Adding the textures under the file
    // names lets the material's image names find them in the manager.
    std::map<std::wstring, Orvo::BaseTexture*> held;
    for (const wchar_t* name : {L"terrain_grass.png", L"terrain_rock.png", L"Eigene"}) {
        auto* texture = new Orvo::Texture2D();
        texture->setName(name);
        ASSERT_TRUE(Orvo::TextureManager::getInstance()->addTexture(texture, true));
        held[name] = texture;
    }
    struct Case {
        const wchar_t* textures;
        Orvo::BaseTexture* bump;
    };
    // The material's normal map, unless the object names a bump texture of
    // its own.
    const Case cases[] = {{L"", held[L"terrain_rock.png"]}, {L"TEX_BUMP=\"Eigene\"", held[L"Eigene"]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::os::wideToUtf8(c.textures));
        auto* animated = make<Orvo::AnimatedMeshObjekt>(
            std::wstring(LR"(<OBJEKT NAME="A" TYPE="ANI_MESH"><ANIMESH_DATA NAME="Gestreift" BUMP_AMOUNT="0.5"/>)"
                         LR"(<BASE_DATA ALPHA="0.5"/><TEXTURES )") +
            c.textures + L"/></OBJEKT>");
        ASSERT_NE(animated, nullptr);
        RecordingValues values;
        animated->drawThrough(values, *camera);
        // The bar has a single subset. With one draw, the texture map, which keeps only the last
        // pointer per name, is sure to show what this draw used.
        ASSERT_EQ(values.commits.size(), 1u);
        RecordingValues::Values& drawn = values.commits[0];
        EXPECT_EQ(drawn["g_World"], floatsOf(Matrix())) << "the skinned container";
        EXPECT_EQ(values.textures["g_Textur"], held[L"terrain_grass.png"]);
        EXPECT_EQ(drawn["g_useDiffTextur"], std::vector<float>{1});
        // The texture's colour under the object's alpha.
        EXPECT_EQ(drawn["g_materialcolor"], (std::vector<float>{0, 0, 0, 0.5f}));
        EXPECT_EQ(values.textures["g_BumpTextur"], c.bump);
        EXPECT_EQ(drawn["g_Bump"], std::vector<float>{0.5f});
        // The material names no reflection texture.
        EXPECT_EQ(drawn["g_useRefTextur"], std::vector<float>{0});
        EXPECT_EQ(drawn["g_Kr"], std::vector<float>{0});
    }
}

TEST_F(ObjektEffectTest, WaterValuesByPass) {
    Surface* water = surface(Orvo::MirrorKind::WATER, L"MASK_COLOR=\"ff00ff00\"");
    auto* store = D3DInterface::getInstance().getMeshStore();
    auto* panel = dynamic_cast<Orvo::StaticMesh*>(store->findMesh(L"Panel"));
    ASSERT_NE(panel, nullptr);
    // The fields not set below keep their defaults, and the checks rely on them: waveTiling[1] is
    // 1 and waveHeight[0] is 0.
    Orvo::WaterDrawValues settings;
    settings.waveTiling[0] = 2;
    settings.waveHeight[1] = 0.5f;
    settings.speed[0] = 0.25f;
    settings.fresnel = 0.75f;
    settings.bumpAmount = 0.5f;
    settings.time = 3;
    struct Case {
        int32_t pass;
        bool lit, bumped;
    };
    // Pass 0 sets lighting and bump, pass 6 bump alone and pass 1 neither. The wave values, the
    // time and the mask colour are set in all three, as the waves shape the surface whatever is
    // drawn into it.
    for (const Case c : {Case{0, true, true}, Case{6, false, true}, Case{1, false, false}}) {
        SCOPED_TRACE(c.pass);
        water->lastPassType = c.pass;
        RecordingValues values;
        Orvo::drawWaterSurface(*water, values, *camera, panel, settings);
        EXPECT_EQ(values.commits.size(), 2u);
        EXPECT_EQ(values.get("g_tiling_wave"), (std::vector<float>{2, 1}));
        EXPECT_EQ(values.get("g_height_wave"), (std::vector<float>{0, 0.5f}));
        EXPECT_EQ(values.get("g_time"), std::vector<float>{3});
        EXPECT_EQ(values.get("g_MaskColor"), (std::vector<float>{0, 1, 0, 1}));
        EXPECT_EQ(values.has("g_Bump"), c.bumped);
        EXPECT_EQ(values.has("g_geschwindigkeit"), c.lit);
        if (c.lit) {
            EXPECT_EQ(values.get("g_FresnelFaktor"), std::vector<float>{0.75f});
            EXPECT_EQ(values.get("g_Emissive"), std::vector<float>{0});
        }
    }
    // No mesh, no draw.
    RecordingValues nothing;
    Orvo::drawWaterSurface(*water, nothing, *camera, nullptr, settings);
    // Nothing at all may be recorded, so the missing mesh has to be noticed before the first value
    // is set and not merely before the draw.
    EXPECT_TRUE(nothing.current.empty());
}

TEST_F(ObjektEffectTest, SkyValuesByType) {
    Orvo::TextureCube* background = new Orvo::TextureCube();
    Orvo::TextureCube* clouds = new Orvo::TextureCube();
    // The second shared map is the background. The sky of type 2 takes it from here, while the
    // clouds travel in the SkyDrawValues.
    BaseObjekt::setSharedMaps(nullptr, background, nullptr);
    for (int32_t type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        Orvo::SkyDrawValues sky;
        sky.type = type;
        sky.sunStrength = 2;
        sky.clouds = clouds;
        sky.cloudDensityOffset[0] = 0.5f;
        RecordingValues values;
        Orvo::setSkyValues(values, sky);
        EXPECT_EQ(values.get("g_Type"), std::vector<float>{float(type)});
        EXPECT_EQ(values.get("g_SunStrength"), std::vector<float>{2});
        // Type 1 sets the cloud values and type 2 the background; type 0 sets neither. Leaving a
        // name unset is part of the expected result, hence has() and not a comparison with null.
        EXPECT_EQ(values.has("g_Clouds"), type == 1);
        EXPECT_EQ(values.has("g_clouddensityoffset"), type == 1);
        EXPECT_EQ(values.has("g_Background"), type == 2);
        if (type == 1) {
            EXPECT_EQ(values.textures["g_Clouds"], clouds);
        }
        if (type == 2) {
            EXPECT_EQ(values.textures["g_Background"], background);
        }
    }
    BaseObjekt::setSharedMaps(nullptr, nullptr, nullptr);
    background->release();
    clouds->release();
}

// The sky object takes the sun light system's maps, handed out by the scene
// graph's light step: the sky map as its cube map in every kind, the
// background map as the background of a plain sky.
TEST_F(ObjektEffectTest, ASkyDrawsWithTheSunsSkyAndBackgroundMaps) {
    Orvo::BaseTexture* sky = scenetest::listedCube(L"Himmel");
    Orvo::BaseTexture* background = scenetest::listedCube(L"Hinten");
    {
        // The graph lives in a block of its own, so it is gone before the shared maps are cleared
        // at the end.
        Orvo::SceneGraph graph;
        graph.getSunLightSystem().readConfig(
            scenetest::parsedNode(L"<SUN SKY_MAP=\"Himmel\" BACKGROUND_MAP=\"Hinten\"/>"));
        // This step hands the sun light system's maps on to the objects. Reading the configuration
        // alone names them, and the draws below depend on the call.
        graph.setLightParams({});
        struct Case {
            const wchar_t* sunData;
            bool background;
        };
        // With IS_SUN="0" the sky is a plain one and takes the background. The sun and the clouds
        // leave g_Background unset, but the sky map is still expected as g_CubeMap in all three.
        for (const Case& c :
             {Case{L"IS_SUN=\"0\"", true}, Case{L"IS_SUN=\"1\"", false}, Case{L"IS_CLOUD=\"1\"", false}}) {
            SCOPED_TRACE(testing::Message() << c.sunData);
            auto* sun = make<Orvo::SunObjekt>(std::wstring(L"<OBJEKT NAME=\"Himmel\" TYPE=\"SUN\"><MESH_DATA "
                                                           L"NAME=\"Panel\"/><SUN_DATA ") +
                                              c.sunData + L"/></OBJEKT>");
            ASSERT_NE(sun, nullptr);
            sun->lastPassType = 0;
            RecordingValues values;
            sun->drawThrough(values, *camera);
            ASSERT_EQ(values.commits.size(), 2u);
            EXPECT_EQ(values.textures["g_CubeMap"], sky);
            EXPECT_EQ(values.has("g_Background"), c.background);
            if (c.background) {
                EXPECT_EQ(values.textures["g_Background"], background);
            }
        }
    }
    BaseObjekt::setSharedMaps(nullptr, nullptr, nullptr);
}

TEST_F(ObjektEffectTest, TerrainValuesWithAnIdentityWorld) {
    Orvo::HeightMapTerrain terrain(L"BODEN");
    terrain.setTransform({0, 0, 0}, {4, 1, 4}, {});
    Orvo::XMLNode description = node(L"<OBJEKT><HEIGHTMAP_DATA SIZE=\"4\" SHADOW=\"0.5\"></HEIGHTMAP_DATA></OBJEKT>");
    terrain.readDescription(description);
    terrain.build(0);
    // Layer 1 is tiled 2 times near and 0.25 times far. The layer number is the component in the
    // two scale vectors, so both values are looked for at index 1.
    terrain.setLayerNearFar(1, 2, 0.25f);
    Orvo::XMLNode holderNode =
        node(L"<OBJEKT NAME=\"BODEN\"><BASE_DATA MASK_COLOR=\"80ff0000\" FAR_DIST=\"1 0 0 50 60\"/></OBJEKT>");
    // This holder lives on the stack and must stay out of objects, whose entries TearDown
    // releases.
    TerrainHolder holder(holderNode);
    const Vector3 eye = camera->getEyePosition();
    // Has to run before drawTerrain, which draws the triangles selected for this eye position.
    terrain.calcCameraParams(nullptr, &eye);
    RecordingValues values;
    Orvo::drawTerrain(terrain, holder, values, *camera);
    EXPECT_EQ(values.get("g_World"), floatsOf(Matrix()));
    // With an identity world the combined matrices shrink to the view and to view times
    // projection, although the terrain was given a size of 4 by 4. That size must therefore
    // already be in the vertices.
    EXPECT_EQ(values.get("g_WorldView"), floatsOf(camera->getViewMatrix()));
    EXPECT_EQ(values.get("g_WorldViewProjection"), floatsOf(camera->getViewMatrix() * camera->getProjection()));
    EXPECT_EQ(values.get("g_WorldTransposeInv"), floatsOf(Matrix()));
    Matrix viewInverse;
    ASSERT_TRUE(platform::math::matrixInverse(camera->getViewMatrix(), viewInverse));
    EXPECT_EQ(values.get("g_WorldViewInv"), floatsOf(viewInverse));
    EXPECT_EQ(componentOf(values.get("g_texscale03"), 1), 2.0f);
    EXPECT_EQ(componentOf(values.get("g_texscale03_far"), 1), 0.25f);
    EXPECT_EQ(values.get("g_nearfarblend"), (std::vector<float>{terrain.blendStart, terrain.blendEnd}));
    // Read as alpha first: 80ff0000 is alpha 0x80 = 128 of 255 and full red, and the alpha moves
    // to the last component.
    EXPECT_EQ(values.get("g_MaskColor"), (std::vector<float>{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(values.get("g_fardist"), (std::vector<float>{0, 0, 50, 60}));
    // The blend map on its slot, missing layer textures as none.
    EXPECT_EQ(values.textures["g_TexturBlend03"], terrain.getBlendMap());
    EXPECT_TRUE(values.has("g_Textur3"));
    // A null pointer together with the has() check above means the slot was set to no texture and
    // not merely skipped, which matters when the effect still holds a texture from an earlier
    // draw.
    EXPECT_EQ(values.textures["g_Textur3"], nullptr);
    EXPECT_EQ(values.textures["g_TexturLM"], nullptr);
    // One draw of the selected triangles.
    EXPECT_EQ(values.commits.size(), 1u);
    EXPECT_GT(terrain.getDrawnIndexCount(), 0u);
}

// --- on the device, through the shipped effects ------------------------------------

TEST_F(ObjektEffectTest, TwoSubsetMeshThroughItsEffectBeforeAndAfterADeviceReset) {
    loadShippedEffects();
    auto* panel = make<Orvo::MeshObjekt>(
        LR"(<OBJEKT NAME="P" TYPE="MESH"><MESH_DATA NAME="Panel"/>
        <BASE_DATA EFFECT="SceneMesh" ALPHA="0.5" MASK_COLOR="ff00ff00"><POSITION X="-1.5"/></BASE_DATA></OBJEKT>)");
    ASSERT_NE(panel, nullptr);
    panel->calcCameraParams(*camera, nullptr);
    // Ambient light only: the colours as the materials give them.
    panel->selectTechnique(0, 3);
    // With a black sun and a full white ambient light the shading factor is 1 everywhere, so the
    // direction plays no part and the material colours can be worked out by hand.
    panel->setLightParams({0, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1});
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    // Clears colour and depth before each draw; the depth left by the first pass would otherwise
    // reject the same triangles in the next one. drawInPass selects the technique for the given
    // pass at quality 3.
    auto draw = [&](int32_t pass) {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        EXPECT_TRUE(drawInPass(*panel, *camera, pass, 3));
    };
    // The red quad (x -1.5..-0.5) at half its alpha, the blue triangle
    // (x 0.5..1.5, its slope on the right) at a quarter, both blended over
    // black.
    device->setRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    device->setRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    device->setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    auto expectColours = [&] {
        // World points inside the shapes, projected to pixels by the helper. The object stands at
        // x -1.5, so -1 is the middle of the quad, and (0.75, 0.25) lies near the triangle's
        // square corner, away from its slope.
        const uint32_t red = pixelAt(*camera, {-1, 0.75f, 0}), blue = pixelAt(*camera, {0.75f, 0.25f, 0});
        // Over black, blending leaves colour times alpha: 255 * 0.5 = 127.5 for red and 255 * 0.25
        // = 63.75 for blue. The tolerance of 1 covers the rounding of the device.
        EXPECT_NEAR(int((red >> 16) & 0xFF), 128, 1);
        EXPECT_EQ(red & 0xFFFF, 0u);
        EXPECT_NEAR(int(blue & 0xFF), 64, 1);
        EXPECT_EQ(blue & 0xFFFF00, 0u);
        // A pixel in the corner, outside both shapes, has to keep the clear colour, which rules
        // out a draw that fills the picture.
        EXPECT_EQ(pixel(2, 2), 0xFF000000u);
    };
    draw(0);
    expectColours();
    // The mask pass draws the mask colour over both subsets.
    device->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
    draw(7);
    EXPECT_EQ(panel->getEffect()->getName(), L"RenderMask");
    EXPECT_EQ(pixelAt(*camera, {-1, 0.75f, 0}), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(*camera, {0.75f, 0.25f, 0}), 0xFF00FF00u);

    loseAndResetDevice();
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    // Blending was switched off for the mask pass and the reset may drop render states, so the
    // whole set is put back. The light is not sent again: the colours below also show that the
    // effect's values survive the reset.
    device->setRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    device->setRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    device->setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    draw(0);
    expectColours();
}

TEST_F(ObjektEffectTest, TerrainThroughItsEffectBeforeAndAfterADeviceReset) {
    loadShippedEffects();
    Orvo::HeightMapTerrain terrain(L"BODEN");
    terrain.setTransform({0, 0, 0}, {4, 1, 4}, {});
    Orvo::XMLNode description = node(L"<OBJEKT><HEIGHTMAP_DATA SIZE=\"4\"></HEIGHTMAP_DATA></OBJEKT>");
    terrain.readDescription(description);
    terrain.build(0);
    ASSERT_TRUE(terrain.hasDeviceBuffers());
    Orvo::XMLNode holderNode =
        node(L"<OBJEKT NAME=\"BODEN\"><BASE_DATA EFFECT=\"SceneTerrain\" MASK_COLOR=\"ff0000ff\"/></OBJEKT>");
    // Created with new and listed, so TearDown releases it. The terrain itself stays on the stack
    // and is destroyed when the test body ends, while the device is still there.
    auto* holder = new TerrainHolder(holderNode);
    objects.push_back(holder);
    // Straight down from 6 above the flat terrain.
    camera->setEyePosition({0, 6, 0});
    camera->setLookAt({0, 0, 0});
    // The view direction is -y here, and the usual up vector would be parallel to it and give no
    // valid view matrix. With +z as up, the top of the picture points towards +z.
    camera->setUp({0, 0, 1});
    // From a height of 6, half the picture covers 6 * tan(30) = 3.46 units. The pixel a quarter of
    // the way in is thus about 1.73 from the centre along x and z, and the corner pixel about
    // 3.46.
    camera->setFov(60.0);
    camera->refreshMatrices();
    holder->selectTechnique(0, 3);
    ASSERT_NE(holder->getEffect(), nullptr);
    // A quarter ambient and half the sun from straight above: three quarters.
    holder->setLightParams({0, 1, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.25f, 0.25f, 0.25f, 1});
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    // Draws the terrain with whatever permutation the holder has active and returns three pixels.
    // The order counts: the triangles are selected for the eye first, and the values are set and
    // drawn between beginPass and endPass, since a draw outside them would not run with the
    // effect's shaders.
    auto drawn = [&] {
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        const Vector3 eye = camera->getEyePosition();
        terrain.calcCameraParams(nullptr, &eye);
        gfx::Effect& compiled = *holder->getEffect()->getD3DXEffect();
        compiled.setTechnique(compiled.getTechnique(0));
        uint32_t passes = 0;
        compiled.begin(passes, 0);
        compiled.beginPass(0);
        // The real values this time, bound to the holder's active effect. They are created anew on
        // every call because the tests switch the permutation between draws.
        Orvo::EffectValues values(holder->getEffect());
        Orvo::drawTerrain(terrain, *holder, values, *camera);
        compiled.endPass();
        compiled.end();
        // The centre and a point towards -x, +z lie on the terrain; the
        // top-left corner beyond it.
        return std::vector<uint32_t>{centre(), pixel(width() / 4, height() / 4), pixel(0, 0)};
    };
    // 0.25 + 0.5 = 0.75 of white, and 0.75 * 255 = 191.25, which is 0xBF. The third pixel keeps
    // the clear colour.
    const std::vector<uint32_t> lit = {0xFFBFBFBFu, 0xFFBFBFBFu, 0xFF000000u};
    EXPECT_EQ(drawn(), lit);
    // Eight triangles of three indices each.
    EXPECT_EQ(terrain.getDrawnIndexCount(), 8u * 3);
    // The other permutations: the mask colour, the upward normal.
    holder->selectTechnique(7, 3);
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{0xFF0000FFu, 0xFF0000FFu, 0xFF000000u}));
    holder->selectTechnique(6, 3);
    // The upward normal (0, 1, 0) is stored as n * 0.5 + 0.5, which gives (0.5, 1, 0.5) and so the
    // bytes 80, FF, 80.
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{0xFF80FF80u, 0xFF80FF80u, 0xFF000000u}));
    // Back to the lit technique before the reset, so the draw afterwards can be compared with the
    // same three pixels as the first one.
    holder->selectTechnique(0, 3);
    loseAndResetDevice();
    // The terrain was not built again by the test; its buffers have to come back through the reset
    // alone.
    ASSERT_TRUE(terrain.hasDeviceBuffers());
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    EXPECT_EQ(drawn(), lit);

    // A texture on the first layer (the blend map gives it every texel):
    // its colour, lit alike.
    auto* layer = new Orvo::Texture2D();
    ASSERT_TRUE(layer->create(2, 2, 1, 0, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED));
    gfx::LockedRect rect;
    // The pixels can be written only while the level is locked, and it has to be unlocked again
    // before the terrain draws with it.
    ASSERT_TRUE(layer->lockRect(0, rect, {0, 0, 2, 2}, 0));
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            layer->setPixel(platform::math::Color(0x40 / 255.0f, 0x80 / 255.0f, 0xC0 / 255.0f, 1), x, y);
    layer->unlockRect(0);
    // The pointer goes straight into the terrain's array. It is taken out again right after the
    // draw and before release, so the terrain never keeps a pointer to a texture that is gone.
    terrain.terrainTextures[0] = layer;
    const std::vector<uint32_t> textured = drawn();
    terrain.terrainTextures[0] = nullptr;
    layer->release();
    for (uint32_t colour : {textured[0], textured[1]}) {
        // The texture's colour times the same light of 0.75: 0x40 = 64 becomes 48 = 0x30, 0x80 =
        // 128 becomes 96 = 0x60, and 0xC0 = 192 becomes 144 = 0x90.
        EXPECT_NEAR(int((colour >> 16) & 0xFF), 0x30, 1);
        EXPECT_NEAR(int((colour >> 8) & 0xFF), 0x60, 1);
        EXPECT_NEAR(int(colour & 0xFF), 0x90, 1);
    }
}

// The sky through its shipped effect: the sun draws its material colour by
// the sun's strength.
TEST_F(ObjektEffectTest, SkyThroughItsEffect) {
    loadShippedEffects();
    // A plain mesh object stands in for the sky: its effect is SceneSky, and the sky's own values
    // are set by hand below.
    auto* sky = make<Orvo::MeshObjekt>(
        LR"(<OBJEKT NAME="Himmel" TYPE="MESH"><MESH_DATA NAME="Panel"/>
        <BASE_DATA EFFECT="SceneSky"><POSITION X="-1.5"/></BASE_DATA></OBJEKT>)");
    ASSERT_NE(sky, nullptr);
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    device->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
    sky->selectTechnique(0, 3);
    sky->calcCameraParams(*camera, nullptr);
    ASSERT_NE(sky->getEffect(), nullptr);
    // The type is left at its default, and only the strength is changed.
    Orvo::SkyDrawValues sun;
    sun.sunStrength = 0.5f;
    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    gfx::Effect& compiled = *sky->getEffect()->getD3DXEffect();
    compiled.setTechnique(compiled.getTechnique(0));
    uint32_t passes = 0;
    compiled.begin(passes, 0);
    compiled.beginPass(0);
    Orvo::EffectValues values(sky->getEffect());
    // Set before drawThrough, which commits at each subset, so the strength is in force for both
    // draws.
    Orvo::setSkyValues(values, sun);
    sky->drawThrough(values, *camera);
    compiled.endPass();
    compiled.end();
    const uint32_t drawn = pixelAt(*camera, {-1, 0.75f, 0});
    // Full red times a strength of 0.5 is 127.5. The lower 16 bits hold green and blue and have to
    // stay 0.
    EXPECT_NEAR(int((drawn >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(drawn & 0xFFFFu, 0u);
}

}  // namespace
