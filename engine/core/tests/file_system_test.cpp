/*
 * Exercises opening, reading, finding and listing files through an order of sources, in which a
 * null entry stands for the plain file system and the others are archives. The fixture builds a
 * working folder and an archive that share one file name with different contents, so the text read
 * back shows which source answered. Most tests open a File through the default order and check its
 * contents, its handle and what a failure leaves behind. The file system is shared by the whole
 * process, so guards surround each test, and the order table at the end uses one per case.
 */
#include <gtest/gtest.h>

#include "engine/core/file.h"
#include "engine/core/file_path.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/gob_writer.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "testing/file_test_helpers.h"

namespace Orvo {
namespace {

// Turns a failed read into a marker text, so a comparison fails with a readable message and an
// unreadable file is not mistaken for an empty one.
std::string contentOf(File& file) {
    std::vector<uint8_t> bytes;
    if (!file.readAll(bytes)) return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

// A working folder "work" with loose files and an archive "brannik.gob"
// registered as "BASEGOB", priority 0, behind the plain file system: the
// program's own start-up.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        MyLogger_buff::resetForTests(folder.path() / "log.txt");
        // The same name goes into the archive below with another text, so the contents tell the
        // two sources apart.
        folder.write("work/data/gui/menus.mnu", "from disk");
        std::string archive;
        std::wstring error;
        ASSERT_TRUE(gob::buildArchive({{L"data\\gui\\menus.mnu", "from archive"},
                                       {L"data\\only.cfg", "archive only"},
                                       {L"data\\one.bin", "\xFF"},
                                       {L"data\\two.bin", "\xFE\x01"},
                                       {L"data\\empty.bin", ""},
                                       {L"musik\\track3.mp3", "3"}},
                                      archive, error));
        folder.write("work/brannik.gob", archive);
        // The archive is opened by a relative name, so the current folder has to change before the
        // GOBFile is created.
        inFolder = std::make_unique<test::CurrentFolderGuard>(folder.path() / "work");
        FileSystem& fileSystem = getFileSystem();
        baseGob = new GOBFile(L"BASEGOB", L"brannik.gob", 0);
        fileSystem.addGOB(baseGob);
        // Rule 0 puts the plain file system ahead of the archive. The order has to be built after
        // addGOB, since it is made from the archives registered by then.
        fileSystem.buildDefaultOrder(0);
        order = fileSystem.findOrder(L"DEFAULT");
    }
    void TearDown() override {
        // Leaves the working folder before the temporary folder around it is destroyed along with
        // the other members. The log moves out for the same reason.
        inFolder.reset();
        MyLogger_buff::resetForTests(MyLogger_buff::defaultLogFile());
    }
    std::string log() { return test::readWhole(folder.path() / "log.txt"); }

