#pragma once
// Textures (2D, volume, cube) and surfaces of the graphics device.
//
// Every texture keeps a CPU copy of each level in the format's own byte
// layout, made when the level is first locked (until then the level reads as
// zeros). A lock hands out a pointer into that copy; a lock without
// LOCK_READONLY marks the rectangle for upload, and the unlock sends it to
// the GPU. When the GPU holds newer data (the texture was a render target or
// the target of a copy), a lock that does not discard reads it back first.
//
// The GL storage is made without content (that of render targets and
// depth-stencil surfaces at their first use). A level gets its texels on the GPU
// at its first use there: the first upload sends the whole level, and a level
// sampled, drawn into or copied from before it was ever written is zeroed
// first, unless that use writes all of it (a clear or fill of the whole
// surface, a copy onto all of it).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"

namespace platform::gfx {

class Device;
class Surface;
namespace detail {
struct GlContextState;
struct GlFormat;
}  // namespace detail

class Texture : public std::enable_shared_from_this<Texture> {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    ResourceType type() const { return type_; }
    Format format() const { return format_; }
    uint32_t usage() const { return usage_; }
    Pool pool() const { return pool_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t depth() const { return depth_; }
    // Levels the caller can lock (1 for AUTOGENMIPMAP textures, whose lower
    // levels the device builds itself).
    uint32_t levelCount() const { return levelCount_; }
    Result getLevelDesc(uint32_t level, SurfaceDesc& out) const;

    // 2D textures (face 0) and cube faces. A null rect locks the whole level.
    Result lockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags);
    Result unlockRect(uint32_t level);
    Result lockRect(CubeFace face, uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags);
    Result unlockRect(CubeFace face, uint32_t level);
    // Volume textures. A null box locks the whole level.
    Result lockBox(uint32_t level, LockedBox& out, const Box* box, uint32_t flags);
    Result unlockBox(uint32_t level);
    bool isLocked(uint32_t level, CubeFace face = FACE_POSITIVE_X) const;

    // Level `level` (of face `face` for cube textures) as a surface; null when
    // out of range or for volume textures.
    std::shared_ptr<Surface> getSurfaceLevel(uint32_t level);
    std::shared_ptr<Surface> getCubeMapSurface(CubeFace face, uint32_t level);

    // Writes all of a level (2D textures and cube faces, formats with a CPU
    // layout) from `texels` in the format's own layout: what a lock of the
    // whole level, a copy and the unlock would do. A texture that lets its
    // CPU copy go after such a write (see unlock) never makes one: the
    // texels go from the caller's bytes straight to GL.
    Result writeLevel(CubeFace face, uint32_t level, const void* texels);
    // Writes rows [firstRow, firstRow + rows) of a level, for a caller that
    // writes every row of it before the level is used (a picture read a band
    // of rows at a time): the level counts as written whole from the first
    // band on. Only for textures that keep no CPU copy after a whole write;
    // others refuse (RESULT_INVALID_CALL) and take writeLevel.
    Result writeRows(CubeFace face, uint32_t level, uint32_t firstRow, uint32_t rows, const void* texels);
    // Writes the part `rect` of a level from `texels` (its rows packed, in
    // the format's own layout) and leaves the rest as it was: what a lock of
    // that part, a copy and the unlock would do. A texture that keeps no CPU
    // copy after a whole write (see unlock) and has none now makes none: the
    // level gets its zeros on the GPU first if it has no content yet, and
    // the texels go from the caller's bytes straight to GL (a later lock
    // reads the level back). Others take the way of a lock.
    Result writeRect(CubeFace face, uint32_t level, const Rect& rect, const void* texels);

    // Rebuilds the lower levels from level 0 (AUTOGENMIPMAP textures do this
    // by themselves when they are next sampled).
    void generateMipSubLevels();

