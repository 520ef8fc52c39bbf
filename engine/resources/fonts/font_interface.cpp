/*
 * Loads styles, font files and fonts from one XML root and sends each draw to the interface that
 * can handle the font. The manager is itself the device-font interface and stands first in
 * interfaces_; attached interfaces follow it and are searched before it. A draw by name looks for
 * the interface holding that name, a draw by pointer for the one that owns the font's type. For
 * device fonts both end in drawText, which lays the text out into quads and puts them into the
 * engine's sprite batch, once per pass planned from the style. Styles and resources must be loaded
 * before fonts, and createAllFonts makes the device objects.
 */
#include "engine/resources/fonts/font_interface.h"

#include <vector>

#include "engine/core/xml_node.h"
#include "engine/resources/fonts/bitmap_font_interface.h"
#include "engine/resources/sprites/d3dx_sprite.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/fonts/font.h"
#include "engine/resources/fonts/font_resource.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/text/font.h"
#include "platform/gfx/sprite.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

std::unique_ptr<D3DXFontInterface>& fontInterfaceSlot() {
    static std::unique_ptr<D3DXFontInterface> instance;
    return instance;
}

// The device-font renderer of the engine's sprites, null before the device
// interface made them.
D3DXSprite* engineTextSprite() { return D3DInterface::getInstance().getEngineSprites(); }

// Puts one DrawText's glyph quads into the open batch.
void drawQuads(platform::gfx::Sprite& sprite, const platform::gfx::DeviceFont& font,
               const std::vector<platform::gfx::TextQuad>& quads) {
    // One text may use several atlas pages, so the texture is chosen per quad.
    for (const platform::gfx::TextQuad& quad : quads) {
        const platform::gfx::Rect source{int32_t(quad.srcLeft), int32_t(quad.srcTop), int32_t(quad.srcRight),
                                         int32_t(quad.srcBottom)};
        const platform::math::Vector3 position(quad.left, quad.top, 0.0f);
        sprite.draw(font.atlas().pageTexture(quad.page), &source, nullptr, &position, quad.argb);
    }
}

}  // namespace

D3DXFontInterface* D3DXFontInterface::getInstance() {
    // The slot is filled only after the constructor returns, so nothing the constructor runs may
    // call getInstance: it would find the slot empty and start another construction.
    auto& instance = fontInterfaceSlot();
    if (!instance) instance.reset(new D3DXFontInterface());
    return instance.get();
}

void D3DXFontInterface::resetForTests() {
    fontInterfaceSlot().reset();
    // activeSprite is static and outlives the instance, so it is cleared here; the next
    // constructor sets it again.
    activeSprite = nullptr;
}

D3DXFontInterface::D3DXFontInterface() {
    // This object goes in first, so the backward searches reach the device fonts last.
    interfaces_.push_back(this);
    auto bitmapFonts = std::make_unique<BitmapFontInterface>();
    bitmapFonts_ = bitmapFonts.get();
    attachInterface(std::move(bitmapFonts));
    activeSprite = engineTextSprite();
}

D3DXFontInterface::~D3DXFontInterface() {
    // Fonts go first, while every interface still exists and the resources they refer to are still
    // listed. The list includes this object, so the base destructor later finds an empty registry.
    // Attached interfaces are destroyed next, and the manager's own references to resources and
    // styles are dropped last.
    for (auto it = interfaces_.rbegin(); it != interfaces_.rend(); ++it) (*it)->releaseAll();
    attached_.clear();
    for (FontResourceHandle* resource : resources_) resource->release();
    resources_.clear();
    for (auto& entry : styles_) entry.second->release();
    styles_.clear();
}

void D3DXFontInterface::attachInterface(std::unique_ptr<FontDrawInterface> fontInterface) {
    if (!fontInterface) return;
    // The raw pointer has to be taken before the move, which leaves fontInterface null.
    interfaces_.push_back(fontInterface.get());
    attached_.push_back(std::move(fontInterface));
}

