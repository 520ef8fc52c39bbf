// Meshes without a device: creation, locks, optimising, adjacency, ray tests,
// skinning, animation and loading our glTF test meshes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/mesh/mesh_content_check.h"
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

// Every pair compared: for each vertex the lowest vertex joined to it
// through a chain of pairs within epsilon.
std::vector<uint32_t> representativesByPairs(const std::vector<Vector3>& p, float epsilon) {
    std::vector<uint32_t> representative(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) representative[i] = uint32_t(i);
    auto finite = [](const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t a = 0; a < p.size(); ++a)
            for (std::size_t b = 0; b < p.size(); ++b)
                if (finite(p[a]) && finite(p[b]) && platform::math::vec3LengthSq(p[a] - p[b]) <= epsilon * epsilon &&
                    representative[b] < representative[a]) {
                    representative[a] = representative[b];
                    changed = true;
                }
    }
    return representative;
}

// A wall in the plane x = 1 of cells x cells squares, two faces each; with
// `split` every face has its own three vertices, as files often give them.
std::shared_ptr<Mesh> wall(int cells, bool split, float jitter = 0.0f) {
    std::vector<Vector3> positions;
    std::vector<uint32_t> indices;
    auto corner = [&](int row, int column) {
        return Vector3{1.0f, float(row) + jitter * float((row * 7 + column * 3) % 5 - 2),
                       float(column) - jitter * float((row + column * 5) % 3 - 1)};
    };
    if (!split) {
        for (int r = 0; r <= cells; ++r)
            for (int c = 0; c <= cells; ++c) positions.push_back(corner(r, c));
    }
    auto at = [&](int r, int c) {
        if (!split) return uint32_t(r * (cells + 1) + c);
        positions.push_back(corner(r, c));
        return uint32_t(positions.size() - 1);
    };
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            for (uint32_t v : {at(r, c), at(r + 1, c), at(r, c + 1)}) indices.push_back(v);
            for (uint32_t v : {at(r + 1, c), at(r + 1, c + 1), at(r, c + 1)}) indices.push_back(v);
        }
    return makeMesh(positions, indices, std::vector<uint32_t>(indices.size() / 3, 0), MESH_32BIT);
}

std::vector<Vector3> positionsOf(const Mesh& mesh) {
    std::vector<Vector3> out;
    for (uint32_t v = 0; v < mesh.numVertices(); ++v) out.push_back(mesh.position(v));
    return out;
}

TEST(Mesh, PointRepresentativesJoinEqualNearAndChainedPositions) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Vector3> positions;
        float epsilon;
        std::vector<uint32_t> expected;  // empty: only as every pair compared gives it
    };
    const std::vector<Vector3> shared = positionsOf(*wall(12, true));
    const std::vector<Vector3> near = positionsOf(*wall(12, true, 0.001f));
    const Case cases[] = {
        {"a wall of shared corners", shared, 0.0f, {}},
        {"a wall of shared corners, epsilon", shared, 0.01f, {}},
        {"a wall of near corners", near, 0.0f, {}},
        {"a wall of near corners, epsilon", near, 0.01f, {}},
        // Along x the vertices lie 3, 1, 2, 0, each within epsilon of the
        // next only: all four are one place.
        {"a chain", {{2.4f, 0, 0}, {0.8f, 0, 0}, {1.6f, 0, 0}, {0, 0, 0}}, 1.0f, {0, 0, 0, 0}},
        {"signed zeros", {{0, 0, 0}, {-0.0f, 0, -0.0f}, {0, 1, 0}, {0, 1, -0.0f}}, 0.0f, {0, 0, 2, 2}},
        {"no finite place", {{nan, 0, 0}, {nan, 0, 0}, {inf, 0, 0}, {inf, 0, 0}, {0, 0, 0}}, 0.5f, {0, 1, 2, 3, 4}},
        {"exactly epsilon apart", {{0, 0, 0}, {0, 0.5f, 0}, {0, 1.25f, 0}}, 0.5f, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> indices;
        for (uint32_t v = 0; v + 2 < c.positions.size(); v += 3) indices.insert(indices.end(), {v, v + 1, v + 2});
        if (indices.empty()) indices = {0, 1, 2};
        auto mesh = makeMesh(c.positions, indices, std::vector<uint32_t>(indices.size() / 3, 0), MESH_32BIT);
        ASSERT_TRUE(mesh);
        const std::vector<uint32_t> expected =
            c.expected.empty() ? representativesByPairs(c.positions, c.epsilon) : c.expected;
        EXPECT_EQ(mesh->pointRepresentatives(c.epsilon), expected);
    }
}