    test::TempFolder folder;
    test::FileSystemGuard fileSystemGuard;
    std::unique_ptr<test::CurrentFolderGuard> inFolder;
    // A plain pointer that holds no reference. The file system's reference keeps the archive
    // alive, so after resetFileSystem this is valid only while an open File still refers to it.
    GOBFile* baseGob = nullptr;
    // Points at the default order inside the file system, so a change to that order shows here
    // too.
    GOBOrder* order = nullptr;
};

TEST_F(FileSystemTest, StartUpOrderIsDiskThenArchive) {
    EXPECT_EQ(order, &getFileSystem().getDefaultOrder());
    EXPECT_EQ(order->getName(), L"DEFAULT");
    EXPECT_EQ(order->getSources(), (std::vector<GOBFile*>{nullptr, baseGob}));
    ASSERT_TRUE(baseGob->isOpen());
}

TEST_F(FileSystemTest, DiskCopyReplacesTheArchiveCopy) {
    File file(L"menus");
    ASSERT_TRUE(file.open(L"data\\gui\\menus.mnu", order));
    // A file from disk has a handle of its own and no archive; an entry in an archive is read
    // through the archive's handle, as the next open shows.
    EXPECT_TRUE(file.ownsHandle());
    EXPECT_EQ(file.getArchive(), nullptr);
    EXPECT_EQ(file.getPath(), L"data\\gui\\menus.mnu");
    EXPECT_EQ(contentOf(file), "from disk");

    // Opens another file with the same object without closing it first; the state must then
    // describe the new file alone.
    ASSERT_TRUE(file.open(L"data\\only.cfg", order));
    EXPECT_FALSE(file.ownsHandle());
    EXPECT_EQ(file.getArchive(), baseGob);
    EXPECT_EQ(contentOf(file), "archive only");

    GOBOrder archiveOnly(L"ARCHIVE");
    archiveOnly.setSources({baseGob});
    // With the disk left out of the order, the archive copy comes through. The lookup accepts
    // forward slashes, a doubled slash and other letter case.
    ASSERT_TRUE(file.open(L"DATA/GUI//Menus.mnu", &archiveOnly));
    EXPECT_EQ(contentOf(file), "from archive");

    // A failed open also gives up the file that was open before: the object ends up closed, with
    // start and end at -1.
    EXPECT_FALSE(file.open(L"data\\nothing.cfg", order));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.getStart(), -1);
    EXPECT_EQ(file.getEnd(), -1);
    EXPECT_EQ(file.readText(), L"");
    std::unique_ptr<wchar_t[]> text;
    // Starts from a wrong value, as the byte vector below does, to prove that a failing read
    // clears its outputs and does not leave old data in them.
    std::size_t length = 99;
    EXPECT_FALSE(file.readText(text, length));
    EXPECT_EQ(length, 0u);
    std::vector<uint8_t> bytes{1, 2};
    EXPECT_FALSE(file.readAll(bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileSystemTest, DiskNamesResolveWithoutRegardToCase) {
    // The fixture already has a lower-case data folder without a menu in it, so the lookup must go
    // on to Data to find the file.
    folder.write("work/Data/Menu/Mouse.ANI", "mouse");
    File file(L"f");
    ASSERT_TRUE(file.open(L"data\\menu\\mouse.ani", order));
    EXPECT_TRUE(file.ownsHandle());
    EXPECT_EQ(contentOf(file), "mouse");
    // A folder is not a file, even though Linux would open it.
    EXPECT_FALSE(file.open(L"data\\gui", order));
}

TEST_F(FileSystemTest, SearchFoldersAreTriedInOrderAfterTheCurrentFolder) {
    folder.write("second/data/x.cfg", "second");
    folder.write("third/data/x.cfg", "third");
    folder.write("third/data/gui/menus.mnu", "third");
    std::filesystem::create_directories(folder.path() / "first");
    // Covers three forms of entry: a folder without the file, one with a trailing backslash, and
    // one relative to the current folder. The second and third both hold x.cfg, and the earlier
    // one has to win.
    searchFolders() = {folder.engine("first"), folder.engine("second") + L"\\", L"..\\third"};

    File file(L"f");
    ASSERT_TRUE(file.open(L"data\\x.cfg", order));
    EXPECT_EQ(contentOf(file), "second");
    ASSERT_TRUE(file.open(L"data\\gui\\menus.mnu", order));
    // The current folder comes before the search folders, so the copy in third stays hidden.
    EXPECT_EQ(contentOf(file), "from disk");
    EXPECT_TRUE(fileExists(L"data\\x.cfg", order));
    EXPECT_TRUE(fileExists(L"DATA\\*.cfg", order));

    // The list is read at each lookup, so clearing it takes effect at once without rebuilding the
    // order.
    searchFolders().clear();
    EXPECT_FALSE(file.open(L"data\\x.cfg", order));
    EXPECT_FALSE(fileExists(L"data\\x.cfg", order));
}

// Only the little-endian mark FF FE counts, and a file needs both bytes to have one. Size is
// checked as well, because the mark is part of the file and must not be subtracted from it.
TEST_F(FileSystemTest, Utf16IsDetectedByTheFirstTwoBytesOfTheFileOnly) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf16;
    };
    const Case cases[] = {
        {"mark and text",
         std::string("\xFF\xFE"
                     "A\0",
                     4),
         true},
        {"mark alone", "\xFF\xFE", true},
        {"one byte", "\xFF", false},
        {"empty", "", false},
        {"big-endian mark", std::string("\xFE\xFF\0A", 4), false},
        {"8-bit text", "ab", false},
    };
    for (const Case& c : cases) {
        folder.write("work/case.txt", c.bytes);
        File file(L"f");
        ASSERT_TRUE(file.open(L"case.txt", order)) << c.what;
        EXPECT_EQ(file.isUTF16(), c.utf16) << c.what;
        EXPECT_EQ(file.getSize(), c.bytes.size()) << c.what;
    }
    // Archive entries of one or no byte: the bytes after them (FE of the next
    // entry) must not be taken for part of a mark.
    for (const wchar_t* name : {L"data\\one.bin", L"data\\empty.bin", L"data\\two.bin"}) {
        File file(L"f");
        ASSERT_TRUE(file.open(name, order)) << name;
        EXPECT_FALSE(file.isUTF16()) << name;
    }
    File empty(L"f");
    ASSERT_TRUE(empty.open(L"data\\empty.bin", order));
    std::vector<uint8_t> bytes{1};
    // An empty file reads successfully with no bytes. That is different from a failed read, which
    // also leaves the vector empty but returns false.
    EXPECT_TRUE(empty.readAll(bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileSystemTest, ReadTextKeepsTheMarkAndMapsBytesToTheirCodes) {
    // Nine bytes: the mark, three two-byte characters with the low byte first, so AC 20 gives
    // U+20AC, and one single byte that cannot form a character.
    folder.write("work/utf16.txt", std::string("\xFF\xFE"
                                               "A\0\xE4\0\xAC\x20"
                                               "B",
                                               9));
    // Byte 80 tells a plain widening from a conversion: it has to stay U+0080, while the
    // Windows-1252 code page would make it the euro sign.
    folder.write("work/ansi.txt", "\xE4\x80z");
    File file(L"f");
    ASSERT_TRUE(file.open(L"utf16.txt", order));
    EXPECT_EQ(file.readText(), std::wstring(L"\xFEFF"
                                            L"A\u00e4\u20ac"));  // odd last byte dropped
    ASSERT_TRUE(file.open(L"ansi.txt", order));
    EXPECT_EQ(file.readText(), std::wstring(L"\u00e4\u0080z"));  // no code-page conversion
}

// Text is widened in place, from bytes read into the end of its own
// buffer: every length around the widening's blocks, odd and even, with
// the mark found by the reading or known before it, reads as the bytes say.
TEST_F(FileSystemTest, ReadTextWidensEveryLengthInPlace) {
    // Works out the expected text one character at a time, independently of the code under test.
    // The casts to uint8_t keep a byte such as 9E from being widened with its sign. In UTF-16 an
    // odd last byte is dropped by the loop condition.
    auto expectedText = [](const std::string& bytes) {
        std::wstring text;
        if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                text += static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
            }
        } else {
            for (char c : bytes) text += static_cast<wchar_t>(static_cast<uint8_t>(c));
        }
        return text;
    };
    for (std::size_t length = 0; length <= 40; ++length) {
        for (const bool utf16 : {true, false}) {
            std::string bytes = utf16 ? "\xFF\xFE" : "";
            // High bytes too, so a sign carried into the wide character shows.
            for (std::size_t i = 0; bytes.size() < length; ++i) bytes += static_cast<char>(i * 37 + 0x79);
            if (!utf16 && length >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes[1] = 'x';
            // Cuts the two-byte mark down for lengths 0 and 1. What remains is no full mark, so
            // expectedText and the file must both treat it as 8-bit.
            bytes.resize(length);
            folder.write("work/sized.txt", bytes);
            const std::wstring expected = expectedText(bytes);
            for (const bool markFirst : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "length " << length << (utf16 ? " UTF-16" : " 8-bit")
                                                  << (markFirst ? ", mark asked first" : ""));
                File file(L"f");
                ASSERT_TRUE(file.open(L"sized.txt", order));
                // Asking for the mark reads from the file. The text that follows must still start
                // at the first byte, as if nobody had asked.
                if (markFirst) (void)file.isUTF16();
                EXPECT_EQ(file.readText(), expected);
                // Opened again so that the second form of readText also starts from a fresh file,
                // with the mark not yet known unless it is asked for.
                ASSERT_TRUE(file.open(L"sized.txt", order));
                if (markFirst) (void)file.isUTF16();
                std::unique_ptr<wchar_t[]> text;
                std::size_t size = 99;
                ASSERT_TRUE(file.readText(text, size));
                // Uses the returned size and not a terminator, so a wrong length shows up as well.
                EXPECT_EQ(std::wstring(text.get(), size), expected);
            }
        }
    }
}

