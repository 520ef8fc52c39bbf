/*
 * Saves a list of textures as PNG or DDS files and puts the outcome into a sentence for the
 * console. dumpTextures settles the folder first and returns early if it is refused or cannot be
 * created; only then does it go through the entries, sorting each file name into written or
 * failed. reply() builds its text from those flags and lists alone.
 */
#include "engine/render/texture_dump.h"

#include "engine/core/app_info.h"
#include "engine/scene/console_paths.h"
#include "platform/gfx/dds.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"
#include "platform/os/folders.h"

namespace Orvo {

std::wstring TextureDumpResult::reply() const {
    if (refused) return L"Ordner nicht erlaubt, nichts gespeichert!";
    if (folderFailed) return L"Ordner konnte nicht angelegt werden: " + folder;
    std::wstring text = std::to_wstring(written.size()) + L" Texturen gespeichert in " + folder;
    // With one failure the text reads "1 Texturen gespeichert in F, nicht gespeichert: a.dds";
    // further names follow, each after a space.
    if (!failed.empty()) {
        text += L", nicht gespeichert:";
        for (const std::wstring& name : failed) text += L" " + name;
    }
    return text;
}

TextureDumpResult dumpTextures(platform::gfx::Device& device, const std::wstring& typedFolder,
                               const std::vector<TextureDumpEntry>& entries) {
    TextureDumpResult result;
    // In both branches an empty path means refusal: no user path is known, or the typed name was
    // not accepted.
    if (typedFolder.empty()) {
        result.folder = getAppInfo().getUserPath();
        result.refused = result.folder.empty();
    } else {
        result.folder = consoleOutputPath(typedFolder);
        result.refused = result.folder.empty();
    }
    if (result.refused) return result;
    if (!platform::os::folderExists(result.folder) && !platform::os::createFolders(result.folder)) {
        result.folderFailed = true;
        return result;
    }
    for (const TextureDumpEntry& entry : entries) {
        if (!entry.texture) continue;
        const std::wstring file = plainFileName(entry.name) + (entry.png ? L".png" : L".dds");
        const std::string native = platform::os::toNativePath(result.folder + L"\\" + file);
        // Starts as a failure, so a texture that yields no level 0 surface is listed as failed.
        platform::gfx::Result r = platform::gfx::RESULT_FAIL;
        if (entry.png) {
            std::shared_ptr<platform::gfx::Surface> level = entry.texture->getSurfaceLevel(0);
            if (level) r = platform::gfx::saveSurfacePng(device, *level, native);
        } else {
            r = platform::gfx::saveTextureDds(*entry.texture, native);
        }
        (platform::gfx::succeeded(r) ? result.written : result.failed).push_back(file);
    }
    return result;
}

}  // namespace Orvo
