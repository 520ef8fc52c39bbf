#pragma once
// Texture dumps on console request: a pass writes its targets into a folder
// the player typed. The folder is taken below the user's data folder (a name
// that is absolute, names a drive or steps up with ".." is refused, and
// nothing is written), created when missing, and the answer tells what was
// really written.

#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {
class Device;
class Texture;
}  // namespace platform::gfx

namespace Orvo {

struct TextureDumpEntry {
    std::wstring name;                                // file name without extension
    std::shared_ptr<platform::gfx::Texture> texture;  // none: skipped
    bool png = false;                                 // else DDS in the texture's own format
};

struct TextureDumpResult {
    bool refused = false;  // the folder name was not allowed
    bool folderFailed = false;
    std::wstring folder;  // engine path the files went to
    std::vector<std::wstring> written;
    std::vector<std::wstring> failed;
    // The console's answer.
    std::wstring reply() const;
};

// An empty folder name writes into the user's data folder itself.
TextureDumpResult dumpTextures(platform::gfx::Device& device, const std::wstring& typedFolder,
                               const std::vector<TextureDumpEntry>& entries);

}  // namespace Orvo
