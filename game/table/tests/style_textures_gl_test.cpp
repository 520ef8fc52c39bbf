// Card-set and background pictures loaded on a real device: slots filled
// from the files' texture definitions, their ratios, and which card set
// keeps its textures resident (and when: the card set of the styles read at
// start is built at its first draw).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/runtime/texture_params.h"
#include "game/table/style/background.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style_manager.h"
#include "platform/gfx/image.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "testing/file_test_helpers.h"
#include "testing/gl_engine_device.h"

namespace {

using Solitaire::Kartenset;

class StyleTexturesTest : public resourcetest::EngineDeviceTest {
protected:
    // A width x height PNG, opaque white, as an engine path.
    std::wstring writePng(const std::string& name, uint32_t width, uint32_t height) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(
            platform::gfx::encodePng(width, height, std::vector<uint32_t>(size_t(width) * height, 0xFFFFFFFFu), bytes));
        return platform::os::fromNativePath(folder.write(name, std::string(bytes.begin(), bytes.end())).string());
    }
    std::wstring texture(const std::wstring& name, const std::wstring& file) {
        return L"<TEXTUR2D NAME=\"" + name + L"\"><FILE FILENAME=\"" + file + L"\"/></TEXTUR2D>";
    }
    Orvo::Ref<Kartenset> readSet(const std::wstring& text) {
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, text));
        return Orvo::Ref<Kartenset>::adopt(new Kartenset(node));
    }

    Orvo::test::TempFolder folder;
};

TEST_F(StyleTexturesTest, CardSetSlotsComeFromItsTextureDefinitions) {
    const std::wstring tall = writePng("tall.png", 2, 4);
    const std::wstring wide = writePng("wide.png", 4, 2);
    auto set = readSet(L"<KARTENSET NAME=\"A\">" + texture(L"KREUZ_ASS", tall) + texture(L"BACK_3", wide) +
                       texture(L"STAPEL_BASIS", wide) + L"</KARTENSET>");
    Orvo::Texture2D* ace = set->getTexture(Kartenset::faceSlot(0, 0));
    ASSERT_NE(ace, nullptr);
    EXPECT_EQ(ace->getWidth(), 2u);
    ASSERT_NE(set->getTexture(Kartenset::backSlot(1, 2)), nullptr);
    EXPECT_EQ(set->getTexture(Kartenset::backSlot(1, 2)), set->getTexture(Kartenset::backSlot(0, 2)));
    EXPECT_EQ(set->getTexture(Kartenset::pileSlot(8)), set->getTexture(Kartenset::pileSlot(2)));
    EXPECT_EQ(set->getTexture(Kartenset::faceSlot(0, 1)), nullptr);

    // Ratios are taken when the card set is shown.
    Solitaire::StyleManager::getInstance().setKartenset(set.get());
    EXPECT_FLOAT_EQ(set->getAspect(Kartenset::faceSlot(0, 0)), 0.5f);
    EXPECT_FLOAT_EQ(set->getAspect(Kartenset::backSlot(0, 2)), 2.0f);
    EXPECT_FLOAT_EQ(set->getAspect(Kartenset::faceSlot(0, 1)), 1.0f);
}

TEST_F(StyleTexturesTest, OnlyTheCurrentCardSetKeepsItsTexturesResident) {
    const std::wstring file = writePng("face.png", 2, 2);
    auto first = readSet(L"<KARTENSET NAME=\"A\">" + texture(L"HERZ_DAME", file) + L"</KARTENSET>");
    auto second = readSet(L"<KARTENSET NAME=\"B\">" + texture(L"HERZ_DAME", file) + L"</KARTENSET>");
    Orvo::Texture2D* firstFace = first->getTexture(Kartenset::faceSlot(3, 11));
    Orvo::Texture2D* secondFace = second->getTexture(Kartenset::faceSlot(3, 11));
    ASSERT_NE(firstFace, nullptr);
    ASSERT_NE(secondFace, nullptr);

    Solitaire::StyleManager& manager = Solitaire::StyleManager::getInstance();
    manager.setKartenset(first.get());
    EXPECT_FALSE(firstFace->isSuspended());
    manager.setKartenset(second.get());
    EXPECT_TRUE(firstFace->isSuspended());
    EXPECT_FALSE(secondFace->isSuspended());
    EXPECT_EQ(firstFace->peekD3DTexture(), nullptr);
    ASSERT_NE(secondFace->peekD3DTexture(), nullptr);
    // Choosing the current one again keeps it shown, and what it has read.
    manager.setKartenset(second.get());
    EXPECT_FALSE(secondFace->isSuspended());
    EXPECT_NE(secondFace->peekD3DTexture(), nullptr);
    // The first chosen again reads its picture only when a card draws it.
    manager.setKartenset(first.get());
    EXPECT_TRUE(firstFace->isSuspended());
    EXPECT_EQ(firstFace->peekD3DTexture(), nullptr);
    EXPECT_NE(firstFace->getD3DTexture(), nullptr);
    EXPECT_FALSE(firstFace->isSuspended());
}