TEST_F(FileSystemTest, ReadAllFailsOnAShortRead) {
    folder.write("work/shrinks.bin", "0123456789");
    File file(L"f");
    ASSERT_TRUE(file.open(L"shrinks.bin", order));
    // Shrinks the file while it is open. The size known from opening is still 10, but only 4 bytes
    // can be read, and those must not be handed out as if they were the whole file.
    std::filesystem::resize_file(folder.path() / "work/shrinks.bin", 4);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(file.readAll(bytes));
    EXPECT_TRUE(bytes.empty());
    std::unique_ptr<uint8_t[]> array;
    uint32_t size = 99;
    EXPECT_FALSE(file.readAll(array, size));
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(file.readText(), L"");
    // Starts with a real array to show that a failing read replaces it with null and does not
    // leave the caller's old buffer in place.
    std::unique_ptr<wchar_t[]> text(new wchar_t[1]);
    std::size_t length = 99;
    EXPECT_FALSE(file.readText(text, length));
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(length, 0u);
    // The line gives the size that was expected, 10, and not the 4 bytes that were there.
    EXPECT_NE(log().find("Could not read all 10 bytes of \"shrinks.bin\""), std::string::npos) << log();

    // The same for an archive cut short after it was opened.
    File packed(L"p");
    ASSERT_TRUE(packed.open(L"musik\\track3.mp3", order));
    // This entry was given to the archive builder last, and cutting a single byte off the end of
    // the archive is enough to make its read fail.
    std::filesystem::resize_file(folder.path() / "work/brannik.gob",
                                 std::filesystem::file_size(folder.path() / "work/brannik.gob") - 1);
    EXPECT_FALSE(packed.readAll(bytes));
}

