#pragma once
// The D3DX-style sprite renderer: every draw goes straight to the platform's
// sprite object. Begin and End nest by count; only the outermost pair
// reaches the sprite object, and a batch can be suspended (closed, its depth
// remembered) and resumed around foreign drawing.
#include <cstdint>
#include <memory>

#include "engine/resources/sprites/base_sprite.h"

namespace platform::gfx {
class Sprite;
}

namespace Orvo {

class D3DInterface;

class D3DXSprite : public BaseSprite {
public:
    // Keeps the interface; nothing is created before init.
    explicit D3DXSprite(D3DInterface* d3d);
    ~D3DXSprite() override;

    // Creates the sprite object on the device; connects to device loss.
    bool init() override;
    // Only the outermost Begin reaches the sprite object (with
    // D3DXSPRITE_DO_NOT_ADDREF_TEXTURE added); inner ones count.
    bool Begin(uint32_t flags, Effect* effect = nullptr) override;
    bool End() override;
    void resumeBatch() override;
    void suspendBatch() override;
    bool isInBegin() const override { return nesting_ != 0; }
    // Its quads lie in the back buffer's pixels unless drawn in object space.
    bool outsideFrameClip(const FRect& pixels) const override;
    void onLostDevice() override;
    void onResetDevice() override;

    bool drawTexture2D(Texture2D* texture, const platform::gfx::Rect* source, const platform::math::Vector2* scaling,
                       const platform::math::Vector2* rotationCenter, float rotation,
                       const platform::math::Vector2* translation, const uint32_t* color) override;
    bool DrawSprite2D(const DeviceTexturePtr& texture, const platform::gfx::Rect* source,
                      const platform::math::Vector2* scaling, const platform::math::Vector2* rotationCenter,
                      float rotation, const platform::math::Vector2* translation, const uint32_t* color) override;
    bool drawTransformed(const DeviceTexturePtr& texture, const platform::gfx::Rect* source,
                         const platform::math::Vector3* scaling, const platform::math::Quaternion* rotation,
                         const platform::math::Vector3* translation, const platform::math::Vector3* center,
                         const uint32_t* color) override;

    // The held sprite object (null until init); fonts draw through it.
    std::unique_ptr<platform::gfx::Sprite>* getD3DXSprite() { return &sprite_; }
    int32_t getNesting() const { return nesting_; }
    uint32_t getBeginFlags() const { return flags_; }

private:
    // The sprite object when it belongs to the interface's current device.
    platform::gfx::Sprite* usable();

    uint32_t flags_ = 0;
    std::unique_ptr<platform::gfx::Sprite> sprite_;
    int32_t nesting_ = 0;
    int32_t suspended_ = 0;
    D3DInterface* d3d_ = nullptr;
};

}  // namespace Orvo
