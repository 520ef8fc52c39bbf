#pragma once
// The engine's font manager: the device fonts (its own registry), the font
// styles, the font files installed for the process, and the routing of every
// draw to the interface that owns the font. Further interfaces (bitmap
// fonts) are attached behind it and searched first.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/fonts/font_draw_interface.h"
#include "engine/resources/fonts/font_style.h"

namespace Orvo {

class BitmapFontInterface;
class FontResourceHandle;

class D3DXFontInterface : public FontDrawInterface {
public:
    // Constructed on the first call.
    static D3DXFontInterface* getInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    ~D3DXFontInterface() override;

    // The children of a "data\font.fnt" root: FONTSTYLE, FONT_RESOURCE, then
    // every interface's fonts.
    void loadFonts(XMLNode& root);
    // createFonts on every interface; true when every device font could be made.
    bool createAllFonts();
    // Bitmap fonts and other kinds: appended to the routing list (searched
    // before the device fonts) and owned from now on.
    void attachInterface(std::unique_ptr<FontDrawInterface> fontInterface);
    const std::vector<FontDrawInterface*>& getInterfaces() const { return interfaces_; }
    // The bitmap fonts, attached at construction right after the device fonts.
    BitmapFontInterface* getBitmapFontInterface() const { return bitmapFonts_; }

    // Searches the interfaces from the last to the first.
    Font* getFont(const std::wstring& name) const;
    FontStyle* getFontStyle(const std::wstring& name) const;
    // Keeps the first style of a name; false (and the style untouched) for a
    // name already present or null. Holds a reference.
    bool addFontStyle(FontStyle* style);

    void drawTextWithFont(Font* font, const std::wstring& text, platform::gfx::Rect& rect, uint32_t flags,
                          const FontStyle* style);
    void drawTextWithFontName(const std::wstring& fontName, const std::wstring& text, platform::gfx::Rect& rect,
                              uint32_t flags, const FontStyle* style);
    void drawTextWithStyleName(const std::wstring& fontName, const std::wstring& text, platform::gfx::Rect& rect,
                               uint32_t flags, const std::wstring& styleName);

    // False for null, a handle already listed or a name already listed.
    bool addFontResource(FontResourceHandle* resource);
    FontResourceHandle* findFontResource(const std::wstring& name) const;
    const std::vector<FontResourceHandle*>& getFontResources() const { return resources_; }

    // Device fonts.
    void loadConfig(XMLNode& node) override;
    void drawText(Font* font, const std::wstring& text, platform::gfx::Rect& rect, uint32_t flags,
                  const FontStyle* style) override;
    void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, platform::gfx::Rect& rect,
                            uint32_t flags, const FontStyle* style) override;
    bool ownsFont(const Font* font) const override;
    bool ownsFontText(const FontText* text) const override;

protected:
    D3DXFontInterface();

private:
    FontDrawInterface* findOwner(const Font* font) const;
    FontDrawInterface* findHolder(const std::wstring& fontName) const;

    std::vector<std::unique_ptr<FontDrawInterface>> attached_;
    std::map<std::wstring, FontStyle*> styles_;
    std::vector<FontDrawInterface*> interfaces_;
    std::vector<FontResourceHandle*> resources_;
    BitmapFontInterface* bitmapFonts_ = nullptr;
};

}  // namespace Orvo
