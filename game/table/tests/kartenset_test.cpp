// Card sets: the values of the card-set node, the slot names textures are
// found by, the fallbacks between slots and the bounds on slot indices that
// come from cards, piles and data files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style_manager.h"
#include "named_textures_support.h"
#include "testing/reset.h"

namespace {

using platform::math::Color;
using Solitaire::Kartenset;
using Solitaire::KartensetEmitter;

// Checks how a Kartenset reads its node, turns card, pile and back indices into slot numbers and
// finds a texture by name for each slot. Sets are built from short config texts through read().
// They hold no textures until fillSlots() is given a texture manager, so tests that never call it
// see the empty state. The slot functions are static and need no set. Card sizes also depend on
// the scale values in the shared StyleManager, which is why state is reset around each test.
class KartensetTest : public ::testing::Test {
protected:
    // DefaultSizeAndCurrentSize leaves a screen scale of 2 on the shared StyleManager. Without a
    // reset, a later test expecting a width of 88 could read 176.
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }

    // A text that fails to parse is only recorded as a failure and the set is still built, because
    // ASSERT macros need a function returning void. The node dies on return, so tests see only
    // what the constructor took from it.
    static Orvo::Ref<Kartenset> read(const std::wstring& text) {
        Orvo::XMLNode node;
        EXPECT_TRUE(Orvo::loadConfigText(node, text));
        return Orvo::Ref<Kartenset>::adopt(new Kartenset(node));
    }
};

