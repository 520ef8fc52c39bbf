// The 3D scene's costs that should grow with the work: loading and tearing
// down scenes of 1,000 and 10,000 objects, tearing down an object with as
// many copies gathered for instanced drawing, the terrain's level-of-detail
// selection on a small and the largest grid with the eye high above (a
// handful of triangles either way), a street of 3,000 and 30,000 control
// points, and mesh files through the engine's loader beside Assimp alone
// (the same bytes, the same post-processing) on a flat wall whose faces
// each have their own corners and on an indexed grid.
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/height_map_terrain.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/street_objekt.h"
#include "paired_timing.h"
#include "platform/gfx/mesh/mesh_loader.h"

namespace {

using platform::math::Vector3;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ------------------------------------------------------------ scenes

// A scene file of `count` mesh objects spread over a square, each with its
// own name, as the editor saves them.
Orvo::XMLNode sceneOf(int64_t count) {
    std::wstring text = L"<SCENE>";
    for (int64_t i = 0; i < count; ++i) {
        text += L"<OBJEKT NAME=\"Kiste" + std::to_wstring(i) +
                L"\" TYPE=\"MESH\"><MESH_DATA NAME=\"Block\"/><BASE_DATA><POSITION X=\"" +
                std::to_wstring(i % 100 * 4) + L"\" Y=\"0\" Z=\"" + std::to_wstring(i / 100 * 4) +
                L"\"/></BASE_DATA></OBJEKT>";
    }
    text += L"</SCENE>";
    Orvo::XMLNode root;
    Orvo::loadConfigText(root, text);
    return root;
}

// glibc frees lazily: freed small blocks wait in its fast bins until a
// large request or a large free merges them, and freed memory is kept for
// the next requests of the process. Left alone, a small case finds its
// memory warm and leaves its merging to the next iteration's untimed work,
// while a large case takes fresh pages from the system and merges within its
// timing, so the two would not do the same kind of work. Given back between
// iterations and at the end of a timed teardown, each size pays for its own
// memory.
void giveMemoryBack() { malloc_trim(0); }

// Loading a parsed scene file into a scene graph, then tearing it down
// (every object leaves the manager and the graph, and the freed memory goes
// back to the system); both timed, their sum is the iteration's time.
void SceneLoadAndTeardown(benchmark::State& state) {
    const int64_t count = state.range(0);
    double loadSeconds = 0, teardownSeconds = 0;
    for (auto _ : state) {
        Orvo::XMLNode root = sceneOf(count);
        auto graph = std::make_unique<Orvo::SceneGraph>();
        auto manager = std::make_unique<Orvo::ObjektManager>();
        manager->setSceneGraph(graph.get());
        graph->setObjektManager(manager.get());
        auto start = std::chrono::steady_clock::now();
        const std::vector<Orvo::BaseObjekt*> loaded = manager->loadScene(root);
        const double load = secondsSince(start);
        if (int64_t(loaded.size()) != count) state.SkipWithError("not every object was loaded");
        start = std::chrono::steady_clock::now();
        for (Orvo::BaseObjekt* object : loaded) graph->removeObject(object, false);
        manager->clear();
        graph.reset();
        giveMemoryBack();
        const double teardown = secondsSince(start);
        manager.reset();
        loadSeconds += load;
        teardownSeconds += teardown;
        state.SetIterationTime(load + teardown);
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = loadSeconds / n * 1e3;
    state.counters["teardown_ms"] = teardownSeconds / n * 1e3;
}
BENCHMARK(SceneLoadAndTeardown)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Tearing down an object with `count` copies (as OBJ_EditCloneNTimes makes
// them) after a frame gathered them all in its instance list: every copy
// that goes leaves the list.
void GroupTeardown(benchmark::State& state) {
    const int64_t count = state.range(0);
    for (auto _ : state) {
        auto manager = std::make_unique<Orvo::ObjektManager>();
        Orvo::XMLNode root = sceneOf(1);
        Orvo::BaseObjekt* master = manager->loadScene(root).front();
        for (int64_t i = 0; i < count; ++i) {
            Orvo::BaseObjekt* copy = master->clone();
            copy->setName(L"Kiste0_" + std::to_wstring(i));
            manager->add(copy, true);
            master->addToInstanceList(copy);
        }
        // Its freed memory is not given back within the timing: what counts
        // here is each copy's way out of the list.
        const auto start = std::chrono::steady_clock::now();
        manager.reset();
        state.SetIterationTime(secondsSince(start));
        state.PauseTiming();
        giveMemoryBack();
        state.ResumeTiming();
    }
}
BENCHMARK(GroupTeardown)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ terrain

// One selection and its triangles on a flat grid of (size + 1)^2 vertices
// seen from high above: the root alone is drawn.
void TerrainSelectionFromAbove(benchmark::State& state) {
    Orvo::HeightMapTerrain terrain;
    terrain.setTransform({0, 0, 0}, {1000, 1, 1000}, {});
    Orvo::XMLNode data;
    Orvo::loadConfigText(
        data, L"<HEIGHTMAP_DATA SIZE=\"" + std::to_wstring(state.range(0)) + L"\" C=\"4\" c=\"10\" MORPHING=\"0\"/>");
    if (!terrain.createHeightMap(data)) {
        state.SkipWithError("the terrain was not made");
        return;
    }
    const Vector3 eye{0, 100000, 0};
    std::vector<uint32_t> indices;
    // The first pass clears what building left.
    terrain.calcCameraParams(nullptr, &eye);
    for (auto _ : state) {
        terrain.calcCameraParams(nullptr, &eye);
        indices.clear();
        terrain.emitTriangles(indices);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["triangles"] = double(indices.size() / 3);
}
BENCHMARK(TerrainSelectionFromAbove)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ streets

// A street of `count` control points 10 units apart along a gentle wave:
// read, sampled and swept (both build phases).
void StreetBuild(benchmark::State& state) {
    std::wstring points;
    for (int64_t i = 0; i < state.range(0); ++i)
        points += L"<CONTROLLPOINT X=\"" + std::to_wstring(i * 10) + L"\" Y=\"0\" Z=\"" + std::to_wstring((i % 7) * 3) +
                  L"\"/>";
    Orvo::XMLNode node;
    Orvo::loadConfigText(node,
                         L"<OBJEKT NAME=\"Weg\" TYPE=\"STREET\"><STREET_DATA><STREET_PROFIL><SEGMENT "
                         L"X=\"-2\"/><SEGMENT X=\"2\"/></STREET_PROFIL><STREET_SPLINE>" +
                             points + L"</STREET_SPLINE></STREET_DATA></OBJEKT>");
    Orvo::ObjektManager manager;
    std::size_t samples = 0;
    for (auto _ : state) {
        // A street is built once when its scene loads: from memory the
        // program has not touched yet, for both sizes.
        state.PauseTiming();
        giveMemoryBack();
        state.ResumeTiming();
        auto* street = new Orvo::StreetObjekt(node, &manager);
        street->build(0);
        street->build(1);
        samples = street->getSpline().samples.size();
        street->release();
    }
    state.counters["samples"] = double(samples);
}
BENCHMARK(StreetBuild)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ meshes

void appendWord(std::string& out, uint32_t v) {
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(bytes, 4);
}

// A GLB file of one mesh: the positions (and indices when given) in its
// binary chunk.
std::string glbOf(const std::vector<float>& positions, const std::vector<uint32_t>& indices) {
    std::string binary(reinterpret_cast<const char*>(positions.data()), positions.size() * 4);
    const std::size_t indexOffset = binary.size();
    binary.append(reinterpret_cast<const char*>(indices.data()), indices.size() * 4);
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], positions[i]);
        high[i % 3] = std::max(high[i % 3], positions[i]);
    }
    auto triple = [](const float* v) {
        return "[" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "]";
    };
    std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)";
    json += R"("meshes":[{"primitives":[{"attributes":{"POSITION":0})";
    json += indices.empty() ? "}]}]," : R"(,"indices":1}]}],)";
    json += R"("buffers":[{"byteLength":)" + std::to_string(binary.size()) + "}],";
    json += R"("bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(indexOffset) + "}";
    if (!indices.empty())
        json += R"(,{"buffer":0,"byteOffset":)" + std::to_string(indexOffset) + R"(,"byteLength":)" +
                std::to_string(indices.size() * 4) + "}";
    json += R"(],"accessors":[{"bufferView":0,"componentType":5126,"count":)" + std::to_string(positions.size() / 3) +
            R"(,"type":"VEC3","min":)" + triple(low) + R"(,"max":)" + triple(high) + "}";
    if (!indices.empty())
        json += R"(,{"bufferView":1,"componentType":5125,"count":)" + std::to_string(indices.size()) +
                R"(,"type":"SCALAR"})";
    json += "]}";
    json.resize((json.size() + 3) / 4 * 4, ' ');
    binary.resize((binary.size() + 3) / 4 * 4, '\0');
    std::string file = "glTF";
    appendWord(file, 2);
    appendWord(file, uint32_t(12 + 8 + json.size() + 8 + binary.size()));
    appendWord(file, uint32_t(json.size()));
    file += "JSON" + json;
    appendWord(file, uint32_t(binary.size()));
    file += std::string("BIN\0", 4) + binary;
    return file;
}

