#pragma once
// The device interface's store of loaded meshes: scene objects and the
// deferred renderer find meshes by name in the first list, animated meshes in
// the second. The store holds one reference on every element.
#include <string>
#include <vector>

#include "engine/core/named_object.h"

namespace Orvo {

class MeshStore {
public:
    MeshStore() = default;
    // Releases what is still held.
    ~MeshStore();
    MeshStore(const MeshStore&) = delete;
    MeshStore& operator=(const MeshStore&) = delete;

    // Appends the object and takes a reference on it; null is ignored.
    void addMesh(NamedObject* mesh);
    void addAnimatedMesh(NamedObject* mesh);

    // The first element whose name equals the given one exactly; null when
    // there is none. No reference is taken.
    NamedObject* findMesh(const std::wstring& name) const { return findByName(meshes_, name); }
    NamedObject* findAnimatedMesh(const std::wstring& name) const { return findByName(animatedMeshes_, name); }

    // Releases every mesh, then every animated mesh, and empties both lists.
    void releaseAll();

    const std::vector<NamedObject*>& getMeshes() const { return meshes_; }
    const std::vector<NamedObject*>& getAnimatedMeshes() const { return animatedMeshes_; }

private:
    std::vector<NamedObject*> meshes_;
    std::vector<NamedObject*> animatedMeshes_;
};

}  // namespace Orvo
