#pragma once
// Variant previews made from the real deal: every variant of a catalogue is
// dealt with a fixed game number, drawn by the table renderer (background,
// piles and cards) at the table's size, scaled down and written as a PNG at
// the preview path the catalogue gives it, below an output folder. The data
// build runs it (tools/previewgen) on the staging copy before the last pack.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Orvo {
class BaseSprite;
class XMLNode;
}  // namespace Orvo

namespace platform::gfx {
class Device;
}

namespace previewgen {

struct PreviewSettings {
    uint32_t width = 256;  // size of a written preview
    uint32_t height = 192;
    std::wstring gameNumber = L"1";  // the deal every preview shows
};

struct PreviewResult {
    std::vector<std::filesystem::path> written;
    // One line per variant that got no preview, and why.
    std::vector<std::string> problems;
};

// Where a catalogue preview path ("data\Level\x.png") is written below the
// folder: lower case, "\" as a folder separator. Empty for a path that would
// leave the folder (absolute, a drive, or a ".." part) or names no file.
std::filesystem::path previewOutputPath(const std::filesystem::path& folder, const std::wstring& previewFile);

// Box-filter scaling of 0xAARRGGBB pixels (row 0 on top) to the new size;
// each output pixel averages the source pixels its area covers.
std::vector<uint32_t> shrinkPixels(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height,
                                   uint32_t outWidth, uint32_t outHeight);

// Loads the catalogue root into the catalogue manager and writes one preview
// per variant (the styles must be loaded, the sprite batch ready on the
// device). A catalogue-wide "preview.png" (the background alone, for the
// nothing-selected case) is written at the folder's root when there is at
// least one variant.
PreviewResult makeVariantPreviews(Orvo::XMLNode& catalogue, Orvo::BaseSprite& sprite, platform::gfx::Device& device,
                                  const std::filesystem::path& folder, const PreviewSettings& settings = {});

}  // namespace previewgen
