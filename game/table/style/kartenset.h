#pragma once
// A card set: one complete look of the cards. It holds the textures of the
// faces, backs, pile pictures, locks, keys, jokers and wildcards in slots
// found by fixed texture names, the range of card sizes, the factor on the
// style's pile offset, the highlight colours and the names of the particle
// emitters the table starts for game events.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace Orvo {
class Texture2D;
class TextureManager;
}  // namespace Orvo

namespace Solitaire {

// The emitters a card set names; the shuffle emitter has no key of its own.
enum class KartensetEmitter : uint32_t {
    TIP,
    TO_ZIEL,
    MOVED,
    MOVE,
    ADDPOINTS,
    REMOVEPOINTS,
    ADDMULTIPLIER,
    REMOVEMULTIPLIER,
    EXTRACARD_EXPOSED,
    ADDCOMBO,
    ENDCOMBO,
    MAXCOMBO,
    SHUFFLE,
    COUNT
};

class Kartenset : public Orvo::NamedObject {
public:
    // Slot groups, in slot order.
    static constexpr uint32_t FACE_SUITS = 5;
    static constexpr uint32_t FACE_RANKS = 13;
    static constexpr uint32_t EXTRA_COUNT = 20;
    static constexpr uint32_t ACCEPT_RANK_COUNT = 49;
    static constexpr uint32_t ACCEPT_SUIT_COUNT = 14;
    static constexpr uint32_t BACK_DESIGNS = 4;
    static constexpr uint32_t PILE_TYPES = 10;
    static constexpr uint32_t LOCK_COUNT = 4;

    static constexpr uint32_t FACE_FIRST = 0;
    static constexpr uint32_t EXTRA_FIRST = FACE_FIRST + FACE_SUITS * FACE_RANKS;
    static constexpr uint32_t ACCEPT_RANK_FIRST = EXTRA_FIRST + EXTRA_COUNT;
    static constexpr uint32_t ACCEPT_SUIT_FIRST = ACCEPT_RANK_FIRST + ACCEPT_RANK_COUNT;
    // Plain backs, then flat backs: slot BACK_FIRST + CARDS_BG * 4 + design.
    static constexpr uint32_t BACK_FIRST = ACCEPT_SUIT_FIRST + ACCEPT_SUIT_COUNT;
    static constexpr uint32_t MARK_SLOT = BACK_FIRST + 2 * BACK_DESIGNS;
    static constexpr uint32_t INVALID_SLOT = MARK_SLOT + 1;
    static constexpr uint32_t PILE_FIRST = INVALID_SLOT + 1;
    static constexpr uint32_t JOKER_SLOT = PILE_FIRST + PILE_TYPES;
    static constexpr uint32_t LOCK_FIRST = JOKER_SLOT + 1;
    static constexpr uint32_t KEY_FIRST = LOCK_FIRST + LOCK_COUNT;
    static constexpr uint32_t SHAPE_SLOT = KEY_FIRST + LOCK_COUNT;
    static constexpr uint32_t WILDCARD_SLOT = SHAPE_SLOT + 1;
    static constexpr uint32_t SLOT_COUNT = WILDCARD_SLOT + 1;
    // Stands for "no such slot": its texture is null and its ratio 1.
    static constexpr uint32_t NO_SLOT = SLOT_COUNT;

    // Slot of an index that comes from cards, piles or data files; NO_SLOT
    // when the index is outside its group, so a bad number never reaches
    // past the table.
    static uint32_t faceSlot(int32_t suit, int32_t rank);
    static uint32_t extraSlot(int32_t index);
    static uint32_t acceptRankSlot(int32_t rankCode);
    static uint32_t acceptSuitSlot(int32_t suitCode);
    // cardsBg 0 plain, 1 flat; design 0..3 (both clamped).
    static uint32_t backSlot(int32_t cardsBg, int32_t design);
    static uint32_t pileSlot(int32_t pileType);
    static uint32_t lockSlot(int32_t index);
    static uint32_t keySlot(int32_t index);
    // The texture name a slot is filled from; empty for NO_SLOT and for the
    // fifth face row, which no name fills.
    static std::wstring slotTextureName(uint32_t slot);

    // Defaults, then readConfig, then the current size for the present
    // SCALE_PARAM and screen factor of the style manager.
    explicit Kartenset(Orvo::XMLNode& node);
    ~Kartenset() override;

    // The card-set node: values, then its textures into a private texture
    // manager, from which the slots are filled.
    void readConfig(Orvo::XMLNode& node) override;
    // Fills every slot from the manager's 2D textures by the slot names
    // (flat backs fall back to the plain back of the same design).
    void fillSlots(const Orvo::TextureManager& textures);

    // False suspends the textures of every slot; true is showOnFirstDraw:
    // each texture is built when a card first draws it.
    void setVisible(bool visible);
    // Shown, but the textures stay as they are: one loaded suspended is
    // built when a card first draws it. Refreshes the ratios (a suspended
    // texture knows its size).
    void showOnFirstDraw();
    // Ratio width / height of every slot; 1 for an empty slot or a texture
    // without height.
    void updateAspects();

    Orvo::Texture2D* getTexture(uint32_t slot) const;
    float getAspect(uint32_t slot) const;

    // Current card size: smallest + (largest - smallest) * scale, times the
    // screen factor, on each axis.
    void updateSize(float scale, float screenScale);
    const platform::math::Vector2& getSize() const { return size_; }
    const platform::math::Vector2& getMinSize() const { return minSize_; }
    const platform::math::Vector2& getMaxSize() const { return maxSize_; }
    float getCardWidth() const { return size_.x; }
    float getCardHeight() const { return size_.y; }

    const platform::math::Vector2& getVerschiebungMult() const { return verschiebungMult_; }
    bool useTextureCheck() const { return useTextureCheck_; }
    const platform::math::Color& getTipColor1() const { return tipColor1_; }
    const platform::math::Color& getTipColor2() const { return tipColor2_; }
    const platform::math::Color& getMarkColor() const { return markColor_; }
    const platform::math::Color& getSelectColor1() const { return selectColor1_; }
    const platform::math::Color& getSelectColor2() const { return selectColor2_; }
    const std::wstring& getEmitterName(KartensetEmitter emitter) const;
    // (set name, entry name) pairs of KARTENSET_SETS, in file order.
    const std::vector<std::pair<std::wstring, std::wstring>>& getSetEntries() const { return setEntries_; }

private:
    std::array<Orvo::Ref<Orvo::Texture2D>, SLOT_COUNT> slots_;
    std::array<float, SLOT_COUNT> aspects_;
    bool useTextureCheck_ = false;
    platform::math::Vector2 size_{88.0f, 128.0f};
    platform::math::Vector2 minSize_{88.0f, 128.0f};
    platform::math::Vector2 maxSize_{88.0f, 128.0f};
    platform::math::Vector2 verschiebungMult_{1.0f, 1.0f};
    platform::math::Color tipColor1_{0.0f, 1.0f, 1.0f, 1.0f};
    platform::math::Color tipColor2_{1.0f, 0.0f, 1.0f, 1.0f};
    platform::math::Color markColor_{1.0f, 1.0f, 0.0f, 1.0f};
    platform::math::Color selectColor1_{0.0f, 1.0f, 0.0f, 128.0f / 255.0f};
    platform::math::Color selectColor2_{1.0f, 0.0f, 0.0f, 128.0f / 255.0f};
    std::array<std::wstring, size_t(KartensetEmitter::COUNT)> emitters_;
    std::vector<std::pair<std::wstring, std::wstring>> setEntries_;
};

}  // namespace Solitaire
