/*
 * Moves the player's share of the variants between the slots and a node's VARIANT_DATA children.
 * The slots point at the saved game and the statistics reference, so reading and writing work on
 * these directly, and a null pointer in a slot skips that part.
 */
#include "game/progress/variant_data.h"

#include <memory>

#include "engine/core/xml_node.h"

namespace Solitaire {

void readVariantData(Orvo::XMLNode& node, VariantProgressSlots& slots) {
    // The wipe comes first because a variant that node does not mention would otherwise keep the
    // data of the profile before.
    for (VariantProgressSlot& slot : slots) {
        if (slot.savedGame) slot.savedGame->clear();
        if (slot.variantStatistik) slot.variantStatistik->reset();
    }
    for (auto& child : node.children) {
        if (child->name != L"VARIANT_DATA") continue;
        VariantProgressSlot* slot = findVariantSlotOf(*child, slots);
        if (!slot) continue;
        if (const Orvo::XMLNode* quickSave = child->getChild(L"QUICK_SAVE"); quickSave && slot->savedGame) {
            *slot->savedGame = *quickSave;
        }
        Orvo::XMLNode* statistik = child->getChild(L"STATISTIK");
        if (!statistik || !slot->variantStatistik) continue;
        // The slot pointer was tested above; this asks whether the reference it points at already
        // holds statistics.
        if (*slot->variantStatistik) {
            (*slot->variantStatistik)->readConfig(*statistik);
        } else {
            *slot->variantStatistik = Orvo::Ref<Statistik>::adopt(new Statistik(*statistik));
        }
    }
}

void writeVariantData(Orvo::XMLNode& node, const VariantProgressSlots& slots) {
    for (const VariantProgressSlot& slot : slots) {
        auto data = std::make_unique<Orvo::XMLNode>(L"VARIANT_DATA");
        if (slot.savedGame && !slot.savedGame->isEmpty()) {
            // A copy, because the node is renamed for the output and the saved game itself must
            // stay as it is.
            auto quickSave = std::make_unique<Orvo::XMLNode>(*slot.savedGame);
            quickSave->setName(L"QUICK_SAVE");
            data->addChild(std::move(quickSave));
        }
        if (slot.variantStatistik && *slot.variantStatistik) {
            (*slot.variantStatistik)->writeConfig(data->addChild(L"STATISTIK"));
        }
        if (data->children.empty()) continue;
        data->addAttribute(L"CAT_NAME", slot.categorie);
        data->addAttribute(L"GAME_NAME", slot.game);
        data->addAttribute(L"VAR_NAME", slot.variant);
        node.addChild(std::move(data));
    }
}

}  // namespace Solitaire