TEST(Mesh, AdjacencyOfAWallOfOwnCornersIsThatOfSharedCorners) {
    // Every inner edge of the shared wall pairs its two faces; the split
    // wall, its corners at the same places, gives the same.
    const auto shared = wall(30, false);
    const auto split = wall(30, true);
    const std::vector<uint32_t> expected = shared->generateAdjacency(0.0f);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), NO_ADJACENT_FACE), 4 * 30);
    EXPECT_EQ(split->generateAdjacency(0.0f), expected);
    EXPECT_EQ(split->generateAdjacency(0.001f), expected);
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

// A glTF file of one triangle (mesh 0) with the given scene roots and nodes.
std::string triangleGltf(const std::string& sceneNodes, const std::string& nodes) {
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": )" + sceneNodes + R"(}], "nodes": )" +
           nodes + R"(, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
"buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
"bufferViews": [{"buffer": 0, "byteLength": 36}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]}]})";
}

// Node 0 the root; node k (1 <= k < count) hangs below node k - 1 in a chain,
// or below the root when `chain` is false. The last node has the mesh.
std::string manyNodesGltf(uint32_t count, bool chain) {
    std::string nodes = "[";
    std::string rootChildren;
    for (uint32_t k = 0; k < count; ++k) {
        if (k > 0) nodes += ",";
        if (chain && k + 1 < count) {
            nodes += "{\"children\":[" + std::to_string(k + 1) + "]}";
        } else if (!chain && k == 0) {
            nodes += "{\"children\":[";
            for (uint32_t c = 1; c < count; ++c) nodes += (c > 1 ? "," : "") + std::to_string(c);
            nodes += "]}";
        } else {
            nodes += k + 1 == count ? "{\"mesh\":0}" : "{}";
        }
    }
    return triangleGltf("[0]", nodes + "]");
}

// A root with 999 children, each with the mesh, placed 2,000 times by the
// scene: two million nodes to import from 30 KB.
std::string placedTooOften() {
    std::string roots = "[0", nodes = "[{\"children\":[1";
    for (int k = 0; k < 2000; ++k) roots += ",0";
    for (int k = 2; k < 1000; ++k) nodes += "," + std::to_string(k);
    nodes += "]}";
    for (int k = 1; k < 1000; ++k) nodes += ",{\"mesh\":0}";
    return triangleGltf(roots + "]", nodes + "]");
}

// A binary container of the JSON and the bytes of buffer 0, each padded to
// four bytes.
std::string glbOf(std::string json, std::string binary) {
    json.resize((json.size() + 3) / 4 * 4, ' ');
    binary.resize((binary.size() + 3) / 4 * 4, '\0');
    auto word = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    return "glTF" + word(2) + word(uint32_t(28 + json.size() + binary.size())) + word(uint32_t(json.size())) + "JSON" +
           json + word(uint32_t(binary.size())) + std::string("BIN\0", 4) + binary;
}

