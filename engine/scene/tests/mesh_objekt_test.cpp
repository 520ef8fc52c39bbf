// Mesh objects: the MESH_DATA and TEXTURES keys with their defaults, the
// copy, bounds of a turned mesh, and the glow that follows the lights.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/mesh_objekt.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_meshes.h"
#include "testing/engine_test_support.h"

namespace mesh_objekt_test {

using Orvo::MeshObjekt;
using Orvo::XMLNode;
using platform::math::Vector3;

std::wstring meshFile(const std::string& name) {
    const char* source = std::getenv("ORVO_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/data/test/" + name;
    return std::wstring(path.begin(), path.end());
}

using MeshPtr = std::unique_ptr<MeshObjekt, void (*)(Orvo::BaseObjekt*)>;

MeshPtr makeMesh(const std::wstring& text) {
    XMLNode root;
    EXPECT_TRUE(Orvo::loadConfigText(root, text));
    return {new MeshObjekt(root, nullptr), [](Orvo::BaseObjekt* o) { o->release(); }};
}

class MeshObjektTest : public enginetest::EngineTest {
protected:
    void TearDown() override {
        Orvo::D3DInterface::resetForTests();
        EngineTest::TearDown();
    }
    // "Tafel" in the mesh store: the two-subset panel, box (0,0,0)-(3,1,0).
    void addPanel() {
        Orvo::StaticMesh* mesh = Orvo::StaticMesh::load(L"Tafel", meshFile("two_subsets.gltf"));
        ASSERT_NE(mesh, nullptr);
        Orvo::D3DInterface::getInstance().getMeshStore()->addMesh(mesh);
        mesh->release();
    }
};

TEST_F(MeshObjektTest, MeshDataKeysAndDefaults) {
    const Orvo::MeshMaterialValues defaults = makeMesh(L"<OBJEKT NAME=\"Leer\"></OBJEKT>")->material;
    EXPECT_EQ(defaults.parallaxSamples[0], 5);
    EXPECT_EQ(defaults.parallaxSamples[1], 50);
    EXPECT_EQ(defaults.parallaxLodThreshold, 1);
    EXPECT_EQ(defaults.specularPower, 55.0f);
    EXPECT_EQ(defaults.shadow, 0.0f);
    EXPECT_EQ(defaults.impulseThreshold, 1.0f);
    EXPECT_EQ(defaults.penetrationDepth, 0.5f);
    EXPECT_EQ(defaults.maxDeformDistance, 0.5f);
    EXPECT_FALSE(defaults.overrideDiffuse);

    const MeshPtr full = makeMesh(
        LR"(<OBJEKT NAME="Voll"><MESH_DATA REFLECTION_AMOUNT="0.25" BUMP_AMOUNT="0.5" PARALLAX_AMOUNT="0.04 -0.02"
        PARALLAX_SAMPLES="8 30" PARALLAX_LOD="3" SPECULAR_AMOUNT="0.75" SPECULAR_POWER="12" EMISSIVE_AMOUNT="0.7"
        SWITCH_EMISSIVE_OFF="1" SHADOW_RECEIVE="0.25" TAKE_EMISSIVE_PARAMS="1" TAKE_SPECULAR_PARAMS="1">
        <DAMAGE_PARAMS IMPULSE_THRESHOLD="4" MAX_DEFORM_DIST="2"></DAMAGE_PARAMS></MESH_DATA></OBJEKT>)");
    const Orvo::MeshMaterialValues& m = full->material;
    EXPECT_EQ(m.reflectionAmount, 0.25f);
    EXPECT_EQ(m.bumpAmount, 0.5f);
    EXPECT_FLOAT_EQ(m.parallaxAmount[0], 0.04f);
    EXPECT_FLOAT_EQ(m.parallaxAmount[1], -0.02f);
    EXPECT_EQ(m.parallaxSamples[0], 8);
    EXPECT_EQ(m.parallaxSamples[1], 30);
    EXPECT_EQ(m.parallaxLodThreshold, 3);
    EXPECT_EQ(m.specularAmount, 0.75f);
    EXPECT_EQ(m.specularPower, 12.0f);
    EXPECT_FLOAT_EQ(m.emissiveAmount, 0.7f);
    EXPECT_FLOAT_EQ(m.currentEmissive, 0.7f);
    EXPECT_TRUE(m.switchEmissiveOff);
    EXPECT_EQ(m.shadow, 0.75f);
    EXPECT_TRUE(m.takeEmissiveParams);
    EXPECT_TRUE(m.takeSpecularParams);
    EXPECT_EQ(m.impulseThreshold, 4.0f);
    EXPECT_EQ(m.penetrationDepth, 0.5f);
    EXPECT_EQ(m.maxDeformDistance, 2.0f);

    // One sample count changes only the minimum.
    const MeshPtr one = makeMesh(LR"(<OBJEKT><MESH_DATA PARALLAX_SAMPLES="7"></MESH_DATA></OBJEKT>)");
    EXPECT_EQ(one->material.parallaxSamples[0], 7);
    EXPECT_EQ(one->material.parallaxSamples[1], 50);

    // Shadow is 1 - SHADOW_RECEIVE.
    struct Receive {
        const wchar_t* value;
        float shadow;
    };
    for (const Receive& r : {Receive{L"1", 0.0f}, Receive{L"0", 1.0f}}) {
        const MeshPtr o =
            makeMesh(std::wstring(L"<OBJEKT><MESH_DATA SHADOW_RECEIVE=\"") + r.value + L"\"></MESH_DATA></OBJEKT>");
        EXPECT_EQ(o->material.shadow, r.shadow) << r.value;
    }
}

TEST_F(MeshObjektTest, TexturesSetTheirFlagsAndDiffuseWinsOverTheOverrideKey) {
    // TEXTURES is read after MESH_DATA: a diffuse texture overrides even
    // where OVERRIDE_DIFFUSE says 0, and a name without a texture still
    // sets the flag.
    const MeshPtr o = makeMesh(
        LR"(<OBJEKT><MESH_DATA OVERRIDE_DIFFUSE="0"></MESH_DATA>
        <TEXTURES TEX_DIFFUSE="fehlt.dds" TEX_BUMP="fehlt_n.dds"></TEXTURES></OBJEKT>)");
    EXPECT_TRUE(o->material.overrideDiffuse);
    EXPECT_EQ(o->material.diffuseTexture, nullptr);
    EXPECT_TRUE(o->material.hasBumpTexture);
    EXPECT_FALSE(o->material.hasReflectionTexture);

    const MeshPtr plain = makeMesh(LR"(<OBJEKT><MESH_DATA OVERRIDE_DIFFUSE="1"></MESH_DATA></OBJEKT>)");
    EXPECT_TRUE(plain->material.overrideDiffuse);
    EXPECT_FALSE(plain->material.hasBumpTexture);
}

TEST_F(MeshObjektTest, MeshByNameCopiesAndTurnedBounds) {
    addPanel();
    // MESH_DATA's NAME picks the mesh; without it the object's name does.
    const MeshPtr byKey = makeMesh(
        LR"(<OBJEKT NAME="Schild"><MESH_DATA NAME="Tafel" SPECULAR_POWER="9"></MESH_DATA>
        <BASE_DATA><POSITION X="10"></POSITION><ROTATION YAW="90"></ROTATION></BASE_DATA></OBJEKT>)");
    ASSERT_NE(byKey->getMesh(), nullptr);
    EXPECT_NE(makeMesh(L"<OBJEKT NAME=\"Tafel\"></OBJEKT>")->getMesh(), nullptr);
    EXPECT_EQ(makeMesh(L"<OBJEKT NAME=\"Schild\"></OBJEKT>")->getMesh(), nullptr);

    // Turned a quarter about y: the box holds the turned corners, x has no
    // extent and z the panel's length of 3.
    const Orvo::AABB box = *byKey->getBoundingBox();
    EXPECT_NEAR(box.max.x - box.min.x, 0.0f, 1e-4f);
    EXPECT_NEAR(box.min.x, 10.0f, 1e-4f);
    EXPECT_NEAR(box.max.z - box.min.z, 3.0f, 1e-4f);
    EXPECT_NEAR(box.min.y, 0.0f, 1e-4f);
    EXPECT_NEAR(box.max.y, 1.0f, 1e-4f);
    // The sphere's centre goes through the whole transform, so it stays in
    // the box of the turned mesh.
    const Orvo::BoundingSphere sphere = *byKey->refreshBoundingSphere();
    EXPECT_GE(sphere.center.z, box.min.z - 1e-4f);
    EXPECT_LE(sphere.center.z, box.max.z + 1e-4f);
    EXPECT_NEAR(sphere.center.x, 10.0f, 1e-4f);

    // A copy holds the same mesh and material.
    MeshPtr copy(static_cast<MeshObjekt*>(byKey->clone()), [](Orvo::BaseObjekt* o) { o->release(); });
    EXPECT_EQ(copy->getMesh(), byKey->getMesh());
    EXPECT_EQ(copy->material.specularPower, 9.0f);
    EXPECT_NEAR(copy->getBoundingBox()->max.z - copy->getBoundingBox()->min.z, 3.0f, 1e-4f);

    // Without a mesh the box is a point where the object stands, and
    // follows it when it moves.
    const MeshPtr meshless =
        makeMesh(LR"(<OBJEKT NAME="Schild"><BASE_DATA><POSITION X="5" Y="1" Z="-2"></POSITION></BASE_DATA></OBJEKT>)");
    for (const Vector3& at : {Vector3(5, 1, -2), Vector3(-7, 0, 3)}) {
        meshless->setPosition(at);
        EXPECT_EQ(meshless->refreshBoundingBox()->min, at);
        EXPECT_EQ(meshless->refreshBoundingBox()->max, at);
    }
}

struct MeshDeath : sigslot::has_slots<> {
    void onDestroyed(Orvo::NamedObject*) { ++deaths; }
    int deaths = 0;
};

TEST_F(MeshObjektTest, EveryCopyHoldsTheMeshOnceSoTheStoreMayLetGo) {
    addPanel();
    MeshPtr o = makeMesh(L"<OBJEKT NAME=\"Tafel\"></OBJEKT>");
    Orvo::StaticMesh* mesh = o->getMesh();
    ASSERT_NE(mesh, nullptr);
    MeshDeath death;
    mesh->destroyed.connect(&death, &MeshDeath::onDestroyed);
    const int32_t held = mesh->getRefCount();
    const auto copyOf = [](const MeshObjekt& source) {
        return MeshPtr(static_cast<MeshObjekt*>(source.clone()), [](Orvo::BaseObjekt* c) { c->release(); });
    };
    MeshPtr copy = copyOf(*o);
    MeshPtr copyOfCopy = copyOf(*copy);
    EXPECT_EQ(mesh->getRefCount(), held + 2);

    // The store lets go; the objects still hold and draw the mesh.
    Orvo::D3DInterface::getInstance().getMeshStore()->releaseAll();
    EXPECT_EQ(mesh->getRefCount(), held + 1);
    EXPECT_EQ(copyOfCopy->getMesh(), mesh);
    copy.reset();
    copyOfCopy.reset();
    EXPECT_EQ(mesh->getRefCount(), held - 1);
    EXPECT_EQ(death.deaths, 0);
    // The last object gives back the last reference.
    o.reset();
    EXPECT_EQ(death.deaths, 1);
}

TEST_F(MeshObjektTest, GlowFollowsTheLightsWhenSwitchedOff) {
    const MeshPtr o = makeMesh(
        LR"(<OBJEKT NAME="Laterne"><MESH_DATA EMISSIVE_AMOUNT="0.7" SWITCH_EMISSIVE_OFF="1"></MESH_DATA>
        <BASE_DATA><LIGHT_PARAMS><LIGHT_ATTACH NAME="A" LIGHT_ON="1" LIGHT_OFF="2"></LIGHT_ATTACH>
        </LIGHT_PARAMS></BASE_DATA></OBJEKT>)");
    o->switchLightsOff();
    EXPECT_EQ(o->material.currentEmissive, 0.0f);
    o->switchLightsOn();
    EXPECT_FLOAT_EQ(o->material.currentEmissive, 0.7f);

    // By the clock, inside a graph: off outside the window, on inside.
    Orvo::SceneGraph* graph = Orvo::OrvoEngine::getInstance()->getSceneGraph();
    ASSERT_NE(graph, nullptr);
    graph->addObject(o.get(), true);
    o->autoSwitchLights(2.5f);
    EXPECT_EQ(o->material.currentEmissive, 0.0f);
    o->autoSwitchLights(1.5f);
    EXPECT_FLOAT_EQ(o->material.currentEmissive, 0.7f);
    graph->removeObject(o.get(), true);

    // Without the switch the glow stays.
    const MeshPtr steady = makeMesh(LR"(<OBJEKT><MESH_DATA EMISSIVE_AMOUNT="0.5"></MESH_DATA></OBJEKT>)");
    steady->switchLightsOff();
    EXPECT_EQ(steady->material.currentEmissive, 0.5f);
}

}  // namespace mesh_objekt_test
