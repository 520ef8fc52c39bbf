// Shelf packing of glyph images into device texture pages.

#include "platform/gfx/text/font_atlas.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"

namespace platform::gfx {

namespace {

// Free pixels around every glyph, so linear filtering never reads a neighbour.
constexpr uint32_t kPadding = 1;

// Doubles from 1 until the value fits: 257 gives 512, and 0 gives 1. It stops at 32768, so a
// larger value comes back smaller than asked and place then refuses the glyph.
uint32_t nextPowerOfTwo(uint32_t value) {
    uint32_t result = 1;
    while (result < value && result < (1u << 15)) result <<= 1;
    return result;
}

}  // namespace

// Formats other than FMT_A8 are treated as the white kind, and page sides are at least 16. The
// first page is made by the first insert that needs one.
GlyphAtlas::GlyphAtlas(Device& device, Format format, uint32_t pageWidth, uint32_t pageHeight)
    : device_(device),
      format_(format == FMT_A8 ? FMT_A8 : FMT_A8R8G8B8),
      pageWidth_(std::max(pageWidth, 16u)),
      pageHeight_(std::max(pageHeight, 16u)) {}

void GlyphAtlas::clear() { pages_.clear(); }

bool GlyphAtlas::addPage(uint32_t width, uint32_t height) {
    Page page;
    if (failed(device_.createTexture(width, height, 1, 0, pageFormat(), POOL_MANAGED, page.texture)) || !page.texture)
        return false;
    pages_.push_back(std::move(page));
    return true;
}

// Takes the next free spot on the current shelf, or starts a new shelf when the row is full.
// Padding is reserved to the right and below, but `out` covers the glyph alone. On a page 256 wide
// with cursorX 250, a glyph 10 wide needs 11, so it goes to the next shelf at x 0.
bool GlyphAtlas::place(Page& page, uint32_t width, uint32_t height, Rect& out) {
    const uint32_t pageW = page.texture->width(), pageH = page.texture->height();
    const uint32_t w = width + kPadding, h = height + kPadding;
    if (w > pageW || h > pageH) return false;
    if (page.cursorX + w > pageW) {
        // Next shelf below the current one.
        page.shelfTop += page.shelfHeight;
        page.shelfHeight = 0;
        page.cursorX = 0;
    }
    if (page.shelfTop + h > pageH) return false;
    out = {int32_t(page.cursorX), int32_t(page.shelfTop), int32_t(page.cursorX + width),
           int32_t(page.shelfTop + height)};
    page.cursorX += w;
    // The shelf may still grow for a taller glyph because nothing lies below it yet; the next
    // shelf starts under the tallest one.
    page.shelfHeight = std::max(page.shelfHeight, h);
    return true;
}

bool GlyphAtlas::upload(Page& page, const Rect& rect, const uint8_t* coverage) {
    if (rect.width() == 0 || rect.height() == 0) return true;
    const uint32_t width = uint32_t(rect.width());
    const size_t texels = size_t(width) * size_t(rect.height());
    // Coverage already has the layout of an A8 page, one byte a texel with rows tightly packed, so
    // it goes up unconverted.
    if (format_ == FMT_A8) return succeeded(page.texture->writeRect(FACE_POSITIVE_X, 0, rect, coverage));
    // White with the coverage as alpha (luminance, alpha): a modulate by the
    // vertex colour gives the text colour.
    std::vector<uint8_t> whiteWithAlpha(texels * 2);
    for (size_t i = 0; i < texels; ++i) {
        whiteWithAlpha[2 * i] = 0xFF;
        whiteWithAlpha[2 * i + 1] = coverage[i];
    }
    return succeeded(page.texture->writeRect(FACE_POSITIVE_X, 0, rect, whiteWithAlpha.data()));
}

bool GlyphAtlas::insert(uint32_t width, uint32_t height, const uint8_t* coverage, AtlasSlot& out) {
    // An empty image succeeds without a page; its default slot has no area.
    if (width == 0 || height == 0) {
        out = AtlasSlot{};
        return true;
    }
    // Only the newest page is tried, so gaps left on earlier pages are not filled.
    if (!pages_.empty() && place(pages_.back(), width, height, out.rect)) {
        out.page = uint32_t(pages_.size() - 1);
        return upload(pages_.back(), out.rect, coverage);
    }
    // The padding is added before rounding, so a glyph 256 wide needs 257 and gets a page 512
    // wide. Smaller glyphs leave the page at its normal size.
    const uint32_t w = std::max(pageWidth_, nextPowerOfTwo(width + kPadding));
    const uint32_t h = std::max(pageHeight_, nextPowerOfTwo(height + kPadding));
    if (!addPage(w, h) || !place(pages_.back(), width, height, out.rect)) return false;
    out.page = uint32_t(pages_.size() - 1);
    return upload(pages_.back(), out.rect, coverage);
}

}  // namespace platform::gfx
