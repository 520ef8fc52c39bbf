/*
 * Keeps mesh data in CPU byte vectors, lends it out through locks and mirrors it into device
 * buffers when a subset is drawn. A writable vertex or index lock marks the device copy stale, and
 * the upload at the start of the next draw copies both buffers again. The draw then takes its face
 * ranges from the attribute table, or scans the per-face attributes when the table is empty.
 * Vertex and index locks must be released before drawing.
 */
#include "platform/gfx/mesh/mesh.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/buffers.h"
#include "platform/gfx/device.h"

namespace platform::gfx {

namespace {

// A second lock of the same part fails and leaves `stale` as it was. The flag is raised on
// locking, not on unlocking; that is early enough because drawSubset refuses to run while vertices
// or indices are locked.
Result lockPart(uint32_t& locked, uint32_t bit, uint32_t flags, bool& stale) {
    if (locked & bit) return RESULT_INVALID_CALL;
    locked |= bit;
    if (!(flags & LOCK_READONLY)) stale = true;
    return RESULT_OK;
}

Result unlockPart(uint32_t& locked, uint32_t bit) {
    if (!(locked & bit)) return RESULT_INVALID_CALL;
    locked &= ~bit;
    return RESULT_OK;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::create(uint32_t faceCount, uint32_t vertexCount, uint32_t options,
                                   std::vector<VertexElement> declaration) {
    if (faceCount == 0 || vertexCount == 0) return nullptr;
    // 16-bit indices reach vertices 0 to 0xFFFF, so exactly 0x10000 vertices still pass and one
    // more is refused.
    if (!(options & MESH_32BIT) && vertexCount > 0x10000u) return nullptr;
    const VertexLayout layout(declaration);
    const auto position = std::find_if(declaration.begin(), declaration.end(), [](const VertexElement& e) {
        return e.stream == 0 && e.usage == DECLUSAGE_POSITION && e.usageIndex == 0 && e.type == DECLTYPE_FLOAT3;
    });
    if (position == declaration.end()) return nullptr;
    std::shared_ptr<Mesh> mesh(new Mesh());
    mesh->faceCount_ = faceCount;
    mesh->vertexCount_ = vertexCount;
    mesh->options_ = options;
    mesh->stride_ = layout.streamSize(0);
    mesh->positionOffset_ = position->offset;
    mesh->declaration_ = std::move(declaration);
    mesh->vertices_.assign(std::size_t(vertexCount) * mesh->stride_, 0);
    // Three indices per face: 12 faces take 72 bytes with 16-bit indices and 144 with 32-bit ones.
    // Widening to size_t first keeps the product from wrapping at 32 bits.
    mesh->indices_.assign(std::size_t(faceCount) * 3 * (options & MESH_32BIT ? 4 : 2), 0);
    mesh->attributes_.assign(faceCount, 0);
    return mesh;
}

std::shared_ptr<Mesh> Mesh::createFvf(uint32_t faceCount, uint32_t vertexCount, uint32_t options, uint32_t fvf) {
    auto layout = VertexLayout::fromFvf(fvf);
    if (layout->elements().empty() || layout->isPretransformed()) return nullptr;
    return create(faceCount, vertexCount, options, layout->elements());
}

Mesh::~Mesh() = default;

std::shared_ptr<Mesh> Mesh::clone() const {
    // The lock bits and device members keep their defaults, so the copy starts unlocked even if
    // this mesh is locked, and its first draw creates buffers of its own.
    std::shared_ptr<Mesh> copy(new Mesh());
    copy->faceCount_ = faceCount_;
    copy->vertexCount_ = vertexCount_;
    copy->options_ = options_;
    copy->stride_ = stride_;
    copy->positionOffset_ = positionOffset_;
    copy->declaration_ = declaration_;
    copy->vertices_ = vertices_;
    copy->indices_ = indices_;
    copy->attributes_ = attributes_;
    copy->attributeTable_ = attributeTable_;
    return copy;
}

Result Mesh::lockVertexBuffer(uint32_t flags, void*& out) {
    Result r = lockPart(locked_, LOCKED_VERTICES, flags, gpuStale_);
    if (r == RESULT_OK) out = vertices_.data();
    return r;
}
Result Mesh::unlockVertexBuffer() { return unlockPart(locked_, LOCKED_VERTICES); }

Result Mesh::lockIndexBuffer(uint32_t flags, void*& out) {
    Result r = lockPart(locked_, LOCKED_INDICES, flags, gpuStale_);
    if (r == RESULT_OK) out = indices_.data();
    return r;
}
Result Mesh::unlockIndexBuffer() { return unlockPart(locked_, LOCKED_INDICES); }

Result Mesh::lockAttributeBuffer(uint32_t flags, uint32_t*& out) {
    // The attributes never reach the device: nothing to upload afterwards.
    bool unused = false;
    // Adding LOCK_READONLY keeps lockPart from touching the flag, whatever the caller passed.
    Result r = lockPart(locked_, LOCKED_ATTRIBUTES, flags | LOCK_READONLY, unused);
    if (r == RESULT_OK) out = attributes_.data();
    return r;
}
Result Mesh::unlockAttributeBuffer() { return unlockPart(locked_, LOCKED_ATTRIBUTES); }

uint32_t Mesh::index(uint32_t face, uint32_t corner) const {
    // Corner 1 of face 2 is index 7, at byte 14 or 28 depending on the width. Neither argument is
    // range-checked.
    const std::size_t at = std::size_t(face) * 3 + corner;
    if (uses32BitIndices()) {
        uint32_t value;
        std::memcpy(&value, indices_.data() + at * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, indices_.data() + at * 2, 2);
    return value;
}

void Mesh::setIndex(uint32_t face, uint32_t corner, uint32_t value) {
    const std::size_t at = std::size_t(face) * 3 + corner;
    if (uses32BitIndices()) {
        std::memcpy(indices_.data() + at * 4, &value, 4);
    } else {
        // Narrowing loses nothing for a valid vertex number, since create caps 16-bit meshes at
        // 0x10000 vertices.
        const uint16_t narrow = uint16_t(value);
        std::memcpy(indices_.data() + at * 2, &narrow, 2);
    }
}

platform::math::Vector3 Mesh::position(uint32_t vertex) const {
    platform::math::Vector3 p;
    std::memcpy(&p, vertices_.data() + std::size_t(vertex) * stride_ + positionOffset_, sizeof p);
    return p;
}

// Attributes 0, 0, 1, 0 give id 0 two runs: faces 0 to 1 and face 3. The inner loop advances the
// same counter as the outer one, so each face is visited once.
std::vector<AttributeRange> Mesh::rangesOf(uint32_t attribId) const {
    std::vector<AttributeRange> ranges;
    for (uint32_t face = 0; face < faceCount_;) {
        if (attributes_[face] != attribId) {
            ++face;
            continue;
        }
        AttributeRange range{attribId, face, 0, 0, 0};
        uint32_t low = 0xFFFFFFFFu, high = 0;
        for (; face < faceCount_ && attributes_[face] == attribId; ++face) {
            ++range.faceCount;
            for (uint32_t corner = 0; corner < 3; ++corner) {
                const uint32_t i = index(face, corner);
                low = std::min(low, i);
                high = std::max(high, i);
            }
        }
        // The run holds at least one face, so both bounds have been set by now. The span covers
        // gaps too: indices 4, 5 and 7 give start 4 and count 4.
        range.vertexStart = low;
        range.vertexCount = high - low + 1;
        ranges.push_back(range);
    }
    return ranges;
}

Result Mesh::upload(Device& device) {
    const auto context = device.glContextState();
    // Two pointers share an owner when neither orders before the other, which compares contexts
    // without locking the weak one. The expired test also catches a mesh that has not been
    // uploaded yet.
    const bool sameDevice =
        !gpuContext_.expired() && !gpuContext_.owner_before(context) && !context.owner_before(gpuContext_);
    if (!sameDevice) {
        gpuVertices_.reset();
        gpuIndices_.reset();
        gpuContext_ = context;
        Result r =
            device.createVertexBuffer(uint32_t(vertices_.size()), USAGE_WRITEONLY, 0, POOL_MANAGED, gpuVertices_);
        if (failed(r)) return r;
        r = device.createIndexBuffer(uint32_t(indices_.size()), USAGE_WRITEONLY,
                                     uses32BitIndices() ? FMT_INDEX32 : FMT_INDEX16, POOL_MANAGED, gpuIndices_);
        if (failed(r)) {
            gpuVertices_.reset();
            return r;
        }
        gpuLayout_ = device.createVertexLayout(declaration_);
        // New buffers hold none of the mesh data, so the copy below must run even if nothing was
        // locked since the last upload.
        gpuStale_ = true;
    }
    if (gpuStale_) {
        void* bits = nullptr;
        if (failed(gpuVertices_->lock(0, 0, bits, LOCK_DISCARD))) return RESULT_INVALID_CALL;
        std::memcpy(bits, vertices_.data(), vertices_.size());
        gpuVertices_->unlock();
        if (failed(gpuIndices_->lock(0, 0, bits, LOCK_DISCARD))) return RESULT_INVALID_CALL;
        std::memcpy(bits, indices_.data(), indices_.size());
        gpuIndices_->unlock();
        // Cleared only after both copies, so a failed lock above leaves the next draw to repeat
        // them.
        gpuStale_ = false;
    }
    return RESULT_OK;
}

Result Mesh::drawSubset(Device& device, uint32_t attribId) {
    // An open attribute lock does not block drawing, because attributes only select faces here and
    // are not uploaded.
    if (locked_ & (LOCKED_VERTICES | LOCKED_INDICES)) return RESULT_INVALID_CALL;
    Result r = upload(device);
    if (failed(r)) return r;
    std::vector<AttributeRange> ranges;
    // A table, when present, decides alone: the per-face attributes are not consulted, so changing
    // them does not move faces between subsets until the table is replaced or emptied.
    if (attributeTable_.empty()) {
        ranges = rangesOf(attribId);
    } else {
        for (const AttributeRange& range : attributeTable_)
            if (range.attribId == attribId) ranges.push_back(range);
    }
    // An id without faces counts as success and leaves the device's layout, stream and indices
    // unset by this call, though the upload has already happened.
    if (ranges.empty()) return RESULT_OK;
    device.setVertexLayout(gpuLayout_);
    device.setStreamSource(0, gpuVertices_, 0, stride_);
    device.setIndices(gpuIndices_);
    for (const AttributeRange& range : ranges) {
        // Only a table can supply an empty range; rangesOf yields runs of one face or more.
        if (range.faceCount == 0) continue;
        // The base vertex is 0 because the stored indices count from the start of the vertex
        // buffer. The first index is three per face, so a range starting at face 4 begins at index
        // 12. On failure, the ranges before this one have already been drawn.
        r = device.drawIndexedPrimitive(PT_TRIANGLELIST, 0, range.vertexStart, range.vertexCount, range.faceStart * 3,
                                        range.faceCount);
        if (failed(r)) return r;
    }
    return RESULT_OK;
}

}  // namespace platform::gfx
