// Meshes without a device: creation, locks, optimising, adjacency, ray tests,
// skinning, animation and loading our glTF test meshes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/mesh/mesh_loader.h"

namespace platform::gfx {
namespace {

using platform::math::Matrix;
using platform::math::Vector3;

constexpr uint32_t XYZ = 0x002;

// A mesh of positions only, filled from lists.
std::shared_ptr<Mesh> makeMesh(const std::vector<Vector3>& positions, const std::vector<uint32_t>& indices,
                               const std::vector<uint32_t>& attributes, uint32_t options = 0) {
    auto mesh = Mesh::createFvf(uint32_t(indices.size() / 3), uint32_t(positions.size()), options, XYZ);
    if (!mesh) return nullptr;
    void* bits = nullptr;
    mesh->lockVertexBuffer(0, bits);
    std::memcpy(bits, positions.data(), positions.size() * sizeof(Vector3));
    mesh->unlockVertexBuffer();
    mesh->lockIndexBuffer(0, bits);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (options & MESH_32BIT) {
            static_cast<uint32_t*>(bits)[i] = indices[i];
        } else {
            static_cast<uint16_t*>(bits)[i] = uint16_t(indices[i]);
        }
    }
    mesh->unlockIndexBuffer();
    uint32_t* attributeBits = nullptr;
    mesh->lockAttributeBuffer(0, attributeBits);
    std::copy(attributes.begin(), attributes.end(), attributeBits);
    mesh->unlockAttributeBuffer();
    return mesh;
}

std::vector<std::vector<Vector3>> triangles(const Mesh& mesh) {
    std::vector<std::vector<Vector3>> out;
    for (uint32_t f = 0; f < mesh.numFaces(); ++f)
        out.push_back(
            {mesh.position(mesh.index(f, 0)), mesh.position(mesh.index(f, 1)), mesh.position(mesh.index(f, 2))});
    return out;
}

std::vector<char> readTestFile(const std::string& name) {
    const char* source = std::getenv("ORVO_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/data/test/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Mesh, CreationRefusesWhatIndicesOrLayoutCannotCarry) {
    EXPECT_TRUE(Mesh::createFvf(1, 3, 0, XYZ));
    EXPECT_FALSE(Mesh::createFvf(0, 3, 0, XYZ));
    EXPECT_FALSE(Mesh::createFvf(1, 0, 0, XYZ));
    // 16-bit indices reach 65536 vertices, no more.
    EXPECT_TRUE(Mesh::createFvf(1, 0x10000, 0, XYZ));
    EXPECT_FALSE(Mesh::createFvf(1, 0x10001, 0, XYZ));
    EXPECT_TRUE(Mesh::createFvf(1, 0x10001, MESH_32BIT, XYZ));
    // Pre-transformed vertices and declarations without a position are no mesh.
    EXPECT_FALSE(Mesh::createFvf(1, 3, 0, 0x004));
    EXPECT_FALSE(Mesh::create(1, 3, 0, {{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_NORMAL, 0}}));

    auto mesh = Mesh::createFvf(2, 4, 0, XYZ | 0x040);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexStride(), 16u);
    void* bits = nullptr;
    ASSERT_EQ(mesh->lockVertexBuffer(0, bits), RESULT_OK);
    EXPECT_LT(mesh->lockVertexBuffer(0, bits), 0);  // locks do not nest
    EXPECT_EQ(mesh->unlockVertexBuffer(), RESULT_OK);
    EXPECT_LT(mesh->unlockVertexBuffer(), 0);
}

TEST(Mesh, CompactDropsDegenerateFacesAndUnusedVerticesKeepingTheTriangles) {
    // Vertex 2 is used by nobody but a degenerate face; vertex 5 by nobody.
    const std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {9, 9, 9}, {0, 1, 0}, {1, 1, 0}, {7, 7, 7}};
    auto mesh = makeMesh(positions, {0, 1, 3, 2, 2, 0, 1, 4, 3}, {1, 0, 0}, 0);
    ASSERT_TRUE(mesh);
    const auto before = triangles(*mesh);
    std::vector<uint32_t> faceRemap, vertexRemap;
    ASSERT_EQ(mesh->optimizeInplace(MESHOPT_COMPACT | MESHOPT_VERTEXCACHE, &faceRemap, &vertexRemap), RESULT_OK);
    EXPECT_EQ(mesh->numFaces(), 2u);
    EXPECT_EQ(mesh->numVertices(), 4u);
    // Sorted by attribute: the face of attribute 0 (old face 2) comes first.
    EXPECT_EQ(faceRemap, (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(vertexRemap, (std::vector<uint32_t>{1, 4, 3, 0}));
    const auto after = triangles(*mesh);
    EXPECT_EQ(after[0], before[2]);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(mesh->attribute(0), 0u);
    EXPECT_EQ(mesh->attribute(1), 1u);
    EXPECT_EQ(mesh->attributeTable(), (std::vector<AttributeRange>{{0, 0, 1, 0, 3}, {1, 1, 1, 0, 4}}));
}

TEST(Mesh, AttributeSortGroupsSubsetsStably) {
    const std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    auto mesh = makeMesh(positions, {0, 1, 2, 1, 3, 2, 1, 4, 3, 4, 5, 3}, {2, 0, 2, 0}, MESH_32BIT);
    ASSERT_TRUE(mesh);
    std::vector<uint32_t> faceRemap;
    ASSERT_EQ(mesh->optimizeInplace(MESHOPT_ATTRSORT, &faceRemap), RESULT_OK);
    EXPECT_EQ(faceRemap, (std::vector<uint32_t>{1, 3, 0, 2}));
    // Without COMPACT or VERTEXCACHE the vertices keep their numbers.
    EXPECT_EQ(mesh->numVertices(), 6u);
    EXPECT_EQ(mesh->index(0, 0), 1u);
    EXPECT_EQ(mesh->attributeTable(), (std::vector<AttributeRange>{{0, 0, 2, 1, 5}, {2, 2, 2, 0, 5}}));
    // Nothing left after compaction is refused.
    auto flat = makeMesh(positions, {0, 0, 1}, {0});
    EXPECT_LT(flat->optimizeInplace(MESHOPT_COMPACT), 0);
}

TEST(Mesh, AdjacencyJoinsFacesAcrossSharedEdgesWithinEpsilon) {
    // Two triangles of a square; the second has its own copy of the diagonal's
    // corners, 0.001 away from the first's.
    const std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.001f, 0, 0}, {1, 1, 0}, {0, 1.001f, 0}};
    auto mesh = makeMesh(positions, {0, 1, 2, 3, 4, 5}, {0, 0});
    const uint32_t none = NO_ADJACENT_FACE;
    EXPECT_EQ(mesh->generateAdjacency(0.0f), (std::vector<uint32_t>{none, none, none, none, none, none}));
    // Edge 1-2 of face 0 is edge 2-0 (5-3) of face 1.
    EXPECT_EQ(mesh->generateAdjacency(0.01f), (std::vector<uint32_t>{none, 1, none, none, none, 0}));
}

