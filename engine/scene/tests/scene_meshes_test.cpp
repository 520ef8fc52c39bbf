// Static and animated meshes for the mesh store: local bounds, skinned
// containers posed by their bones' frames, reading through the file system
// and null for a file that is missing or broken.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/scene/frame_matrices.h"
#include "engine/scene/scene_meshes.h"
#include "testing/engine_test_support.h"
#include "testing/log_capture.h"

namespace {

using platform::math::Vector3;

std::vector<char> sourceFile(const std::string& path) {
    const char* source = std::getenv("ORVO_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<char> testFile(const std::string& name) { return sourceFile("data/test/" + name); }

bool sameAt(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

template <class T>
struct ReleaseMesh {
    void operator()(T* object) const { object->release(); }
};

class SceneMeshesTest : public enginetest::EngineTest {};

TEST_F(SceneMeshesTest, StaticMeshKnowsItsLocalBounds) {
    const std::vector<char> bytes = testFile("two_subsets.gltf");
    platform::gfx::LoadedMesh loaded;
    ASSERT_EQ(platform::gfx::loadMesh(bytes.data(), bytes.size(), "gltf", loaded), platform::gfx::RESULT_OK);
    std::unique_ptr<Orvo::StaticMesh, ReleaseMesh<Orvo::StaticMesh>> mesh(
        new Orvo::StaticMesh(L"panel", std::move(loaded)));
    EXPECT_EQ(mesh->getName(), L"panel");
    EXPECT_EQ(mesh->getMaterials().size(), 2u);
    EXPECT_TRUE(sameAt(mesh->getLocalBox().min, {0, 0, 0}));
    EXPECT_TRUE(sameAt(mesh->getLocalBox().max, {3, 1, 0}));
    // Seven corners: x sums to 0+1+1+0+2+3+2 = 9, y to 2 + 1.
    EXPECT_TRUE(sameAt(mesh->getLocalSphere().center, {9.0f / 7.0f, 3.0f / 7.0f, 0}));
    EXPECT_GT(mesh->getLocalSphere().radius, 1.7f);
}

TEST_F(SceneMeshesTest, AnimatedMeshPosesItsSkinFromTheFrames) {
    const std::vector<char> bytes = testFile("skinned_bar.gltf");
    platform::gfx::LoadedHierarchy loaded;
    ASSERT_EQ(platform::gfx::loadMeshHierarchy(bytes.data(), bytes.size(), "gltf", loaded), platform::gfx::RESULT_OK);
    std::unique_ptr<Orvo::AnimatedMesh, ReleaseMesh<Orvo::AnimatedMesh>> mesh(
        new Orvo::AnimatedMesh(L"bar", std::move(loaded)));
    ASSERT_EQ(mesh->getSkinnedContainers().size(), 1u);
    EXPECT_EQ(mesh->getBoneMatrices().size(), 2u);
    EXPECT_TRUE(sameAt(mesh->getLocalBox().max, {1, 1, 0}));
    ASSERT_TRUE(mesh->getController());
    // Halfway through the animation the tip has risen to y 2 and turned.
    mesh->getController()->advanceTime(1.0);
    Orvo::updateFrameMatrices(mesh->getRootFrame(), nullptr);
    mesh->poseSkinnedContainers();
    const platform::gfx::Mesh& posed = *mesh->getSkinnedContainers()[0].posed;
    bool lifted = false, base = false;
    for (uint32_t v = 0; v < posed.numVertices(); ++v) {
        lifted |= sameAt(posed.position(v), {0.70710678f, 2.70710678f, 0});
        base |= sameAt(posed.position(v), {1, 0, 0});
    }
    EXPECT_TRUE(lifted);
    EXPECT_TRUE(base);
}

TEST_F(SceneMeshesTest, FilesAreReadThroughTheFileSystemAndMissingOrBrokenOnesGiveNull) {
    // A file in the working folder, which the default search order reads.
    const std::vector<char> bytes = testFile("two_subsets.gltf");
    // Named after the process: the case may run in parallel with its whole program.
    const std::string stem = "scene_meshes_test_" + std::to_string(::getpid());
    const std::string local = stem + "_panel.gltf";
    {
        std::ofstream out(local, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    const std::wstring wideStem(stem.begin(), stem.end());
    Orvo::StaticMesh* mesh = Orvo::StaticMesh::load(L"panel", wideStem + L"_panel.GLTF");
    std::remove(local.c_str());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMesh()->numFaces(), 3u);
    mesh->release();

    EXPECT_EQ(Orvo::StaticMesh::load(L"none", L"no_such_mesh.gltf"), nullptr);
    EXPECT_EQ(Orvo::AnimatedMesh::load(L"none", L"no_such_mesh.gltf"), nullptr);
    const std::string broken = stem + "_broken.gltf";
    {
        std::ofstream out(broken);
        out << "{ not a mesh";
    }
    EXPECT_EQ(Orvo::AnimatedMesh::load(L"broken", wideStem + L"_broken.gltf"), nullptr);
    std::remove(broken.c_str());
}

// A file whose content is not the format its name says never reaches the
// mesh library: no mesh, and one log line with the file and the reason.
TEST_F(SceneMeshesTest, AFileThatIsNotWhatItsNameSaysIsRefusedWithALogLine) {
    const std::string name = "scene_meshes_test_" + std::to_string(::getpid()) + "_ply.gltf";
    {
        std::ofstream out(name, std::ios::binary);
        out << "ply\nformat ascii 1.0\nelement vertex 2000000000\nproperty float x\nend_header\n";
    }
    const std::wstring wide(name.begin(), name.end());
    Orvo::test::LogCapture log;
    EXPECT_EQ(Orvo::StaticMesh::load(L"ply", wide), nullptr);
    EXPECT_EQ(Orvo::AnimatedMesh::load(L"ply", wide), nullptr);
    std::remove(name.c_str());
    const std::wstring line = L"Mesh \"" + wide + L"\" cannot be loaded: not a glTF file (no JSON object)";
    const std::wstring& text = log.text();
    const std::size_t first = text.find(line);
    EXPECT_NE(first, std::wstring::npos) << Orvo::toNarrow(text);
    EXPECT_NE(text.find(line, first + 1), std::wstring::npos) << "one line for each of the two loads";
}

// A mesh of 2,048 vertices that the file's nodes place 20,000 times would
// be merged into 41 million vertices (2.3 GB): refused with the file and
// the total in one log line, before the mesh library reads it.
TEST_F(SceneMeshesTest, AMeshPlacedTooOftenIsRefusedWithItsTotalInALogLine) {
    const std::vector<char> bytes =
        sourceFile("fuzz/regressions/mesh/2048-vertices-placed-20000-times-merged-into-2-gb.gltf");
    ASSERT_FALSE(bytes.empty());
    const std::string name = "scene_meshes_test_" + std::to_string(::getpid()) + "_placed.gltf";
    {
        std::ofstream out(name, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    const std::wstring wide(name.begin(), name.end());
    Orvo::test::LogCapture log;
    EXPECT_EQ(Orvo::StaticMesh::load(L"placed", wide), nullptr);
    EXPECT_EQ(Orvo::AnimatedMesh::load(L"placed", wide), nullptr);
    std::remove(name.c_str());
    const std::wstring line =
        L"Mesh \"" + wide + L"\" cannot be loaded: the glTF file's scenes place 40960000 vertices (at most 524288)\n";
    const std::wstring& text = log.text();
    const std::size_t first = text.find(line);
    EXPECT_NE(first, std::wstring::npos) << Orvo::toNarrow(text);
    EXPECT_NE(text.find(line, first + 1), std::wstring::npos) << "one line for each of the two loads";
}

}  // namespace
