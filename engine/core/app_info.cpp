/*
 * Gathers the program's version, names and user folder in one shared object. Build constants
 * become optional values in fromBuild, and the constructor lays those that are present over
 * defaults taken from the program's path. The first getAppInfo call creates the object, and
 * resetAppInfo drops it. The user folder isn't stored: it is worked out from the current mode on
 * each request, and createUserPath makes the folder that getUserPath names.
 */
#include "engine/core/app_info.h"

#include <memory>

#include "engine/core/logger.h"
#include "platform/os/folders.h"
#include "platform/os/version_info.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

// High enough to pass the default thresholds: without the user folder no
// settings or profiles can be saved.
constexpr int32_t kUserPathLogPriority = 200;

// Null and empty text both count as absent, so an empty build constant can't wipe out a default
// when take() runs.
std::optional<std::wstring> presentText(const wchar_t* text) {
    if (text == nullptr || *text == L'\0') return std::nullopt;
    return std::wstring(text);
}

std::array<int32_t, 4> toNumbers(const int (&numbers)[4]) { return {numbers[0], numbers[1], numbers[2], numbers[3]}; }

std::wstring joinVersion(const std::array<int32_t, 4>& numbers) {
    std::wstring text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i != 0) text += L'.';
        text += std::to_wstring(numbers[i]);
    }
    return text;
}

// An absent value leaves the field alone, which lets several calls on one field form a chain where
// the last present value wins.
void take(std::wstring& field, const std::optional<std::wstring>& value) {
    if (value) field = *value;
}

std::unique_ptr<AppInfo>& appInfoSlot() {
    static std::unique_ptr<AppInfo> instance;
    return instance;
}

}  // namespace

// Both version numbers are always set here, unlike the texts; they can be absent only in a
// VersionStrings filled some other way.
VersionStrings VersionStrings::fromBuild() {
    namespace v = platform::os::version;
    VersionStrings strings;
    strings.productVersion = toNumbers(v::kProductVersion);
    strings.fileVersion = toNumbers(v::kFileVersion);
    strings.fileDescription = presentText(v::kFileDescription);
    strings.productName = presentText(v::kProductName);
    strings.legalCopyright = presentText(v::kLegalCopyright);
    strings.homepage = presentText(v::kHomepage);
    strings.updatePage = presentText(v::kUpdatePage);
    strings.internalName = presentText(v::kInternalName);
    strings.savePath = presentText(v::kSavePath);
    strings.companyProductName = presentText(v::kCompanyProductName);
    return strings;
}

AppInfo::AppInfo(const VersionStrings& version, const std::wstring& programPath, const std::wstring& currentFolder)
    : currentFolder_(currentFolder), programPath_(programPath) {
    // Splits at the last backslash and then the last dot: "C:\Games\my.game.exe" gives the file
    // name "my.game.exe" and the save path "my.game". Without a backslash the whole path is the
    // file name. A forward slash doesn't separate.
    const size_t slash = programPath_.rfind(L'\\');
    programFileName_ = slash == std::wstring::npos ? programPath_ : programPath_.substr(slash + 1);
    const size_t dot = programFileName_.rfind(L'.');
    savePath_ = dot == std::wstring::npos ? programFileName_ : programFileName_.substr(0, dot);

    if (version.productVersion) {
        productVersion_ = *version.productVersion;
        productVersionText_ = joinVersion(productVersion_);
    }
    if (version.fileVersion) {
        fileVersion_ = *version.fileVersion;
        fileVersionText_ = joinVersion(fileVersion_);
    }
    take(fileDescription_, version.fileDescription);
    take(productName_, version.productName);
    take(legalCopyright_, version.legalCopyright);
    take(homepage_, version.homepage);
    take(updatePage_, version.updatePage);
    // Increasing precedence: file name, InternalName, SavePath; the
    // company product name falls back to InternalName.
    take(savePath_, version.internalName);
    take(companyProductName_, version.internalName);
    // Must follow the two InternalName calls, because each take() overwrites. With InternalName
    // "A" and SavePath "B", savePath_ ends as "B", while companyProductName_ stays "A" unless it
    // has a value of its own.
    take(savePath_, version.savePath);
    take(companyProductName_, version.companyProductName);
}

void AppInfo::getProductVersion(int32_t& major, int32_t& minor, int32_t& patch, int32_t& build) const {
    major = productVersion_[0];
    minor = productVersion_[1];
    patch = productVersion_[2];
    build = productVersion_[3];
}

// Only builds the path and doesn't create the folder. An unknown mode gives an empty string, which
// createUserPath treats as failure.
std::wstring AppInfo::getUserPath() const {
    switch (userPathMode_) {
    case USER_PROFILE:
    case APPLICATION_DATA:
    case ALL_USERS_PROFILE: {
        const std::wstring base = platform::os::userBaseFolder(userPathMode_);
        // Without a base folder the path would hang off the file-system root;
        // the current folder is the safer home for the files.
        if (base.empty()) return currentFolder_;
        return base + L"\\" + savePath_;
    }
    case CURRENT_FOLDER: return currentFolder_;
    default: return std::wstring();
    }
}

bool AppInfo::createUserPath() const {
    const std::wstring path = getUserPath();
    // Checked first so that createFolders isn't given an empty path and the log names the mode as
    // the cause.
    if (path.empty()) {
        logMessage(kUserPathLogPriority, LOG_KIND_ERROR,
                   L"No user folder for user path mode " + std::to_wstring(userPathMode_) + L"\n");
        return false;
    }
    if (platform::os::createFolders(path)) return true;
    logMessage(kUserPathLogPriority, LOG_KIND_ERROR, L"Could not create the user folder \"" + path + L"\"\n");
    return false;
}

// The reference holds until resetAppInfo() destroys the object, so don't keep it across a reset.
AppInfo& getAppInfo() {
    auto& slot = appInfoSlot();
    if (!slot) {
        slot = std::make_unique<AppInfo>(VersionStrings::fromBuild(), platform::os::programPath(),
                                         platform::os::currentFolder());
    }
    return *slot;
}

// The next getAppInfo() builds a new object, so a user path mode set on the old one is lost.
void resetAppInfo() { appInfoSlot().reset(); }

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, Orvo::resetAppInfo)