TEST_F(FileSystemTest, ReadAllIntoAnOwnedArray) {
    File file(L"f");
    ASSERT_TRUE(file.open(L"data\\only.cfg", order));
    std::unique_ptr<uint8_t[]> array;
    uint32_t size = 0;
    ASSERT_TRUE(file.readAll(array, size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(array.get()), size), "archive only");
}

TEST_F(FileSystemTest, AnOpenFileKeepsItsArchiveAlive) {
    File file(L"f");
    ASSERT_TRUE(file.open(L"data\\only.cfg", order));
    // One reference belongs to the file system and one to the open file. Dropping the first must
    // not close the archive under the reader.
    EXPECT_EQ(baseGob->getRefCount(), 2);
    resetFileSystem();  // drops the file system's reference
    EXPECT_EQ(baseGob->getRefCount(), 1);
    EXPECT_EQ(contentOf(file), "archive only");
    file.close();  // the last reference: the archive goes (ASan would see a leak otherwise)
    EXPECT_FALSE(file.isOpen());
}

TEST_F(FileSystemTest, FileFromANode) {
    XMLNode node(L"FILE");
    node.addAttribute(L"NAME", L"config");
    node.addAttribute(L"FILENAME", L"data\\only.cfg");
    // Construction from a node also opens the file. No order is passed, so it goes through the
    // default one and reaches the archive.
    File file(node);
    EXPECT_EQ(file.getName(), L"config");
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(contentOf(file), "archive only");

    // Without a FILENAME nothing is opened, and without a NAME the object's ID, written as text,
    // becomes its name.
    XMLNode unnamed(L"FILE");
    File closed(unnamed);
    EXPECT_FALSE(closed.isOpen());
    EXPECT_EQ(closed.getName(), std::to_wstring(closed.getID()));
}

