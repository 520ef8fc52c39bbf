#pragma once
// The bitmap fonts of the font manager and their glyph sets. Text is laid
// out in glyph quads and drawn into the active sprite batch.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/fonts/font_draw_interface.h"

namespace Orvo {

class BitmapFontData;

class BitmapFontInterface : public FontDrawInterface {
public:
    BitmapFontInterface() = default;
    ~BitmapFontInterface() override;

    // The fonts, then every glyph set.
    void releaseAll() override;
    // Every BITMAPFONT_DATA child, then every BITMAPFONT child.
    void loadConfig(XMLNode& node) override;
    // A laid-out BitmapFontText; other texts draw nothing.
    void drawFontText(FontText& text) override;
    // Lays the text out; with DT_CALCRECT the measured rectangle is written
    // back and nothing is drawn. Fonts of another kind do nothing.
    void drawText(Font* font, const std::wstring& text, platform::gfx::Rect& rect, uint32_t flags,
                  const FontStyle* style) override;
    void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, platform::gfx::Rect& rect,
                            uint32_t flags, const FontStyle* style) override;
    bool ownsFont(const Font* font) const override;
    bool ownsFontText(const FontText* text) const override;

    // False for null, data already listed or a name already listed; else
    // holds a reference.
    bool addBitmapFontData(BitmapFontData* data);
    // The first listed glyph set of that name, or null.
    BitmapFontData* findBitmapFontData(const std::wstring& name) const;
    const std::vector<BitmapFontData*>& getBitmapFontData() const { return data_; }

    // The font manager's bitmap interface.
    static BitmapFontInterface* get();

private:
    void releaseData();

    std::vector<BitmapFontData*> data_;
};

}  // namespace Orvo
