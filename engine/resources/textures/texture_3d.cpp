/*
 * Loads, creates and rebuilds a volume texture, keeping the device texture in texture_ and its
 * size in both the plain members and createParams_. The loaders and create() start with
 * release(false), so a failure leaves no device texture behind. Image bytes from a description or
 * a file meet in loadVolume(), while create() asks the device directly. A successful load or
 * creation leaves source_ telling rebuildDeviceData() which path to repeat after dropDeviceData()
 * has let the device texture go.
 */
#include "engine/resources/textures/texture_3d.h"

#include <vector>

#include "engine/core/file.h"
#include "engine/resources/textures/texture_device.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"

namespace Orvo {

Texture3D::Texture3D() = default;

// The copy shares the device texture through the shared pointer, so a change to its pixels shows
// in both objects.
Texture3D::Texture3D(const Texture3D& other)
    : BaseTexture(other),
      width_(other.width_),
      height_(other.height_),
      depth_(other.depth_),
      texture_(other.texture_),
      createParams_(other.createParams_) {}

// Unhooking belongs in this destructor: once its body ends, the overrides of dropDeviceData() and
// rebuildDeviceData() can no longer be reached through the object.
Texture3D::~Texture3D() { unhookDevice(); }

// Empties the object but keeps source_, creationNode_, createParams_ and the sizes. The loaders
// pass false, so the device hook is left as it is during a reload.
void Texture3D::release(bool unhook) {
    if (unhook) unhookDevice();
    texture_.reset();
    loaded_ = false;
    clearFilterLists();
    fileName_.clear();
}

bool Texture3D::loadFromConfig(XMLNode& node) {
    release(false);
    readDescriptionHeader(node);
    // Without a FILE_INFO child the parameters already held stay in force.
    if (XMLNode* info = node.getChild(L"FILE_INFO")) createParams_.readConfig(*info);
    std::vector<uint8_t> bytes;
    if (!readDescriptionFile(node, bytes)) return false;
    platform::gfx::TextureLoadOptions options = createParams_.loadOptions();
    options.width = createParams_.width;
    options.height = createParams_.height;
    options.depth = createParams_.depth;
    if (!loadVolume(bytes, options)) return false;
    // Set only after success, unlike in loadFromFile(), so a failed description does not replace
    // the earlier source.
    source_ = SOURCE_DESCRIPTION;
    XMLNode nodeCopy(node);
    creationNode_ = std::move(nodeCopy);
    return true;
}

// Shared end of both loaders. Members change only once the device texture exists, and the sizes
// then come from the image information, replacing a requested -1.
bool Texture3D::loadVolume(const std::vector<uint8_t>& bytes, const platform::gfx::TextureLoadOptions& options) {
    platform::gfx::ImageInfo info;
    // Only a volume image makes a volume texture.
    std::shared_ptr<platform::gfx::Texture> texture =
        loadDeviceTexture(bytes, options, platform::gfx::RTYPE_VOLUMETEXTURE, info);
    if (!texture) return false;
    texture_ = std::move(texture);
    loaded_ = true;
    createParams_.imageInfo = info;
    createParams_.format = info.format;
    width_ = info.width;
    height_ = info.height;
    depth_ = info.depth;
    createParams_.width = static_cast<int32_t>(width_);
    createParams_.height = static_cast<int32_t>(height_);
    createParams_.depth = static_cast<int32_t>(depth_);
    // Only default-pool textures need the hook, and a reload in progress (reloading_) does not ask
    // for it again.
    if (createParams_.pool == TEXPOOL_DEFAULT && !reloading_) hookDevice();
    return true;
}

bool Texture3D::loadFromFile(const std::wstring& fileName) {
    release(false);
    createParams_ = Texture3DCreateParams();
    XMLNode nameNode;
    nameNode.addAttribute(L"NAME", fileName);
    NamedObject::readConfig(nameNode);
    fileName_ = fileName;
    // Name and source are recorded before the file is read, so a later rebuild can try the file
    // again even if this read fails.
    source_ = SOURCE_FILE;
    std::vector<uint8_t> bytes;
    {
        // The block ends the File's life before the bytes are decoded.
        File file(fileName);
        if (!file.open(fileName, nullptr) || !file.readAll(bytes)) return false;
    }
    return loadVolume(bytes, createParams_.loadOptions());
}

bool Texture3D::create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels, uint32_t usage,
                       uint32_t format, uint32_t pool) {
    release(false);
    createParams_.mipLevels = static_cast<int32_t>(mipLevels);
    createParams_.usage = usage;
    createParams_.format = format;
    createParams_.pool = pool;
    // A request for 100 x 60 x 5 becomes 128 x 64 x 8 here, before the sizes are stored or passed
    // to the device.
    if (usage & TEXUSAGE_AUTOGENMIPMAP) {
        width = roundUpToPowerOfTwo(width);
        height = roundUpToPowerOfTwo(height);
        depth = roundUpToPowerOfTwo(depth);
    }
    createParams_.width = static_cast<int32_t>(width);
    createParams_.height = static_cast<int32_t>(height);
    createParams_.depth = static_cast<int32_t>(depth);
    platform::gfx::Device* device = textureDevice();
    if (!device) return false;
    std::shared_ptr<platform::gfx::Texture> texture;
    if (platform::gfx::failed(device->createVolumeTexture(width, height, depth, mipLevels, usage,
                                                          static_cast<platform::gfx::Format>(format),
                                                          static_cast<platform::gfx::Pool>(pool), texture)))
        return false;
    texture_ = std::move(texture);
    loaded_ = true;
    source_ = SOURCE_CREATED;
    width_ = width;
    height_ = height;
    depth_ = depth;
    createParams_.imageInfo.width = width;
    createParams_.imageInfo.height = height;
    createParams_.imageInfo.depth = depth;
    createParams_.imageInfo.format = static_cast<platform::gfx::Format>(format);
    createParams_.imageInfo.resourceType = platform::gfx::RTYPE_VOLUMETEXTURE;
    if (pool == TEXPOOL_DEFAULT && !reloading_) hookDevice();
    return true;
}

// Returns a new object that the caller must release. A replacement that is null or not a volume
// texture is ignored, and the copy goes on sharing this one's.
Texture3D* Texture3D::clone(const std::shared_ptr<platform::gfx::Texture>& deviceTexture) const {
    auto* copy = new Texture3D(*this);
    if (deviceTexture && deviceTexture->type() == platform::gfx::RTYPE_VOLUMETEXTURE) copy->texture_ = deviceTexture;
    return copy;
}

// Lets go of this object's reference only; loaded_ and the source record stay for the rebuild.
void Texture3D::dropDeviceData() { texture_.reset(); }

void Texture3D::rebuildDeviceData() {
    switch (source_) {
    case SOURCE_DESCRIPTION: {
        // loadFromConfig() assigns creationNode_ itself, so it is given a separate copy to read
        // from.
        XMLNode node(creationNode_);
        loadFromConfig(node);
        break;
    }
    case SOURCE_FILE: {
        // The copy is essential: loadFromFile() takes a reference and its release() clears
        // fileName_, which would empty the argument before it is used.
        const std::wstring file = fileName_;
        loadFromFile(file);
        break;
    }
    case SOURCE_CREATED:
        // The sizes are passed by value and were already rounded, so a second rounding leaves them
        // as they are.
        create(width_, height_, depth_, static_cast<uint32_t>(createParams_.mipLevels), createParams_.usage,
               createParams_.format, createParams_.pool);
        break;
    default: break;
    }
}

}  // namespace Orvo
