#include "engine/runtime/mesh_store.h"

namespace Orvo {

namespace {

void releaseList(std::vector<NamedObject*>& list) {
    // Taken out first: a dying mesh may look into the store.
    std::vector<NamedObject*> held;
    held.swap(list);
    for (NamedObject* mesh : held) {
        if (mesh) mesh->release();
    }
}

}  // namespace

MeshStore::~MeshStore() { releaseAll(); }

void MeshStore::addMesh(NamedObject* mesh) {
    if (!mesh) return;
    mesh->addRef();
    meshes_.push_back(mesh);
}

void MeshStore::addAnimatedMesh(NamedObject* mesh) {
    if (!mesh) return;
    mesh->addRef();
    animatedMeshes_.push_back(mesh);
}

void MeshStore::releaseAll() {
    releaseList(meshes_);
    releaseList(animatedMeshes_);
}

}  // namespace Orvo