TEST_F(FileSystemTest, GoborderCopiesANamedOrderIntoTheDefaultOrder) {
    // The program registers no named orders, so for it GOBORDER changes
    // nothing; a registered one replaces the default order's sources.
    XMLNode unknown(L"FILE");
    unknown.addAttribute(L"GOBORDER", L"NONE");
    File first(unknown);
    EXPECT_EQ(order->getSources(), (std::vector<GOBFile*>{nullptr, baseGob}));

    auto* archiveOnly = new GOBOrder(L"ARCHIVE");
    archiveOnly->setSources({baseGob});
    // The test does not delete the order after this call; it is handed over to the file system.
    getFileSystem().addOrder(archiveOnly);
    XMLNode node(L"FILE");
    node.addAttribute(L"GOBORDER", L"ARCHIVE");
    node.addAttribute(L"FILENAME", L"data\\gui\\menus.mnu");
    File file(node);
    // Disk normally wins for this name. Reading the archive's text proves that the sources were
    // replaced before the file was opened.
    EXPECT_EQ(contentOf(file), "from archive");
    // The change reaches beyond this one file: the shared default order now lacks the plain file
    // system, and later opens through it skip the disk.
    EXPECT_EQ(order->getSources(), (std::vector<GOBFile*>{baseGob}));
}

// Accepts what opening accepts, and more: wildcards and folders count as existing, although a
// folder cannot be opened as a file.
TEST_F(FileSystemTest, FileExistsAsksEverySourceInTurn) {
    EXPECT_TRUE(fileExists(L"data\\gui\\menus.mnu", order));
    EXPECT_TRUE(fileExists(L"DATA\\GUI\\MENUS.MNU", order));
    EXPECT_TRUE(fileExists(L"data/only.cfg", order));
    EXPECT_TRUE(fileExists(L"data\\gui\\*.mnu", order));
    EXPECT_TRUE(fileExists(L"data\\gui", order));  // a directory search finds folders too
    EXPECT_FALSE(fileExists(L"data\\nothing.cfg", order));
    GOBOrder none(L"NONE");
    // An order without sources finds nothing, not even a file on disk, because the plain file
    // system is a source like the others and has to be listed.
    none.setSources({});
    EXPECT_FALSE(fileExists(L"data\\gui\\menus.mnu", &none));
}

TEST_F(FileSystemTest, ListFilesGoesSourceBySource) {
    folder.write("work/Musik/Track1.mp3", "1");
    folder.write("work/Musik/track2.MP3", "2");
    folder.write("work/Musik/notes.txt", "");
    folder.write("work/splash.JPG", "");
    const std::wstring current = getAppInfo().getCurrentFolder();

    // The list is added to and not cleared, and the return value counts just the new entries: 3,
    // although the list then holds 4.
    std::vector<std::wstring> list{L"kept"};
    EXPECT_EQ(listFiles(L"musik\\*.mp3", list, order), 3u);
    // Names from disk get the current folder in front, keep the folder spelled as in the pattern,
    // musik, and take the file's own spelling from disk. Names from the archive stay relative.
    EXPECT_EQ(list, (std::vector<std::wstring>{L"kept", current + L"\\musik\\Track1.mp3",
                                               current + L"\\musik\\track2.MP3", L"musik\\track3.mp3"}));
    // Every listed name opens again through the same order.
    File file(L"f");
    // Starts at 1 because the first entry is the placeholder, which names no file.
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_TRUE(file.open(list[i], order)) << list[i];

    list.clear();
    EXPECT_EQ(listFiles(L"*.jpg", list, order), 1u);
    EXPECT_EQ(list, (std::vector<std::wstring>{current + L"\\splash.JPG"}));
    // Search folders are not listed.
    folder.write("extra/musik/extra.mp3", "");
    searchFolders() = {folder.engine("extra")};
    list.clear();
    // Still 3: the file in the extra folder is left out, although opening it by name would search
    // that folder.
    EXPECT_EQ(listFiles(L"musik\\*.mp3", list, order), 3u);
}

