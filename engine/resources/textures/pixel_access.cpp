// CPU access to the pixels of a 2D texture and its opaque-pixel list.
#include <algorithm>
#include <cmath>

#include "engine/core/math_helpers.h"
#include "engine/runtime/pixel_format.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/texture_params.h"
#include "platform/gfx/texture.h"
#include "platform/math/vector.h"
#include "platform/os/crt_random.h"

namespace Orvo {

namespace {

using platform::math::Color;
using platform::math::Vector4;

// Moves the four channels over in order, r to x and a to w, so that the bicubic branch of
// samplePixel can run vec4CatmullRom on colours; toColor is the exact inverse.
Vector4 toVector(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Color toColor(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

// The upper limit is applied first and the lower last, so low wins if the range is ever empty
// (high below low).
int32_t clampInt(int32_t v, int32_t low, int32_t high) { return std::max(low, std::min(v, high)); }

// One pick among count entries: rand() summed until the sum's range covers
// the count.
uint32_t pickIndex(uint32_t count) {
    // count must not be 0, since the result is a remainder by it; both callers test their list for
    // emptiness first.
    uint32_t sum = 0;
    uint32_t range = 0;
    do {
        sum += static_cast<uint32_t>(platform::os::crtRand());
        // One draw covers at most 32767, so for a count of 40000 the loop runs twice (range 65534)
        // and the sum can reach every index. A sum of 50000 then gives 50000 % 40000 = 10000.
        range += 32767;
    } while (range < count);
    return sum % count;
}

}  // namespace

// Only one lock can be open at a time. Success records the area, format and level that getPixel,
// setPixel and samplePixel work from, while a failure leaves both out and that record untouched.
bool Texture2D::lockRect(uint32_t level, platform::gfx::LockedRect& out, const TexRect& rect, uint32_t flags) {
    if (!loaded_ || locked_) return false;
    // Going through getD3DTexture rebuilds a suspended texture and stamps its last use, so locking
    // counts as a use.
    std::shared_ptr<platform::gfx::Texture>& texture = *getD3DTexture();
    if (!texture) return false;
    platform::gfx::LockedRect bits;
    if (platform::gfx::failed(texture->lockRect(level, bits, &rect, flags))) return false;
    out = bits;
    lockedBits_ = bits;
    locked_ = true;
    lockedArea_ = rect;
    lockedWidth_ = static_cast<uint32_t>(rect.right - rect.left);
    lockedHeight_ = static_cast<uint32_t>(rect.bottom - rect.top);
    lockedFormat_ = texture->format();
    lockedLevel_ = level;
    return true;
}

// Uses texture_ directly, so an unlock never triggers a rebuild. The locked state is cleared only
// once the device call has succeeded.
bool Texture2D::unlockRect(uint32_t level) {
    if (!loaded_ || !texture_) return false;
    if (platform::gfx::failed(texture_->unlockRect(level))) return false;
    locked_ = false;
    return true;
}

bool Texture2D::getPixel(Color& out, uint32_t x, uint32_t y) const {
    // Coordinates count from the corner of the locked area, not of the texture, and are checked
    // against the size of that area.
    if (!loaded_ || !locked_ || x >= lockedWidth_ || y >= lockedHeight_) return false;
    const uint32_t bytes = pixelAccessBytes(lockedFormat_);
    if (bytes == 0) return false;
    // Rows are pitch bytes apart, which may be more than width times pixel size. With 4-byte
    // pixels and a pitch of 256, pixel (3, 2) lies at 2 * 256 + 3 * 4 = 524 bytes.
    const uint8_t* address = static_cast<const uint8_t*>(lockedBits_.bits) +
                             static_cast<ptrdiff_t>(lockedBits_.pitch) * y + static_cast<size_t>(x) * bytes;
    return decodePixel(lockedFormat_, address, out);
}

bool Texture2D::setPixel(const Color& color, uint32_t x, uint32_t y) {
    if (!loaded_ || !locked_ || x >= lockedWidth_ || y >= lockedHeight_) return false;
    // The content now exists only on the device.
    canSuspend_ = false;
    const uint32_t bytes = pixelAccessBytes(lockedFormat_);
    if (bytes == 0) return false;
    uint8_t* address = static_cast<uint8_t*>(lockedBits_.bits) + static_cast<ptrdiff_t>(lockedBits_.pitch) * y +
                       static_cast<size_t>(x) * bytes;
    return encodePixel(lockedFormat_, address, color);
}

bool Texture2D::readPixel(Color& out, uint32_t x, uint32_t y) {
    // texture_ is tested before lockRect gets the chance to resume the texture through
    // getD3DTexture, so a texture without device data is refused here.
    if (!loaded_ || locked_ || suspended_ || !texture_) return false;
    platform::gfx::SurfaceDesc desc;
    // The bounds come from the device texture's level 0, which can be larger than width_ by
    // height_ when create rounded the size up.
    if (platform::gfx::failed(texture_->getLevelDesc(0, desc))) return false;
    if (x >= desc.width || y >= desc.height) return false;
    platform::gfx::LockedRect bits;
    const TexRect one{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + 1),
                      static_cast<int32_t>(y + 1)};
    if (!lockRect(0, bits, one, TEXLOCK_READONLY)) return false;
    // The lock covers just this pixel, so relative to the locked area it is (0, 0).
    const bool read = getPixel(out, 0, 0);
    unlockRect(0);
    return read;
}

bool Texture2D::readPixelUV(Color& out, float u, float v) {
    if (!loaded_ || locked_ || suspended_) return false;
    // Written as a negated range test so that NaN fails it as well. With a width of 64, u = 0.5
    // reads column 32, and u = 1.0 is refused rather than clamped.
    if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) return false;
    const int32_t x = truncateToInt(static_cast<float>(width_) * u);
    const int32_t y = truncateToInt(static_cast<float>(height_) * v);
    return readPixel(out, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

bool Texture2D::writePixel(const Color& color, uint32_t x, uint32_t y) {
    // Unlike the reads, this does not refuse a suspended texture: lockRect rebuilds it first.
    if (!loaded_ || locked_ || x >= width_ || y >= height_) return false;
    platform::gfx::LockedRect bits;
    const TexRect one{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + 1),
                      static_cast<int32_t>(y + 1)};
    if (!lockRect(0, bits, one, TEXLOCK_DISCARD)) return false;
    const bool written = setPixel(color, 0, 0);
    unlockRect(0);
    return written;
}

bool Texture2D::samplePixel(Color& out, float u, float v, int32_t mode) const {
    if (!loaded_ || !locked_) return false;
    const int32_t w = static_cast<int32_t>(lockedWidth_);
    const int32_t h = static_cast<int32_t>(lockedHeight_);
    const float fx = static_cast<float>(w) * u;
    const float fy = static_cast<float>(h) * v;
    // The upper clamp lets u = 1 hit the last column. With w = 4, u = 1 gives fx = 4 and ix = 3.
    const int32_t ix = std::min(truncateToInt(fx), w - 1);
    const int32_t iy = std::min(truncateToInt(fy), h - 1);
    // Negative positions become huge unsigned ones, which the reads refuse.
    auto read = [this](int32_t x, int32_t y) {
        // Starts as transparent black, so a refused read contributes zeros to the blend instead of
        // an undefined colour.
        Color c(0.0f, 0.0f, 0.0f, 0.0f);
        getPixel(c, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        return c;
    };
    if (mode == 0) {
        getPixel(out, static_cast<uint32_t>(ix), static_cast<uint32_t>(iy));
        return true;
    }
    // The fractions are the blend weights between neighbours: w = 4 and u = 0.625 give fx = 2.5,
    // hence ix = 2 and tx = 0.5, an even mix of columns 2 and 3.
    const float tx = std::fmod(fx, 1.0f);
    const float ty = std::fmod(fy, 1.0f);
    if (mode == 1) {
        // At the right and bottom edge the neighbour is the pixel itself, so the blend there stays
        // within the locked area.
        const int32_t ix1 = std::min(ix + 1, w - 1);
        const int32_t iy1 = std::min(iy + 1, h - 1);
        const Color c00 = read(ix, iy), c10 = read(ix1, iy), c01 = read(ix, iy1), c11 = read(ix1, iy1);
        const Color top = c00 + (c10 - c00) * tx;
        const Color bottom = c01 + (c11 - c01) * tx;
        out = top + (bottom - top) * ty;
        return true;
    }
    // Bicubic in two passes: four rows are each interpolated across x by tx, then the four results
    // down y by ty. Positions outside the area repeat the edge, so ix = 0 takes columns 0, 0, 1,
    // 2.
    Vector4 rows[4];
    for (int32_t j = 0; j < 4; ++j) {
        const int32_t y = clampInt(iy - 1 + j, 0, h - 1);
        Vector4 p[4];
        for (int32_t i = 0; i < 4; ++i) p[i] = toVector(read(clampInt(ix - 1 + i, 0, w - 1), y));
        rows[j] = platform::math::vec4CatmullRom(p[0], p[1], p[2], p[3], tx);
    }
    out = toColor(platform::math::vec4CatmullRom(rows[0], rows[1], rows[2], rows[3], ty));
    return true;
}

void Texture2D::buildPixelList(int16_t threshold) {
    // The old list goes before the lock is tried, so after a failed lock hasPixelList is false and
    // the list is empty.
    pixelList_.clear();
    pixelListBuilt_ = false;
    platform::gfx::LockedRect bits;
    if (!lockRect(0, bits, rect_, TEXLOCK_READONLY)) return;
    // 32-bit counters: 16-bit ones would never reach a size above 32767.
    for (uint32_t y = 0; y < height_; ++y) {
        for (uint32_t x = 0; x < width_; ++x) {
            Color color;
            // Alpha is scaled to 0..255 before the comparison: with a threshold of 128, alpha 0.5
            // (127.5) is left out and alpha 1.0 (255) is taken. Pixels that cannot be decoded are
            // left out too.
            if (getPixel(color, x, y) && color.a * 255.0f >= static_cast<float>(threshold))
                pixelList_.push_back(y * width_ + x);
        }
    }
    pixelListBuilt_ = true;
    if (loaded_) {
        if (suspended_ && !texture_) resumeOnUse();
        lastUse_ = textureClock;
        unlockRect(0);
    }
}

uint32_t Texture2D::getRandomPixel() const {
    // 0 is also the valid index of the top left pixel, so callers that must tell the cases apart
    // have to look at the list itself.
    if (pixelList_.empty()) return 0;
    return pixelList_[pickIndex(static_cast<uint32_t>(pixelList_.size()))];
}

uint32_t Texture2D::getRandomPixelInRect(const TexRect& r) const {
    if (pixelList_.empty()) return 0;
    // The texture's own rectangle skips the strict test below, so its border pixels can be picked
    // as well.
    if (r == rect_) return getRandomPixel();
    if (width_ == 0) return 0;
    std::vector<uint32_t> inside;
    for (uint32_t index : pixelList_) {
        // 64-bit signed values keep the comparison with the signed, possibly negative edges of r
        // from turning unsigned.
        const int64_t x = index % width_;
        const int64_t y = index / width_;
        // The edges themselves are excluded: r from (0, 0) to (4, 4) admits only x and y from 1 to
        // 3.
        if (r.left < x && x < r.right && r.top < y && y < r.bottom) inside.push_back(index);
    }
    if (inside.empty()) return 0;
    return inside[pickIndex(static_cast<uint32_t>(inside.size()))];
}

void Texture2D::pixelIndexToXY(uint32_t index, uint32_t& x, uint32_t& y) const {
    // Undoes y * width + x: with a width of 64, index 131 gives x = 3 and y = 2. Without a width x
    // and y keep the values the caller put there.
    if (width_ == 0) return;
    x = index % width_;
    y = index / width_;
}

}  // namespace Orvo
