/*
 * Batches textured quads and draws them through a ring of dynamic vertices. Between begin and end,
 * draw computes the corners on the CPU and only queues them; flush sorts the queue, drops what the
 * scissor would hide, uploads the rest and draws one call per run of equal textures. end flushes
 * and then restores the state saved by begin. The flags given to begin steer all of these steps
 * until end.
 */
#include "platform/gfx/sprite.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/gfx/buffers.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/vertex_layout.h"

namespace platform::gfx {

using platform::math::Matrix;
using platform::math::Vector3;

Sprite::Sprite(Device& device) : device_(device) {}

Sprite::~Sprite() = default;

Result Sprite::create(Device& device, std::unique_ptr<Sprite>& out) {
    out.reset(new Sprite(device));
    return RESULT_OK;
}

Result Sprite::begin(uint32_t flags) {
    if (inBegin_) return RESULT_INVALID_CALL;
    flags_ = flags;
    queue_.clear();
    // The capture must come before setRenderStates, or end would restore the sprite's own states.
    if (!(flags & SPRITE_DONOTSAVESTATE)) saved_ = device_.createStateBlock(SBT_ALL);
    if (!(flags & SPRITE_DONOTMODIFY_RENDERSTATE)) setRenderStates();
    inBegin_ = true;
    return RESULT_OK;
}

void Sprite::setRenderStates() {
    const bool blend = (flags_ & SPRITE_ALPHABLEND) != 0;
    Device& d = device_;
    d.setRenderState(RS_ALPHABLENDENABLE, blend);
    d.setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d.setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    d.setRenderState(RS_BLENDOP, BLENDOP_ADD);
    d.setRenderState(RS_SEPARATEALPHABLENDENABLE, 0);
    // Fully transparent texels are not drawn at all: clip shapes drawn with
    // alpha 0 must leave the target (and the stencil, which is left to the
    // caller) untouched.
    d.setRenderState(RS_ALPHATESTENABLE, blend);
    d.setRenderState(RS_ALPHAFUNC, CMP_GREATER);
    d.setRenderState(RS_ALPHAREF, 0);
    d.setRenderState(RS_CULLMODE, CULL_NONE);
    d.setRenderState(RS_FILLMODE, FILL_SOLID);
    d.setRenderState(RS_LIGHTING, 0);
    d.setRenderState(RS_FOGENABLE, 0);
    d.setRenderState(RS_CLIPPLANEENABLE, 0);
    d.setRenderState(RS_COLORWRITEENABLE, COLORWRITE_RED | COLORWRITE_GREEN | COLORWRITE_BLUE | COLORWRITE_ALPHA);
    d.setRenderState(RS_SRGBWRITEENABLE, 0);
    // Object-space and billboard sprites belong to the scene, so they keep the caller's depth
    // states; screen sprites ignore depth.
    if (!(flags_ & (SPRITE_OBJECTSPACE | SPRITE_BILLBOARD))) {
        d.setRenderState(RS_ZENABLE, 0);
        d.setRenderState(RS_ZWRITEENABLE, 0);
    }
    d.setTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    d.setTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
    // Clamping keeps linear filtering at a texture's edge from blending in texels from the
    // opposite side.
    d.setSamplerState(0, SAMP_ADDRESSU, TADDRESS_CLAMP);
    d.setSamplerState(0, SAMP_ADDRESSV, TADDRESS_CLAMP);
    d.setSamplerState(0, SAMP_MAGFILTER, TEXF_LINEAR);
    d.setSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR);
    d.setSamplerState(0, SAMP_MIPFILTER, TEXF_LINEAR);
}

// Affects later draws only, because draw applies the matrix at once and queues finished corners.
Result Sprite::setTransform(const Matrix& transform) {
    transform_ = transform;
    return RESULT_OK;
}

