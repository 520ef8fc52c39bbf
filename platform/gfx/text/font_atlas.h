#pragma once
// Glyph images packed into texture pages of the device. Pages are filled
// shelf by shelf; when a page is full another page of the same size is
// added (a glyph larger than a page gets a page of its own size).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

namespace platform::gfx {

class Device;

struct AtlasSlot {
    uint32_t page = 0;
    Rect rect;  // pixels inside the page
};

class GlyphAtlas {
public:
    // `format` FMT_A8R8G8B8 (white, coverage in alpha: draws with a plain
    // modulate) or FMT_A8 (coverage only). The white pages are held as
    // A8L8 (pageFormat), which samples as the same white with the same
    // alpha in half the memory. Glyphs go straight to the pages' GL storage;
    // the pages keep no CPU copy.
    GlyphAtlas(Device& device, Format format = FMT_A8R8G8B8, uint32_t pageWidth = 256, uint32_t pageHeight = 256);
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Copies a coverage image (width bytes per row) into a free place; false
    // when no texture could be made.
    bool insert(uint32_t width, uint32_t height, const uint8_t* coverage, AtlasSlot& out);
    // Forgets every glyph and page.
    void clear();

    Format format() const { return format_; }
    // The format of the page textures.
    Format pageFormat() const { return format_ == FMT_A8 ? FMT_A8 : FMT_A8L8; }
    uint32_t pageCount() const { return uint32_t(pages_.size()); }
    const std::shared_ptr<Texture>& pageTexture(uint32_t page) const { return pages_[page].texture; }
    uint32_t pageWidth(uint32_t page) const { return pages_[page].texture->width(); }
    uint32_t pageHeight(uint32_t page) const { return pages_[page].texture->height(); }

private:
    struct Page {
        std::shared_ptr<Texture> texture;
        uint32_t shelfTop = 0, shelfHeight = 0, cursorX = 0;
    };
    bool addPage(uint32_t width, uint32_t height);
    bool place(Page& page, uint32_t width, uint32_t height, Rect& out);
    bool upload(Page& page, const Rect& rect, const uint8_t* coverage);

    Device& device_;
    Format format_;
    uint32_t pageWidth_, pageHeight_;
    std::vector<Page> pages_;
};

}  // namespace platform::gfx
