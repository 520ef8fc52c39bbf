/*
 * Keeps a counted list of glyph sets and draws laid-out text as textured quads through a sprite
 * batch. drawText builds a temporary BitmapFontText, lays it out, and then either hands back the
 * measured rectangle or passes the text on to drawFontText, which also takes texts laid out
 * earlier. Which fonts and texts belong here is decided by their dynamic type. The list owns one
 * reference per glyph set, taken in addBitmapFontData and given back in releaseData.
 */
#include "engine/resources/fonts/bitmap_font_interface.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/xml_node.h"
#include "engine/resources/fonts/bitmap_font.h"
#include "engine/resources/fonts/bitmap_font_data.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/text/text_layout.h"

namespace Orvo {

namespace {

// The sum is formed in 64 bits, so an edge already at INT32_MAX moved by 2 is clamped back instead
// of wrapping round. An edge at 10.9 moved by 2 becomes 12.
platform::gfx::Rect truncated(const FRect& rect, int32_t dx, int32_t dy) {
    // Offsets are a few pixels; saturated coordinates stay far off screen.
    auto moved = [](float value, int32_t by) {
        return int32_t(std::clamp<int64_t>(int64_t(truncateToInt(value)) + by, INT32_MIN, INT32_MAX));
    };
    return platform::gfx::Rect{moved(rect.x_min, dx), moved(rect.y_min, dy), moved(rect.x_max, dx),
                               moved(rect.y_max, dy)};
}

// The source is cut to whole texels while the destination keeps its fractions.
void drawQuad(BaseSprite& sprite, const BitmapGlyphQuad& quad, const FRect& destination, uint32_t argb) {
    const platform::gfx::Rect source = truncated(quad.source, 0, 0);
    sprite.drawTextureInRect(quad.glyph->texture, &source, &destination, SDP_SCALE, SDP_SCALE, &argb);
}

}  // namespace

BitmapFontInterface::~BitmapFontInterface() { releaseData(); }

BitmapFontInterface* BitmapFontInterface::get() { return D3DXFontInterface::getInstance()->getBitmapFontInterface(); }

void BitmapFontInterface::releaseAll() {
    FontDrawInterface::releaseAll();
    releaseData();
}

// The list is emptied before the first release, so code that runs during a release finds no
// half-released entries, and a second call does nothing.
void BitmapFontInterface::releaseData() {
    std::vector<BitmapFontData*> data;
    data.swap(data_);
    for (BitmapFontData* entry : data) entry->release();
}

void BitmapFontInterface::loadConfig(XMLNode& node) {
    for (int32_t i = 0; XMLNode* child = node.getChild(L"BITMAPFONT_DATA", i); ++i) {
        auto* data = new BitmapFontData(*child);
        addBitmapFontData(data);
        // Drops the creator's reference, which leaves the list as holder. Data refused for a
        // duplicate name is freed here.
        data->release();
    }
    for (int32_t i = 0; XMLNode* child = node.getChild(L"BITMAPFONT", i); ++i) {
        auto* font = new BitmapFont(*child);
        addFont(font);
        // The qualified call reaches the reference count, not a release() of the font class with
        // another meaning, such as the one in D3DXFont that drops the device font.
        font->NamedObject::release();
    }
}

bool BitmapFontInterface::addBitmapFontData(BitmapFontData* data) {
    if (!data) return false;
    // Refusing names already listed keeps the lookup in findBitmapFontData unambiguous.
    for (const BitmapFontData* listed : data_)
        if (listed == data || listed->getName() == data->getName()) return false;
    data->addRef();
    data_.push_back(data);
    return true;
}

BitmapFontData* BitmapFontInterface::findBitmapFontData(const std::wstring& name) const {
    for (BitmapFontData* data : data_)
        if (data->getName() == name) return data;
    return nullptr;
}

void BitmapFontInterface::drawFontText(FontText& fontText) {
    auto* text = dynamic_cast<BitmapFontText*>(&fontText);
    if (!text) return;
    BaseSprite* sprite = activeSprite;
    if (!sprite) sprite = D3DInterface::getInstance().getEngineSprites();
    if (!sprite) return;
    // A batch is begun only when none is running, and only that one is ended below. A caller's
    // open batch therefore stays open.
    const bool began = !sprite->isInBegin() && sprite->Begin(D3DXSPRITE_ALPHABLEND);
    if (!sprite->isInBegin()) return;

    const FontStyle& style = text->style;
    // All shadow and outline quads go out before the first foreground quad. In a single pass, the
    // shadow of one glyph could cover the face of its neighbour.
    const std::vector<StyledTextDraw> draws = planStyledDraws(style);
    for (const BitmapTextLine& line : text->lines) {
        for (const BitmapGlyphQuad& quad : line.quads) {
            // The gap between words has no glyph when the set lacks a blank. It takes up width in
            // the layout but draws nothing.
            if (!quad.glyph) continue;
            for (const StyledTextDraw& draw : draws) {
                if (!draw.background) continue;
                drawQuad(*sprite, quad, FRect(truncated(quad.destination, draw.dx, draw.dy)), draw.argb);
            }
        }
    }
    const uint32_t foreground = packFontColor(style.foreground);
    for (const BitmapTextLine& line : text->lines)
        for (const BitmapGlyphQuad& quad : line.quads)
            if (quad.glyph) drawQuad(*sprite, quad, quad.destination, foreground);
    if (began) sprite->End();
}

void BitmapFontInterface::drawText(Font* font, const std::wstring& text, platform::gfx::Rect& rect, uint32_t flags,
                                   const FontStyle* style) {
    if (!ownsFont(font) || !style) return;
    BitmapFontText fontText;
    fontText.font = font;
    fontText.style = *style;
    // A negative text scale makes layout() leave the factor out, so the font's own height alone
    // sets the size.
    fontText.textScale = -1.0f;
    fontText.text = text;
    fontText.flags = flags;
    fontText.rect = rect;
    fontText.measured = rect;
    fontText.layout();
    // Measuring ends here, before a sprite is looked up or a batch is begun.
    if (flags & platform::gfx::DT_CALCRECT) {
        rect = fontText.measured;
        return;
    }
    drawFontText(fontText);
}

void BitmapFontInterface::drawTextByFontName(const std::wstring& fontName, const std::wstring& text,
                                             platform::gfx::Rect& rect, uint32_t flags, const FontStyle* style) {
    Font* font = findFont(fontName);
    if (!font || !ownsFont(font)) return;
    drawText(font, text, rect, flags, style);
}

// A null font gives false as well, since the cast of null is null.
bool BitmapFontInterface::ownsFont(const Font* font) const { return dynamic_cast<const BitmapFont*>(font) != nullptr; }

bool BitmapFontInterface::ownsFontText(const FontText* text) const {
    return dynamic_cast<const BitmapFontText*>(text) != nullptr;
}

}  // namespace Orvo
