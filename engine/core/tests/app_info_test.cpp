/*
 * Checks how AppInfo derives its names, version texts and user folder from version strings, the
 * program path and the environment. Most tests build their own AppInfo from literal values; those
 * that depend on user folders first install a FakeEnvironment, which must outlive the path
 * queries. The CreateUserPathTest fixture adds a real temporary folder and a log file for the
 * cases that touch the disk or expect an error message. The last test works on the process-wide
 * instance and resets it before and after use.
 */
#include "engine/core/app_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/core/logger.h"
#include "platform/os/folders.h"
#include "platform/os/version_info.h"

namespace {

using Orvo::AppInfo;
using Orvo::VersionStrings;

// Paths handed to AppInfo use backslashes even for POSIX folders. The file name without its
// extension is what the save path falls back to.
const std::wstring kProgram = L"\\opt\\games\\brannik.bin";
const std::wstring kCurrent = L"\\home\\tester\\play";

using Env = std::map<std::string, std::string>;

// Serves environment variables from a table for the test's lifetime.
class FakeEnvironment {
public:
    // The callback captures this object and looks into the member table on every query, so the
    // table has to stay alive as long as the callback is installed.
    explicit FakeEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {
        platform::os::setEnvironmentSource([this](const std::string& name) -> std::optional<std::string> {
            auto found = values_.find(name);
            // An absent entry is reported as unset, which differs from a variable set to an empty
            // string.
            if (found == values_.end()) return std::nullopt;
            return found->second;
        });
    }
    // Takes the callback out again before the table it reads is destroyed.
    ~FakeEnvironment() { platform::os::setEnvironmentSource({}); }
    // A copy would leave the callback bound to the original object while both destructors
    // uninstall it.
    FakeEnvironment(const FakeEnvironment&) = delete;
    FakeEnvironment& operator=(const FakeEnvironment&) = delete;

private:
    std::map<std::string, std::string> values_;
};

// SavePath wins over InternalName, which wins over the program's file name. Only the last
// extension is cut, so "my.game.exe" gives "my.game", and a dot in a folder name does not count.
TEST(AppInfoTest, SavePathNameFollowsThePrecedenceOfItsSources) {
    struct Case {
        const char* what;
        std::wstring programPath;
        std::optional<std::wstring> internalName;
        std::optional<std::wstring> savePath;
        std::wstring expected;
    };
    const Case cases[] = {
        {"two dots, no version strings", L"\\opt\\my.game.exe", {}, {}, L"my.game"},
        {"no extension", L"\\opt\\brannik", {}, {}, L"brannik"},
        {"dot in a folder only", L"\\opt\\v1.5\\brannik", {}, {}, L"brannik"},
        {"InternalName over the file name", kProgram, L"Internal", {}, L"Internal"},
        {"SavePath over InternalName", kProgram, L"Internal", L"Saves", L"Saves"},
        {"SavePath alone", kProgram, {}, L"Saves", L"Saves"},
    };
    for (const Case& c : cases) {
        // Built anew for each case so that no optional value carries over from the previous one.
        VersionStrings version;
        version.internalName = c.internalName;
        version.savePath = c.savePath;
        AppInfo info(version, c.programPath, kCurrent);
        EXPECT_EQ(info.getSavePath(), c.expected) << c.what;
    }
}

TEST(AppInfoTest, AppPathSwitchOverridesEveryOtherSource) {
    VersionStrings version;
    version.internalName = L"Internal";
    version.savePath = L"Saves";
    AppInfo info(version, kProgram, kCurrent);
    // Set after construction, when both version strings have already been taken into account, and
    // still expected to win.
    info.setSavePath(L"FromSwitch");
    EXPECT_EQ(info.getSavePath(), L"FromSwitch");
}

// Unlike the save path, this name has no fallback to the program's file name: with both strings
// absent it is empty.
TEST(AppInfoTest, CompanyProductNameFallsBackToInternalName) {
    struct Case {
        std::optional<std::wstring> internalName;
        std::optional<std::wstring> companyProductName;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"Internal", {}, L"Internal"},
        {L"Internal", L"Company", L"Company"},
        {{}, L"Company", L"Company"},
        {{}, {}, L""},
    };
    for (const Case& c : cases) {
        VersionStrings version;
        version.internalName = c.internalName;
        version.companyProductName = c.companyProductName;
        AppInfo info(version, kProgram, kCurrent);
        EXPECT_EQ(info.getCompanyProductName(), c.expected);
    }
}

