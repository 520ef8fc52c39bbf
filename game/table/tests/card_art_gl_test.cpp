// The shipped card sets, read from the built archive the way the game reads
// them (styles file, card-set files, their pictures): every slot the game
// draws has a picture, the pictures have the card set's size, and every face
// carries its index in the top left corner in the colour of its suit.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/resources/textures/texture_2d.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style_manager.h"
#include "platform/math/color.h"
#include "platform/os/folders.h"
#include "testing/gl_engine_device.h"

namespace {

using Solitaire::Kartenset;
using Solitaire::StyleManager;

// Texture and card-set names are ASCII.
std::string cardArtNarrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// What the index corner of a face shows, counted over its pixels.
struct CardArtInk {
    uint32_t opaque = 0;
    uint32_t red = 0;    // clearly red
    uint32_t dark = 0;   // near black
    uint32_t other = 0;  // any other ink (star cards, joker)
    uint32_t total = 0;
};

class CardArtTest : public resourcetest::EngineDeviceTest {
protected:
    void useBuiltArchive() {
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        ASSERT_TRUE(run.has_value()) << "ORVO_TEST_DATA is not set";
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
    }

    // Every card set of every group, once each.
    static std::vector<Kartenset*> shippedCardSets() {
        std::vector<Kartenset*> sets;
        for (const auto& group : StyleManager::getInstance().getKartensetSets()) {
            for (const auto& entry : group->getEntries()) {
                bool known = false;
                for (Kartenset* set : sets) known = known || set == entry.kartenset.get();
                if (!known) sets.push_back(entry.kartenset.get());
            }
        }
        return sets;
    }

    // The pixels of the index: the top left corner, 3 %..24 % of the width
    // and 5 %..32 % of the height (rank and suit sign below it).
    static CardArtInk indexInk(Orvo::Texture2D& texture) {
        CardArtInk ink;
        const uint32_t width = texture.getWidth();
        const uint32_t height = texture.getHeight();
        for (uint32_t y = height * 5 / 100; y < height * 32 / 100; ++y) {
            for (uint32_t x = width * 3 / 100; x < width * 24 / 100; ++x) {
                platform::math::Color c;
                EXPECT_TRUE(texture.readPixel(c, x, y)) << x << "," << y;
                ++ink.total;
                if (c.a < 0.9f) continue;
                ++ink.opaque;
                if (c.r > 0.6f && c.g < 0.35f && c.b < 0.35f) {
                    ++ink.red;
                } else if (c.r < 0.3f && c.g < 0.3f && c.b < 0.3f) {
                    ++ink.dark;
                } else if (std::min({c.r, c.g, c.b}) < 0.8f) {
                    ++ink.other;
                }
            }
        }
        return ink;
    }
};

TEST_F(CardArtTest, TheStylesFileNamesTheShippedCardSetsAndMakesOneCurrent) {
    useBuiltArchive();
    StyleManager& manager = StyleManager::getInstance();
    ASSERT_TRUE(manager.loadStylesFile());
    const std::vector<Kartenset*> sets = shippedCardSets();
    ASSERT_GE(sets.size(), 2u);
    ASSERT_NE(manager.getKartenset(), nullptr);
    EXPECT_EQ(manager.getKartenset()->getName(), L"KLASSISCH_KLEIN");
    // The card sets differ in size: one for small screens, one for large ones.
    EXPECT_NE(sets[0]->getMaxSize().x, sets[1]->getMaxSize().x);
}

TEST_F(CardArtTest, EverySlotHasAPictureOfTheCardSetsSize) {
    useBuiltArchive();
    StyleManager& manager = StyleManager::getInstance();
    ASSERT_TRUE(manager.loadStylesFile());
    const std::vector<Kartenset*> sets = shippedCardSets();
    ASSERT_FALSE(sets.empty());
    for (Kartenset* set : sets) {
        SCOPED_TRACE(cardArtNarrow(set->getName()));
        manager.setKartenset(set);
        const uint32_t width = uint32_t(set->getMaxSize().x);
        const uint32_t height = uint32_t(set->getMaxSize().y);
        const float ratio = set->getMaxSize().x / set->getMaxSize().y;
        for (uint32_t slot = 0; slot < Kartenset::SLOT_COUNT; ++slot) {
            const std::wstring name = Kartenset::slotTextureName(slot);
            // The fifth face row and the codes without a picture of their own.
            if (name.empty() || name == L"ACCEPTS_") continue;
            SCOPED_TRACE(cardArtNarrow(name));
            Orvo::Texture2D* texture = set->getTexture(slot);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->getWidth(), width);
            EXPECT_EQ(texture->getHeight(), height);
            EXPECT_NEAR(set->getAspect(slot), ratio, 0.01f);
        }
    }
}

TEST_F(CardArtTest, EveryFaceShowsItsIndexInTheColourOfItsSuit) {
    useBuiltArchive();
    StyleManager& manager = StyleManager::getInstance();
    ASSERT_TRUE(manager.loadStylesFile());
    for (Kartenset* set : shippedCardSets()) {
        SCOPED_TRACE(cardArtNarrow(set->getName()));
        manager.setKartenset(set);
        // Suit codes 0 KREUZ, 1 KARO, 2 PIK, 3 HERZ.
        for (int32_t suit = 0; suit < 4; ++suit) {
            const bool red = suit == 1 || suit == 3;
            for (int32_t rank = 0; rank < 13; ++rank) {
                const uint32_t slot = Kartenset::faceSlot(suit, rank);
                SCOPED_TRACE(cardArtNarrow(Kartenset::slotTextureName(slot)));
                Orvo::Texture2D* texture = set->getTexture(slot);
                ASSERT_NE(texture, nullptr);
                const CardArtInk ink = indexInk(*texture);
                // A face is opaque card, and the index is a good part of its corner.
                EXPECT_EQ(ink.opaque, ink.total);
                const uint32_t suitInk = red ? ink.red : ink.dark;
                const uint32_t wrongInk = red ? ink.dark : ink.red;
                EXPECT_GE(suitInk * 10, ink.total) << suitInk << " of " << ink.total;
                EXPECT_EQ(wrongInk, 0u);
            }
        }
        // Joker and star cards carry an index of their own colour.
        std::vector<uint32_t> others = {Kartenset::JOKER_SLOT};
        for (int32_t i = 0; i < int32_t(Kartenset::EXTRA_COUNT); ++i) others.push_back(Kartenset::extraSlot(i));
        for (uint32_t slot : others) {
            SCOPED_TRACE(cardArtNarrow(Kartenset::slotTextureName(slot)));
            Orvo::Texture2D* texture = set->getTexture(slot);
            ASSERT_NE(texture, nullptr);
            const CardArtInk ink = indexInk(*texture);
            EXPECT_EQ(ink.opaque, ink.total);
            EXPECT_GE((ink.red + ink.dark + ink.other) * 10, ink.total);
        }
    }
}

}  // namespace
