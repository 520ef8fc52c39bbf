/*
 * Checks the text a configuration tree is written as, the files a save leaves on disk and the
 * trees a save refuses. Small helpers build the trees, which then go through the stream writer, to
 * pin the exact layout, or through a save into a temporary folder, where the bytes are compared or
 * loaded back into a tree. The problem finder is checked beside the save: it must return a reason
 * exactly when the tree cannot be read back equal. The last tests make the file system fail and
 * expect the old contents to survive. Tests that change process-wide state, such as the working
 * folder or the file size limit, put it back themselves.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

#include "config_tree_util.h"
#include "engine/core/config_format.h"

using config_test::dumpTree;
using config_test::sameTree;
using config_test::TempFolder;
using Orvo::XMLAttribute;
using Orvo::XMLNode;
using Orvo::XMLProperty;

namespace {

// Gives the text without a byte order mark: the writer puts none into the stream, while a saved
// file starts with one. A failed write is reported with EXPECT, since ASSERT cannot be used in a
// function that returns a value.
std::wstring written(const XMLNode& node, uint32_t depth = 0) {
    std::ostringstream out;
    EXPECT_TRUE(Orvo::writeConfigUTF16(node, out, depth));
    const std::string bytes = out.str();
    return platform::os::utf16leToWide(bytes.data(), bytes.size());
}

// Attributes are added in the order of the list, which is also the order the layout tests expect
// them to be written in.
XMLNode withAttributes(const std::wstring& name,
                       std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes) {
    XMLNode node(name);
    for (const auto& [n, v] : attributes) node.addAttribute(n, v);
    return node;
}

XMLNode withValues(const std::wstring& name, std::initializer_list<const wchar_t*> values) {
    XMLNode node(name);
    for (const wchar_t* v : values) node.addValue(v);
    return node;
}

// ------------------------------------------------------------ layout

TEST(ConfigWriter, SmallNodeLayouts) {
    // A node with nothing in it gets an opening and a closing tag with one blank between them; the
    // short form ending in a slash is only for a node that has attributes and no values or
    // children.
    EXPECT_EQ(written(XMLNode(L"A")), L"<A> </A>");
    EXPECT_EQ(written(withAttributes(L"A", {{L"X", L"1"}})), L"<A X=\"1\"/>");
    EXPECT_EQ(written(withAttributes(L"A", {{L"X", L"1"}, {L"Y", L""}})), L"<A X=\"1\" Y=\"\"/>");
    EXPECT_EQ(written(withValues(L"A", {L"1", L"2"})), L"<A> \"|1|\" \"|2|\" </A>");
    XMLNode both = withAttributes(L"A", {{L"X", L"1"}});
    both.addValue(L"v");
    EXPECT_EQ(written(both), L"<A X=\"1\"> \"|v|\" </A>");
    // The depth is a count of leading tabs, so depth 2 gives two. No line break follows the node,
    // as the caller is the one that lays out what comes next.
    EXPECT_EQ(written(XMLNode(L"A"), 2), L"\t\t<A> </A>");
}

TEST(ConfigWriter, NestedLayoutBytesAreExact) {
    XMLNode root = withAttributes(L"R", {{L"N", L"x"}});
    root.addValue(L"v1");
    root.addValue(L"v2");
    root.addChild(std::make_unique<XMLNode>(withAttributes(L"C", {{L"X", L"1"}})));
    root.addChild(L"D");
    // A bar inside a value is doubled when written, so a|b appears as a||b between the marks that
    // open and close the value.
    root.addChild(std::make_unique<XMLNode>(withValues(L"E", {L"a|b"})));
    XMLNode& h = root.addChild(std::make_unique<XMLNode>(withValues(L"H", {L"h"})));
    h.addChild(L"I");
    XMLNode& f = root.addChild(L"F");
    f.addChild(L"G");

    const std::wstring expected =
        L"<R N=\"x\">\n"
        L"\"|v1|\" \"|v2|\"\n"
        L"\t<C X=\"1\"/>\n"
        L"\t<D> </D>\n"
        L"\t<E> \"|a||b|\" </E>\n"
        L"\t<H>\n"
        L"\t\"|h|\"\n"
        L"\t\t<I> </I>\n"
        L"\t</H>\n"
        L"\t<F>\n"
        L"\t\t<G> </G>\n"
        L"\t</F>\n"
        L"</R>";
    EXPECT_EQ(written(root), expected);

    TempFolder folder;
    ASSERT_TRUE(Orvo::saveConfig(root, folder.enginePath("layout.cfg"), true));
    const std::string bytes = config_test::readBytes(folder.path() / "layout.cfg");
    // The file is the same text behind a byte order mark, with no line break after the last tag.
    EXPECT_EQ(bytes, config_test::utf16File(expected));
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // Eight bytes are the two of the mark and three characters of two bytes each.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xFF\xFE<\0R\0 \0", 8));
}

TEST(ConfigWriter, UTF16FlagDoesNotChangeTheBytes) {
    TempFolder folder;
    const XMLNode node = withValues(L"A", {L"\u00E9\u20AC"});
    ASSERT_TRUE(Orvo::saveConfig(node, folder.enginePath("wide.cfg"), true));
    ASSERT_TRUE(Orvo::saveConfig(node, folder.enginePath("narrow.cfg"), false));
    EXPECT_EQ(config_test::readBytes(folder.path() / "narrow.cfg"), config_test::readBytes(folder.path() / "wide.cfg"));
    // Low bytes come first: U+20AC is stored as AC 20. The 32 bytes are the mark (2) and fifteen
    // characters of two bytes each, and the length must be changed along with the text.
    EXPECT_EQ(config_test::readBytes(folder.path() / "wide.cfg"),
              std::string("\xFF\xFE<\0A\0>\0 \0\"\0|\0\xE9\0\xAC\x20|\0\"\0 \0<\0/\0A\0>\0", 32));
}

// ------------------------------------------------------------ round trips

XMLNode saveAndLoad(const XMLNode& node, bool& saved) {
    // When the save is refused, the node returned is a default one that was never loaded, so
    // callers need to look at `saved` before they trust a comparison.
    TempFolder folder;
    XMLNode loaded;
    saved = Orvo::saveConfig(node, folder.enginePath("round.cfg"), true);
    if (saved) {
        EXPECT_TRUE(config_test::loadFile(loaded, folder.path() / "round.cfg"));
    }
    return loaded;
}

TEST(ConfigRoundTrip, AwkwardButCarriableTextReadsBackEqual) {
    // These come close to what ends a value or is refused, without being it. With bars doubled,
    // the value | is written as "||||", and the reader has to tell the doubled bar from the
    // closing bar and quote. The comment and declaration openers are each one character short, and
    // U+FEFF must stay text although it is also the byte order mark.
    const wchar_t* values[] = {
        L"",
        L" ",
        L"|",
        L"||",
        L"|||",
        L"a|",
        L"|a",
        L"a|b",
        L"a||b|",
        L"|a|b|",
        L"||a",
        L"a|||b",
        L"\"",
        L"\"|",
        L"\"\"|",
        L"a\"|",
        L"<A>",
        L"</A>",
        L"<A/>",
        L"\"|x||x\"",
        L"-->",
        L"?>",
        L"<!-",
        L"<?xm",
        L"line\nbreak",
        L"\ttab",
        L"=",
        L"\xFEFF",
        L"\u00FC\u20AC\u4E2D",
    };
    XMLNode root(L"ROOT");
    root.addAttribute(L"PLAIN", L"x");
    root.addAttribute(L"EMPTY", L"");
    // Quotes and > are left out here since an attribute value holding either is refused; the other
    // special characters are carried as they are.
    root.addAttribute(L"ODD", L"a|b <c = / ' \t\n\u20AC");
    // A blank inside an attribute name is carried, while one at either end is refused. The next
    // name shows that a leading tab and a trailing slash are fine in an attribute name, though a
    // node name may not end in a slash.
    root.addAttribute(L"NAME WITH BLANK", L"1");
    root.addAttribute(L"\tTAB/", L"2");
    root.addAttribute(L"", L"unnamed");
    for (const wchar_t* v : values) root.addValue(v);
    XMLNode& child = root.addChild(L"CHILD\tWITH\"ODD<NAME=");
    for (const wchar_t* v : values) child.addValue(v);
    child.addChild(L"EMPTY");
    child.addChild(std::make_unique<XMLNode>(withAttributes(L"SELF", {{L"ONLY", L"attributes"}})));
    root.addChild(L"ROOT");  // same name as an ancestor

    bool saved = false;
    const XMLNode loaded = saveAndLoad(root, saved);
    ASSERT_TRUE(saved) << Orvo::findConfigSaveProblem(root);
    EXPECT_TRUE(sameTree(loaded, root)) << dumpTree(loaded) << "\n" << dumpTree(root);
}

TEST(ConfigRoundTrip, EmptyNodesReadBackEmpty) {
    XMLNode root(L"R");
    root.addChild(L"E");
    bool saved = false;
    const XMLNode loaded = saveAndLoad(root, saved);
    ASSERT_TRUE(saved);
    ASSERT_NE(loaded.getChild(L"E"), nullptr);
    // The blank written between the two tags of an empty node must not come back as a value.
    EXPECT_TRUE(loaded.getChild(L"E")->isEmpty());

    const XMLNode alone = saveAndLoad(XMLNode(L"A"), saved);
    EXPECT_EQ(dumpTree(alone), L"A{}");
}

TEST(ConfigRoundTrip, UnnamedRootReadsBack) {
    // Only the root may go without a name; an unnamed child is among the refused cases below. The
    // loop variable is a copy, since the elements of an initializer list are const and each root
    // still gets a child.
    for (XMLNode root : {XMLNode(), withAttributes(L"", {{L"X", L"1"}}), withValues(L"", {L"v"})}) {
        root.addChild(L"C");
        bool saved = false;
        const XMLNode loaded = saveAndLoad(root, saved);
        ASSERT_TRUE(saved);
        EXPECT_TRUE(sameTree(loaded, root)) << dumpTree(loaded);
    }
}

// Pieces that random text is built from: plain letters plus everything the
// format treats specially.
const wchar_t* const kSavedTextFragments[] = {
    L"a", L"Z", L"7", L" ",   L"\t",   L"\n",  L"|",     L"||", L"\"",     L"<",      L">",      L"/", L"=",
    L"!", L"-", L"?", L"xml", L"<!--", L"-->", L"<?xml", L"?>", L"\u00E9", L"\u20AC", L"\xFEFF", L"'", L"\\",
};

// All choices are drawn from one generator in a fixed order, so the seed decides every tree. One
// more draw anywhere, or a changed list of fragments, changes all trees after it. The generator
// must stay the only data member for the brace initialization in the test to work.
struct RandomText {
    std::mt19937 random;
    // Gives 0 to n - 1; n must not be zero, as it is the divisor.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(random() % n); }
    std::wstring text(uint32_t maxPieces) {
        std::wstring out;
        // Zero to maxPieces pieces, so the text may be empty. Pieces may join into a sequence that
        // none of them holds, such as a bar followed by a quote, which is why taming works on the
        // finished text.
        const uint32_t count = below(maxPieces + 1);
        for (uint32_t i = 0; i < count; ++i) out += kSavedTextFragments[below(std::size(kSavedTextFragments))];
        return out;
    }
    std::wstring name() {
        static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
        std::wstring out(1 + below(6), L'A');
        // The size of the array counts the terminating null, which the subtraction keeps out of
        // names. The 37 letters left are all ones a node or attribute name can carry.
        for (wchar_t& c : out) c = letters[below(std::size(letters) - 1)];
        return out;
    }
    // Hostile trees take random text everywhere; tame ones have the few
    // sequences the format cannot carry taken out again.
    XMLNode tree(uint32_t depth, bool hostile) {
        XMLNode node(hostile && below(4) == 0 ? text(4) : name());
        for (uint32_t i = below(4); i > 0; --i) {
            std::wstring value = text(5);
            // The characters are erased before the openers are broken up, because erasing can
            // create an opener: <!"-- turns into <!-- once its quote is gone.
            if (!hostile) value = tame(erase(erase(value, L"\""), L">"));
            node.addAttribute(hostile && below(3) == 0 ? text(3) : name(), value);
        }
        for (uint32_t i = below(4); i > 0; --i) {
            std::wstring value = text(8);
            // A bar followed by a quote is what closes a value, so an x is put between them: a|"
            // becomes a|x". Quotes and bars elsewhere stay in.
            if (!hostile) value = tame(replace(value, L"|\"", L"|x\""));
            node.addValue(value);
        }
        if (depth > 0) {
            // Depth falls by one at each level and ends the recursion at zero. With at most three
            // children each, a tree started at depth 3 has at most 1 + 3 + 9 + 27 = 40 nodes.
            for (uint32_t i = below(4); i > 0; --i) node.addChild(std::make_unique<XMLNode>(tree(depth - 1, hostile)));
        }
        return node;
    }
    static std::wstring replace(std::wstring text, const std::wstring& what, const std::wstring& with) {
        // Each search starts again at the beginning, so a match formed by joining the text around
        // an earlier replacement is found too. It ends only if `what` is not empty and `with` does
        // not bring `what` back.
        for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what)) {
            text.replace(at, what.size(), with);
        }
        return text;
    }
    static std::wstring erase(const std::wstring& text, const std::wstring& what) { return replace(text, what, L""); }
    static std::wstring tame(const std::wstring& text) {
        return replace(replace(text, L"<!--", L"<!x--"), L"<?xml", L"<?x xml");
    }
};

// Whatever the tree holds, a save that succeeds must read back equal, and a
// refused save must name its reason.
TEST(ConfigRoundTrip, GeneratedTreesEitherReadBackEqualOrAreRefused) {
    RandomText gen{std::mt19937(20240611u)};
    TempFolder folder;
    const std::wstring path = folder.enginePath("random.cfg");
    int hostileSaved = 0;
    int hostileRefused = 0;
    for (int round = 0; round < 400; ++round) {
        const bool hostile = round % 2 == 1;
        const XMLNode tree = gen.tree(3, hostile);
        const std::wstring problem = Orvo::findConfigSaveProblem(tree);
        const bool saved = Orvo::saveConfig(tree, path, true);
        // The finder and the save must agree in both directions: no refusal without a reason and
        // no reason given for a tree that was saved.
        EXPECT_EQ(saved, problem.empty()) << problem;
        if (!hostile) {
            EXPECT_TRUE(saved) << "round " << round << ": " << problem;
        }
        if (!saved) {
            // Skips the loading as well: the path is shared by all rounds, and after a refusal it
            // still holds the tree of an earlier round.
            ++hostileRefused;
            continue;
        }
        if (hostile) ++hostileSaved;
        XMLNode loaded;
        ASSERT_TRUE(config_test::loadFile(loaded, folder.path() / "random.cfg"));
        ASSERT_TRUE(sameTree(loaded, tree)) << "round " << round << "\n" << dumpTree(tree) << "\n" << dumpTree(loaded);
    }
    // Both outcomes must really have been exercised by the hostile trees.
    EXPECT_GT(hostileSaved, 10);
    // Out of 200 hostile rounds. Both bounds depend on the seed and on how often the fragments
    // form something refused, so a change to the generator may call for new ones.
    EXPECT_GT(hostileRefused, 100);
}

// ------------------------------------------------------------ refusals

TEST(ConfigSaveRefusal, TextTheReaderCannotCarryIsRefusedAndTheOldFileKept) {
    struct Case {
        const char* what;
        XMLNode tree;
    };
    auto childNamed = [](const std::wstring& name) {
        XMLNode root(L"R");
        root.addChild(name);
        return root;
    };
    // Most cases differ from a tree that is carried by a single detail, such as a node name with a
    // blank where a tab would pass. The last one needs two UTF-16 units for one character.
    const Case cases[] = {
        {"value with bar-quote", withValues(L"R", {L"a|\"b"})},
        {"value ending in a bar before a quote", withValues(L"R", {L"x||\""})},
        {"value with comment", withValues(L"R", {L"a<!--b"})},
        {"value with declaration", withValues(L"R", {L"<?xml"})},
        {"attribute value with quote", withAttributes(L"R", {{L"X", L"a\"b"}})},
        {"attribute value with >", withAttributes(L"R", {{L"X", L"a>b"}})},
        {"attribute value with comment", withAttributes(L"R", {{L"X", L"<!--"}})},
        {"attribute name with =", withAttributes(L"R", {{L"X=Y", L"1"}})},
        {"attribute name with >", withAttributes(L"R", {{L"X>", L"1"}})},
        {"attribute name with leading blank", withAttributes(L"R", {{L" X", L"1"}})},
        {"attribute name with trailing blank", withAttributes(L"R", {{L"X ", L"1"}})},
        {"node name with blank", XMLNode(L"A B")},
        {"node name with >", XMLNode(L"A>")},
        {"node name with leading slash", XMLNode(L"/A")},
        {"node name with trailing slash", XMLNode(L"A/")},
        {"node name with slash and tab", XMLNode(L"A/\t")},
        {"node name opening a comment", XMLNode(L"!--A")},
        {"node name opening a declaration", XMLNode(L"?xml")},
        {"unnamed child", childNamed(L"")},
        {"deep bad child", childNamed(L"A B")},
        {"character beyond 16 bits", withValues(L"R", {L"\U0001F600"})},
    };
    TempFolder folder;
    const std::string old = config_test::utf16File(L"<OLD> </OLD>");
    for (const auto& c : cases) {
        // Written anew for each case, so that one case damaging the file does not make the
        // following ones fail too.
        config_test::writeBytes(folder.path() / "keep.cfg", old);
        EXPECT_FALSE(Orvo::findConfigSaveProblem(c.tree).empty()) << c.what;
        EXPECT_FALSE(Orvo::saveConfig(c.tree, folder.enginePath("keep.cfg"), true)) << c.what;
        EXPECT_EQ(config_test::readBytes(folder.path() / "keep.cfg"), old) << c.what;
    }
    // The folder should hold keep.cfg and nothing else after all the refusals; the empty braces
    // stand for the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary left";
}

TEST(ConfigSaveRefusal, ProblemNamesThePlace) {
    XMLNode root(L"R");
    XMLNode& child = root.addChild(L"C");
    child.addAttribute(L"X", L"a\"b");
    const std::wstring problem = Orvo::findConfigSaveProblem(root);
    // Only the path of tags from the root and the quoted attribute name are pinned, which leaves
    // the rest of the wording free to change.
    EXPECT_NE(problem.find(L"<R> <C>"), std::wstring::npos) << problem;
    EXPECT_NE(problem.find(L"\"X\""), std::wstring::npos) << problem;
}

// ------------------------------------------------------------ writing

TEST(ConfigSave, ReplacesAnExistingFile) {
    TempFolder folder;
    // Longer than the new contents, which take 18 bytes, so anything left of the old file behind
    // them would show.
    config_test::writeBytes(folder.path() / "c.cfg", std::string(1000, 'x'));
    ASSERT_TRUE(Orvo::saveConfig(XMLNode(L"A"), folder.enginePath("c.cfg"), true));
    EXPECT_EQ(config_test::readBytes(folder.path() / "c.cfg"), config_test::utf16File(L"<A> </A>"));
}

TEST(ConfigSave, RelativePathsStartAtTheWorkingFolder) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "sub");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const bool saved = Orvo::saveConfig(XMLNode(L"A"), L"sub\\rel.cfg", true);
    // Put back before the assertion, which would leave the test at once on failure and keep every
    // later test in this folder.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(saved);
    EXPECT_EQ(config_test::readBytes(folder.path() / "sub" / "rel.cfg"), config_test::utf16File(L"<A> </A>"));
}

TEST(ConfigSave, FailsWhenTheTargetCannotBeWritten) {
    TempFolder folder;
    config_test::writeBytes(folder.path() / "file", "not a folder");
    std::filesystem::create_directories(folder.path() / "dir.cfg" / "inside");
    const XMLNode node(L"A");
    // Three different obstacles: a parent folder that does not exist, a parent that is a plain
    // file, and a target that is itself a folder. The folder inside the last one shows afterwards
    // that nothing was cleared away to make room.
    EXPECT_FALSE(Orvo::saveConfig(node, folder.enginePath("missing\\c.cfg"), true));
    EXPECT_FALSE(Orvo::saveConfig(node, folder.enginePath("file\\c.cfg"), true));
    EXPECT_FALSE(Orvo::saveConfig(node, folder.enginePath("dir.cfg"), true));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "dir.cfg" / "inside"));
    EXPECT_EQ(config_test::readBytes(folder.path() / "file"), "not a folder");
}

// Makes every write past `bytes` bytes of a file fail (EFBIG) while it
// lives; this stops root as well as anyone else, so the failing write is
// tested in every environment.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Must come before the limit is set: by default this signal ends the process, and only
        // when it is ignored does the write return an error instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // Comes after the limit is lifted, so that no write can meet the limit while the signal
        // would still end the process.
        std::signal(SIGXFSZ, previousHandler_);
    }
    // Lets a test stop if the limit could not be set, where the save would otherwise run with
    // writes that work.
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

TEST(ConfigSave, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    TempFolder folder;
    const std::string old = config_test::utf16File(L"<OLD> </OLD>");
    config_test::writeBytes(folder.path() / "c.cfg", old);
    XMLNode big(L"NEW");
    for (int i = 0; i < 200; ++i) big.addValue(L"a value long enough to pass the limit");
    // The limits cut the file at different points: before the first byte, inside the two-byte
    // order mark, early in the text and further on. The values alone take 200 * 37 * 2 = 14,800
    // bytes, well past the largest limit.
    for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{100}, rlim_t{4096}}) {
        bool saved = true;
        {
            // The limit holds for the whole process, including any file the test program writes
            // its own output to, so the block covers little more than the save and the results are
            // checked after it.
            FileSizeLimit failingWrites(limit);
            ASSERT_TRUE(failingWrites.active());
            saved = Orvo::saveConfig(big, folder.enginePath("c.cfg"), true);
        }
        EXPECT_FALSE(saved) << limit;
        EXPECT_EQ(config_test::readBytes(folder.path() / "c.cfg"), old) << limit;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "temporary left";
    }
    // The same save succeeds once writes work again.
    ASSERT_TRUE(Orvo::saveConfig(big, folder.enginePath("c.cfg"), true));
    XMLNode loaded;
    ASSERT_TRUE(config_test::loadFile(loaded, folder.path() / "c.cfg"));
    EXPECT_TRUE(sameTree(loaded, big));
}

TEST(ConfigSave, UnwritableFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    TempFolder folder;
    const std::string old = config_test::utf16File(L"<OLD> </OLD>");
    config_test::writeBytes(folder.path() / "c.cfg", old);
    // Without write permission no entry can be added to or replaced in the folder, though c.cfg
    // itself could still be opened for writing. The save is expected to fail all the same and not
    // fall back to overwriting the file in place.
    std::filesystem::permissions(folder.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // EXPECT and not ASSERT, so that a failure still reaches the next line and the folder gets its
    // permissions back.
    EXPECT_FALSE(Orvo::saveConfig(XMLNode(L"NEW"), folder.enginePath("c.cfg"), true));
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(config_test::readBytes(folder.path() / "c.cfg"), old);
}

}  // namespace
