// Mesh files through Assimp, turned into our meshes, frames, skins and
// animation sets.
//
// Assimp (and what it brings: Draco, minizip) is opened at the first mesh
// read, through its C interface: a program that reads no mesh, as the game
// in its menus, maps none of it, nor pays for its relocations.

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/gfx/mesh/mesh_content_check.h"
#include "platform/gfx/mesh/mesh_loader.h"

namespace platform::gfx {

using platform::math::Matrix;
using platform::math::Quaternion;
using platform::math::Vector3;

namespace {

// The one list of library calls in use. It is expanded once to declare the pointers and once to
// look them up, so a call added here gets both.
#define ORVO_ASSIMP_FUNCTIONS(X)            \
    X(aiCreatePropertyStore)                \
    X(aiReleasePropertyStore)               \
    X(aiSetImportPropertyInteger)           \
    X(aiImportFileFromMemoryWithProperties) \
    X(aiReleaseImport)                      \
    X(aiGetErrorString)                     \
    X(aiGetMaterialColor)                   \
    X(aiGetMaterialFloatArray)              \
    X(aiGetMaterialTextureCount)            \
    X(aiGetMaterialTexture)

struct AssimpApi {
// `decltype` takes the signature from Assimp's header without calling or linking to the function.
#define ORVO_ASSIMP_MEMBER(name) decltype(&::name) name = nullptr;
    ORVO_ASSIMP_FUNCTIONS(ORVO_ASSIMP_MEMBER)
#undef ORVO_ASSIMP_MEMBER
};

// The major version has to match the headers compiled against, since scene structures are read
// directly by their layout.
constexpr char ASSIMP_LIBRARY[] = "libassimp.so.5";

// The library's calls, opened once and kept; null (with the reason) when it
// cannot be opened.
const AssimpApi* assimp(std::string& error) {
    static std::mutex mutex;
    static std::optional<AssimpApi> api;
    static std::string failure;
    // Opening is tried once per process; a failure is remembered and reported again to later
    // callers, without a retry.
    static bool tried = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (!tried) {
        tried = true;
        // `RTLD_NOW` makes unresolved symbols fail here and not in the middle of an import.
        // `RTLD_LOCAL` keeps the library's symbols from serving others loaded later. On success
        // the handle is left open, as the pointers are valid only while the library is mapped.
        void* handle = ::dlopen(ASSIMP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // `dlerror` may return null, from which a string cannot be built.
            const char* why = ::dlerror();
            failure = why != nullptr ? why : std::string(ASSIMP_LIBRARY) + " cannot be opened";
        } else {
            // Filled on the side and copied to `api` only when complete, so no caller gets a table
            // with a null entry. The names of all missing calls are gathered for the message.
            AssimpApi loaded;
            std::string missing;
#define ORVO_ASSIMP_RESOLVE(name)                                                  \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(::dlsym(handle, #name)); \
    if (loaded.name == nullptr) missing += missing.empty() ? #name : ", " #name;
            ORVO_ASSIMP_FUNCTIONS(ORVO_ASSIMP_RESOLVE)
#undef ORVO_ASSIMP_RESOLVE
            if (missing.empty()) {
                api = loaded;
            } else {
                failure = std::string(ASSIMP_LIBRARY) + " lacks " + missing;
                ::dlclose(handle);
            }
        }
    }
    if (!api) error = "mesh files cannot be read: " + failure;
    // The pointer stays good after the lock is released: `api` is static and does not change once
    // set.
    return api ? &*api : nullptr;
}

// A read scene, given back to the library when done.
struct SceneHolder {
    // Has to be set before `scene`, because the destructor releases the scene through it.
    const AssimpApi* api = nullptr;
    const aiScene* scene = nullptr;
    SceneHolder() = default;
    // A copy would release the same scene twice.
    SceneHolder(const SceneHolder&) = delete;
    SceneHolder& operator=(const SceneHolder&) = delete;
    ~SceneHolder() {
        if (scene) api->aiReleaseImport(scene);
    }
};

// Written straight into the locked vertex buffer, so order and sizes must agree with
// `loadedDeclaration`: 3 + 3 + 2 + 3 + 3 floats make 14 × 4 = 56 bytes.
struct LoadedVertex {
    Vector3 position;
    Vector3 normal;
    float u = 0, v = 0;
    Vector3 tangent;
    Vector3 binormal;
};
static_assert(sizeof(LoadedVertex) == 56);

const std::vector<VertexElement>& loadedDeclaration() {
    // The second number of each entry is the byte offset in `LoadedVertex`; the tangent, for
    // example, follows 12 + 12 + 8 = 32 bytes.
    static const std::vector<VertexElement> declaration = {
        {0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0},  {0, 12, DECLTYPE_FLOAT3, 0, DECLUSAGE_NORMAL, 0},
        {0, 24, DECLTYPE_FLOAT2, 0, DECLUSAGE_TEXCOORD, 0}, {0, 32, DECLTYPE_FLOAT3, 0, DECLUSAGE_TANGENT, 0},
        {0, 44, DECLTYPE_FLOAT3, 0, DECLUSAGE_BINORMAL, 0},
    };
    return declaration;
}

// Assimp's matrices are for column vectors: ours are their transpose.
Matrix toMatrix(const aiMatrix4x4& a) {
    // Assimp's translation sits in a4, b4 and c4 and so ends up in the last row. Products are
    // therefore written child × parent.
    return {a.a1, a.b1, a.c1, a.d1, a.a2, a.b2, a.c2, a.d2, a.a3, a.b3, a.c3, a.d3, a.a4, a.b4, a.c4, a.d4};
}

Vector3 toVector(const aiVector3D& v) { return {v.x, v.y, v.z}; }

// The same (x, y, z, w) turns row vectors the way Assimp's turns column vectors.
Quaternion toQuaternion(const aiQuaternion& q) { return {q.x, q.y, q.z, q.w}; }

// `key`, `type` and `index` come together from one AI_MATKEY macro, which is why the calls seem to
// pass fewer arguments.
ColorValue colorOf(const AssimpApi& api, const aiMaterial& m, const char* key, unsigned type, unsigned index,
                   ColorValue fallback) {
    aiColor4D c;
    if (api.aiGetMaterialColor(&m, key, type, index, &c) != AI_SUCCESS) return fallback;
    return {c.r, c.g, c.b, c.a};
}

bool floatOf(const AssimpApi& api, const aiMaterial& m, const char* key, unsigned type, unsigned index, float& out) {
    // Tells Assimp that `out` has room for one float.
    unsigned count = 1;
    return api.aiGetMaterialFloatArray(&m, key, type, index, &out, &count) == AI_SUCCESS;
}

std::string textureOf(const AssimpApi& api, const aiMaterial& m, aiTextureType type) {
    aiString path;
    // Only the first texture of a type is used. The path is returned as the file states it, and an
    // empty string means there is none.
    if (api.aiGetMaterialTextureCount(&m, type) == 0 ||
        api.aiGetMaterialTexture(&m, type, 0, &path, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) !=
            AI_SUCCESS)
        return {};
    return path.C_Str();
}

MeshMaterial materialOf(const AssimpApi& api, const aiMaterial& m) {
    MeshMaterial out;
    Material& d = out.material;
    d.diffuse = colorOf(api, m, AI_MATKEY_COLOR_DIFFUSE, {1, 1, 1, 1});
    float opacity = 1.0f;
    // Files may state transparency as diffuse alpha, as opacity or as both. The smaller value wins
    // and they are not multiplied: alpha 0.5 with opacity 0.8 gives 0.5.
    if (floatOf(api, m, AI_MATKEY_OPACITY, opacity)) d.diffuse.a = std::min(d.diffuse.a, opacity);
    d.ambient = colorOf(api, m, AI_MATKEY_COLOR_AMBIENT, {0, 0, 0, 1});
    d.specular = colorOf(api, m, AI_MATKEY_COLOR_SPECULAR, {0, 0, 0, 1});
    d.emissive = colorOf(api, m, AI_MATKEY_COLOR_EMISSIVE, {0, 0, 0, 1});
    float shininess = 0.0f;
    if (floatOf(api, m, AI_MATKEY_SHININESS, shininess)) d.power = shininess;
    out.textureFile = textureOf(api, m, aiTextureType_DIFFUSE);
    out.bumpFile = textureOf(api, m, aiTextureType_NORMALS);
    // Assimp reports the bump maps of some formats, such as OBJ, as height maps; a real normal map
    // goes first.
    if (out.bumpFile.empty()) out.bumpFile = textureOf(api, m, aiTextureType_HEIGHT);
    out.reflectionFile = textureOf(api, m, aiTextureType_REFLECTION);
    return out;
}

// One file mesh placed into a merged mesh.
struct Part {
    // Borrowed from the scene, so parts are usable only while the `SceneHolder` lives.
    const aiMesh* mesh;
    // Applied to the vertices themselves: the world matrix for a static mesh, identity for a mesh
    // that stays in its frame.
    Matrix transform;
    // Index into the material list that the caller builds alongside the parts.
    uint32_t attribId;
};

// The merged mesh of the parts, its attribute table built, and (when `skin`
// is given) the parts' bones merged by name.
std::shared_ptr<Mesh> mergeParts(const std::vector<Part>& parts, std::unique_ptr<SkinInfo>* skin, std::string& error) {
    // 64-bit sums, so that large parts cannot wrap round before the limits below are checked.
    uint64_t vertexCount = 0, faceCount = 0;
    for (const Part& p : parts) {
        vertexCount += p.mesh->mNumVertices;
        // Has to count by the same test as the filling loop below, since the buffers are sized
        // from this number.
        for (unsigned f = 0; f < p.mesh->mNumFaces; ++f)
            if (p.mesh->mFaces[f].mNumIndices == 3) ++faceCount;
    }
    if (vertexCount == 0 || faceCount == 0) {
        error = "no triangles";
        return nullptr;
    }
    if (vertexCount > 0xFFFFFFFFull || faceCount * 3 > 0xFFFFFFFFull) {
        error = "too many vertices";
        return nullptr;
    }
    // 16-bit indices reach 65535, so 65536 vertices still fit and 65537 need 32-bit ones.
    const uint32_t options = vertexCount > 0x10000u ? uint32_t(MESH_32BIT) : 0u;
    auto mesh = Mesh::create(uint32_t(faceCount), uint32_t(vertexCount), options, loadedDeclaration());
    if (!mesh) {
        error = "the mesh cannot be made";
        return nullptr;
    }
    void* vertexBits = nullptr;
    void* indexBits = nullptr;
    uint32_t* attributes = nullptr;
    mesh->lockVertexBuffer(0, vertexBits);
    mesh->lockIndexBuffer(0, indexBits);
    mesh->lockAttributeBuffer(0, attributes);
    auto* vertices = static_cast<LoadedVertex*>(vertexBits);
    // `base` is the first vertex of the current part and `face` the next free triangle; both run
    // on across parts.
    uint32_t base = 0, face = 0;
    std::map<std::string, Bone> bones;
    // The map would give the bones in alphabetical order; this keeps the order in which they were
    // first met.
    std::vector<std::string> boneOrder;
    for (const Part& p : parts) {
        const aiMesh& m = *p.mesh;
        for (unsigned i = 0; i < m.mNumVertices; ++i) {
            LoadedVertex& v = vertices[base + i];
            v.position = platform::math::vec3TransformCoord(toVector(m.mVertices[i]), p.transform);
            // Directions are normalised again because the transform may contain scale.
            if (m.mNormals)
                v.normal = platform::math::vec3Normalize(
                    platform::math::vec3TransformNormal(toVector(m.mNormals[i]), p.transform));
            if (m.mTextureCoords[0]) {
                v.u = m.mTextureCoords[0][i].x;
                v.v = m.mTextureCoords[0][i].y;
            }
            if (m.mTangents && m.mBitangents) {
                v.tangent = platform::math::vec3Normalize(
                    platform::math::vec3TransformNormal(toVector(m.mTangents[i]), p.transform));
                v.binormal = platform::math::vec3Normalize(
                    platform::math::vec3TransformNormal(toVector(m.mBitangents[i]), p.transform));
            }
        }
        for (unsigned f = 0; f < m.mNumFaces; ++f) {
            const aiFace& source = m.mFaces[f];
            if (source.mNumIndices != 3) continue;
            for (unsigned corner = 0; corner < 3; ++corner) {
                // Indices in the file count from their own mesh: if the parts before hold 100
                // vertices, index 5 becomes 105.
                const uint32_t index = base + source.mIndices[corner];
                if (options & MESH_32BIT) {
                    static_cast<uint32_t*>(indexBits)[face * 3 + corner] = index;
                } else {
                    static_cast<uint16_t*>(indexBits)[face * 3 + corner] = uint16_t(index);
                }
            }
            attributes[face++] = p.attribId;
        }
        if (skin) {
            for (unsigned b = 0; b < m.mNumBones; ++b) {
                const aiBone& source = *m.mBones[b];
                const std::string name = source.mName.C_Str();
                // A bone that moves several parts becomes one entry. Its offset matrix comes from
                // the first part that names it, and later parts only add vertices and weights.
                auto [entry, added] = bones.try_emplace(name);
                if (added) {
                    entry->second.name = name;
                    entry->second.offsetMatrix = toMatrix(source.mOffsetMatrix);
                    boneOrder.push_back(name);
                }
                for (unsigned w = 0; w < source.mNumWeights; ++w) {
                    // Moved by `base` like the triangle indices, to name the vertex in the merged
                    // mesh.
                    entry->second.vertices.push_back(base + source.mWeights[w].mVertexId);
                    entry->second.weights.push_back(source.mWeights[w].mWeight);
                }
            }
        }
        base += m.mNumVertices;
    }
    mesh->unlockAttributeBuffer();
    mesh->unlockIndexBuffer();
    mesh->unlockVertexBuffer();
    // Without bones `*skin` is left alone, so the caller can tell a rigid mesh by its missing
    // skin.
    if (skin && !boneOrder.empty()) {
        std::vector<Bone> ordered;
        for (const std::string& name : boneOrder) ordered.push_back(std::move(bones[name]));
        *skin = std::make_unique<SkinInfo>(std::move(ordered));
    }
    // Parts with the same attribute id may lie apart in the buffer; sorting brings their triangles
    // together. The buffers have to be unlocked by then.
    if (failed(mesh->optimizeInplace(MESHOPT_ATTRSORT))) {
        error = "the mesh cannot be sorted";
        return nullptr;
    }
    return mesh;
}

bool isTriangleMesh(const aiMesh& m) { return (m.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0; }

// The returned scene belongs to `holder` and ends with it. On failure the result is null and
// `error` says why.
const aiScene* readScene(SceneHolder& holder, const void* data, std::size_t size, const std::string& hint,
                         std::string& error) {
    if (!data || size == 0) {
        error = "no data";
        return nullptr;
    }
    // Assimp's C interface takes the length as unsigned int, and a larger size would be cut short.
    if (size > std::numeric_limits<unsigned>::max()) {
        error = "the file is too large";
        return nullptr;
    }
    // Runs ahead of `assimp`, so a refused file does not even cause the library to be opened.
    if (!checkMeshContent(data, size, hint, error)) return nullptr;
    const AssimpApi* api = assimp(error);
    if (!api) return nullptr;
    holder.api = api;
    aiPropertyStore* properties = api->aiCreatePropertyStore();
    // Works with `aiProcess_SortByPType`, which splits meshes by kind of primitive: those of
    // points or lines are dropped.
    api->aiSetImportPropertyInteger(properties, AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // The limit that `aiProcess_LimitBoneWeights` applies to each vertex.
    api->aiSetImportPropertyInteger(properties, AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    // Normals are generated only for meshes that lack them, and tangents need normals and texture
    // coordinates. `aiProcess_ConvertToLeftHanded` also flips the texture v coordinate and the
    // winding order, so neither is to be flipped again later.
    const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                           aiProcess_CalcTangentSpace | aiProcess_ConvertToLeftHanded | aiProcess_LimitBoneWeights |
                           aiProcess_SortByPType | aiProcess_ValidateDataStructure;
    holder.scene = api->aiImportFileFromMemoryWithProperties(static_cast<const char*>(data), unsigned(size), flags,
                                                             hint.c_str(), properties);
    // The settings are needed only during the import; releasing them before the result is checked
    // covers success and failure alike.
    api->aiReleasePropertyStore(properties);
    const aiScene* scene = holder.scene;
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        // An incomplete scene is no import error, so the library is not asked for a message and
        // the general one below is used.
        error = scene ? "" : api->aiGetErrorString();
        if (error.empty()) error = "the file holds no scene";
        return nullptr;
    }
    return scene;
}

// Every node places a copy of its meshes (in the static mesh, or in its
// frame's container): their totals are checked before any copy is made.
bool placedTotalsFit(const aiScene& scene, std::string& error) {
    // Counted once per mesh, as many nodes may place the same one: 1000 triangles placed by 50
    // nodes add 50000 to the total after a single pass over the faces.
    std::vector<uint64_t> triangles(scene.mNumMeshes, 0);
    for (unsigned k = 0; k < scene.mNumMeshes; ++k) {
        const aiMesh& m = *scene.mMeshes[k];
        if (!isTriangleMesh(m)) continue;
        for (unsigned f = 0; f < m.mNumFaces; ++f)
            if (m.mFaces[f].mNumIndices == 3) ++triangles[k];
    }
    uint64_t vertexTotal = 0, triangleTotal = 0;
    // An explicit stack in place of recursion; the order of visits does not matter for sums.
    std::vector<const aiNode*> pending{scene.mRootNode};
    while (!pending.empty()) {
        // Refers to the node in the scene, not to the stack entry, and so outlives the `pop_back`.
        const aiNode& node = *pending.back();
        pending.pop_back();
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            const aiMesh& m = *scene.mMeshes[node.mMeshes[i]];
            if (!isTriangleMesh(m)) continue;
            vertexTotal += m.mNumVertices;
            triangleTotal += triangles[node.mMeshes[i]];
        }
        pending.insert(pending.end(), node.mChildren, node.mChildren + node.mNumChildren);
    }
    return placedMeshesFit(vertexTotal, triangleTotal, "the file's nodes place", error);
}

void collectParts(const aiScene& scene, const aiNode& node, const Matrix& parent, std::vector<Part>& parts,
                  std::vector<unsigned>& materialOrder) {
    const Matrix world = toMatrix(node.mTransformation) * parent;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh* mesh = scene.mMeshes[node.mMeshes[i]];
        if (!isTriangleMesh(*mesh)) continue;
        // Materials are numbered in order of first use: meshes with file materials 7, 2, 7 get the
        // ids 0, 1, 0, and `materialOrder` becomes 7, 2.
        auto slot = std::find(materialOrder.begin(), materialOrder.end(), mesh->mMaterialIndex);
        if (slot == materialOrder.end()) slot = materialOrder.insert(materialOrder.end(), mesh->mMaterialIndex);
        parts.push_back({mesh, world, uint32_t(slot - materialOrder.begin())});
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c)
        collectParts(scene, *node.mChildren[c], world, parts, materialOrder);
}

std::unique_ptr<Frame> buildFrame(const AssimpApi& api, const aiScene& scene, const aiNode& node, std::string& error) {
    auto frame = std::make_unique<Frame>();
    frame->name = node.mName.C_Str();
    // Relative to the parent, unlike the world matrix in `collectParts`. The vertices stay in the
    // frame's own space, so an animation can replace this matrix.
    frame->transformation = toMatrix(node.mTransformation);
    std::vector<Part> parts;
    std::vector<MeshMaterial> materials;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh* mesh = scene.mMeshes[node.mMeshes[i]];
        if (!isTriangleMesh(*mesh)) continue;
        // Each mesh gets an id of its own, even when two share a material. `parts` and `materials`
        // grow together, so the id is also the material's index.
        parts.push_back({mesh, Matrix(), uint32_t(parts.size())});
        materials.push_back(materialOf(api, *scene.mMaterials[mesh->mMaterialIndex]));
    }
    if (!parts.empty()) {
        auto container = std::make_unique<MeshContainer>();
        container->name = parts.front().mesh->mName.C_Str();
        container->mesh = mergeParts(parts, &container->skinInfo, error);
        // One mesh that cannot be merged fails the whole hierarchy; the frames built so far are
        // freed with their owners.
        if (!container->mesh) return nullptr;
        container->materials = std::move(materials);
        // Generated after the merge, because sorting by attribute may change the order of the
        // triangles.
        container->adjacency = container->mesh->generateAdjacency(0.0f);
        frame->meshContainer = std::move(container);
    }
    // Children chained first to last.
    std::unique_ptr<Frame> next;
    // Runs backwards so that each child can own the sibling after it. For A, B, C, first C is
    // built, then B holding C, then A holding B, and `next` ends as the first child.
    for (unsigned c = node.mNumChildren; c-- > 0;) {
        auto child = buildFrame(api, scene, *node.mChildren[c], error);
        if (!child) return nullptr;
        child->sibling = std::move(next);
        next = std::move(child);
    }
    frame->firstChild = std::move(next);
    return frame;
}

std::shared_ptr<AnimationSet> animationSetOf(const aiAnimation& a) {
    // A rate of 0 means the file gives none, and 25 ticks a second are assumed: a key at tick 50
    // then lies at 2 seconds.
    const double ticksPerSecond = a.mTicksPerSecond > 0.0 ? a.mTicksPerSecond : 25.0;
    std::vector<AnimationChannel> channels;
    for (unsigned c = 0; c < a.mNumChannels; ++c) {
        const aiNodeAnim& source = *a.mChannels[c];
        AnimationChannel channel;
        // Has to equal the name `buildFrame` gives the frame, as the controller matches the two by
        // text.
        channel.frameName = source.mNodeName.C_Str();
        for (unsigned k = 0; k < source.mNumScalingKeys; ++k)
            channel.scaleKeys.push_back(
                {source.mScalingKeys[k].mTime / ticksPerSecond, toVector(source.mScalingKeys[k].mValue)});
        for (unsigned k = 0; k < source.mNumRotationKeys; ++k)
            channel.rotationKeys.push_back(
                {source.mRotationKeys[k].mTime / ticksPerSecond, toQuaternion(source.mRotationKeys[k].mValue)});
        for (unsigned k = 0; k < source.mNumPositionKeys; ++k)
            channel.translationKeys.push_back(
                {source.mPositionKeys[k].mTime / ticksPerSecond, toVector(source.mPositionKeys[k].mValue)});
        channels.push_back(std::move(channel));
    }
    return std::make_shared<AnimationSet>(a.mName.C_Str(), a.mDuration / ticksPerSecond, std::move(channels));
}

uint32_t countFrames(const Frame* frame) {
    uint32_t n = 0;
    // Counts the given frame, the siblings after it and all their descendants, the same frames
    // that `registerFrames` visits.
    for (; frame; frame = frame->sibling.get()) n += 1 + countFrames(frame->firstChild.get());
    return n;
}

}  // namespace

