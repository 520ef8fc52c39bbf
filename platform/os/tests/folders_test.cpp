/*
 * Exercises the folder and file functions against the real file system: path conversion, the
 * current folder, base folders from the environment, atomic writes, folder locks and files set
 * aside. Paths go in as wide strings with backslashes and are checked through std::filesystem with
 * native ones. Tests that touch the disk use a fixture with a fresh temporary folder each. The
 * environment source, the current folder, the file-size limit and a signal handler belong to the
 * whole process, so a test that changes one puts it back before it ends.
 */
#include "platform/os/folders.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace platform::os {
namespace {

namespace fs = std::filesystem;

// Binary mode and the stream buffer hand over the bytes unchanged, NULs included. A file that
// cannot be opened reads as an empty string, so compare with non-empty content where its existence
// matters.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Gives each test an empty folder of its own and removes it afterwards, whatever the test left in
// it.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        // The process id and a random number keep test runs going on at the same time out of each
        // other's folders.
        root_ =
            fs::temp_directory_path() / ("orvo_folders_" + std::to_string(::getpid()) + "_" + std::to_string(seed()));
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        // A folder without the owner's write permission would not let its entries be deleted, so
        // the permissions come back before remove_all. Errors go to a variable because a throw
        // here would hide the test's own result.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
        setEnvironmentSource({});
    }
    // Joins a name to the root and returns it in backslash form. The name may hold backslashes
    // itself: they are ordinary characters to a POSIX path and pass through the join. An empty
    // name gives the root with a trailing separator.
    std::wstring engine(const std::string& relative) const { return fromNativePath((root_ / relative).string()); }
    // Counts the direct entries only, hidden ones included, so a temporary file left behind in the
    // root shows up as one too many.
    std::size_t entryCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(root_), fs::directory_iterator()));
    }
    fs::path root_;
};

TEST(EnginePaths, ConvertBetweenBackslashesAndNativeSlashes) {
    EXPECT_EQ(toNativePath(L"\\home\\me"), "/home/me");
    EXPECT_EQ(fromNativePath("/home/me"), L"\\home\\me");
    EXPECT_EQ(toNativePath(L"data\\menu\\mouse.ani"), "data/menu/mouse.ani");
    // Forward slashes already in the text stay as they are, so mixed separators come out uniform.
    EXPECT_EQ(toNativePath(L"data/mixed\\x"), "data/mixed/x");
    // Wide characters leave as UTF-8: U+00E4 becomes C3 A4 and U+20AC becomes E2 82 AC.
    EXPECT_EQ(toNativePath(L"\\tmp\\\x00E4\x20AC"), "/tmp/\xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(fromNativePath("caf\xC3\xA9/x"), L"caf\x00E9\\x");
}

TEST(ProcessFolders, CurrentFolderAndProgramPathAreAbsoluteEnginePaths) {
    const std::wstring current = currentFolder();
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.front(), L'\\');
    EXPECT_EQ(toNativePath(current), fs::current_path().string());

    const std::wstring program = programPath();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.front(), L'\\');
    // Ties this test to the name of the test binary: renaming the executable breaks it.
    EXPECT_NE(program.find(L"platform_os_test"), std::wstring::npos);
    EXPECT_TRUE(fileExists(program));
}

TEST_F(TempFolder, SetCurrentFolderChangesAndRestores) {
    const std::wstring before = currentFolder();
    ASSERT_TRUE(setCurrentFolder(engine("")));
    // The system reports the current folder with symbolic links resolved, and the temporary folder
    // may be reached through one, hence the canonical form.
    EXPECT_EQ(fs::current_path(), fs::canonical(root_));
    // Must happen before TearDown deletes the root, or later tests would run in a folder that no
    // longer exists.
    EXPECT_TRUE(setCurrentFolder(before));
    // A refused change has to leave the current folder where it was, which the next check
    // confirms.
    EXPECT_FALSE(setCurrentFolder(engine("missing")));
    EXPECT_EQ(currentFolder(), before);
}

// The map is the whole environment a case sees: a variable not in it counts as unset, whatever the
// real process has. An empty expected path means that no folder could be determined.
struct BaseFolderCase {
    const char* name;
    std::map<std::string, std::string> environment;
    int mode;
    const wchar_t* expected;
};