// Queues one sprite; nothing reaches the device until flush. A null source means the whole
// texture, and a null center or position means the origin. The queue shares ownership of the
// texture, so the caller may release it straight away.
Result Sprite::draw(std::shared_ptr<Texture> texture, const Rect* source, const Vector3* center,
                    const Vector3* position, uint32_t argb) {
    if (!inBegin_ || !texture || texture->type() != RTYPE_TEXTURE) return RESULT_INVALID_CALL;
    const float tw = float(texture->width()), th = float(texture->height());
    if (tw <= 0.0f || th <= 0.0f) return RESULT_INVALID_CALL;
    Rect r = source ? *source : Rect{0, 0, int32_t(texture->width()), int32_t(texture->height())};
    const Vector3 c = center ? *center : Vector3();
    const Vector3 p = position ? *position : Vector3();
    // center is the point within the sprite that lands on position: position (100, 50) with center
    // (16, 16) puts the top-left corner at (84, 34), before the transform.
    const float x0 = p.x - c.x, y0 = p.y - c.y, z = p.z - c.z;
    const float w = float(r.right - r.left), h = float(r.bottom - r.top);
    // Corner order is top-left, top-right, bottom-left, bottom-right; the index buffer from
    // createRing relies on it.
    const Vector3 local[4] = {{x0, y0, z}, {x0 + w, y0, z}, {x0, y0 + h, z}, {x0 + w, y0 + h, z}};
    // Texel edges become texture coordinates: a right edge of 64 in a texture 256 wide gives 0.25.
    const float u[2] = {float(r.left) / tw, float(r.right) / tw};
    const float v[2] = {float(r.top) / th, float(r.bottom) / th};

    Queued q;
    q.texture = std::move(texture);
    float depth = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const Vector3 t = platform::math::vec3TransformCoord(local[i], transform_);
        // Bit 0 of i picks left or right and bit 1 top or bottom, so i = 2 takes u[0] and v[1],
        // the bottom-left corner.
        q.corners[i] = {t.x, t.y, t.z, 1.0f, argb, u[i & 1], v[i >> 1]};
        depth += t.z;
    }
    q.depth = depth * 0.25f;
    if (flags_ & SPRITE_BILLBOARD) {
        // Turn the corners about the sprite's middle by the inverse view
        // rotation, so the sprite faces the camera.
        Matrix inverse;
        // The view is read at draw time, so it must be set before draw. If it cannot be inverted,
        // the corners stay as they are.
        if (platform::math::matrixInverse(device_.getTransform(TS_VIEW), inverse)) {
            // Corners 0 and 3 are diagonal, so their midpoint is the centre of the quad.
            const Vector3 middle{(q.corners[0].x + q.corners[3].x) * 0.5f, (q.corners[0].y + q.corners[3].y) * 0.5f,
                                 q.depth};
            for (Vertex& corner : q.corners) {
                const Vector3 offset{corner.x - middle.x, corner.y - middle.y, corner.z - middle.z};
                // The offset is turned as a direction, so the camera's position in the matrix does
                // not move the sprite.
                const Vector3 turned = platform::math::vec3TransformNormal(offset, inverse);
                corner.x = middle.x + turned.x;
                corner.y = middle.y + turned.y;
                corner.z = middle.z + turned.z;
            }
        }
    }
    if (flags_ & (SPRITE_OBJECTSPACE | SPRITE_BILLBOARD)) {
        // Depth as the camera sees it, for the depth sorts.
        const Matrix view = device_.getTransform(TS_VIEW);
        const Vector3 middle{(q.corners[0].x + q.corners[3].x) * 0.5f, (q.corners[0].y + q.corners[3].y) * 0.5f,
                             q.depth};
        // Replaces the average corner z from above, which screen sprites keep as their sort key.
        q.depth = platform::math::vec3TransformCoord(middle, view).z;
    }
    queue_.push_back(std::move(q));
    return RESULT_OK;
}

