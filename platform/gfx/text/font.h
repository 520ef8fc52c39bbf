#pragma once
// A font that draws on the device, in place of the D3DX font object: a
// FontFace, a glyph cache in a GlyphAtlas and DrawText on the shared layout
// engine. Drawing produces plain textured quads; the sprite renderer (or
// drawTextQuads in font_draw.h) puts them on screen.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/text/font_atlas.h"
#include "platform/gfx/text/font_face.h"
#include "platform/gfx/text/text_layout.h"
#include "platform/gfx/types.h"

namespace platform::gfx {

class Device;

// One glyph image on screen: destination in render-target pixels, source in
// texels of atlas page `page` and the same as 0..1 coordinates.
struct TextQuad {
    uint32_t page = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    float srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    uint32_t argb = 0xFFFFFFFFu;
};

class DeviceFont {
public:
    // Fails (negative) when no face can be loaded.
    static Result create(Device& device, const FontDesc& desc, std::unique_ptr<DeviceFont>& out,
                         Format atlasFormat = FMT_A8R8G8B8);
    DeviceFont(const DeviceFont&) = delete;
    DeviceFont& operator=(const DeviceFont&) = delete;

    FontFace& face() { return *face_; }
    const GlyphAtlas& atlas() const { return atlas_; }

    // DrawText: lays `text` out in `rect` for `flags` (see text_layout.h) and
    // appends a quad per visible glyph in colour `argb` (0xAARRGGBB) to
    // `out`. Without DT_NOCLIP quads are cut at the rectangle (their source
    // cut in proportion); with DT_CALCRECT nothing is drawn and `rect`
    // becomes the measured rectangle. Returns the text height as DrawText
    // does (see TextLayoutResult::height).
    int32_t drawText(const std::wstring& text, Rect& rect, uint32_t flags, uint32_t argb, std::vector<TextQuad>& out);
    // Puts the glyphs of `text` into the atlas ahead of drawing.
    void preloadText(const std::wstring& text);
    // Forgets the cached glyphs (they are rasterised again when next drawn).
    void clearCache();

private:
    struct CachedGlyph {
        bool hasImage = false;
        AtlasSlot slot;
        int32_t left = 0, top = 0;
    };
    DeviceFont(Device& device, std::unique_ptr<FontFace> face, Format atlasFormat);
    const CachedGlyph& glyph(uint32_t codePoint);

    std::unique_ptr<FontFace> face_;
    GlyphAtlas atlas_;
    std::unordered_map<uint32_t, CachedGlyph> cache_;
};

}  // namespace platform::gfx
