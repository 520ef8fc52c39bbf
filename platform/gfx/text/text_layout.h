#pragma once
// The one text-layout engine behind every DrawText-style call: lines from
// line feeds and word breaks, alignment of each line and of the whole block
// inside the rectangle, the measured rectangle and the returned height.
//
// Layout knows nothing of glyph images: it asks a TextMetrics for advances
// and the line height, and hands back pen positions per code point. The font
// (font.h) turns them into quads.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/types.h"

namespace platform::gfx {

// Draw flags, with the values of the Win32 text-format flags that the
// engine's descriptions and callers pass through unchanged.
enum TextFormat : uint32_t {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
};

// What layout needs of a font. Advances are in pixels (whole pixels for
// hinted fonts); code points are full Unicode scalars.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float advance(uint32_t codePoint) = 0;
    // Extra advance between two neighbours (0 when the font does no kerning).
    virtual float kerning(uint32_t /*left*/, uint32_t /*right*/) { return 0.0f; }
    // Distance between two baselines: the cell height, ascent + descent.
    virtual int32_t lineHeight() = 0;
};

struct PlacedChar {
    uint32_t codePoint = 0;
    float x = 0.0f;  // pen position, absolute
};

struct TextLine {
    float x = 0.0f;      // left edge after alignment
    float y = 0.0f;      // top of the line's cell
    float width = 0.0f;  // without the spaces dropped at a word break
    std::vector<PlacedChar> chars;
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    // The block's bounding box (aligned); for empty text the rectangle's
    // top-left corner with zero size.
    Rect measured;
    // What DrawText returns: the block's height, or with DT_VCENTER or
    // DT_BOTTOM the distance from the rectangle's top to the block's bottom.
    int32_t height = 0;
    int32_t lineHeight = 0;
};

// Decodes UTF-16 units (one per wchar_t) into code points; an unpaired
// surrogate becomes U+FFFD.
std::vector<uint32_t> decodeUtf16(const std::wstring& text);

// Lays out `text` in `rect` for `flags` (only the layout flags matter here;
// DT_NOCLIP and DT_CALCRECT are for the caller).
//  - Line feed, carriage return and CR LF end a line (ignored under
//    DT_SINGLELINE); a break at the very end adds no empty line.
//  - DT_WORDBREAK breaks at spaces and tabs and after '-' when the next word
//    would pass the rectangle's width; a single word wider than the rectangle
//    stays whole on its own line; the spaces at a break are dropped.
//  - Tabs advance like a space, or to the next stop of eight space widths
//    with DT_EXPANDTABS.
//  - DT_CENTER / DT_RIGHT align each line (right wins); DT_VCENTER /
//    DT_BOTTOM place the whole block (bottom wins), also when it has several
//    lines. Line positions are whole pixels.
TextLayoutResult layoutText(const std::wstring& text, const Rect& rect, uint32_t flags, TextMetrics& metrics);

}  // namespace platform::gfx
