#pragma once
// Named fonts. A Font holds what a GDI font request holds (face, height,
// width, weight, italic) at the reference size of 1024 x 768 and, when it
// scales with the screen, follows the display mode. D3DXFont draws through
// the platform's device font.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/resources/fonts/font_style.h"
#include "platform/gfx/text/font_face.h"
#include "platform/gfx/types.h"

namespace platform::gfx {
class Device;
class DeviceFont;
}  // namespace platform::gfx

namespace Orvo {

class FontResourceHandle;
class XMLNode;

class Font : public NamedObject {
public:
    // Arial, 15 high, width 0, weight 400, upright, scaling with the screen.
    Font();
    // The keys NAME, FONT_NAME, HEIGHT, WIDTH, ITALIC, SIZE,
    // SCALE_WITH_SCREEN, USE_FONT_RESOURCE (the resource named so, else the
    // one named like FONT_NAME, among those already loaded).
    explicit Font(XMLNode& node);
    // Copies every field; holds its own reference to the resource.
    Font(const Font& other);
    Font& operator=(const Font&) = delete;
    ~Font() override;

    virtual void create() = 0;
    // Drops the device object (created = false). Hides the reference count's
    // release: holders drop their reference with NamedObject::release.
    virtual void release() = 0;
    virtual void onLostDevice() {}
    virtual void onResetDevice() {}
    // The scaled height when asked for and the font scales, else HEIGHT.
    virtual float getHeight(const bool& scaled) const;
    virtual int32_t getWeight() const { return weight_; }
    virtual void setFaceName(const std::wstring& faceName) { faceName_ = faceName; }
    virtual void setHeight(const int32_t& height) { height_ = height; }
    virtual void setWeight(const int32_t& weight) { weight_ = weight; }
    virtual void preloadText(const std::wstring&) {}

    // HEIGHT and WIDTH for the current display mode: scaled from 768 rows and
    // 1024 columns when the font scales and a display mode is known.
    int32_t scaledHeight() const;
    int32_t scaledWidth() const;
    // What the font layer is asked for: the scaled size, weight, italic and
    // face name.
    platform::gfx::FontDesc deviceDesc() const;

    const std::wstring& getFaceName() const { return faceName_; }
    int32_t getRawHeight() const { return height_; }
    int32_t getWidth() const { return width_; }
    bool isItalic() const { return italic_; }
    bool isCreated() const { return created_; }
    bool scalesWithScreen() const { return scaleWithScreen_; }
    FontResourceHandle* getFontResource() const { return resource_; }

    sigslot::signal1<Font&> fontCreated;

protected:
    std::wstring faceName_ = L"Arial";
    int32_t height_ = 15;
    int32_t width_ = 0;
    bool italic_ = false;
    int32_t weight_ = 400;
    bool created_ = false;
    bool scaleWithScreen_ = true;
    FontResourceHandle* resource_ = nullptr;

private:
    void connectDevice();
};

class D3DXFont : public Font {
public:
    D3DXFont();
    explicit D3DXFont(XMLNode& node);
    // The copy has no device font until it is created.
    D3DXFont(const D3DXFont& other);
    ~D3DXFont() override;

    // Makes the device font (falling back to "Arial"); created even when
    // neither face could be made or there is no device.
    void create() override;
    void release() override;
    void onResetDevice() override;
    void setFaceName(const std::wstring& faceName) override;
    void setHeight(const int32_t& height) override;
    void setWeight(const int32_t& weight) override;
    void preloadText(const std::wstring& text) override;

    // The device font when it belongs to the current device (a font made on
    // an earlier device is made again); null when there is none.
    platform::gfx::DeviceFont* getDeviceFont();

private:
    void recreate();

    std::unique_ptr<platform::gfx::DeviceFont> deviceFont_;
    platform::gfx::Device* device_ = nullptr;
};

// A prepared text: what a draw needs, kept for drawing it again.
class FontText {
public:
    FontText() = default;
    FontText(const FontText&) = default;
    FontText& operator=(const FontText&) = default;
    virtual ~FontText() = default;
    virtual FontText* clone() const { return new FontText(*this); }
    // Plain fonts lay out while drawing.
    virtual void layout() {}

    std::wstring text;
    Font* font = nullptr;
    FontStyle style;
    uint32_t flags = 0;
    platform::gfx::Rect rect;
};

}  // namespace Orvo