TEST(Mesh, IntersectFindsTheNearestFaceFromEitherSide) {
    // Two parallel squares at z 2 and z 5, each of two faces.
    const std::vector<Vector3> positions = {{-1, -1, 2}, {1, -1, 2}, {-1, 1, 2}, {1, 1, 2},
                                            {-1, -1, 5}, {1, -1, 5}, {-1, 1, 5}, {1, 1, 5}};
    auto mesh = makeMesh(positions, {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7}, {0, 0, 0, 0});
    struct Case {
        const char* name;
        Vector3 origin, direction;
        bool hit;
        uint32_t face, hitCount;
        float distance;
    };
    const Case cases[] = {
        {"both planes ahead", {-0.5f, -0.5f, 0}, {0, 0, 1}, true, 0, 2, 2.0f},
        {"from behind, the back faces", {0.5f, 0.5f, 9}, {0, 0, -2}, true, 3, 2, 2.0f},
        {"between the planes", {0.5f, 0.5f, 3}, {0, 0, 1}, true, 3, 1, 2.0f},
        {"beside the squares", {3, 0, 0}, {0, 0, 1}, false, 0, 0, 0.0f},
        {"pointing away", {0, 0, 0}, {0, 0, -1}, false, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshHit hit = mesh->intersect(c.origin, c.direction);
        EXPECT_EQ(hit.hit, c.hit);
        EXPECT_EQ(hit.hitCount, c.hitCount);
        if (c.hit) {
            EXPECT_EQ(hit.face, c.face);
            EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
        }
    }
}

TEST(MeshLoading, TwoSubsetsKeepTheirMaterialsAndRanges) {
    const std::vector<char> file = readTestFile("two_subsets.gltf");
    ASSERT_FALSE(file.empty());
    LoadedMesh loaded;
    std::string error;
    ASSERT_EQ(loadMesh(file.data(), file.size(), "gltf", loaded, &error), RESULT_OK) << error;
    const Mesh& mesh = *loaded.mesh;
    EXPECT_EQ(mesh.numFaces(), 3u);
    EXPECT_EQ(mesh.numVertices(), 7u);
    EXPECT_FALSE(mesh.uses32BitIndices());
    EXPECT_EQ(mesh.vertexStride(), 56u);
    EXPECT_EQ(mesh.attributeTable(), (std::vector<AttributeRange>{{0, 0, 2, 0, 4}, {1, 2, 1, 4, 3}}));
    ASSERT_EQ(loaded.materials.size(), 2u);
    EXPECT_EQ(loaded.materials[0].material.diffuse, (ColorValue{1, 0, 0, 1}));
    EXPECT_EQ(loaded.materials[1].material.diffuse, (ColorValue{0, 0, 1, 0.5f}));
    // The quad's two faces share the diagonal; the triangle stands alone.
    ASSERT_EQ(loaded.adjacency.size(), 9u);
    EXPECT_EQ(std::count(loaded.adjacency.begin(), loaded.adjacency.end(), NO_ADJACENT_FACE), 7);
    // Subset 1 lies at x 2..3; a ray down its middle meets face 2 only.
    const MeshHit hit = mesh.intersect({2.25f, 0.25f, -4}, {0, 0, 1});
    EXPECT_TRUE(hit.hit);
    EXPECT_EQ(hit.face, 2u);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
    // Faces wind clockwise seen from -z, the left-handed front.
    const Vector3 a = mesh.position(mesh.index(0, 0)), b = mesh.position(mesh.index(0, 1)),
                  c = mesh.position(mesh.index(0, 2));
    EXPECT_LT(platform::math::vec3Cross(b - a, c - a).z, 0.0f);
}

bool assimpMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libassimp") != std::string::npos) return true;
    return false;
}

