/*
 * Stands in for a sprite batch in tests: the overrides touch no device and keep the arguments of
 * draws in two public vectors, in call order. With recordRects off, a rectangle draw runs through
 * the base class and the sprite draws it ends in land in calls. With it on, the draw is stored
 * whole in rectDraws and goes no further. Nothing here empties the vectors, so a test that reuses
 * an object clears them itself.
 */
#pragma once
// A sprite drawer that records what would be drawn instead of drawing: the
// sprite draws every texture draw ends in, and, when asked, the rectangle
// draws themselves (which otherwise break down into sprite draws as usual).
#include <cstdint>
#include <vector>

#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/textures/texture_description.h"
#include "platform/math/vector.h"

namespace orvo::testing {

class RecordingSprite : public Orvo::BaseSprite {
public:
    struct Call {
        Orvo::TexRect source;
        platform::math::Vector2 scale;
        platform::math::Vector2 centre;
        platform::math::Vector2 position;
        uint32_t color;
    };
    // The texture is kept as a bare pointer for comparing; it is not owned, so it must outlive the
    // record if a test looks inside it.
    struct RectDraw {
        Orvo::Texture2D* texture;
        bool wholeTexture;  // no source rectangle given
        Orvo::FRect target;
        uint32_t modeX, modeY, color;
    };

    bool init() override { return true; }
    bool Begin(uint32_t, Orvo::Effect*) override { return true; }
    bool End() override { return true; }
    void resumeBatch() override {}
    void suspendBatch() override {}
    // True even without a Begin, so a test can draw straight away.
    bool isInBegin() const override { return true; }
    void onLostDevice() override {}
    void onResetDevice() override {}
    bool drawTexture2D(Orvo::Texture2D*, const platform::gfx::Rect*, const platform::math::Vector2*,
                       const platform::math::Vector2*, float, const platform::math::Vector2*,
                       const uint32_t*) override {
        return false;
    }
    bool DrawSprite2D(const Orvo::DeviceTexturePtr&, const platform::gfx::Rect* source,
                      const platform::math::Vector2* scaling, const platform::math::Vector2* rotationCenter, float,
                      const platform::math::Vector2* translation, const uint32_t* color) override {
        // All five pointers are read unchecked, so each must be given; the texture and the angle
        // are not kept.
        calls.push_back({*source, *scaling, *rotationCenter, *translation, *color});
        return true;
    }
    bool drawTransformed(const Orvo::DeviceTexturePtr&, const platform::gfx::Rect*, const platform::math::Vector3*,
                         const platform::math::Quaternion*, const platform::math::Vector3*,
                         const platform::math::Vector3*, const uint32_t*) override {
        return false;
    }
    bool drawTextureInRect(Orvo::Texture2D* texture, const platform::gfx::Rect* source, const Orvo::FRect* target,
                           uint32_t modeX, uint32_t modeY, const uint32_t* color) override {
        if (!recordRects) return BaseSprite::drawTextureInRect(texture, source, target, modeX, modeY, color);
        // A missing colour is stored as 0 and so looks the same as an explicit 0.
        rectDraws.push_back({texture, source == nullptr, *target, modeX, modeY, color ? *color : 0u});
        return true;
    }

    bool recordRects = false;
    std::vector<Call> calls;
    std::vector<RectDraw> rectDraws;
};

}  // namespace orvo::testing
