#pragma once
// The engine's sprite batcher. A batch collects screen-space quads (2D list)
// and world-space quads (3D list) in memory; End sorts them when the flags
// ask for it and packs them into one dynamic vertex buffer used as a ring of
// 16,384 quads. Quads with different textures share one draw as long as the
// group's distinct textures fit the effect's texture slots (each vertex
// carries its slot). Drawing goes through an effect with the techniques
// "Render2D", "Render2DAlpha", "Render3D", "Render3DAlpha" and
// "Render3DAlphaTest" (see data/fx/sprite.fx); a group of one or two
// textures uses the technique's "OneSlot" or "TwoSlots" form when it exists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/sprites/base_sprite.h"
#include "platform/gfx/state_block.h"
#include "platform/math/matrix.h"

namespace platform::gfx {
class Device;
class VertexBuffer;
class IndexBuffer;
}  // namespace platform::gfx

namespace Orvo {

class D3DInterface;

// One vertex of a batch quad, 48 bytes.
struct SpriteVertex {
    float x = 0, y = 0, z = 0, w = 1.0f;  // 2D: pixels; 3D: world
    uint32_t color = 0xFFFFFFFFu;         // 0xAARRGGBB
    float u = 0, v = 0;
    float slot = 0;                        // texture slot, written when packed
    float cx = 0, cy = 0, cz = 0, cw = 0;  // 3D: centre of the quad
};
static_assert(sizeof(SpriteVertex) == 48);

// One queued quad: corners top-left, top-right, bottom-left, bottom-right of
// the source image. The batch holds the texture until it is drawn (one
// reference per texture in a row, not one per quad): `held` is its place in
// the batch's list of held textures.
struct SpriteQuad {
    SpriteVertex vertices[4];
    platform::gfx::Texture* texture = nullptr;
    uint32_t held = 0;
    uint8_t slot = 0;
    float sortKey = 0.0f;
};

class Sprite : public BaseSprite {
public:
    // Quads the vertex ring holds: a frame of the menus or a table draws far
    // fewer (under a dozen, counted at the main menu and on a dealt table),
    // and a longer batch wraps. Each quad takes QUAD_BYTES of the driver's
    // storage, so the ring is kept at 192 KB instead of the 3.1 MB the
    // 16-bit indices would allow.
    static constexpr uint32_t RING_QUADS = 1024;
    static constexpr uint32_t VERTEX_STRIDE = 48;
    static constexpr uint32_t QUAD_BYTES = 4 * VERTEX_STRIDE;
    static constexpr uint32_t MAX_TEXTURE_SLOTS = 8;
    static constexpr uint32_t DEFAULT_TEXTURE_SLOTS = 4;

    explicit Sprite(D3DInterface* d3d);
    ~Sprite() override;

    // Connects to device loss and creates the device objects (at once when
    // the device exists, else when it is created).
    bool init() override;
    // One level only: fails while a batch is open, without buffers, or
    // without an effect (none passed and no default).
    bool Begin(uint32_t flags, Effect* effect = nullptr) override;
    // Draws the batch and restores the device state. Always false.
    bool End() override;
    void resumeBatch() override {}
    void suspendBatch() override {}
    bool isInBegin() const override { return beginCount_ != 0; }
    void onLostDevice() override;
    void onResetDevice() override;

    bool drawTexture2D(Texture2D* texture, const platform::gfx::Rect* source, const platform::math::Vector2* scaling,
                       const platform::math::Vector2* rotationCenter, float rotation,
                       const platform::math::Vector2* translation, const uint32_t* color) override;
    // Queues one screen-space quad; false outside a batch, without texture or
    // source, or (SPRITE_CULLING) entirely outside the render target.
    bool DrawSprite2D(const DeviceTexturePtr& texture, const platform::gfx::Rect* source,
                      const platform::math::Vector2* scaling, const platform::math::Vector2* rotationCenter,
                      float rotation, const platform::math::Vector2* translation, const uint32_t* color) override;
    // Queues a world-space quad: the unit square scaled and turned about the
    // centre, then moved. Queues also outside a batch (the next Begin drops it).
    bool drawTransformed(const DeviceTexturePtr& texture, const platform::gfx::Rect* source,
                         const platform::math::Vector3* scaling, const platform::math::Quaternion* rotation,
                         const platform::math::Vector3* translation, const platform::math::Vector3* center,
                         const uint32_t* color) override;

    // The effect used when Begin gets none; holds one reference.
    void setEffect(Effect* effect);
    Effect* getEffect() const { return defaultEffect_; }

    // State for tools and tests.
    uint32_t getBatchFlags() const { return batchFlags_; }
    uint32_t getWritePosition() const { return writePosition_; }
    int32_t getTextureSlotCount() const { return textureSlotCount_; }
    const std::vector<SpriteQuad>& get2DList() const { return list2D_; }
    const std::vector<SpriteQuad>& get3DList() const { return list3D_; }
    bool hasDeviceObjects() const { return vertexBuffer_ && indexBuffer_; }
    // Indexed draws made since construction (one per group and pass).
    uint32_t getDrawCount() const { return drawCount_; }

private:
    platform::gfx::Device* device() const;
    void releaseDeviceObjects();
    void setRenderStates();
    // Draws the lists; under SPRITE_IMMEDIATE only the 2D list, so world-space
    // quads are drawn once, at End.
    void flush(bool only2D);
    // Sorts a list by a key, keeping the order of equal keys.
    void sortByTexture(std::vector<SpriteQuad>& list) const;
    // Draws with the effect's technique `technique`; a group of one or two
    // textures takes its "OneSlot" or "TwoSlots" form when the effect has it.
    void drawQuadList(std::vector<SpriteQuad>& list, const std::string& technique);
    // Keeps `texture` alive until the batch is drawn; returns its place in held_.
    uint32_t hold(const DeviceTexturePtr& texture);
    // Drops the queued quads and the textures they hold.
    void clearLists();

    int32_t beginCount_ = 0;
    Effect* batchEffect_ = nullptr;
    Effect* defaultEffect_ = nullptr;
    std::shared_ptr<platform::gfx::VertexBuffer> vertexBuffer_;
    std::shared_ptr<platform::gfx::IndexBuffer> indexBuffer_;
    uint32_t batchFlags_ = 0;
    std::vector<SpriteQuad> list2D_;
    std::vector<SpriteQuad> list3D_;
    std::vector<DeviceTexturePtr> held_;
    uint32_t writePosition_ = 0;
    platform::math::Vector3 unitCorners_[4];
    platform::math::Vector3 transformed_[4];
    int32_t textureSlotCount_ = DEFAULT_TEXTURE_SLOTS;
    std::unique_ptr<platform::gfx::StateBlock> stateBlock_;
    D3DInterface* d3d_ = nullptr;
    uint32_t drawCount_ = 0;
    bool waitingForDevice_ = false;
};

}  // namespace Orvo