// A flat wall in the plane x = 0 of about 100,000 triangles, each with its
// own three corners (every corner's place shared by up to six vertices), or
// an indexed grid of as many triangles on the ground.
std::string meshFile(bool wall) {
    constexpr int CELLS = 224;  // 2 x 224^2 = 100,352 triangles
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    auto corner = [&](int r, int c) {
        if (wall) {
            positions.insert(positions.end(), {0.0f, float(r), float(c)});
        } else {
            positions.insert(positions.end(), {float(c), 0.0f, float(r)});
        }
    };
    if (wall) {
        for (int r = 0; r < CELLS; ++r)
            for (int c = 0; c < CELLS; ++c) {
                for (const auto& [dr, dc] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}})
                    corner(r + dr, c + dc);
            }
    } else {
        for (int r = 0; r <= CELLS; ++r)
            for (int c = 0; c <= CELLS; ++c) corner(r, c);
        auto at = [](int r, int c) { return uint32_t(r * (CELLS + 1) + c); };
        for (int r = 0; r < CELLS; ++r)
            for (int c = 0; c < CELLS; ++c)
                indices.insert(indices.end(),
                               {at(r, c), at(r + 1, c), at(r, c + 1), at(r + 1, c), at(r + 1, c + 1), at(r, c + 1)});
    }
    return glbOf(positions, indices);
}