// Mode 0 takes HOME, mode 1 the user's data folder, mode 2 the first shared data folder, and the
// other modes tried give an empty path. Relative values are not accepted: a relative HOME gives
// nothing, a relative XDG_DATA_HOME falls back to .local/share under HOME. With XDG_DATA_DIRS at
// ":/usr/share" the empty first entry leads to the default /usr/local/share, not to the second
// entry.
TEST(UserBaseFolder, FollowsTheEnvironmentForEachMode) {
    const BaseFolderCase cases[] = {
        {"home", {{"HOME", "/home/me"}}, 0, L"\\home\\me"},
        {"home with trailing slash", {{"HOME", "/home/me/"}}, 0, L"\\home\\me"},
        {"no home", {}, 0, L""},
        {"relative home", {{"HOME", "me"}}, 0, L""},
        {"xdg data home", {{"HOME", "/home/me"}, {"XDG_DATA_HOME", "/data/me"}}, 1, L"\\data\\me"},
        {"empty xdg data home", {{"HOME", "/home/me"}, {"XDG_DATA_HOME", ""}}, 1, L"\\home\\me\\.local\\share"},
        {"relative xdg data home", {{"HOME", "/home/me"}, {"XDG_DATA_HOME", "x"}}, 1, L"\\home\\me\\.local\\share"},
        {"data under home", {{"HOME", "/home/me"}}, 1, L"\\home\\me\\.local\\share"},
        {"neither", {}, 1, L""},
        {"shared from xdg", {{"XDG_DATA_DIRS", "/opt/share/:/usr/share"}}, 2, L"\\opt\\share"},
        {"shared default", {}, 2, L"\\usr\\local\\share"},
        {"shared empty first entry", {{"XDG_DATA_DIRS", ":/usr/share"}}, 2, L"\\usr\\local\\share"},
        {"mode 3", {{"HOME", "/home/me"}}, 3, L""},
        {"mode -1", {{"HOME", "/home/me"}}, -1, L""},
    };
    for (const auto& c : cases) {
        // The source holds a reference to the current case, so it must be replaced or reset before
        // the case goes away. It keeps unset (nullopt) apart from set but empty, which the cases
        // with empty variables depend on.
        setEnvironmentSource([&c](const std::string& name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            if (found == c.environment.end()) return std::nullopt;
            return found->second;
        });
        EXPECT_EQ(userBaseFolder(c.mode), c.expected) << c.name;
    }
    setEnvironmentSource({});
}

TEST(Environment, EmptySourceRestoresTheProcessEnvironment) {
    ::setenv("ORVO_FOLDERS_TEST", "value", 1);
    // Answers "fake" for any name, so a reading of "value" can only come from the real
    // environment.
    setEnvironmentSource([](const std::string&) { return std::optional<std::string>("fake"); });
    EXPECT_EQ(getEnvironment("ORVO_FOLDERS_TEST"), "fake");
    setEnvironmentSource({});
    EXPECT_EQ(getEnvironment("ORVO_FOLDERS_TEST"), "value");
    ::unsetenv("ORVO_FOLDERS_TEST");
    EXPECT_EQ(getEnvironment("ORVO_FOLDERS_TEST"), std::nullopt);
}

TEST_F(TempFolder, CreateFoldersMakesEveryMissingLevel) {
    EXPECT_TRUE(createFolders(engine("a\\b\\c")));
    EXPECT_TRUE(fs::is_directory(root_ / "a" / "b" / "c"));
    EXPECT_TRUE(folderExists(engine("a\\b")));
    EXPECT_TRUE(createFolders(engine("a\\b\\c")));  // already there
    EXPECT_FALSE(createFolders(L""));

    std::ofstream(root_ / "file") << "x";
    // A plain file standing where a parent folder is needed makes the call fail, and so does a
    // file under the final name itself.
    EXPECT_FALSE(createFolders(engine("file\\sub")));
    EXPECT_FALSE(createFolders(engine("file")));
    EXPECT_TRUE(fileExists(engine("file")));
    // The two existence checks look at the kind of entry too: a folder is no file and a file is no
    // folder.
    EXPECT_FALSE(fileExists(engine("a")));
    EXPECT_FALSE(folderExists(engine("file")));
    EXPECT_FALSE(fileExists(engine("missing")));
}

