// Rendering generated glyph pages: every placed character is drawn with the
// device font (and the style's shadow or outline) into a render target, which
// is then copied into a managed page texture that survives device resets.
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/logger.h"
#include "engine/resources/fonts/bitmap_font_data.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/fonts/font.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/textures/render_to_texture.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_device.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/text/text_layout.h"
#include "platform/gfx/texture.h"

namespace Orvo {

namespace {

// Transparent white: glyph edges blend towards the text colour, not black.
constexpr uint32_t kPageClearColor = 0x00FFFFFFu;

// Copies the render target into the page texture through a system-memory
// staging surface.
bool copyPage(platform::gfx::Device& device, const platform::gfx::Surface& target, platform::gfx::Surface& staging,
              Texture2D& page, uint32_t width, uint32_t height) {
    // The target cannot be read directly, so its pixels go to system memory first. Both surfaces
    // need the same size and format for this.
    if (platform::gfx::failed(device.getRenderTargetData(target, staging))) return false;
    std::shared_ptr<platform::gfx::Texture> pageTexture = *page.getD3DTexture();
    if (!pageTexture) return false;
    platform::gfx::LockedRect source;
    if (platform::gfx::failed(staging.lockRect(source, nullptr, platform::gfx::LOCK_READONLY))) return false;
    platform::gfx::LockedRect destination;
    // The staging surface is already locked here and serves the later pages too, so it has to be
    // unlocked before leaving.
    if (platform::gfx::failed(pageTexture->lockRect(0, destination, nullptr, 0))) {
        staging.unlockRect();
        return false;
    }
    // Four bytes per A8R8G8B8 pixel: a page 256 wide copies 1024 bytes per row. Rows are copied
    // one at a time because either pitch may be larger than that.
    const size_t rowBytes = size_t(width) * 4;
    for (uint32_t row = 0; row < height; ++row) {
        std::memcpy(static_cast<uint8_t*>(destination.bits) + size_t(row) * size_t(destination.pitch),
                    static_cast<const uint8_t*>(source.bits) + size_t(row) * size_t(source.pitch), rowBytes);
    }
    // Only the page's unlock decides the result, because the page was written to. The staging
    // surface was merely read.
    const bool unlocked = platform::gfx::succeeded(pageTexture->unlockRect(0));
    staging.unlockRect();
    return unlocked;
}

}  // namespace

BitmapFontData::BitmapFontData(const std::wstring& name, const GeneratedCharacterTable& table, D3DXFont& font,
                               float naturalHeight, uint32_t pageWidth, uint32_t pageHeight, int32_t lastPage,
                               const FontStyle& style)
    : NamedObject(name), table_(TABLE_SIZE, 0), textures_(std::make_unique<TextureManager>()) {
    // Has to be set before renderPages, which uses the border to place each character in its cell.
    offsets_ = glyphCellBorder(style);
    // The reciprocal of the height the glyphs are rendered at. With 32 it is 0.03125, and layout()
    // multiplies it by the wanted height, so text 16 high gets the scale 0.5. A height of zero or
    // less falls back to 1.
    zeroSize_ = naturalHeight > 0.0f ? 1.0f / naturalHeight : 1.0f;
    renderPages(table, font, pageWidth, pageHeight, lastPage, style);
}

// Draws the pages one after another into a single render target, copies each into its own texture
// and records the glyphs on it. The cells must already be laid out, since page and position are
// taken from the table.
void BitmapFontData::renderPages(const GeneratedCharacterTable& table, D3DXFont& font, uint32_t pageWidth,
                                 uint32_t pageHeight, int32_t lastPage, const FontStyle& style) {
    platform::gfx::Device* device = textureDevice();
    if (!device || pageWidth == 0 || pageHeight == 0) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"BitmapFontData \"" + getName() + L"\": no device to render glyphs on\n");
        return;
    }
    RenderToTexture target(platform::gfx::Rect{0, 0, int32_t(pageWidth), int32_t(pageHeight)},
                           platform::gfx::FMT_A8R8G8B8, platform::gfx::FMT_D24X8, true);
    target.reset();
    std::shared_ptr<platform::gfx::Texture> staging;
    // One staging texture serves every page, as they all share one size.
    if (platform::gfx::failed(device->createTexture(pageWidth, pageHeight, 1, 0, platform::gfx::FMT_A8R8G8B8,
                                                    platform::gfx::POOL_SYSTEMMEM, staging)) ||
        !staging) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR, L"BitmapFontData \"" + getName() + L"\": no staging texture\n");
        return;
    }
    std::shared_ptr<platform::gfx::Surface> stagingSurface = staging->getSurfaceLevel(0);
    if (!stagingSurface) return;
    // From here on a failing step only clears the flag and the loop goes on, so the other pages
    // can still be rendered.
    valid_ = true;

    D3DXSprite* sprite = D3DInterface::getInstance().getEngineSprites();
    D3DXFontInterface* fonts = D3DXFontInterface::getInstance();
    // Text drawn by someone else meanwhile must not land on the pages.
    const bool interrupted = sprite && sprite->isInBegin();
    // The glyphs are drawn with this same sprite. Suspending the running batch lets each page
    // begin and end one of its own, and the batch is resumed after the last page.
    if (interrupted) sprite->suspendBatch();

    for (int32_t page = 0; page <= lastPage; ++page) {
        if (!target.beginScene()) {
            valid_ = false;
            if (target.isReady()) target.endScene();
            continue;
        }
        // Handed to the texture manager at the end of the loop body. The glyphs keep plain
        // pointers to it, so it must live as long as they do.
        auto* texture = new Texture2D();
        texture->setName(getName() + L"#" + std::to_wstring(page));
        texture->create(pageWidth, pageHeight, 1, 0, platform::gfx::FMT_A8R8G8B8, TEXPOOL_MANAGED);
        texture->setCanSuspend(false);
        // The target still holds the page before this one, whose glyphs would otherwise show
        // through between the new ones.
        device->clear(0, nullptr, platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER, kPageClearColor, 1.0f, 0);
        const bool began = sprite && sprite->Begin(D3DXSPRITE_ALPHABLEND);
        for (uint32_t c = 0; c < table.size(); ++c) {
            const GeneratedCharacter& character = table[c];
            if (!character.placed() || character.page != page) continue;
            // A negative A width makes the glyph reach left of its origin, so the origin is moved
            // right by the whole pixels of it. With the cell at 10, A at -2.6 and a left border of
            // -1, lead is -2 and the text starts at 10 + 2 + 1 = 13.
            const float lead = std::trunc(std::min(character.a, 0.0f));
            platform::gfx::Rect rect{
                int32_t(float(character.cell.left) - lead - offsets_.left),
                int32_t(float(character.cell.top) - offsets_.top),
                int32_t(float(character.cell.left) - lead + character.b + character.c - offsets_.right),
                int32_t(float(character.cell.bottom) - offsets_.bottom)};
            // When the batch could not begin, the glyph is still recorded with its cell and
            // widths. The page then counts as failed through the ended flag below.
            if (began) {
                // DT_BOTTOM sets the text on the lower edge of the cell less its border, and
                // DT_NOCLIP lets overhanging parts reach past the rectangle into that border.
                fonts->drawText(&font, std::wstring(1, wchar_t(c)), rect,
                                platform::gfx::DT_NOCLIP | platform::gfx::DT_BOTTOM, &style);
            }
            BitmapGlyph glyph;
            glyph.texture = texture;
            // The whole cell is kept, border included, so drawing it later brings the shadow or
            // outline along.
            glyph.cell = character.cell;
            glyph.width = float(character.cell.right - character.cell.left);
            glyph.height = float(character.cell.bottom - character.cell.top);
            glyph.a = character.a;
            glyph.b = character.b;
            glyph.c = character.c;
            appendGlyph(c, glyph);
        }
        const bool ended = began && sprite->End();
        // Called even when ending the batch failed, so that the scene does not stay open. Both
        // have to end before the copy, or pending quads could be missing from it.
        const bool sceneEnded = target.endScene();
        std::shared_ptr<platform::gfx::Surface>* surface = target.getSurface();
        // The order of the tests matters: the surface is dereferenced only after both pointers
        // were found to be set.
        if (!ended || !sceneEnded || !surface || !*surface ||
            !copyPage(*device, **surface, *stagingSurface, *texture, pageWidth, pageHeight)) {
            valid_ = false;
        }
        // Kept also when a step failed: the glyphs point at it.
        textures_->addTexture(texture, true);
    }
    if (interrupted) sprite->resumeBatch();
    if (!valid_)
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"BitmapFontData \"" + getName() + L"\": not every glyph page could be rendered\n");
}

}  // namespace Orvo
