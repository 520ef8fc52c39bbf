/*
 * Keeps a texture's texels in two places, a GL texture object and an optional per-level CPU copy,
 * and moves them across on demand. A lock hands out the CPU copy, first refreshed from GL when the
 * GPU side is newer, and the matching unlock sends the locked box up. The direct writes can skip
 * the copy and go straight to GL. Per-level flags record whether GL holds defined content and
 * whether it is newer than the copy. Storage and zeroing are put off until a level is used, so
 * sampling must be preceded by the preparation step, which also rebuilds stale mip levels.
 */
#include "platform/gfx/texture.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/format.h"
#include "platform/gfx/gl/gl_internal.h"

namespace platform::gfx {
namespace {

// Gives the target for image calls, whereas glTarget gives the one for binding. They differ for
// cubes, which are bound as a whole but filled one face at a time; the six face enums are
// consecutive, so adding the index selects the face.
GLenum faceTarget(ResourceType type, uint32_t face) {
    if (type == RTYPE_CUBETEXTURE) return GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
    if (type == RTYPE_VOLUMETEXTURE) return GL_TEXTURE_3D;
    return GL_TEXTURE_2D;
}

// Pixel-store settings for one transfer, put back afterwards so the rest of
// the device can rely on the defaults.
struct PixelStore {
    // Alignment 1 makes GL take rows as tightly packed: five texels of 3 bytes are 15 bytes, and
    // the default alignment of 4 would step 16. A row length or image height of 0 means the size
    // of the transferred region; upload passes the level's full size instead, to pick a box out of
    // a larger image. Pack row length is not touched, so reads must cover whole rows.
    PixelStore(GLint rowLength, GLint imageHeight) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, imageHeight);
    }
    ~PixelStore() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    }
};

}  // namespace

Texture::~Texture() {
    // The weak reference tells whether the GL context state still exists. Once it has expired the
    // name is no longer ours to delete, and a GL call could reach no context or a different one.
    if (name_ && !context_.expired()) glDeleteTextures(1, &name_);
}

uint32_t Texture::glTarget() const {
    if (type_ == RTYPE_CUBETEXTURE) return GL_TEXTURE_CUBE_MAP;
    if (type_ == RTYPE_VOLUMETEXTURE) return GL_TEXTURE_3D;
    return GL_TEXTURE_2D;
}

// Validates the request, describes every level on the CPU side and creates the GL name. The output
// pointer is cleared first and set at the very end, so it is null after any failure; a texture
// abandoned halfway is destroyed with its local pointer, which also deletes its GL name.
Result Texture::create(const std::shared_ptr<detail::GlContextState>& context, ResourceType type, uint32_t width,
                       uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage, Format format, Pool pool,
                       std::shared_ptr<Texture>& out) {
    out.reset();
    detail::GlFormat gl;
    const FormatInfo* info = formatInfo(format);
    if (!context || !info || !detail::glFormatOf(format, gl)) return RESULT_INVALID_CALL;
    if (width == 0 || height == 0 || depth == 0 || width > 16384 || height > 16384 || depth > 2048)
        return RESULT_INVALID_CALL;
    // Compressed volumes are refused here because the storage, zeroing and upload paths handle
    // block formats with 2D calls alone.
    if (info->compressed && (!context->hasS3tc || type == RTYPE_VOLUMETEXTURE)) return RESULT_NOT_AVAILABLE;
    if (info->depth && type != RTYPE_TEXTURE) return RESULT_INVALID_CALL;
    if ((usage & USAGE_RENDERTARGET) && !info->renderable) return RESULT_INVALID_CALL;

    std::shared_ptr<Texture> texture(new Texture());
    texture->context_ = context;
    texture->type_ = type;
    texture->format_ = format;
    texture->usage_ = usage;
    texture->pool_ = pool;
    texture->width_ = width;
    texture->height_ = height;
    texture->depth_ = depth;
    uint32_t full = fullMipCount(width, height, type == RTYPE_VOLUMETEXTURE ? depth : 1);
    // With automatic mipmaps the whole chain is allocated but callers see one level, and the
    // requested count is ignored. Otherwise 0 asks for the full chain and larger requests are
    // clamped: where the full chain has 9 levels, a request for 3 gives 3 and one for 20 gives 9.
    // Methods that take a caller's level test levelCount_, internal loops run to allocatedLevels_.
    if (usage & USAGE_AUTOGENMIPMAP) {
        texture->allocatedLevels_ = full;
        texture->levelCount_ = 1;
    } else {
        texture->allocatedLevels_ = levels == 0 ? full : std::min(levels, full);
        texture->levelCount_ = texture->allocatedLevels_;
    }
    texture->faces_ = type == RTYPE_CUBETEXTURE ? 6 : 1;
    // One flat array, all levels of face 0 first, then those of face 1 and so on; level() relies
    // on this order.
    texture->levels_.resize(size_t(texture->faces_) * texture->allocatedLevels_);
    for (uint32_t face = 0; face < texture->faces_; ++face)
        for (uint32_t l = 0; l < texture->allocatedLevels_; ++l) {
            Level& lv = *texture->level(l, face);
            lv.width = mipSize(width, l);
            lv.height = mipSize(height, l);
            lv.depth = type == RTYPE_VOLUMETEXTURE ? mipSize(depth, l) : 1;
        }

    // GL errors stay queued until read. Draining older ones first means the check at the end
    // reports failures of this creation and not of earlier calls.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLenum target = texture->glTarget();
    glGenTextures(1, &texture->name_);
    // Binding acts on the active unit, so work is done on a scratch unit and undone by binding 0.
    // The other units keep their textures, but the scratch unit stays active afterwards, so code
    // that binds for drawing has to select its own unit.
    glActiveTexture(detail::SCRATCH_TEXTURE_UNIT);
    glBindTexture(target, texture->name_);
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL treats a mipmapped texture as incomplete unless every level up to the maximum exists.
    // Limiting the maximum to the last allocated level keeps a shortened chain usable.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(texture->allocatedLevels_ - 1));
    if (!info->depth) glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle);
    glBindTexture(target, 0);
    if (usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) {
        // Targets get their storage when first drawn into or read: one never
        // used (the depth buffer of a program that draws without depth) costs
        // no memory. What the storage would refuse is refused now.
        GLint largest = 0;
        glGetIntegerv(type == RTYPE_CUBETEXTURE ? GL_MAX_CUBE_MAP_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE, &largest);
        if (largest > 0 && (width > uint32_t(largest) || height > uint32_t(largest))) return RESULT_OUT_OF_MEMORY;
    } else {
        texture->makeStorage();
    }
    if (glGetError() != GL_NO_ERROR) return RESULT_OUT_OF_MEMORY;
    out = std::move(texture);
    return RESULT_OK;
}

