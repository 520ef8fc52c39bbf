#pragma once
// What a pile asks of the table it lies on: the card manager hands itself
// to each pile as it reads the variant (Kartenstapel::setTable). A pile
// without a table finds no other pile, template or card and drops its
// reports.
#include <string>
#include <vector>

namespace Solitaire {

class Karte;
class Kartenstapel;

class PileTable {
public:
    // Every pile of the table, in the order the variant lists them.
    virtual const std::vector<Kartenstapel*>& getPiles() const = 0;
    // The first pile of that name, else null.
    virtual Kartenstapel* findPile(const std::wstring& name) const = 0;
    // The pile template (STAPEL_VORLAGE) of that name, else null.
    virtual Kartenstapel* findTemplate(const std::wstring& name) const = 0;
    // The table's cards, where a saved pile finds its cards by id.
    virtual const std::vector<Karte*>& getCards() const = 0;
    // A free star card (suit EXTRA) lies open on the pile.
    virtual void reportExtraCard(Kartenstapel& pile, Karte& card) = 0;
    // MAKE_AUTOTIP: the pile asks for a hint.
    virtual void requestHint() = 0;
    // Every card rested at the table's last update of its cards, and none
    // has changed since (Karte::changeCount). Not known: false.
    virtual bool cardsAtRest() const { return false; }

protected:
    PileTable() = default;
    PileTable(const PileTable&) = default;
    PileTable& operator=(const PileTable&) = default;
    ~PileTable() = default;
};

}  // namespace Solitaire
