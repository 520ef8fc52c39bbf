#pragma once
// The meshes the device interface's mesh store holds for the scene objects:
// static meshes (one mesh with its materials and local bounds) and animated
// meshes (a frame hierarchy with skins and an animation controller). Both
// are named, reference-counted objects made from mesh files read through the
// engine's file system.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/bounding_volumes.h"
#include "engine/core/named_object.h"
#include "platform/gfx/mesh/mesh_loader.h"

namespace Orvo {

class StaticMesh : public NamedObject {
public:
    // Null, with a log line, when the file cannot be read or holds no mesh.
    static StaticMesh* load(const std::wstring& name, const std::wstring& fileName);
    StaticMesh(const std::wstring& name, platform::gfx::LoadedMesh loaded);

    platform::gfx::Mesh* getMesh() const { return loaded_.mesh.get(); }
    const std::vector<platform::gfx::MeshMaterial>& getMaterials() const { return loaded_.materials; }
    const AABB& getLocalBox() const { return box_; }
    const BoundingSphere& getLocalSphere() const { return sphere_; }

private:
    platform::gfx::LoadedMesh loaded_;
    AABB box_;
    BoundingSphere sphere_;
};

class AnimatedMesh : public NamedObject {
public:
    // A mesh container with bones: the posed copy drawn in place of the rest
    // mesh, and for each bone the combined matrix of its frame.
    struct SkinnedContainer {
        platform::gfx::MeshContainer* container = nullptr;
        std::shared_ptr<platform::gfx::Mesh> posed;
        std::vector<const platform::math::Matrix*> boneFrames;
    };

    // Null, with a log line, when the file cannot be read or holds no mesh.
    static AnimatedMesh* load(const std::wstring& name, const std::wstring& fileName);
    AnimatedMesh(const std::wstring& name, platform::gfx::LoadedHierarchy loaded);

    platform::gfx::Frame* getRootFrame() const { return loaded_.root.get(); }
    // Null for a file without animations.
    platform::gfx::AnimationController* getController() const { return loaded_.controller.get(); }
    const std::vector<SkinnedContainer>& getSkinnedContainers() const { return skinned_; }
    // Room for the bone matrices of the largest skin.
    std::vector<platform::math::Matrix>& getBoneMatrices() { return boneMatrices_; }
    // 0: skinned containers are posed on the CPU and drawn by the objects.
    int getSkinningMode() const { return 0; }
    // Bounds of the rest pose.
    const AABB& getLocalBox() const { return box_; }
    const BoundingSphere& getLocalSphere() const { return sphere_; }

    // Poses every skinned container from the frames' current combined
    // matrices (bone matrix = offset x combined frame matrix).
    void poseSkinnedContainers();

private:
    platform::gfx::LoadedHierarchy loaded_;
    std::vector<SkinnedContainer> skinned_;
    std::vector<platform::math::Matrix> boneMatrices_;
    AABB box_;
    BoundingSphere sphere_;
};

}  // namespace Orvo
