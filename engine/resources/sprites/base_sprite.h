#pragma once
// The interface both sprite renderers share: the D3DX-style renderer
// (splash screens, fonts) and the engine's own batcher (GUI, card table).
// Draw calls take the device texture, a source rectangle in texels and a 2D
// or 3D transformation; the shared forms split a rectangle with draw modes
// into pieces first (sprite_draw_params.h).
#include <cstdint>
#include <memory>

#include "engine/core/sigslot.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "platform/gfx/types.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform::gfx {
class Texture;
}

namespace Orvo {

class Effect;
class Texture2D;

using DeviceTexturePtr = std::shared_ptr<platform::gfx::Texture>;

// Begin flags: the D3DX sprite values where they exist, and the engine's own.
enum SpriteFlags : uint32_t {
    D3DXSPRITE_DONOTSAVESTATE = 0x001,
    D3DXSPRITE_DONOTMODIFY_RENDERSTATE = 0x002,
    D3DXSPRITE_OBJECTSPACE = 0x004,
    D3DXSPRITE_BILLBOARD = 0x008,
    D3DXSPRITE_ALPHABLEND = 0x010,
    D3DXSPRITE_SORT_TEXTURE = 0x020,
    D3DXSPRITE_SORT_DEPTH_FRONTTOBACK = 0x040,
    D3DXSPRITE_SORT_DEPTH_BACKTOFRONT = 0x080,
    D3DXSPRITE_DO_NOT_ADDREF_TEXTURE = 0x100,
    SPRITE_ALPHATEST = 0x200,
    SPRITE_CULLING = 0x400,
    SPRITE_IMMEDIATE = 0x800,
};

// The Begin flags for a picture drawn over the whole screen in the colour:
// an opaque picture at full alpha draws blended exactly as without, so it
// is drawn blended, in the state the menus draw in, and the driver makes no
// program or shader variant (about 1 MiB with llvmpipe) for it alone; any
// other picture is drawn unblended.
uint32_t fullScreenPictureFlags(Texture2D& picture, uint32_t color);

// Colours are 0xAARRGGBB; a null colour draws white. Null vectors are left
// out of the transformation.
class BaseSprite : public sigslot::has_slots<sigslot::single_threaded> {
public:
    ~BaseSprite() override = default;
    BaseSprite(const BaseSprite&) = delete;
    BaseSprite& operator=(const BaseSprite&) = delete;

    virtual bool init() = 0;
    // The effect is the batcher's (null: its default effect); the D3DX
    // renderer ignores it.
    virtual bool Begin(uint32_t flags, Effect* effect = nullptr) = 0;
    virtual bool End() = 0;
    virtual void resumeBatch() = 0;
    virtual void suspendBatch() = 0;
    virtual bool isInBegin() const = 0;
    virtual void onLostDevice() = 0;
    virtual void onResetDevice() = 0;
    // True when nothing drawn inside `pixels` (a box in the back buffer's
    // pixels, whole quads of it) now could show: a frame that redraws only a
    // part of the back buffer clips it away. False when not known.
    virtual bool outsideFrameClip(const FRect& pixels) const;

    // A rectangle split by the draw modes (SDP_*) of x and y; a null source
    // takes the texture's own rectangle. True when any piece was drawn.
    virtual bool drawTexture(Texture2D* texture, const platform::gfx::Rect* source, const SpriteDrawParams* params,
                             uint32_t modeX, uint32_t modeY, const uint32_t* color);
    // The same with a device texture; the source is required.
    virtual bool drawD3DTexture(const DeviceTexturePtr& texture, const platform::gfx::Rect* source,
                                const SpriteDrawParams* params, uint32_t modeX, uint32_t modeY, const uint32_t* color);
    // Fills an axis-aligned rectangle after the draw modes.
    virtual bool drawTextureInRect(Texture2D* texture, const platform::gfx::Rect* source, const FRect* target,
                                   uint32_t modeX, uint32_t modeY, const uint32_t* color);
    virtual bool drawD3DTextureInRect(const DeviceTexturePtr& texture, const platform::gfx::Rect* source,
                                      const FRect* target, uint32_t modeX, uint32_t modeY, const uint32_t* color);
    // Scaled, turned by `rotation` radians about the rotation centre, moved.
    virtual bool drawTexture2D(Texture2D* texture, const platform::gfx::Rect* source,
                               const platform::math::Vector2* scaling, const platform::math::Vector2* rotationCenter,
                               float rotation, const platform::math::Vector2* translation, const uint32_t* color) = 0;
    virtual bool DrawSprite2D(const DeviceTexturePtr& texture, const platform::gfx::Rect* source,
                              const platform::math::Vector2* scaling, const platform::math::Vector2* rotationCenter,
                              float rotation, const platform::math::Vector2* translation, const uint32_t* color) = 0;
    // A world-space quad (the batcher) or a transformed sprite (D3DX).
    virtual bool drawTransformed(const DeviceTexturePtr& texture, const platform::gfx::Rect* source,
                                 const platform::math::Vector3* scaling, const platform::math::Quaternion* rotation,
                                 const platform::math::Vector3* translation, const platform::math::Vector3* center,
                                 const uint32_t* color) = 0;
    virtual bool drawTexture2DTransformed(Texture2D* texture, const platform::gfx::Rect* source,
                                          const platform::math::Vector3* scaling,
                                          const platform::math::Quaternion* rotation,
                                          const platform::math::Vector3* translation,
                                          const platform::math::Vector3* center, const uint32_t* color);

protected:
    BaseSprite() = default;
    static uint32_t colorOf(const uint32_t* color) { return color ? *color : 0xFFFFFFFFu; }
    // The device texture and rectangle of a texture object (resumes it).
    static bool resolve(Texture2D* texture, const platform::gfx::Rect* source, DeviceTexturePtr& deviceTexture,
                        platform::gfx::Rect& rect);
};

}  // namespace Orvo
