/*
 * Keeps one kind of font in a registry by name, holding a counted reference per entry, and
 * resolves names to fonts and styles for drawing. The drawing itself is left to the derived
 * class's drawText and drawTextByFontName. Registered fonts wait without a device object until
 * createFonts has run; from then on addFont creates each font as it enters.
 */
#include "engine/resources/fonts/font_draw_interface.h"

#include "engine/resources/fonts/font.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/runtime/d3d_interface.h"

namespace Orvo {

BaseSprite* FontDrawInterface::activeSprite = nullptr;

FontDrawInterface::FontDrawInterface() {
    D3DInterface& d3d = D3DInterface::getInstance();
    d3d.onDeviceLost.connect(this, &FontDrawInterface::onDeviceLost);
    d3d.onDeviceReset.connect(this, &FontDrawInterface::onDeviceReset);
}

// The derived part is already gone here, so an override of releaseAll has to run before
// destruction starts, as ~D3DXFontInterface arranges for its interfaces.
FontDrawInterface::~FontDrawInterface() { FontDrawInterface::releaseAll(); }

void FontDrawInterface::releaseAll() {
    // The map is swapped out first, so a font destructor that reached back into this registry
    // would find it empty, not half released.
    std::map<std::wstring, Font*> fonts;
    fonts.swap(fonts_);
    for (auto& entry : fonts)
        if (entry.second) entry.second->NamedObject::release();
}

void FontDrawInterface::createFonts() {
    for (auto& entry : fonts_)
        if (entry.second) entry.second->create();
    fontsCreated_ = true;
}

void FontDrawInterface::drawFontText(FontText& text) {
    drawText(text.font, text.text, text.rect, text.flags, &text.style);
}

void FontDrawInterface::drawTextByNames(const std::wstring& fontName, const std::wstring& text,
                                        platform::gfx::Rect& rect, uint32_t flags, const std::wstring& styleName) {
    const FontStyle* style = D3DXFontInterface::getInstance()->getFontStyle(styleName);
    if (!style) return;
    drawTextByFontName(fontName, text, rect, flags, style);
}

void FontDrawInterface::preloadText(const std::wstring& fontName, const std::wstring& text) {
    if (Font* font = findFont(fontName)) font->preloadText(text);
}

bool FontDrawInterface::hasFont(const std::wstring& name) const { return findFont(name) != nullptr; }

bool FontDrawInterface::addFont(Font* font) {
    if (!font || !ownsFont(font) || fonts_.count(font->getName()) != 0) return false;
    fonts_[font->getName()] = font;
    font->addRef();
    if (fontsCreated_) font->create();
    return true;
}

bool FontDrawInterface::removeFont(Font* font) {
    if (!font) return false;
    // The match is by name alone, so the reference dropped is that of the stored font, whichever
    // object was passed.
    const auto found = fonts_.find(font->getName());
    if (found == fonts_.end()) return false;
    Font* stored = found->second;
    fonts_.erase(found);
    if (stored) stored->NamedObject::release();
    return true;
}

Font* FontDrawInterface::findFont(const std::wstring& name) const {
    const auto found = fonts_.find(name);
    return found == fonts_.end() ? nullptr : found->second;
}

}  // namespace Orvo
