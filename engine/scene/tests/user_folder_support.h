#pragma once
// Console files go below the user's data folder: tests point that folder
// into their own temporary folder for the time of the test.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app_info.h"
#include "testing/console_test_helpers.h"
#include "testing/engine_test_support.h"

namespace scenetest {

class UserFolder {
public:
    // The user folder becomes dir/user (created).
    explicit UserFolder(const std::filesystem::path& dir) : folder(dir / "user") {
        std::filesystem::create_directories(folder);
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved = old, hadOld = true;
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        Orvo::resetAppInfo();
        Orvo::getAppInfo().setUserPathMode(Orvo::AppInfo::APPLICATION_DATA);
        Orvo::getAppInfo().setSavePath(L"user");
    }
    ~UserFolder() {
        if (hadOld)
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        Orvo::resetAppInfo();
    }
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

    std::filesystem::path path(const std::string& name) const { return folder / name; }
    std::wstring engine(const std::string& name) const { return path(name).wstring(); }

    std::filesystem::path folder;

private:
    std::string saved;
    bool hadOld = false;
};

// An engine test whose user folder lies in its temporary folder, with the
// console at hand (run, complete).
class UserFolderTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        user = std::make_unique<UserFolder>(tempDir());
    }
    void TearDown() override {
        user.reset();
        EngineTest::TearDown();
    }
    static std::wstring run(const std::wstring& text) { return consoletest::run(text); }
    static std::vector<std::wstring> complete(const std::wstring& text) { return consoletest::complete(text); }

    std::unique_ptr<UserFolder> user;
};

}  // namespace scenetest
