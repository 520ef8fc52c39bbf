/*
 * Builds numbered screenshot names, finds the first number whose file does not exist yet, and cuts
 * names down to their last part.
 */
#include "game/app/screenshot_names.h"

#include "platform/os/folders.h"

namespace Solitaire {

namespace {
constexpr uint32_t SHOTNAMES_MAX_PROBES = 1000000;
}

std::wstring screenshotFileName(uint32_t number) { return L"Screenshot_" + std::to_wstring(number) + L".png"; }

uint32_t nextFreeScreenshotNumber(const std::wstring& folder, uint32_t from) {
    // An empty folder gets no separator, which would otherwise make the path start at the root.
    const std::wstring prefix = folder.empty() ? std::wstring() : folder + L"\\";
    uint32_t number = from;
    for (uint32_t probes = 0; probes < SHOTNAMES_MAX_PROBES; ++probes, ++number) {
        if (!platform::os::fileExists(prefix + screenshotFileName(number))) break;
    }
    return number;
}

std::wstring plainFileName(const std::wstring& name) {
    const size_t cut = name.find_last_of(L"\\/");
    // A name ending in a separator becomes empty.
    std::wstring plain = cut == std::wstring::npos ? name : name.substr(cut + 1);
    if (plain == L"." || plain == L"..") plain.clear();
    return plain;
}

}  // namespace Solitaire