Result loadMesh(const void* data, std::size_t size, const std::string& formatHint, LoadedMesh& out,
                std::string* error) {
    std::string why;
    // Has to live until the materials are read below, since `scene` and the parts point into it.
    SceneHolder holder;
    const aiScene* scene = readScene(holder, data, size, formatHint, why);
    // Clearing the local pointer marks the failure; `holder` still releases the scene.
    if (scene && !placedTotalsFit(*scene, why)) scene = nullptr;
    std::vector<Part> parts;
    std::vector<unsigned> materialOrder;
    if (scene) collectParts(*scene, *scene->mRootNode, Matrix(), parts, materialOrder);
    std::shared_ptr<Mesh> mesh;
    // No skin is asked for, so bones are ignored and the mesh keeps the shape its node matrices
    // give it.
    if (scene) mesh = parts.empty() ? nullptr : mergeParts(parts, nullptr, why);
    if (scene && parts.empty()) why = "the file holds no triangles";
    // Returns before `out` is touched, so a failed load leaves the caller's old contents.
    if (!mesh) {
        if (error) *error = why;
        return RESULT_FAIL;
    }
    out.mesh = std::move(mesh);
    out.materials.clear();
    // Follows `materialOrder`, which makes a triangle's attribute id the index of its material.
    for (unsigned index : materialOrder) out.materials.push_back(materialOf(*holder.api, *scene->mMaterials[index]));
    out.adjacency = out.mesh->generateAdjacency(0.0f);
    return RESULT_OK;
}

