/*
 * Implements the drawing steps that sprite renderers share. A source rectangle and draw modes are
 * split into pieces, and each piece goes to a virtual call of the derived renderer: drawTexture2D
 * for texture objects, DrawSprite2D for device textures. Transformed textures skip the splitting
 * and go through resolve to drawTransformed. No batch is opened or closed here.
 */
#include "engine/resources/sprites/base_sprite.h"

#include <vector>

#include "engine/resources/textures/texture_2d.h"
#include "platform/gfx/format.h"
#include "platform/gfx/texture.h"

namespace Orvo {

using platform::gfx::Rect;

// Only the top byte of the colour counts: 0xFF404040 passes the alpha test, 0x80FFFFFF gives 0x80
// and fails. A picture without a device texture gets 0, as its format cannot be asked.
uint32_t fullScreenPictureFlags(Texture2D& picture, uint32_t color) {
    const std::shared_ptr<platform::gfx::Texture> texture = picture.getTexture();
    const bool opaque = (color >> 24) == 0xFF && texture && platform::gfx::samplesOpaque(texture->format());
    return opaque ? uint32_t(D3DXSPRITE_ALPHABLEND) : 0u;
}

// False means a null texture, and the outputs are then untouched. A texture object without a
// device texture still gives true with a null deviceTexture, so the draw call that receives it has
// to check.
bool BaseSprite::resolve(Texture2D* texture, const Rect* source, DeviceTexturePtr& deviceTexture, Rect& rect) {
    if (!texture) return false;
    rect = source ? *source : texture->getRect();
    const std::shared_ptr<platform::gfx::Texture>* held = texture->getD3DTexture();
    deviceTexture = held ? *held : nullptr;
    return true;
}

// False stands for "not known", so a renderer that cannot tell its clip leaves nothing out.
bool BaseSprite::outsideFrameClip(const FRect&) const { return false; }

bool BaseSprite::drawTexture(Texture2D* texture, const Rect* source, const SpriteDrawParams* params, uint32_t modeX,
                             uint32_t modeY, const uint32_t* color) {
    if (!texture || !params) return false;
    const Rect rect = source ? *source : texture->getRect();
    std::vector<SpritePiece> pieces;
    buildSpritePieces(pieces, *params, rect, modeX, modeY);
    // The |= runs the draw for each piece whatever the earlier ones returned; a short-circuiting
    // || would stop after the first success. No pieces give false.
    bool any = false;
    for (const SpritePiece& p : pieces)
        any |= drawTexture2D(texture, &p.source, &p.scale, &p.rotationCenter, p.rotation, &p.translation, color);
    return any;
}

bool BaseSprite::drawD3DTexture(const DeviceTexturePtr& texture, const Rect* source, const SpriteDrawParams* params,
                                uint32_t modeX, uint32_t modeY, const uint32_t* color) {
    // Without a Texture2D there is no rectangle to fall back on, so a null source is refused.
    if (!texture || !source || !params) return false;
    std::vector<SpritePiece> pieces;
    buildSpritePieces(pieces, *params, *source, modeX, modeY);
    bool any = false;
    for (const SpritePiece& p : pieces)
        any |= DrawSprite2D(texture, &p.source, &p.scale, &p.rotationCenter, p.rotation, &p.translation, color);
    return any;
}

bool BaseSprite::drawTextureInRect(Texture2D* texture, const Rect* source, const FRect* target, uint32_t modeX,
                                   uint32_t modeY, const uint32_t* color) {
    if (!texture || !target) return false;
    const Rect rect = source ? *source : texture->getRect();
    std::vector<SpritePiece> pieces;
    bool single = false;
    buildSpritePiecesFillRect(pieces, rect, *target, modeX, modeY, single);
    bool result = true;
    for (const SpritePiece& p : pieces) {
        const bool drawn =
            drawTexture2D(texture, &p.source, &p.scale, &p.rotationCenter, p.rotation, &p.translation, color);
        // The draw's result is passed on only when the splitter set single. Otherwise the method
        // returns true, whether pieces failed or there were none, unlike drawTexture.
        if (single) result = drawn;
    }
    return result;
}

bool BaseSprite::drawD3DTextureInRect(const DeviceTexturePtr& texture, const Rect* source, const FRect* target,
                                      uint32_t modeX, uint32_t modeY, const uint32_t* color) {
    if (!texture || !source || !target) return false;
    std::vector<SpritePiece> pieces;
    bool single = false;
    buildSpritePiecesFillRect(pieces, *source, *target, modeX, modeY, single);
    bool result = true;
    for (const SpritePiece& p : pieces) {
        const bool drawn =
            DrawSprite2D(texture, &p.source, &p.scale, &p.rotationCenter, p.rotation, &p.translation, color);
        // Same rule as in drawTextureInRect: without single, the pieces' results do not reach the
        // caller.
        if (single) result = drawn;
    }
    return result;
}

bool BaseSprite::drawTexture2DTransformed(Texture2D* texture, const Rect* source,
                                          const platform::math::Vector3* scaling,
                                          const platform::math::Quaternion* rotation,
                                          const platform::math::Vector3* translation,
                                          const platform::math::Vector3* center, const uint32_t* color) {
    DeviceTexturePtr deviceTexture;
    Rect rect;
    if (!resolve(texture, source, deviceTexture, rect)) return false;
    return drawTransformed(deviceTexture, &rect, scaling, rotation, translation, center, color);
}

}  // namespace Orvo
