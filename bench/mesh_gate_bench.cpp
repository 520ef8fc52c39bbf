// The glTF check that runs before Assimp reads a mesh file, beside
// nlohmann-json reading the same text into a tree of the whole document,
// on files of a root with many children: the check's time grows with the
// file's size, as the reference's does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "paired_timing.h"
#include "platform/gfx/mesh/mesh_content_check.h"

namespace {

// A root with `count - 1` children, the last of which places a triangle.
std::string wideTree(uint32_t count) {
    std::string nodes = "[{\"name\": \"root\", \"children\": [";
    for (uint32_t k = 1; k < count; ++k) nodes += (k > 1 ? "," : "") + std::to_string(k);
    nodes += "]}";
    for (uint32_t k = 1; k < count; ++k)
        nodes += k + 1 == count ? ",{\"mesh\": 0}" : ",{\"name\": \"n\\u00e4chster\", \"translation\": [0, 1.5, 0]}";
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": )" + nodes +
           R"(], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
"buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
"bufferViews": [{"buffer": 0, "byteLength": 36}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}]})";
}

void MeshGate(benchmark::State& state) {
    const std::string file = wideTree(uint32_t(state.range(0)));
    orvo_bench::PairedTiming timing;
    for (auto _ : state) {
        timing.iteration(
            state,
            [&] {
                std::string error;
                benchmark::DoNotOptimize(platform::gfx::checkMeshContent(file.data(), file.size(), "gltf", error));
            },
            [&] { benchmark::DoNotOptimize(nlohmann::json::parse(file.begin(), file.end(), nullptr, false)); });
    }
    timing.report(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    state.SetComplexityN(int64_t(file.size()));
}

BENCHMARK(MeshGate)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->UseManualTime()->Complexity(benchmark::oN);

}  // namespace
