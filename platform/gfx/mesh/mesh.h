#pragma once
// Meshes: indexed triangle lists kept in CPU memory (vertices in the layout
// of a vertex declaration, 16- or 32-bit indices, an attribute id per face)
// and put on a device when first drawn. Subsets are the faces of one
// attribute id; after optimising with MESHOPT_ATTRSORT the faces of a subset
// are contiguous and the attribute table lists each subset's face and
// vertex ranges.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"
#include "platform/gfx/vertex_layout.h"
#include "platform/math/vector.h"

namespace platform::gfx {

class Device;
class VertexBuffer;
class IndexBuffer;
class VertexLayout;
namespace detail {
struct GlContextState;
}

enum MeshOptions : uint32_t {
    // Indices are 32 bits wide (else 16).
    MESH_32BIT = 0x001,
};

enum MeshOptimizeFlags : uint32_t {
    // Drop faces that repeat a vertex and vertices no face uses.
    MESHOPT_COMPACT = 0x01000000,
    // Sort faces by attribute id (stable) and build the attribute table.
    MESHOPT_ATTRSORT = 0x02000000,
    // Number vertices in the order the faces first use them (implies ATTRSORT).
    MESHOPT_VERTEXCACHE = 0x04000000,
};

// Adjacency entries name the neighbouring face across each edge, or this.
inline constexpr uint32_t NO_ADJACENT_FACE = 0xFFFFFFFFu;

struct AttributeRange {
    uint32_t attribId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    constexpr bool operator==(const AttributeRange&) const = default;
};

struct MeshHit {
    bool hit = false;
    uint32_t face = 0;
    // Barycentric weights of the face's second and third corner.
    float u = 0.0f, v = 0.0f;
    // In units of the ray direction's length.
    float distance = 0.0f;
    // How many faces the ray meets in front of its origin.
    uint32_t hitCount = 0;
};

class Mesh {
public:
    // Null when a count is 0, the declaration has no FLOAT3 position, or 16-bit
    // indices cannot reach every vertex.
    static std::shared_ptr<Mesh> create(uint32_t faceCount, uint32_t vertexCount, uint32_t options,
                                        std::vector<VertexElement> declaration);
    static std::shared_ptr<Mesh> createFvf(uint32_t faceCount, uint32_t vertexCount, uint32_t options, uint32_t fvf);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    // A copy with its own data (not yet on any device).
    std::shared_ptr<Mesh> clone() const;

    uint32_t numFaces() const { return faceCount_; }
    uint32_t numVertices() const { return vertexCount_; }
    uint32_t options() const { return options_; }
    bool uses32BitIndices() const { return (options_ & MESH_32BIT) != 0; }
    uint32_t vertexStride() const { return stride_; }
    const std::vector<VertexElement>& declaration() const { return declaration_; }
    // Byte offset of the position in a vertex.
    uint32_t positionOffset() const { return positionOffset_; }

    // Locks hand out the CPU data; unlocking anything but a LOCK_READONLY
    // lock makes the next draw upload it again. Locks do not nest.
    Result lockVertexBuffer(uint32_t flags, void*& out);
    Result unlockVertexBuffer();
    Result lockIndexBuffer(uint32_t flags, void*& out);
    Result unlockIndexBuffer();
    Result lockAttributeBuffer(uint32_t flags, uint32_t*& out);
    Result unlockAttributeBuffer();

    const uint8_t* vertexData() const { return vertices_.data(); }
    uint32_t index(uint32_t face, uint32_t corner) const;
    platform::math::Vector3 position(uint32_t vertex) const;
    uint32_t attribute(uint32_t face) const { return attributes_[face]; }

    // For every vertex the lowest-numbered vertex at the same place: within
    // epsilon of it or of another vertex at that place (a ~ b ~ c share
    // one). A position that is not finite stands alone.
    std::vector<uint32_t> pointRepresentatives(float epsilon) const;
    // Faces sharing an edge (both corners at positions closer than epsilon)
    // are neighbours: three entries per face, in edge order 0-1, 1-2, 2-0.
    std::vector<uint32_t> generateAdjacency(float epsilon) const;
    // MESHOPT_* flags. The remaps, when given, receive for every new face
    // (vertex) the old one it came from.
    Result optimizeInplace(uint32_t flags, std::vector<uint32_t>* faceRemap = nullptr,
                           std::vector<uint32_t>* vertexRemap = nullptr);
    const std::vector<AttributeRange>& attributeTable() const { return attributeTable_; }
    // Replaces the table (faces must already lie in the ranges it names).
    void setAttributeTable(std::vector<AttributeRange> table) { attributeTable_ = std::move(table); }

    // Nearest face the ray meets in front of its origin, from either side.
    MeshHit intersect(const platform::math::Vector3& origin, const platform::math::Vector3& direction) const;

    // Draws the faces of one attribute id as indexed triangle lists with the
    // mesh's declaration, on stream 0 and the device's index slot (both left
    // set, as Direct3D leaves them). Without an attribute table every run of
    // consecutive faces of the id is drawn.
    Result drawSubset(Device& device, uint32_t attribId);

private:
    Mesh() = default;
    Result upload(Device& device);
    // The face runs of an attribute id when there is no table.
    std::vector<AttributeRange> rangesOf(uint32_t attribId) const;
    void setIndex(uint32_t face, uint32_t corner, uint32_t value);

    uint32_t faceCount_ = 0, vertexCount_ = 0, options_ = 0, stride_ = 0, positionOffset_ = 0;
    std::vector<VertexElement> declaration_;
    std::vector<uint8_t> vertices_;
    std::vector<uint8_t> indices_;
    std::vector<uint32_t> attributes_;
    std::vector<AttributeRange> attributeTable_;
    enum LockBits : uint32_t { LOCKED_VERTICES = 1, LOCKED_INDICES = 2, LOCKED_ATTRIBUTES = 4 };
    uint32_t locked_ = 0;
    bool gpuStale_ = true;
    // The device copy, remade for another device.
    std::weak_ptr<detail::GlContextState> gpuContext_;
    std::shared_ptr<VertexBuffer> gpuVertices_;
    std::shared_ptr<IndexBuffer> gpuIndices_;
    std::shared_ptr<VertexLayout> gpuLayout_;
};

}  // namespace platform::gfx
