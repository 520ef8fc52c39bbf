/*
 * Checks the packed archive that the data build produces, first by reading entries straight from
 * it, then by parsing a configuration through the default search order. The fixture takes the
 * archive's folder from an environment variable, so the build must have run before these tests.
 */
#include <gtest/gtest.h>

#include "engine/core/config_format.h"
#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "testing/file_test_helpers.h"
#include "platform/os/folders.h"

namespace Orvo {
namespace {

// The data build's output: data/ packed into run/brannik.gob, configuration
// text converted from UTF-8 to UTF-16LE with a byte-order mark.
class BuiltDataTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test goes on with an empty
    // archive path.
    void SetUp() override {
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
        archivePath = platform::os::fromNativePath(*run + "/brannik.gob");
    }

    test::FileSystemGuard fileSystem;
    std::wstring archivePath;
};

TEST_F(BuiltDataTest, SampleConfigurationIsPackedAsUtf16) {
    auto* archive = new GOBFile(L"BASEGOB", archivePath, 0);
    getFileSystem().addGOB(archive);
    ASSERT_TRUE(archive->isOpen()) << archivePath;
    // With the archive as the only source, a loose file of the same name on disk cannot satisfy
    // the test.
    GOBOrder archiveOnly(L"ARCHIVE");
    archiveOnly.setSources({archive});

    File sample(L"sample");
    ASSERT_TRUE(sample.open(L"data\\test\\sample.cfg", &archiveOnly));
    EXPECT_TRUE(sample.isUTF16());
    EXPECT_EQ(sample.readText(), std::wstring(L"\uFEFF<SAMPLE NAME=\"Gr\u00fc\u00dfe\" PRICE=\"5 \u20ac\">\n"
                                              L"\t\"|\u00c4rger|\"\n"
                                              L"\t<CHILD VALUE=\"1\"/>\n"
                                              L"</SAMPLE>\n"));

    // Files that are not configuration text keep their bytes.
    File raw(L"raw");
    // Slashes and letter case differ from the earlier path style on purpose: lookup must accept
    // both.
    ASSERT_TRUE(raw.open(L"DATA/Test/sample.txt", &archiveOnly));
    EXPECT_FALSE(raw.isUTF16());
    // The two characters are the bytes C3 A4, UTF-8 for one letter, each read as its own character
    // because nothing was converted.
    EXPECT_EQ(raw.readText(), L"raw \u00c3\u00a4\n");

    EXPECT_FALSE(archive->contains(L"data\\CMakeLists.txt"));
}

TEST_F(BuiltDataTest, SampleConfigurationLoadsThroughTheDefaultOrder) {
    getFileSystem().addGOB(new GOBFile(L"BASEGOB", archivePath, 0));
    // Built after the archive is registered, since loadConfig is given no order of its own.
    getFileSystem().buildDefaultOrder(0);
    XMLNode sample;
    ASSERT_TRUE(loadConfig(sample, L"data\\test\\sample.cfg", CONFIG_SOURCE_FILE));
    EXPECT_EQ(sample.name, L"SAMPLE");
    ASSERT_NE(sample.findAttribute(L"NAME"), nullptr);
    EXPECT_EQ(sample.findAttribute(L"NAME")->getValue(), L"Gr\u00fc\u00dfe");
    ASSERT_EQ(sample.getValueCount(), 1u);
    // The quotes and bars around the value are delimiters and do not reach the parsed text.
    EXPECT_EQ(sample.getValue(0)->getValue(), L"\u00c4rger");
    EXPECT_EQ(sample.countChildren(L"CHILD"), 1u);
}

}  // namespace
}  // namespace Orvo
