#pragma once
// A cube texture loaded from a "TEXTURCUBE" node or made empty. Cube textures
// are never suspended.
#include <cstdint>
#include <memory>

#include "engine/resources/textures/base_texture.h"

namespace Orvo {

class TextureCube : public BaseTexture {
public:
    using NamedObject::release;

    TextureCube();
    TextureCube(const TextureCube& other);
    ~TextureCube() override;

    bool loadFromConfig(XMLNode& node);
    // AUTOGENMIPMAP rounds the edge length up to a power of two.
    bool create(uint32_t size, uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool);
    void release(bool unhook);

    // The format of the loaded image (or the created one).
    uint32_t getFormat() const { return createParams_.imageInfo.format; }
    const TextureCubeCreateParams& getCreateParams() const { return createParams_; }

    TextureCube* clone(const std::shared_ptr<platform::gfx::Texture>& deviceTexture = nullptr) const override;
    std::shared_ptr<platform::gfx::Texture> getBaseTexture() override { return texture_; }
    std::shared_ptr<platform::gfx::Texture> getCubeTexture() override { return texture_; }
    std::shared_ptr<platform::gfx::Texture> getVolumeTexture() override { return nullptr; }
    std::shared_ptr<platform::gfx::Texture> getTexture() override { return nullptr; }

protected:
    void dropDeviceData() override;
    void rebuildDeviceData() override;

private:
    std::shared_ptr<platform::gfx::Texture> texture_;
    TextureCubeCreateParams createParams_;
};

}  // namespace Orvo
