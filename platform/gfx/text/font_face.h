#pragma once
// A sized font face made like a GDI font (height, width, weight, italic,
// face name) on FreeType: its cell metrics, advances for layout and the
// glyph services of the bitmap-font generator (ABC widths, the Unicode
// ranges it covers, rasterised glyphs).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/text/font_registry.h"
#include "platform/gfx/text/text_layout.h"
#include "platform/gfx/types.h"

namespace platform::gfx {

struct FontDesc {
    // > 0: cell height (ascent + descent) in pixels; < 0: character (em)
    // height in pixels; 0: a default cell height of 16.
    int32_t height = 0;
    // Average character width in pixels; 0 keeps the face's proportions,
    // others stretch it horizontally.
    int32_t width = 0;
    int32_t weight = 400;  // 0 means 400
    bool italic = false;
    std::wstring faceName = L"Arial";
    // Apply the font's kerning pairs in layout (GDI-style text has none).
    bool kerning = false;
};

// GetCharABCWidthsFloat's triple: A the space before the ink, B the ink's
// width, C the space after; A + B + C is the advance.
struct AbcWidths {
    float a = 0.0f, b = 0.0f, c = 0.0f;
};

// A run of covered characters: low .. low + count - 1.
struct UnicodeRange {
    uint32_t low = 0;
    uint32_t count = 0;
    constexpr bool operator==(const UnicodeRange&) const = default;
};

// An 8-bit coverage image of one glyph (row 0 on top, `width` bytes per row)
// with its placement: `left` from the pen to the image's left edge, `top`
// from the baseline up to the image's top row.
struct GlyphBitmap {
    int32_t width = 0, height = 0;
    int32_t left = 0, top = 0;
    float advance = 0.0f;
    std::vector<uint8_t> coverage;
};

class FontFace : public TextMetrics {
public:
    // Fails (negative) only when no face can be resolved or loaded.
    static Result create(const FontDesc& desc, std::unique_ptr<FontFace>& out);
    ~FontFace() override;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontDesc& desc() const { return desc_; }
    const ResolvedFace& resolved() const { return resolved_; }
    bool syntheticBold() const { return syntheticBold_; }
    bool syntheticItalic() const { return syntheticItalic_; }

    // Cell metrics in whole pixels, as GDI's text metrics.
    int32_t ascent() const { return ascent_; }
    int32_t descent() const { return descent_; }
    int32_t cellHeight() const { return ascent_ + descent_; }
    // The em square in pixels (the character height).
    float emPixels() const { return emPixels_; }
    int32_t averageCharWidth() const { return averageWidth_; }

    // TextMetrics: hinted whole-pixel advances, as drawn.
    float advance(uint32_t codePoint) override;
    float kerning(uint32_t left, uint32_t right) override;
    int32_t lineHeight() override { return cellHeight(); }

    bool hasGlyph(uint32_t codePoint) const;
    // Unhinted widths of the characters first..last (inclusive).
    std::vector<AbcWidths> abcWidths(uint32_t first, uint32_t last);
    // The characters of the Basic Multilingual Plane the face maps to a
    // glyph, as sorted, merged runs.
    std::vector<UnicodeRange> unicodeRanges() const;
    // The glyph as drawn (hinted, anti-aliased, synthetic bold/oblique
    // applied). A character without ink gives an empty image with its advance.
    bool rasterize(uint32_t codePoint, GlyphBitmap& out);

private:
    struct Impl;
    FontFace();
    bool loadGlyph(uint32_t codePoint, bool hinted);

    std::unique_ptr<Impl> impl_;
    FontDesc desc_;
    ResolvedFace resolved_;
    bool syntheticBold_ = false;
    bool syntheticItalic_ = false;
    int32_t ascent_ = 0, descent_ = 0;
    float emPixels_ = 0.0f;
    int32_t averageWidth_ = 0;
};

}  // namespace platform::gfx
