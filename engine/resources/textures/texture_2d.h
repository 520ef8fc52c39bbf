#pragma once
// A 2D texture: an image loaded from a description node or a file, a named
// part of another 2D texture (shared or cut), or an empty texture made at run
// time (render targets among them). Also the CPU access to its pixels and
// its list of opaque pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/textures/base_texture.h"
#include "platform/gfx/types.h"
#include "platform/math/color.h"

namespace Orvo {

class Texture2D : public BaseTexture {
public:
    // Drops one reference (NamedObject); release(bool) drops the device data.
    using NamedObject::release;

    Texture2D();
    // Shares the device texture and the parent (one more reference each);
    // not locked; a new id and reference count 1.
    Texture2D(const Texture2D& other);
    ~Texture2D() override;

    // A "TEXTUR2D" node; the node's QUALTIY child replaces the limits.
    bool loadFromConfig(XMLNode& node, const TextureSizeLimits& limits);
    // Makes this texture a "TEX_PART" of parent (takes a reference on it).
    bool loadPart(XMLNode& node, Texture2D* parent);
    // An image file found through the "DEFAULT" search order; the texture is
    // renamed to the file name (without nameChanged).
    bool loadFromFile(const std::wstring& fileName, const TextureSizeLimits& limits,
                      const Texture2DCreateParams& params);
    // An empty texture. AUTOGENMIPMAP rounds the device size up to powers of
    // two while the texture keeps the requested size.
    bool create(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool);
    // Drops the device data; unhook also disconnects from device loss.
    // Parent, rectangle, parameters and pixel list stay.
    void release(bool unhook);

    // The part of the device texture this texture stands for. Resumes a
    // suspended texture whose rectangle is not known; stamps the last use.
    TexRect getRect();
    // Resume like getRect but leave the last use alone.
    uint32_t getWidth();
    uint32_t getHeight();
    // The held device-texture pointer (null without data); resumes a
    // suspended texture without device texture and stamps the last use.
    std::shared_ptr<platform::gfx::Texture>* getD3DTexture();
    const Texture2DCreateParams& getCreateParams() const { return createParams_; }
    // Factors by which the size limits scaled the image (x, y).
    void getLoadScale(float& x, float& y) const {
        x = loadScaleX_;
        y = loadScaleY_;
    }
    Texture2D* getParent() const { return parent_; }
    bool isRectValid() const { return rectValid_; }
    // The device texture as held, without resuming or stamping.
    const std::shared_ptr<platform::gfx::Texture>& peekD3DTexture() const { return texture_; }

    Texture2D* clone(const std::shared_ptr<platform::gfx::Texture>& deviceTexture = nullptr) const override;
    std::shared_ptr<platform::gfx::Texture> getBaseTexture() override;
    std::shared_ptr<platform::gfx::Texture> getCubeTexture() override { return nullptr; }
    std::shared_ptr<platform::gfx::Texture> getVolumeTexture() override { return nullptr; }
    std::shared_ptr<platform::gfx::Texture> getTexture() override;
    void suspendData() override;
    void resumeData() override;

    // Pixel access. Coordinates of getPixel / setPixel / samplePixel are
    // relative to the locked area.
    bool lockRect(uint32_t level, platform::gfx::LockedRect& out, const TexRect& rect, uint32_t flags);
    bool unlockRect(uint32_t level);
    bool isLocked() const { return locked_; }
    bool getPixel(platform::math::Color& out, uint32_t x, uint32_t y) const;
    // Clears can-suspend: the content now exists only on the device.
    bool setPixel(const platform::math::Color& color, uint32_t x, uint32_t y);
    // Lock one pixel, read or write it, unlock. readPixel does not resume.
    bool readPixel(platform::math::Color& out, uint32_t x, uint32_t y);
    bool readPixelUV(platform::math::Color& out, float u, float v);
    bool writePixel(const platform::math::Color& color, uint32_t x, uint32_t y);
    // Mode 0 nearest, 1 bilinear, anything else bicubic (Catmull-Rom).
    bool samplePixel(platform::math::Color& out, float u, float v, int32_t mode) const;

    // Opaque-pixel list: indices y * width + x of the pixels whose alpha *
    // 255 reaches the threshold, in row order.
    void buildPixelList(int16_t threshold);
    bool hasPixelList() const { return pixelListBuilt_; }
    const std::vector<uint32_t>& getPixelList() const { return pixelList_; }
    // 0 for an empty list.
    uint32_t getRandomPixel() const;
    // Among the pixels strictly inside r (all four sides), or all when r is
    // the texture's rectangle; 0 when none.
    uint32_t getRandomPixelInRect(const TexRect& r) const;
    void pixelIndexToXY(uint32_t index, uint32_t& x, uint32_t& y) const;

protected:
    void dropDeviceData() override;
    void rebuildDeviceData() override;

private:
    // Resumes when suspended and the rectangle is not known.
    void resumeForSize();
    // The lock of CLEAR_RGB: blackens fully transparent pixels.
    void clearTransparentRgb();
    // Registration for device loss of a default-pool texture; render targets
    // there are never suspended.
    void afterDefaultPoolCreation(uint32_t usage, uint32_t pool, bool registerForLoss);
    // Builds a cut part's own device texture from the parent's pixels.
    bool cutFromParent(Texture2D& parent, bool powerOfTwo);
    // Drops the device texture, undoing a lock first so no pointer into it
    // stays behind.
    void dropTexture();
    // Rebuilds the device data from the source (resume, device reset).
    void rebuild();

    bool rectValid_ = false;
    TexRect rect_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool locked_ = false;
    platform::gfx::LockedRect lockedBits_;
    TexRect lockedArea_;
    uint32_t lockedWidth_ = 0;
    uint32_t lockedHeight_ = 0;
    std::shared_ptr<platform::gfx::Texture> texture_;
    Texture2DCreateParams createParams_;
    Texture2D* parent_ = nullptr;
    std::vector<uint32_t> pixelList_;
    bool pixelListBuilt_ = false;
    float loadScaleX_ = 1.0f;
    float loadScaleY_ = 1.0f;
    // Format of the locked bits (the device texture's) and the locked level.
    uint32_t lockedFormat_ = 0;
    uint32_t lockedLevel_ = 0;
};

}  // namespace Orvo