// The mesh library is opened by the first mesh read, not with the program:
// a program that reads no mesh maps none of it. In a process of its own
// (the test program started anew), so no earlier test has read a mesh.
TEST(MeshLoadingDeathTest, TheMeshLibraryIsOpenedByTheFirstReadOnly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<char> file = readTestFile("two_subsets.gltf");
    ASSERT_FALSE(file.empty());
    EXPECT_EXIT(
        {
            const bool before = assimpMapped();
            LoadedMesh loaded;
            const bool read = loadMesh(file.data(), file.size(), "gltf", loaded, nullptr) == RESULT_OK;
            std::_Exit(!before && read && assimpMapped() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MeshLoading, BrokenFilesFailWithAReason) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* hint;
    };
    const Case cases[] = {
        {"empty", "", "gltf"},
        {"not json", "{ this is not", "gltf"},
        {"no meshes", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": []}], "scene": 0})", "gltf"},
        {"index past the vertices", "v 0 0 0\nv 1 0 0\nf 1 2 9\n", "obj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedMesh loaded;
        std::string error;
        EXPECT_LT(loadMesh(c.bytes.data(), c.bytes.size(), c.hint, loaded, &error), 0);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(loaded.mesh);
    }
}

// Combined matrices down the hierarchy, as the scene does before drawing.
void combine(Frame* frame, const Matrix& parent) {
    for (; frame; frame = frame->sibling.get()) {
        frame->combinedMatrix = frame->transformation * parent;
        combine(frame->firstChild.get(), frame->combinedMatrix);
    }
}

// The skinned container's vertices posed by the current frame matrices.
std::vector<Vector3> pose(Frame& root, const MeshContainer& container) {
    combine(&root, Matrix());
    const SkinInfo& skin = *container.skinInfo;
    std::vector<Matrix> bones;
    for (const Bone& bone : skin.bones()) bones.push_back(bone.offsetMatrix * root.find(bone.name)->combinedMatrix);
    auto posed = container.mesh->clone();
    EXPECT_EQ(skin.updateSkinnedMesh(bones.data(), nullptr, *container.mesh, *posed), RESULT_OK);
    std::vector<Vector3> out;
    for (uint32_t v = 0; v < posed->numVertices(); ++v) out.push_back(posed->position(v));
    return out;
}

bool contains(const std::vector<Vector3>& points, const Vector3& p) {
    for (const Vector3& q : points)
        if (platform::math::vec3Length(q - p) < 1e-4f) return true;
    return false;
}

TEST(MeshLoading, SkinnedBarFollowsItsBonesAndItsAnimation) {
    const std::vector<char> file = readTestFile("skinned_bar.gltf");
    ASSERT_FALSE(file.empty());
    LoadedHierarchy loaded;
    std::string error;
    ASSERT_EQ(loadMeshHierarchy(file.data(), file.size(), "gltf", loaded, &error), RESULT_OK) << error;
    Frame* tip = loaded.root->find("Tip");
    Frame* body = loaded.root->find("Body");
    ASSERT_TRUE(tip && body && loaded.root->find("Base"));
    ASSERT_TRUE(body->meshContainer && body->meshContainer->skinInfo);
    const MeshContainer& container = *body->meshContainer;
    ASSERT_EQ(container.skinInfo->numBones(), 2u);
    EXPECT_EQ(container.skinInfo->maxVertexInfluences(container.mesh->numVertices()), 1u);

    // At rest the bar stands as modelled.
    std::vector<Vector3> posed = pose(*loaded.root, container);
    EXPECT_TRUE(contains(posed, {1, 1, 0}));

    // Moving the tip bone up by one lifts the upper edge only.
    tip->transformation = platform::math::matrixTranslation(0, 2, 0);
    posed = pose(*loaded.root, container);
    EXPECT_TRUE(contains(posed, {0, 2, 0}));
    EXPECT_TRUE(contains(posed, {1, 2, 0}));
    EXPECT_TRUE(contains(posed, {1, 0, 0}));
    EXPECT_FALSE(contains(posed, {1, 1, 0}));

    // Halfway through "Bend" the tip sits at (0, 2, 0), turned 45 degrees
    // about z: its right corner (1, 0) relative to the tip goes to (0.7071, 0.7071).
    ASSERT_TRUE(loaded.controller);
    ASSERT_EQ(loaded.controller->numAnimationSets(), 1u);
    EXPECT_EQ(loaded.controller->getAnimationSet(0)->name(), "Bend");
    EXPECT_DOUBLE_EQ(loaded.controller->getAnimationSet(0)->period(), 2.0);
    ASSERT_EQ(loaded.controller->advanceTime(1.0), RESULT_OK);
    posed = pose(*loaded.root, container);
    EXPECT_TRUE(contains(posed, {0, 2, 0}));
    EXPECT_TRUE(contains(posed, {0.70710678f, 2.70710678f, 0}));
    EXPECT_TRUE(contains(posed, {0, 0, 0}));

    // A copy of the controller keeps its own time but writes the same frames.
    auto copy = loaded.controller->clone(loaded.controller->maxOutputs(), 1, 2, 0);
    ASSERT_EQ(copy->advanceTime(1.5), RESULT_OK);  // track position 2.5: 0.5 into the loop
    EXPECT_DOUBLE_EQ(copy->getTime(), 1.5);
    EXPECT_DOUBLE_EQ(loaded.controller->getTime(), 1.0);
    EXPECT_TRUE(platform::math::vec3Length(Vector3(tip->transformation.m[3][0], tip->transformation.m[3][1], 0) -
                                           Vector3(0, 1.5f, 0)) < 1e-4f);
}

}  // namespace
}  // namespace platform::gfx