// A GLB file of one mesh: a grid of side x side vertices whose triangles
// (two a cell) are listed `repeat` times over, on `children` nodes below a
// root that the scene places `roots` times. The nodes name the mesh by the
// member `meshKey` as it is written in the JSON text.
std::string placedGrid(uint32_t side, uint32_t repeat, uint32_t children, uint32_t roots,
                       const std::string& meshKey = "\"mesh\"") {
    std::vector<float> positions;
    for (uint32_t r = 0; r < side; ++r)
        for (uint32_t c = 0; c < side; ++c) positions.insert(positions.end(), {float(c), 0.0f, float(r)});
    std::vector<uint16_t> indices;
    for (uint32_t k = 0; k < repeat; ++k)
        for (uint32_t r = 0; r + 1 < side; ++r)
            for (uint32_t c = 0; c + 1 < side; ++c) {
                const auto at = [side](uint32_t row, uint32_t column) { return uint16_t(row * side + column); };
                indices.insert(indices.end(),
                               {at(r, c), at(r + 1, c), at(r, c + 1), at(r + 1, c), at(r + 1, c + 1), at(r, c + 1)});
            }
    const std::size_t positionBytes = positions.size() * sizeof(float), indexBytes = indices.size() * 2;
    std::string binary(reinterpret_cast<const char*>(positions.data()), positionBytes);
    binary.append(reinterpret_cast<const char*>(indices.data()), indexBytes);
    std::string sceneNodes = "[0", nodes = "[{\"children\": [1";
    for (uint32_t k = 1; k < roots; ++k) sceneNodes += ",0";
    for (uint32_t k = 2; k <= children; ++k) nodes += "," + std::to_string(k);
    nodes += "]}";
    for (uint32_t k = 1; k <= children; ++k) nodes += ",{" + meshKey + ": 0}";
    const std::string far = std::to_string(side - 1);
    const std::string json =
        R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": )" + sceneNodes + R"(]}], "nodes": )" +
        nodes + R"(], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
"buffers": [{"byteLength": )" +
        std::to_string(binary.size()) + R"(}],
"bufferViews": [{"buffer": 0, "byteLength": )" +
        std::to_string(positionBytes) + R"(}, {"buffer": 0, "byteOffset": )" + std::to_string(positionBytes) +
        R"(, "byteLength": )" + std::to_string(indexBytes) + R"(}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": )" +
        std::to_string(side * side) + R"(, "type": "VEC3", "min": [0, 0, 0], "max": [)" + far + ", 0, " + far + R"(]},
  {"bufferView": 1, "componentType": 5123, "count": )" +
        std::to_string(indices.size()) + R"(, "type": "SCALAR"}]})";
    return glbOf(json, binary);
}

// Each placement of a mesh is a copy of it in the loaded mesh (and in its
// frame's container), so a small mesh on many nodes asks for a mesh of any
// size: the placed totals are bounded, up to the limit itself.
TEST(MeshLoading, PlacedVerticesAndTrianglesAreBoundedInTotal) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t vertices, triangles;  // loaded, or 0 when refused
        const char* reason;
    };
    static_assert(MAX_MESH_VERTICES == 128 * 64 * 64 && MAX_MESH_TRIANGLES == 128 * 4096 * 2);
    const Case cases[] = {
        // 64 x 64 vertices, 7,938 triangles a placement.
        {"vertices at the limit", placedGrid(64, 1, 128, 1), 524288, 1016064, nullptr},
        {"one placement more", placedGrid(64, 1, 129, 1), 0, 0, "scenes place 528384 vertices (at most 524288)"},
        {"a tree the scene places twice", placedGrid(64, 1, 65, 2), 0, 0, "place 532480 vertices (at most 524288)"},
        // Four vertices, their two triangles listed thousands of times.
        {"triangles at the limit", placedGrid(2, 4096, 128, 1), 512, 1048576, nullptr},
        {"one triangle list more", placedGrid(2, 4097, 128, 1), 0, 0,
         "scenes place 1048832 triangles (at most 1048576)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedMesh mesh;
        LoadedHierarchy hierarchy;
        std::string error;
        if (!c.reason) {
            ASSERT_EQ(loadMesh(c.bytes.data(), c.bytes.size(), "glb", mesh, &error), RESULT_OK) << error;
            EXPECT_EQ(mesh.mesh->numVertices(), c.vertices);
            EXPECT_EQ(mesh.mesh->numFaces(), c.triangles);
            ASSERT_EQ(loadMeshHierarchy(c.bytes.data(), c.bytes.size(), "glb", hierarchy, &error), RESULT_OK) << error;
            continue;
        }
        EXPECT_LT(loadMesh(c.bytes.data(), c.bytes.size(), "glb", mesh, &error), 0);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        error.clear();
        EXPECT_LT(loadMeshHierarchy(c.bytes.data(), c.bytes.size(), "glb", hierarchy, &error), 0);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The text with every `from` replaced by `to`.
std::string respelt(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(MeshLoading, ContentThatIsNoGltfOfASafeShapeIsRefusedBeforeReading) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* hint;
        const char* reason;
    };
    const std::string ply = "ply\nformat ascii 1.0\nelement vertex 2000000000\nproperty float x\nend_header\n";
    const std::vector<char> bar = readTestFile("skinned_bar.gltf");
    ASSERT_FALSE(bar.empty());
    const std::string skinnedBar(bar.begin(), bar.end());
    // Its one skin: the accessor of its matrices (two of them) and its joints.
    const std::string barMatrices = R"("inverseBindMatrices": 4,)", barJoints = "\"joints\": [\n    1,\n    2\n   ]";
    for (const std::string& part : {barMatrices, barJoints})
        ASSERT_NE(skinnedBar.find(part), std::string::npos) << part;
    // The triangle with these skins, its node skinned by the first.
    const auto skinned = [](const std::string& skins) {
        return "{\"skins\": " + skins + ", " + triangleGltf("[0]", R"([{"mesh": 0, "skin": 0}])").substr(1);
    };
    const Case cases[] = {
        // The library's own choice of reader would pick its PLY reader, which
        // runs for minutes over the two billion vertices this header claims.
        {"PLY header behind a glTF name", ply, "gltf", "no JSON object"},
        {"PLY header behind a GLB name", ply, "glb", "not a GLB file"},
        {"glTF text behind a GLB name", triangleGltf("[0]", R"([{"mesh": 0}])"), "glb", "not a GLB file"},
        {"GLB behind a glTF name", std::string("glTF\2\0\0\0", 8) + std::string(40, ' '), "gltf", "no JSON object"},
        {"PLY file by name", ply, "ply", "are not read"},
        {"glTF text behind a byte-order mark", "\xEF\xBB\xBF" + triangleGltf("[0]", R"([{"mesh": 0}])"), "gltf",
         "no JSON object"},
        {"no extension", triangleGltf("[0]", R"([{"mesh": 0}])"), "", "are not read"},
        {"glTF 1.0", R"({"asset": {"version": "1.0"}, "nodes": {}})", "gltf", "not a glTF 2.0 file"},
        {"GLB cut short", std::string("glTF\2\0\0\0", 8), "glb", "cut short"},
        {"JSON nested too deeply",
         "{\"asset\": {\"version\": \"2.0\"}, \"extras\": " + std::string(200, '[') + std::string(200, ']') + "}",
         "gltf", "nested too deeply"},
        {"text after the JSON object", triangleGltf("[0]", R"([{"mesh": 0}])") + " {}", "gltf",
         "text after its JSON object"},
        // The library reads and imports nodes by recursion, once per level.
        {"30,000 nested nodes", manyNodesGltf(30000, true), "gltf", "nodes are nested too deeply"},
        // Member names are compared as the library reads them, escapes
        // decoded.
        {"30,000 nested nodes as escaped children",
         respelt(manyNodesGltf(30000, true), "\"children\"", "\"ch\\u0069ldren\""), "gltf",
         "nodes are nested too deeply"},
        {"30,000 nested nodes in an escaped node list",
         respelt(manyNodesGltf(30000, true), "\"nodes\"", "\"n\\u006Fdes\""), "gltf", "nodes are nested too deeply"},
        {"one placement more by an escaped mesh reference", placedGrid(64, 1, 129, 1, "\"m\\u0065sh\""), "glb",
         "scenes place 528384 vertices (at most 524288)"},
        {"a member named twice, once escaped",
         triangleGltf("[0]", R"([{"ch\u0069ldren": [1], "children": [2]}, {"mesh": 0}, {}])"), "gltf",
         "names a member twice"},
        // The library reads a skin's matrices through a null pointer when
        // it names none.
        {"a skin without inverse bind matrices", respelt(skinnedBar, barMatrices, ""), "gltf",
         "skin of the glTF file has no inverse bind matrices"},
        {"an empty skin", skinned("[{}]"), "gltf", "skin of the glTF file has no inverse bind matrices"},
        {"a skin of matrices that are no accessor", skinned(R"([{"inverseBindMatrices": 1, "joints": [0]}])"), "gltf",
         "skin of the glTF file has no inverse bind matrices"},
        {"a skin without joints", skinned(R"([{"inverseBindMatrices": 0}])"), "gltf",
         "skin of the glTF file has no joints"},
        {"a skin of no joints", skinned(R"([{"inverseBindMatrices": 0, "joints": []}])"), "gltf",
         "skin of the glTF file has no joints"},
        {"a joint past the nodes", skinned(R"([{"inverseBindMatrices": 0, "joints": [1]}])"), "gltf",
         "joint of a skin of the glTF file is no node"},
        {"a joint that is no index", skinned(R"([{"inverseBindMatrices": 0, "joints": ["0"]}])"), "gltf",
         "joint of a skin of the glTF file is no node"},
        // It reads them past their end when they are fewer than its joints.
        {"fewer matrices than joints", respelt(skinnedBar, barJoints, R"("joints": [1, 2, 0])"), "gltf",
         "fewer inverse bind matrices than joints"},
        {"a cycle", triangleGltf("[0]", R"([{"children": [1]}, {"children": [0], "mesh": 0}])"), "gltf", "cycle"},
        {"a node with two parents", triangleGltf("[0]", R"([{"children": [1, 1]}, {"mesh": 0}])"), "gltf",
         "two parents"},
        // Each scene entry places the whole tree below it once more.
        {"a tree placed too often", placedTooOften(), "gltf", "too many nodes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedMesh mesh;
        LoadedHierarchy hierarchy;
        std::string error;
        EXPECT_LT(loadMesh(c.bytes.data(), c.bytes.size(), c.hint, mesh, &error), 0);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        error.clear();
        EXPECT_LT(loadMeshHierarchy(c.bytes.data(), c.bytes.size(), c.hint, hierarchy, &error), 0);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(MeshLoading, GltfAsTextOrContainerAndWideOrModestlyDeepTreesAreRead) {
    const std::string text = triangleGltf("[0]", R"([{"children": [1]}, {"mesh": 0}])");
    // The same in a binary container: the triangle's corners in the binary
    // chunk that buffer 0 then names.
    std::string json = text;
    const std::size_t uri = json.find(R"(, "uri")");
    json.erase(uri, json.find('}', uri) - uri);
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::string glb = glbOf(json, std::string(reinterpret_cast<const char*>(corners), sizeof corners));
    struct Case {
        const char* name;
        std::string bytes;
        const char* hint;
        uint32_t frames;
    };
    const Case cases[] = {
        {"text", text, "gltf", 2},
        {"container", glb, "glb", 2},
        {"a chain of 200 nodes", manyNodesGltf(200, true), "gltf", 200},
        // Its frames once overflowed the stack when freed, one sibling after
        // the other.
        {"a root with 200,000 children", manyNodesGltf(200001, false), "gltf", 200001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedMesh mesh;
        std::string error;
        ASSERT_EQ(loadMesh(c.bytes.data(), c.bytes.size(), c.hint, mesh, &error), RESULT_OK) << error;
        EXPECT_EQ(mesh.mesh->numFaces(), 1u);
        LoadedHierarchy hierarchy;
        ASSERT_EQ(loadMeshHierarchy(c.bytes.data(), c.bytes.size(), c.hint, hierarchy, &error), RESULT_OK) << error;
        uint32_t frames = 0;
        std::vector<const Frame*> pending{hierarchy.root.get()};
        while (!pending.empty()) {
            const Frame* frame = pending.back();
            pending.pop_back();
            for (; frame; frame = frame->sibling.get()) {
                ++frames;
                if (frame->firstChild) pending.push_back(frame->firstChild.get());
            }
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST(MeshFrames, LongSiblingListsAndDeepChainsAreFreedWithoutDeepeningTheStack) {
    constexpr int COUNT = 500000;
    auto root = std::make_unique<Frame>();
    Frame* last = root.get();
    for (int k = 0; k < COUNT; ++k) {
        last->sibling = std::make_unique<Frame>();
        last = last->sibling.get();
    }
    last = root.get();
    for (int k = 0; k < COUNT; ++k) {
        last->firstChild = std::make_unique<Frame>();
        last = last->firstChild.get();
        last->sibling = std::make_unique<Frame>();
    }
    root.reset();
    SUCCEED() << "freed without overflowing the stack";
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
