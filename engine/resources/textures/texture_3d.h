#pragma once
// A volume texture loaded from a "TEXTUR3D" node or an image file, or made
// empty. Volume textures are never suspended.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/textures/base_texture.h"

namespace Orvo {

class Texture3D : public BaseTexture {
public:
    using NamedObject::release;

    Texture3D();
    Texture3D(const Texture3D& other);
    ~Texture3D() override;

    bool loadFromConfig(XMLNode& node);
    bool loadFromFile(const std::wstring& fileName);
    // AUTOGENMIPMAP rounds every size up to a power of two; the rounded
    // sizes become the texture's.
    bool create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels, uint32_t usage, uint32_t format,
                uint32_t pool);
    void release(bool unhook);

    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }
    uint32_t getDepth() const { return depth_; }
    const Texture3DCreateParams& getCreateParams() const { return createParams_; }

    Texture3D* clone(const std::shared_ptr<platform::gfx::Texture>& deviceTexture = nullptr) const override;
    std::shared_ptr<platform::gfx::Texture> getBaseTexture() override { return texture_; }
    std::shared_ptr<platform::gfx::Texture> getCubeTexture() override { return nullptr; }
    std::shared_ptr<platform::gfx::Texture> getVolumeTexture() override { return texture_; }
    std::shared_ptr<platform::gfx::Texture> getTexture() override { return nullptr; }

protected:
    void dropDeviceData() override;
    void rebuildDeviceData() override;

private:
    // Makes the device texture from volume-image bytes and takes its size
    // and format from the image.
    bool loadVolume(const std::vector<uint8_t>& bytes, const platform::gfx::TextureLoadOptions& options);

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t depth_ = 0;
    std::shared_ptr<platform::gfx::Texture> texture_;
    Texture3DCreateParams createParams_;
};

}  // namespace Orvo
