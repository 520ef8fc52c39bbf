// What the render test scene ("data/test/render_scene.scn") needs before it
// is loaded: its meshes in the device's mesh store (the ground, the box, the
// lake, the mirror block and the deferred point lights' sphere) and the
// cube map "Umgebung" the mirror reflects, made as a render target of the
// given edge; then the scene itself with its sun and camera, and its render
// description. Shared by the tests (and the benchmark) that draw the scene.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/core/config_format.h"
#include "engine/core/console_command.h"
#include "engine/core/xml_node.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/render_manager.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_meshes.h"
#include "engine/scene/tests/scene_gl_fixture.h"
#include "platform/gfx/device.h"

namespace rendertest {

// Call inside ASSERT_NO_FATAL_FAILURE. `cubeOut`, if given, receives the cube
// (held by the texture manager).
inline void loadRenderSceneAssets(uint32_t cubeEdge, Orvo::TextureCube** cubeOut = nullptr) {
    Orvo::MeshStore& store = *Orvo::D3DInterface::getInstance().getMeshStore();
    for (const auto& [name, file] : {std::pair{L"Boden", "ground_plane.gltf"},
                                     {L"Kiste", "green_block.gltf"},
                                     {L"See", "water_plane.gltf"},
                                     {L"Spiegel", "mirror_block.gltf"},
                                     {L"Kugel", "light_sphere.gltf"}}) {
        Orvo::StaticMesh* mesh = Orvo::StaticMesh::load(name, scenetest::testDataFile(file));
        ASSERT_NE(mesh, nullptr) << file;
        store.addMesh(mesh);
        mesh->release();
    }
    auto* cube = new Orvo::TextureCube();
    cube->setName(L"Umgebung");
    ASSERT_TRUE(
        cube->create(cubeEdge, 1, Orvo::TEXUSAGE_RENDERTARGET, platform::gfx::FMT_A8R8G8B8, Orvo::TEXPOOL_DEFAULT));
    Orvo::TextureManager::getInstance()->addTexture(cube);
    cube->release();
    if (cubeOut) *cubeOut = cube;
}

// The scene file loaded into a new scene graph and object manager (each
// made known to the other) and put into the graph, lit by its sun, and the
// camera the tests look through. Call inside ASSERT_NO_FATAL_FAILURE, after
// loadRenderSceneAssets.
inline void loadRenderScene(std::unique_ptr<Orvo::SceneGraph>& graph, std::unique_ptr<Orvo::ObjektManager>& manager,
                            std::unique_ptr<Orvo::LookAtCamera>& camera) {
    graph = std::make_unique<Orvo::SceneGraph>();
    manager = std::make_unique<Orvo::ObjektManager>();
    manager->setSceneGraph(graph.get());
    graph->setObjektManager(manager.get());
    Orvo::TypedConsoleCommand line(L"OBJ_LoadFile " + scenetest::testDataFile("render_scene.scn") + L" 1");
    Orvo::getConsoleCommandRegistry().run(line);
    ASSERT_EQ(line.getResult(), L"4 Objekte geladen");
    // The sun stands 45 degrees up towards -z (the light direction points
    // to it), so its light falls along +z: the box's shadow
    // lies on the ground from z = 1 to z = 3 (x from -4 to -2). Half of
    // the light is ambient, so the box's faces away from the sun and
    // its image in the water still show green.
    graph->getSunLightSystem().setLight(platform::math::vec3Normalize({0, 1, -1}), {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
    // From over the water, looking back at the box.
    camera = std::make_unique<Orvo::LookAtCamera>(L"Blick");
    camera->setAspect(1.0f);
    camera->setFov(60.0);
    camera->setNearFar(1.0, 60.0);
    camera->setEyePosition({10, 3, -3});
    camera->setLookAt({-2, 0, 0});
    camera->refreshMatrices();
}

// A render manager with data/test/render_scene.rp on the graph, HDR on for
// the forward and the deferred picture.
inline std::unique_ptr<Orvo::RenderManager> loadRenderScenePipeline(Orvo::SceneGraph& graph) {
    Orvo::loadDeferredEffects();
    Orvo::XMLNode description;
    EXPECT_TRUE(Orvo::loadConfig(description, L"data\\test\\render_scene.rp", Orvo::CONFIG_SOURCE_FILE));
    auto pipeline = std::make_unique<Orvo::RenderManager>(-1, -1);
    pipeline->load(description);
    pipeline->setSceneGraph(&graph);
    pipeline->setHdrMode(Orvo::HDRRenderer::HDR_FORWARD | Orvo::HDRRenderer::HDR_DEFERRED);
    return pipeline;
}

}  // namespace rendertest
