// The pile side of what a card reads.
#include "game/table/cards/card_look.h"
#include "game/table/cards/karte.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/pile_rules.h"

namespace Solitaire::card_look {

// The speed is passed as the address of this function's own parameter, which is valid only until
// the call returns.
void relayoutPile(Kartenstapel& pile, float speed) { pile.relayout(&speed, nullptr); }

void pileTooltip(Kartenstapel& pile, std::wstring& out, bool& accepts) {
    pile.getTooltipText(out, false, false, false);
    // Both parts must be set: a pile whose suit or rank rule is NICHTS counts as accepting
    // nothing.
    accepts = pile.rules.acceptSuit != FARBE_NICHTS && pile.rules.acceptRank != WERT_NICHTS;
}

bool pileCanPickUp(const Kartenstapel& pile, Karte& card) { return pile.canPickUp(&card); }

// Resolves the pile's accept rules against this card's suit and rank. Both rank entries start as
// WERT_NICHTS, and the return value is the count resolveWert reports.
int32_t pileAcceptedBy(const Kartenstapel& pile, const Karte& card, int32_t& suitCode, int32_t (&rankCodes)[2]) {
    suitCode = resolveFarbe(pile.rules.acceptSuit, card.getFarbe());
    std::array<int32_t, 2> ranks{WERT_NICHTS, WERT_NICHTS};
    const int32_t count = resolveWert(pile.rules.acceptRank, card.getWert(), pile.rules.wrap, pile.rules.pairs, ranks);
    rankCodes[0] = ranks[0];
    rankCodes[1] = ranks[1];
    return count;
}

}  // namespace Solitaire::card_look
