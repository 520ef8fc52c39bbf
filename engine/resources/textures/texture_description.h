#pragma once
// What a texture description says about how a texture is made: the creation
// parameters of a FILE_INFO node, the size limits of a QUALTIY node, the
// process-wide quality overrides and the record of where a texture's data
// came from (so that it can be rebuilt).
#include <cstdint>

#include "platform/gfx/image.h"
#include "platform/gfx/types.h"

namespace Orvo {

class XMLNode;

// Left, top, right, bottom (a Win32-style rectangle, right and bottom
// exclusive).
using TexRect = platform::gfx::Rect;

// How a texture's data was made, and so how it is rebuilt after a
// suspension or a device reset. SOURCE_NONE: nothing to rebuild.
enum TextureSource : uint32_t {
    SOURCE_NONE = 0,
    SOURCE_DESCRIPTION = 1,
    SOURCE_PART = 3,
    SOURCE_CREATED = 4,
    SOURCE_FILE = 8,
};

// Usage words, pools and filters keep the numbering stored in descriptions.
inline constexpr uint32_t TEXUSAGE_RENDERTARGET = platform::gfx::USAGE_RENDERTARGET;
inline constexpr uint32_t TEXUSAGE_DEPTHSTENCIL = platform::gfx::USAGE_DEPTHSTENCIL;
inline constexpr uint32_t TEXUSAGE_DYNAMIC = platform::gfx::USAGE_DYNAMIC;
inline constexpr uint32_t TEXUSAGE_AUTOGENMIPMAP = platform::gfx::USAGE_AUTOGENMIPMAP;

inline constexpr uint32_t TEXPOOL_DEFAULT = 0;
inline constexpr uint32_t TEXPOOL_MANAGED = 1;
inline constexpr uint32_t TEXPOOL_SYSTEMMEM = 2;
inline constexpr uint32_t TEXPOOL_SCRATCH = 3;

inline constexpr uint32_t TEXFILTER_NONE = 1;
inline constexpr uint32_t TEXFILTER_POINT = 2;
inline constexpr uint32_t TEXFILTER_LINEAR = 3;
inline constexpr uint32_t TEXFILTER_TRIANGLE = 4;
inline constexpr uint32_t TEXFILTER_BOX = 5;
// Chosen by the loader (used while a quality override is on).
inline constexpr uint32_t TEXFILTER_DEFAULT = 0xFFFFFFFFu;

// Lock flags of the pixel access.
inline constexpr uint32_t TEXLOCK_READONLY = platform::gfx::LOCK_READONLY;
inline constexpr uint32_t TEXLOCK_DISCARD = platform::gfx::LOCK_DISCARD;

struct TextureCreateParams {
    int32_t mipLevels = 1;
    uint32_t usage = 0;
    // 0: the image's own format.
    uint32_t format = 0;
    uint32_t pool = TEXPOOL_MANAGED;
    uint32_t filter = TEXFILTER_NONE;
    uint32_t mipFilter = TEXFILTER_NONE;
    // 0xAARRGGBB turned transparent black; 0 = none.
    uint32_t colorKey = 0;
    // Palettes are never used; kept so the record reads like the others.
    void* palette = nullptr;
    // What the loader found in the image (size, levels, format, kind).
    platform::gfx::ImageInfo imageInfo;

    // Resets every field, then reads the FILE_INFO keys shared by all kinds.
    void readConfig(XMLNode& node);
    // The image loader's options for these parameters; the size stays "as
    // the image" for the caller to set.
    platform::gfx::TextureLoadOptions loadOptions() const;
};

struct Texture2DCreateParams : TextureCreateParams {
    // -1: as the image.
    int32_t width = -1;
    int32_t height = -1;
    // Resets, then reads the shared keys and "Width", "Height".
    void readConfig(XMLNode& node);
};

struct Texture3DCreateParams : TextureCreateParams {
    int32_t width = -1;
    int32_t height = -1;
    int32_t depth = -1;
    // Resets, then reads the shared keys and "Width", "Height", "DEpth".
    void readConfig(XMLNode& node);
};

struct TextureCubeCreateParams : TextureCreateParams {
    // Edge length; -1: as the image.
    int32_t size = -1;
    // Resets, then reads the shared keys and "Size".
    void readConfig(XMLNode& node);
};

// Process-wide switches that let the size limits act. Nothing in the
// program turns them on; tests do.
struct TextureQualityOverrides {
    uint32_t globalMinSize = 0;
    bool useGlobalMinSize = false;
    uint32_t globalMaxSize = 0xFFFFFFFFu;
    bool useGlobalMaxSize = false;
    float globalScale = 1.0f;
    bool useGlobalScale = false;

    bool anyOn() const { return useGlobalMinSize || useGlobalMaxSize || useGlobalScale; }

    static TextureQualityOverrides& get();
    static void resetForTests();
};

// The limits of a QUALTIY node (or of the caller of a loader).
struct TextureSizeLimits {
    TextureSizeLimits() = default;
    TextureSizeLimits(uint32_t minimum, uint32_t maximum, bool useMinimum, bool useMaximum)
        : minSize(minimum), maxSize(maximum), useMinSize(useMinimum), useMaxSize(useMaximum) {}

    // "MIN_SIZE" and "MAX_SIZE": a size (which switches its use on) and an
    // optional use flag, separated by blanks.
    void readConfig(XMLNode& node);
    // Scales width and height in place when a quality override is on; the
    // scale outputs receive new / old (1.0 when nothing changes). Never
    // enlarges an image.
    void apply(float& scaleX, float& scaleY, uint32_t& width, uint32_t& height) const;

    uint32_t minSize = 0;
    uint32_t maxSize = 0xFFFFFFFFu;
    bool useMinSize = true;
    bool useMaxSize = true;
};

// Rounds up to the smallest power of two not below the value (a power of
// two stays; 0 stays 0).
uint32_t roundUpToPowerOfTwo(uint32_t value);

}  // namespace Orvo