TEST_F(FileSystemTest, AFreshFileSystemKnowsOnlyThePlainFiles) {
    resetFileSystem();
    FileSystem& fileSystem = getFileSystem();
    EXPECT_TRUE(fileSystem.getArchives().empty());
    EXPECT_EQ(fileSystem.getDefaultOrder().getName(), L"DEFAULT");
    // A new order is not empty. It starts with the plain file system as its one source, as the
    // last line shows for an order made by hand.
    EXPECT_EQ(fileSystem.getDefaultOrder().getSources(), (std::vector<GOBFile*>{nullptr}));
    EXPECT_TRUE(searchFolders().empty());
    EXPECT_TRUE(getMemoryFileList().empty());
    // A null archive is ignored; stored, it would look like the null that stands for the plain
    // file system.
    fileSystem.addGOB(nullptr);
    EXPECT_TRUE(fileSystem.getArchives().empty());
    EXPECT_EQ(GOBOrder(L"X").getSources(), (std::vector<GOBFile*>{nullptr}));
}

TEST_F(FileSystemTest, FindOrderComparesNamesExactly) {
    FileSystem& fileSystem = getFileSystem();
    auto* named = new GOBOrder(L"Music");
    fileSystem.addOrder(named);
    EXPECT_EQ(fileSystem.findOrder(L"Music"), named);
    // An unknown or empty name gives the default order and not null, so a misspelled name goes
    // unnoticed and the caller searches the usual sources.
    EXPECT_EQ(fileSystem.findOrder(L"MUSIC"), &fileSystem.getDefaultOrder());
    EXPECT_EQ(fileSystem.findOrder(L"DEFAULT"), &fileSystem.getDefaultOrder());
    EXPECT_EQ(fileSystem.findOrder(L""), &fileSystem.getDefaultOrder());
}

// Archives are sorted by rising priority, and the rule places the plain file system among them. In
// these cases a rule of 0 or more puts it before the first archive whose priority is at least the
// rule: priorities 0 and 1 with rule 1 give a0 - a1. Rule -1 puts it at the first unused priority:
// 0 and 2 leave 1 free, giving a0 - a1, while 0 and 1 leave no gap, so it goes last.
TEST(FileSystemOrder, BuildDefaultOrderPlacesThePlainFileSystemByRule) {
    struct Case {
        std::vector<uint32_t> priorities;  // registration order; archive i is named "a<i>"
        int32_t rule;
        std::wstring expected;  // "-" is the plain file system
    };
    const Case cases[] = {
        {{0}, 0, L"- a0"},
        {{}, 0, L"-"},
        {{}, -1, L"-"},
        {{0, 1}, 1, L"a0 - a1"},
        {{0, 2}, -1, L"a0 - a1"},
        {{0, 1}, -1, L"a0 a1 -"},
        {{1, 0}, 0, L"- a1 a0"},
        {{3, 5}, 9, L"a0 a1 -"},
        // Equal priorities keep their registration order.
        {{1, 0, 1}, 0, L"- a1 a0 a2"},
        // Priorities compare as unsigned numbers.
        {{0xFFFFFFFFu, 5}, -1, L"- a1 a0"},
        {{0xFFFFFFFFu, 5}, 6, L"a1 - a0"},
    };
    for (const Case& c : cases) {
        // A guard for each case keeps the archives of one case out of the next one's order.
        test::FileSystemGuard guard;
        FileSystem& fileSystem = getFileSystem();
        for (std::size_t i = 0; i < c.priorities.size(); ++i) {
            // The archive file does not exist and need not: an archive that could not be opened
            // still takes its place by name and priority.
            fileSystem.addGOB(new GOBFile(L"a" + std::to_wstring(i), L"missing.gob", c.priorities[i]));
        }
        fileSystem.buildDefaultOrder(c.rule);
        std::wstring order;
        for (GOBFile* source : fileSystem.getDefaultOrder().getSources()) {
            if (!order.empty()) order += L" ";
            // A null source is the plain file system and has no name to ask for, so it has to be
            // tested before getName is called.
            order += source == nullptr ? L"-" : source->getName();
        }
        EXPECT_EQ(order, c.expected) << c.rule;
    }
}

}  // namespace
}  // namespace Orvo