// Draws and empties the queue; it may be called several times between begin and end. The device
// settings saved further down are put back here because begin may have been told not to save
// state.
Result Sprite::flush() {
    if (!inBegin_) return RESULT_INVALID_CALL;
    if (queue_.empty()) return RESULT_OK;

    // Stable sorts: equal keys keep the order they were drawn in.
    if (flags_ & SPRITE_SORT_TEXTURE) {
        // Textures rank by first appearance, which is reproducible (addresses are not).
        std::map<const Texture*, size_t> rank;
        // emplace ignores a texture already in the map, and the size passed is the one before
        // insertion. Textures A, B, A get ranks 0 and 1 and sort to A, A, B.
        for (const Queued& q : queue_) rank.emplace(q.texture.get(), rank.size());
        std::stable_sort(queue_.begin(), queue_.end(), [&rank](const Queued& a, const Queued& b) {
            return rank.at(a.texture.get()) < rank.at(b.texture.get());
        });
    }
    // Runs after the texture sort, so depth is the main key and texture order only settles ties.
    // With both depth flags set, back to front wins.
    if (flags_ & SPRITE_SORT_DEPTH_BACKTOFRONT) {
        std::stable_sort(queue_.begin(), queue_.end(),
                         [](const Queued& a, const Queued& b) { return a.depth > b.depth; });
    } else if (flags_ & SPRITE_SORT_DEPTH_FRONTTOBACK) {
        std::stable_sort(queue_.begin(), queue_.end(),
                         [](const Queued& a, const Queued& b) { return a.depth < b.depth; });
    }

    // Quads in pixels that lie wholly outside the scissor in force (a frame
    // that redraws only the changed part of the back buffer) would be thrown
    // away by it: they are left out, after the sorts, so the rest keep their
    // order. A pixel's margin covers any rounding of the edges.
    const bool objectSpace = (flags_ & (SPRITE_OBJECTSPACE | SPRITE_BILLBOARD)) != 0;
    if (Rect clip; !objectSpace && device_.effectiveScissor(clip)) {
        const float left = float(clip.left) - 1.0f, top = float(clip.top) - 1.0f;
        const float right = float(clip.right) + 1.0f, bottom = float(clip.bottom) + 1.0f;
        // A quad goes only when all four corners lie beyond the same edge. With clip.left at 10,
        // left is 9, and a quad whose corners all have x <= 9 is dropped.
        std::erase_if(queue_, [&](const Queued& q) {
            const auto& c = q.corners;
            return (c[0].x <= left && c[1].x <= left && c[2].x <= left && c[3].x <= left) ||
                   (c[0].x >= right && c[1].x >= right && c[2].x >= right && c[3].x >= right) ||
                   (c[0].y <= top && c[1].y <= top && c[2].y <= top && c[3].y <= top) ||
                   (c[0].y >= bottom && c[1].y >= bottom && c[2].y >= bottom && c[3].y >= bottom);
        });
        // Returning here is fine because no device setting has been touched yet.
        if (queue_.empty()) return RESULT_OK;
    }

    Result result = RESULT_OK;
    // The buffers are made on first use, and again after onLostDevice has released them.
    if (!ring_) result = createRing();
    if (failed(result)) {
        // The sprites are dropped on failure, so they do not turn up in a later flush.
        queue_.clear();
        return result;
    }
    const uint32_t previousProgram = device_.getProgram();
    const Matrix previousWorld = device_.getTransform(TS_WORLD);
    const std::shared_ptr<Texture> previousTexture = device_.getTexture(0);
    const std::shared_ptr<IndexBuffer> previousIndices = device_.getIndices();
    device_.setProgram(0);
    // The corners already include transform_, so a world matrix left in place would move them a
    // second time.
    if (objectSpace) device_.setTransform(TS_WORLD, Matrix());
    device_.setFvf((objectSpace ? FVF_XYZW : FVF_XYZRHW) | FVF_DIFFUSE | fvfTex(1));
    device_.setStreamSource(0, ring_, 0, sizeof(Vertex));
    device_.setIndices(ringIndices_);

    // All quads go up in one write per ring's worth; texture changes only
    // split the draws.
    for (size_t first = 0; first < queue_.size();) {
        const uint32_t chunk = uint32_t(std::min<size_t>(queue_.size() - first, RING_QUADS));
        uint32_t lockFlags = LOCK_NOOVERWRITE;
        // Quads are appended behind those that earlier draws may still be reading, which is what
        // LOCK_NOOVERWRITE promises. When the chunk does not fit in the rest, writing restarts at
        // 0 with LOCK_DISCARD, which lets the driver supply fresh storage. In a ring of 100 with
        // 90 used, a chunk of 20 would restart.
        if (ringUsed_ + chunk > RING_QUADS) {
            ringUsed_ = 0;
            lockFlags = LOCK_DISCARD;
        }
        void* bits = nullptr;
        Result r = ring_->lock(ringUsed_ * QUAD_BYTES, chunk * QUAD_BYTES, bits, lockFlags);
        if (failed(r)) {
            result = r;
            // Leaves the loop without returning, so the queue is still cleared and the device
            // settings restored below.
            break;
        }
        auto* out = static_cast<Vertex*>(bits);
        for (uint32_t k = 0; k < chunk; ++k) std::memcpy(out + 4 * k, queue_[first + k].corners, QUAD_BYTES);
        ring_->unlock();
        // Finds the run [i, j) of neighbours that share a texture and draws it with one call.
        for (uint32_t i = 0; i < chunk;) {
            const Queued& run = queue_[first + i];
            uint32_t j = i + 1;
            while (j < chunk && queue_[first + j].texture == run.texture) ++j;
            device_.setTexture(0, run.texture);
            // Quad n of the ring owns vertices from 4n and indices from 6n. With ringUsed_ = 10, i
            // = 2 and j = 5, the call covers 12 vertices from 48 and 6 triangles from index 72.
            r = device_.drawIndexedPrimitive(PT_TRIANGLELIST, 0, (ringUsed_ + i) * 4, (j - i) * 4, (ringUsed_ + i) * 6,
                                             (j - i) * 2);
            // A failed draw does not stop the others; the last failure is the one returned.
            if (failed(r)) result = r;
            i = j;
        }
        ringUsed_ += chunk;
        first += chunk;
    }
    queue_.clear();

    // Stream 0 is left unset, as after a draw from user memory.
    device_.setStreamSource(0, nullptr, 0, 0);
    device_.setIndices(previousIndices);
    device_.setTexture(0, previousTexture);
    if (objectSpace) device_.setTransform(TS_WORLD, previousWorld);
    device_.setProgram(previousProgram);
    return result;
}

