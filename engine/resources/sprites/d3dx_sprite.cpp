/*
 * Draws sprites through a platform::gfx::Sprite that belongs to one device. init creates it and
 * connects the device signals; after that, Begin and End count their nesting so that only the
 * outermost pair opens and closes the sprite's batch. Draws set a transform and then submit the
 * quad. The sprite is reached through usable(), which drops it once the device has changed; init
 * must then run again before anything draws.
 */
#include "engine/resources/sprites/d3dx_sprite.h"

#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/sprite.h"
#include "platform/math/matrix.h"

namespace Orvo {

using platform::gfx::Rect;

D3DXSprite::D3DXSprite(D3DInterface* d3d) : d3d_(d3d) {}

D3DXSprite::~D3DXSprite() = default;

bool D3DXSprite::init() {
    sprite_.reset();
    nesting_ = 0;
    if (!d3d_) return false;
    // Disconnecting first keeps a repeated init from connecting the handlers twice.
    d3d_->onDeviceLost.disconnect(this);
    d3d_->onDeviceReset.disconnect(this);
    d3d_->onDeviceLost.connect(this, &D3DXSprite::onLostDevice);
    d3d_->onDeviceReset.connect(this, &D3DXSprite::onResetDevice);
    platform::gfx::Device* device = d3d_->getDevice();
    if (!device) return false;
    return platform::gfx::succeeded(platform::gfx::Sprite::create(*device, sprite_));
}

platform::gfx::Sprite* D3DXSprite::usable() {
    // The device may have been released (or replaced) since init: a sprite
    // object of another device must not be touched.
    if (sprite_ && (!d3d_ || d3d_->getDevice() != &sprite_->device())) {
        sprite_.reset();  // its destructor does not touch the device
        // The open batch went with the sprite. suspendBatch reads this count without calling
        // usable(), so it must not keep the old depth.
        nesting_ = 0;
    }
    return sprite_.get();
}

bool D3DXSprite::Begin(uint32_t flags, Effect*) {
    if (!usable()) return false;
    if (nesting_ == 0) {
        // Nested calls only raise the count and their flags are ignored. flags_ keeps the caller's
        // value, without the bit added here, for resumeBatch.
        if (platform::gfx::failed(sprite_->begin(flags | D3DXSPRITE_DO_NOT_ADDREF_TEXTURE))) return false;
        flags_ = flags;
    }
    ++nesting_;
    return true;
}

bool D3DXSprite::outsideFrameClip(const FRect& pixels) const {
    // The sprite object leaves out a quad lying a pixel or more beyond the
    // clip; a box beyond it holds only such quads.
    if (!sprite_ || nesting_ == 0 || !d3d_ || d3d_->getDevice() != &sprite_->device()) return false;
    if (sprite_->flags() & (platform::gfx::SPRITE_OBJECTSPACE | platform::gfx::SPRITE_BILLBOARD)) return false;
    platform::gfx::Rect clip;
    if (!sprite_->device().frameClipInForce(clip)) return false;
    // With clip.left at 100, a box ending at x = 99 is outside, one ending at 99.5 is not.
    return pixels.x_max <= float(clip.left) - 1.0f || pixels.x_min >= float(clip.right) + 1.0f ||
           pixels.y_max <= float(clip.top) - 1.0f || pixels.y_min >= float(clip.bottom) + 1.0f;
}

bool D3DXSprite::End() {
    if (!usable()) return false;
    if (nesting_ > 0) --nesting_;
    // False also means that an outer batch is still open: from depth 2 the first End returns
    // false, and the second closes the batch and returns the sprite's result.
    if (nesting_ != 0) return false;
    return platform::gfx::succeeded(sprite_->end());
}

void D3DXSprite::suspendBatch() {
    suspended_ = nesting_;
    if (nesting_ != 0) {
        // One End must close the batch at any depth, so the count is forced to 1. From depth 3,
        // suspended_ keeps 3 and resumeBatch restores it, so the three Ends still due match up.
        nesting_ = 1;
        End();
        nesting_ = 0;
    }
}

void D3DXSprite::resumeBatch() {
    if (suspended_ == 0) return;
    const int32_t depth = suspended_;
    // A suspended batch resumes once; a later resume without a new suspend
    // must not reopen a batch nobody will close.
    suspended_ = 0;
    // Begin leaves the count at 1, hence the assignment. If it fails, the count stays 0 and the
    // remembered depth is gone.
    if (Begin(flags_)) nesting_ = depth;
}

void D3DXSprite::onLostDevice() {
    if (usable()) sprite_->onLostDevice();
}

void D3DXSprite::onResetDevice() {
    if (usable()) sprite_->onResetDevice();
}

bool D3DXSprite::drawTexture2D(Texture2D* texture, const Rect* source, const platform::math::Vector2* scaling,
                               const platform::math::Vector2* rotationCenter, float rotation,
                               const platform::math::Vector2* translation, const uint32_t* color) {
    if (!texture) return false;
    const Rect rect = source ? *source : texture->getRect();
    return DrawSprite2D(texture->getTexture(), &rect, scaling, rotationCenter, rotation, translation, color);
}

bool D3DXSprite::DrawSprite2D(const DeviceTexturePtr& texture, const Rect* source,
                              const platform::math::Vector2* scaling, const platform::math::Vector2* rotationCenter,
                              float rotation, const platform::math::Vector2* translation, const uint32_t* color) {
    if (!usable() || !texture) return false;
    // Set for each draw, so no sprite takes over the transform of the one before.
    sprite_->setTransform(
        platform::math::matrixTransformation2D(nullptr, 0.0f, scaling, rotationCenter, rotation, translation));
    return platform::gfx::succeeded(sprite_->draw(texture, source, nullptr, nullptr, colorOf(color)));
}

bool D3DXSprite::drawTransformed(const DeviceTexturePtr& texture, const Rect* source,
                                 const platform::math::Vector3* scaling, const platform::math::Quaternion* rotation,
                                 const platform::math::Vector3* translation, const platform::math::Vector3* center,
                                 const uint32_t* color) {
    if (!usable() || !texture) return false;
    sprite_->setTransform(
        platform::math::matrixTransformation(nullptr, nullptr, scaling, nullptr, rotation, translation));
    // The centre goes to draw here, while DrawSprite2D puts its rotation centre into the matrix.
    return platform::gfx::succeeded(sprite_->draw(texture, source, center, nullptr, colorOf(color)));
}

}  // namespace Orvo
