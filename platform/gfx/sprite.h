#pragma once
// A sprite renderer in the manner of the D3DX sprite: begin with flags,
// queue textured rectangles under a transformation, end (or flush) to draw
// them through the device's built-in program.
//
// Screen space (the default): a sprite's rectangle is the source rectangle's
// size, placed at position - centre and transformed by the sprite
// transformation into render-target pixels. Corners on pixel edges map
// texels 1:1. With SPRITE_OBJECTSPACE the transformed rectangle is in world
// space and drawn with the device's view and projection.
//
// SPRITE_ALPHABLEND blends source alpha over the target (SRCALPHA /
// INVSRCALPHA) and discards pixels of alpha 0, which clip shapes rely on.
// Sorting (by texture, by depth) keeps the drawing order of equal keys.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/state_block.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform::gfx {

class Device;
class IndexBuffer;
class Texture;
class VertexBuffer;

enum SpriteBeginFlags : uint32_t {
    SPRITE_DONOTSAVESTATE = 0x001,           // end does not restore the device states
    SPRITE_DONOTMODIFY_RENDERSTATE = 0x002,  // begin leaves the render states alone
    SPRITE_OBJECTSPACE = 0x004,              // world space with the device's view and projection
    SPRITE_BILLBOARD = 0x008,                // object space, each sprite turned to face the camera
    SPRITE_ALPHABLEND = 0x010,
    SPRITE_SORT_TEXTURE = 0x020,
    SPRITE_SORT_DEPTH_FRONTTOBACK = 0x040,
    SPRITE_SORT_DEPTH_BACKTOFRONT = 0x080,
    SPRITE_DO_NOT_ADDREF_TEXTURE = 0x100,  // accepted; queued textures are always held until drawn
};

class Sprite {
public:
    static Result create(Device& device, std::unique_ptr<Sprite>& out);
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Fails while a batch is open.
    Result begin(uint32_t flags);
    // Draws what is queued; the batch stays open.
    Result flush();
    // Flushes, restores the device states (unless SPRITE_DONOTSAVESTATE) and
    // closes the batch. Fails without an open batch.
    Result end();
    bool isInBegin() const { return inBegin_; }
    uint32_t flags() const { return flags_; }

    // Applies to the sprites drawn after it.
    Result setTransform(const platform::math::Matrix& transform);
    const platform::math::Matrix& getTransform() const { return transform_; }

    // Queues the source rectangle (null: the whole top level) of `texture`,
    // its point `center` (null: the corner) placed at `position` (null: the
    // origin), in colour `argb`. Fails outside a batch or without a texture.
    Result draw(std::shared_ptr<Texture> texture, const Rect* source, const platform::math::Vector3* center,
                const platform::math::Vector3* position, uint32_t argb);

    // Drops the vertex ring (made again by the next flush).
    Result onLostDevice();
    Result onResetDevice();

    Device& device() const { return device_; }
    // Sprites queued and not yet drawn.
    size_t queuedCount() const { return queue_.size(); }

private:
    struct Vertex {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };
    struct Queued {
        std::shared_ptr<Texture> texture;
        Vertex corners[4];  // top-left, top-right, bottom-left, bottom-right
        float depth = 0.0f;
    };

    // Quads a flush writes into the streaming vertex ring before it starts
    // over (with a discard, which costs a fresh piece of the driver's
    // storage): a frame of the GUI puts up to about 450 in it on a dealt
    // table (counted), so a ring of 1024 (112 KB) starts over every few
    // frames there, not within one.
    static constexpr uint32_t RING_QUADS = 1024;
    static constexpr uint32_t QUAD_BYTES = 4 * sizeof(Vertex);

    explicit Sprite(Device& device);
    void setRenderStates();
    Result createRing();

    Device& device_;
    bool inBegin_ = false;
    uint32_t flags_ = 0;
    platform::math::Matrix transform_;
    std::vector<Queued> queue_;
    StateBlock saved_;
    // The vertex ring: each flush appends (no-overwrite) after what earlier
    // flushes wrote and discards only when it starts over.
    std::shared_ptr<VertexBuffer> ring_;
    std::shared_ptr<IndexBuffer> ringIndices_;
    uint32_t ringUsed_ = 0;
};

}  // namespace platform::gfx
