/*
 * Collects textured quads between Begin and End and draws them in groups through an effect. The
 * draw calls compute finished vertices on the CPU and append them to a 2D or a 3D list, while
 * held_ keeps the textures the quads refer to. End flushes the 3D list before the 2D list; each is
 * cut into groups that share a few texture slots and copied into a vertex buffer used as a ring.
 * The buffers exist only while the device does: init connects to the device's events, reset builds
 * them, loss drops them, and Begin refuses to start without them.
 */
#include "engine/resources/sprites/sprite.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "engine/resources/effects/effect.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/buffers.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/vertex_layout.h"

namespace Orvo {

namespace gfx = platform::gfx;
using platform::gfx::Rect;
using platform::math::Matrix;
using platform::math::Vector2;
using platform::math::Vector3;

namespace {

// The three texture coordinate sets hold two floats (the default size), one float and four floats.
// Both formats start with a four-float position, so the 2D and 3D quads share one vertex
// structure, one stride and one buffer. XYZRHW marks positions already in screen space.
constexpr uint32_t FVF_2D =
    gfx::FVF_XYZRHW | gfx::FVF_DIFFUSE | gfx::fvfTex(3) | gfx::fvfTexCoordSize(1, 1) | gfx::fvfTexCoordSize(2, 4);
constexpr uint32_t FVF_3D =
    gfx::FVF_XYZW | gfx::FVF_DIFFUSE | gfx::fvfTex(3) | gfx::fvfTexCoordSize(1, 1) | gfx::fvfTexCoordSize(2, 4);

// Render-state codes the device stores without meaning on GL; kept so a
// captured state block looks as the engine expects.
constexpr uint32_t RS_WRAP0 = 128;
constexpr uint32_t RS_DIFFUSEMATERIALSOURCE = 145;
constexpr uint32_t RS_VERTEXBLEND = 151;
constexpr uint32_t RS_INDEXEDVERTEXBLENDENABLE = 167;
constexpr uint32_t RS_ENABLEADAPTIVETESSELLATION = 184;
constexpr uint32_t RS_RANGEFOGENABLE = 48;
constexpr uint32_t SHADE_GOURAUD = 2;
constexpr uint32_t MCS_COLOR1 = 1;

// A profiling event closed on every path out of a scope; nothing at all
// (not even the name's conversion) unless the device wants markers.
class ProfileEvent {
public:
    // The decision is taken once and kept in device_, so the destructor closes an event exactly
    // when the constructor opened one, even if markers are switched in between.
    ProfileEvent(gfx::Device* device, const wchar_t* name)
        : device_(device && device->markersEnabled() ? device : nullptr) {
        if (device_) device_->beginEvent(0xFFFFFFFFu, name);
    }
    ~ProfileEvent() {
        if (device_) device_->endEvent();
    }
    ProfileEvent(const ProfileEvent&) = delete;
    ProfileEvent& operator=(const ProfileEvent&) = delete;

private:
    gfx::Device* device_;
};

}  // namespace

// Bit 0 of a corner's index selects x and bit 1 selects y. The draw methods pick texture
// coordinates by the same bits, so this order must not change alone.
Sprite::Sprite(D3DInterface* d3d) : d3d_(d3d) {
    unitCorners_[0] = {0.0f, 0.0f, 0.0f};
    unitCorners_[1] = {1.0f, 0.0f, 0.0f};
    unitCorners_[2] = {0.0f, 1.0f, 0.0f};
    unitCorners_[3] = {1.0f, 1.0f, 0.0f};
}

Sprite::~Sprite() {
    releaseDeviceObjects();
    if (defaultEffect_) defaultEffect_->release();
}

gfx::Device* Sprite::device() const { return d3d_ ? d3d_->getDevice() : nullptr; }

bool Sprite::init() {
    stateBlock_.reset();
    if (gfx::Device* d = device()) stateBlock_ = std::make_unique<gfx::StateBlock>(d->createStateBlock(gfx::SBT_ALL));
    vertexBuffer_.reset();
    beginCount_ = 0;
    if (!d3d_) return true;
    // Disconnecting first lets init run again without the handlers being connected twice.
    d3d_->onDeviceLost.disconnect(this);
    d3d_->onDeviceReset.disconnect(this);
    d3d_->onDeviceCreated.disconnect(this);
    d3d_->onDeviceLost.connect(this, &Sprite::onLostDevice);
    d3d_->onDeviceReset.connect(this, &Sprite::onResetDevice);
    // With a device already present the buffers are built at once; otherwise the creation event
    // builds them through the same handler. The result is true in both cases, so it does not tell
    // whether drawing is possible yet.
    if (d3d_->isDeviceCreated() && device()) {
        onResetDevice();
    } else {
        d3d_->onDeviceCreated.connect(this, &Sprite::onResetDevice);
    }
    return true;
}

void Sprite::releaseDeviceObjects() {
    vertexBuffer_.reset();
    indexBuffer_.reset();
    stateBlock_.reset();
}

// Objects in the default pool must be gone before a device can be reset. Until the reset handler
// has rebuilt them, Begin returns false and flush draws nothing.
void Sprite::onLostDevice() { releaseDeviceObjects(); }

// Serves device creation as well as reset. A failed buffer creation leaves that pointer null,
// which is what Begin checks.
void Sprite::onResetDevice() {
    gfx::Device* d = device();
    if (!d) return;
    stateBlock_ = std::make_unique<gfx::StateBlock>(d->createStateBlock(gfx::SBT_ALL));
    // The new vertex buffer is empty, so the ring starts again at its first quad.
    writePosition_ = 0;
    vertexBuffer_.reset();
    indexBuffer_.reset();
    if (gfx::failed(d->createVertexBuffer(RING_QUADS * QUAD_BYTES, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY, 0,
                                          gfx::POOL_DEFAULT, vertexBuffer_))) {
        vertexBuffer_.reset();
        return;
    }
    if (gfx::failed(d->createIndexBuffer(RING_QUADS * 6 * sizeof(uint16_t), gfx::USAGE_WRITEONLY, gfx::FMT_INDEX16,
                                         gfx::POOL_DEFAULT, indexBuffer_))) {
        indexBuffer_.reset();
        return;
    }
    void* bits = nullptr;
    if (gfx::failed(indexBuffer_->lock(0, 0, bits, 0))) return;
    auto* indices = static_cast<uint16_t*>(bits);
    // The indices never change after this, so a group is drawn just by choosing where to start.
    // Each quad is two triangles over corners 0, 1, 2 and 1, 3, 2; quad 2 gets 8, 9, 10 and 9, 11,
    // 10.
    for (uint32_t q = 0; q < RING_QUADS; ++q) {
        const uint16_t v = uint16_t(q * 4);
        uint16_t* six = indices + q * 6;
        six[0] = v;
        six[1] = uint16_t(v + 1);
        six[2] = uint16_t(v + 2);
        six[3] = uint16_t(v + 1);
        six[4] = uint16_t(v + 3);
        six[5] = uint16_t(v + 2);
    }
    indexBuffer_->unlock();
}

void Sprite::setEffect(Effect* effect) {
    // Reference the new one first: it may be the one held now.
    if (effect) effect->addRef();
    // Null is accepted and leaves no default effect; Begin then needs one passed in.
    if (defaultEffect_) defaultEffect_->release();
    defaultEffect_ = effect;
}

// Batches do not nest: a Begin inside an open batch returns false and leaves that batch as it was.
bool Sprite::Begin(uint32_t flags, Effect* effect) {
    gfx::Device* d = device();
    ProfileEvent event(d, L"Sprite::Begin()");
    // Without the index buffer nothing could be drawn either.
    if (beginCount_ != 0 || !vertexBuffer_ || !indexBuffer_ || !d) return false;
    // An effect passed in serves this batch only and does not replace the default.
    Effect* chosen = effect ? effect : defaultEffect_;
    // An effect that failed to compile has nothing to draw with.
    if (!chosen || !chosen->getD3DXEffect()) return false;
    beginCount_ = 1;
    batchEffect_ = chosen;
    batchFlags_ = flags;
    textureSlotCount_ = DEFAULT_TEXTURE_SLOTS;
    clearLists();
    // The capture has to come before setRenderStates, or it would record the batch's own states
    // instead of the caller's.
    if (!(flags & D3DXSPRITE_DONOTSAVESTATE) && stateBlock_) d->captureStateBlock(*stateBlock_);
    if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) setRenderStates();
    return true;
}