// Creates the vertex ring and an index buffer that is filled once, since each quad uses the same
// pattern. The members are set only at the end, so a failure leaves ring_ null and the next flush
// with sprites to draw tries again.
Result Sprite::createRing() {
    std::shared_ptr<VertexBuffer> vertices;
    std::shared_ptr<IndexBuffer> indices;
    Result r =
        device_.createVertexBuffer(RING_QUADS * QUAD_BYTES, USAGE_DYNAMIC | USAGE_WRITEONLY, 0, POOL_DEFAULT, vertices);
    if (failed(r)) return r;
    r = device_.createIndexBuffer(RING_QUADS * 6 * sizeof(uint16_t), USAGE_WRITEONLY, FMT_INDEX16, POOL_DEFAULT,
                                  indices);
    if (failed(r)) return r;
    void* bits = nullptr;
    r = indices->lock(0, 0, bits, 0);
    if (failed(r)) return r;
    auto* out = static_cast<uint16_t*>(bits);
    for (uint32_t q = 0; q < RING_QUADS; ++q) {
        // Corners top-left, top-right, bottom-left, bottom-right.
        const uint16_t v = uint16_t(q * 4);
        // Two triangles with the same winding that share the diagonal; quad 2 gives 8, 9, 10 and
        // 9, 11, 10.
        const uint16_t six[6] = {
            v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 3), uint16_t(v + 2)};
        std::memcpy(out + q * 6, six, sizeof six);
    }
    indices->unlock();
    ring_ = std::move(vertices);
    ringIndices_ = std::move(indices);
    ringUsed_ = 0;
    return RESULT_OK;
}

Result Sprite::end() {
    if (!inBegin_) return RESULT_INVALID_CALL;
    // The queue must be drawn while the sprite states are still set and inBegin_ is true. Its
    // result is kept until the end, so the state is restored even after a failure.
    Result r = flush();
    if (!(flags_ & SPRITE_DONOTSAVESTATE)) {
        device_.applyStateBlock(saved_);
        // The saved block holds references to buffers and textures.
        saved_ = StateBlock();
    }
    inBegin_ = false;
    return r;
}

Result Sprite::onLostDevice() {
    // Default-pool buffers go with a lost device; the next flush makes them again.
    ring_.reset();
    // ringUsed_ can stay as it is, because createRing sets it to 0. Queued sprites are kept.
    ringIndices_.reset();
    return RESULT_OK;
}

// Nothing to rebuild here, since flush creates the buffers when it finds none.
Result Sprite::onResetDevice() { return RESULT_OK; }

}  // namespace platform::gfx
