/*
 * Counts how many bones touch a vertex and poses a mesh on the CPU. Posing checks the meshes and
 * the bones first, copies the source vertices whole, sums the weighted bone results in side
 * arrays, and writes back only the vertices some bone listed.
 */
#include "platform/gfx/mesh/skin_info.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/mesh/mesh.h"

namespace platform::gfx {

using platform::math::Matrix;
using platform::math::Vector3;

uint32_t SkinInfo::maxVertexInfluences(uint32_t vertexCount) const {
    std::vector<uint32_t> counts(vertexCount, 0);
    // A bone that lists a vertex twice counts twice, weights are not looked at, and indices past
    // vertexCount are skipped.
    for (const Bone& bone : bones_)
        for (uint32_t v : bone.vertices)
            if (v < vertexCount) ++counts[v];
    return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

Result SkinInfo::updateSkinnedMesh(const Matrix* boneTransforms, const Matrix* normalTransforms, const Mesh& source,
                                   Mesh& destination) const {
    if (!boneTransforms || source.numVertices() != destination.numVertices() ||
        source.vertexStride() != destination.vertexStride() || source.declaration() != destination.declaration())
        return RESULT_INVALID_CALL;
    // Checking each bone before the lock means a bad one leaves the destination untouched.
    for (const Bone& bone : bones_) {
        if (bone.vertices.size() != bone.weights.size()) return RESULT_INVALID_CALL;
        for (uint32_t v : bone.vertices)
            if (v >= source.numVertices()) return RESULT_INVALID_CALL;
    }
    const uint32_t stride = source.vertexStride();
    const uint32_t count = source.numVertices();
    int normalOffset = -1;
    for (const VertexElement& e : source.declaration())
        if (e.stream == 0 && e.usage == DECLUSAGE_NORMAL && e.usageIndex == 0 && e.type == DECLTYPE_FLOAT3)
            normalOffset = e.offset;

    void* bits = nullptr;
    Result r = destination.lockVertexBuffer(0, bits);
    if (failed(r)) return r;
    uint8_t* out = static_cast<uint8_t*>(bits);
    const uint8_t* in = source.vertexData();
    std::memcpy(out, in, std::size_t(count) * stride);

    std::vector<Vector3> positions(count), normals(count);
    // A separate flag is needed because a moved vertex may rightly sum to zero.
    std::vector<bool> moved(count, false);
    // Reads the source, never the output, so each bone starts from the unposed vertex.
    auto read = [&](uint32_t v, uint32_t offset) {
        Vector3 value;
        std::memcpy(&value, in + std::size_t(v) * stride + offset, sizeof value);
        return value;
    };
    for (uint32_t b = 0; b < numBones(); ++b) {
        const Bone& bone = bones_[b];
        // Bone::offsetMatrix is not applied here, so the caller's matrices, one per bone in the
        // same order, must include it already.
        const Matrix& m = boneTransforms[b];
        const Matrix& n = normalTransforms ? normalTransforms[b] : boneTransforms[b];
        for (std::size_t i = 0; i < bone.vertices.size(); ++i) {
            const uint32_t v = bone.vertices[i];
            const float w = bone.weights[i];
            moved[v] = true;
            // Weights are not normalised: results of x = 4 at 0.75 and x = 8 at 0.25 give 5.
            positions[v] += platform::math::vec3TransformCoord(read(v, source.positionOffset()), m) * w;
            if (normalOffset >= 0)
                normals[v] += platform::math::vec3TransformNormal(read(v, uint32_t(normalOffset)), n) * w;
        }
    }
    for (uint32_t v = 0; v < count; ++v) {
        if (!moved[v]) continue;
        std::memcpy(out + std::size_t(v) * stride + source.positionOffset(), &positions[v], sizeof(Vector3));
        if (normalOffset >= 0)
            std::memcpy(out + std::size_t(v) * stride + uint32_t(normalOffset), &normals[v], sizeof(Vector3));
    }
    return destination.unlockVertexBuffer();
}

}  // namespace platform::gfx
