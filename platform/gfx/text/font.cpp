// DrawText on the device: layout, the glyph cache and the quads.

#include "platform/gfx/text/font.h"

#include <cmath>

#include "platform/gfx/device.h"

namespace platform::gfx {

namespace {

// Cuts a quad at the rectangle; the source edges follow in proportion.
// False when nothing of it is inside.
bool clipQuad(TextQuad& q, const Rect& rect) {
    const float left = float(rect.left), top = float(rect.top), right = float(rect.right), bottom = float(rect.bottom);
    // A quad that only touches an edge counts as outside. Past this test a side can be cut only if
    // the quad has extent on that axis, so the divisions by w and h below never divide by zero.
    if (q.right <= left || q.left >= right || q.bottom <= top || q.top >= bottom) return false;
    // Both scales are taken before an edge moves, so cutting two opposite sides uses the same
    // proportion. A quad from 0 to 10 with source 20 to 30, cut at left 4, gets source left 20 + 4
    // / 10 * 10 = 24.
    const float w = q.right - q.left, h = q.bottom - q.top;
    const float sw = q.srcRight - q.srcLeft, sh = q.srcBottom - q.srcTop;
    if (q.left < left) {
        q.srcLeft += (left - q.left) / w * sw;
        q.left = left;
    }
    if (q.right > right) {
        q.srcRight -= (q.right - right) / w * sw;
        q.right = right;
    }
    if (q.top < top) {
        q.srcTop += (top - q.top) / h * sh;
        q.top = top;
    }
    if (q.bottom > bottom) {
        q.srcBottom -= (q.bottom - bottom) / h * sh;
        q.bottom = bottom;
    }
    return true;
}

}  // namespace

DeviceFont::DeviceFont(Device& device, std::unique_ptr<FontFace> face, Format atlasFormat)
    : face_(std::move(face)), atlas_(device, atlasFormat) {}

// On failure `out` stays empty, since it is cleared first and set only once the face exists. No
// atlas page is made here; the first glyph with an image brings one.
Result DeviceFont::create(Device& device, const FontDesc& desc, std::unique_ptr<DeviceFont>& out, Format atlasFormat) {
    out.reset();
    std::unique_ptr<FontFace> face;
    const Result result = FontFace::create(desc, face);
    if (failed(result)) return result;
    out.reset(new DeviceFont(device, std::move(face), atlasFormat));
    return RESULT_OK;
}

// Finds or makes the cache entry for a code point. The reference stays valid while further glyphs
// are added, because unordered_map does not move its elements, but clearCache ends it.
const DeviceFont::CachedGlyph& DeviceFont::glyph(uint32_t codePoint) {
    auto it = cache_.find(codePoint);
    if (it != cache_.end()) return it->second;
    CachedGlyph cached;
    GlyphBitmap bitmap;
    // A glyph without pixels, or one that could not be rasterised or placed, is cached with
    // hasImage false. It is therefore not tried again on each draw, only after clearCache.
    if (face_->rasterize(codePoint, bitmap) && bitmap.width > 0 && bitmap.height > 0 &&
        atlas_.insert(uint32_t(bitmap.width), uint32_t(bitmap.height), bitmap.coverage.data(), cached.slot)) {
        cached.hasImage = true;
        cached.left = bitmap.left;
        cached.top = bitmap.top;
    }
    return cache_.emplace(codePoint, cached).first->second;
}

void DeviceFont::preloadText(const std::wstring& text) {
    for (uint32_t c : decodeUtf16(text))
        if (c >= 0x20) glyph(c);
}

void DeviceFont::clearCache() {
    // Cached slots name pages and places in the atlas, so the two must be emptied together. Quads
    // made earlier also carry those page numbers and do not fit the refilled atlas.
    cache_.clear();
    atlas_.clear();
}

int32_t DeviceFont::drawText(const std::wstring& text, Rect& rect, uint32_t flags, uint32_t argb,
                             std::vector<TextQuad>& out) {
    const TextLayoutResult layout = layoutText(text, rect, flags, *face_);
    // Measuring ends before a glyph is rasterised for drawing, so it leaves the atlas as it was
    // and `out` untouched.
    if (flags & DT_CALCRECT) {
        rect = layout.measured;
        return layout.height;
    }
    const float ascent = float(face_->ascent());
    for (const TextLine& line : layout.lines) {
        const float baseline = line.y + ascent;
        for (const PlacedChar& c : line.chars) {
            if (c.codePoint < 0x20 || c.codePoint == 0x20) continue;
            const CachedGlyph& g = glyph(c.codePoint);
            if (!g.hasImage) continue;
            TextQuad q;
            q.page = g.slot.page;
            q.argb = argb;
            // The pen is rounded to a whole pixel across, and `top` counts upwards from the
            // baseline, so it is subtracted. With pen 10.4, left 1, baseline 20 and top 9 the quad
            // starts at (11, 11).
            q.left = std::round(c.x) + float(g.left);
            q.top = baseline - float(g.top);
            q.right = q.left + float(g.slot.rect.width());
            q.bottom = q.top + float(g.slot.rect.height());
            q.srcLeft = float(g.slot.rect.left);
            q.srcTop = float(g.slot.rect.top);
            q.srcRight = float(g.slot.rect.right);
            q.srcBottom = float(g.slot.rect.bottom);
            // The cut comes before the 0..1 coordinates are worked out, as those are taken from
            // the source edges it moves.
            if (!(flags & DT_NOCLIP) && !clipQuad(q, rect)) continue;
            // The size is asked for each page because a page made for a large glyph can differ
            // from the rest. Texel 64 on a page 256 wide becomes 0.25.
            const float pw = float(atlas_.pageWidth(q.page)), ph = float(atlas_.pageHeight(q.page));
            q.u0 = q.srcLeft / pw;
            q.v0 = q.srcTop / ph;
            q.u1 = q.srcRight / pw;
            q.v1 = q.srcBottom / ph;
            out.push_back(q);
        }
    }
    return layout.height;
}

}  // namespace platform::gfx
