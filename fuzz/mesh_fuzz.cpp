// Mesh files as the scene reads them by a ".gltf" name: the static mesh
// with its adjacency, and the frame hierarchy with its animation sets.
#include "platform/gfx/mesh/mesh_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string error;
    platform::gfx::LoadedMesh mesh;
    platform::gfx::loadMesh(data, size, "gltf", mesh, &error);
    platform::gfx::LoadedHierarchy hierarchy;
    platform::gfx::loadMeshHierarchy(data, size, "gltf", hierarchy, &error);
    if (hierarchy.controller) hierarchy.controller->advanceTime(0.5);
    return 0;
}
