#pragma once
// Frame hierarchies as meshes with bones and animation come: frames with a
// name, a transformation relative to the parent, a combined matrix for the
// owner to fill, mesh containers, the next sibling and the first child.

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/mesh/skin_info.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"

namespace platform::gfx {

// A material of a mesh: the colours and the file names of its textures as
// the mesh file names them (empty when it has none).
struct MeshMaterial {
    Material material;
    std::string textureFile;
    std::string bumpFile;
    std::string reflectionFile;
};

struct MeshContainer {
    std::string name;
    // Subset i is drawn with materials[i].
    std::shared_ptr<Mesh> mesh;
    std::vector<MeshMaterial> materials;
    std::vector<uint32_t> adjacency;
    // Null for a mesh without bones. Skinned meshes are drawn from a copy:
    // `mesh` holds the vertices at rest, and SkinInfo::updateSkinnedMesh
    // writes the posed ones.
    std::unique_ptr<SkinInfo> skinInfo;
    std::unique_ptr<MeshContainer> next;
};

struct Frame {
    std::string name;
    platform::math::Matrix transformation;
    platform::math::Matrix combinedMatrix;
    std::unique_ptr<MeshContainer> meshContainer;
    std::unique_ptr<Frame> sibling;
    std::unique_ptr<Frame> firstChild;

    Frame() = default;
    // Takes the siblings and children apart in a loop: a long sibling list
    // or a deep hierarchy does not deepen the stack.
    ~Frame();
    Frame(Frame&&) noexcept = default;
    Frame& operator=(Frame&&) noexcept = default;

    // This frame or the first one below it or its later siblings with the
    // name (depth first), or null.
    Frame* find(const std::string& frameName);
};

}  // namespace platform::gfx
