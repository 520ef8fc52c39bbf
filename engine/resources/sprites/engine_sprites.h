#pragma once
// The device interface's two sprite renderers: used as a BaseSprite this is
// the D3DX-style renderer (splash screens, fonts); getSprite gives the
// engine's batcher (GUI, card table).
#include "engine/resources/sprites/d3dx_sprite.h"
#include "engine/resources/sprites/sprite.h"

namespace Orvo {

class D3DInterface;

class EngineSprites : public D3DXSprite {
public:
    // Builds both renderers on the interface without touching the device
    // (safe inside D3DInterface's construction).
    explicit EngineSprites(D3DInterface* d3d) : D3DXSprite(d3d), sprite_(d3d) {}

    // init of the D3DX renderer, then of the batcher; the D3DX renderer's result.
    bool init() override {
        const bool created = D3DXSprite::init();
        sprite_.init();
        return created;
    }

    Sprite* getSprite() { return &sprite_; }
    D3DXSprite* getD3DXRenderer() { return this; }

private:
    Sprite sprite_;
};

}  // namespace Orvo