    // For the platform layer (effects, fonts): the GL texture name and target.
    uint32_t glName() const { return name_; }
    uint32_t glTarget() const;
    // Called before the texture is sampled: regenerates pending mip levels.
    void prepareForSampling();
    // The GPU copy of a level changed (rendered to, copied into).
    void markGpuNewer(uint32_t level, CubeFace face = FACE_POSITIVE_X);
    // Before the GPU reads a level or draws into part of it: a level never
    // written gets its zeros (or the CPU copy it has) on the GPU.
    void prepareGpuLevel(uint32_t level, CubeFace face = FACE_POSITIVE_X);
    // The next GPU operation writes all of the level: it needs no content
    // (false takes that back when the operation did not happen).
    void markGpuLevelWholeWritten(uint32_t level, CubeFace face = FACE_POSITIVE_X, bool whole = true);
    // Whether the level has content on the GPU yet.
    bool gpuLevelDefined(uint32_t level, CubeFace face = FACE_POSITIVE_X) const;
    // Bytes of the CPU copies the levels hold (for tests and diagnostics).
    size_t cpuCopyBytes() const;
    // Writes from the CPU copies to the GPU so far (a lock's unlock): the
    // device sees from it whether its back buffer was written that way.
    uint64_t uploadCount() const { return uploads_; }
    // A combined depth-stencil texture whose storage holds its stencil alone
    // for now (see Device: the back buffer's depth-stencil surface until a
    // draw, clear, copy or lock needs its depth). Its depth then reads as
    // one value everywhere: depthWhileStencilAlone().
    bool holdsStencilAlone() const { return stencilAlone_; }
    float depthWhileStencilAlone() const { return depthWhileAlone_; }

private:
    friend class Device;
    friend class Surface;
    struct Level {
        uint32_t width = 1, height = 1, depth = 1;
        // The CPU copy: empty until the level is first locked.
        std::vector<uint8_t> bytes;
        bool locked = false;
        uint32_t lockFlags = 0;
        Box lockBox;
        bool gpuNewer = false;
        // The GL storage holds the level's texels (false while it is as made,
        // without content).
        bool gpuDefined = false;
    };

    Texture() = default;
    static Result create(const std::shared_ptr<detail::GlContextState>& context, ResourceType type, uint32_t width,
                         uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         std::shared_ptr<Texture>& out);
    Level* level(uint32_t level, uint32_t face);
    const Level* level(uint32_t level, uint32_t face) const;
    Result lock(uint32_t face, uint32_t level, const Box& box, uint32_t flags, uint8_t*& bits, int32_t& rowPitch,
                int32_t& slicePitch);
    Result unlock(uint32_t face, uint32_t level);
    // Whether the CPU copy of a level goes after the level was written whole.
    bool dropsCopyAfterWholeWrite() const;
    void readBack(uint32_t face, uint32_t level);
    void upload(uint32_t face, uint32_t level, const Box& box);
    // The texels of `rect` from the caller's packed rows into GL's level,
    // which is then newer than any CPU copy.
    void sendTexels(CubeFace face, uint32_t level, const Rect& rect, const void* texels);
    size_t levelBytes(const Level& lv) const;
    // Makes the GL storage of every level (without content) when not yet made.
    void makeStorage();
    // The GL format of the storage: the texture's own, or the stencil alone.
    void storageFormat(detail::GlFormat& out) const;
    // For the device: a D24S8 texture keeps its stencil alone in its storage
    // (a quarter of the memory) until storeDepth(); every depth texel reads
    // as `depth` meanwhile (setDepthWhileStencilAlone: a clear of all of it).
    void holdStencilAlone();
    void setDepthWhileStencilAlone(float depth) { depthWhileAlone_ = depth; }
    // Gives the storage its depth: the stencil stays as it was and every
    // depth texel gets the value it read as. Framebuffers holding the
    // texture must attach it again (at the depth-stencil point).
    void storeDepth();
    // Makes the CPU copy of a level (zeros) when it has none yet.
    void makeCpuCopy(Level& lv);
    void zeroGpuLevel(uint32_t face, uint32_t level);

    std::weak_ptr<detail::GlContextState> context_;
    ResourceType type_ = RTYPE_TEXTURE;
    Format format_ = FMT_UNKNOWN;
    uint32_t usage_ = 0;
    Pool pool_ = POOL_MANAGED;
    uint32_t width_ = 0, height_ = 0, depth_ = 1;
    uint32_t levelCount_ = 1;
    uint32_t allocatedLevels_ = 1;
    uint32_t faces_ = 1;
    uint32_t name_ = 0;
    bool mipsDirty_ = false;
    bool storageMade_ = false;
    bool stencilAlone_ = false;
    float depthWhileAlone_ = 0.0f;
    // Every level has content on the GPU (sampling need not look at each).
    bool allGpuDefined_ = false;
    uint64_t uploads_ = 0;
    std::vector<Level> levels_;  // face-major: face * allocatedLevels_ + level
};

// One level of a texture (one face of a cube). Render targets and
// depth-stencil surfaces are surfaces of a texture the device made for them.
class Surface {
public:
    Surface(std::shared_ptr<Texture> texture, CubeFace face, uint32_t level);

    SurfaceDesc desc() const;
    uint32_t width() const;
    uint32_t height() const;
    Format format() const { return texture_->format(); }
    Result lockRect(LockedRect& out, const Rect* rect, uint32_t flags);
    Result unlockRect();

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    CubeFace face() const { return face_; }
    uint32_t level() const { return level_; }

private:
    std::shared_ptr<Texture> texture_;
    CubeFace face_;
    uint32_t level_;
};

}  // namespace platform::gfx
