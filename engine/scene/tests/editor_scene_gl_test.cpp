// The editor's test scene on a real device: data/test/editor_scene.scn
// loads through the console into the registry and the scene graph, its
// meshes draw where the camera sees them, the block is picked with the
// mouse, moved with a drag and copied with Ctrl+V, its bounding box drawn
// through the object, and a scale drag without grab distance keeps the
// scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/console_command.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/mesh_store.h"
#include "engine/scene/animated_mesh_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_manager.h"
#include "engine/scene/mesh_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_lights.h"
#include "engine/scene/scene_meshes.h"
#include "platform/gfx/device.h"
#include "platform/input/key_codes.h"
#include "scene_gl_fixture.h"
#include "testing/console_test_helpers.h"

namespace {

using consoletest::run;

using Orvo::BaseObjekt;
using Orvo::D3DInterface;
using platform::math::Vector3;
namespace gfx = platform::gfx;
namespace dik = platform::input;

constexpr uint32_t kGrey = 0xFF808080u;

using scenetest::testDataFile;

// The renderer's lights: one template, the active set kept.
class Lamp : public Orvo::SceneLight {
public:
    Lamp() : SceneLight(L"LAMPE") {}
    SceneLight* clone() const override { return new Lamp(); }
    void setAttachPoint(Orvo::AttachPoint*) override {}
};

class LampHost : public Orvo::SceneLightHost {
public:
    LampHost() { Orvo::setSceneLightHost(this); }
    ~LampHost() override {
        Orvo::setSceneLightHost(nullptr);
        lamp->release();
    }
    Orvo::SceneLight* findLightTemplate(const std::wstring& name) override {
        return name == lamp->getName() ? lamp : nullptr;
    }
    void addLight(Orvo::SceneLight* light) override {
        if (std::find(active.begin(), active.end(), light) == active.end()) active.push_back(light);
    }
    void removeLight(Orvo::SceneLight* light) override { std::erase(active, light); }
    Lamp* lamp = new Lamp();
    std::vector<Orvo::SceneLight*> active;
};

class EditorSceneGlTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        Orvo::DirectInputInterface::resetForTests();
        Orvo::CameraManager::resetForTests();
        SceneGlTest::SetUp();
        Orvo::DirectInputState& input = Orvo::DirectInputInterface::getDirectInputState();
        keys = &input.keyState;
        mouse = &input.mouseState;
        // The meshes the scene names, in the device's mesh store.
        Orvo::MeshStore& store = *D3DInterface::getInstance().getMeshStore();
        for (const auto& [name, file] : {std::pair{L"Panel", "two_subsets.gltf"}, {L"Block", "green_block.gltf"}}) {
            Orvo::StaticMesh* mesh = Orvo::StaticMesh::load(name, testDataFile(file));
            ASSERT_NE(mesh, nullptr) << file;
            store.addMesh(mesh);
            mesh->release();
        }
        // The scene effects come with the scene file.
        loadShippedEffects(false);
        graph = std::make_unique<Orvo::SceneGraph>();
        manager = std::make_unique<Orvo::ObjektManager>();
        manager->setSceneGraph(graph.get());
        graph->setObjektManager(manager.get());
        manager->createBoundingBoxMesh();
        // From (0, 0.5, -4) towards +z, 90 degrees: one unit at z 0 is 8 pixels.
        camera = new Orvo::LookAtCamera(L"Szene");
        camera->setAspect(1.0f);
        camera->setFov(90.0);
        camera->setNearFar(0.5, 100.0);
        camera->setEyePosition({0, 0.5f, -4});
        camera->setLookAt({0, 0.5f, 0});
        Orvo::CameraManager::getInstance()->addCamera(camera);
        camera->release();
        run(L"CAM_setActiveCamera Szene");
    }

    void TearDown() override {
        manager.reset();
        graph.reset();
        Orvo::CameraManager::resetForTests();
        Orvo::DirectInputInterface::resetForTests();
        SceneGlTest::TearDown();
    }

    void drawScene() { scenetest::SceneGlTest::drawScene(*graph, *camera, kGrey); }
    // Where a world point lands on the display, in pixels.
    platform::math::Vector2 screenOf(const Vector3& world) {
        camera->refreshMatrices();
        const Vector3 p = platform::math::vec3TransformCoord(world, camera->getViewProjection());
        const float width = float(D3DInterface::getInstance().getWidth());
        const float height = float(D3DInterface::getInstance().getHeight());
        return {(p.x + 1.0f) * 0.5f * width, (1.0f - p.y) * 0.5f * height};
    }
    uint32_t pixelAt(const Vector3& world) {
        const platform::math::Vector2 at = screenOf(world);
        return pixel(int(at.x), int(at.y));
    }
    void pointAt(const Vector3& world) {
        const platform::math::Vector2 at = screenOf(world);
        pointAt(at.x, at.y);
    }
    void pointAt(float x, float y) {
        mouse->pixelX = x;
        mouse->pixelY = y;
    }
    void button(Orvo::OrvoMouseButton which, bool down) {
        mouse->raw.buttons[size_t(which)] = down ? 0x80 : 0;
        if (down)
            mouse->onButtonDown(*mouse, which);
        else
            mouse->onButtonUp(*mouse, which);
    }
    void dragTo(const Vector3& world) {
        const platform::math::Vector2 at = screenOf(world);
        dragTo(at.x, at.y);
    }
    void dragTo(float x, float y) {
        mouse->lastDeltaX = x - mouse->pixelX;
        mouse->lastDeltaY = y - mouse->pixelY;
        mouse->wheelDelta = 0;
        pointAt(x, y);
        mouse->onAxisMoved(*mouse, Orvo::X_MOVED);
    }
    void key(unsigned char code, unsigned char held) {
        keys->keys[held] = 0x80;
        keys->onKeyDown(*keys, code);
        keys->keys[held] = 0;
    }

    Orvo::KeyState* keys = nullptr;
    Orvo::MouseState* mouse = nullptr;
    std::unique_ptr<Orvo::SceneGraph> graph;
    std::unique_ptr<Orvo::ObjektManager> manager;
    Orvo::LookAtCamera* camera = nullptr;
};