// The engine's static mesh load (Assimp, then our mesh, its sorting and
// adjacency) beside Assimp's import of the same bytes with the loader's
// post-processing.
void MeshLoad(benchmark::State& state, bool wall) {
    const std::string file = meshFile(wall);
    const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                           aiProcess_CalcTangentSpace | aiProcess_ConvertToLeftHanded | aiProcess_LimitBoneWeights |
                           aiProcess_SortByPType | aiProcess_ValidateDataStructure;
    orvo_bench::PairedTiming timing;
    uint32_t faces = 0;
    for (auto _ : state) {
        timing.iteration(
            state,
            [&] {
                platform::gfx::LoadedMesh loaded;
                std::string error;
                if (platform::gfx::failed(platform::gfx::loadMesh(file.data(), file.size(), "glb", loaded, &error)))
                    state.SkipWithError(error.c_str());
                else
                    faces = loaded.mesh->numFaces();
            },
            [&] {
                const aiScene* scene = aiImportFileFromMemory(file.data(), unsigned(file.size()), flags, "glb");
                benchmark::DoNotOptimize(scene);
                if (scene) aiReleaseImport(scene);
            });
    }
    timing.report(state);
    state.counters["faces"] = double(faces);
}
BENCHMARK_CAPTURE(MeshLoad, wall_of_own_corners, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeshLoad, indexed_grid, false)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
