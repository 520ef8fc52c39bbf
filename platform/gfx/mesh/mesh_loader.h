#pragma once
// Mesh files (glTF, GLB and OBJ, checked as mesh_content_check.h says) from bytes in
// memory, as the engine reads every file through its own file system. A file
// whose nodes place more than MAX_MESH_VERTICES vertices or MAX_MESH_TRIANGLES
// triangles in all is refused, whatever its format.
//
// Files are converted to the engine's left-handed frame (z negated,
// winding flipped) with texture v counted from the top. Loaded vertices
// have FLOAT3 POSITION @0, FLOAT3 NORMAL @12, FLOAT2 TEXCOORD0 @24,
// FLOAT3 TANGENT @32 and FLOAT3 BINORMAL @44 (56 bytes); indices are 16 bits
// wide unless a mesh has more than 65536 vertices. Faces keep the order of
// the file's meshes with the attribute id of their material slot; meshes are
// optimised with MESHOPT_ATTRSORT, so their attribute tables are ready.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/mesh/animation.h"
#include "platform/gfx/mesh/frame.h"
#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/types.h"

namespace platform::gfx {

// One mesh with every part of the file placed by its node transforms: the
// form of the static meshes. Subset i is drawn with materials[i].
struct LoadedMesh {
    std::shared_ptr<Mesh> mesh;
    std::vector<MeshMaterial> materials;
    std::vector<uint32_t> adjacency;
};

// A frame hierarchy with one mesh container per node that has meshes (its
// meshes merged, subset i for the node's i-th mesh) and, when the file has
// animations, a controller with one animation set per animation, its
// outputs registered on the frames.
struct LoadedHierarchy {
    std::unique_ptr<Frame> root;
    std::unique_ptr<AnimationController> controller;
};

// `formatHint` is the file's extension ("gltf", "obj", ...). On failure the
// result is negative and `error` says why.
Result loadMesh(const void* data, std::size_t size, const std::string& formatHint, LoadedMesh& out,
                std::string* error = nullptr);
Result loadMeshHierarchy(const void* data, std::size_t size, const std::string& formatHint, LoadedHierarchy& out,
                         std::string* error = nullptr);

}  // namespace platform::gfx
