/*
 * Checks the path functions, which work on text, and the native look-up, which maps engine paths
 * with backslashes and any letter case to real names on a case-sensitive disk. The text functions
 * are driven by tables of input and expected result, several of which pin down unusual answers
 * that callers may rely on. The native tests build small folder trees and compare the resolved
 * names with the exact spelling on disk. They need a file system that can hold Data and data side
 * by side.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "engine/core/file_path.h"
#include "engine/core/native_files.h"
#include "testing/file_test_helpers.h"
#include "platform/os/folders.h"

namespace Orvo {
namespace {

struct PathCase {
    std::wstring input;
    std::wstring expected;
};

// A run is merged at the start and end of a path too, so a leading double backslash shrinks to
// one. Forward slashes are left as they are, even when doubled.
TEST(FilePath, CollapseBackslashesMergesEveryRun) {
    const PathCase cases[] = {
        {L"", L""},
        {L"a\\b", L"a\\b"},
        {L"\\\\a\\\\\\b\\", L"\\a\\b\\"},
        {L"data//gui", L"data//gui"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(collapseBackslashes(c.input), c.expected) << c.input;
}

// The result has exactly one backslash at the joint, whether the base ends with one, the relative
// part starts with one, or neither does. A step up removes the last component of the base: C:\a\b
// with ..\..\c.fx first becomes C:\a, and the remaining ..\c.fx is then appended unchanged.
TEST(FilePath, CombinePathJoinsAndStepsUpOnce) {
    struct Case {
        std::wstring base;
        std::wstring relative;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"C:\\a\\b", L"..\\c.fx", L"C:\\a\\c.fx"},
        {L"C:\\a\\b", L"c.fx", L"C:\\a\\b\\c.fx"},
        {L"C:\\a\\b\\", L"\\c.fx", L"C:\\a\\b\\c.fx"},
        // Only the first step up is taken; the second stays for the OS.
        {L"C:\\a\\b", L"..\\..\\c.fx", L"C:\\a\\..\\c.fx"},
        // A base without a backslash is used up by the step.
        {L"base", L"..\\x", L"\\x"},
        // Any first component that starts with a dot counts as a step...
        {L"C:\\a\\b", L".hidden\\x", L"C:\\a\\x"},
        // ...except "." itself, which stays in the base's folder.
        {L"C:\\a\\b", L".\\c.fx", L"C:\\a\\b\\c.fx"},
        // Without a backslash there is no step.
        {L"C:\\a\\b", L"..c", L"C:\\a\\b\\..c"},
        {L"", L"x.txt", L"\\x.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(combinePath(c.base, c.relative), c.expected) << c.base << L" + " << c.relative;
    }
}

TEST(FilePath, MakeAbsolutePathStartsAtTheCurrentFolder) {
    test::TempFolder folder;
    test::CurrentFolderGuard inFolder(folder.path());
    // The expected paths are built from the folder the platform reports and not from the
    // TempFolder path, because the two may be spelled differently.
    const std::wstring current = platform::os::currentFolder();
    EXPECT_EQ(makeAbsolutePath(L"data\\x.cfg"), current + L"\\data\\x.cfg");
    // Cutting at the last backslash gives the parent folder, which is where a single step up must
    // end.
    EXPECT_EQ(makeAbsolutePath(L"..\\x.cfg"), current.substr(0, current.rfind(L'\\')) + L"\\x.cfg");
}

TEST(FilePath, GetFileName) {
    struct Case {
        std::wstring path;
        bool withoutExtension;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"data\\gui\\menus.mnu", false, L"menus.mnu"},
        {L"data\\gui\\menus.mnu", true, L"menus"},
        {L"readme", false, L""},
        {L"data\\readme", true, L""},
        {L"menus.mnu", false, L"menus.mnu"},
        {L"menus.mnu", true, L"menus.mnu"},
        {L"data\\x.tar.gz", true, L"x.tar"},
        // The dot of a folder name makes the path count as having one.
        {L"a.b\\c", false, L"c"},
        {L"a.b\\c", true, L"c"},
        {L"data\\", false, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFileName(c.path, c.withoutExtension), c.expected) << c.path << L" " << c.withoutExtension;
    }
}

// A path without a dot counts as a folder and comes back whole from both functions; one with a dot
// loses everything from its last backslash. They differ for a bare name with a dot: getDirectory
// returns menus.mnu itself, getDirectoryPart an empty string.
TEST(FilePath, GetDirectoryAndDirectoryPart) {
    struct Case {
        std::wstring path;
        std::wstring directory;
        std::wstring directoryPart;
    };
    const Case cases[] = {
        {L"data\\gui\\menus.mnu", L"data\\gui", L"data\\gui"},
        {L"readme", L"readme", L"readme"},
        {L"data\\gui", L"data\\gui", L"data\\gui"},
        {L"menus.mnu", L"menus.mnu", L""},
        {L"musik\\*.mp3", L"musik", L"musik"},
        {L"a.b\\c", L"a.b", L"a.b"},
        {L"\\x.jpg", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(getDirectoryPart(c.path), c.directoryPart) << c.path;
    }
}

// As in a Windows search, *.* also matches a name without a dot. A star may match nothing or run
// across dots, while a question mark needs one character. The pieces between stars must appear in
// order, so *a*b rejects xxbYYa, where no b follows the a.
TEST(FilePath, WildcardsMatchLikeAWindowsSearch) {
    struct Case {
        std::wstring pattern;
        std::wstring name;
        bool matches;
    };
    const Case cases[] = {
        {L"*.mp3", L"Song.MP3", true},
        {L"*.mp3", L"song.mp3x", false},
        {L"*.*", L"readme", true},
        {L"a?c", L"abc", true},
        {L"a?c", L"ac", false},
        {L"*", L"", true},
        {L"", L"a", false},
        {L"*a*b", L"xxaYYb", true},
        {L"*a*b", L"xxbYYa", false},
        {L"DATA", L"data", true},
        {L"s*.jpg", L"splash.1.JPG", true},
        // Only A-Z are folded.
        {L"\u00e4", L"\u00c4", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << L" ~ " << c.name;
    }
}

TEST(NativeFiles, ResolvesEachComponentExactlyFirstThenWithoutCase) {
    test::TempFolder folder;
    // Creates two sibling folders, Data and data, that differ only in case and hold different
    // entries. The look-ups below depend on having both.
    folder.write("Data/Menu/X.tex", "x");
    folder.write("data/a.txt", "lower");
    folder.write("data/A.txt", "upper");
    const std::string root = folder.path().string();

    // The exact match data has no Menu folder, so the search has to go back and try Data. Taking
    // the first matching folder for good would miss the file.
    EXPECT_EQ(resolveNativePath(folder.engine() + L"\\data\\menu\\x.TEX"), root + "/Data/Menu/X.tex");
    EXPECT_EQ(resolveNativePath(folder.engine() + L"\\\\Data\\\\Menu\\X.tex"), root + "/Data/Menu/X.tex");
    // Exact names win; otherwise the first candidate in byte order.
    EXPECT_EQ(resolveNativePath(folder.engine() + L"\\data\\a.txt"), root + "/data/a.txt");
    EXPECT_EQ(resolveNativePath(folder.engine() + L"\\data\\A.txt"), root + "/data/A.txt");
    // Neither folder is spelled DATA, so both are candidates. Data comes first in byte order but
    // has no such file; in data, A.txt sorts before a.txt and is taken.
    EXPECT_EQ(resolveNativePath(folder.engine() + L"\\DATA\\a.TXT"), root + "/data/A.txt");
    EXPECT_EQ(resolveNativePath(folder.engine() + L"\\data\\b.txt"), std::nullopt);
    EXPECT_EQ(resolveNativePath(L""), std::nullopt);

    test::CurrentFolderGuard inFolder(folder.path());
    // A relative path gives a relative result, without the current folder in front.
    EXPECT_EQ(resolveNativePath(L"DATA\\MENU\\x.tex"), "Data/Menu/X.tex");
    // The .. stays in the answer as a component of its own, and the last component may be a
    // folder.
    EXPECT_EQ(resolveNativePath(L"data\\..\\Data\\menu"), "data/../Data/Menu");
}

// Look-ups keep folder listings; changes on disk between look-ups must show
// in the next answer as they would without them.
TEST(NativeFiles, LookUpsFollowChangesOnDisk) {
    // The steps build on each other: each one changes the tree left by the steps before it and
    // then looks up one path, so their order matters.
    test::TempFolder folder;
    folder.write("Data/Menu/X.tex", "x");
    const std::string root = folder.path().string();
    struct Step {
        const char* what;
        std::function<void()> change;
        std::wstring path;
        std::optional<std::string> expected;
    };
    const Step steps[] = {
        {"listed once", [] {}, L"\\data\\menu\\x.tex", "/Data/Menu/X.tex"},
        {"missing", [] {}, L"\\data\\menu\\y.tex", std::nullopt},
        {"created after the miss", [&] { folder.write("Data/Menu/Y.TEX", "y"); }, L"\\data\\menu\\y.tex",
         "/Data/Menu/Y.TEX"},
        {"replaced by another case",
         [&] {
             // Removing the old spelling first leaves x.TEX as the one match. An answer from an
             // outdated listing would still name X.tex, which no longer exists.
             std::filesystem::remove(folder.path() / "Data/Menu/X.tex");
             folder.write("Data/Menu/x.TEX", "x");
         },
         L"\\data\\menu\\x.tex", "/Data/Menu/x.TEX"},
        {"removed", [&] { std::filesystem::remove(folder.path() / "Data/Menu/x.TEX"); }, L"\\DATA\\MENU\\X.TEX",
         std::nullopt},
        // Only the folders of the path changed: the listing of the first
        // folder, which did have a match, is stale too.
        {"new folder beside a listed one", [&] { folder.write("data/menu/z.tex", "z"); }, L"\\DATA\\MENU\\z.tex",
         "/data/menu/z.tex"},
        {"below the second of two folders", [] {}, L"\\DATA\\Menu\\Z.tex", "/data/menu/z.tex"},
    };
    for (const Step& step : steps) {
        step.change();
        std::optional<std::string> expected;
        // The table holds paths below the temporary folder, so its root is put in front here. An
        // empty value stays empty and means that nothing may be found.
        if (step.expected) expected = root + *step.expected;
        EXPECT_EQ(resolveNativePath(folder.engine() + step.path), expected) << step.what;
        // Opening must agree with resolving at every step. The descriptor belongs to the caller,
        // so the test closes it.
        const int descriptor = openNativeFile(folder.engine() + step.path);
        EXPECT_EQ(descriptor >= 0, expected.has_value()) << step.what;
        if (descriptor >= 0) ::close(descriptor);
    }
}

// Entries come back as bare names in their spelling on disk, sorted, and folders such as sub are
// included. The folder part of the pattern is matched without regard to case, so musik finds
// Musik.
TEST(NativeFiles, FindsEntriesByWildcardInTheLastComponent) {
    test::TempFolder folder;
    folder.write("Musik/b.MP3", "");
    folder.write("Musik/a.mp3", "");
    folder.write("Musik/notes.txt", "");
    folder.write("Musik/sub/c.mp3", "");

    EXPECT_EQ(findNativeEntries(folder.engine() + L"\\musik\\*.mp3"), (std::vector<std::wstring>{L"a.mp3", L"b.MP3"}));
    EXPECT_EQ(findNativeEntries(folder.engine() + L"\\musik\\*"),
              (std::vector<std::wstring>{L"a.mp3", L"b.MP3", L"notes.txt", L"sub"}));
    // With the last argument set, one entry is returned although four match, which is enough to
    // learn whether there is any.
    EXPECT_EQ(findNativeEntries(folder.engine() + L"\\musik\\*", true).size(), 1u);
    // An empty last component matches nothing; it does not stand for the whole folder.
    EXPECT_TRUE(findNativeEntries(folder.engine() + L"\\musik\\").empty());
    EXPECT_TRUE(findNativeEntries(folder.engine() + L"\\missing\\*").empty());
}

}  // namespace
}  // namespace Orvo
