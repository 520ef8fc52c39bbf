/*
 * Builds, suspends and rebuilds the device texture behind a 2D texture. The load methods and
 * create first release the old data, then record in source_ and the creation data how the texture
 * came about, and only then build it; while suspended_ is set they stop before that last step.
 * getD3DTexture is where a suspended texture comes back on use, and rebuild replays the recorded
 * source. Device loss takes a similar path through dropDeviceData and rebuildDeviceData. Whoever
 * changes a load has to keep it repeatable from what it recorded.
 */
#include "engine/resources/textures/texture_2d.h"

#include <vector>

#include "engine/core/file.h"
#include "engine/resources/textures/texture_device.h"
#include "engine/runtime/texture_params.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"

namespace Orvo {

namespace {

// The limits of a rebuild: none.
TextureSizeLimits noLimits() { return TextureSizeLimits(0, 0xFFFFFFFFu, true, true); }

// The format is passed separately because the two loads differ: a description uses the one in its
// parameters, a file passes 0.
platform::gfx::TextureLoadOptions loadOptions(const Texture2DCreateParams& params, uint32_t format) {
    platform::gfx::TextureLoadOptions options = params.loadOptions();
    options.width = params.width;
    options.height = params.height;
    options.format = static_cast<platform::gfx::Format>(format);
    return options;
}

// The image's size and the load scale; size limits act only under a quality
// override. False when the bytes are no image the reader knows.
bool readImageSize(const std::vector<uint8_t>& bytes, const TextureSizeLimits& limits, Texture2DCreateParams& params,
                   float& scaleX, float& scaleY) {
    // Only the image information is read here, no device texture is made, so the size is known
    // even for a texture that stays suspended. On failure params and the scales are left as they
    // were.
    platform::gfx::ImageInfo info;
    if (platform::gfx::failed(platform::gfx::getImageInfo(bytes.data(), bytes.size(), info))) return false;
    uint32_t width = info.width;
    uint32_t height = info.height;
    if (TextureQualityOverrides::get().anyOn()) {
        params.filter = TEXFILTER_DEFAULT;
        // Changes the scales along with width and height; both loads need the scales again later
        // to derive the final size.
        limits.apply(scaleX, scaleY, width, height);
    }
    params.width = static_cast<int32_t>(width);
    params.height = static_cast<int32_t>(height);
    return true;
}

}  // namespace

Texture2D::Texture2D() = default;

// The lock state is not copied: a lock belongs to the object that took it, so the copy starts
// unlocked even when the source is locked.
Texture2D::Texture2D(const Texture2D& other)
    : BaseTexture(other),
      rectValid_(other.rectValid_),
      rect_(other.rect_),
      width_(other.width_),
      height_(other.height_),
      texture_(other.texture_),
      createParams_(other.createParams_),
      parent_(other.parent_),
      pixelList_(other.pixelList_),
      pixelListBuilt_(other.pixelListBuilt_),
      loadScaleX_(other.loadScaleX_),
      loadScaleY_(other.loadScaleY_) {
    // Balanced by the release in the destructor; without it the parent could be destroyed while
    // the copy still points to it.
    if (parent_) parent_->addRef();
}

Texture2D::~Texture2D() {
    // Unhooked first, so no device signal reaches an object that is already being taken apart.
    unhookDevice();
    dropTexture();
    if (parent_) {
        // parent_ is cleared before the release, because that call may destroy the parent and the
        // member must not point to it afterwards.
        Texture2D* parent = parent_;
        parent_ = nullptr;
        parent->release();
    }
}

void Texture2D::dropTexture() {
    // The unlock needs the level remembered by lockRect, and it has to come before the reset,
    // after which texture_ no longer leads to the locked texture. Copies that share the device
    // texture keep it alive.
    if (locked_ && texture_) texture_->unlockRect(lockedLevel_);
    locked_ = false;
    texture_.reset();
}

void Texture2D::release(bool unhook) {
    // The loads pass false here, so a rebuild during a device reset keeps the existing
    // registration.
    if (unhook) unhookDevice();
    dropTexture();
    loaded_ = false;
    clearFilterLists();
    loadScaleX_ = 1.0f;
    loadScaleY_ = 1.0f;
    // rebuild relies on what is cleared here and what is not: the name is lost, while the size,
    // creation parameters and source_ stay.
    fileName_.clear();
}

void Texture2D::afterDefaultPoolCreation(uint32_t usage, uint32_t pool, bool registerForLoss) {
    // Textures in other pools need no registration, since the runtime keeps them across a device
    // reset.
    if (pool != TEXPOOL_DEFAULT) return;
    if (usage & TEXUSAGE_RENDERTARGET) {
        // What was drawn into a render target exists nowhere else, so a suspend would lose it for
        // good.
        canSuspend_ = false;
        setAutoSuspend(false, 0xFFFFFFFFu);
    }
    // A texture first built by a rebuild (it was loaded suspended) has not
    // registered yet; a rebuild of a registered one must not register twice.
    if (registerForLoss && (!reloading_ || !deviceHooked_)) hookDevice();
}

bool Texture2D::loadFromConfig(XMLNode& node, const TextureSizeLimits& limits) {
    // Drops the previous device data before the node is read, so a load that fails further on
    // leaves the texture not loaded rather than showing the old image.
    release(false);
    readFilterLists(node);
    readConfig(node);
    if (XMLNode* info = node.getChild(L"FILE_INFO")) createParams_.readConfig(*info);
    TextureSizeLimits useLimits = limits;
    if (XMLNode* quality = node.getChild(L"QUALTIY")) {
        // Starts from fresh limits, so nothing of the caller's limits mixes with those of the
        // node.
        useLimits = TextureSizeLimits();
        useLimits.readConfig(*quality);
    }
    bool clearRgb = false;
    if (const XMLAttribute* a = node.findAttribute(L"CLEAR_RGB")) clearRgb = a->getBool();
    source_ = SOURCE_DESCRIPTION;
    // The node may be part of the creation node itself (a rebuild passes a
    // copy, but stay safe).
    XMLNode nodeCopy(node);
    // Kept for rebuild, which runs this method again with a copy of the node.
    creationNode_ = std::move(nodeCopy);

    XMLNode* fileNode = creationNode_.getChild(L"FILE");
    if (!fileNode) return loaded_;
    // The file object lives only in the inner block and is gone before decoding starts; from there
    // on the image comes from this buffer.
    std::vector<uint8_t> bytes;
    {
        File file(*fileNode);
        fileName_ = file.getPath();
        if (!file.isOpen() || !file.readAll(bytes)) return false;
    }

    if (readImageSize(bytes, useLimits, createParams_, loadScaleX_, loadScaleY_)) {
        // A first size from the image header, so that a texture that stays suspended can answer
        // size queries without being built.
        width_ = static_cast<uint32_t>(createParams_.width);
        height_ = static_cast<uint32_t>(createParams_.height);
        rect_ = {0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
        rectValid_ = true;
    }
    // Suspended: built on the first use.
    if (suspended_) {
        // Counts as loaded although texture_ is null. The bytes just read are discarded, and the
        // resume reads the file again.
        loaded_ = true;
        return true;
    }

    platform::gfx::ImageInfo info;
    // A volume or cube image is no 2D texture.
    std::shared_ptr<platform::gfx::Texture> texture =
        loadDeviceTexture(bytes, loadOptions(createParams_, createParams_.format), platform::gfx::RTYPE_TEXTURE, info);
    if (!texture) return loaded_;
    // Frees the file's bytes early; clear alone would keep the allocation until the method
    // returns.
    bytes.clear();
    bytes.shrink_to_fit();
    texture_ = std::move(texture);
    createParams_.imageInfo = info;
    createParams_.format = info.format;
    loaded_ = true;
    // The size follows the image information and the load scale: an image 512 wide with a scale of
    // 0.5 gives a width of 256.
    width_ = static_cast<uint32_t>(static_cast<float>(info.width) * loadScaleX_);
    height_ = static_cast<uint32_t>(static_cast<float>(info.height) * loadScaleY_);
    rect_ = {0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
    rectValid_ = true;

    afterDefaultPoolCreation(createParams_.usage, createParams_.pool, true);
    // Has to come last, because lockRect refuses a texture that is not yet marked as loaded.
    if (clearRgb) clearTransparentRgb();
    return loaded_;
}

void Texture2D::clearTransparentRgb() {
    platform::gfx::LockedRect bits;
    if (!lockRect(0, bits, rect_, 0)) return;
    const platform::math::Color black(0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t x = 0; x < width_; ++x) {
        for (uint32_t y = 0; y < height_; ++y) {
            platform::math::Color color;
            // Only an alpha of exactly 0 counts; the faintest visible pixel keeps its colour. Each
            // write goes through setPixel, which clears canSuspend_, so a texture with at least
            // one such pixel is no longer suspended afterwards.
            if (getPixel(color, x, y) && color.a == 0.0f) setPixel(black, x, y);
        }
    }
    unlockRect(0);
}

bool Texture2D::loadFromFile(const std::wstring& fileName, const TextureSizeLimits& limits,
                             const Texture2DCreateParams& params) {
    release(false);
    createParams_ = params;
    // Added to whatever usage the caller asked for, so file textures get their lower mip levels
    // generated.
    createParams_.usage |= TEXUSAGE_AUTOGENMIPMAP;
    // Renamed without the renaming signal: the name is the file's.
    XMLNode nameNode;
    // The name is handed over in a small node built for the purpose, since readConfig is the way
    // to set it without the signal.
    nameNode.addAttribute(L"NAME", fileName);
    NamedObject::readConfig(nameNode);
    fileName_ = fileName;
    source_ = SOURCE_FILE;

    std::vector<uint8_t> bytes;
    {
        File file(fileName);
        if (!file.open(fileName, nullptr) || !file.readAll(bytes)) return false;
    }
    if (readImageSize(bytes, limits, createParams_, loadScaleX_, loadScaleY_)) {
        width_ = static_cast<uint32_t>(createParams_.width);
        height_ = static_cast<uint32_t>(createParams_.height);
        rect_ = {0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
    }
    if (suspended_) {
        loaded_ = true;
        return true;
    }

    platform::gfx::ImageInfo info;
    // A file texture always keeps the image's own format.
    std::shared_ptr<platform::gfx::Texture> texture =
        loadDeviceTexture(bytes, loadOptions(createParams_, 0), platform::gfx::RTYPE_TEXTURE, info);
    if (!texture) return loaded_;
    texture_ = std::move(texture);
    createParams_.imageInfo = info;
    createParams_.format = info.format;
    loaded_ = true;
    width_ = static_cast<uint32_t>(static_cast<float>(info.width) * loadScaleX_);
    height_ = static_cast<uint32_t>(static_cast<float>(info.height) * loadScaleY_);
    rect_ = {0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
    afterDefaultPoolCreation(createParams_.usage, createParams_.pool, true);
    return loaded_;
}

bool Texture2D::create(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage, uint32_t format,
                       uint32_t pool) {
    release(false);
    // The request is recorded before anything can fail, and rebuild later passes these same values
    // back in.
    createParams_.usage = usage;
    createParams_.format = format;
    createParams_.pool = pool;
    createParams_.mipLevels = static_cast<int32_t>(mipLevels);
    createParams_.width = static_cast<int32_t>(width);
    createParams_.height = static_cast<int32_t>(height);
    width_ = width;
    height_ = height;
    source_ = SOURCE_CREATED;
    rect_ = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    rectValid_ = true;
    if (suspended_) {
        loaded_ = true;
        return true;
    }

    uint32_t deviceWidth = width;
    uint32_t deviceHeight = height;
    if (usage & TEXUSAGE_AUTOGENMIPMAP) {
        // Only the device texture grows: a request for 100 by 60 creates 128 by 64, while width_,
        // height_ and rect_ keep 100 by 60.
        deviceWidth = roundUpToPowerOfTwo(width);
        deviceHeight = roundUpToPowerOfTwo(height);
    }
    platform::gfx::Device* device = textureDevice();
    if (!device) return false;
    std::shared_ptr<platform::gfx::Texture> texture;
    if (platform::gfx::failed(device->createTexture(deviceWidth, deviceHeight, mipLevels, usage,
                                                    static_cast<platform::gfx::Format>(format),
                                                    static_cast<platform::gfx::Pool>(pool), texture)))
        return false;
    texture_ = std::move(texture);
    loaded_ = true;
    afterDefaultPoolCreation(usage, pool, true);
    // Filled in by hand, as there is no image file to take the information from; it holds the
    // requested size, not the rounded one.
    createParams_.imageInfo.width = width;
    createParams_.imageInfo.height = height;
    createParams_.imageInfo.format = static_cast<platform::gfx::Format>(format);
    createParams_.imageInfo.resourceType = platform::gfx::RTYPE_TEXTURE;
    return true;
}

void Texture2D::resumeForSize() {
    // A suspended texture with a known rectangle answers from its stored size, so asking for the
    // size alone does not bring its data back.
    if (suspended_ && !rectValid_) resumeOnUse();
}

TexRect Texture2D::getRect() {
    resumeForSize();
    lastUse_ = textureClock;
    return rect_;
}

uint32_t Texture2D::getWidth() {
    resumeForSize();
    return width_;
}

uint32_t Texture2D::getHeight() {
    resumeForSize();
    return height_;
}

std::shared_ptr<platform::gfx::Texture>* Texture2D::getD3DTexture() {
    if (suspended_ && !texture_) resumeOnUse();
    lastUse_ = textureClock;
    markShown();
    // Returns the address of the member, so callers see later changes: what it points to becomes
    // null after a suspend or device loss and is replaced by a rebuild. Copy the shared pointer to
    // hold on to the texture itself.
    return &texture_;
}

std::shared_ptr<platform::gfx::Texture> Texture2D::getBaseTexture() { return *getD3DTexture(); }

std::shared_ptr<platform::gfx::Texture> Texture2D::getTexture() { return *getD3DTexture(); }

Texture2D* Texture2D::clone(const std::shared_ptr<platform::gfx::Texture>& deviceTexture) const {
    // The copy starts with a reference count of 1, which belongs to the caller.
    auto* copy = new Texture2D(*this);
    if (deviceTexture) {
        copy->texture_ = deviceTexture;
        // The list describes the pixels of the old device texture and would be wrong for the new
        // one. Size, rectangle and parameters are still taken over from this texture.
        copy->pixelList_.clear();
        copy->pixelListBuilt_ = false;
    }
    return copy;
}

void Texture2D::suspendData() {
    // A locked texture is skipped, because the caller still holds a pointer into its pixels.
    // loaded_ stays true, which marks the texture as one that can be resumed.
    if (loaded_ && !locked_) dropTexture();
}

void Texture2D::rebuild() {
    // Marks the load as a reload for as long as the switch runs, which afterDefaultPoolCreation
    // uses to avoid a second registration.
    ReloadScope reloading(*this);
    switch (source_) {
    case SOURCE_DESCRIPTION: {
        // Works on a copy, since the load assigns creationNode_ while it is still using the node
        // it was given. The limits are lifted as well, so the size is not cut down by them.
        XMLNode node(creationNode_);
        loadFromConfig(node, noLimits());
        break;
    }
    case SOURCE_PART: {
        XMLNode node(creationNode_);
        // loadPart keeps the one reference this part already holds.
        if (parent_) loadPart(node, parent_);
        break;
    }
    case SOURCE_CREATED:
        // These arguments go by value, so create may overwrite the members they came from.
        create(width_, height_, static_cast<uint32_t>(createParams_.mipLevels), createParams_.usage,
               createParams_.format, createParams_.pool);
        break;
    case SOURCE_FILE: {
        // The copy is needed: loadFromFile takes the name by reference and its release clears
        // fileName_, so passing the member would leave it with an empty name.
        const std::wstring file = fileName_;
        loadFromFile(file, noLimits(), Texture2DCreateParams());
        break;
    }
    default: break;
    }
}

void Texture2D::resumeData() {
    rebuild();
    touchEngineTimer();
}

// Drops only the device texture. A full release would also reset the file name and the load
// scales, and rebuild needs the name.
void Texture2D::dropDeviceData() { dropTexture(); }

void Texture2D::rebuildDeviceData() { rebuild(); }

}  // namespace Orvo
