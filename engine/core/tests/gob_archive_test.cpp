/*
 * Builds small archives in memory with gob::buildArchive, writes them to a folder and opens them
 * with GOBFile to check lookup, listing, reading and the refusal of damaged data. The
 * GobArchiveTest fixture sends the log into that folder, so a test can tell a silent failure from
 * a reported one. Where a File is opened from an archive, it finds its entry through a GOBOrder
 * that has the archive as its source. The GobWriter tests need no files: they check the writer's
 * bytes, its refusals and its UTF-16 conversion in memory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/gob_format.h"
#include "engine/core/gob_writer.h"
#include "engine/core/logger.h"
#include "testing/file_test_helpers.h"

namespace Orvo {
namespace {

// A failed build is reported but the helper still returns, because gtest's ASSERT macros work only
// in functions returning void. The caller then goes on with whatever the archive string holds.
std::string archiveOf(const std::vector<gob::ArchiveFile>& files) {
    std::string archive;
    std::wstring error;
    EXPECT_TRUE(gob::buildArchive(files, archive, error)) << error;
    return archive;
}

class GobArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { MyLogger_buff::resetForTests(folder.path() / "log.txt"); }
    // Runs before the fixture's members are destroyed, so the logger has left the folder by the
    // time the folder object goes away.
    void TearDown() override { MyLogger_buff::resetForTests(MyLogger_buff::defaultLogFile()); }

    // Returns the path in the wide form that GOBFile takes. A test that needs several archives
    // side by side passes its own names; the others share the default.
    std::wstring writeArchive(const std::string& bytes, const std::string& name = "test.gob") {
        folder.write(name, bytes);
        return folder.engine(name);
    }
    std::string log() { return test::readWhole(folder.path() / "log.txt"); }

    test::TempFolder folder;
    test::FileSystemGuard fileSystem;
};

TEST_F(GobArchiveTest, WrittenArchiveReadsBackWithLowerCaseNames) {
    const std::wstring path = writeArchive(archiveOf({{L"data\\GUI\\Menus.mnu", "menus"}, {L"data/x.bin", "xyz"}}));
    GOBFile archive(L"BASEGOB", path, 7);
    ASSERT_TRUE(archive.isOpen());
    EXPECT_EQ(archive.getName(), L"BASEGOB");
    EXPECT_EQ(archive.getPriority(), 7u);
    EXPECT_EQ(archive.getArchivePath(), path);
    ASSERT_EQ(archive.getDirectory().size(), 2u);
    EXPECT_EQ(archive.getDirectory()[0].name, "data\\gui\\menus.mnu");
    EXPECT_EQ(archive.getDirectory()[1].name, "data\\x.bin");

    int32_t start = -1;
    int32_t end = -1;
    ASSERT_TRUE(archive.find(L"DATA/GUI//Menus.mnu", start, end));
    // The first entry's data follows the directory directly: 8 header bytes plus 2 entries of 268
    // bytes give 544. The end is exclusive, so "menus" spans 544 to 549.
    EXPECT_EQ(start, int32_t(gob::HEADER_SIZE + 2 * gob::ENTRY_SIZE));
    EXPECT_EQ(end, start + 5);
    char bytes[5];
    ASSERT_TRUE(archive.readAt(start, bytes, 5));
    EXPECT_EQ(std::string(bytes, 5), "menus");
    // The archive is 544 + 5 + 3 = 552 bytes long. Five bytes from 550 would run to 555, and such
    // a read fails as a whole instead of returning the two bytes that exist.
    EXPECT_FALSE(archive.readAt(end + 1, bytes, 5));  // past the end of the archive

    // Doubled separators inside a path count as one, but a leading separator is not dropped, so
    // this name differs from the stored one.
    EXPECT_TRUE(archive.contains(L"\\\\data\\x.bin") == false);
    EXPECT_TRUE(archive.contains(L"data\\\\x.BIN"));
    EXPECT_FALSE(archive.contains(L"data\\gui\\menus.mn"));
    EXPECT_FALSE(archive.contains(L"data\\gui"));
    EXPECT_EQ(log(), "");
}

TEST_F(GobArchiveTest, OnlyAToZAreComparedWithoutCase) {
    const std::wstring path = writeArchive(archiveOf({{L"data\\Gr\u00fc\u00dfe.cfg", "x"}}));
    GOBFile archive(L"A", path, 0);
    // The stored name was lowered only in its ASCII letters. The lower-case umlaut matches itself
    // here, while its capital form in the next lookup is a different character.
    EXPECT_TRUE(archive.contains(L"DATA\\GR\u00fc\u00dfE.CFG"));
    EXPECT_FALSE(archive.contains(L"data\\gr\u00dc\u00dfe.cfg"));
    // Characters outside Windows-1252 become blanks and match nothing here.
    EXPECT_FALSE(archive.contains(L"data\\gr\u4e2d\u00dfe.cfg"));
}

TEST_F(GobArchiveTest, TheFirstOfTwoEqualNamesWins) {
    std::string bytes = archiveOf({{L"a.txt", "first"}, {L"b.txt", "second"}});
    // The writer refuses names that differ only in case, so the duplicate is made by patching the
    // first name byte of the second entry. The length found tells the two apart: "first" has 5
    // bytes, "second" has 6.
    bytes[gob::HEADER_SIZE + gob::ENTRY_SIZE + gob::ENTRY_NAME_FIELD] = 'A';  // "b.txt" -> "A.txt"
    GOBFile archive(L"A", writeArchive(bytes), 0);
    int32_t start = 0;
    int32_t end = 0;
    ASSERT_TRUE(archive.find(L"a.txt", start, end));
    EXPECT_EQ(end - start, 5);
}

TEST_F(GobArchiveTest, MissingArchiveStaysClosedWithoutALogLine) {
    GOBFile archive(L"A", folder.engine("missing.gob"), 0);
    EXPECT_FALSE(archive.isOpen());
    EXPECT_TRUE(archive.getDirectory().empty());
    EXPECT_FALSE(archive.contains(L"a.txt"));
    EXPECT_EQ(log(), "");
}

// Damaged archives are refused as a whole: no stream, no entries, every
// lookup fails, and the log says why.
TEST_F(GobArchiveTest, DamagedArchivesFailCleanly) {
    const std::string good = archiveOf({{L"a.txt", "alpha"}, {L"b.txt", "beta"}});
    // Byte positions for the damage below: the count lies at 4, and an entry starts with its
    // offset, followed 4 bytes later by its size. The intact archive has 8 + 2 * 268 + 5 + 4 = 553
    // bytes, with "beta" at its very end, so a size of 5 for b.txt reaches just one byte too far.
    const std::size_t entry0 = gob::HEADER_SIZE;
    const std::size_t entry1 = gob::HEADER_SIZE + gob::ENTRY_SIZE;
    auto setU32 = [](std::string& bytes, std::size_t at, uint32_t value) {
        gob::writeU32(reinterpret_cast<unsigned char*>(bytes.data() + at), value);
    };
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    const Case cases[] = {
        {"empty file", [](std::string& b) { b.clear(); }},
        {"cut inside the header", [](std::string& b) { b.resize(5); }},
        {"magic GOBX", [](std::string& b) { b[3] = 'X'; }},
        {"count 0", [&](std::string& b) { setU32(b, 4, 0); }},
        {"count larger than the directory", [&](std::string& b) { setU32(b, 4, 3); }},
        {"huge count", [&](std::string& b) { setU32(b, 4, 0xFFFFFFFFu); }},
        {"cut inside the directory", [&](std::string& b) { b.resize(entry1 + 100); }},
        {"cut inside the data", [](std::string& b) { b.resize(b.size() - 2); }},
        {"offset past the end", [&](std::string& b) { setU32(b, entry1, uint32_t(b.size() + 10)); }},
        {"size past the end", [&](std::string& b) { setU32(b, entry1 + 4, 5); }},
        {"negative offset", [&](std::string& b) { setU32(b, entry0, 0xFFFFFFF0u); }},
        {"negative size", [&](std::string& b) { setU32(b, entry0 + 4, 0xFFFFFFFFu); }},
        {"offset plus size beyond 2 GiB",
         [&](std::string& b) {
             // Each number fits a positive int32_t, but their sum 0x80000010 does not. A range
             // check that adds them in 32 bits would overflow.
             setU32(b, entry0, 0x7FFFFFF0u);
             setU32(b, entry0 + 4, 0x20u);
         }},
        {"data inside the directory", [&](std::string& b) { setU32(b, entry0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MyLogger_buff::resetForTests(folder.path() / "log.txt");
        // Each case damages a fresh copy, so no damage carries over into the next one.
        std::string bytes = good;
        c.damage(bytes);
        GOBFile archive(L"A", writeArchive(bytes), 0);
        EXPECT_FALSE(archive.isOpen());
        EXPECT_TRUE(archive.getDirectory().empty());
        EXPECT_FALSE(archive.contains(L"a.txt"));
        EXPECT_FALSE(archive.contains(L"b.txt"));
        File file(L"f");
        // The order is handed the archive's address, so the archive is declared first and outlives
        // it. Opening through File checks that the refusal also holds on the path by which entries
        // are normally loaded.
        GOBOrder order(L"ARCHIVE");
        order.setSources({&archive});
        EXPECT_FALSE(file.open(L"a.txt", &order));
        EXPECT_NE(log().find("is damaged"), std::string::npos) << log();
    }
}

TEST_F(GobArchiveTest, ReopeningReplacesTheDirectory) {
    GOBFile archive(L"A", writeArchive(archiveOf({{L"a.txt", "alpha"}}), "one.gob"), 0);
    ASSERT_TRUE(archive.contains(L"a.txt"));
    ASSERT_TRUE(archive.open(writeArchive(archiveOf({{L"b.txt", "beta"}}), "two.gob")));
    EXPECT_FALSE(archive.contains(L"a.txt"));
    EXPECT_TRUE(archive.contains(L"b.txt"));
    // A failed reopening does not fall back to the earlier archive: the entries of two.gob are
    // gone as well.
    EXPECT_FALSE(archive.open(writeArchive("GOBX", "bad.gob")));
    EXPECT_FALSE(archive.contains(L"b.txt"));
}

TEST_F(GobArchiveTest, ListFilesMatchesEveryPieceAnywhere) {
    GOBFile archive(L"A",
                    writeArchive(archiveOf({{L"musik\\Track1.MP3", ""},
                                            {L"data\\musik\\x.mp3", ""},
                                            {L"musik\\readme.txt", ""},
                                            {L"sounds\\x.mp3", ""},
                                            {L"x.mp3\\musik\\y", ""}})),
                    0);
    std::vector<std::wstring> list{L"kept"};
    // The pattern splits at "*" into "musik\" and ".mp3", and a name needs both pieces, in
    // whatever order. That is why "x.mp3\musik\y" matches, while the readme lacks the second piece
    // and "sounds\x.mp3" the first. Matches are appended in directory order, so "kept" stays in
    // front and is not counted in the result.
    EXPECT_EQ(archive.listFiles(L"MUSIK\\*.mp3", list), 3u);
    EXPECT_EQ(list,
              (std::vector<std::wstring>{L"kept", L"musik\\track1.mp3", L"data\\musik\\x.mp3", L"x.mp3\\musik\\y"}));
    list.clear();
    EXPECT_EQ(archive.listFiles(L"*", list), 5u);
    EXPECT_EQ(archive.listFiles(L"", list), 5u);
    EXPECT_EQ(archive.listFiles(L"nothing*", list), 0u);
    // The calls append without removing duplicates: 5 names for "*", the same 5 for the empty
    // pattern and none for the last one.
    EXPECT_EQ(list.size(), 10u);
}

// The music worker streams an entry while the main thread loads others from
// the same archive: reads must not share a file position.
TEST_F(GobArchiveTest, TwoThreadsReadTheirOwnEntriesAtOnce) {
    // Each entry is filled with a single letter, so a read that lands at the other thread's
    // position shows up as the wrong letter.
    const std::string first(4096, 'a');
    const std::string second(4096, 'b');
    GOBFile archive(L"A", writeArchive(archiveOf({{L"a.bin", first}, {L"b.bin", second}})), 0);
    ASSERT_TRUE(archive.isOpen());
    GOBOrder order(L"ARCHIVE");
    order.setSources({&archive});

    constexpr int ROUNDS = 3000;
    std::atomic<int> wrong{0};
    auto reader = [&](const wchar_t* name, const std::string& expected) {
        File file(L"f");
        if (!file.open(name, &order)) {
            // Counts as a failure of all rounds, so a reader that could not open its entry cannot
            // let the test pass.
            wrong += ROUNDS;
            return;
        }
        std::vector<uint8_t> bytes;
        for (int i = 0; i < ROUNDS; ++i) {
            // Also small reads at offsets, as the media stream does.
            char piece[7];
            // The largest offset is 3999, and 3999 + 7 = 4006 stays below the entry's 4096 bytes,
            // so the piece never crosses into the neighbouring entry.
            const bool pieceRead = archive.readAt(file.getStart() + (i % 4000), piece, sizeof piece);
            if (!file.readAll(bytes) || std::string(bytes.begin(), bytes.end()) != expected || !pieceRead ||
                std::string(piece, sizeof piece) != expected.substr(0, sizeof piece)) {
                ++wrong;
            }
        }
    };
    std::thread music(reader, L"b.bin", second);
    // The main thread runs the same loop while the music thread is busy. The join below must come
    // before the count is read and before the locals captured by reference go away.
    reader(L"a.bin", first);
    music.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The path of the mapping of this process that holds the address ("" when
// none or when it is anonymous, as the heap is).
// The bytes read through a descriptor as a reader of it does: pread at the
// file's place, as much as there is.
std::string readThrough(int descriptor, int64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        // pread takes the position as an argument and leaves the descriptor's own position alone.
        // It may deliver less than asked for, so the loop continues behind the bytes already
        // received.
        const ssize_t read = ::pread(descriptor, bytes.data() + got, size - got, offset + int64_t(got));
        // Zero means the end of the file and a negative result an error. Both end the loop, and
        // the caller sees a string shorter than the requested size.
        if (read <= 0) break;
        got += std::size_t(read);
    }
    bytes.resize(got);
    return bytes;
}

// Music banks are read where they lie, a piece at a time: the descriptor
// must read the file's bytes wherever the entry lies in its archive, stay
// usable after the File and the archive are gone, and a file cut short
// afterwards must read short (not fault as a mapping past its end would).
TEST_F(GobArchiveTest, AFileReadWhereItLiesReadsLikeItsBytesAndOutlivesIt) {
    std::string large(70000, '\0');
    // The pattern 0, 131, 11, ... repeats after 251 bytes, so a read shifted by a few bytes, or by
    // a power of two such as 4096, gives different content.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 131 % 251);
    const std::wstring path =
        writeArchive(archiveOf({{L"small.bin", "abc"}, {L"large.bin", large}, {L"empty.bin", ""}}));
    folder.write("plain.bin", large);
    int kept = -1;
    int64_t keptAt = 0;
    {
        // This block ends the lives of the File, the order and the archive before the kept
        // descriptor is read again below.
        GOBFile archive(L"A", path, 0);
        ASSERT_TRUE(archive.isOpen());
        GOBOrder order(L"ARCHIVE");
        order.setSources({&archive});
        struct Case {
            std::wstring name;
            GOBOrder* order;
            std::string bytes;
        };
        // The first three are found in the archive through the order. The last is a plain file on
        // disk, opened by its full path without an order.
        const Case cases[] = {{L"small.bin", &order, "abc"},
                              {L"large.bin", &order, large},
                              {L"empty.bin", &order, ""},
                              {folder.engine("plain.bin"), nullptr, large}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
            File file(L"f");
            ASSERT_TRUE(file.open(c.name, c.order));
            // The duplicate belongs to the caller, who must close it: here at the end of the
            // round, or after the block for the one that is kept.
            const int descriptor = file.duplicateDescriptor();
            ASSERT_GE(descriptor, 0);
            EXPECT_EQ(file.getSize(), c.bytes.size());
            EXPECT_EQ(readThrough(descriptor, file.getStart(), file.getSize()), c.bytes);
            // Keeps the large entry from the archive. The plain file has the same bytes, so the
            // test for the order tells them apart.
            if (c.bytes == large && c.order != nullptr && kept < 0) {
                kept = descriptor;
                keptAt = file.getStart();
            } else {
                ::close(descriptor);
            }
        }
    }
    // File and archive closed: the descriptor still reads the archive.
    ASSERT_GE(kept, 0);
    EXPECT_EQ(readThrough(kept, keptAt, large.size()), large);
    ::close(kept);

    File closed(L"f");
    EXPECT_EQ(closed.duplicateDescriptor(), -1);

    File shrinking(L"f");
    ASSERT_TRUE(shrinking.open(folder.engine("plain.bin"), nullptr));
    const int descriptor = shrinking.duplicateDescriptor();
    ASSERT_GE(descriptor, 0);
    // The file shrinks after the descriptor was taken. Asking for all 70000 bytes then yields the
    // first 100, and the next pread reports the end of the file.
    std::filesystem::resize_file(folder.path() / "plain.bin", 100);
    EXPECT_EQ(readThrough(descriptor, 0, large.size()), large.substr(0, 100));
    ::close(descriptor);
}

TEST(GobWriter, RefusesWhatTheReaderCouldNotFind) {
    struct Case {
        const char* what;
        std::vector<gob::ArchiveFile> files;
    };
    // An entry's name field has 268 - 8 = 260 bytes including the terminating zero, so 260
    // characters are one too many and the 259 tested below just fit. Of two names equal but for
    // case, a lookup would reach just the first.
    const Case cases[] = {
        {"no files", {}},
        {"empty path", {{L"", "x"}}},
        {"path of 260 bytes", {{std::wstring(260, L'a'), "x"}}},
        {"character outside Windows-1252", {{L"data\\\u4e2d.cfg", "x"}}},
        {"names equal but for case", {{L"Data\\A.cfg", "1"}, {L"data\\a.CFG", "2"}}},
    };
    for (const Case& c : cases) {
        std::string archive = "old";
        std::wstring error;
        EXPECT_FALSE(gob::buildArchive(c.files, archive, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string archive;
    std::wstring error;
    EXPECT_TRUE(gob::buildArchive({{std::wstring(259, L'a'), "x"}}, archive, error));
}

TEST(GobWriter, LaysOutHeaderDirectoryAndData) {
    std::string archive;
    std::wstring error;
    ASSERT_TRUE(gob::buildArchive({{L"data/a.txt", "AB"}, {L"b", ""}}, archive, error));
    const std::size_t dataStart = gob::HEADER_SIZE + 2 * gob::ENTRY_SIZE;
    ASSERT_EQ(archive.size(), dataStart + 2);
    // The length is given because the literal contains zero bytes. The count 2 is stored with its
    // low byte first.
    EXPECT_EQ(archive.substr(0, 8), std::string("GOB\0\2\0\0\0", 8));
    const auto* bytes = reinterpret_cast<const unsigned char*>(archive.data());
    EXPECT_EQ(gob::readI32(bytes + 8), int32_t(dataStart));
    EXPECT_EQ(gob::readI32(bytes + 12), 2);
    // Constructed from a plain char pointer, the string ends at the first zero, so this also
    // checks that the stored name is terminated.
    EXPECT_EQ(std::string(archive.data() + 16), "data\\a.txt");
    // The second entry's fields lie 268 bytes after the first's. An empty file still gets an
    // offset, here 546, which equals the archive's size.
    EXPECT_EQ(gob::readI32(bytes + 8 + 268), int32_t(dataStart + 2));
    EXPECT_EQ(gob::readI32(bytes + 12 + 268), 0);
    EXPECT_EQ(archive.substr(dataStart), "AB");
}

TEST(GobWriter, ConvertsUtf8TextToUtf16WithAByteOrderMark) {
    struct Case {
        const char* what;
        std::string input;
        bool ok;
        std::string output;
    };
    // Some literals are split because a hex escape takes in all hex digits that follow: "\xFE" and
    // "A" written together would be read as one number. For the character outside the BMP, U+1F0CF
    // less 0x10000 is 0xF0CF, which gives the surrogates D83C and DCCF, each stored low byte
    // first.
    const Case cases[] = {
        {"umlaut and euro", "A\xC3\xA4\xE2\x82\xAC", true,
         std::string("\xFF\xFE"
                     "A\0\xE4\0\xAC\x20",
                     8)},
        {"UTF-8 mark dropped", "\xEF\xBB\xBFx", true, std::string("\xFF\xFEx\0", 4)},
        {"empty", "", true, "\xFF\xFE"},
        {"already UTF-16", std::string("\xFF\xFEz\0", 4), true, std::string("\xFF\xFEz\0", 4)},
        {"outside the BMP", "\xF0\x9F\x83\x8F", true, std::string("\xFF\xFE\x3C\xD8\xCF\xDC", 6)},
        {"cut sequence", "a\xC3", false, ""},
        {"Latin-1 byte",
         "Gr\xFC\xDF"
         "e",
         false, ""},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(gob::utf8ToUtf16Text(c.input, output), c.ok) << c.what;
        // After a failed conversion the output is not compared, so callers should not rely on what
        // it holds.
        if (c.ok) {
            EXPECT_EQ(output, c.output) << c.what;
        }
    }
}

}  // namespace
}  // namespace Orvo
