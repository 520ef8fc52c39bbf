/*
 * Maps every picture of a card set to a numbered slot and back to the texture name that fills it.
 * The constructor sets defaults, reads the node, fills the slots from a temporary texture manager
 * and finally computes the card size. Callers turn suits, ranks or pile types into a slot number,
 * then ask for that slot's texture and ratio. The slot functions and slotTextureName rely on the
 * same group order, so they must change together. Ratios are measured when the set is shown, not
 * when it is loaded.
 */
#include "game/table/style/kartenset.h"

#include <algorithm>

#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/style/style_manager.h"
#include "game/table/style/style_values.h"

namespace Solitaire {

using platform::math::Color;
using platform::math::Vector2;

namespace {

// Texture-name words: faces spell the king "KOENIG".
constexpr const wchar_t* SUIT_WORDS[4] = {L"KREUZ", L"KARO", L"PIK", L"HERZ"};
// Indexed by rank from 0, so "10" stands at index 9. Both the face names and the ACCEPTS_ names
// use this list.
constexpr const wchar_t* RANK_WORDS[13] = {L"ASS", L"2", L"3",  L"4",    L"5",    L"6",     L"7",
                                           L"8",   L"9", L"10", L"BUBE", L"DAME", L"KOENIG"};
// Pile types 7, 8 and 9 (wildcard and joker piles) show the base picture.
constexpr const wchar_t* PILE_WORDS[10] = {L"VORRAT", L"MUELL",   L"BASIS", L"TABLEAU", L"FAECHER",
                                           L"ABLAGE", L"RESERVE", L"BASIS", L"BASIS",   L"BASIS"};
// Codes that have a picture name of their own although they lie beyond the rank and suit words.
constexpr int32_t ACCEPT_ALL_RANKS = 17;
constexpr int32_t ACCEPT_ALL_SUITS = 9;

// A null key means the node cannot rename that emitter and the default name stays.
struct EmitterKey {
    const wchar_t* key;  // null: no key
    const wchar_t* name;
};
// Indexed by KartensetEmitter. The hint emitter's key and default differ.
constexpr EmitterKey EMITTERS[size_t(KartensetEmitter::COUNT)] = {
    {L"TIP_EMITTER", L"TIPP_EMITTER"},
    {L"TO_ZIEL_EMITTER", L"TO_ZIEL_EMITTER"},
    {L"MOVED_EMITTER", L"MOVED_EMITTER"},
    {L"MOVE_EMITTER", L"MOVE_EMITTER"},
    {L"ADDPOINTS_EMITTER", L"ADDPOINTS_EMITTER"},
    {L"REMOVEPOINTS_EMITTER", L"REMOVEPOINTS_EMITTER"},
    {L"ADDMULTIPLIER_EMITTER", L"ADDMULTIPLIER_EMITTER"},
    {L"REMOVEMULTIPLIER_EMITTER", L"REMOVEMULTIPLIER_EMITTER"},
    {L"EXTRACARD_EXPOSED_EMITTER", L"EXTRACARD_EXPOSED_EMITTER"},
    {L"ADDCOMBO_EMITTER", L"ADDCOMBO_EMITTER"},
    {L"ENDCOMBO_EMITTER", L"ENDCOMBO_EMITTER"},
    {L"MAXCOMBO_EMITTER", L"MAXCOMBO_EMITTER"},
    {nullptr, L"SHUFFLE_EMITTER"},
};

// Refusing an index outside its group keeps it from landing in the next one: lock 3 is slot 172,
// but lock 4 would be 173, the first key.
uint32_t inGroup(int32_t index, uint32_t count, uint32_t first) {
    return index >= 0 && uint32_t(index) < count ? first + uint32_t(index) : Kartenset::NO_SLOT;
}

// Only the first colour of the attribute counts; if none is read the default stays.
void readColor(const Orvo::XMLNode& node, const wchar_t* key, Color& target) {
    const std::vector<Color> colors = readColors(node, key);
    if (!colors.empty()) target = colors[0];
}

}  // namespace

// Suit 1 with rank 12 gives 13 + 12 = slot 25, which slotTextureName turns back into KARO_KOENIG.
// Suit 4 is a valid row, but its slots stay empty because no name belongs to them.
uint32_t Kartenset::faceSlot(int32_t suit, int32_t rank) {
    if (suit < 0 || uint32_t(suit) >= FACE_SUITS || rank < 0 || uint32_t(rank) >= FACE_RANKS) return NO_SLOT;
    return FACE_FIRST + uint32_t(suit) * FACE_RANKS + uint32_t(rank);
}
uint32_t Kartenset::extraSlot(int32_t index) { return inGroup(index, EXTRA_COUNT, EXTRA_FIRST); }
uint32_t Kartenset::acceptRankSlot(int32_t code) { return inGroup(code, ACCEPT_RANK_COUNT, ACCEPT_RANK_FIRST); }
uint32_t Kartenset::acceptSuitSlot(int32_t code) { return inGroup(code, ACCEPT_SUIT_COUNT, ACCEPT_SUIT_FIRST); }
// Clamped rather than refused, so any input yields a back slot. Flat design 2 is 148 + 4 + 2 =
// slot 154, named BACK_FLAT_3 because the names count from 1.
uint32_t Kartenset::backSlot(int32_t cardsBg, int32_t design) {
    return BACK_FIRST + uint32_t(std::clamp(cardsBg, 0, 1)) * BACK_DESIGNS +
           uint32_t(std::clamp(design, 0, int32_t(BACK_DESIGNS) - 1));
}
uint32_t Kartenset::pileSlot(int32_t type) { return inGroup(type, PILE_TYPES, PILE_FIRST); }
uint32_t Kartenset::lockSlot(int32_t index) { return inGroup(index, LOCK_COUNT, LOCK_FIRST); }
uint32_t Kartenset::keySlot(int32_t index) { return inGroup(index, LOCK_COUNT, KEY_FIRST); }

// Each test gives only the upper end of a group and relies on the earlier ones having ruled out
// all lower slots. Moving a test would make the subtractions below it wrong.
std::wstring Kartenset::slotTextureName(uint32_t slot) {
    if (slot < EXTRA_FIRST) {
        const uint32_t suit = slot / FACE_RANKS;
        if (suit >= 4) return {};
        return std::wstring(SUIT_WORDS[suit]) + L"_" + RANK_WORDS[slot % FACE_RANKS];
    }
    if (slot < ACCEPT_RANK_FIRST) return L"EXTRA_" + std::to_wstring(slot - EXTRA_FIRST);
    if (slot < ACCEPT_SUIT_FIRST) {
        const uint32_t code = slot - ACCEPT_RANK_FIRST;
        if (code < FACE_RANKS) return std::wstring(L"ACCEPTS_") + RANK_WORDS[code];
        // The remaining codes share one name, so one texture can fill many slots.
        return code == ACCEPT_ALL_RANKS ? L"ACCEPTS_ALL_W" : L"ACCEPTS_";
    }
    if (slot < BACK_FIRST) {
        const uint32_t code = slot - ACCEPT_SUIT_FIRST;
        if (code < 4) return std::wstring(L"ACCEPTS_") + SUIT_WORDS[code];
        return code == ACCEPT_ALL_SUITS ? L"ACCEPTS_ALL_F" : L"ACCEPTS_";
    }
    if (slot < BACK_FIRST + BACK_DESIGNS) return L"BACK_" + std::to_wstring(slot - BACK_FIRST + 1);
    if (slot < MARK_SLOT) return L"BACK_FLAT_" + std::to_wstring(slot - BACK_FIRST - BACK_DESIGNS + 1);
    if (slot == MARK_SLOT) return L"MARK";
    if (slot == INVALID_SLOT) return L"INVALID";
    // The mark and invalid slots are already handled, so the index into PILE_WORDS runs from 0 to
    // 9.
    if (slot < JOKER_SLOT) return std::wstring(L"STAPEL_") + PILE_WORDS[slot - PILE_FIRST];
    if (slot == JOKER_SLOT) return L"JOKER";
    if (slot < KEY_FIRST) return L"LOCK_" + std::to_wstring(slot - LOCK_FIRST);
    if (slot < SHAPE_SLOT) return L"KEY_" + std::to_wstring(slot - KEY_FIRST);
    if (slot == SHAPE_SLOT) return L"SHAPE";
    if (slot == WILDCARD_SLOT) return L"WILDCARD";
    return {};
}

Kartenset::Kartenset(Orvo::XMLNode& node) : Orvo::NamedObject(node) {
    // The array has no initialiser of its own; this gives usable ratios until updateAspects first
    // runs.
    aspects_.fill(1.0f);
    for (size_t i = 0; i < emitters_.size(); ++i) emitters_[i] = EMITTERS[i].name;
    readConfig(node);
    const StyleManager& manager = StyleManager::getInstance();
    // Comes after readConfig because it needs the size range from the node. The result is stored,
    // so a later change of scale takes effect only through another updateSize call.
    updateSize(manager.getScaleParam(), manager.getScreenScale() * manager.getTableFitScale());
}

Kartenset::~Kartenset() = default;

void Kartenset::readConfig(Orvo::XMLNode& node) {
    const std::vector<float> size = readNumbers(node, L"DEFAULT_SIZE");
    // Each further number overrides part of what the earlier ones set. "80 120 100 150" gives 80 x
    // 120 as smallest and 100 x 150 as largest size; without the 150 the largest would be 100 x
    // 100.
    if (size.size() > 0) minSize_.x = minSize_.y = maxSize_.x = maxSize_.y = size[0];
    if (size.size() > 1) minSize_.y = maxSize_.y = size[1];
    if (size.size() > 2) maxSize_.x = maxSize_.y = size[2];
    if (size.size() > 3) maxSize_.y = size[3];
    const std::vector<float> mult = readNumbers(node, L"VERSCHIEBUNG_MULT");
    if (mult.size() > 0) verschiebungMult_ = Vector2(mult[0], mult[0]);
    if (mult.size() > 1) verschiebungMult_.y = mult[1];
    readColor(node, L"TIP_COLOR1", tipColor1_);
    readColor(node, L"TIP_COLOR2", tipColor2_);
    readColor(node, L"COLOR_MARK", markColor_);
    readColor(node, L"COLOR_SELECT1", selectColor1_);
    readColor(node, L"COLOR_SELECT2", selectColor2_);
    if (const Orvo::XMLNode* sets = node.getChild(L"KARTENSET_SETS")) {
        // Values are taken in pairs; with 5 values the last one has no partner and is ignored.
        // Reading a second node adds to the list.
        for (uint32_t i = 0; i + 1 < sets->getValueCount(); i += 2) {
            setEntries_.emplace_back(sets->getValue(i)->getValue(), sets->getValue(i + 1)->getValue());
        }
    }
    for (size_t i = 0; i < emitters_.size(); ++i) {
        if (!EMITTERS[i].key) continue;
        if (const Orvo::XMLAttribute* a = node.findAttribute(EMITTERS[i].key)) emitters_[i] = a->getValue();
    }
    Orvo::readAttributeFlag(node, L"USE_TEXTURE_CHECK", useTextureCheck_);

    Orvo::TextureManager textures;
    textures.loadTextures(node, Orvo::TextureSizeLimits(1, 0xFFFFFFFFu, true, true));
    fillSlots(textures);
}

void Kartenset::fillSlots(const Orvo::TextureManager& textures) {
    for (uint32_t slot = 0; slot < SLOT_COUNT; ++slot) {
        const std::wstring name = slotTextureName(slot);
        Orvo::Texture2D* found = nullptr;
        if (!name.empty() && textures.findTexture2D(name, found)) {
            slots_[slot] = Orvo::Ref<Orvo::Texture2D>(found);
        } else if (slot >= BACK_FIRST + BACK_DESIGNS && slot < MARK_SLOT) {
            // Relies on the ascending loop: the plain back four slots earlier is already filled.
            // Slot 154 without a picture takes that of slot 150, which is BACK_3, or stays empty
            // if that is empty too.
            slots_[slot] = slots_[slot - BACK_DESIGNS];
        } else {
            // Clears what an earlier fill may have left, so no picture of an old set remains.
            slots_[slot].reset();
        }
    }
}

void Kartenset::setVisible(bool visible) {
    if (!visible) {
        // Several slots may hold the same texture, such as flat backs that fell back to plain
        // ones, so one texture can be suspended more than once.
        for (const auto& texture : slots_) {
            if (texture) texture->suspend();
        }
        return;
    }
    // Shown, each picture is read at its first draw (drawing resumes a
    // suspended picture), not all at once: a set has over a hundred pictures
    // of some 80 KB and a table shows a few dozen. Read together at the deal
    // they came out of the malloc heap and most went again at the next
    // second's idle check, leaving the heap some 9 MB larger. The ratios
    // need only the sizes, known without the pixels.
    showOnFirstDraw();
}

void Kartenset::showOnFirstDraw() { updateAspects(); }

void Kartenset::updateAspects() {
    for (uint32_t slot = 0; slot < SLOT_COUNT; ++slot) {
        float ratio = 1.0f;
        if (Orvo::Texture2D* texture = slots_[slot].get()) {
            const uint32_t width = texture->getWidth();
            const uint32_t height = texture->getHeight();
            // Converted before dividing, as whole numbers would give 0 for 88 x 128 instead of
            // 0.6875.
            if (height > 0) ratio = float(width) / float(height);
        }
        aspects_[slot] = ratio;
    }
}

Orvo::Texture2D* Kartenset::getTexture(uint32_t slot) const { return slot < SLOT_COUNT ? slots_[slot].get() : nullptr; }

float Kartenset::getAspect(uint32_t slot) const { return slot < SLOT_COUNT ? aspects_[slot] : 1.0f; }

void Kartenset::updateSize(float scale, float screenScale) {
    // A scale of 0 gives the smallest size and 1 the largest; the value is not clamped. Widths 80
    // to 100 at scale 0.5 and screen factor 2 give 180.
    size_ = (minSize_ + (maxSize_ - minSize_) * scale) * screenScale;
}

const std::wstring& Kartenset::getEmitterName(KartensetEmitter emitter) const {
    // Static because a reference to it is returned; COUNT or any larger value ends up here.
    static const std::wstring none;
    const size_t index = size_t(emitter);
    return index < emitters_.size() ? emitters_[index] : none;
}

}  // namespace Solitaire
