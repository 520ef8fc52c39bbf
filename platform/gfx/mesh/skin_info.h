#pragma once
// Which bones move which vertices of a mesh, and by how much.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/types.h"
#include "platform/math/matrix.h"

namespace platform::gfx {

class Mesh;

struct Bone {
    std::string name;
    // From the mesh's rest pose into the bone's space.
    platform::math::Matrix offsetMatrix;
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
};

class SkinInfo {
public:
    SkinInfo() = default;
    explicit SkinInfo(std::vector<Bone> bones) : bones_(std::move(bones)) {}

    uint32_t numBones() const { return uint32_t(bones_.size()); }
    const Bone& bone(uint32_t i) const { return bones_[i]; }
    const std::vector<Bone>& bones() const { return bones_; }
    // The most bones that move one vertex.
    uint32_t maxVertexInfluences(uint32_t vertexCount) const;

    // Poses `destination` from `source` (same vertex count and layout): each
    // vertex a bone moves gets the weighted sum of its position times the
    // bone matrices (normals the same with `normalTransforms`, or with the
    // bone matrices when that is null, without translation); everything
    // else is copied. Fails when the meshes do not match or a bone names a
    // vertex the mesh does not have.
    Result updateSkinnedMesh(const platform::math::Matrix* boneTransforms,
                             const platform::math::Matrix* normalTransforms, const Mesh& source,
                             Mesh& destination) const;

private:
    std::vector<Bone> bones_;
};

}  // namespace platform::gfx
