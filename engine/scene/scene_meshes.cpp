/*
 * Turns mesh files into named objects ready for drawing. Each load reads the whole file, lets the
 * loader parse it by its extension and hands the result to the constructor, which works out local
 * bounds from the vertices; a failure at either step ends in one log line and null. For an
 * animated mesh the constructor also lists the skinned containers with pointers to their bones'
 * frame matrices, so that poseSkinnedContainers can later rewrite the posed copies from what those
 * frames hold by then.
 */
#include "engine/scene/scene_meshes.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "engine/core/file.h"
#include "engine/core/logger.h"
#include "engine/scene/frame_matrices.h"
#include "platform/math/bounds.h"
#include "platform/os/text.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Vector3;
namespace gfx = platform::gfx;

namespace {

// The file's bytes and its extension as the loader's format hint.
bool readMeshFile(const std::wstring& fileName, std::vector<uint8_t>& bytes, std::string& hint) {
    File file(fileName);
    if (!file.open(fileName, nullptr) || !file.readAll(bytes) || bytes.empty()) return false;
    const std::size_t dot = fileName.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : fileName.substr(dot + 1);
    hint.clear();
    // Lower-cased, with characters outside ASCII as an underscore: "Tree.X" gives the hint "x". A
    // name without a dot gives an empty hint.
    for (wchar_t c : extension) hint += char(std::towlower(c) < 128 ? std::towlower(c) : L'_');
    return true;
}

void logMeshFailure(const std::wstring& fileName, const std::string& why) {
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
               L"Mesh \"" + fileName + L"\" cannot be loaded: " + platform::os::ansiToWide(why) + L"\n");
}

// Every vertex position of the mesh, moved by the matrix.
void collectPositions(const gfx::Mesh& mesh, const Matrix& transform, std::vector<Vector3>& out) {
    for (uint32_t v = 0; v < mesh.numVertices(); ++v)
        out.push_back(platform::math::vec3TransformCoord(mesh.position(v), transform));
}

void boundsOf(const std::vector<Vector3>& points, AABB& box, BoundingSphere& sphere) {
    Vector3 low, high, centre;
    float radius = 0.0f;
    // When no box comes out, box and sphere both keep the values they came with.
    if (!platform::math::computeBoundingBox(points.data(), uint32_t(points.size()), sizeof(Vector3), low, high)) return;
    platform::math::computeBoundingSphere(points.data(), uint32_t(points.size()), sizeof(Vector3), centre, radius);
    box = AABB(low, high);
    sphere = BoundingSphere(centre, radius);
}

}  // namespace

StaticMesh* StaticMesh::load(const std::wstring& name, const std::wstring& fileName) {
    std::vector<uint8_t> bytes;
    // The reason starts as the read failure and stands unless the loader is reached and puts its
    // own text there.
    std::string hint, why = "the file cannot be read";
    gfx::LoadedMesh loaded;
    if (readMeshFile(fileName, bytes, hint) &&
        gfx::succeeded(gfx::loadMesh(bytes.data(), bytes.size(), hint, loaded, &why)))
        return new StaticMesh(name, std::move(loaded));
    logMeshFailure(fileName, why);
    return nullptr;
}

StaticMesh::StaticMesh(const std::wstring& name, gfx::LoadedMesh loaded)
    : NamedObject(name), loaded_(std::move(loaded)) {
    std::vector<Vector3> points;
    if (loaded_.mesh) collectPositions(*loaded_.mesh, Matrix(), points);
    boundsOf(points, box_, sphere_);
}

AnimatedMesh* AnimatedMesh::load(const std::wstring& name, const std::wstring& fileName) {
    std::vector<uint8_t> bytes;
    std::string hint, why = "the file cannot be read";
    gfx::LoadedHierarchy loaded;
    if (readMeshFile(fileName, bytes, hint) &&
        gfx::succeeded(gfx::loadMeshHierarchy(bytes.data(), bytes.size(), hint, loaded, &why)))
        return new AnimatedMesh(name, std::move(loaded));
    logMeshFailure(fileName, why);
    return nullptr;
}

AnimatedMesh::AnimatedMesh(const std::wstring& name, gfx::LoadedHierarchy loaded)
    : NamedObject(name), loaded_(std::move(loaded)) {
    // Comes first: the unskinned meshes below are moved to their rest place by the combined
    // matrices this fills in.
    updateFrameMatrices(loaded_.root.get(), nullptr);
    std::vector<Vector3> points;
    std::size_t mostBones = 0;
    // Every frame's containers: bones found by frame name, rest bounds.
    std::vector<gfx::Frame*> pending;
    if (loaded_.root) pending.push_back(loaded_.root.get());
    // An explicit stack walks the hierarchy; the child is pushed last and so is visited before the
    // sibling.
    while (!pending.empty()) {
        gfx::Frame* frame = pending.back();
        pending.pop_back();
        if (frame->sibling) pending.push_back(frame->sibling.get());
        if (frame->firstChild) pending.push_back(frame->firstChild.get());
        for (gfx::MeshContainer* c = frame->meshContainer.get(); c; c = c->next.get()) {
            if (!c->mesh) continue;
            if (!c->skinInfo) {
                collectPositions(*c->mesh, frame->combinedMatrix, points);
                continue;
            }
            // Skinned vertices count as modelled, without this frame's matrix, since the bone
            // matrices place them.
            collectPositions(*c->mesh, Matrix(), points);
            SkinnedContainer skinned;
            skinned.container = c;
            skinned.posed = c->mesh->clone();
            for (const gfx::Bone& bone : c->skinInfo->bones()) {
                // The pointers reach into frames owned by loaded_, so they hold as long as this
                // object keeps its hierarchy.
                const gfx::Frame* boneFrame = loaded_.root->find(bone.name);
                // A bone without its frame stays where the mesh was modelled.
                skinned.boneFrames.push_back(boneFrame ? &boneFrame->combinedMatrix : nullptr);
            }
            mostBones = std::max(mostBones, skinned.boneFrames.size());
            skinned_.push_back(std::move(skinned));
        }
    }
    // One scratch array serves all skins in turn: skins of 12 and 40 bones give 40 entries.
    boneMatrices_.resize(mostBones);
    boundsOf(points, box_, sphere_);
}

// The frames' combined matrices must be current before the call. The rest mesh is the source and
// the posed copy the target, so poses do not add up from call to call; boneMatrices_ is
// overwritten by each container in turn.
void AnimatedMesh::poseSkinnedContainers() {
    for (SkinnedContainer& s : skinned_) {
        const std::vector<gfx::Bone>& bones = s.container->skinInfo->bones();
        for (std::size_t b = 0; b < bones.size(); ++b)
            boneMatrices_[b] = s.boneFrames[b] ? bones[b].offsetMatrix * *s.boneFrames[b] : Matrix();
        s.container->skinInfo->updateSkinnedMesh(boneMatrices_.data(), nullptr, *s.container->mesh, *s.posed);
    }
}

}  // namespace Orvo