TEST(AppInfoTest, WithoutVersionInformationTextsAreEmptyAndNumbersZero) {
    AppInfo info(VersionStrings{}, kProgram, kCurrent);
    EXPECT_EQ(info.getProgramPath(), kProgram);
    EXPECT_EQ(info.getProgramFileName(), L"brannik.bin");
    EXPECT_EQ(info.getCurrentFolder(), kCurrent);
    EXPECT_EQ(info.getSavePath(), L"brannik");
    for (const std::wstring* text :
         {&info.getProductVersionText(), &info.getFileVersionText(), &info.getProductName(), &info.getFileDescription(),
          &info.getLegalCopyright(), &info.getCompanyProductName(), &info.getHomepage(), &info.getUpdatePage()}) {
        EXPECT_EQ(*text, L"");
    }
    // The nines show that all four outputs are really written; zeros would pass even if the call
    // left them alone.
    int32_t v[4] = {9, 9, 9, 9};
    info.getProductVersion(v[0], v[1], v[2], v[3]);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(info.getFileVersionNumbers(), (std::array<int32_t, 4>{0, 0, 0, 0}));
    // Mode 3, the current folder, is what a new object starts with.
    EXPECT_EQ(info.getUserPathMode(), 3);
}

TEST(AppInfoTest, VersionFieldsAreTakenAsGiven) {
    VersionStrings version;
    version.productVersion = std::array<int32_t, 4>{2, 10, 0, 345};
    version.fileVersion = std::array<int32_t, 4>{1, 0, 7, 0};
    version.productName = L"Brannik Deluxe";
    version.fileDescription = L"Solitaire";
    version.legalCopyright = L"(C) us";
    version.homepage = L"https://example.org";
    version.updatePage = L"https://example.org/update";
    AppInfo info(version, kProgram, kCurrent);
    EXPECT_EQ(info.getProductVersionText(), L"2.10.0.345");
    EXPECT_EQ(info.getFileVersionText(), L"1.0.7.0");
    int32_t major = 0, minor = 0, patch = 0, build = 0;
    info.getProductVersion(major, minor, patch, build);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 10);
    EXPECT_EQ(patch, 0);
    EXPECT_EQ(build, 345);
    EXPECT_EQ(info.getProductName(), L"Brannik Deluxe");
    EXPECT_EQ(info.getFileDescription(), L"Solitaire");
    EXPECT_EQ(info.getLegalCopyright(), L"(C) us");
    EXPECT_EQ(info.getHomepage(), L"https://example.org");
    EXPECT_EQ(info.getUpdatePage(), L"https://example.org/update");
}

TEST(AppInfoTest, UserPathModesMapToTheUsersFolders) {
    // XDG_DATA_DIRS holds two entries to show that mode 2 uses the first one only.
    FakeEnvironment environment(Env{{"HOME", "/home/tester"},
                                    {"XDG_DATA_HOME", "/home/tester/.data"},
                                    {"XDG_DATA_DIRS", "/usr/share/games:/usr/share"}});
    VersionStrings version;
    version.savePath = L"Brannik";
    AppInfo info(version, kProgram, kCurrent);
    struct Case {
        int32_t mode;
        std::wstring expected;
    };
    // Modes 0 to 2 append the save-path name to a folder from the environment, mode 3 returns the
    // current folder unchanged, and values outside that range give an empty path.
    const Case cases[] = {
        {0, L"\\home\\tester\\Brannik"},
        {1, L"\\home\\tester\\.data\\Brannik"},
        {2, L"\\usr\\share\\games\\Brannik"},
        {3, kCurrent},  // the save-path name plays no part
        {7, L""},
        {-1, L""},
    };
    for (const Case& c : cases) {
        // One object serves all cases, so the path has to follow the mode set last.
        info.setUserPathMode(c.mode);
        EXPECT_EQ(info.getUserPath(), c.expected) << "mode " << c.mode;
    }
}

// The user path must be worked out from the present mode and name, not fixed at construction. As
// XDG_DATA_HOME is not set here, mode 1 uses .local/share below HOME.
TEST(AppInfoTest, UserPathFollowsLaterChanges) {
    FakeEnvironment environment(Env{{"HOME", "/home/tester"}});
    AppInfo info(VersionStrings{}, kProgram, kCurrent);
    EXPECT_EQ(info.getUserPath(), kCurrent);
    info.setUserPathMode(1);
    EXPECT_EQ(info.getUserPath(), L"\\home\\tester\\.local\\share\\brannik");
    info.setSavePath(L"Other");
    EXPECT_EQ(info.getUserPath(), L"\\home\\tester\\.local\\share\\Other");
}