// Sets up ordinary alpha blending with fog, lighting and stencil off. Culling is off because a
// negative scale mirrors a quad and reverses its winding. The alpha function and reference are
// set, but the alpha test itself is not switched here.
void Sprite::setRenderStates() {
    gfx::Device* d = device();
    auto set = [d](uint32_t state, uint32_t value) { d->setRenderState(gfx::RenderState(state), value); };
    set(gfx::RS_ALPHABLENDENABLE, 1);
    set(gfx::RS_ALPHAFUNC, gfx::CMP_GREATER);
    set(gfx::RS_ALPHAREF, 0);
    set(gfx::RS_BLENDOP, gfx::BLENDOP_ADD);
    set(gfx::RS_CLIPPING, 1);
    set(gfx::RS_CLIPPLANEENABLE, 0);
    set(gfx::RS_COLORWRITEENABLE, 15);
    set(gfx::RS_CULLMODE, gfx::CULL_NONE);
    set(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    set(RS_DIFFUSEMATERIALSOURCE, MCS_COLOR1);
    set(RS_ENABLEADAPTIVETESSELLATION, 0);
    set(gfx::RS_FILLMODE, gfx::FILL_SOLID);
    set(gfx::RS_FOGENABLE, 0);
    set(RS_INDEXEDVERTEXBLENDENABLE, 0);
    set(gfx::RS_LIGHTING, 0);
    set(RS_RANGEFOGENABLE, 0);
    set(gfx::RS_SEPARATEALPHABLENDENABLE, 0);
    set(gfx::RS_SHADEMODE, SHADE_GOURAUD);
    set(gfx::RS_SPECULARENABLE, 0);
    set(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    set(gfx::RS_SRGBWRITEENABLE, 0);
    set(gfx::RS_STENCILENABLE, 0);
    set(RS_VERTEXBLEND, 0);
    set(RS_WRAP0, 0);
}

bool Sprite::End() {
    ProfileEvent event(device(), L"Sprite::End()");
    if (beginCount_ == 0) return false;
    beginCount_ = 0;
    // Drawing comes before the state block is applied, since the quads rely on the states in force
    // during the batch.
    flush(false);
    if (stateBlock_ && device()) device()->applyStateBlock(*stateBlock_);
    // Let the textures go once drawn.
    clearLists();
    return false;
}

// The three go together: quads store indices into held_, so emptying it while quads remain would
// leave those indices pointing at nothing.
void Sprite::clearLists() {
    list2D_.clear();
    list3D_.clear();
    held_.clear();
}

// Returns the texture's index in held_, adding it if needed. For A, B, A the third call returns 0
// and the list stays at two. A texture last held further back is stored again, which does no harm
// because grouping compares texture addresses, not these indices.
uint32_t Sprite::hold(const DeviceTexturePtr& texture) {
    // Runs of one texture, and a few textures taking turns (cards, glyph
    // pages), find it among the last ones held.
    const size_t n = held_.size(), back = std::min<size_t>(n, MAX_TEXTURE_SLOTS);
    for (size_t k = 1; k <= back; ++k)
        if (held_[n - k] == texture) return uint32_t(n - k);
    held_.push_back(texture);
    return uint32_t(n);
}

bool Sprite::drawTexture2D(Texture2D* texture, const Rect* source, const Vector2* scaling,
                           const Vector2* rotationCenter, float rotation, const Vector2* translation,
                           const uint32_t* color) {
    DeviceTexturePtr deviceTexture;
    Rect rect;
    if (!resolve(texture, source, deviceTexture, rect)) return false;
    return DrawSprite2D(deviceTexture, &rect, scaling, rotationCenter, rotation, translation, color);
}

// The quad's size before scaling is the source rectangle's size in texels: a source 32 wide,
// scaled by 2 in x, covers 64 pixels.
bool Sprite::DrawSprite2D(const DeviceTexturePtr& texture, const Rect* source, const Vector2* scaling,
                          const Vector2* rotationCenter, float rotation, const Vector2* translation,
                          const uint32_t* color) {
    if (!texture || !source || beginCount_ == 0) return false;
    gfx::Device* d = device();
    const platform::math::Affine2D m =
        platform::math::affineTransformation2D(scaling, rotationCenter, rotation, translation);
    const float w = float(source->right - source->left), h = float(source->bottom - source->top);
    // The order is top left, top right, bottom left, bottom right. My2DQuad instead expects
    // corners in order around the shape, so the two cannot be exchanged directly.
    const Vector2 corners[4] = {m.apply(0.0f, 0.0f), m.apply(w, 0.0f), m.apply(0.0f, h), m.apply(w, h)};

    if ((batchFlags_ & SPRITE_CULLING) && d) {
        if (std::shared_ptr<gfx::Surface> target = d->getRenderTarget(0)) {
            // The box is taken from the transformed corners, so rotation is accounted for. On a
            // target 800 wide, a sprite from 810 to 850 is dropped with a false result, while one
            // starting at exactly 800 still counts as touching. Without a render target nothing is
            // culled.
            FRect box(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
            for (const Vector2& c : corners) {
                box.x_min = std::min(box.x_min, c.x);
                box.x_max = std::max(box.x_max, c.x);
                box.y_min = std::min(box.y_min, c.y);
                box.y_max = std::max(box.y_max, c.y);
            }
            if (!box.intersects(FRect(0.0f, 0.0f, float(target->width()), float(target->height())))) {
                if (d->markersEnabled()) d->setMarker(0xFFFFFFFFu, L"OUTSIDE_RENDERTARGET");
                return false;
            }
        }
    }

    const float tw = float(texture->width()), th = float(texture->height());
    // Guards the divisions below, which turn texels into 0 to 1 coordinates.
    if (tw <= 0.0f || th <= 0.0f) return false;
    const float u[2] = {float(source->left) / tw, float(source->right) / tw};
    const float v[2] = {float(source->top) / th, float(source->bottom) / th};
    const uint32_t argb = colorOf(color);
    SpriteQuad& quad = list2D_.emplace_back();
    for (int i = 0; i < 4; ++i) {
        SpriteVertex& vertex = quad.vertices[i];
        vertex.x = corners[i].x;
        vertex.y = corners[i].y;
        vertex.color = argb;
        // Corner 2 takes u[0] and v[1], the left and bottom edges of the source.
        vertex.u = u[i & 1];
        vertex.v = v[i >> 1];
    }
    quad.texture = texture.get();
    quad.held = hold(texture);
    // Immediate mode applies to 2D quads only. Waiting 3D quads stay listed until End, and held_
    // is kept as long as they index into it.
    if (batchFlags_ & SPRITE_IMMEDIATE) {
        flush(true);
        list2D_.clear();
        if (list3D_.empty()) held_.clear();
    }
    return true;
}

// The source rectangle selects texture coordinates only. The shape starts as a unit square, so its
// size in the world comes entirely from scaling.
bool Sprite::drawTransformed(const DeviceTexturePtr& texture, const Rect* source, const Vector3* scaling,
                             const platform::math::Quaternion* rotation, const Vector3* translation,
                             const Vector3* center, const uint32_t* color) {
    if (!texture || !source) return false;
    const float tw = float(texture->width()), th = float(texture->height());
    if (tw <= 0.0f || th <= 0.0f) return false;
    // The same center is passed for scaling and for rotation, so both act about one point.
    const Matrix m = platform::math::matrixTransformation(center, nullptr, scaling, center, rotation, translation);
    Vector3 sum;
    for (int i = 0; i < 4; ++i) {
        transformed_[i] = platform::math::vec3TransformCoord(unitCorners_[i], m);
        sum += transformed_[i];
    }
    // The average of the corners is the quad's middle. It is stored in all four vertices, and
    // flush measures the depth-sort distance from it.
    const Vector3 middle = sum * 0.25f;
    const float u[2] = {float(source->left) / tw, float(source->right) / tw};
    const float v[2] = {float(source->top) / th, float(source->bottom) / th};
    const uint32_t argb = colorOf(color);
    SpriteQuad& quad = list3D_.emplace_back();
    for (int i = 0; i < 4; ++i) {
        SpriteVertex& vertex = quad.vertices[i];
        vertex.x = transformed_[i].x;
        vertex.y = transformed_[i].y;
        vertex.z = transformed_[i].z;
        vertex.w = 1.0f;
        vertex.color = argb;
        vertex.u = u[i & 1];
        vertex.v = v[i >> 1];
        vertex.cx = middle.x;
        vertex.cy = middle.y;
        vertex.cz = middle.z;
        vertex.cw = 0.0f;
    }
    quad.texture = texture.get();
    quad.held = hold(texture);
    return true;
}

void Sprite::sortByTexture(std::vector<SpriteQuad>& list) const {
    // Textures rank by first appearance, which is reproducible (addresses are
    // not); quads of one texture keep the order they were drawn in.
    std::map<const gfx::Texture*, size_t> rank;
    // emplace leaves an existing entry alone, so a texture keeps its first rank. A, B, A, C gives
    // ranks 0, 1, 2 and the order A, A, B, C; overlapping quads of different textures can
    // therefore change places.
    for (const SpriteQuad& q : list) rank.emplace(q.texture, rank.size());
    std::stable_sort(list.begin(), list.end(), [&rank](const SpriteQuad& a, const SpriteQuad& b) {
        return rank.at(a.texture) < rank.at(b.texture);
    });
}

// Draws the waiting quads but does not empty the lists; the callers do that. With only2D set, the
// 3D quads are left for a later flush.
void Sprite::flush(bool only2D) {
    gfx::Device* d = device();
    if (!d || !vertexBuffer_ || !indexBuffer_ || !batchEffect_) return;
    if (list2D_.empty() && (only2D || list3D_.empty())) return;
    gfx::Effect* e = batchEffect_->getD3DXEffect();
    if (!e) return;
    d->setStreamSource(0, vertexBuffer_, 0, VERTEX_STRIDE);
    d->setIndices(indexBuffer_);

    if (!only2D && !list3D_.empty()) {
        d->setFvf(FVF_3D);
        // SPRITE_ALPHATEST matters only together with D3DXSPRITE_ALPHABLEND; without blending the
        // plain technique is used.
        const char* technique = !(batchFlags_ & D3DXSPRITE_ALPHABLEND) ? "Render3D"
                                : (batchFlags_ & SPRITE_ALPHATEST)     ? "Render3DAlphaTest"
                                                                       : "Render3DAlpha";
        e->setTechnique(e->getTechniqueByName(technique));
        const Matrix view = d->getTransform(gfx::TS_VIEW);
        Matrix inverse;
        const bool invertible = platform::math::matrixInverse(view, inverse);
        Matrix viewInverse;
        if ((batchFlags_ & D3DXSPRITE_BILLBOARD) && invertible) {
            viewInverse = inverse;
            // Clearing the translation row leaves only the camera's orientation, so the matrix
            // turns a quad without moving it.
            viewInverse.m[3][0] = viewInverse.m[3][1] = viewInverse.m[3][2] = 0.0f;
        }
        const bool backToFront = (batchFlags_ & D3DXSPRITE_SORT_DEPTH_BACKTOFRONT) != 0;
        // Back-to-front sorting is skipped for alpha-tested quads, which keep their draw order;
        // front-to-back sorting still applies to them. If both sort flags are set, back to front
        // wins.
        const bool sortDepth =
            (batchFlags_ & (D3DXSPRITE_SORT_DEPTH_BACKTOFRONT | D3DXSPRITE_SORT_DEPTH_FRONTTOBACK)) &&
            !(backToFront && (batchFlags_ & SPRITE_ALPHATEST));
        if (sortDepth) {
            // The last row of the inverted view matrix is the camera's position in the world.
            const Vector3 camera = invertible ? Vector3(inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]) : Vector3();
            for (SpriteQuad& q : list3D_) {
                const SpriteVertex& c = q.vertices[0];
                const float dx = c.cx - camera.x, dy = c.cy - camera.y, dz = c.cz - camera.z;
                // Squared distance sorts the same as distance and saves the root. From a camera at
                // the origin, middles at depths 3 and 5 give 9 and 25, and back to front draws 25
                // first. The sorts are stable, so equal distances keep their draw order.
                q.sortKey = dx * dx + dy * dy + dz * dz + c.cw * c.cw;
            }
            if (backToFront) {
                std::stable_sort(list3D_.begin(), list3D_.end(),
                                 [](const SpriteQuad& a, const SpriteQuad& b) { return a.sortKey > b.sortKey; });
            } else {
                std::stable_sort(list3D_.begin(), list3D_.end(),
                                 [](const SpriteQuad& a, const SpriteQuad& b) { return a.sortKey < b.sortKey; });
            }
        }
        e->setMatrix(e->getParameterByName("g_ViewInv"), viewInverse);
        e->setMatrix(e->getParameterByName("g_View"), view);
        e->setMatrix(e->getParameterByName("g_Projection"), d->getTransform(gfx::TS_PROJECTION));
        drawQuadList(list3D_, technique);
    }

    if (!list2D_.empty()) {
        d->setFvf(FVF_2D);
        if (batchFlags_ & D3DXSPRITE_SORT_TEXTURE) sortByTexture(list2D_);
        const char* technique = (batchFlags_ & D3DXSPRITE_ALPHABLEND) ? "Render2DAlpha" : "Render2D";
        e->setTechnique(e->getTechniqueByName(technique));
        // The annotation is read from Render2D even when Render2DAlpha draws. If it is absent the
        // current count stays; a value of 12 becomes 8, and 0 becomes 1.
        if (const gfx::TechniqueDesc* desc = e->getTechniqueDesc(e->getTechniqueByName("Render2D"))) {
            int32_t count = 0;
            // Only eight texture parameters exist: a larger count would make
            // groups whose textures cannot all be bound.
            if (desc->annotations.getInt("TEX_COUNT", count))
                textureSlotCount_ = std::clamp<int32_t>(count, 1, int32_t(MAX_TEXTURE_SLOTS));
        }
        drawQuadList(list2D_, technique);
    }
}

// Cuts the list into consecutive groups without reordering it. A group ends when the list ends,
// when the ring has no room for another quad, or when the next texture finds no free slot.
void Sprite::drawQuadList(std::vector<SpriteQuad>& list, const std::string& technique) {
    if (list.empty()) return;
    gfx::Device* d = device();
    gfx::Effect* e = batchEffect_->getD3DXEffect();
    const uint32_t slotCount = uint32_t(std::clamp<int32_t>(textureSlotCount_, 1, int32_t(MAX_TEXTURE_SLOTS)));
    gfx::ParameterHandle textureParameters[MAX_TEXTURE_SLOTS];
    for (uint32_t k = 0; k < MAX_TEXTURE_SLOTS; ++k)
        textureParameters[k] = e->getParameterByName("g_Textur" + std::to_string(k));

    // A pixel shader samples every slot it can choose from, so a group of
    // one or two textures is drawn with the technique's form for as many.
    const gfx::TechniqueHandle general = e->getTechniqueByName(technique);
    const gfx::TechniqueHandle oneSlot = e->getTechniqueByName(technique + "OneSlot");
    const gfx::TechniqueHandle twoSlots = e->getTechniqueByName(technique + "TwoSlots");
    // Falls back step by step: a single texture uses the two-slot form if there is no one-slot
    // form, then the general technique.
    auto techniqueFor = [&](size_t slotsUsed) {
        if (slotsUsed == 1 && oneSlot) return oneSlot;
        if (slotsUsed <= 2 && twoSlots) return twoSlots;
        return general;
    };
    // The effect is begun with the first group's form and begun again only
    // when a later group needs another.
    gfx::TechniqueHandle active = general;
    bool begun = false;
    uint32_t passes = 0;
    uint32_t lockMode = gfx::LOCK_NOOVERWRITE;
    // Each slot's texture, and where the batch holds it.
    std::vector<gfx::Texture*> slots;
    std::vector<uint32_t> slotHolders;
    size_t groupStart = 0;
    uint32_t length = 0;
    // Opens a group with one quad, whose texture always takes slot 0.
    auto startGroup = [&](size_t first) {
        slots.assign(1, list[first].texture);
        slotHolders.assign(1, list[first].held);
        list[first].slot = 0;
        groupStart = first;
        length = 1;
    };
    // Finishes a group: copies its quads into the ring, selects the technique, binds the textures,
    // draws, and moves the write position on.
    auto endGroup = [&]() {
        void* bits = nullptr;
        // Only this group's range is locked. LOCK_NOOVERWRITE promises not to touch data that
        // earlier draws may still be reading, which holds because the position only moves forward
        // until it wraps.
        if (gfx::succeeded(vertexBuffer_->lock(writePosition_ * QUAD_BYTES, length * QUAD_BYTES, bits, lockMode))) {
            auto* out = static_cast<SpriteVertex*>(bits);
            for (uint32_t q = 0; q < length; ++q) {
                const SpriteQuad& quad = list[groupStart + q];
                for (int i = 0; i < 4; ++i) {
                    out[q * 4 + i] = quad.vertices[i];
                    // The slot is written after the whole vertex is copied, because the copy would
                    // overwrite it.
                    out[q * 4 + i].slot = float(quad.slot);
                }
            }
            vertexBuffer_->unlock();
        }
        if (const gfx::TechniqueHandle wanted = techniqueFor(slots.size()); !begun || wanted != active) {
            if (begun) e->end();
            e->setTechnique(wanted);
            active = wanted;
            begun = gfx::succeeded(e->begin(passes, 0));
            // No passes means nothing is drawn for this group; begun stays false, so the next
            // group tries again.
            if (!begun) passes = 0;
        }
        for (uint32_t k = 0; k < slots.size() && k < MAX_TEXTURE_SLOTS; ++k)
            e->setTexture(textureParameters[k], held_[slotHolders[k]]);
        e->commitChanges();
        for (uint32_t p = 0; p < passes; ++p) {
            e->beginPass(p);
            // At write position 10 with 3 quads this uses 12 vertices from 40 on and 6 triangles
            // starting at index 60.
            d->drawIndexedPrimitive(gfx::PT_TRIANGLELIST, 0, writePosition_ * 4, length * 4, writePosition_ * 6,
                                    length * 2);
            ++drawCount_;
            e->endPass();
        }
        // Four quads are left unused after a group. In a ring of 100, position 90 with 8 quads
        // gives 102: the next group starts at 2 and discards the old contents. The remainder keeps
        // the position inside the ring, so at least one quad fits.
        const uint32_t next = writePosition_ + length + 4;
        writePosition_ = next % RING_QUADS;
        lockMode = next >= RING_QUADS ? gfx::LOCK_DISCARD : gfx::LOCK_NOOVERWRITE;
    };

    startGroup(0);
    // Each step decides whether quad n joins the group that ends with quad i. With two slots, A,
    // B, A, C puts the first three in one group with slots 0, 1, 0, and C starts the next.
    for (size_t i = 0; i < list.size(); ++i) {
        const size_t n = i + 1;
        bool ends = n >= list.size() || writePosition_ + length >= RING_QUADS;
        if (!ends) {
            gfx::Texture* texture = list[n].texture;
            auto found = std::find(slots.begin(), slots.end(), texture);
            if (found != slots.end()) {
                list[n].slot = uint8_t(found - slots.begin());
                ++length;
            } else if (slots.size() < slotCount) {
                list[n].slot = uint8_t(slots.size());
                slots.push_back(texture);
                slotHolders.push_back(list[n].held);
                ++length;
            } else {
                ends = true;
            }
        }
        if (ends) {
            endGroup();
            if (n < list.size()) startGroup(n);
        }
    }
    if (begun) e->end();
    // Leaves the technique the caller selected in place, whichever form the last group used.
    if (active != general) e->setTechnique(general);
}

}  // namespace Orvo
