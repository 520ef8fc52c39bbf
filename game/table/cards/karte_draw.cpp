// How a card looks and where it is: its rectangle, its layers (shadow,
// face, overlays, marks) and the hit test on its own texels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/shapes_2d.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "game/table/cards/card_look.h"
#include "game/table/cards/karte.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "platform/math/matrix.h"

namespace Solitaire {

using platform::math::Color;
using platform::math::Vector2;
using platform::math::Vector4;

namespace {

constexpr float CARD_PI = 3.14159265358979f;
// A texel counts as part of the card above this alpha.
constexpr float CARD_PICK_ALPHA = 32.0f / 255.0f;

float vectorComponent(const Vector4& v, int k) {
    switch (k) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    default: return v.w;
    }
}

Orvo::SpriteDrawParams cardDrawParams(const Orvo::FRect& rect, float degrees) {
    return Orvo::SpriteDrawParams(rect, degrees, Vector2(0.5f, 0.5f), Orvo::SpriteDrawParams::FLAG_CENTER_RELATIVE);
}

// The pixels a card turned about its middle may cover, each layer moved by
// up to `reach`, with a margin for the edges' rounding.
Orvo::FRect cardPaintBox(const Orvo::FRect& rect, float reach) {
    const float cx = (rect.x_min + rect.x_max) * 0.5f, cy = (rect.y_min + rect.y_max) * 0.5f;
    const float half = 0.5f * std::hypot(rect.x_max - rect.x_min, rect.y_max - rect.y_min) + reach + 2.0f;
    return Orvo::FRect(cx - half, cy - half, cx + half, cy + half);
}

// One layer: the texture stretched over the card, moved by shift.
void drawCardLayer(Orvo::BaseSprite& sprite, Orvo::Texture2D* texture, const Orvo::SpriteDrawParams& params,
                   const Color& colour, const Vector2& shift = Vector2()) {
    if (!texture) return;
    std::vector<Orvo::SpritePiece> pieces;
    Orvo::buildSpritePieces(pieces, params, texture->getRect(), Orvo::SDP_SCALE, Orvo::SDP_SCALE);
    const uint32_t argb = colour.toArgb();
    for (const Orvo::SpritePiece& piece : pieces) {
        const Vector2 at = piece.translation + shift;
        sprite.drawTexture2D(texture, &piece.source, &piece.scale, &piece.rotationCenter, piece.rotation, &at, &argb);
    }
}

// Whether the texel under point is solid enough to pick. A piece squeezed
// to nothing (a card turning over, scale 0) has no inverse and is not hit.
bool cardTexelSolidAt(Orvo::Texture2D& texture, const Orvo::SpriteDrawParams& params, const Vector2& point) {
    std::vector<Orvo::SpritePiece> pieces;
    Orvo::buildSpritePieces(pieces, params, texture.getRect(), Orvo::SDP_SCALE, Orvo::SDP_SCALE);
    for (const Orvo::SpritePiece& piece : pieces) {
        const platform::math::Matrix m = platform::math::matrixTransformation2D(
            nullptr, 0.0f, &piece.scale, &piece.rotationCenter, piece.rotation, &piece.translation);
        platform::math::Matrix inverse;
        if (!platform::math::matrixInverse(m, inverse)) continue;
        const Vector2 local = platform::math::vec2TransformCoord(point, inverse);
        const float w = float(piece.source.right - piece.source.left);
        const float h = float(piece.source.bottom - piece.source.top);
        if (!(local.x >= 0.0f && local.x < w && local.y >= 0.0f && local.y < h)) continue;
        Color texel;
        const uint32_t x = uint32_t(piece.source.left + int32_t(local.x));
        const uint32_t y = uint32_t(piece.source.top + int32_t(local.y));
        if (texture.readPixel(texel, x, y) && texel.a > CARD_PICK_ALPHA) return true;
    }
    return false;
}

}  // namespace

Orvo::Texture2D* Karte::faceTexture() const {
    if (!kartenset) return nullptr;
    if (isJoker) return card_look::joker(*kartenset);
    if (isExtra()) return card_look::extra(*kartenset, rank);
    return card_look::face(*kartenset, suit, rank);
}

float Karte::faceAspect() const {
    if (!kartenset) return 0.0f;
    if (isJoker) return card_look::jokerAspect(*kartenset);
    if (isExtra()) return card_look::extraAspect(*kartenset, rank);
    return card_look::faceAspect(*kartenset, suit, rank);
}

