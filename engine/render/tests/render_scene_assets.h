// What the render test scene ("data/test/render_scene.scn") needs before it
// is loaded: its meshes in the device's mesh store (the ground, the box, the
// lake, the mirror block and the deferred point lights' sphere) and the
// cube map "Umgebung" the mirror reflects, made as a render target of the
// given edge. Shared by the tests that draw the scene.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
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

}  // namespace rendertest