TEST_F(EditorSceneGlTest, SceneLoadsDrawsIsPickedAndEdited) {
    LampHost lights;
    EXPECT_EQ(run(L"OBJ_LoadFile " + testDataFile("editor_scene.scn") + L" 1"), L"2 Objekte geladen");
    BaseObjekt* block = manager->get(L"Block");
    BaseObjekt* panel = manager->get(L"Panel");
    ASSERT_TRUE(block && panel);
    ASSERT_NE(dynamic_cast<Orvo::MeshObjekt*>(block), nullptr);
    EXPECT_NE(block->getOctreeNode(), nullptr);
    // The lamp on the block came on as the block entered the graph.
    ASSERT_EQ(block->getLightAttachPoints().size(), 1u);
    EXPECT_TRUE(block->getLightAttachPoints()[0]->isOn());
    EXPECT_EQ(lights.active.size(), 1u);
    // The camera attach point in front of the block.
    auto* follower = new Orvo::LookAtCamera(L"Folger");
    follower->setTargetList(block);
    ASSERT_NE(follower->getTarget(), nullptr);
    EXPECT_EQ(follower->getTarget()->getName(), L"Blick");
    follower->getTarget()->updateWorld();
    EXPECT_EQ(follower->getTarget()->getWorldPosition(), Vector3(2, 0.5f, -4));
    follower->release();

    // The panel's quad (x -3..-2) red, the block (x 1.5..2.5, y 0..1) green.
    drawScene();
    EXPECT_EQ(pixelAt({-2.5f, 0.5f, 0}), 0xFFFF0000u);
    EXPECT_EQ(pixelAt({2, 0.5f, -0.5f}), 0xFF00FF00u);
    EXPECT_EQ(pixelAt({3, 0.5f, 0}), kGrey);

    // The block under the mouse is picked with a click.
    run(L"OBJ_SetEditMouseMode 1");
    pointAt({2, 0.5f, -0.5f});
    button(Orvo::MOUSE_LEFT, true);
    button(Orvo::MOUSE_LEFT, false);
    ASSERT_EQ(manager->getEditObjekt(), block);
    // A click on the panel picks the panel.
    pointAt({-2.5f, 0.5f, 0});
    button(Orvo::MOUSE_LEFT, true);
    button(Orvo::MOUSE_LEFT, false);
    EXPECT_EQ(manager->getEditObjekt(), panel);
    pointAt({2, 0.5f, -0.5f});
    button(Orvo::MOUSE_LEFT, true);
    button(Orvo::MOUSE_LEFT, false);
    ASSERT_EQ(manager->getEditObjekt(), block);

    // Move on the vertical plane facing the camera (Shift+Z): dragged one
    // unit to the right.
    run(L"OBJ_SetEditMode move");
    key(dik::DIK_Z, dik::DIK_LSHIFT);
    ASSERT_EQ(manager->getDragPlane(), 1);
    // Grabbed at the block's centre plane.
    pointAt({2, 0.5f, 0});
    button(Orvo::MOUSE_LEFT, true);
    dragTo({2.5f, 0.5f, 0});
    dragTo({3, 0.5f, 0});
    button(Orvo::MOUSE_LEFT, false);
    EXPECT_NEAR(block->getPosition()->x, 3.0f, 1e-3f);
    EXPECT_NEAR(block->getPosition()->y, 0.5f, 1e-3f);
    EXPECT_EQ(manager->getEditObjekt(), block);
    drawScene();
    EXPECT_EQ(pixelAt({3, 0.5f, -0.5f}), 0xFF00FF00u);
    EXPECT_EQ(pixelAt({1.6f, 0.5f, -0.5f}), kGrey);

    // Scale grabbed on the object's own position (the screen plane through
    // it meets the ray there): no grab distance, the scale stays.
    run(L"OBJ_SetEditMode scale");
    key(dik::DIK_C, dik::DIK_LSHIFT);
    pointAt({3, 0.5f, 0});
    button(Orvo::MOUSE_LEFT, true);
    manager->getEditObjekt()->setPosition(manager->getDragPoint());
    dragTo({3.5f, 0.5f, 0});
    button(Orvo::MOUSE_LEFT, false);
    EXPECT_EQ(*block->getScale(), Vector3(1, 1, 1));

    // Ctrl+V: a copy of the block at the same place becomes the edit
    // object, still scaled by the mouse.
    const int32_t scaling = manager->getEditKind();
    key(dik::DIK_V, dik::DIK_LCONTROL);
    BaseObjekt* copy = manager->getEditObjekt();
    ASSERT_NE(copy, block);
    EXPECT_EQ(manager->getEditKind(), scaling);
    EXPECT_EQ(copy->getName(), L"Block_INSTANZ_" + std::to_wstring(copy->getID()));
    EXPECT_NE(copy->getOctreeNode(), nullptr);
    copy->setPosition({-1, 0.5f, 0});
    drawScene();
    EXPECT_EQ(pixelAt({-1, 0.5f, -0.5f}), 0xFF00FF00u);

    // The block's bounding box through the object: drawn in its colour, the
    // states left as the scene expects.
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_CW);
    block->refreshBoundingBox();
    block->drawBoundingBox(0xFFFF00FFu, true);
    EXPECT_EQ(pixelAt({3, 0.5f, -0.5f}), 0xFFFF00FFu);
    EXPECT_EQ(device->getRenderState(gfx::RS_CULLMODE), uint32_t(gfx::CULL_CCW));
    EXPECT_EQ(device->getRenderState(gfx::RS_LIGHTING), 1u);

    // Removing the scene's objects again takes them and their lamps away;
    // the copy stays with its own lamp.
    EXPECT_EQ(run(L"OBJ_Remove_Last_Loaded"), L"2 Objekte entfernt");
    EXPECT_EQ(manager->get(L"Block"), nullptr);
    EXPECT_EQ(manager->size(), 1u);
    ASSERT_EQ(copy->getLightAttachPoints().size(), 1u);
    EXPECT_EQ(lights.active, (std::vector<Orvo::SceneLight*>{copy->getLightAttachPoints()[0]->getLight()}));
}

