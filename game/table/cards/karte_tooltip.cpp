/*
 * Builds a card's tooltip text: first the pile's lines, then, for a face-up card that is not an
 * extra, its suit and rank, whether the pile lets it be picked up and what may be laid on it, with
 * textSeparator between the parts.
 */
#include "game/table/cards/card_look.h"
#include "game/table/cards/karte.h"
#include "game/table/rules/rule_vocabulary.h"

namespace Solitaire {

void Karte::getTooltipText(std::wstring& out, bool withPile, bool withAccepted, bool withAcceptedToo) {
    tooltipDirty = false;
    bool accepts = true;
    std::wstring text;
    // The pile also sets accepts, which is read further down; without withPile it stays true.
    if (withPile && pile) card_look::pileTooltip(*pile, text, accepts);
    if (isFaceUp() && !isExtra()) {
        // The pile's lines and the card's are kept apart; nothing to keep apart
        // from when the pile has none.
        if (withPile && pile && !text.empty()) text += textSeparator;
        text += farbeText(suit) + L" " + wertText(rank);
        if (pile) {
            text += textSeparator;
            text += card_look::text(card_look::pileCanPickUp(*pile, *this) ? L"VERSCHIEBBAR" : L"NICHT_VERSCHIEBBAR");
        }
        // Only the top card of a stack tells what it accepts, and both flags must be set.
        if (pile && coveringCards.empty() && withAccepted && withAcceptedToo) {
            int32_t suitCode = FARBE_NICHTS;
            int32_t ranks[2] = {WERT_NICHTS, WERT_NICHTS};
            const int32_t count = card_look::pileAcceptedBy(*pile, *this, suitCode, ranks);
            if (!accepts) {
                text += textSeparator + card_look::text(L"AKZEPTIERT") + wertText(WERT_NICHTS);
            } else if (suitCode != FARBE_NICHTS && ranks[0] != WERT_NICHTS) {
                text += textSeparator + card_look::text(L"AKZEPTIERT");
                // A suit or rank that stands for all is not spelled out beside a definite one: any
                // suit with one rank shows only the rank.
                if (suitCode == FARBE_ALLES && ranks[0] == WERT_ALLES)
                    text += farbeText(suitCode);
                else if (suitCode == FARBE_ALLES)
                    text += wertText(ranks[0]);
                else if (ranks[0] == WERT_ALLES)
                    text += farbeText(suitCode);
                else
                    text += farbeText(suitCode) + L" " + wertText(ranks[0]);
                // The second rank is filled in only for a count above 1.
                if (count > 1 && ranks[0] != WERT_ALLES) text += L", " + wertText(ranks[1]);
            }
        }
    }
    const std::wstring& separator = textSeparator;
    // Strips every separator left at the end. The test for an empty separator is needed because an
    // empty one would match forever without shortening the text.
    while (!separator.empty() && text.size() >= separator.size() &&
           text.compare(text.size() - separator.size(), separator.size(), separator) == 0)
        text.resize(text.size() - separator.size());
    out = text;
}

}  // namespace Solitaire
