#pragma once
// The render passes' GL tests share this: the scene's GL fixture (a 64 x 64
// device with the shipped effects), a unit block and a flat 2 x 2 plane as
// meshes, mesh objects made from an entry and put into a scene graph, a
// camera, and a render manager that owns the passes a test makes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/render/render_manager.h"
#include "engine/render/render_pass.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/mesh_store.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_meshes.h"
#include "engine/scene/tests/scene_gl_fixture.h"

namespace rendertest {

// Loads each mesh, named as given, from its file in the test data into the
// device's mesh store. Call it under ASSERT_NO_FATAL_FAILURE: a mesh that
// fails to load stops the set-up.
inline void addTestMeshes(std::initializer_list<std::pair<const wchar_t*, const char*>> meshes) {
    Orvo::MeshStore& store = *Orvo::D3DInterface::getInstance().getMeshStore();
    for (const auto& [name, file] : meshes) {
        Orvo::StaticMesh* mesh = Orvo::StaticMesh::load(name, scenetest::testDataFile(file));
        ASSERT_NE(mesh, nullptr) << file;
        store.addMesh(mesh);
        mesh->release();
    }
}

// A new scene graph and object manager, each made known to the other.
inline void makeConnectedScene(std::unique_ptr<Orvo::SceneGraph>& graph,
                               std::unique_ptr<Orvo::ObjektManager>& manager) {
    graph = std::make_unique<Orvo::SceneGraph>();
    manager = std::make_unique<Orvo::ObjektManager>();
    manager->setSceneGraph(graph.get());
    graph->setObjektManager(manager.get());
}

class PassSceneTest : public scenetest::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (HasFatalFailure()) return;
        loadShippedEffects();
        ASSERT_NO_FATAL_FAILURE(addTestMeshes({{L"Block", "green_block.gltf"}}));
        graph = std::make_unique<Orvo::SceneGraph>();
        manager = std::make_unique<Orvo::RenderManager>(-1, -1);
        // From the origin along +z, 90 degrees, square.
        camera = new Orvo::LookAtCamera(L"Blick");
        camera->setAspect(1.0f);
        camera->setFov(90.0);
        camera->setNearFar(0.5, 20.5);
        camera->setEyePosition({0, 0, 0});
        camera->setLookAt({0, 0, 1});
    }

    void TearDown() override {
        manager.reset();
        for (Orvo::BaseObjekt* object : objects) {
            graph->removeObject(object, false);
            object->release();
        }
        objects.clear();
        graph.reset();
        if (camera) camera->release();
        camera = nullptr;
        SceneGlTest::TearDown();
    }

    // A block (or another mesh of the store) drawn with the scene's mesh
    // effect in every pass: MASK_COLOR is what a T_MASK pass draws it in
    // exactly.
    Orvo::BaseObjekt* block(const std::wstring& name, uint32_t mask, const platform::math::Vector3& at,
                            const platform::math::Vector3& scale = {1, 1, 1}, const std::wstring& mesh = L"Block") {
        wchar_t colour[16];
        swprintf(colour, 16, L"%08x", mask);
        const std::wstring text = L"<OBJEKT NAME=\"" + name + L"\" TYPE=\"MESH\"><MESH_DATA NAME=\"" + mesh +
                                  L"\"/><BASE_DATA EFFECT=\"SceneMesh\" "
                                  L"MASK_COLOR=\"" +
                                  colour + L"\"><POSITION X=\"" + std::to_wstring(at.x) + L"\" Y=\"" +
                                  std::to_wstring(at.y) + L"\" Z=\"" + std::to_wstring(at.z) + L"\"/><SCALE X=\"" +
                                  std::to_wstring(scale.x) + L"\" Y=\"" + std::to_wstring(scale.y) + L"\" Z=\"" +
                                  std::to_wstring(scale.z) + L"\"/><RENDERPASSES DEFAULT=\"1\"/></BASE_DATA></OBJEKT>";
        Orvo::XMLNode description;
        EXPECT_TRUE(Orvo::loadConfigText(description, text));
        Orvo::BaseObjekt* object = Orvo::ObjektManager::createObjekt(description, nullptr);
        EXPECT_NE(object, nullptr);
        if (!object) return nullptr;
        objects.push_back(object);
        graph->addObject(object, true);
        return object;
    }

    // A pass made from an entry; the manager owns it.
    template <class Pass>
    Pass* pass(const std::wstring& entry) {
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, entry));
        auto* made = new Pass(node, manager.get());
        manager->addRenderPass(made);
        made->release();
        return made;
    }

    std::unique_ptr<Orvo::SceneGraph> graph;
    std::unique_ptr<Orvo::RenderManager> manager;
    Orvo::LookAtCamera* camera = nullptr;
    std::vector<Orvo::BaseObjekt*> objects;
};

}  // namespace rendertest
