#pragma once
// The exchange of two cards' places, which the shuffle power and the shuffle
// bonus are built on.
#include "game/table/piles/anordnung.h"

namespace Solitaire {

class Karte;

// The two cards trade their place data (Karte::swapPlaceState); false, with
// nothing changed, when either is missing, the same card, an EXTRA card, a
// wildcard or a joker.
bool swapCardData(Karte* a, Karte* b);

// a must lie in arrangementA's card list and b in arrangementB's, and the
// data swap must succeed, else false and nothing changes. Then b takes a's
// slot and a takes b's, and the piles of both arrangements link their cards
// afresh. Each card's pile, pile name and tooltip follow its new slot.
bool swapCardPlaces(Karte* a, Kartenstapel::Anordnung* arrangementA, Karte* b, Kartenstapel::Anordnung* arrangementB);

}  // namespace Solitaire
