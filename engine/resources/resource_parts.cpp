#include "engine/resources/resource_parts.h"

#include <memory>

#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/engine_parts.h"
#include "platform/gfx/device.h"

namespace Orvo {

namespace {

// A file that is no image is refused by the device or, while loading is
// deferred by suspension, has no size.
Texture2D* loadSplashImage(const std::wstring& name) {
    auto* image = new Texture2D();
    if (!image->loadFromFile(name, TextureSizeLimits(), Texture2DCreateParams()) || image->getRect().width() <= 0 ||
        image->getRect().height() <= 0) {
        image->release();
        return nullptr;
    }
    return image;
}

// The image scaled over the whole screen, tinted, on black, presented.
void drawSplashFrame(Texture2D& image, uint32_t color) {
    D3DInterface& d3d = D3DInterface::getInstance();
    platform::gfx::Device* device = d3d.getDevice();
    if (!device) return;
    // The frame before must be done: llvmpipe keeps a texture drawn into a
    // scene that was needed only because the one before it was still busy
    // (its first frames' compiles) until that scene is taken again, which
    // later frames, done in time, never need. The splash's 1024 x 576
    // picture with its levels (3 MiB) stayed in memory for the whole run.
    // Waiting here draws every splash frame into the scene taken first.
    device->waitForQueuedDraws();
    device->clear(0, nullptr, platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER | platform::gfx::CLEAR_STENCIL,
                  0xFF000000u, 1.0f, 0);
    device->beginScene();
    if (EngineSprites* sprites = d3d.getEngineSprites()) {
        // With the GUI sprite's states the device draws an opaque picture
        // with the form of its built-in program the menus use.
        sprites->Begin(fullScreenPictureFlags(image, color), nullptr);
        const TexRect source = image.getRect();
        platform::gfx::Rect screen;
        const FRect target(*d3d.getScreenRect(screen));
        sprites->drawTextureInRect(&image, &source, &target, SDP_SCALE, SDP_SCALE, &color);
        sprites->End();
    }
    device->endScene();
    device->present();
}

}  // namespace

void installResourceParts() {
    EngineParts& parts = engineParts();
    parts.makeTextureManager = [] { return std::make_shared<TextureManager>(); };
    parts.makeEngineSprites = [](D3DInterface& d3d) { return std::make_shared<EngineSprites>(&d3d); };
    parts.initEngineSprites = [](EngineSprites& sprites) { sprites.init(); };
    parts.effectManager = [] { return &EffectManager::getInstance(); };
    parts.loadSplashImage = loadSplashImage;
    parts.releaseSplashImage = [](Texture2D* image) {
        if (image) image->release();
    };
    parts.drawSplashFrame = drawSplashFrame;
    parts.makeLanguageManager = [] { return std::make_shared<LanguageManager>(); };
    parts.fontInterface = [] { return D3DXFontInterface::getInstance(); };
    parts.createAllFonts = [] { return D3DXFontInterface::getInstance()->createAllFonts(); };
}

}  // namespace Orvo
