#pragma once
// What the program knows about itself: its folders, its version texts, the
// save-path name and the user path where it keeps per-user files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Orvo {

// The version texts of the program; an absent field leaves the matching
// AppInfo field empty (numbers 0). The program passes the build-time
// constants, tests their own.
struct VersionStrings {
    std::optional<std::array<int32_t, 4>> productVersion;
    std::optional<std::array<int32_t, 4>> fileVersion;
    std::optional<std::wstring> fileDescription;
    std::optional<std::wstring> productName;
    std::optional<std::wstring> legalCopyright;
    std::optional<std::wstring> homepage;
    std::optional<std::wstring> updatePage;
    std::optional<std::wstring> internalName;
    std::optional<std::wstring> savePath;
    std::optional<std::wstring> companyProductName;

    // The constants fixed when the program was built; empty texts count as
    // absent.
    static VersionStrings fromBuild();
};

class AppInfo {
public:
    enum UserPathMode : int32_t {
        USER_PROFILE = 0,
        APPLICATION_DATA = 1,
        ALL_USERS_PROFILE = 2,
        CURRENT_FOLDER = 3,
    };

    // programPath and currentFolder are engine paths ("\" separated).
    AppInfo(const VersionStrings& version, const std::wstring& programPath, const std::wstring& currentFolder);

    const std::wstring& getCurrentFolder() const { return currentFolder_; }
    const std::wstring& getProgramFileName() const { return programFileName_; }
    const std::wstring& getProgramPath() const { return programPath_; }
    void getProductVersion(int32_t& major, int32_t& minor, int32_t& patch, int32_t& build) const;
    const std::array<int32_t, 4>& getProductVersionNumbers() const { return productVersion_; }
    const std::wstring& getProductVersionText() const { return productVersionText_; }
    const std::array<int32_t, 4>& getFileVersionNumbers() const { return fileVersion_; }
    const std::wstring& getFileVersionText() const { return fileVersionText_; }
    const std::wstring& getProductName() const { return productName_; }
    const std::wstring& getFileDescription() const { return fileDescription_; }
    const std::wstring& getLegalCopyright() const { return legalCopyright_; }
    const std::wstring& getCompanyProductName() const { return companyProductName_; }
    const std::wstring& getHomepage() const { return homepage_; }
    const std::wstring& getUpdatePage() const { return updatePage_; }
    const std::wstring& getSavePath() const { return savePath_; }
    int32_t getUserPathMode() const { return userPathMode_; }

    // The -APPPATH switch: overrides every other source of the name.
    void setSavePath(const std::wstring& savePath) { savePath_ = savePath; }
    void setUserPathMode(const int32_t& mode) { userPathMode_ = mode; }

    // Modes 0-2: the mode's base folder, "\" and the save-path name; mode 3:
    // the current folder; any other mode: empty. Computed anew on each call.
    std::wstring getUserPath() const;
    // Creates the user path with every missing parent; logs a failure.
    // True when the folder exists afterwards.
    bool createUserPath() const;

private:
    std::wstring currentFolder_;
    std::wstring programFileName_;
    std::wstring programPath_;
    std::array<int32_t, 4> productVersion_{};
    std::wstring productVersionText_;
    std::array<int32_t, 4> fileVersion_{};
    std::wstring fileVersionText_;
    std::wstring productName_;
    std::wstring fileDescription_;
    std::wstring legalCopyright_;
    std::wstring companyProductName_;
    std::wstring homepage_;
    std::wstring updatePage_;
    std::wstring savePath_;
    int32_t userPathMode_ = CURRENT_FOLDER;
};

// Built from the build-time constants and the process on the first call.
AppInfo& getAppInfo();
// For tests: the next getAppInfo builds a fresh instance.
void resetAppInfo();

}  // namespace Orvo