TEST_F(EditorSceneGlTest, AScaledMeshIsHitWhereItIsDrawn) {
    Orvo::XMLNode description;
    ASSERT_TRUE(Orvo::loadConfigText(description,
                                     LR"(<OBJEKT NAME="Block" TYPE="MESH">
        <BASE_DATA><SCALE X="2" Y="2" Z="2"></SCALE></BASE_DATA></OBJEKT>)"));
    BaseObjekt* block = Orvo::ObjektManager::createObjekt(description, manager.get());
    ASSERT_NE(dynamic_cast<Orvo::MeshObjekt*>(block), nullptr);
    const Orvo::AABB box = *block->refreshBoundingBox();
    EXPECT_EQ(box.min, Vector3(-1, -1, -1));
    EXPECT_EQ(box.max, Vector3(1, 1, 1));
    // 0.9 beside the centre lies outside the unit cube but inside the
    // scaled one: the ray is moved into object space.
    float distance = 0.0f;
    EXPECT_TRUE(block->intersectRay({0.9f, 0, -5}, {0, 0, 1}, &distance));
    EXPECT_NEAR(distance, 4.0f, 1e-4f);
    EXPECT_FALSE(block->intersectRay({1.1f, 0, -5}, {0, 0, 1}, &distance));
    // Without a mesh of its name the object is never hit.
    Orvo::XMLNode nameless;
    ASSERT_TRUE(Orvo::loadConfigText(nameless, L"<OBJEKT NAME=\"Fehlt\"></OBJEKT>"));
    BaseObjekt* empty = Orvo::ObjektManager::createObjekt(nameless, manager.get());
    EXPECT_FALSE(empty->intersectRay({0, 0, -5}, {0, 0, 1}, &distance));
    empty->release();
    block->release();
}

// Two objects of one animated mesh ("ANI_MESH"), one left at rest and one a
// second into its animation, drawn one after the other: each draws its own
// pose although both write the mesh's shared frames.
TEST_F(EditorSceneGlTest, TwoAnimatedObjectsOfOneMeshDrawTheirOwnPose) {
    Orvo::AnimatedMesh* bar = Orvo::AnimatedMesh::load(L"Stange", testDataFile("skinned_bar.gltf"));
    ASSERT_NE(bar, nullptr);
    D3DInterface::getInstance().getMeshStore()->addAnimatedMesh(bar);
    bar->release();
    Orvo::loadSceneEffects();
    auto make = [&](const wchar_t* text) {
        Orvo::XMLNode description;
        EXPECT_TRUE(Orvo::loadConfigText(description, text));
        return dynamic_cast<Orvo::AnimatedMeshObjekt*>(Orvo::ObjektManager::createObjekt(description, manager.get()));
    };
    Orvo::AnimatedMeshObjekt* rest = make(
        LR"(<OBJEKT NAME="Ruhe" TYPE="ANI_MESH"><ANIMESH_DATA NAME="Stange">
        </ANIMESH_DATA><BASE_DATA EFFECT="SceneMesh"><POSITION X="-3"></POSITION></BASE_DATA></OBJEKT>)");
    Orvo::AnimatedMeshObjekt* moving = make(
        LR"(<OBJEKT NAME="Lauf" TYPE="ANI_MESH"><ANIMESH_DATA NAME="Stange">
        </ANIMESH_DATA><BASE_DATA EFFECT="SceneMesh"><POSITION X="1"></POSITION></BASE_DATA></OBJEKT>)");
    ASSERT_NE(rest, nullptr);
    ASSERT_NE(moving, nullptr);
    moving->advanceAnimation(1.0);
    // Drawn after the moving one, the resting one must not take its pose.
    camera->refreshMatrices();
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    device->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER, kGrey, 1.0f, 0);
    moving->selectTechnique(0, 3);
    moving->setLightParams({0, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1});
    EXPECT_TRUE(drawInPass(*moving, *camera));
    EXPECT_TRUE(drawInPass(*rest, *camera));
    // Above y 1.2 only the risen bar shows: the right half of the picture.
    const int top = int(screenOf({0, 1.2f, 0}).y);
    const int middle = int(screenOf({-1, 0, 0}).x);
    const int width = int(device->getBackBuffer()->width()), height = int(device->getBackBuffer()->height());
    std::vector<uint32_t> pixels;
    ASSERT_EQ(device->readPixels(*device->getBackBuffer(), pixels), gfx::RESULT_OK);
    int left = 0, right = 0, below = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (pixels[size_t(y) * size_t(width) + size_t(x)] == kGrey) continue;
            if (y >= top + 1 && x < middle) ++below;
            if (y >= top) continue;
            (x < middle ? left : right)++;
        }
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_GT(below, 0);
    rest->release();
    moving->release();
}

}  // namespace