// Ranks, suits and designs are passed counting from 0, while numbered card and back names count
// from 1: faceSlot(1, 9) is KARO_10 and backSlot(1, 3) is BACK_FLAT_4. Extra, lock and key names
// carry the index unchanged, so lockSlot(3) is LOCK_3.
TEST_F(KartensetTest, SlotNames) {
    const struct {
        uint32_t slot;
        const wchar_t* name;
    } cases[] = {
        {Kartenset::faceSlot(0, 0), L"KREUZ_ASS"},
        {Kartenset::faceSlot(1, 9), L"KARO_10"},
        {Kartenset::faceSlot(3, 12), L"HERZ_KOENIG"},
        {Kartenset::faceSlot(4, 0), L""},
        {Kartenset::extraSlot(19), L"EXTRA_19"},
        {Kartenset::acceptRankSlot(12), L"ACCEPTS_KOENIG"},
        {Kartenset::acceptRankSlot(17), L"ACCEPTS_ALL_W"},
        {Kartenset::acceptRankSlot(13), L"ACCEPTS_"},
        {Kartenset::acceptSuitSlot(2), L"ACCEPTS_PIK"},
        {Kartenset::acceptSuitSlot(9), L"ACCEPTS_ALL_F"},
        {Kartenset::backSlot(0, 0), L"BACK_1"},
        {Kartenset::backSlot(1, 3), L"BACK_FLAT_4"},
        {Kartenset::MARK_SLOT, L"MARK"},
        {Kartenset::INVALID_SLOT, L"INVALID"},
        {Kartenset::pileSlot(0), L"STAPEL_VORRAT"},
        {Kartenset::pileSlot(6), L"STAPEL_RESERVE"},
        {Kartenset::pileSlot(9), L"STAPEL_BASIS"},
        {Kartenset::JOKER_SLOT, L"JOKER"},
        {Kartenset::lockSlot(3), L"LOCK_3"},
        {Kartenset::keySlot(0), L"KEY_0"},
        {Kartenset::SHAPE_SLOT, L"SHAPE"},
        {Kartenset::WILDCARD_SLOT, L"WILDCARD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Kartenset::slotTextureName(c.slot), c.name) << c.slot;
}

// An index outside its group has to give NO_SLOT and not a slot of some other group. In
// faceSlot(0, 13) the suit is valid, so only a check of the rank itself can reject it.
TEST_F(KartensetTest, IndicesOutsideTheirGroupFindNoSlot) {
    const uint32_t none = Kartenset::NO_SLOT;
    EXPECT_EQ(Kartenset::faceSlot(5, 0), none);
    EXPECT_EQ(Kartenset::faceSlot(-1, 0), none);
    EXPECT_EQ(Kartenset::faceSlot(0, 13), none);
    // STERNETYP of a variant picks the extra picture; 20 and more have none.
    EXPECT_EQ(Kartenset::extraSlot(20), none);
    EXPECT_EQ(Kartenset::extraSlot(-1), none);
    EXPECT_EQ(Kartenset::acceptRankSlot(49), none);
    EXPECT_EQ(Kartenset::acceptSuitSlot(14), none);
    EXPECT_EQ(Kartenset::pileSlot(10), none);
    EXPECT_EQ(Kartenset::lockSlot(4), none);
    EXPECT_EQ(Kartenset::keySlot(-1), none);
    // Back kind and design are clamped into the eight back slots.
    EXPECT_EQ(Kartenset::backSlot(255, 200), Kartenset::backSlot(1, 3));
    // Kind ends up in 0 to 1 and design in 0 to 3, so a negative value becomes 0 and never reports
    // NO_SLOT.
    EXPECT_EQ(Kartenset::backSlot(-3, -1), Kartenset::backSlot(0, 0));

    // The getters accept NO_SLOT, so the result of a failed lookup can be passed on without a
    // check: no texture and a ratio of 1.
    auto set = read(L"<KARTENSET NAME=\"A\"/>");
    EXPECT_EQ(set->getTexture(none), nullptr);
    EXPECT_FLOAT_EQ(set->getAspect(none), 1.0f);
    // The largest uint32_t has to fail the bounds check as well, whatever value NO_SLOT has.
    EXPECT_EQ(set->getTexture(0xFFFFFFFFu), nullptr);
}

TEST_F(KartensetTest, DefaultsOfAnEmptyNode) {
    auto set = read(L"<KARTENSET NAME=\"Klassisch\"/>");
    EXPECT_EQ(set->getName(), L"Klassisch");
    EXPECT_FLOAT_EQ(set->getCardWidth(), 88.0f);
    EXPECT_FLOAT_EQ(set->getCardHeight(), 128.0f);
    EXPECT_FLOAT_EQ(set->getVerschiebungMult().x, 1.0f);
    EXPECT_FALSE(set->useTextureCheck());
    EXPECT_EQ(set->getTipColor1(), Color(0, 1, 1, 1));
    EXPECT_EQ(set->getSelectColor2(), Color(1, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(set->getEmitterName(KartensetEmitter::TIP), L"TIPP_EMITTER");
    EXPECT_EQ(set->getEmitterName(KartensetEmitter::SHUFFLE), L"SHUFFLE_EMITTER");
    EXPECT_EQ(set->getEmitterName(KartensetEmitter::MAXCOMBO), L"MAXCOMBO_EMITTER");
    EXPECT_TRUE(set->getSetEntries().empty());
    // Before fillSlots() has run, every slot answers with no texture and the neutral ratio 1, so
    // code that scales by the ratio keeps working.
    for (uint32_t slot = 0; slot < Kartenset::SLOT_COUNT; ++slot) {
        EXPECT_EQ(set->getTexture(slot), nullptr);
        EXPECT_FLOAT_EQ(set->getAspect(slot), 1.0f);
    }
}

TEST_F(KartensetTest, NodeValues) {
    auto set = read(
        L"<KARTENSET NAME=\"A\" VERSCHIEBUNG_MULT=\"0.5 2\" COLOR_MARK=\"80FF0000\" USE_TEXTURE_CHECK=\"1\""
        L" TIP_EMITTER=\"FUNKEN\" SHUFFLE_EMITTER=\"IGNORED\"><KARTENSET_SETS>\"|A|\" \"|X|\" "
        L"\"|B|\"</KARTENSET_SETS></KARTENSET>");
    EXPECT_FLOAT_EQ(set->getVerschiebungMult().x, 0.5f);
    EXPECT_FLOAT_EQ(set->getVerschiebungMult().y, 2.0f);
    // The hex value is read alpha first: 80 is alpha 128/255, FF is full red, and green and blue
    // are 0.
    EXPECT_EQ(set->getMarkColor(), Color(1, 0, 0, 128.0f / 255.0f));
    EXPECT_TRUE(set->useTextureCheck());
    EXPECT_EQ(set->getEmitterName(KartensetEmitter::TIP), L"FUNKEN");
    // The shuffle emitter has no key.
    EXPECT_EQ(set->getEmitterName(KartensetEmitter::SHUFFLE), L"SHUFFLE_EMITTER");
    // An odd last value is dropped.
    ASSERT_EQ(set->getSetEntries().size(), 1u);
    // Values are paired in order and lose their bars, so |A| and |X| form one entry while |B| has
    // no partner.
    EXPECT_EQ(set->getSetEntries()[0], (std::pair<std::wstring, std::wstring>(L"A", L"X")));
}

// Two sizes span a range and the scale parameter picks a point in it: at 0.5, the width is 80 +
// 0.5 * (100 - 80) = 90 and the height 120 + 0.5 * (150 - 120) = 135. A single number serves as
// both width and height.
TEST_F(KartensetTest, DefaultSizeAndCurrentSize) {
    const struct {
        const wchar_t* sizes;
        float scale;
        float width, height;
    } cases[] = {
        {L"88 128", 0.5f, 88, 128},  // a fixed size ignores the scale
        {L"80 120 100 150", 0.5f, 90, 135}, {L"80 120 100 150", 1.0f, 100, 150},
        {L"80 120 100", 0.0f, 80, 120},  // the third number sets both largest values
        {L"80 120 100", 1.0f, 100, 100},    {L"60", 0.3f, 60, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizes);
        Solitaire::StyleManager::getInstance().setScaleParam(c.scale);
        auto set = read(std::wstring(L"<KARTENSET NAME=\"A\" DEFAULT_SIZE=\"") + c.sizes + L"\"/>");
        EXPECT_FLOAT_EQ(set->getCardWidth(), c.width);
        EXPECT_FLOAT_EQ(set->getCardHeight(), c.height);
    }
    // The screen scale multiplies the size picked from the range: 90 * 2 = 180 and 135 * 2 = 270.
    Solitaire::StyleManager::getInstance().setScreenScale(2.0f);
    Solitaire::StyleManager::getInstance().setScaleParam(0.5f);
    auto set = read(L"<KARTENSET NAME=\"A\" DEFAULT_SIZE=\"80 120 100 150\"/>");
    EXPECT_FLOAT_EQ(set->getCardWidth(), 180.0f);
    EXPECT_FLOAT_EQ(set->getCardHeight(), 270.0f);
}

TEST_F(KartensetTest, SlotsFindTexturesByNameWithFallbacks) {
    auto set = read(L"<KARTENSET NAME=\"A\"/>");
    auto textures =
        tabletest::texturesNamed({L"KREUZ_ASS", L"HERZ_KOENIG", L"BACK_1", L"BACK_2", L"BACK_3", L"BACK_4",
                                  L"BACK_FLAT_2", L"STAPEL_BASIS", L"EXTRA_7", L"ACCEPTS_KOENIG", L"JOKER"});
    set->fillSlots(*textures);
    // An empty slot is shown as "-", so a missing texture fails the comparison with a readable
    // value and no null pointer is followed.
    auto named = [&](uint32_t slot) {
        Orvo::Texture2D* texture = set->getTexture(slot);
        return texture ? texture->getName() : std::wstring(L"-");
    };
    EXPECT_EQ(named(Kartenset::faceSlot(0, 0)), L"KREUZ_ASS");
    EXPECT_EQ(named(Kartenset::faceSlot(3, 12)), L"HERZ_KOENIG");
    // Faces have no fallback: without a texture of its own name the slot stays empty.
    EXPECT_EQ(named(Kartenset::faceSlot(2, 5)), L"-");
    EXPECT_EQ(named(Kartenset::extraSlot(7)), L"EXTRA_7");
    EXPECT_EQ(named(Kartenset::acceptRankSlot(12)), L"ACCEPTS_KOENIG");
    EXPECT_EQ(named(Kartenset::JOKER_SLOT), L"JOKER");
    // Only the second flat back exists; the other flat designs show the plain ones.
    EXPECT_EQ(named(Kartenset::backSlot(1, 0)), L"BACK_1");
    EXPECT_EQ(named(Kartenset::backSlot(1, 1)), L"BACK_FLAT_2");
    EXPECT_EQ(named(Kartenset::backSlot(1, 2)), L"BACK_3");
    EXPECT_EQ(named(Kartenset::backSlot(1, 3)), L"BACK_4");
    EXPECT_EQ(named(Kartenset::backSlot(0, 1)), L"BACK_2");
    // Wildcard and joker piles show the base pile's picture.
    for (int32_t type : {2, 7, 8, 9}) EXPECT_EQ(named(Kartenset::pileSlot(type)), L"STAPEL_BASIS") << type;
    // Pile type 3 does not borrow the base picture, although STAPEL_BASIS is loaded.
    EXPECT_EQ(named(Kartenset::pileSlot(3)), L"-");

    // The slots hold their own references: the textures outlive the manager.
    Orvo::Texture2D* ace = set->getTexture(Kartenset::faceSlot(0, 0));
    // One reference belongs to the manager and one to the slot; the raw pointer held here adds
    // none. Dropping the manager therefore leaves exactly 1.
    EXPECT_EQ(ace->getRefCount(), 2);
    textures.reset();
    EXPECT_EQ(ace->getRefCount(), 1);
    EXPECT_EQ(ace->getName(), L"KREUZ_ASS");
}

// Hiding a set suspends the textures in its slots and showing it resumes them. The ratio must stay
// usable even for a texture without a size, where dividing width by height would give no finite
// number.
TEST_F(KartensetTest, VisibilitySuspendsAndResumesTheSlotTexturesAndKeepsRatiosFinite) {
    auto set = read(L"<KARTENSET NAME=\"A\"/>");
    auto textures = tabletest::texturesNamed({L"BACK_1", L"MARK"});
    set->fillSlots(*textures);
    Orvo::Texture2D* back = set->getTexture(Kartenset::backSlot(0, 0));
    set->setVisible(false);
    EXPECT_TRUE(back->isSuspended());
    EXPECT_TRUE(set->getTexture(Kartenset::MARK_SLOT)->isSuspended());
    // Shown, a texture whose size is unknown is read for its ratio (one
    // with a known size waits for its first draw: StyleTexturesTest).
    set->setVisible(true);
    EXPECT_FALSE(back->isSuspended());
    // A texture without size has no ratio of its own.
    EXPECT_FLOAT_EQ(set->getAspect(Kartenset::backSlot(0, 0)), 1.0f);
}

}  // namespace
