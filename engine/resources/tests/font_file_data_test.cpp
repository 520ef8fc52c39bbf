/*
 * Loads the game's font description from the data archive and checks the styles, font resources
 * and fonts it produces, then checks that glyphs drawn from archive-backed fonts equal those drawn
 * from the same file held in memory. Both tests start from a mounted archive and empty font state,
 * and both go through loadConfig and loadFonts. The second test also tears that state down
 * halfway, so it takes what it needs from the archive beforehand.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/config_format.h"
#include "engine/core/file.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "testing/file_test_helpers.h"
#include "engine/core/xml_node.h"
#include "engine/resources/fonts/font.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/fonts/font_resource.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/text/font_face.h"
#include "platform/gfx/text/font_registry.h"
#include "platform/os/folders.h"

namespace Orvo {
namespace {

// "data\font.fnt" as the game loads it from the built archive.
class FontFileDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
        getFileSystem().addGOB(new GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        getFileSystem().buildDefaultOrder(0);
    }
    void TearDown() override { reset(); }
    // Clears the font manager, then the D3D interface, then the font registry. The file system is
    // not touched, so a test that wants the archive gone as well has to call resetFileSystem
    // itself.
    static void reset() {
        D3DXFontInterface::resetForTests();
        D3DInterface::resetForTests();
        platform::gfx::FontRegistry::resetForTests();
    }

    test::FileSystemGuard fileSystem;
};

TEST_F(FontFileDataTest, LoadsStylesResourcesAndFonts) {
    XMLNode root;
    ASSERT_TRUE(loadConfig(root, L"data\\font.fnt", CONFIG_SOURCE_FILE));
    D3DXFontInterface& fonts = *D3DXFontInterface::getInstance();
    fonts.loadFonts(root);

    for (const wchar_t* name : {L"Default", L"Shadow", L"Outline", L"Mark", L"Disabled", L"Dark"})
        EXPECT_NE(fonts.getFontStyle(name), nullptr) << testing::PrintToString(std::wstring(name));
    const FontStyle* outline = fonts.getFontStyle(L"Outline");
    // Fatal, because the pointer is dereferenced right after.
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->drawBackground);
    EXPECT_FLOAT_EQ(outline->background[3], 1.0f);

    // Every packed face is installed before the fonts use it.
    ASSERT_EQ(fonts.getFontResources().size(), 6u);
    // A nonzero handle means that the resource was registered, and one face per resource agrees
    // with the six memory fonts counted below.
    for (FontResourceHandle* resource : fonts.getFontResources()) {
        EXPECT_NE(resource->getHandle(), 0u) << testing::PrintToString(resource->getName());
        EXPECT_EQ(resource->getFaceCount(), 1u);
    }
    EXPECT_EQ(platform::gfx::FontRegistry::instance().memoryFontCount(), 6u);
    platform::gfx::ResolvedFace face;
    ASSERT_TRUE(platform::gfx::FontRegistry::instance().resolve(L"Liberation Sans", 700, false, face));
    EXPECT_EQ(face.source, platform::gfx::FontSource::Memory);

    struct Expected {
        const wchar_t* font;
        const wchar_t* resource;
        int32_t height;
        int32_t weight;
    };
    // The resource name tells the variants apart where the weight cannot: Default and
    // DefaultItalic both have height 15 and weight 400 but use different files.
    const Expected expected[] = {
        {L"Default", L"Liberation Sans", 15, 400},
        {L"DefaultBold", L"Liberation Sans Bold", 15, 700},
        {L"DefaultItalic", L"Liberation Sans Italic", 15, 400},
        {L"Small", L"Liberation Sans", 12, 400},
        {L"Big", L"Liberation Sans Bold", 24, 700},
        {L"Title", L"Liberation Sans Bold", 36, 700},
        {L"Console", L"DejaVu Sans", 14, 400},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(e.font)));
        Font* font = fonts.getFont(e.font);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->getFontResource(), nullptr);
        EXPECT_EQ(font->getFontResource()->getName(), e.resource);
        EXPECT_EQ(font->getRawHeight(), e.height);
        EXPECT_EQ(font->getWeight(), e.weight);
    }
    EXPECT_FALSE(fonts.getFont(L"Console")->scalesWithScreen());
}

// The packed fonts are read from the archive as their glyphs are needed;
// what they draw is what the same file read whole draws, even when the
// fonts, the registry and the file system that found the file are all
// reset between making the face and its first glyph.
TEST_F(FontFileDataTest, PackedFontsReadOnDemandDrawAsTheWholeFile) {
    // Read up front, because the file system is reset before the whole-file face is made. Being
    // declared first, the buffer also outlives both faces.
    std::vector<uint8_t> bytes;
    {
        File file(L"font");
        ASSERT_TRUE(file.open(L"data\\fonts\\liberationsans-bold.ttf", nullptr));
        ASSERT_TRUE(file.readAll(bytes));
    }
    XMLNode root;
    ASSERT_TRUE(loadConfig(root, L"data\\font.fnt", CONFIG_SOURCE_FILE));
    D3DXFontInterface::getInstance()->loadFonts(root);
    platform::gfx::ResolvedFace resolved;
    ASSERT_TRUE(platform::gfx::FontRegistry::instance().resolve(L"Liberation Sans", 700, false, resolved));
    // Confirms that this face is backed by a file, without which the comparison below would not
    // exercise reading on demand.
    EXPECT_TRUE(resolved.file);

    platform::gfx::FontDesc desc;
    desc.faceName = L"Liberation Sans";
    desc.height = 22;
    desc.weight = 700;
    // Two ASCII letters, one with a descender, then U+00E4 and U+20AC, so the comparison also
    // covers characters beyond ASCII.
    const std::wstring text = L"Ag\u00e4\u20ac";
    // Appends one coverage image and one advance per character, then the cell height as a last
    // entry. The four characters thus give four images and five numbers, and one vector comparison
    // covers the metrics too. A failed ASSERT leaves only the lambda, not the test.
    auto draw = [&](platform::gfx::FontFace& face, std::vector<std::vector<uint8_t>>& images,
                    std::vector<float>& advances) {
        for (wchar_t c : text) {
            platform::gfx::GlyphBitmap glyph;
            ASSERT_TRUE(face.rasterize(uint32_t(c), glyph));
            images.push_back(glyph.coverage);
            advances.push_back(glyph.advance);
        }
        advances.push_back(float(face.cellHeight()));
    };
    std::unique_ptr<platform::gfx::FontFace> onDemandFace;
    ASSERT_EQ(platform::gfx::FontFace::create(desc, onDemandFace), platform::gfx::RESULT_OK);
    // The face exists but none of its glyphs has been rasterized yet, so the face must keep its
    // own access to the font data from here on.
    reset();
    resetFileSystem();
    std::vector<std::vector<uint8_t>> onDemand, whole;
    std::vector<float> onDemandAdvances, wholeAdvances;
    draw(*onDemandFace, onDemand, onDemandAdvances);
    onDemandFace.reset();

    uint32_t faces = 0;
    // The reset emptied the registry, so this buffer is now the only registered memory font, and
    // the same desc must resolve to it.
    ASSERT_NE(platform::gfx::FontRegistry::instance().addMemoryFont(bytes.data(), bytes.size(), faces), 0u);
    std::unique_ptr<platform::gfx::FontFace> wholeFace;
    ASSERT_EQ(platform::gfx::FontFace::create(desc, wholeFace), platform::gfx::RESULT_OK);
    draw(*wholeFace, whole, wholeAdvances);
    // Exact equality, even for the floats, is intended: the same font data and the same
    // description should give identical results.
    EXPECT_EQ(onDemand, whole);
    EXPECT_EQ(onDemandAdvances, wholeAdvances);
}

}  // namespace
}  // namespace Orvo
