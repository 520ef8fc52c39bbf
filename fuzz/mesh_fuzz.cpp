// Mesh files as the scene reads them by a ".gltf" name: the static mesh
// with its adjacency, and the frame hierarchy with its animation sets.
#include "platform/gfx/mesh/mesh_loader.h"

// Assimp's glTF reader leaks part of a file it gives up on half read (seen
// with the Debian 12 library on a mutated file); that memory is
// Assimp's own and nothing we call frees it, so the leak check leaves the
// library out. Our own code's leaks are still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string error;
    // A large file goes through the hierarchy only: the static mesh takes
    // the same check and the same import, and the two together kept the
    // largest saved input (200,000 nodes) past the replay's time limit
    // under the sanitizers, which slow every allocation of the import.
    constexpr std::size_t LARGE = 256 * 1024;
    if (size <= LARGE) {
        platform::gfx::LoadedMesh mesh;
        platform::gfx::loadMesh(data, size, "gltf", mesh, &error);
    }
    platform::gfx::LoadedHierarchy hierarchy;
    platform::gfx::loadMeshHierarchy(data, size, "gltf", hierarchy, &error);
    if (hierarchy.controller) hierarchy.controller->advanceTime(0.5);
    return 0;
}
