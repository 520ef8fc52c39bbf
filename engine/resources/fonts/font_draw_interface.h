#pragma once
// A kind of font (device fonts here, bitmap fonts elsewhere) with its
// registry of named fonts and its drawing operations. The font manager
// routes every draw to the interface that owns the font.
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/sigslot.h"
#include "platform/gfx/types.h"

namespace Orvo {

class BaseSprite;
class Font;
class FontStyle;
class FontText;
class XMLNode;

class FontDrawInterface : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // The sprite batch that text drawing interrupts (and bitmap fonts draw
    // into); GUI labels set it before they draw text.
    static BaseSprite* activeSprite;

    FontDrawInterface();
    ~FontDrawInterface() override;
    FontDrawInterface(const FontDrawInterface&) = delete;
    FontDrawInterface& operator=(const FontDrawInterface&) = delete;

    // Drops every font's reference and empties the registry.
    virtual void releaseAll();
    virtual void loadConfig(XMLNode& node) = 0;
    // Creates every registered font; fonts added afterwards are created at once.
    virtual void createFonts();
    virtual void drawFontText(FontText& text);
    // With DT_CALCRECT the rectangle is measured and nothing is drawn. The
    // style must not be null.
    virtual void drawText(Font* font, const std::wstring& text, platform::gfx::Rect& rect, uint32_t flags,
                          const FontStyle* style) = 0;
    // Nothing for a name not registered here.
    virtual void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, platform::gfx::Rect& rect,
                                    uint32_t flags, const FontStyle* style) = 0;
    // The style is found in the font manager; an unknown style draws nothing.
    virtual void drawTextByNames(const std::wstring& fontName, const std::wstring& text, platform::gfx::Rect& rect,
                                 uint32_t flags, const std::wstring& styleName);
    virtual void preloadText(const std::wstring& fontName, const std::wstring& text);
    virtual bool ownsFont(const Font* font) const = 0;
    virtual bool ownsFontText(const FontText* text) const = 0;
    virtual bool hasFont(const std::wstring& name) const;
    virtual void onDeviceLost() {}
    virtual void onDeviceReset() {}
    // False for null, a font of another kind or a name already registered;
    // else holds a reference (and creates it once fonts are created).
    virtual bool addFont(Font* font);
    // False for null or an unregistered name; else drops the reference.
    virtual bool removeFont(Font* font);

    // The registered font of that exact name, or null.
    Font* findFont(const std::wstring& name) const;
    const std::map<std::wstring, Font*>& getFonts() const { return fonts_; }
    bool areFontsCreated() const { return fontsCreated_; }

protected:
    std::map<std::wstring, Font*> fonts_;
    bool fontsCreated_ = false;
};

}  // namespace Orvo
