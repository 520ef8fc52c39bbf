#pragma once
// The glyph set of a bitmap font: glyph images in textures of a private
// texture manager, a record per glyph and a table from character code to
// glyph number. Read from a BITMAPFONT_DATA description or rendered from a
// system font by the generator (bitmap_font_generator.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/resources/fonts/bitmap_font_generator.h"
#include "platform/gfx/types.h"

namespace Orvo {

class D3DXFont;
class FontStyle;
class Texture2D;
class TextureManager;
class XMLNode;

// One glyph: its cell in a texture and its Win32-style ABC widths (A the
// space before the ink, B the ink, C the space after it).
struct BitmapGlyph {
    Texture2D* texture = nullptr;
    platform::gfx::Rect cell;
    float width = 0.0f;
    float height = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
};

class BitmapFontData : public NamedObject {
public:
    // Every 16-bit unit has an entry, so any character of a wide string can
    // be looked up.
    static constexpr uint32_t TABLE_SIZE = 0x10000;
    // Glyph numbers are stored in 16 signed bits.
    static constexpr uint32_t MAX_GLYPHS = 0x8000;

    // No glyphs, not valid.
    BitmapFontData();
    // A BITMAPFONT_DATA node: NAME, TEXTUREN, TEXTUR, ZERO_SIZE, OFFSETS and
    // the LETTER children.
    explicit BitmapFontData(XMLNode& node);
    // Renders the placed characters of a laid-out table into page textures
    // of the given size with the device font and style. naturalHeight is the
    // font height at which the glyph images have their natural size.
    BitmapFontData(const std::wstring& name, const GeneratedCharacterTable& table, D3DXFont& font, float naturalHeight,
                   uint32_t pageWidth, uint32_t pageHeight, int32_t lastPage, const FontStyle& style);
    ~BitmapFontData() override;
    BitmapFontData(const BitmapFontData&) = delete;
    BitmapFontData& operator=(const BitmapFontData&) = delete;

    bool isValid() const { return valid_; }
    const std::vector<BitmapGlyph>& getGlyphs() const { return glyphs_; }
    // The character's own glyph number; 0 for characters without one and for
    // codes beyond the table.
    int16_t getGlyphNumber(uint32_t character) const;
    // Null for numbers outside the glyph list.
    const BitmapGlyph* getGlyph(int32_t number) const;
    // The glyph a character draws with: its own, else glyph 0; null when the
    // data has no glyphs.
    const BitmapGlyph* findGlyph(uint32_t character) const;
    // 1 / the font height at which the glyphs have their natural size.
    float getZeroSize() const { return zeroSize_; }
    // The extra border of every cell: left, top (<= 0), right, bottom (>= 0).
    const GlyphCellBorder& getOffsets() const { return offsets_; }
    TextureManager& getTextures() { return *textures_; }

private:
    void readLetter(XMLNode& letter, Texture2D* defaultTexture);
    // Appends a glyph and points the character at it; false (with a log
    // line) once the glyph numbers are used up.
    bool appendGlyph(uint32_t character, const BitmapGlyph& glyph);
    void renderPages(const GeneratedCharacterTable& table, D3DXFont& font, uint32_t pageWidth, uint32_t pageHeight,
                     int32_t lastPage, const FontStyle& style);

    bool valid_ = false;
    std::vector<BitmapGlyph> glyphs_;
    std::vector<int16_t> table_;
    std::unique_ptr<TextureManager> textures_;
    float zeroSize_ = 1.0f;
    GlyphCellBorder offsets_;
};

}  // namespace Orvo