// At start (textures loaded suspended, as the game loads them) the styles'
// card set becomes current without building its textures: the main menu
// shows no cards. Its ratios are known all the same, and the first draw
// builds a texture. A card set chosen later (by the player, or by the deal
// for the table's width) is built the same way, picture by picture as the
// cards draw them: its hundred-odd pictures read at once came out of the
// heap at the deal and mostly went again within the second.
TEST_F(StyleTexturesTest, TheCardSetReadAtStartIsBuiltAtItsFirstDraw) {
    Orvo::TextureDefaults::get().suspendOnLoad = true;
    const std::wstring tall = writePng("tall.png", 2, 4);
    folder.write("first.kset",
                 "<KARTENSET NAME=\"A\">" + platform::os::wideToUtf8(texture(L"HERZ_DAME", tall)) + "</KARTENSET>");
    folder.write("second.kset",
                 "<KARTENSET NAME=\"B\">" + platform::os::wideToUtf8(texture(L"HERZ_DAME", tall)) + "</KARTENSET>");
    const std::wstring folderPath = platform::os::fromNativePath(folder.path().string());
    Orvo::XMLNode styles;
    ASSERT_TRUE(Orvo::loadConfigText(styles, L"<STYLES><KARTENSET FILE=\"" + folderPath + L"\\first.kset\"/>" +
                                                 L"<KARTENSET FILE=\"" + folderPath + L"\\second.kset\"/></STYLES>"));
    Solitaire::StyleManager& manager = Solitaire::StyleManager::getInstance();
    manager.readConfig(styles);
    Kartenset* current = manager.getKartenset();
    ASSERT_NE(current, nullptr);
    Orvo::Texture2D* face = current->getTexture(Kartenset::faceSlot(3, 11));
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->isSuspended());
    EXPECT_EQ(face->peekD3DTexture(), nullptr);
    EXPECT_FLOAT_EQ(current->getAspect(Kartenset::faceSlot(3, 11)), 0.5f);
    EXPECT_EQ(face->peekD3DTexture(), nullptr) << "the ratio built the texture";

    EXPECT_NE(face->getD3DTexture(), nullptr);
    EXPECT_FALSE(face->isSuspended());

    // Chosen later: its ratios at once, each picture at its first draw.
    Kartenset* other = nullptr;
    for (const auto& group : manager.getKartensetSets())
        for (const auto& entry : group->getEntries())
            if (entry.kartenset.get() != current) other = entry.kartenset.get();
    ASSERT_NE(other, nullptr);
    manager.setKartenset(other);
    Orvo::Texture2D* otherFace = other->getTexture(Kartenset::faceSlot(3, 11));
    EXPECT_EQ(otherFace->peekD3DTexture(), nullptr);
    EXPECT_FLOAT_EQ(other->getAspect(Kartenset::faceSlot(3, 11)), 0.5f);
    EXPECT_TRUE(face->isSuspended());
    EXPECT_NE(otherFace->getD3DTexture(), nullptr);
    EXPECT_NE(otherFace->peekD3DTexture(), nullptr);
    EXPECT_EQ(otherFace->getWidth(), 2u);
}

TEST_F(StyleTexturesTest, BackgroundCandidatesFromItsTextureDefinitions) {
    const std::wstring file = writePng("bg.png", 8, 6);
    Orvo::XMLNode node;
    ASSERT_TRUE(Orvo::loadConfigText(node, L"<BACKGROUND NAME=\"Wiese\">" + texture(L"WIESE_BACKGROUND", file) +
                                               texture(L"WOLKE", file) + L"</BACKGROUND>"));
    auto background = Orvo::Ref<Solitaire::Background>::adopt(new Solitaire::Background(node));
    ASSERT_EQ(background->getCandidates().size(), 1u);
    ASSERT_NE(background->getTexture(), nullptr);
    EXPECT_EQ(background->getTexture()->getName(), L"WIESE_BACKGROUND");
    EXPECT_EQ(background->getTexture()->getWidth(), 8u);
}

}  // namespace