void Karte::getScreenRect(Orvo::FRect& out, SolitaireCamera* camera, bool current) const {
    const float f = current ? faceUp.value : faceUp.endValue;
    const float squeeze = 2.0f * std::fabs(f - 0.5f);
    Vec2 centre;
    if (current) {
        centre = offset.value + position.value;
    } else {
        const bool waiting = animationDelay > 0.0f && (pendingFlags & PENDING_POSITION);
        centre = offset.endValue + (waiting ? pendingPosition : position.endValue);
    }
    float s = current ? scale.value : scale.endValue;
    if (camera) {
        s *= camera->getZoom();
        centre += camera->getPanOffset();
    }
    float w = width, h = height;
    const float a = faceAspect();
    if (a > 0.0f && std::isfinite(a) && w > 0.0f && h > 0.0f) {
        if (a < w / h)
            w = h * a;
        else if (a > w / h)
            h = w / a;
    }
    const float halfW = squeeze * s * w * 0.5f, halfH = s * h * 0.5f;
    out = Orvo::FRect(centre.x - halfW, centre.y - halfH, centre.x + halfW, centre.y + halfH);
}

bool Karte::getPickShape(Orvo::My2DQuad& out) {
    Orvo::FRect rect;
    getScreenRect(rect, nullptr, true);
    out = Orvo::makeSpriteQuad(cardDrawParams(rect, rotationOffset.value + rotation.value));
    return true;
}

Orvo::Texture2D* Karte::getTexture() {
    if (!kartenset) return nullptr;
    if (isExtra()) return card_look::extra(*kartenset, rank);
    return card_look::shape(*kartenset);
}

float Karte::hitTest(const PickRecord& probe) {
    if (!visible) return 0.0f;
    Orvo::FRect rect;
    getScreenRect(rect, probe.camera, true);
    // The card turns about its centre, so it lies within the circle through
    // its corners: a probe clear of that circle's square (or, for a point, of
    // the circle) misses it without the turned corners being worked out.
    // The margin leaves the rounding of the exact test below its own.
    const float centreX = (rect.x_min + rect.x_max) * 0.5f, centreY = (rect.y_min + rect.y_max) * 0.5f;
    const float halfWidth = (rect.x_max - rect.x_min) * 0.5f, halfHeight = (rect.y_max - rect.y_min) * 0.5f;
    const float reach = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight) * 1.001f + 1.0f;
    const Vector2 point((probe.rect.x_min + probe.rect.x_max) * 0.5f, (probe.rect.y_min + probe.rect.y_max) * 0.5f);
    if (probe.pointPick) {
        const float dx = point.x - centreX, dy = point.y - centreY;
        if (dx * dx + dy * dy > reach * reach) return 0.0f;
    } else if (probe.rect.x_min > centreX + reach || probe.rect.x_max < centreX - reach ||
               probe.rect.y_min > centreY + reach || probe.rect.y_max < centreY - reach) {
        return 0.0f;
    }
    const Orvo::SpriteDrawParams params = cardDrawParams(rect, rotationOffset.value + rotation.value);
    const Orvo::My2DQuad quad = Orvo::makeSpriteQuad(params);
    if (probe.pointPick) {
        if (kartenset && card_look::useTextureCheck(*kartenset)) {
            // Only the four suits' faces and the joker are looked at; EXTRA
            // cards have none there and are never hit this way.
            Orvo::Texture2D* texture = isJoker     ? card_look::joker(*kartenset)
                                       : isExtra() ? nullptr
                                                   : card_look::face(*kartenset, suit, rank);
            return texture && cardTexelSolidAt(*texture, params, point) ? 1.0f : 0.0f;
        }
        return quad.contains(point) ? 1.0f : 0.0f;
    }
    const Orvo::FRect box = quad.getBoundingRect();
    const float left = std::max(box.x_min, probe.rect.x_min), right = std::min(box.x_max, probe.rect.x_max);
    const float top = std::max(box.y_min, probe.rect.y_min), bottom = std::min(box.y_max, probe.rect.y_max);
    if (!(left <= right && top <= bottom)) return 0.0f;
    const float overlap = right - left;
    return overlap * overlap;
}

