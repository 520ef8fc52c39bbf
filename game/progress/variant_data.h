#pragma once
// The part of each variant that belongs to the player: its saved game and
// its variant statistics. While a profile is active they live in the
// variants; the profile keeps them in its PROFILE_DATA node, one
// VARIANT_DATA child per variant that has either.
#include "game/progress/highscore.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

// Empties every variant's saved game and releases its statistics, then reads
// each VARIANT_DATA child of node into the variant it names (a later child
// for the same variant replaces the saved game and reads into the
// statistics the earlier one made). Children naming a variant the catalogue
// lacks are dropped.
void readVariantData(Orvo::XMLNode& node, VariantProgressSlots& slots);
// Appends to node one VARIANT_DATA per variant with a saved game or
// statistics, in catalogue order: QUICK_SAVE, STATISTIK, then CAT_NAME,
// GAME_NAME, VAR_NAME.
void writeVariantData(Orvo::XMLNode& node, const VariantProgressSlots& slots);

}  // namespace Solitaire