TEST(AppInfoTest, UserPathWithoutAHomeStaysInTheCurrentFolder) {
    FakeEnvironment environment(Env{});
    AppInfo info(VersionStrings{}, kProgram, kCurrent);
    info.setUserPathMode(0);
    // The fallback is the bare current folder, without the save-path name appended.
    EXPECT_EQ(info.getUserPath(), kCurrent);
}

class CreateUserPathTest : public ::testing::Test {
protected:
    CreateUserPathTest() {
        // Process id and clock reading together keep the folders of parallel processes and
        // successive tests apart.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root_ = std::filesystem::temp_directory_path() /
                ("orvo_app_info_" + std::to_string(::getpid()) + "_" + std::to_string(stamp));
        std::filesystem::create_directories(root_);
        logFile_ = root_ / "log.txt";
        // Comes after the folder is created, because the log file lies inside it.
        Orvo::MyLogger_buff::resetForTests(logFile_);
    }
    ~CreateUserPathTest() override {
        // The overload with an error code reports a failed removal there instead of throwing from
        // the destructor.
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }

    std::string logText() {
        // The file is opened anew on each call, so the text covers what has been written up to
        // that moment; call it after the action under test.
        std::ifstream in(logFile_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path root_;
    std::filesystem::path logFile_;
};

TEST_F(CreateUserPathTest, CreatesEveryMissingLevel) {
    // Neither "a" nor "b" exists yet, so three levels have to be created in one call.
    FakeEnvironment environment(Env{{"XDG_DATA_HOME", (root_ / "a" / "b").string()}});
    VersionStrings version;
    version.savePath = L"Brannik";
    AppInfo info(version, kProgram, kCurrent);
    info.setUserPathMode(1);
    EXPECT_TRUE(info.createUserPath());
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "a" / "b" / "Brannik"));
    // An existing folder is fine as well.
    EXPECT_TRUE(info.createUserPath());
}

TEST_F(CreateUserPathTest, FailureIsLogged) {
    // An ordinary file in place of a parent folder makes creation fail whatever rights the test
    // runs with. The temporary stream is closed at the end of the statement, before the folder is
    // requested.
    std::ofstream(root_ / "blocker") << "a file where a folder should be";
    FakeEnvironment environment(Env{{"XDG_DATA_HOME", (root_ / "blocker").string()}});
    VersionStrings version;
    version.savePath = L"Brannik";
    AppInfo info(version, kProgram, kCurrent);
    info.setUserPathMode(1);
    EXPECT_FALSE(info.createUserPath());
    const std::string log = logText();
    EXPECT_NE(log.find("ERROR "), std::string::npos) << log;
    // The entry has to name the path concerned, not just report an error.
    EXPECT_NE(log.find("blocker"), std::string::npos) << log;
}

TEST_F(CreateUserPathTest, UnknownModeIsLogged) {
    AppInfo info(VersionStrings{}, kProgram, kCurrent);
    // Mode 7 yields an empty path, which must count as a failure and be logged.
    info.setUserPathMode(7);
    EXPECT_FALSE(info.createUserPath());
    EXPECT_NE(logText().find("ERROR "), std::string::npos);
}

TEST(AppInfoTest, ProcessInstanceUsesTheBuildConstants) {
    // Drops whatever an earlier test in this process may have left in the shared instance.
    Orvo::resetAppInfo();
    AppInfo& info = Orvo::getAppInfo();
    // Repeated calls must return the same object.
    EXPECT_EQ(&info, &Orvo::getAppInfo());
    EXPECT_EQ(info.getProductName(), platform::os::version::kProductName);
    EXPECT_EQ(info.getSavePath(), platform::os::version::kSavePath);
    EXPECT_EQ(info.getProgramPath(), platform::os::programPath());
    EXPECT_EQ(info.getCurrentFolder(), platform::os::currentFolder());
    // Checked only for being present, so the test does not depend on a particular build number.
    EXPECT_FALSE(info.getProductVersionText().empty());

    info.setUserPathMode(1);
    Orvo::resetAppInfo();
    // The instance is fetched again rather than through the earlier reference, which must not be
    // used after a reset. Mode 3 shows that the change to 1 did not survive.
    EXPECT_EQ(Orvo::getAppInfo().getUserPathMode(), 3);
    Orvo::resetAppInfo();
}

}  // namespace