void D3DXFontInterface::loadFonts(XMLNode& root) {
    for (int32_t i = 0; XMLNode* node = root.getChild(L"FONTSTYLE", i); ++i) {
        auto* style = new FontStyle(*node);
        addFontStyle(style);
        style->release();  // the map keeps its own reference; a refused style is deleted here
    }
    // Registering a face from memory is complete when the call returns, so
    // the fonts below can use it at once.
    for (int32_t i = 0; XMLNode* node = root.getChild(L"FONT_RESOURCE", i); ++i) {
        auto* resource = new FontResourceHandle(*node);
        // A resource whose name is already listed is refused, and the release below then deletes
        // it, which also uninstalls its file.
        addFontResource(resource);
        resource->release();
    }
    for (FontDrawInterface* fontInterface : interfaces_) fontInterface->loadConfig(root);
}

bool D3DXFontInterface::createAllFonts() {
    for (FontDrawInterface* fontInterface : interfaces_) fontInterface->createFonts();
    // Without a device there is nothing to make, which counts as success. Otherwise getDeviceFont
    // has to be asked, because a font is marked created even when no face could be made. Only this
    // registry's fonts are checked; failures in attached interfaces do not change the result.
    bool allMade = D3DInterface::getInstance().getDevice() == nullptr;
    if (allMade) return true;
    allMade = true;
    for (auto& entry : fonts_) {
        auto* font = dynamic_cast<D3DXFont*>(entry.second);
        if (font && !font->getDeviceFont()) allMade = false;
    }
    return allMade;
}

Font* D3DXFontInterface::getFont(const std::wstring& name) const {
    // When an attached interface and this registry both hold the name, the attached one's font is
    // returned.
    for (auto it = interfaces_.rbegin(); it != interfaces_.rend(); ++it)
        if (Font* font = (*it)->findFont(name)) return font;
    return nullptr;
}

FontStyle* D3DXFontInterface::getFontStyle(const std::wstring& name) const {
    const auto found = styles_.find(name);
    return found == styles_.end() ? nullptr : found->second;
}

bool D3DXFontInterface::addFontStyle(FontStyle* style) {
    if (!style || styles_.count(style->getName()) != 0) return false;
    styles_[style->getName()] = style;
    style->addRef();
    return true;
}

// Ownership goes by the font's type, so a font that was never registered can still be drawn by
// pointer. findHolder goes by name and needs the registration.
FontDrawInterface* D3DXFontInterface::findOwner(const Font* font) const {
    for (auto it = interfaces_.rbegin(); it != interfaces_.rend(); ++it)
        if ((*it)->ownsFont(font)) return *it;
    return nullptr;
}

FontDrawInterface* D3DXFontInterface::findHolder(const std::wstring& fontName) const {
    for (auto it = interfaces_.rbegin(); it != interfaces_.rend(); ++it)
        if ((*it)->hasFont(fontName)) return *it;
    return nullptr;
}

void D3DXFontInterface::drawTextWithFont(Font* font, const std::wstring& text, platform::gfx::Rect& rect,
                                         uint32_t flags, const FontStyle* style) {
    if (FontDrawInterface* owner = findOwner(font)) owner->drawText(font, text, rect, flags, style);
}

void D3DXFontInterface::drawTextWithFontName(const std::wstring& fontName, const std::wstring& text,
                                             platform::gfx::Rect& rect, uint32_t flags, const FontStyle* style) {
    if (FontDrawInterface* holder = findHolder(fontName))
        holder->drawTextByFontName(fontName, text, rect, flags, style);
}

void D3DXFontInterface::drawTextWithStyleName(const std::wstring& fontName, const std::wstring& text,
                                              platform::gfx::Rect& rect, uint32_t flags,
                                              const std::wstring& styleName) {
    // The holder's drawTextByNames comes back to this manager for the style, so styles are shared
    // by all kinds of font.
    if (FontDrawInterface* holder = findHolder(fontName))
        holder->drawTextByNames(fontName, text, rect, flags, styleName);
}

bool D3DXFontInterface::addFontResource(FontResourceHandle* resource) {
    if (!resource) return false;
    for (FontResourceHandle* listed : resources_)
        if (listed == resource || listed->getName() == resource->getName()) return false;
    resource->addRef();
    resources_.push_back(resource);
    return true;
}

FontResourceHandle* D3DXFontInterface::findFontResource(const std::wstring& name) const {
    for (FontResourceHandle* resource : resources_)
        if (resource->getName() == name) return resource;
    return nullptr;
}