Result loadMeshHierarchy(const void* data, std::size_t size, const std::string& formatHint, LoadedHierarchy& out,
                         std::string* error) {
    std::string why;
    SceneHolder holder;
    const aiScene* scene = readScene(holder, data, size, formatHint, why);
    if (scene && !placedTotalsFit(*scene, why)) scene = nullptr;
    std::unique_ptr<Frame> root = scene ? buildFrame(*holder.api, *scene, *scene->mRootNode, why) : nullptr;
    if (!root) {
        if (error) *error = why;
        return RESULT_FAIL;
    }
    std::unique_ptr<AnimationController> controller;
    // A file without animations leaves the controller null, which callers have to expect.
    if (scene->mNumAnimations > 0) {
        // Room for one output per frame, so `registerFrames` cannot run out, and for one set per
        // animation. The two tracks let two sets be blended; the first animation starts on track 0
        // when it is registered.
        controller = std::make_unique<AnimationController>(countFrames(root.get()), scene->mNumAnimations, 2, 0);
        controller->registerFrames(*root);
        for (unsigned a = 0; a < scene->mNumAnimations; ++a)
            controller->registerAnimationSet(animationSetOf(*scene->mAnimations[a]));
    }
    // The controller holds pointers to the frames' matrices. Moving the root hands over ownership
    // without moving the frames, so they stay valid for as long as the caller keeps the hierarchy.
    out.root = std::move(root);
    out.controller = std::move(controller);
    return RESULT_OK;
}

}  // namespace platform::gfx