void Karte::draw(RenderParams& params) {
    if (!kartenset || !style || !params.sprite) return;
    Orvo::Texture2D* face = faceTexture();
    if (!face) return;
    Orvo::BaseSprite& sprite = *params.sprite;
    const Kartenset& set = *kartenset;
    Orvo::FRect rect;
    getScreenRect(rect, params.camera, true);
    const Orvo::SpriteDrawParams where = cardDrawParams(rect, rotationOffset.value + rotation.value);
    // A frame that redraws only a part of the table away from the card and
    // its shadow would leave out every quad it queued.
    float reach = 0.0f;
    if (faceUp.value > 0.5f) {
        const card_look::Shadow shadow = card_look::shadow(*style, selectionLevel != 0);
        if (shadow.samples != 0) reach = std::hypot(shadow.offset.x, shadow.offset.y) + std::fabs(shadow.blur);
    }
    if (sprite.outsideFrameClip(cardPaintBox(rect, reach))) return;

    Color tint(1.0f, 1.0f, 1.0f, 1.0f);
    const float a = alpha.value;
    if (faceUp.value > 0.5f) {
        if (!moveable && !isExtra() && locks.endValue == Vector4()) {
            const Color shade = card_look::shading(*style, pile ? card_look::pileShading(*pile) : 0);
            tint = Color(shade.r, shade.g, shade.b, 1.0f);
        }
        const card_look::Shadow shadow = card_look::shadow(*style, selectionLevel != 0);
        if (shadow.colour.a * a != 0.0f && shadow.samples != 0) {
            const Color colour(shadow.colour.r * tint.r, shadow.colour.g * tint.g, shadow.colour.b * tint.b,
                               shadow.colour.a * a);
            for (uint32_t i = 0; i < shadow.samples; ++i) {
                const float angle = float(i) / float(shadow.samples) * 2.0f * CARD_PI;
                for (uint32_t j = 1; j <= shadow.rings; ++j) {
                    const float r = float(j) / float(shadow.rings) * shadow.blur;
                    drawCardLayer(
                        sprite, face, where, colour,
                        Vector2(std::sin(angle) * r + shadow.offset.x, std::cos(angle) * r + shadow.offset.y));
                }
            }
        }
        drawCardLayer(sprite, face, where, Color(tint.r, tint.g, tint.b, a));
        if (!isExtra()) {
            if (isWildcard) drawCardLayer(sprite, card_look::wildcard(set), where, Color(tint.r, tint.g, tint.b, a));
            if (selectionLevel != 0) {
                // The grabbed card is marked fully, the cards lifted with it
                // fade toward MARK_MIN; a falloff of 0 fades them at once.
                const int32_t falloff = card_look::markFalloff(*style);
                const float minimum = card_look::markMin(*style);
                float m = 0.0f;
                if (selectionLevel > 1) m = falloff > 0 ? float(selectionLevel - 1) / float(falloff) : 1.0f - minimum;
                m = std::max(0.0f, std::min(m, 1.0f - minimum));
                const Color mark = card_look::markColour(set);
                drawCardLayer(sprite, card_look::mark(set), where,
                              Color(mark.r * tint.r, mark.g * tint.g, mark.b * tint.b, mark.a * (1.0f - m) * a));
            }
        }
    } else {
        drawCardLayer(sprite, card_look::back(set, backDesign, card_look::flatBacks()), where,
                      Color(1.0f, 1.0f, 1.0f, a));
    }
    for (int k = 0; k < 4; ++k) {
        const float strength = vectorComponent(keys.value, k) * a;
        if (strength != 0.0f)
            drawCardLayer(sprite, card_look::key(set, k), where, Color(tint.r, tint.g, tint.b, strength));
    }
    for (int k = 0; k < 4; ++k) {
        const float strength = vectorComponent(locks.value, k) * a;
        if (strength != 0.0f)
            drawCardLayer(sprite, card_look::lock(set, k), where, Color(tint.r, tint.g, tint.b, strength));
    }
    if (selectionLevel == 0 && !isExtra() && mouseState != SELECT_NONE) {
        const float markAlpha = highlightColour.a * a;
        if (markAlpha != 0.0f)
            drawCardLayer(
                sprite, card_look::mark(set), where,
                Color(highlightColour.r * tint.r, highlightColour.g * tint.g, highlightColour.b * tint.b, markAlpha));
    }
}

}  // namespace Solitaire
