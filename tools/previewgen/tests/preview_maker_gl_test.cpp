// Variant previews drawn on a real device from the shipped styles: each
// variant of a catalogue is dealt and drawn at its preview path, the
// catalogue's appearance overrides show, and variants without a usable
// path or rules file are listed instead of written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect_manager.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/style/style_manager.h"
#include "platform/gfx/image.h"
#include "testing/file_test_helpers.h"
#include "testing/gl_engine_device.h"
#include "tools/previewgen/preview_maker.h"

namespace {

namespace gfx = platform::gfx;

// Seven dealt columns and a stock on the left (card units from the top left).
const char* const PREVIEW_GL_RULES = R"(<V>
<STAPEL NAME="STOCK" STAPELTYP="VORRAT" POSITION_REL="1 1" INIT_KARTEN_VERDECKT="24"><ANORDNUNG/></STAPEL>
<STAPEL NAME="T1" STAPELTYP="TABLEAU" POSITION_REL="2.5 2.4" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG DELTA_VISIBLE="0 0.25"/></STAPEL>
<STAPEL NAME="T2" STAPELTYP="TABLEAU" POSITION_REL="4 2.4" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG DELTA_VISIBLE="0 0.25"/></STAPEL>
<STAPEL NAME="T3" STAPELTYP="TABLEAU" POSITION_REL="5.5 2.4" INIT_KARTEN_SICHTBAR="4"><ANORDNUNG DELTA_VISIBLE="0 0.25"/></STAPEL>
</V>)";

// Pixels are kept row by row from the top, each as 0xAARRGGBB. The accessor does no bounds check,
// so a caller has to know the picture has a size first: in a 256 x 192 picture, (246, 182) is
// index 182 * 256 + 246 = 46838.
struct PreviewGlPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb;
    uint32_t at(uint32_t x, uint32_t y) const { return argb[size_t(y) * width + x]; }
};

// Reads the whole file into memory and decodes it from there. Failures are recorded as non-fatal
// ones, because a function that returns a value cannot use ASSERT; the picture then comes back
// with width 0, and the width assertions in the test stop it before any pixel is read.
PreviewGlPicture previewGlRead(const std::filesystem::path& path) {
    PreviewGlPicture picture;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gfx::Image image;
    EXPECT_EQ(gfx::decodeImage(bytes.data(), bytes.size(), image), 0) << path;
    // The channel shifts used by the checks only fit the 32-bit layout with alpha on top, so
    // another format is refused here instead of giving misleading colours.
    if (image.levels.empty() || image.info.format != gfx::FMT_A8R8G8B8) {
        ADD_FAILURE() << path << " is no 32-bit picture";
        return picture;
    }
    picture.width = image.info.width;
    picture.height = image.info.height;
    picture.argb.resize(size_t(picture.width) * picture.height);
    // The smaller of both sizes bounds the copy, so it neither reads past level 0 nor writes past
    // argb. Pixels that a short level does not cover stay 0.
    std::memcpy(picture.argb.data(), image.levels[0].data(),
                std::min(image.levels[0].size(), picture.argb.size() * sizeof(uint32_t)));
    return picture;
}

// The shift picks the channel: 24 alpha, 16 red, 8 green, 0 blue. For 0xFF804020 a shift of 16
// gives 0x80 = 128. The result is a signed int, so that margins can be added in comparisons.
int previewGlChannel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Gives each test a device, the sprite batch with its shipped effect, the loaded styles and a
// temporary folder holding one rules file. The managers it fills are shared by the whole process,
// so TearDown has to empty them again.
class PreviewMakerGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        // A fatal assertion in a called function leaves only that function, so SetUp has to ask
        // after each such call and stop by itself.
        if (HasFatalFailure()) return;
        useShippedSpriteEffect(batcher);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Solitaire::StyleManager::getInstance().loadStylesFile());
        // Only this rules file exists. The test names a second one, fehlt.var, which is never
        // written, to get a variant that cannot be dealt.
        folder.write("rules/klondike.var", PREVIEW_GL_RULES);
    }
    void TearDown() override {
        // The game and effect singletons are emptied before the base class takes its part down,
        // and the file system is reset last. State left in them would carry over into the next
        // test of the same process.
        Solitaire::Kartenmanager::getInstance()->reset();
        Solitaire::SolitaireManager::resetForTests();
        Solitaire::StyleManager::getInstance().clear();
        Orvo::EffectManager::resetForTests();
        EngineDeviceTest::TearDown();
        Orvo::resetFileSystem();
    }

    // Builds one catalogue element. The rules name is resolved inside the temporary folder, while
    // the preview path goes in exactly as given. Nothing is escaped, so the arguments must be
    // valid attribute text; extra is a run of complete attributes, such as
    // OVERRIDE_BACKGROUND="HOLZ".
    std::wstring variant(const std::wstring& name, const std::wstring& rules, const std::wstring& preview,
                         const std::wstring& extra = {}) const {
        return L"<VARIANTE NAME=\"" + name + L"\" FILE=\"" + folder.engine("rules/" + Orvo::toNarrow(rules)) +
               L"\" PREVIEW_FILE=\"" + preview + L"\" " + extra + L"/>";
    }

    // Set during SetUp through useShippedSpriteEffect; the tests dereference it without a check,
    // relying on SetUp having succeeded.
    Orvo::Sprite* batcher = nullptr;
    Orvo::test::TempFolder folder;
};

