/*
 * Loads or creates a cube texture with a single edge length and rebuilds it on request.
 * loadFromConfig() and create() both empty the object first, then store the device texture and
 * describe it in createParams_.imageInfo, which getFormat() reads. They also set source_, by which
 * rebuildDeviceData() chooses the call to repeat.
 */
#include "engine/resources/textures/texture_cube.h"

#include <vector>

#include "engine/core/file.h"
#include "engine/resources/textures/texture_device.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"

namespace Orvo {

TextureCube::TextureCube() = default;

// Both objects own the same device texture afterwards; it lives until the last owner lets go.
TextureCube::TextureCube(const TextureCube& other)
    : BaseTexture(other), texture_(other.texture_), createParams_(other.createParams_) {}

TextureCube::~TextureCube() { unhookDevice(); }

// Neither source_, creationNode_ nor createParams_ is cleared, since a rebuild reads them.
void TextureCube::release(bool unhook) {
    if (unhook) unhookDevice();
    texture_.reset();
    loaded_ = false;
    clearFilterLists();
    fileName_.clear();
}

bool TextureCube::loadFromConfig(XMLNode& node) {
    release(false);
    readDescriptionHeader(node);
    if (XMLNode* info = node.getChild(L"FILE_INFO")) createParams_.readConfig(*info);
    std::vector<uint8_t> bytes;
    if (!readDescriptionFile(node, bytes)) return false;
    platform::gfx::TextureLoadOptions options = createParams_.loadOptions();
    // The faces are square, so one size serves for both directions; -1 leaves it to the image.
    options.width = createParams_.size;
    options.height = createParams_.size;
    platform::gfx::ImageInfo info;
    // Only a cube image (six faces) makes a cube texture.
    std::shared_ptr<platform::gfx::Texture> texture =
        loadDeviceTexture(bytes, options, platform::gfx::RTYPE_CUBETEXTURE, info);
    if (!texture) return false;
    texture_ = std::move(texture);
    loaded_ = true;
    source_ = SOURCE_DESCRIPTION;
    // The description is kept whole because a rebuild runs this method again from it.
    XMLNode nodeCopy(node);
    creationNode_ = std::move(nodeCopy);
    // The image's findings go into imageInfo only; the requested size and format in createParams_
    // stay as they were read.
    createParams_.imageInfo = info;
    if (createParams_.pool == TEXPOOL_DEFAULT && !reloading_) hookDevice();
    return true;
}

bool TextureCube::create(uint32_t size, uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool) {
    release(false);
    createParams_.size = static_cast<int32_t>(size);
    createParams_.mipLevels = static_cast<int32_t>(mipLevels);
    createParams_.usage = usage;
    createParams_.format = format;
    createParams_.pool = pool;
    // createParams_.size keeps the requested length while the device gets the rounded one. For 100
    // the record says 100 and imageInfo says 128; a rebuild passes 100 and rounds to 128 again.
    if (usage & TEXUSAGE_AUTOGENMIPMAP) size = roundUpToPowerOfTwo(size);
    platform::gfx::Device* device = textureDevice();
    if (!device) return false;
    std::shared_ptr<platform::gfx::Texture> texture;
    // On failure the old texture is already gone and createParams_ holds the refused request, but
    // source_ is unchanged.
    if (platform::gfx::failed(device->createCubeTexture(size, mipLevels, usage,
                                                        static_cast<platform::gfx::Format>(format),
                                                        static_cast<platform::gfx::Pool>(pool), texture)))
        return false;
    texture_ = std::move(texture);
    loaded_ = true;
    source_ = SOURCE_CREATED;
    createParams_.imageInfo.width = size;
    createParams_.imageInfo.height = size;
    createParams_.imageInfo.depth = size;
    createParams_.imageInfo.mipLevels = mipLevels;
    createParams_.imageInfo.format = static_cast<platform::gfx::Format>(format);
    createParams_.imageInfo.resourceType = platform::gfx::RTYPE_CUBETEXTURE;
    if (pool == TEXPOOL_DEFAULT && !reloading_) hookDevice();
    return true;
}

// The caller owns the returned object. Only a device texture of cube type replaces the shared one.
TextureCube* TextureCube::clone(const std::shared_ptr<platform::gfx::Texture>& deviceTexture) const {
    auto* copy = new TextureCube(*this);
    if (deviceTexture && deviceTexture->type() == platform::gfx::RTYPE_CUBETEXTURE) copy->texture_ = deviceTexture;
    return copy;
}

void TextureCube::dropDeviceData() { texture_.reset(); }

void TextureCube::rebuildDeviceData() {
    if (source_ == SOURCE_DESCRIPTION) {
        // Works on a copy, because loadFromConfig() overwrites creationNode_ before it returns.
        XMLNode node(creationNode_);
        loadFromConfig(node);
    } else if (source_ == SOURCE_CREATED) {
        create(static_cast<uint32_t>(createParams_.size), static_cast<uint32_t>(createParams_.mipLevels),
               createParams_.usage, createParams_.format, createParams_.pool);
    }
}

}  // namespace Orvo