void D3DXFontInterface::loadConfig(XMLNode& node) {
    for (int32_t i = 0; XMLNode* child = node.getChild(L"D3DXFONT", i); ++i) {
        auto* font = new D3DXFont(*child);
        // A second D3DXFONT of the same name is refused here and deleted by the release below, so
        // the first one stays.
        addFont(font);
        font->NamedObject::release();
    }
}

void D3DXFontInterface::drawText(Font* font, const std::wstring& text, platform::gfx::Rect& rect, uint32_t flags,
                                 const FontStyle* style) {
    // A null style would be a caller's fault; it draws nothing instead of crashing.
    if (!style) return;
    D3DXSprite* sprite = engineTextSprite();
    // Another open batch is ended (drawing what it holds, so the text lands
    // on top) and begun again afterwards.
    BaseSprite* interrupted = nullptr;
    if (activeSprite && activeSprite != sprite && activeSprite->isInBegin()) {
        interrupted = activeSprite;
        interrupted->End();
    }
    auto* d3dxFont = dynamic_cast<D3DXFont*>(font);
    // Fetched anew for each draw, since getDeviceFont makes the font again after a change of
    // device; a pointer kept between draws could dangle.
    platform::gfx::DeviceFont* deviceFont = d3dxFont ? d3dxFont->getDeviceFont() : nullptr;
    std::vector<platform::gfx::TextQuad> quads;
    // This branch needs no sprite, so text can be measured before the engine's sprites exist.
    if (deviceFont && (flags & platform::gfx::DT_CALCRECT) != 0) {
        // Measuring: only the caller's rectangle changes.
        deviceFont->drawText(text, rect, flags, 0, quads);
    } else if (deviceFont && sprite) {
        // began is true only when the batch was opened here, so a batch the caller had already
        // opened stays open. If Begin fails, batch is null and nothing is drawn.
        const bool began = !sprite->isInBegin() && sprite->Begin(D3DXSPRITE_ALPHABLEND);
        platform::gfx::Sprite* batch = sprite->isInBegin() ? sprite->getD3DXSprite()->get() : nullptr;
        if (batch) {
            // The quads are already placed from the rectangle's coordinates, so a transform left
            // on the batch would move the text a second time. The old one is put back after the
            // last pass.
            const platform::math::Matrix saved = batch->getTransform();
            batch->setTransform(platform::math::matrixIdentity());
            for (const StyledTextDraw& draw : planStyledDraws(*style)) {
                // The vector is shared by the passes; emptying it keeps each drawQuads call to the
                // glyphs and colour of its own pass.
                quads.clear();
                if (draw.background) {
                    // drawText takes the rectangle by reference, so shifted passes work on a copy
                    // and offsets cannot add up. With left 10 and dx 3 a pass starts at 13, and
                    // the next one counts from 10 again. The foreground pass gets the caller's own
                    // rectangle.
                    platform::gfx::Rect moved{rect.left + draw.dx, rect.top + draw.dy, rect.right + draw.dx,
                                              rect.bottom + draw.dy};
                    deviceFont->drawText(text, moved, flags, draw.argb, quads);
                } else {
                    deviceFont->drawText(text, rect, flags, draw.argb, quads);
                }
                drawQuads(*batch, *deviceFont, quads);
            }
            batch->setTransform(saved);
        }
        if (began) sprite->End();
    }
    // Whoever opened the interrupted batch finds it open again and still has to end it.
    if (interrupted) interrupted->Begin(D3DXSPRITE_ALPHABLEND);
}

void D3DXFontInterface::drawTextByFontName(const std::wstring& fontName, const std::wstring& text,
                                           platform::gfx::Rect& rect, uint32_t flags, const FontStyle* style) {
    Font* font = findFont(fontName);
    if (!font || !ownsFont(font)) return;
    drawText(font, text, rect, flags, style);
}

// dynamic_cast turns null into null, so a null font has no owner here and drawTextWithFont does
// not reach this drawText with it.
bool D3DXFontInterface::ownsFont(const Font* font) const { return dynamic_cast<const D3DXFont*>(font) != nullptr; }

bool D3DXFontInterface::ownsFontText(const FontText* text) const {
    return text && dynamic_cast<const D3DXFont*>(text->font) != nullptr;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::D3DXFontInterface::resetForTests)
