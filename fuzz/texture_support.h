#pragma once
// Textures for the description harnesses without a graphics device: loads
// are suspended (only the image's size is read) and a small image file
// "fuzz.png" lies in a search folder, so descriptions can name real files.
#include <filesystem>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/runtime/texture_params.h"
#include "fuzz_support.h"
#include "platform/gfx/image.h"

namespace fuzz {

inline void prepareTextureFiles() {
    static const std::filesystem::path folder = scratchFolder() / "textures";
    std::filesystem::create_directories(folder);
    platform::gfx::writePng((folder / "fuzz.png").string(), 64, 32, std::vector<uint32_t>(64 * 32, 0xFF336699u));
    Orvo::searchFolders().push_back(folder.wstring());
    Orvo::TextureDefaults::get().suspendOnLoad = true;
}

}  // namespace fuzz