TEST_F(PreviewMakerGlTest, EachVariantIsDealtAndDrawnAtItsPreviewPath) {
    Orvo::XMLNode catalogue;
    // One variant per case: Eins has capitals in its path, which must come out in lower case; Holz
    // overrides the background; Weg points above the output folder; Fehlt names a rules file that
    // does not exist.
    ASSERT_TRUE(Orvo::loadConfigText(
        catalogue,
        L"<LEVEL><KATEGORIE NAME=\"Frei\"><GAME NAME=\"Klondike\">" +
            variant(L"Eins", L"klondike.var", L"data\\Level\\Previews\\Eins.png") +
            variant(L"Holz", L"klondike.var", L"data\\level\\previews\\holz.png", L"OVERRIDE_BACKGROUND=\"HOLZ\"") +
            variant(L"Weg", L"klondike.var", L"..\\weg.png") +
            variant(L"Fehlt", L"fehlt.var", L"data\\level\\previews\\fehlt.png") + L"</GAME></KATEGORIE></LEVEL>"));
    const std::filesystem::path out = folder.path() / "out";
    previewgen::PreviewSettings settings;
    const previewgen::PreviewResult result =
        previewgen::makeVariantPreviews(catalogue, *batcher, *device, out, settings);

    const std::filesystem::path eins = out / "data/level/previews/eins.png";
    const std::filesystem::path holz = out / "data/level/previews/holz.png";
    // The comparison depends on order: variants in catalogue order, then the catalogue-wide
    // picture last. The problems below are checked in catalogue order as well.
    EXPECT_EQ(result.written, (std::vector<std::filesystem::path>{eins, holz, out / "preview.png"}));
    ASSERT_EQ(result.problems.size(), 2u);
    EXPECT_NE(result.problems[0].find("Weg"), std::string::npos) << result.problems[0];
    EXPECT_NE(result.problems[1].find("Fehlt"), std::string::npos) << result.problems[1];
    // The output folder is "out" inside the temporary folder, so "..\weg.png" would have landed
    // exactly here if it had been followed.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "weg.png"));
    EXPECT_FALSE(std::filesystem::exists(out / "data/level/previews/fehlt.png"));

    const PreviewGlPicture felt = previewGlRead(eins);
    const PreviewGlPicture wood = previewGlRead(holz);
    ASSERT_EQ(felt.width, settings.width);
    ASSERT_EQ(felt.height, settings.height);
    ASSERT_EQ(wood.width, settings.width);
    // The bottom right is bare table: the player's green felt, and the
    // override's wood (red above blue) for the second variant.
    const uint32_t feltCorner = felt.at(felt.width - 10, felt.height - 10);
    const uint32_t woodCorner = wood.at(wood.width - 10, wood.height - 10);
    EXPECT_GT(previewGlChannel(feltCorner, 8), previewGlChannel(feltCorner, 16)) << std::hex << feltCorner;
    // The margin of 30 keeps a neutral grey, or a slight tint, from passing as wood.
    EXPECT_GT(previewGlChannel(woodCorner, 16), previewGlChannel(woodCorner, 0) + 30) << std::hex << woodCorner;
    // The dealt columns show card faces: near-white paper where the
    // columns lie (x 2..6 cards of a 1024-wide table, y 2..4 cards).
    uint32_t paper = 0;
    // At 256 x 192 this scans x 32 to 127 and y 48 to 143, which is 9216 pixels. More than 200 of
    // them must be near white in all three channels, so the green felt alone cannot satisfy the
    // check.
    for (uint32_t y = felt.height / 4; y < felt.height * 3 / 4; ++y)
        for (uint32_t x = felt.width / 8; x < felt.width / 2; ++x) {
            const uint32_t p = felt.at(x, y);
            if (previewGlChannel(p, 0) > 220 && previewGlChannel(p, 8) > 220 && previewGlChannel(p, 16) > 220) ++paper;
        }
    EXPECT_GT(paper, 200u);
    // Previews are opaque.
    for (uint32_t p : felt.argb) ASSERT_EQ(p >> 24, 0xFFu);
}

TEST_F(PreviewMakerGlTest, AnEmptyCatalogueWritesNothing) {
    Orvo::XMLNode catalogue;
    ASSERT_TRUE(Orvo::loadConfigText(catalogue, L"<LEVEL/>"));
    const previewgen::PreviewResult result =
        previewgen::makeVariantPreviews(catalogue, *batcher, *device, folder.path() / "out");
    EXPECT_TRUE(result.written.empty());
    EXPECT_TRUE(result.problems.empty());
    // Not even the folder may appear, which also rules out a lone preview.png.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

}  // namespace
