#pragma once
// A font drawn from glyph images through the sprite batch, so that text can
// be scaled and mixed into sprite drawing. Its glyphs come from a described
// glyph set, or are generated from a system font (outline and shadow
// included) at the current display size.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math_helpers.h"
#include "engine/core/xml_node.h"
#include "engine/resources/fonts/font.h"
#include "engine/resources/sprites/frect.h"

namespace Orvo {

class BitmapFontData;
struct BitmapGlyph;

class BitmapFont : public Font {
public:
    BitmapFont();
    // The font keys; the glyph set named by BITMAPFONT_DATA (else like
    // FONT_NAME) among those loaded, a copy of CREATE_PARAMS and
    // CREATE_BITMAP_FONT_DATA (non-zero: generate the glyphs).
    explicit BitmapFont(XMLNode& node);
    ~BitmapFont() override;
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Computes the height; a generating font renders its glyphs anew.
    void create() override;
    // A generating font drops its glyphs.
    void release() override;
    // A generating font that follows the screen, or whose glyphs are not
    // valid, renders them again (when it was created).
    void onResetDevice() override;
    // Generating: the whole pixels of the height computed by create.
    float getHeight(const bool& scaled) const override;
    void setHeight(const int32_t& height) override;

    // Renders the wanted characters into new glyph data (replacing the held
    // one); needs the device for the pages.
    void createBitmapFontData();

    BitmapFontData* getBitmapFontData() const { return data_; }
    // Holds a reference to the new data, drops the old one.
    void setBitmapFontData(BitmapFontData* data);
    bool generatesData() const { return generate_; }
    void setGeneratesData(bool generate) { generate_ = generate; }
    XMLNode& getCreateParams() { return createParams_; }
    float getPixelHeight() const { return pixelHeight_; }

private:
    void computeHeight();

    BitmapFontData* data_ = nullptr;
    float pixelHeight_ = 0.0f;
    bool generate_ = false;
    XMLNode createParams_;
};

// One glyph image of a laid-out text. lead, extent and advance are the
// glyph's min(A, 0), ink extent and A + B + C at the text's scale.
struct BitmapGlyphQuad {
    const BitmapGlyph* glyph = nullptr;
    FRect source;
    FRect destination;
    float lead = 0.0f;
    float extent = 0.0f;
    float advance = 0.0f;
};

struct BitmapTextLine {
    float width = 0.0f;
    std::vector<BitmapGlyphQuad> quads;
};

// A text laid out in glyph quads for a bitmap font, kept for drawing again.
class BitmapFontText : public FontText {
public:
    BitmapFontText() = default;
    BitmapFontText(const BitmapFontText&) = default;
    BitmapFontText& operator=(const BitmapFontText&) = default;
    ~BitmapFontText() override = default;

    BitmapFontText* clone() const override { return new BitmapFontText(*this); }
    // Words into lines (breaking with DT_WORDBREAK), lines aligned by the
    // flags, quads clipped at the rectangle without DT_NOCLIP and measured
    // with DT_CALCRECT.
    void layout() override;

    // Filled with DT_CALCRECT.
    platform::gfx::Rect measured;
    // Negative: the font's own size.
    float textScale = -1.0f;
    std::vector<BitmapTextLine> lines;
};

}  // namespace Orvo
