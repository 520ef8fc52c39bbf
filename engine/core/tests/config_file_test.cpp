#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/core/config_format.h"
#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/gob_writer.h"
#include "platform/os/text.h"
#include "testing/file_test_helpers.h"
#include "testing/log_capture.h"

namespace Orvo {
namespace {

std::string utf16File(const std::wstring& text) {
    std::string bytes(2 + 2 * text.size(), '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    char* out = bytes.data() + 2;
    for (const wchar_t c : text) {
        *out++ = static_cast<char>(c & 0xFF);
        *out++ = static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// Configuration files reached through the file layer: kind 0 through the
// "DEFAULT" order (disk, then the registered archive), kind 2 from the
// in-memory file list.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("work/data/disk.cfg", utf16File(L"<DISK X=\"\u00e4\u20ac\">\"|v|\"</DISK>"));
        std::string archive;
        std::wstring error;
        ASSERT_TRUE(gob::buildArchive({{L"data\\packed.cfg", "<PACKED Y=\"\xE4\"/>"}}, archive, error));
        folder.write("work/brannik.gob", archive);
        inFolder = std::make_unique<test::CurrentFolderGuard>(folder.path() / "work");
        getFileSystem().addGOB(new GOBFile(L"BASEGOB", L"brannik.gob", 0));
        getFileSystem().buildDefaultOrder(0);
    }
    void TearDown() override { inFolder.reset(); }

    // Reads `bytes` as "data\\big.cfg" of an archive of its own, behind a
    // file of `pad` bytes, through the in-memory file list; `start` is where
    // its bytes began in the archive.
    bool loadFromArchive(XMLNode& into, std::size_t pad, const std::string& bytes, int64_t& start) {
        std::string archive;
        std::wstring error;
        if (!gob::buildArchive({{L"data\\pad.bin", std::string(pad, 'x')}, {L"data\\big.cfg", bytes}}, archive,
                               error)) {
            ADD_FAILURE() << "archive not built";
            return false;
        }
        folder.write("work/big.gob", archive);
        auto* source = new GOBFile(L"BIG", L"big.gob", 0);
        GOBOrder order;
        order.setSources({source});
        File big(L"big");
        bool read = false;
        if (big.open(L"data\\big.cfg", &order)) {
            start = big.getStart();
            getMemoryFileList() = {&big};
            read = loadConfig(into, L"big", CONFIG_SOURCE_MEMORY_FILE);
            getMemoryFileList().clear();
            big.close();
        } else {
            ADD_FAILURE() << "archive's file not opened";
        }
        source->release();
        return read;
    }

    test::TempFolder folder;
    test::FileSystemGuard fileSystem;
    std::unique_ptr<test::CurrentFolderGuard> inFolder;
};

TEST_F(ConfigFileTest, FileSourceReadsThroughTheDefaultOrder) {
    XMLNode disk;
    ASSERT_TRUE(loadConfig(disk, L"DATA\\disk.CFG", CONFIG_SOURCE_FILE));
    EXPECT_EQ(disk.name, L"DISK");  // the byte-order mark is skipped
    ASSERT_NE(disk.findAttribute(L"X"), nullptr);
    EXPECT_EQ(disk.findAttribute(L"X")->getValue(), L"\u00e4\u20ac");
    ASSERT_EQ(disk.getValueCount(), 1u);
    EXPECT_EQ(disk.getValue(0)->getValue(), L"v");

    XMLNode packed;
    ASSERT_TRUE(loadConfig(packed, L"data/packed.cfg", CONFIG_SOURCE_FILE));
    EXPECT_EQ(packed.name, L"PACKED");
    ASSERT_NE(packed.findAttribute(L"Y"), nullptr);
    EXPECT_EQ(packed.findAttribute(L"Y")->getValue(), L"\u00e4");  // 8-bit text, byte for byte
}

TEST_F(ConfigFileTest, NodesNameTheirFileAndLine) {
    folder.write("work/data/lines.cfg",
                 utf16File(L"<ROOT>\r\n<!-- two\r\nlines -->\r\n\t<ITEM KEY=\"1\"/>\r\n</ROOT>"));
    XMLNode root;
    ASSERT_TRUE(loadConfig(root, L"data\\lines.cfg", CONFIG_SOURCE_FILE));
    const XMLNode* item = root.getChild(L"ITEM");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getFile(), L"data\\lines.cfg");
    EXPECT_EQ(item->getLine(), 4u);
    EXPECT_EQ(item->describeSource(), L"data\\lines.cfg, line 4");
    EXPECT_EQ(root.describeSource(), L"data\\lines.cfg, line 1");

    XMLNode packed;
    ASSERT_TRUE(loadConfig(packed, L"data/packed.cfg", CONFIG_SOURCE_FILE));
    EXPECT_EQ(packed.describeSource(), L"data/packed.cfg, line 1");
}

TEST_F(ConfigFileTest, MissingOrEmptyFileFailsAndLeavesTheNode) {
    folder.write("work/data/empty.cfg", "");
    for (const wchar_t* source : {L"data\\missing.cfg", L"data\\empty.cfg", L""}) {
        XMLNode node(L"KEEP");
        EXPECT_FALSE(loadConfig(node, source, CONFIG_SOURCE_FILE)) << source;
        EXPECT_EQ(node.name, L"KEEP");
        EXPECT_TRUE(node.isEmpty());
    }
}

TEST_F(ConfigFileTest, MemorySourceFindsOpenFilesByName) {
    File open(L"settings");
    ASSERT_TRUE(open.open(L"data\\disk.cfg", nullptr));
    File closed(L"closed");
    File sameName(L"settings");
    getMemoryFileList() = {&closed, &open, &sameName};

    XMLNode node;
    ASSERT_TRUE(loadConfig(node, L"settings", CONFIG_SOURCE_MEMORY_FILE));
    EXPECT_EQ(node.name, L"DISK");
    // A file that is only listed, not open, and a name not listed fail.
    XMLNode other(L"KEEP");
    EXPECT_FALSE(loadConfig(other, L"closed", CONFIG_SOURCE_MEMORY_FILE));
    EXPECT_FALSE(loadConfig(other, L"SETTINGS", CONFIG_SOURCE_MEMORY_FILE));
    EXPECT_FALSE(loadConfig(other, L"data\\disk.cfg", CONFIG_SOURCE_MEMORY_FILE));
    EXPECT_EQ(other.name, L"KEEP");
    getMemoryFileList().clear();
}

// A tree with every node's line, for comparing two readings.
void configFileDumpInto(const XMLNode& node, std::wstring& out) {
    out.append(node.name).append(L"@").append(std::to_wstring(node.getLine())).append(L"{");
    for (const auto& a : node.attributes) out.append(L"[").append(a->name).append(L"=").append(a->value).append(L"]");
    for (const auto& v : node.values) out.append(L"'").append(v->value).append(L"'");
    for (const auto& c : node.children) configFileDumpInto(*c, out);
    out.append(L"}");
}

std::wstring configFileDumpWithLines(const XMLNode& node) {
    std::wstring out;
    configFileDumpInto(node, out);
    return out;
}

// Large files (room of their own, apart from the heap): an archive's entry
// at either parity of offset, and a plain file, read as their text does,
// and the same file read again after it was replaced reads its new bytes.
TEST_F(ConfigFileTest, LargeFilesReadAlikeWhereverTheyLie) {
    std::wstring text = L"<?xml version=\"1.0\"?>\n<ROOT>\n";
    for (int i = 0; i < 40000; ++i) {
        text += L"\t<!-- " + std::to_wstring(i) + L" -->\n\t<ITEM ID=\"" + std::to_wstring(i) +
                L"\" N=\"\xD83D\xDE00\">\"|a b|\"</ITEM>\n";
    }
    text += L"</ROOT>\n";
    XMLNode fromText;
    ASSERT_TRUE(loadConfigText(fromText, text));
    const std::wstring expected = configFileDumpWithLines(fromText);
    ASSERT_GT(utf16File(text).size(), std::size_t(4) << 20);
    bool oddOffset = false;
    for (const std::size_t pad : {1, 2, 4097}) {
        XMLNode fromArchive;
        int64_t start = 0;
        ASSERT_TRUE(loadFromArchive(fromArchive, pad, utf16File(text), start)) << pad;
        oddOffset = oddOffset || start % 2 != 0;
        EXPECT_EQ(configFileDumpWithLines(fromArchive), expected) << pad;
    }
    EXPECT_TRUE(oddOffset);
    folder.write("work/data/big.cfg", utf16File(text));
    XMLNode fromDisk;
    ASSERT_TRUE(loadConfig(fromDisk, L"data\\big.cfg", CONFIG_SOURCE_FILE));
    EXPECT_EQ(configFileDumpWithLines(fromDisk), expected);
    folder.write("work/data/big.cfg", utf16File(L"<OTHER/>" + std::wstring(std::size_t(3) << 20, L' ')));
    XMLNode replaced;
    ASSERT_TRUE(loadConfig(replaced, L"data\\big.cfg", CONFIG_SOURCE_FILE));
    EXPECT_EQ(configFileDumpWithLines(replaced), L"OTHER@1{}");
}

// A large ASCII text shaped like the data (over 4 MB as a UTF-16LE file):
// comments, a declaration, tags with attributes, values with bars; its
// last unit belongs to a value.
std::wstring largeAsciiConfigText() {
    std::wstring text = L"<?xml version=\"1.0\"?>\n<ROOT VERSION=\"3\">\n";
    for (int i = 0; text.size() < (std::size_t(2) << 20) + 4096; ++i) {
        text += L"\t<!-- item " + std::to_wstring(i) + L" -->\n\t<ITEM NAME=\"n" + std::to_wstring(i) + L"\" ID=\"" +
                std::to_wstring(i) + L"\">\"|a b|\" \"|x|y|\"<POS X=\"1\"/></ITEM>\n";
    }
    // Without its last unit the last value would be unfinished, and left out.
    return text + L"\"|the last value|\"";
}

// Large UTF-16LE files are read a piece at a time and narrowed while
// their units are ASCII. Every such file reads as its wide text does
// (tree, lines, success): all ASCII, with one unit that is not at the
// start, around the narrowing's 16-unit steps and the first piece's end
// (64 KB of bytes after the mark), at the end, with an odd last byte, and
// from an archive at an odd offset.
TEST_F(ConfigFileTest, LargeFilesReadInPiecesLikeTheirText) {
    const std::wstring ascii = largeAsciiConfigText();
    const std::size_t piece = 32768;  // units
    const std::size_t firstValue = ascii.find(L"a b|");
    struct Case {
        const char* what;
        std::size_t at;  // where a unit above ASCII stands; npos: none
        wchar_t unit;
        bool oddByte;
        bool archive;
    };
    constexpr std::size_t NONE = std::wstring::npos;
    const Case cases[] = {
        {"all ASCII", NONE, 0, false, false},
        {"all ASCII with an odd last byte", NONE, 0, true, false},
        {"all ASCII from an archive at an odd offset", NONE, 0, true, true},
        {"a NUL unit, which is ASCII", 100, L'\0', false, false},
        {"above ASCII in the first unit", 0, L'\xE4', false, false},
        {"above ASCII in the first step's last unit", 15, L'\x0100', false, false},
        {"above ASCII in the second step's first unit", 16, L'\x20AC', false, false},
        // Units whose bits above ASCII are none of their bytes' top bits
        // (the en dash, U+2013), in the first value, past the first step.
        {"above ASCII in neither byte's top bit", firstValue, L'\x2013', false, false},
        {"above ASCII only in the high byte's low bit", firstValue + 2, L'\x0100', false, false},
        {"a unit of 0x80", 17, L'\x80', true, false},
        {"above ASCII in the first piece's last unit", piece - 1, L'\xE4', false, false},
        {"above ASCII in the second piece's first unit", piece, L'\xD83D', false, false},
        {"above ASCII in a later piece", 5 * piece + 7, L'\xE4', true, false},
        {"above ASCII in a later piece from an archive", 5 * piece + 7, L'\xE4', false, true},
        {"above ASCII in the last value's last unit", ascii.size() - 3, L'\xE4', false, false},
        {"above ASCII in the last unit", ascii.size() - 1, L'\xE4', true, false},
    };
    for (const Case& c : cases) {
        std::wstring text = ascii;
        if (c.at != NONE) text[c.at] = c.unit;
        std::string bytes = utf16File(text);
        ASSERT_GE(bytes.size(), std::size_t(4) << 20);
        if (c.oddByte) bytes += '<';
        XMLNode fromText;
        const bool read = loadConfigText(fromText, text);
        XMLNode fromFile;
        if (c.archive) {
            int64_t start = 0;
            EXPECT_EQ(loadFromArchive(fromFile, 1, bytes, start), read) << c.what;
            EXPECT_NE(start % 2, 0) << c.what;
        } else {
            folder.write("work/data/big.cfg", bytes);
            EXPECT_EQ(loadConfig(fromFile, L"data\\big.cfg", CONFIG_SOURCE_FILE), read) << c.what;
        }
        EXPECT_EQ(configFileDumpWithLines(fromFile), configFileDumpWithLines(fromText)) << c.what;
    }
}

// A large file cut short after it was opened fails whole, leaves the node
// as it was and logs the short read, wherever the cut falls: in the first
// piece, in a later one, and after a unit above ASCII sent the rest of the
// file to be read at once.
TEST_F(ConfigFileTest, LargeFilesCutShortFailAndSaySo) {
    const std::wstring ascii = largeAsciiConfigText();
    struct Case {
        const char* what;
        std::size_t cutBytes;
        std::size_t wideAt;  // npos: all ASCII
        bool oddByte;
    };
    constexpr std::size_t NONE = std::wstring::npos;
    const std::size_t even = 2 * ascii.size() + 2;
    const Case cases[] = {
        {"in the first piece", even - 1000, NONE, false},
        {"in a later piece", even / 2 + 1, NONE, false},
        {"by its last byte", 1, NONE, false},
        {"by an odd last byte", 1, NONE, true},
        {"after a unit above ASCII", 10, 40, false},
    };
    for (const Case& c : cases) {
        std::wstring text = ascii;
        if (c.wideAt != NONE) text[c.wideAt] = L'\xE4';
        std::string bytes = utf16File(text);
        if (c.oddByte) bytes += '<';
        folder.write("work/data/short.cfg", bytes);
        File file(L"short");
        ASSERT_TRUE(file.open(L"data\\short.cfg", nullptr));
        ASSERT_EQ(file.getSize(), bytes.size());
        std::filesystem::resize_file(folder.path() / "work/data/short.cfg", bytes.size() - c.cutBytes);
        getMemoryFileList() = {&file};
        test::LogCapture log;
        XMLNode node(L"KEEP");
        EXPECT_FALSE(loadConfig(node, L"short", CONFIG_SOURCE_MEMORY_FILE)) << c.what;
        EXPECT_EQ(node.name, L"KEEP") << c.what;
        EXPECT_TRUE(node.isEmpty()) << c.what;
        EXPECT_TRUE(log.contains(L"Could not read all " + std::to_wstring(bytes.size()) + L" bytes of")) << c.what;
        getMemoryFileList().clear();
    }
}

// Text given from memory is read in place between its comments; a file's
// text is cut inside its own copy. Both must give the same tree and lines,
// also where a comment splits a tag or a value.
TEST_F(ConfigFileTest, TextFromMemoryAndFromAFileReadAlike) {
    const wchar_t* const pieces[] = {
        L"<A>",   L"</A>", L"<B X=\"1\">", L"</B>", L"<A Y=\"a b\"/>",
        L"\"|",   L"|\"",  L"|",           L"\"",   L"<",
        L">",     L"=",    L" ",           L"\n",   L"a",
        L"<!--",  L"-->",  L"<!",          L"-",    L"<!-- c\n -->",
        L"<?xml", L"?>",
    };
    std::mt19937 random(15122026u);
    int rooted = 0;
    for (int round = 0; round < 400; ++round) {
        std::wstring text = L"<R>\n";
        for (uint32_t i = random() % 30; i > 0; --i) text += pieces[random() % std::size(pieces)];
        folder.write("work/data/random.cfg", utf16File(text));
        XMLNode fromMemory;
        XMLNode fromFile;
        const bool readFromMemory = loadConfigText(fromMemory, text);
        ASSERT_EQ(loadConfig(fromFile, L"data\\random.cfg", CONFIG_SOURCE_FILE), readFromMemory) << text;
        ASSERT_EQ(configFileDumpWithLines(fromMemory), configFileDumpWithLines(fromFile)) << text;
        if (readFromMemory) ++rooted;
    }
    EXPECT_GT(rooted, 300);
}

// Large texts are read from room of their own (mapped apart from the heap
// above a few MB of characters): every form of the same text, small and
// large, from memory, from UTF-8, from a UTF-16 file and from an 8-bit file,
// gives the same tree and lines.
TEST_F(ConfigFileTest, EveryFormOfATextReadsAlikeAtEverySize) {
    for (const std::size_t items : {std::size_t(3), std::size_t(40000)}) {
        std::wstring text = L"<?xml version=\"1.0\"?>\n<ROOT N=\"\u00e4\">\n";
        for (std::size_t i = 0; i < items; ++i) {
            text += L"\t<!-- item " + std::to_wstring(i) + L" -->\n\t<ITEM ID=\"" + std::to_wstring(i) +
                    L"\" NAME=\"f\u00fcr\">\"|a b|\" \"|x<!-- y -->z|\"<POS X=\"1\"/></ITEM>\n";
        }
        text += L"</ROOT>\n";
        std::string eightBit;
        for (const wchar_t c : text) eightBit += static_cast<char>(c);
        folder.write("work/data/utf16.cfg", utf16File(text));
        folder.write("work/data/bytes.cfg", eightBit);

        XMLNode fromMemory, fromUtf8, fromUtf16File, fromByteFile;
        ASSERT_TRUE(loadConfigText(fromMemory, text));
        ASSERT_TRUE(loadConfigUtf8Text(fromUtf8, platform::os::wideToUtf8(text)));
        ASSERT_TRUE(loadConfig(fromUtf16File, L"data\\utf16.cfg", CONFIG_SOURCE_FILE));
        ASSERT_TRUE(loadConfig(fromByteFile, L"data\\bytes.cfg", CONFIG_SOURCE_FILE));
        ASSERT_EQ(fromMemory.children.size(), items) << items;
        EXPECT_EQ(fromMemory.children[items - 1]->getValue(1)->getValue(), L"xz");
        EXPECT_EQ(fromMemory.findAttribute(L"N")->getValue(), L"\u00e4");
        const std::wstring dump = configFileDumpWithLines(fromMemory);
        EXPECT_EQ(configFileDumpWithLines(fromUtf8), dump) << items;
        EXPECT_EQ(configFileDumpWithLines(fromUtf16File), dump) << items;
        EXPECT_EQ(configFileDumpWithLines(fromByteFile), dump) << items;
    }
}

TEST(ConfigUtf8, DecodesBeforeReadingAndReplacesBrokenSequences) {
    XMLNode node;
    ASSERT_TRUE(loadConfigUtf8Text(node, "<A X=\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\">\"|b\xE2\x82|\"</A>"));
    EXPECT_EQ(node.name, L"A");
    EXPECT_EQ(node.findAttribute(L"X")->getValue(), L"\u00e4\u20ac\xD83D\xDE00");
    EXPECT_EQ(node.getValue(0)->getValue(), L"b\xFFFD");
    XMLNode empty;
    EXPECT_FALSE(loadConfigUtf8Text(empty, ""));
    EXPECT_FALSE(loadConfigUtf8Text(empty, "\"|v|\""));
}

// UTF-8 is read where it lies, each name and value decoded as it is taken.
// It must give exactly the tree and lines of its decoded text read as wide
// text: multi-byte characters in names, closers, attributes and values,
// broken sequences just before the marks the reader looks for, texts too
// long for a block of a text page, tags and line breaks across the
// reader's 8- and 16-byte steps.
std::string utf8Repeat(const std::string& piece, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(ConfigUtf8, ReadsLikeItsDecodedText) {
    const std::string longName = utf8Repeat("N\xC3\xA4", 40);  // 120 bytes, 80 characters
    const std::string cases[] = {
        "<\xC3\x84 X=\"1\">\"|v|\"</\xC3\x84><B/>",                      // a two-byte name closes itself, B is not read
        "<R><\xF0\x9F\x98\x80 \xE2\x82\xAC=\"\xF0\x9F\x98\x80\"/></R>",  // four bytes: a pair of units
        "<R><\xF0\x9F\x98\x80>\"|x|\"</\xF0\x9F\x98\x80></R>",
        "<R><A\xC3>\"|v\xE2\x82|\"</A\xC3></R>",       // broken sequences end at the marks
        "<R><\xFF>\"|v|\"</\xEF\xBF\xBD>\"|w|\"</R>",  // a broken byte closes as U+FFFD
        "<R><\xFE>\"|v|\"</\xFF>\"|w|\"</R>",
        "<R><\xC3\xA4\xC3\xA4>\"|v|\"</\xC3\xA4>\"|w|\"</R>",  // a closer shorter than the name
        "<R><A>\"|v|\"</A\xC3\xA4>\"|w|\"</R>",
        "<R>\"\xC3\xA4<B/>\"\xF0\x9F\x98\x80\"|v|\"</R>",  // a quote takes one character with it
        "<R>\"|a||b|||c\xC3\xA4|||\" \"|\xE2\x82\xAC||\"</R>",
        "<R X=\"\xC3\xA4\" Y=\xE2\x82\xAC\"\xE2\x82\xAC\" \xC3\xA4 Z=\"1\"/>",
        "\xEF\xBB\xBF<R>\n<!-- \xC3\xA4\n -->\n<A\xE2\x82\xAC/>\n<?xml \xC3\xA4?>\n<B/>\n</R>",
        "<R><!-- a --\xC3\xA4-->\"|v<!-- \xF0\x9F\x98\x80 -->w|\"</R>",
        "<R><!-- a ",
        "<R>\"|" + utf8Repeat("a", 5000) + "|\" \"|" + utf8Repeat("\xC3\xA4", 3000) + "|\" \"|" +
            utf8Repeat("\xF0\x9F\x98\x80", 1100) + "|\"</R>",
        "<R>\"|" + utf8Repeat("\xC3\xA4", 2043) + "|\" \"|" + utf8Repeat("b", 4075) + "|\"</R>",
        "<" + longName + " " + longName + "=\"1\">\"|v|\"</" + longName + ">",
        "<R A=\"1\" B=\"2\" C=\"3\" D=\"4\" E=\"5\" F=\"6\" G=\"7\" H=\"8\" I=\"9\" J=\"10\" K=\"11\">"
        "<S " +
            utf8Repeat("=", 37) + "\"x\"/></R>",
        "<R>" + utf8Repeat("\n", 7) + "<A/>" + utf8Repeat("\n", 9) + "<B/>\n\n\n<C\n\n D=\"\n\"/>" +
            utf8Repeat("\n\xC3\xA4", 13) + "<E/></R>",
        // Runs of line breaks past the counter's 2016-byte steps.
        "<R>" + utf8Repeat("\n", 2032) + "<A/>" + utf8Repeat("\n x", 1500) + "<B/>" + utf8Repeat("\n", 4071) +
            "<C/></R>",
        "\"|v|\"<R/>",
        "",
        "<R",
        // The halves of a broken sequence on both sides of a cut or of a
        // value's bars stay two broken sequences.
        "<>\"|\xC3|\x96|\"",
        "<A X=\"\xC3<!--c-->\x96\"/>",
        "<A>\"|\xC3<!--c-->\x96|\"</A>",
        "<A X=\"\xC3<?xml ?>\x96\"/>",
        "<A>\"|\xE2|\x82|\xAC|\"</A>",
    };
    for (const std::string& utf8 : cases) {
        const std::wstring wide = platform::os::utf8ToWide(utf8);
        XMLNode fromUtf8;
        XMLNode fromWide;
        const bool read = loadConfigText(fromWide, wide);
        ASSERT_EQ(loadConfigUtf8Text(fromUtf8, utf8), read) << utf8;
        EXPECT_EQ(configFileDumpWithLines(fromUtf8), configFileDumpWithLines(fromWide)) << utf8;
    }
}

// Names, attribute values and free values of every length around the
// steps in which ASCII is widened, plain and with a two-byte character or
// a lone byte that is not ASCII (a broken sequence of one byte, the one
// byte the ASCII test must not miss) at every place, the last included,
// read as their decoded text reads.
TEST(ConfigUtf8, TextsOfEveryLengthReadLikeTheirDecodedText) {
    for (std::size_t length = 1; length <= 34; ++length) {
        for (std::size_t wideAt = 0; wideAt <= length; ++wideAt) {
            for (const char* odd : {"\xC3\xA4", "\xFF", "\x80"}) {
                std::string piece(length, 'a');
                for (std::size_t k = 0; k < length; ++k) piece[k] = static_cast<char>('a' + k % 26);
                if (wideAt < length) piece.replace(wideAt, 1, odd);
                const std::string utf8 =
                    "<R><" + piece + " N=\"" + piece + "\">\"|" + piece + "|\"</" + piece + "></R>";
                XMLNode fromUtf8;
                XMLNode fromWide;
                ASSERT_TRUE(loadConfigText(fromWide, platform::os::utf8ToWide(utf8)));
                ASSERT_TRUE(loadConfigUtf8Text(fromUtf8, utf8)) << utf8;
                ASSERT_EQ(fromUtf8.children.size(), 1u) << utf8;
                EXPECT_EQ(configFileDumpWithLines(fromUtf8), configFileDumpWithLines(fromWide)) << utf8;
                EXPECT_EQ(fromUtf8.children[0]->values[0]->value, platform::os::utf8ToWide(piece)) << utf8;
            }
        }
    }
}

// The same over random texts of marks, multi-byte characters and broken
// sequences.
TEST(ConfigUtf8, RandomTextsReadLikeTheirDecodedText) {
    const char* const pieces[] = {
        "<A>",
        "</A>",
        "<\xC3\xA4>",
        "</\xC3\xA4>",
        "<B X=\"1\">",
        "</B>",
        "<A Y=\"\xE2\x82\xAC b\"/>",
        "\"|",
        "|\"",
        "|",
        "\"",
        "<",
        ">",
        "=",
        " ",
        "\n",
        "a",
        "\xC3\xA4",
        "\xF0\x9F\x98\x80",
        "\xC3",
        "\xE2\x82",
        "\xF0\x9F",
        "\x80",
        "\xFF",
        "<!--",
        "-->",
        "<!",
        "<?xml",
        "?>",
        "\t",
        "/",
    };
    std::mt19937 random(16122026u);
    for (int round = 0; round < 3000; ++round) {
        std::string utf8 = "<R>\n";
        for (uint32_t i = random() % 40; i > 0; --i) utf8 += pieces[random() % std::size(pieces)];
        XMLNode fromUtf8;
        XMLNode fromWide;
        const bool read = loadConfigText(fromWide, platform::os::utf8ToWide(utf8));
        ASSERT_EQ(loadConfigUtf8Text(fromUtf8, utf8), read) << utf8;
        ASSERT_EQ(configFileDumpWithLines(fromUtf8), configFileDumpWithLines(fromWide)) << utf8;
    }
}

// A file's UTF-16 units are read where they lie, eight a step, each unit a
// character of the tree's text: every text reads as the wide text the file
// layer makes of the same bytes (the mark kept as its first character), at
// any address of the bytes.
void expectBytesReadLikeTheirWideText(const std::string& bytes, const std::string& what) {
    const std::wstring wide = decodeConfigBytes(bytes);
    XMLNode fromWide;
    const bool read = loadConfigText(fromWide, wide);
    XMLNode fromBytes;
    ASSERT_EQ(loadConfigBytes(fromBytes, bytes), read) << what;
    EXPECT_EQ(configFileDumpWithLines(fromBytes), configFileDumpWithLines(fromWide)) << what;
    // One byte on: the units no longer lie on their own boundary.
    const std::string shifted = " " + bytes;
    XMLNode fromShifted;
    ASSERT_EQ(loadConfigBytes(fromShifted, std::string_view(shifted).substr(1)), read) << what;
    EXPECT_EQ(configFileDumpWithLines(fromShifted), configFileDumpWithLines(fromWide)) << what;
}

TEST(ConfigUtf16, ReadsLikeItsWideText) {
    struct Case {
        const char* what;
        std::wstring text;
    };
    const Case cases[] = {
        {"a pair in a name, a value and a closer",
         L"<R><\xD83D\xDE00 \x20AC=\"\xD83D\xDE00\">\"|x|\"</\xD83D\xDE00></R>"},
        {"lone surrogates stay units", L"<R><A\xD800>\"|v\xDC00|\"</A\xD800><\xDFFF B=\"\xD800\"/></R>"},
        {"a closer that differs in its low surrogate", L"<R><\xD83D\xDE00>\"|v|\"</\xD83D\xDE01>\"|w|\"</R>"},
        {"units whose low byte is a mark", L"<R><\x013C\x023E A\x013D=\"\x0122\x017C\"/>\"|\x017C\x0122|\"</R>"},
        {"a mark inside the text", L"<R>\xFEFF<A/>\"|\xFEFF|\"</R>"},
        {"a declaration after the mark", L"<?xml version=\"1.0\"?>\n<R>\n<A/>\n</R>"},
        {"a declaration and comments further in", L"<R>\n<!-- a\n -->\n<A/><?xml\n?>\n<B/>\n</R>"},
        {"a comment split by a declaration", L"<R><!<?xml\n?>--\n--><A/></R>"},
        {"bars and quotes", L"<R>\"|a||b|||c\xE4|||\" \"|\x20AC||\"</R>"},
        {"a value before the root", L"\"|v|\"<R/>"},
        {"only a tag's start", L"<R"},
        {"nothing", L""},
        {"runs of line breaks past the counter's steps", L"<R>" + std::wstring(40000, L'\n') + L"<A/>" +
                                                             std::wstring(32767, L'\n') + L"<B/>" +
                                                             std::wstring(32775, L'\n') + L"<C/></R>"},
        {"long values", L"<R>\"|" + std::wstring(5000, L'a') + L"|\" \"|" + std::wstring(3000, L'\xD83D') + L"|\"</R>"},
    };
    for (const Case& c : cases) {
        expectBytesReadLikeTheirWideText(utf16File(c.text), c.what);
        // An odd last byte is dropped.
        expectBytesReadLikeTheirWideText(utf16File(c.text) + "<", c.what);
    }
    expectBytesReadLikeTheirWideText("\xFF\xFE", "the mark alone");
    expectBytesReadLikeTheirWideText("\xFF\xFE<", "the mark and half a unit");
    expectBytesReadLikeTheirWideText("<R X=\"\xE4\xFF\"/>", "8-bit text, a character a byte");
}

// Names, attribute values and free values of every length around the
// steps in which units are widened, plain and with a unit above ASCII or a
// surrogate at every place, read as their wide text reads; and random
// texts of marks and units.
TEST(ConfigUtf16, TextsOfEveryLengthAndRandomTextsReadLikeTheirWideText) {
    for (std::size_t length = 1; length <= 34; ++length) {
        for (std::size_t wideAt = 0; wideAt <= length; ++wideAt) {
            for (const wchar_t unit : {L'\x00E4', L'\xD83D'}) {
                std::wstring piece(length, L'a');
                for (std::size_t k = 0; k < length; ++k) piece[k] = static_cast<wchar_t>(L'a' + k % 26);
                if (wideAt < length) piece[wideAt] = unit;
                const std::wstring text =
                    L"<R><" + piece + L" N=\"" + piece + L"\">\"|" + piece + L"|\"</" + piece + L"></R>";
                XMLNode fromBytes;
                ASSERT_TRUE(loadConfigBytes(fromBytes, utf16File(text)));
                ASSERT_EQ(fromBytes.children.size(), 1u);
                EXPECT_EQ(fromBytes.children[0]->name, piece);
                EXPECT_EQ(fromBytes.children[0]->attributes[0]->value, piece);
                EXPECT_EQ(fromBytes.children[0]->values[0]->value, piece);
                expectBytesReadLikeTheirWideText(
                    utf16File(text),
                    std::to_string(length) + " " + std::to_string(wideAt) + " " + std::to_string(unit));
            }
        }
    }
    const wchar_t* const pieces[] = {
        L"<A>",
        L"</A>",
        L"<\xE4>",
        L"</\xE4>",
        L"<B X=\"1\">",
        L"</B>",
        L"<A Y=\"\x20AC b\"/>",
        L"\"|",
        L"|\"",
        L"|",
        L"\"",
        L"<",
        L">",
        L"=",
        L" ",
        L"\n",
        L"a",
        L"\xE4",
        L"\xD83D\xDE00",
        L"\xDC00",
        L"\xFEFF",
        L"<!--",
        L"-->",
        L"<!",
        L"<?xml",
        L"?>",
        L"\t",
        L"/",
    };
    std::mt19937 random(17122026u);
    for (int round = 0; round < 3000; ++round) {
        std::wstring text = L"<R>\n";
        for (uint32_t i = random() % 40; i > 0; --i) text += pieces[random() % std::size(pieces)];
        expectBytesReadLikeTheirWideText(utf16File(text), "round " + std::to_string(round));
    }
}

TEST_F(ConfigFileTest, UnknownKindsFail) {
    XMLNode node;
    EXPECT_FALSE(loadConfig(node, L"data\\disk.cfg", 3));
    EXPECT_FALSE(loadConfig(node, L"data\\disk.cfg", -1));
}

}  // namespace
}  // namespace Orvo