// Allocates every level of every face once; later calls return at the flag. It binds and then
// unbinds the texture, so callers have to run it before making their own binding. gpuDefined stays
// false for all levels, which is what makes prepareGpuLevel give them content later.
void Texture::makeStorage() {
    if (storageMade_ || context_.expired()) return;
    storageMade_ = true;
    detail::GlFormat gl;
    storageFormat(gl);
    const FormatInfo* info = formatInfo(format_);
    GLenum target = glTarget();
    glActiveTexture(detail::SCRATCH_TEXTURE_UNIT);
    glBindTexture(target, name_);
    // Storage without content: each level gets its texels at its first use.
    PixelStore store(0, 0);
    for (uint32_t face = 0; face < faces_; ++face)
        for (uint32_t l = 0; l < allocatedLevels_; ++l) {
            const Level& lv = *level(l, face);
            GLenum ft = faceTarget(type_, face);
            if (info->compressed)
                glCompressedTexImage2D(ft, GLint(l), GLenum(gl.internalFormat), GLsizei(lv.width), GLsizei(lv.height),
                                       0, GLsizei(levelBytes(lv)), nullptr);
            else if (type_ == RTYPE_VOLUMETEXTURE)
                glTexImage3D(ft, GLint(l), gl.internalFormat, GLsizei(lv.width), GLsizei(lv.height), GLsizei(lv.depth),
                             0, gl.format, gl.type, nullptr);
            else
                glTexImage2D(ft, GLint(l), gl.internalFormat, GLsizei(lv.width), GLsizei(lv.height), 0, gl.format,
                             gl.type, nullptr);
        }
    glBindTexture(target, 0);
    auto context = context_.lock();
    // An optional byte pattern for fresh storage. It does not count as content: the levels remain
    // undefined and are still zeroed or overwritten by the normal first use. Sixteen bytes are
    // enough for a texel of four 32-bit channels.
    if (context && context->storageFill && context->hasClearTexture && !info->compressed) {
        uint8_t texel[16];
        std::fill(std::begin(texel), std::end(texel), context->storageFill);
        for (uint32_t face = 0; face < faces_; ++face)
            for (uint32_t l = 0; l < allocatedLevels_; ++l) {
                const Level& lv = *level(l, face);
                glClearTexSubImage(name_, GLint(l), 0, 0, GLint(type_ == RTYPE_CUBETEXTURE ? face : 0),
                                   GLsizei(lv.width), GLsizei(lv.height), GLsizei(lv.depth), gl.format, gl.type, texel);
            }
    }
}