TEST_F(TempFolder, WriteFileAtomicallyReplacesTheTargetAndLeavesNoTemporary) {
    const std::wstring target = engine("profile.cfg");
    ASSERT_TRUE(writeFileAtomically(target, "first"));
    EXPECT_EQ(readAll(root_ / "profile.cfg"), "first");

    // One MiB first, then two bytes: the short content must not keep a tail of the long one. The
    // NUL byte shows that the length counts and not a terminator.
    const std::string big(1 << 20, 'z');
    ASSERT_TRUE(writeFileAtomically(target, big));
    EXPECT_EQ(readAll(root_ / "profile.cfg"), big);
    ASSERT_TRUE(writeFileAtomically(target, std::string("\0\xFF", 2)));
    EXPECT_EQ(readAll(root_ / "profile.cfg"), std::string("\0\xFF", 2));
    // Three writes have to leave one entry, the target itself.
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(TempFolder, WriteFileAtomicallyFailsWithoutTouchingTheTarget) {
    std::ofstream(root_ / "keep.cfg") << "old";
    fs::create_directories(root_ / "folder");

    // The missing parent folder is not created on the way.
    EXPECT_FALSE(writeFileAtomically(engine("missing\\x.cfg"), "new"));
    EXPECT_FALSE(writeFileAtomically(engine("folder"), "new"));  // a folder is in the way
    EXPECT_TRUE(fs::is_directory(root_ / "folder"));
    EXPECT_FALSE(writeFileAtomically(engine("folder\\"), "new"));
    EXPECT_FALSE(writeFileAtomically(L"", "new"));

    if (::geteuid() != 0) {  // root ignores permissions
        // Only the folder loses its write permission, keep.cfg stays writable. Overwriting it in
        // place would still work, so the expected failure shows that the new content needs a new
        // entry in the folder.
        fs::permissions(root_, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_FALSE(writeFileAtomically(engine("keep.cfg"), "new"));
        fs::permissions(root_, fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(readAll(root_ / "keep.cfg"), "old");
    // Just keep.cfg and the folder: the failed attempts left no temporary file.
    EXPECT_EQ(entryCount(), 2u);
}

TEST_F(TempFolder, WriteFileAtomicallyReportsAFailedWrite) {
    std::ofstream(root_ / "keep.cfg") << "old";
    // A file-size limit makes the write itself fail (EFBIG) half way.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Lowers the soft limit only, since an unprivileged process may raise that again up to the
    // hard limit. 4096 bytes is well under the 100000 to be written.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked after the limit is back, so that the test's own output is not
    // subject to it.
    const bool written = writeFileAtomically(engine("keep.cfg"), std::string(100000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(root_ / "keep.cfg"), "old");
    EXPECT_EQ(entryCount(), 1u);
}

TEST_F(TempFolder, FolderLockAdmitsOneHolderAcrossProcessesUntilReleased) {
    const std::wstring folder = engine("");
    // Another process holding the folder: the lock is refused while it runs
    // and free once it has ended.
    int ready[2];
    // The child reports through the pipe once it has tried the lock. The parent's read blocks
    // until then, so no waiting time has to be guessed.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The lock lives as long as this object, and the child then sleeps in pause() with it
        // still in scope.
        auto held = FolderLock::tryLock(folder);
        const char answer = held ? '1' : '0';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, '1');
    EXPECT_EQ(FolderLock::tryLock(folder), nullptr);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    // The child was killed and waited for, so none of its destructors ran: the lock is free
    // because the process ended, not because it was released in order.
    auto first = FolderLock::tryLock(folder);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FolderLock::tryLock(folder), nullptr);  // also within one process
    first.reset();
    // This lock is a temporary and is released at the end of the statement.
    EXPECT_NE(FolderLock::tryLock(folder), nullptr);
    EXPECT_EQ(FolderLock::tryLock(engine("missing")), nullptr);
}

TEST_F(TempFolder, TemporaryFilesGetNamesOfTheirOwnAndNeverOpenAnExistingFile) {
    const std::string target = (root_ / "profile.prf").string();
    std::string first;
    std::string second;
    // The call returns an open descriptor, which the caller closes, and puts the chosen name into
    // its second argument.
    const int a = createTemporaryBeside(target, first);
    const int b = createTemporaryBeside(target, second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.starts_with(target + ".tmp" + std::to_string(::getpid()) + "_"));
    ::close(a);
    ::close(b);
    // A file in the way of the next name (left by a process that had this
    // id) is skipped, not truncated.
    const std::string next = target + ".tmp" + std::to_string(::getpid()) + "_" +
                             std::to_string(std::stoul(second.substr(second.rfind('_') + 1)) + 1);
    std::ofstream(next) << "someone else's";
    std::string third;
    const int c = createTemporaryBeside(target, third);
    ASSERT_GE(c, 0);
    ::close(c);
    EXPECT_NE(third, next);
    EXPECT_EQ(readAll(next), "someone else's");
}

TEST_F(TempFolder, KeepFileAsideRenamesWithoutEverReplacingAKeptFile) {
    std::ofstream(root_ / "profile.prf") << "first";
    const auto first = keepFileAside(engine("profile.prf"));
    ASSERT_TRUE(first);
    // The same name is used again, so the second call meets a kept file from the first and has to
    // choose another name for it.
    std::ofstream(root_ / "profile.prf") << "second";
    const auto second = keepFileAside(engine("profile.prf"));
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(toNativePath(*first).starts_with((root_ / "profile.prf.corrupt-").string()));
    EXPECT_EQ(readAll(toNativePath(*first)), "first");
    EXPECT_EQ(readAll(toNativePath(*second)), "second");
    EXPECT_FALSE(fs::exists(root_ / "profile.prf"));
    // The file has been renamed away, so there is nothing left to keep and the result is empty.
    EXPECT_FALSE(keepFileAside(engine("profile.prf")));
    EXPECT_EQ(fileSize(engine("missing")), std::nullopt);
    // An empty name is the root itself: a folder has no file size, just like a missing file.
    EXPECT_EQ(fileSize(engine("")), std::nullopt);
}

}  // namespace
}  // namespace platform::os
