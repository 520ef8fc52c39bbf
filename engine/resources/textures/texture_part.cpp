// Named parts of a 2D texture ("TEX_PART"): shared parts point into the
// parent's device texture, cut parts get a device texture of their own.
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_device.h"
#include "platform/gfx/device.h"

namespace Orvo {

namespace {

// Edges in the parent's unscaled pixels, with right and bottom exclusive. An edge that the node
// does not give stays 0.
struct PartRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// An explicit end beats a size, and the start is read first because the size is added to it: L=10
// with W=20 gives right = 30, while L=10, R=25 and W=20 gives 25.
void readTexRect(XMLNode& node, PartRect& r) {
    int32_t value = 0;
    readAttribute(node, L"L", r.left);
    if (!readAttribute(node, L"R", r.right) && readAttribute(node, L"W", value)) r.right = r.left + value;
    readAttribute(node, L"T", r.top);
    if (!readAttribute(node, L"B", r.bottom) && readAttribute(node, L"H", value)) r.bottom = r.top + value;
}

// One axis of the attribute form: start ("L"/"T"), centre ("LC"/"TC"), end
// ("R"/"B") and size ("W"/"H").
void readAxis(XMLNode& node, const wchar_t* startKey, const wchar_t* centreKey, const wchar_t* endKey,
              const wchar_t* sizeKey, int32_t& start, int32_t& end) {
    readAttribute(node, startKey, start);
    // The centre is read into start as well, so it replaces a start given beside it. Without a
    // size it is left there as the start.
    const bool centred = readAttribute(node, centreKey, start);
    const bool endSet = readAttribute(node, endKey, end);
    int32_t size = 0;
    if (!readAttribute(node, sizeKey, size)) return;
    if (endSet) {
        // End and size together fix the start, whatever was read for it: R=100 and W=30 give 70 to
        // 100.
        start = end - size;
    } else if (centred) {
        // The half is an integer division, and the end is derived from the new start so that the
        // full size is kept: LC=50 and W=15 give 43 to 58.
        start = start - size / 2;
        end = start + size;
    } else {
        end = start + size;
    }
}

// Cuts toward zero, so 33 at a scale of 0.5 becomes 16. Edges are scaled rather than sizes, so two
// parts that share an edge in the description still share it after scaling.
int32_t scaleEdge(int32_t edge, float scale) { return static_cast<int32_t>(static_cast<float>(edge) * scale); }

}  // namespace

// Builds the part in three ways: while suspended only the description and the rectangle are set, a
// shared part takes over the parent's device texture, and a cut part copies its pixels through
// cutFromParent. The parent must be another texture.
bool Texture2D::loadPart(XMLNode& node, Texture2D* parent) {
    if (!parent || parent == this) return false;
    // Called for its effect on the parent, not for its result: the shared branch below looks at
    // peekD3DTexture and fails when that is null.
    if (!suspended_) parent->getD3DTexture();

    release(false);
    parent->getLoadScale(loadScaleX_, loadScaleY_);
    bool cut = false;
    bool powerOfTwo = true;
    readFilterLists(node);
    fileName_ = parent->getFileName();
    readConfig(node);
    if (const XMLAttribute* a = node.findAttribute(L"CUT")) cut = a->getBool();
    if (const XMLAttribute* a = node.findAttribute(L"POW2")) powerOfTwo = a->getBool();

    PartRect r;
    if (XMLNode* texRect = node.getChild(L"TEX_RECT")) {
        readTexRect(*texRect, r);
    } else {
        // Attribute order matters: L, T, LC, TC, R, B, then W and H.
        readAxis(node, L"L", L"LC", L"R", L"W", r.left, r.right);
        readAxis(node, L"T", L"TC", L"B", L"H", r.top, r.bottom);
    }

    // The parent's values are the starting point and FILE_INFO may override them. A format of 0
    // falls back to the parent's, and width and height are replaced by the scaled rectangle
    // further down.
    createParams_ = parent->getCreateParams();
    if (XMLNode* info = node.getChild(L"FILE_INFO")) createParams_.readConfig(*info);
    if (createParams_.format == 0) createParams_.format = parent->getCreateParams().format;

    rect_ = {scaleEdge(r.left, loadScaleX_), scaleEdge(r.top, loadScaleY_), scaleEdge(r.right, loadScaleX_),
             scaleEdge(r.bottom, loadScaleY_)};
    width_ = static_cast<uint32_t>(rect_.right - rect_.left);
    height_ = static_cast<uint32_t>(rect_.bottom - rect_.top);
    createParams_.width = static_cast<int32_t>(width_);
    createParams_.height = static_cast<int32_t>(height_);

    if (suspended_) {
        loaded_ = true;
        // A cut part's rectangle changes when it is built.
        rectValid_ = !cut;
    } else if (!cut) {
        // A parent without device data has nothing to share.
        if (!parent->peekD3DTexture()) return false;
        // Both textures now point at the same device texture, and rect_ tells which area of it
        // belongs to the part.
        texture_ = parent->peekD3DTexture();
        loaded_ = true;
        rectValid_ = true;
    } else if (!cutFromParent(*parent, powerOfTwo)) {
        return false;
    }

    source_ = SOURCE_PART;
    // Copying into a local first keeps the assignment sound even if node refers to creationNode_
    // itself.
    XMLNode nodeCopy(node);
    creationNode_ = std::move(nodeCopy);
    if (parent_ != parent) {
        // The part holds one reference on its parent. The new parent is referenced before the old
        // one is released, in case the old one held the last reference to it. Loading again with
        // the same parent takes no second reference.
        parent->addRef();
        if (parent_) parent_->release();
        parent_ = parent;
    }

    if (createParams_.pool == TEXPOOL_DEFAULT) {
        if (createParams_.usage & TEXUSAGE_RENDERTARGET) {
            canSuspend_ = false;
            setAutoSuspend(false, 0xFFFFFFFFu);
        }
        // During a reload an existing hook is kept instead of being made a second time.
        if (!suspended_ && (!reloading_ || !deviceHooked_)) hookDevice();
    }
    return loaded_;
}

// Creates a device texture, locks the parent and then the part, and copies pixel by pixel. Once
// the parent is locked, each way out has to unlock it.
bool Texture2D::cutFromParent(Texture2D& parent, bool powerOfTwo) {
    // Only the device texture is rounded up: a part of 100 by 60 gets one of 128 by 64, while
    // width_ and height_ stay 100 and 60.
    const uint32_t deviceWidth = powerOfTwo ? roundUpToPowerOfTwo(width_) : width_;
    const uint32_t deviceHeight = powerOfTwo ? roundUpToPowerOfTwo(height_) : height_;
    const uint32_t usage = createParams_.usage;
    platform::gfx::Device* device = textureDevice();
    if (!device) return false;
    std::shared_ptr<platform::gfx::Texture> texture;
    // A level count of 0 asks Direct3D for the whole mipmap chain, which automatic generation
    // fills; otherwise there is a single level.
    if (platform::gfx::failed(device->createTexture(deviceWidth, deviceHeight, (usage & TEXUSAGE_AUTOGENMIPMAP) ? 0 : 1,
                                                    usage, static_cast<platform::gfx::Format>(createParams_.format),
                                                    static_cast<platform::gfx::Pool>(createParams_.pool), texture)))
        return false;

    platform::gfx::LockedRect parentBits;
    // This lock has to come before rect_ is rewritten, because rect_ still describes the area
    // inside the parent here.
    if (!parent.lockRect(0, parentBits, rect_, TEXLOCK_READONLY)) return false;

    rect_ = {0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
    // Installed before the lock, since lockRect works on this object's own texture. The failure
    // paths take it out again and clear loaded_.
    texture_ = std::move(texture);
    loaded_ = true;
    rectValid_ = true;
    platform::gfx::LockedRect bits;
    if (!lockRect(0, bits, rect_, TEXLOCK_DISCARD)) {
        parent.unlockRect(0);
        texture_.reset();
        loaded_ = false;
        return false;
    }

    const bool couldSuspend = canSuspend_;
    for (uint32_t x = 0; x < width_; ++x) {
        for (uint32_t y = 0; y < height_; ++y) {
            platform::math::Color color;
            // A pixel the parent's format cannot give stays as created.
            if (parent.getPixel(color, x, y)) setPixel(color, x, y);
        }
    }
    // Puts back the value saved before the loop, so that filling the pixels does not change
    // whether the part can be suspended.
    canSuspend_ = couldSuspend;

    if (!unlockRect(0)) {
        parent.unlockRect(0);
        dropTexture();
        loaded_ = false;
        return false;
    }
    if (!parent.unlockRect(0)) {
        dropTexture();
        loaded_ = false;
        return false;
    }
    return true;
}

}  // namespace Orvo