// The format the GL storage really has, which differs from format_ while the stencil is held
// alone. Allocation and zeroing must use this one, since a depth-stencil transfer does not match a
// stencil-only image.
void Texture::storageFormat(detail::GlFormat& out) const {
    detail::glFormatOf(format_, out);
    if (stencilAlone_) {
        out.internalFormat = GL_STENCIL_INDEX8;
        out.format = GL_STENCIL_INDEX;
        out.type = GL_UNSIGNED_BYTE;
    }
}

// Lets a depth-stencil texture be stored as stencil only, with one depth value, depthWhileAlone_,
// standing for every texel until storeDepth rebuilds the combined form. When a condition fails the
// call silently does nothing.
void Texture::holdStencilAlone() {
    // Only before the storage is made, and only for the combined format
    // whose stencil is a byte of its own.
    if (storageMade_ || format_ != FMT_D24S8 || !(usage_ & USAGE_DEPTHSTENCIL)) return;
    stencilAlone_ = true;
    depthWhileAlone_ = 0.0f;
}

// Ends the stencil-only state by replacing level 0 with combined storage under the same GL name.
// The flag is cleared before anything else, so a texture without storage simply gets the combined
// format when makeStorage runs. Does nothing in the ordinary state, so lock and prepareForSampling
// can call it unconditionally.
void Texture::storeDepth() {
    if (!stencilAlone_) return;
    stencilAlone_ = false;
    // Storage made later is the combined one.
    if (!storageMade_ || context_.expired()) return;
    Level& lv = levels_[0];
    detail::GlFormat gl;
    detail::glFormatOf(format_, gl);
    glActiveTexture(detail::SCRATCH_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, name_);
    PixelStore store(0, 0);
    if (!lv.gpuDefined) {
        // Nothing to keep: storage without content, zeroed at its first use.
        glTexImage2D(GL_TEXTURE_2D, 0, gl.internalFormat, GLsizei(lv.width), GLsizei(lv.height), 0, gl.format, gl.type,
                     nullptr);
    } else {
        const size_t count = size_t(lv.width) * lv.height;
        std::vector<uint8_t> stencil(count);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
        // 24 bits of depth over the stencil's byte, as GL_UNSIGNED_INT_24_8 packs them.
        const double depth = std::clamp(double(depthWhileAlone_), 0.0, 1.0);
        // The value is rounded to 24 bits and shifted above the stencil byte. Depth 0.5 gives
        // 8388607.5 + 0.5 = 0x800000, shifted to 0x80000000, and a stencil of 3 makes the texel
        // 0x80000003. The clamp keeps the product within 24 bits, and double holds the sum exactly
        // where float could not.
        const uint32_t depthBits = uint32_t(depth * double(0xFFFFFF) + 0.5) << 8;
        std::vector<uint32_t> texels(count);
        for (size_t i = 0; i < count; ++i) texels[i] = depthBits | stencil[i];
        glTexImage2D(GL_TEXTURE_2D, 0, gl.internalFormat, GLsizei(lv.width), GLsizei(lv.height), 0, gl.format, gl.type,
                     texels.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

Texture::Level* Texture::level(uint32_t l, uint32_t face) {
    if (l >= allocatedLevels_ || face >= faces_) return nullptr;
    // With 9 allocated levels, level 3 of face 2 is entry 2 * 9 + 3 = 21. The bounds test uses the
    // allocated count, so this also reaches automatic mip levels that callers may not lock.
    return &levels_[size_t(face) * allocatedLevels_ + l];
}

const Texture::Level* Texture::level(uint32_t l, uint32_t face) const {
    if (l >= allocatedLevels_ || face >= faces_) return nullptr;
    return &levels_[size_t(face) * allocatedLevels_ + l];
}

size_t Texture::levelBytes(const Level& lv) const { return imageSize(format_, lv.width, lv.height) * lv.depth; }

void Texture::makeCpuCopy(Level& lv) {
    // An existing copy is left alone. A new one is zeroed, which agrees with GL for a level that
    // has never been written, as prepareGpuLevel zeroes that one too. If GL holds newer texels,
    // the caller has to read them back into it.
    if (lv.bytes.empty()) lv.bytes.assign(levelBytes(lv), 0);
}

bool Texture::gpuLevelDefined(uint32_t l, CubeFace face) const {
    const Level* lv = level(l, face);
    return lv && lv->gpuDefined;
}

// Records whether a GPU write covered the entire level. Passing false withdraws the level's
// content, so its next preparation fills it again, and clears allGpuDefined_ so that
// prepareForSampling looks through the levels once more.
void Texture::markGpuLevelWholeWritten(uint32_t l, CubeFace face, bool whole) {
    if (Level* lv = level(l, face)) lv->gpuDefined = whole;
    if (!whole) allGpuDefined_ = false;
}

// Guarantees that a level has storage and defined content before it is read or partly written; a
// defined level costs just the checks. It may change the scratch unit's binding, so call it before
// binding the texture.
void Texture::prepareGpuLevel(uint32_t l, CubeFace face) {
    makeStorage();
    Level* lv = level(l, face);
    if (!lv || lv->gpuDefined || context_.expired()) return;
    if (lv->bytes.empty()) {
        zeroGpuLevel(face, l);
    } else {
        // Made by a read-only lock, never sent: its zeros go up.
        upload(face, l, Box{0, 0, lv->width, lv->height, 0, lv->depth});
    }
    lv->gpuDefined = true;
}

void Texture::zeroGpuLevel(uint32_t face, uint32_t l) {
    const Level& lv = *level(l, face);
    detail::GlFormat gl;
    storageFormat(gl);
    const FormatInfo* info = formatInfo(format_);
    auto context = context_.lock();
    if (context && context->hasClearTexture && !info->compressed) {
        // A cube face is the layer of its index.
        glClearTexSubImage(name_, GLint(l), 0, 0, GLint(type_ == RTYPE_CUBETEXTURE ? face : 0), GLsizei(lv.width),
                           GLsizei(lv.height), GLsizei(lv.depth), gl.format, gl.type, nullptr);
        return;
    }
    // Without the clear call, or for block formats, a zero-filled buffer of the level's full size
    // is uploaded instead.
    const std::vector<uint8_t> zeros(levelBytes(lv), 0);
    GLenum target = glTarget();
    GLenum ft = faceTarget(type_, face);
    glActiveTexture(detail::SCRATCH_TEXTURE_UNIT);
    glBindTexture(target, name_);
    PixelStore store(0, 0);
    if (info->compressed)
        glCompressedTexSubImage2D(ft, GLint(l), 0, 0, GLsizei(lv.width), GLsizei(lv.height), GLenum(gl.internalFormat),
                                  GLsizei(zeros.size()), zeros.data());
    else if (type_ == RTYPE_VOLUMETEXTURE)
        glTexSubImage3D(ft, GLint(l), 0, 0, 0, GLsizei(lv.width), GLsizei(lv.height), GLsizei(lv.depth), gl.format,
                        gl.type, zeros.data());
    else
        glTexSubImage2D(ft, GLint(l), 0, 0, GLsizei(lv.width), GLsizei(lv.height), gl.format, gl.type, zeros.data());
    glBindTexture(target, 0);
}

Result Texture::getLevelDesc(uint32_t l, SurfaceDesc& out) const {
    const Level* lv = l < levelCount_ ? level(l, 0) : nullptr;
    if (!lv) return RESULT_INVALID_CALL;
    out.format = format_;
    out.type = type_ == RTYPE_VOLUMETEXTURE ? RTYPE_VOLUME : RTYPE_SURFACE;
    out.usage = usage_;
    out.pool = pool_;
    out.width = lv->width;
    out.height = lv->height;
    out.depth = lv->depth;
    return RESULT_OK;
}

bool Texture::isLocked(uint32_t l, CubeFace face) const {
    const Level* lv = level(l, face);
    return lv && lv->locked;
}

// Common path of the rectangle and box locks. A level can be locked once at a time, and an empty
// box or one reaching past the level is refused. The returned pointer addresses the box's first
// texel inside the whole level's copy, so callers step by the returned pitches and not by the
// box's width. It stays valid until the unlock, which may free the copy.
Result Texture::lock(uint32_t face, uint32_t l, const Box& box, uint32_t flags, uint8_t*& bits, int32_t& pitch,
                     int32_t& slicePitch) {
    Level* lv = l < levelCount_ ? level(l, face) : nullptr;
    if (!lv || lv->locked || context_.expired()) return RESULT_INVALID_CALL;
    // The CPU copy has the combined layout.
    storeDepth();
    if (box.left >= box.right || box.top >= box.bottom || box.front >= box.back || box.right > lv->width ||
        box.bottom > lv->height || box.back > lv->depth)
        return RESULT_INVALID_CALL;
    const FormatInfo* info = formatInfo(format_);
    if (info->compressed && (box.left % 4 || box.top % 4)) return RESULT_INVALID_CALL;
    // The buffer has to exist before readBack, which writes straight into it. With LOCK_DISCARD
    // the read is skipped and the copy keeps whatever it held, or zeros if it is new.
    makeCpuCopy(*lv);
    if (lv->gpuNewer && !(flags & LOCK_DISCARD)) readBack(face, l);
    lv->gpuNewer = false;
    uint32_t rp = rowPitch(format_, lv->width);
    uint32_t sp = rp * rowCount(format_, lv->height);
    size_t offset = size_t(box.front) * sp;
    // For block formats a row is a row of 4x4 blocks and info->bytes is the size of one block.
    // With a pitch of 128 and 8-byte blocks, top 8 and left 4 give 2 * 128 + 1 * 8 = 264.
    if (info->compressed)
        offset += size_t(box.top / 4) * rp + size_t(box.left / 4) * info->bytes;
    else
        offset += size_t(box.top) * rp + size_t(box.left) * info->bytes;
    bits = lv->bytes.data() + offset;
    pitch = int32_t(rp);
    slicePitch = int32_t(sp);
    lv->locked = true;
    lv->lockFlags = flags;
    lv->lockBox = box;
    return RESULT_OK;
}

Result Texture::unlock(uint32_t face, uint32_t l) {
    Level* lv = level(l, face);
    if (!lv || !lv->locked) return RESULT_INVALID_CALL;
    // Released before the context test, so a level does not stay locked when the context is gone,
    // even though the call then reports failure.
    lv->locked = false;
    if (context_.expired()) return RESULT_INVALID_CALL;
    if (!(lv->lockFlags & LOCK_READONLY)) {
        upload(face, l, lv->lockBox);
        if (l == 0 && (usage_ & USAGE_AUTOGENMIPMAP)) mipsDirty_ = true;
        // A picture written whole into a texture that is not written again
        // and again (a loaded image) lives on in GL; its CPU copy goes, and
        // a later lock reads the level back. Dynamic textures, render
        // targets and the staging pools keep theirs.
        const Box& box = lv->lockBox;
        const bool whole = box.left == 0 && box.top == 0 && box.front == 0 && box.right == lv->width &&
                           box.bottom == lv->height && box.back == lv->depth;
        if (whole && dropsCopyAfterWholeWrite()) {
            // Swapping with an empty vector frees the memory, which clear() need not do. gpuNewer
            // must be set along with it: otherwise the next lock would take the freshly zeroed
            // copy for the real content.
            std::vector<uint8_t>().swap(lv->bytes);
            lv->gpuNewer = true;
        }
    }
    return RESULT_OK;
}

bool Texture::dropsCopyAfterWholeWrite() const {
    return (usage_ & (USAGE_DYNAMIC | USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) == 0 && pool_ != POOL_SYSTEMMEM &&
           pool_ != POOL_SCRATCH;
}

// Replaces a whole level from tightly packed texels. Textures that keep no CPU copy take the
// direct path through writeRows as a single strip.
Result Texture::writeLevel(CubeFace face, uint32_t l, const void* texels) {
    if (type_ == RTYPE_VOLUMETEXTURE || !texels) return RESULT_INVALID_CALL;
    Level* lv = l < levelCount_ ? level(l, face) : nullptr;
    if (!lv || lv->locked || context_.expired()) return RESULT_INVALID_CALL;
    const FormatInfo* info = formatInfo(format_);
    if (info->compressed || info->depth) return RESULT_INVALID_CALL;
    if (!dropsCopyAfterWholeWrite()) {
        // Textures that keep their copy go the way of a lock.
        LockedRect rect;
        Result r = lockRect(face, l, rect, nullptr, LOCK_DISCARD);
        if (failed(r)) return r;
        std::memcpy(rect.bits, texels, levelBytes(*lv));
        return unlockRect(face, l);
    }
    return writeRows(face, l, 0, lv->height, texels);
}

// Sends full-width strips directly to GL. The level counts as defined from the first strip on and
// its other rows are not zeroed, so a caller starting on a new level has to supply all of its
// rows. Any CPU copy is dropped, since it would be out of date.
Result Texture::writeRows(CubeFace face, uint32_t l, uint32_t firstRow, uint32_t rows, const void* texels) {
    if (type_ == RTYPE_VOLUMETEXTURE || !texels) return RESULT_INVALID_CALL;
    Level* lv = l < levelCount_ ? level(l, face) : nullptr;
    if (!lv || lv->locked || context_.expired() || !dropsCopyAfterWholeWrite()) return RESULT_INVALID_CALL;
    // Subtracting avoids overflow: with firstRow 4 and rows 0xFFFFFFFE the sum would wrap to 2 and
    // pass.
    if (firstRow > lv->height || rows > lv->height - firstRow) return RESULT_INVALID_CALL;
    const FormatInfo* info = formatInfo(format_);
    if (info->compressed || info->depth) return RESULT_INVALID_CALL;
    makeStorage();
    // Counted on the first row alone, so a level sent from the top in several strips is one
    // upload.
    if (firstRow == 0) ++uploads_;
    std::vector<uint8_t>().swap(lv->bytes);
    // As after the unlock of a whole level: GL holds the texels, a later
    // lock reads them back.
    lv->gpuDefined = true;
    sendTexels(face, l, Rect{0, int32_t(firstRow), int32_t(lv->width), int32_t(firstRow + rows)}, texels);
    return RESULT_OK;
}

Result Texture::writeRect(CubeFace face, uint32_t l, const Rect& rect, const void* texels) {
    if (type_ == RTYPE_VOLUMETEXTURE || !texels) return RESULT_INVALID_CALL;
    Level* lv = l < levelCount_ ? level(l, face) : nullptr;
    if (!lv || lv->locked || context_.expired()) return RESULT_INVALID_CALL;
    if (rect.left < 0 || rect.top < 0 || rect.right < rect.left || rect.bottom < rect.top ||
        uint32_t(rect.right) > lv->width || uint32_t(rect.bottom) > lv->height)
        return RESULT_INVALID_CALL;
    const FormatInfo* info = formatInfo(format_);
    if (info->compressed || info->depth) return RESULT_INVALID_CALL;
    const uint32_t width = uint32_t(rect.width()), height = uint32_t(rect.height());
    if (width == 0 || height == 0) return RESULT_OK;
    const size_t rowBytes = size_t(width) * info->bytes;
    if (!dropsCopyAfterWholeWrite() || !lv->bytes.empty()) {
        // The copy this texture keeps, or already has, gets the texels too.
        LockedRect locked;
        // Locked without LOCK_DISCARD, so newer GL texels are read back first and those around the
        // rectangle survive in the copy.
        Result r = lockRect(face, l, locked, &rect, 0);
        if (failed(r)) return r;
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                        static_cast<const uint8_t*>(texels) + size_t(y) * rowBytes, rowBytes);
        return unlockRect(face, l);
    }
    // The rectangle may cover just part of the level, so the rest needs defined content before the
    // texels go in.
    prepareGpuLevel(l, face);
    ++uploads_;
    sendTexels(face, l, rect, texels);
    return RESULT_OK;
}

// Final step of the direct writes. The storage must already exist and the rectangle must have been
// checked by the caller. Marking the level as newer on the GPU makes a later lock fetch it, and a
// write to level 0 makes automatic mip levels stale.
void Texture::sendTexels(CubeFace face, uint32_t l, const Rect& rect, const void* texels) {
    detail::GlFormat gl;
    detail::glFormatOf(format_, gl);
    GLenum target = glTarget();
    glActiveTexture(detail::SCRATCH_TEXTURE_UNIT);
    glBindTexture(target, name_);
    {
        PixelStore store(0, 0);
        glTexSubImage2D(faceTarget(type_, face), GLint(l), GLint(rect.left), GLint(rect.top), GLsizei(rect.width()),
                        GLsizei(rect.height()), gl.format, gl.type, texels);
    }
    glBindTexture(target, 0);
    level(l, face)->gpuNewer = true;
    if (l == 0 && (usage_ & USAGE_AUTOGENMIPMAP)) mipsDirty_ = true;
}

size_t Texture::cpuCopyBytes() const {
    size_t total = 0;
    for (const Level& lv : levels_) total += lv.bytes.size();
    return total;
}

Result Texture::lockRect(uint32_t l, LockedRect& out, const Rect* rect, uint32_t flags) {
    return lockRect(FACE_POSITIVE_X, l, out, rect, flags);
}

Result Texture::unlockRect(uint32_t l) { return unlockRect(FACE_POSITIVE_X, l); }

Result Texture::lockRect(CubeFace face, uint32_t l, LockedRect& out, const Rect* rect, uint32_t flags) {
    if (type_ == RTYPE_VOLUMETEXTURE) return RESULT_INVALID_CALL;
    const Level* lv = level(l, face);
    if (!lv) return RESULT_INVALID_CALL;
    Box box{0, 0, lv->width, lv->height, 0, 1};
    if (rect) {
        // Negative edges are refused before the conversion to unsigned. Since left and top are
        // then at least 0, the order test below also catches a negative right or bottom; lock
        // checks the upper bounds and refuses empty rectangles.
        if (rect->left < 0 || rect->top < 0) return RESULT_INVALID_CALL;
        box = Box{uint32_t(rect->left), uint32_t(rect->top), uint32_t(rect->right), uint32_t(rect->bottom), 0, 1};
        if (rect->right < rect->left || rect->bottom < rect->top) return RESULT_INVALID_CALL;
    }
    uint8_t* bits = nullptr;
    int32_t slice = 0;
    Result r = lock(face, l, box, flags, bits, out.pitch, slice);
    if (succeeded(r)) out.bits = bits;
    return r;
}

Result Texture::unlockRect(CubeFace face, uint32_t l) {
    if (type_ == RTYPE_VOLUMETEXTURE) return RESULT_INVALID_CALL;
    return unlock(face, l);
}

Result Texture::lockBox(uint32_t l, LockedBox& out, const Box* box, uint32_t flags) {
    if (type_ != RTYPE_VOLUMETEXTURE) return RESULT_INVALID_CALL;
    const Level* lv = level(l, 0);
    if (!lv) return RESULT_INVALID_CALL;
    Box whole{0, 0, lv->width, lv->height, 0, lv->depth};
    uint8_t* bits = nullptr;
    Result r = lock(0, l, box ? *box : whole, flags, bits, out.rowPitch, out.slicePitch);
    if (succeeded(r)) out.bits = bits;
    return r;
}

Result Texture::unlockBox(uint32_t l) {
    if (type_ != RTYPE_VOLUMETEXTURE) return RESULT_INVALID_CALL;
    return unlock(0, l);
}

// Copies a box from the level's CPU copy to GL, so that copy must exist. The box is in texels of
// this level.
void Texture::upload(uint32_t face, uint32_t l, const Box& rect) {
    makeStorage();
    ++uploads_;
    Level* lv = level(l, face);
    // The first upload of a level sends all of it: the rest of the storage
    // has no content yet.
    const Box box = lv->gpuDefined ? rect : Box{0, 0, lv->width, lv->height, 0, lv->depth};
    lv->gpuDefined = true;
    detail::GlFormat gl;
    detail::glFormatOf(format_, gl);
    const FormatInfo* info = formatInfo(format_);
    GLenum target = glTarget();
    GLenum ft = faceTarget(type_, face);
    glActiveTexture(detail::SCRATCH_TEXTURE_UNIT);
    glBindTexture(target, name_);
    uint32_t rp = rowPitch(format_, lv->width);
    if (info->compressed) {
        // Whole rows of blocks: sub-images of block formats must be block
        // aligned or reach the level's edge.
        uint32_t y0 = box.top & ~3u;
        // Rows are widened to block borders and sent at full width. A box from 5 to 6 in a level
        // 16 high becomes 4 to 8; in a level 6 high the end is clamped to 6, the edge GL accepts.
        uint32_t y1 = std::min(lv->height, (box.bottom + 3) & ~3u);
        const uint8_t* src = lv->bytes.data() + size_t(y0 / 4) * rp;
        GLsizei size = GLsizei(size_t(rowCount(format_, y1 - y0)) * rp);
        glCompressedTexSubImage2D(ft, GLint(l), 0, GLint(y0), GLsizei(lv->width), GLsizei(y1 - y0),
                                  GLenum(gl.internalFormat), size, src);
    } else {
        PixelStore store(GLint(lv->width), GLint(lv->height));
        size_t slice = size_t(rp) * lv->height;
        // The source starts at the box's first texel and GL steps by the level's full width and
        // height. In a 64-wide level of 4-byte texels the pitch is 256, so top 2 and left 8 start
        // at 2 * 256 + 8 * 4 = 544 bytes.
        const uint8_t* src =
            lv->bytes.data() + box.front * slice + size_t(box.top) * rp + size_t(box.left) * info->bytes;
        if (type_ == RTYPE_VOLUMETEXTURE)
            glTexSubImage3D(ft, GLint(l), GLint(box.left), GLint(box.top), GLint(box.front),
                            GLsizei(box.right - box.left), GLsizei(box.bottom - box.top), GLsizei(box.back - box.front),
                            gl.format, gl.type, src);
        else
            glTexSubImage2D(ft, GLint(l), GLint(box.left), GLint(box.top), GLsizei(box.right - box.left),
                            GLsizei(box.bottom - box.top), gl.format, gl.type, src);
    }
    glBindTexture(target, 0);
}

// Fills the CPU copy with the whole level, however small the locked box is. The caller allocates
// the copy beforehand and clears gpuNewer afterwards.
void Texture::readBack(uint32_t face, uint32_t l) {
    // A level never written reads back its zeros.
    prepareGpuLevel(l, CubeFace(face));
    Level* lv = level(l, face);
    detail::GlFormat gl;
    detail::glFormatOf(format_, gl);
    const FormatInfo* info = formatInfo(format_);
    GLenum target = glTarget();
    // As Device::readPixels: the CPU copy waits for the queued drawing.
    glFinish();
    glActiveTexture(detail::SCRATCH_TEXTURE_UNIT);
    glBindTexture(target, name_);
    PixelStore store(0, 0);
    if (info->compressed)
        glGetCompressedTexImage(faceTarget(type_, face), GLint(l), lv->bytes.data());
    else
        glGetTexImage(faceTarget(type_, face), GLint(l), gl.format, gl.type, lv->bytes.data());
    glBindTexture(target, 0);
}

void Texture::markGpuNewer(uint32_t l, CubeFace face) {
    // Whatever really wrote it prepared the level first or wrote all of it
    // (and so gave it its content); a level only named here, as the depth
    // buffer a multisampled draw leaves out, keeps what it had.
    if (Level* lv = level(l, face)) lv->gpuNewer = true;
    if (l == 0 && allocatedLevels_ > 1 && (usage_ & USAGE_AUTOGENMIPMAP)) mipsDirty_ = true;
}

// Level 0 of every face is prepared first, because the lower levels are derived from it and a cube
// needs all six faces defined. This also has to precede the binding, which preparation may undo.
void Texture::generateMipSubLevels() {
    if (allocatedLevels_ <= 1 || context_.expired() || formatInfo(format_)->compressed) return;
    for (uint32_t face = 0; face < faces_; ++face) prepareGpuLevel(0, CubeFace(face));
    GLenum target = glTarget();
    glActiveTexture(detail::SCRATCH_TEXTURE_UNIT);
    glBindTexture(target, name_);
    glGenerateMipmap(target);
    glBindTexture(target, 0);
    for (uint32_t face = 0; face < faces_; ++face)
        for (uint32_t l = 1; l < allocatedLevels_; ++l) {
            // Built on the GPU: the CPU copy is older and the level has its
            // content (it must not be given zeros on its next use).
            Level* lv = level(l, face);
            lv->gpuNewer = lv->gpuDefined = true;
        }
    mipsDirty_ = false;
}

// Must run before the texture is sampled. The combined depth format comes first, then storage,
// then content for each level, and the mip chain last because it reads level 0. Once all levels
// are defined, allGpuDefined_ lets later calls skip the loop; it stays false while mips are stale,
// since the loop then passed over the lower levels.
void Texture::prepareForSampling() {
    storeDepth();
    makeStorage();
    if (!allGpuDefined_) {
        for (uint32_t face = 0; face < faces_; ++face)
            for (uint32_t l = 0; l < allocatedLevels_; ++l) {
                // Lower levels that the device builds come from level 0.
                if (l > 0 && mipsDirty_) continue;
                prepareGpuLevel(l, CubeFace(face));
            }
        allGpuDefined_ = !mipsDirty_;
    }
    if (mipsDirty_) generateMipSubLevels();
}

// Each call makes a new Surface, so two calls for one level give different objects that share its
// texels and lock state. The Surface owns a reference, so it keeps the texture alive after the
// caller has let go of it.
std::shared_ptr<Surface> Texture::getSurfaceLevel(uint32_t l) {
    if (type_ != RTYPE_TEXTURE || l >= levelCount_) return nullptr;
    return std::make_shared<Surface>(shared_from_this(), FACE_POSITIVE_X, l);
}

std::shared_ptr<Surface> Texture::getCubeMapSurface(CubeFace face, uint32_t l) {
    if (type_ != RTYPE_CUBETEXTURE || l >= levelCount_ || face >= 6) return nullptr;
    return std::make_shared<Surface>(shared_from_this(), face, l);
}

Surface::Surface(std::shared_ptr<Texture> texture, CubeFace face, uint32_t level)
    : texture_(std::move(texture)), face_(face), level_(level) {}

uint32_t Surface::width() const { return mipSize(texture_->width(), level_); }
uint32_t Surface::height() const { return mipSize(texture_->height(), level_); }

SurfaceDesc Surface::desc() const {
    SurfaceDesc d;
    texture_->getLevelDesc(level_, d);
    d.width = width();
    d.height = height();
    d.type = RTYPE_SURFACE;
    return d;
}

Result Surface::lockRect(LockedRect& out, const Rect* rect, uint32_t flags) {
    return texture_->lockRect(face_, level_, out, rect, flags);
}

Result Surface::unlockRect() { return texture_->unlockRect(face_, level_); }

}  // namespace platform::gfx
