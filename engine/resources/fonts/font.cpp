/*
 * Holds the description of a font and, in D3DXFont, the device font made from it. Every
 * constructor connects the font to the device's lost and reset signals. create() builds the device
 * font and announces it, release() drops it, and the setters rebuild it if it was already created.
 * Access goes through getDeviceFont, which notices when the device has been replaced.
 */
#include "engine/resources/fonts/font.h"

#include "engine/core/xml_node.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/fonts/font_resource.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/text/font.h"

namespace Orvo {

Font::Font() { connectDevice(); }

Font::Font(XMLNode& node) : NamedObject(node) {
    if (const XMLAttribute* attribute = node.findAttribute(L"FONT_NAME")) faceName_ = attribute->getValue();
    readAttribute(node, L"HEIGHT", height_);
    readAttribute(node, L"WIDTH", width_);
    readAttributeFlag(node, L"ITALIC", italic_);
    // The SIZE attribute sets the weight; the dimensions come from HEIGHT and WIDTH.
    readAttribute(node, L"SIZE", weight_);
    readAttributeFlag(node, L"SCALE_WITH_SCREEN", scaleWithScreen_);
    const XMLAttribute* use = node.findAttribute(L"USE_FONT_RESOURCE");
    // Without USE_FONT_RESOURCE the face name itself is looked up. A resource that is found is
    // held by a reference until the destructor.
    resource_ = D3DXFontInterface::getInstance()->findFontResource(use ? use->getValue().str() : faceName_);
    if (resource_) resource_->addRef();
    connectDevice();
}

Font::Font(const Font& other)
    : NamedObject(other),
      faceName_(other.faceName_),
      height_(other.height_),
      width_(other.width_),
      italic_(other.italic_),
      weight_(other.weight_),
      created_(other.created_),
      scaleWithScreen_(other.scaleWithScreen_),
      resource_(other.resource_) {
    if (resource_) resource_->addRef();
    // The signal connections belong to the object they were made for, so a copy has to make its
    // own.
    connectDevice();
}

Font::~Font() {
    if (resource_) resource_->release();
}

void Font::connectDevice() {
    D3DInterface& d3d = D3DInterface::getInstance();
    d3d.onDeviceLost.connect(this, &Font::onLostDevice);
    d3d.onDeviceReset.connect(this, &Font::onResetDevice);
}

float Font::getHeight(const bool& scaled) const { return float(scaled && scaleWithScreen_ ? scaledHeight() : height_); }

int32_t Font::scaledHeight() const {
    const uint32_t display = D3DInterface::getInstance().getHeight();
    // Without a display mode there is nothing to scale to.
    if (!scaleWithScreen_ || display == 0) return height_;
    // Heights are meant for a display 768 high: 20 stays 20 there, becomes 28 at 1080 (28.125 cut
    // off) and 40 at 1536.
    return int32_t(float(display) / 768.0f * float(height_));
}

int32_t Font::scaledWidth() const {
    const uint32_t display = D3DInterface::getInstance().getWidth();
    if (!scaleWithScreen_ || display == 0) return width_;
    // Widths refer to a display 1024 wide, so 8 becomes 10 at 1280, and 0 stays 0.
    return int32_t(float(display) * (1.0f / 1024.0f) * float(width_));
}

platform::gfx::FontDesc Font::deviceDesc() const {
    platform::gfx::FontDesc desc;
    desc.height = scaledHeight();
    desc.width = scaledWidth();
    desc.weight = weight_;
    desc.italic = italic_;
    desc.faceName = faceName_;
    return desc;
}

D3DXFont::D3DXFont() = default;

D3DXFont::D3DXFont(XMLNode& node) : Font(node) {}

// The base copies the created flag, but the device font is not copied. Left set, the flag would
// make create() return at once and the copy would never get a device font.
D3DXFont::D3DXFont(const D3DXFont& other) : Font(other) { created_ = false; }

D3DXFont::~D3DXFont() = default;

void D3DXFont::create() {
    if (created_) return;
    deviceFont_.reset();
    device_ = D3DInterface::getInstance().getDevice();
    if (device_) {
        platform::gfx::FontDesc desc = deviceDesc();
        if (platform::gfx::failed(platform::gfx::DeviceFont::create(*device_, desc, deviceFont_))) {
            // A face that cannot be created is replaced by Arial in the same size and weight.
            desc.faceName = L"Arial";
            if (platform::gfx::failed(platform::gfx::DeviceFont::create(*device_, desc, deviceFont_)))
                deviceFont_.reset();
        }
    }
    // Set even without a device or when both attempts failed, so further calls return at once. The
    // font then has no device font, and listeners are still told.
    created_ = true;
    fontCreated.emit(*this);
}

void D3DXFont::release() {
    deviceFont_.reset();
    device_ = nullptr;
    created_ = false;
}

void D3DXFont::recreate() {
    // A font not created yet just keeps the new setting until create() is called.
    if (!created_) return;
    // Has to be cleared first, or create() would return without doing anything.
    created_ = false;
    create();
}

void D3DXFont::onResetDevice() {
    // Glyph pages survive a reset; only the size may have to follow the mode.
    if (!scaleWithScreen_) return;
    release();
    create();
}

void D3DXFont::setFaceName(const std::wstring& faceName) {
    Font::setFaceName(faceName);
    recreate();
}

void D3DXFont::setHeight(const int32_t& height) {
    Font::setHeight(height);
    recreate();
}

void D3DXFont::setWeight(const int32_t& weight) {
    Font::setWeight(weight);
    recreate();
}

void D3DXFont::preloadText(const std::wstring& text) {
    if (platform::gfx::DeviceFont* font = getDeviceFont()) font->preloadText(text);
}

platform::gfx::DeviceFont* D3DXFont::getDeviceFont() {
    // A device font works only with the device it was made on, so it is rebuilt when the current
    // device is another one. The result is null if no font could be made.
    if (deviceFont_ && device_ != D3DInterface::getInstance().getDevice()) {
        release();
        create();
    }
    return deviceFont_.get();
}

}  // namespace Orvo
