/*
 * Keeps a small copy of a dealt table on which a search can list moves, make them, take them back
 * and recognise positions. make builds it from the live table or refuses a game the copy cannot
 * play; the rules stay in the live piles, reached through source, so those must outlive the copy.
 * Piles hold card numbers from bottom to top and cards hold their pile and place, two views that
 * must agree. Moves change them through push, erase, setFace and setRest, which log for undo;
 * restore sets a whole position and empties the log.
 */
#include "game/table/search/compact_table.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "game/table/cards/karte.h"
#include "game/table/hint_finder.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/pile_rule_checks.h"
#include "game/table/rules/rule_vocabulary.h"

namespace compact_search {

const Solitaire::PileRules& CompactTable::Access::rules(const Pile& pile) { return pile.source->rules; }
const std::wstring& CompactTable::Access::name(const Pile& pile) { return pile.source->getName(); }

// Refuses whatever the move code here does not carry out, so that a copy, once made, plays by the
// table's rules. On refusal the result is empty and why, if given, gets the reason.
std::optional<CompactTable> CompactTable::make(const Solitaire::Kartenmanager& table, std::string* why) {
    using namespace Solitaire;
    auto refuse = [why](const std::string& reason) {
        if (why) *why = reason;
        return std::optional<CompactTable>();
    };
    std::optional<CompactTable> made(std::in_place);
    CompactTable& copy = *made;
    copy.cardsNotInGoal_ = table.cardsNotInGoal;
    std::unordered_map<const Karte*, uint16_t> numbers;
    for (size_t i = 0; i < table.getCards().size(); ++i) {
        const Karte* card = table.getCards()[i];
        if (!card) return refuse("a card slot is empty");
        if (card->isExtra() || card->getIsJoker() || card->hasLocks()) return refuse("a star, joker or locked card");
        // A card's number is its index in the table's card list; piles, moves, the log and
        // snapshots name cards by it.
        numbers[card] = static_cast<uint16_t>(i);
        copy.cards_.push_back({card->getFarbe(), card->getWert(), card->isFaceUp(), -1, 0, nullptr});
    }
    std::set<std::wstring> names;
    // The bits that pass make up 0x2F; shuffling (0x10) and CLICK_LEER_DO_KOVA (0x40) lead to a
    // refusal, as clickEmpty has no step for them.
    constexpr uint32_t emptyBits =
        CLICK_LEER_HOLEN_VERKN_ALLE | CLICK_LEER_STAPEL_VERDECKEN | CLICK_LEER_STAPEL_SICHTBAR | CLICK_LEER_HOLEN_XMULT;
    // The bits that pass make up 0x3B, so turning the linked piles (0x04) is refused.
    // RESET_MULTIPLIER and MAKE_AUTOTIP pass, though clickFaceDown changes nothing for them.
    constexpr uint32_t faceDownBits = CLICK_VERDECKT_AUFDECKEN | CLICK_VERDECKT_MOVE_VERKN_STAPEL |
                                      CLICK_VERDECKT_XMULT | CLICK_VERDECKT_RESET_MULTIPLIER |
                                      CLICK_VERDECKT_MAKE_AUTOTIP;
    for (const Kartenstapel* pile : table.getPiles()) {
        if (!pile) return refuse("a pile slot is empty");
        // Narrowed for the reason texts only; comparisons and look-ups use the wide name.
        const std::string named(pile->getName().begin(), pile->getName().end());
        // Rules refer to piles by name and indexOf gives the first match, so names have to be
        // unique.
        if (!names.insert(pile->getName()).second) return refuse("two piles named " + named);
        if (pile->rules.pairs || !pile->pairGoal.empty()) return refuse(named + " makes pairs");
        if (pile->autoFillOn || !pile->autoFill.empty()) return refuse(named + " fills itself");
        if ((pile->clickOnLeer & ~emptyBits) != 0) return refuse(named + " shuffles or turns on a click");
        if ((pile->clickOnVerdeckt & ~faceDownBits) != 0) return refuse(named + " turns its linked piles");
        Pile compact;
        compact.source = pile;
        compact.index = static_cast<int16_t>(copy.piles_.size());
        compact.restCountHolen = pile->restCountHolen;
        const Kartenstapel::Anordnung* root = pile->getRootAnordnung();
        compact.hasRoot = root != nullptr;
        // One straight chain: each arrangement leads to at most one,
        // which comes after it alone.
        std::set<const Kartenstapel::Anordnung*> seen;
        for (const Kartenstapel::Anordnung* a = root; a;) {
            if (!seen.insert(a).second) return refuse(named + " chains its arrangements in a ring");
            const uint32_t most = a->getMaxCards();
            // The capacity is the sum along the chain: arrangements of 1 and 12 cards give 13. A
            // single unlimited one makes the pile unlimited, and it stays so for the rest of the
            // chain.
            compact.capacity =
                most == Kartenstapel::UNLIMITED || compact.capacity == NO_LIMIT ? NO_LIMIT : compact.capacity + most;
            if (a->getSuccessors().size() > 1) return refuse(named + " branches its arrangements");
            const Kartenstapel::Anordnung* next = a->getSuccessors().empty() ? nullptr : a->getSuccessors()[0];
            if (next && next->getPredecessors().size() != 1) return refuse(named + " joins arrangements");
            a = next;
        }
        // The last entry is the top card from here on. A card that is not in the table's card list
        // would make at() throw.
        for (const Karte* card : pile->getCards(true, true)) compact.cards.push_back(numbers.at(card));
        copy.piles_.push_back(std::move(compact));
    }
    // Runs after the piles are all numbered, since a pile may link to a later one. The order of
    // the list is kept, because cards are dealt in it; an unknown name becomes -1, which the click
    // code skips.
    for (Pile& pile : copy.piles_)
        for (const std::wstring& name : pile.source->rules.linkedPiles) pile.linked.push_back(copy.indexOf(name));
    // Which pile may hand cards to which: each names the other.
    const size_t n = copy.piles_.size();
    // One row per giving pile: with 10 piles, entry 2 * 10 + 7 = 27 tells whether pile 2 may give
    // to pile 7.
    copy.reach_.assign(n * n, 0);
    for (size_t from = 0; from < n; ++from)
        for (size_t to = 0; to < n; ++to) {
            const auto& src = copy.piles_[to].source->rules.sourcePiles;
            const auto& dst = copy.piles_[from].source->rules.targetPiles;
            // Both sides must agree: the receiver lists the giver as a source and the giver lists
            // the receiver as a target.
            copy.reach_[from * n + to] =
                std::find(src.begin(), src.end(), copy.piles_[from].source->getName()) != src.end() &&
                std::find(dst.begin(), dst.end(), copy.piles_[to].source->getName()) != dst.end();
        }
    copy.relink();
    copy.findSwappable();
    return made;
}

namespace {

// Leaves out the lists of source, target and linked piles: they hold names, which swappable has to
// trade before it can compare them. A new rule field that affects play belongs in here, or piles
// that differ in it would count as equal.
bool compactSameRules(const Solitaire::PileRules& a, const Solitaire::PileRules& b) {
    return a.acceptSuit == b.acceptSuit && a.acceptRank == b.acceptRank && a.acceptSuitEmpty == b.acceptSuitEmpty &&
           a.acceptRankEmpty == b.acceptRankEmpty && a.moveSuit == b.moveSuit && a.moveRank == b.moveRank &&
           a.acceptRunSize == b.acceptRunSize && a.minAcceptRunSize == b.minAcceptRunSize &&
           a.acceptRunCheck == b.acceptRunCheck && a.canMoveRun == b.canMoveRun && a.moveRun == b.moveRun &&
           a.moveRunCheck == b.moveRunCheck && a.moveRunMaxSize == b.moveRunMaxSize &&
           a.maxSizeByEmptyLinked == b.maxSizeByEmptyLinked && a.onlyActiveIfLinkedEmpty == b.onlyActiveIfLinkedEmpty &&
           a.pairs == b.pairs && a.type == b.type && a.wrap.low == b.wrap.low && a.wrap.high == b.wrap.high &&
           a.wrap.on == b.wrap.on;
}

bool compactNames(const std::vector<std::wstring>& list, const std::wstring& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The list with the two names traded.
std::vector<std::wstring> compactTraded(std::vector<std::wstring> list, const std::wstring& a, const std::wstring& b) {
    // The else matters: a name just changed from a to b must not be changed back.
    for (std::wstring& name : list) {
        if (name == a)
            name = b;
        else if (name == b)
            name = a;
    }
    return list;
}

// Works on its own copies, so sorting leaves the callers' lists alone. Order and repeats make no
// difference, which suits lists that are only searched for a name.
bool compactSameSet(std::vector<std::wstring> a, std::vector<std::wstring> b) {
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    std::sort(b.begin(), b.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
    return a == b;
}

// A pile that hands its cards to its linked piles one after the other.
bool compactDealsInOrder(const Solitaire::Kartenstapel& pile) {
    // Either of the two fetch bits is enough, as the mask covers both. Fetching back counts too,
    // since it empties the linked piles in list order.
    return (pile.clickOnVerdeckt & Solitaire::CLICK_VERDECKT_MOVE_VERKN_STAPEL) != 0 ||
           (pile.clickOnLeer & Solitaire::CLICK_LEER_HOLEN_VERKN_ALLE) != 0;
}

}  // namespace

// Whether the piles a and b may trade places: the game is the same with
// their names traded in every list. Stocks that deal to both in order are
// added to guards.
bool CompactTable::swappable(size_t a, size_t b, std::vector<int16_t>& guards) const {
    // Checks everything that could tell the two piles apart, first their own settings, then the
    // name lists. guards may already hold entries when the answer is false, so the caller drops
    // them in that case.
    const Pile& pa = piles_[a];
    const Pile& pb = piles_[b];
    const Solitaire::Kartenstapel& sa = *pa.source;
    const Solitaire::Kartenstapel& sb = *pb.source;
    if (!compactSameRules(sa.rules, sb.rules) || sa.isZielstapel != sb.isZielstapel ||
        sa.clickOnLeer != sb.clickOnLeer || sa.clickOnVerdeckt != sb.clickOnVerdeckt ||
        sa.anzahlAufdecken != sb.anzahlAufdecken || pa.hasRoot != pb.hasRoot || pa.capacity != pb.capacity)
        return false;
    const std::wstring& na = sa.getName();
    const std::wstring& nb = sb.getName();
    // If A takes cards from B and C, and B from A and C, then A's list with the names traded reads
    // A and C, the same as B's. Linked piles are compared in order, because clicks work through
    // them in order.
    if (!compactSameSet(compactTraded(sa.rules.sourcePiles, na, nb), sb.rules.sourcePiles) ||
        !compactSameSet(compactTraded(sa.rules.targetPiles, na, nb), sb.rules.targetPiles) ||
        compactTraded(sa.rules.linkedPiles, na, nb) != sb.rules.linkedPiles)
        return false;
    // The other piles must name both or neither in each list, or a trade would change what they
    // can do.
    for (size_t i = 0; i < piles_.size(); ++i) {
        if (i == a || i == b) continue;
        const Solitaire::PileRules& rules = piles_[i].source->rules;
        for (const auto* list : {&rules.sourcePiles, &rules.targetPiles, &rules.linkedPiles})
            if (compactNames(*list, na) != compactNames(*list, nb)) return false;
        // Such a dealer gives the next card to the pile listed first, so while it can still deal,
        // it matters which pile stands where. key asks about this for each position.
        if (compactNames(rules.linkedPiles, na) && compactDealsInOrder(*piles_[i].source))
            guards.push_back(static_cast<int16_t>(i));
    }
    return true;
}

// Later piles are compared with the group's first one only. That is enough, since trades with the
// first pile, made one after another, can produce any order of the group.
void CompactTable::findSwappable() {
    groups_.clear();
    groupOf_.assign(piles_.size(), -1);
    for (size_t a = 0; a < piles_.size(); ++a) {
        if (groupOf_[a] >= 0) continue;
        SwapGroup group;
        group.piles.push_back(static_cast<int16_t>(a));
        for (size_t b = a + 1; b < piles_.size(); ++b) {
            std::vector<int16_t> guards;
            if (groupOf_[b] >= 0 || !swappable(a, b, guards)) continue;
            group.piles.push_back(static_cast<int16_t>(b));
            for (int16_t guard : guards)
                if (std::find(group.dealers.begin(), group.dealers.end(), guard) == group.dealers.end())
                    group.dealers.push_back(guard);
        }
        // A pile without a partner forms no group and keeps -1, so key mixes it in at its own
        // place.
        if (group.piles.size() < 2) continue;
        // The group is not yet in the list, so the list's size is the index it is about to get.
        for (int16_t member : group.piles) groupOf_[static_cast<size_t>(member)] = static_cast<int16_t>(groups_.size());
        groups_.push_back(std::move(group));
    }
}

std::vector<std::vector<int16_t>> CompactTable::swappableGroups() const {
    std::vector<std::vector<int16_t>> groups;
    for (const SwapGroup& group : groups_) groups.push_back(group.piles);
    return groups;
}

// A pile that may yet hand cards on: it holds some, can fetch more with a
// click, or some pile may give it cards.
bool CompactTable::mayDealAgain(const Pile& pile) const {
    // Leans towards true: a pile that could give cards counts even if no such move is legal now.
    // An empty Spider stock that nothing feeds gives false, and from then on its columns can be
    // treated as a set.
    if (!pile.cards.empty() || emptyClickActs(pile)) return true;
    const size_t n = piles_.size();
    for (size_t from = 0; from < n; ++from)
        if (reach_[from * n + static_cast<size_t>(pile.index)] != 0) return true;
    return false;
}

// The list is sorted by falling weight, and moves of equal weight keep the order of their piles.
// Wildcard and joker piles are not asked for moves.
std::vector<CompactTable::Move> CompactTable::legalMoves() {
    std::vector<Move> moves;
    for (Pile& pile : piles_) {
        const int32_t type = pile.source->rules.type;
        if (type == Solitaire::STAPELTYP_WILDCARD || type == Solitaire::STAPELTYP_JOKER ||
            type == Solitaire::STAPELTYP_WILDCARD_JOKER)
            continue;
        findMoves(pile, moves);
    }
    if (moves.empty()) return moves;
    std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.weight > b.weight; });
    // The weights made cumulative, as the table's list holds them.
    float sum = 0.0f;
    // Weights 3 and 1 become 0.75 and 1.0. From here on weight is a running share, so a caller
    // cannot read a move's own weight from it directly.
    for (const Move& move : moves) sum += move.weight;
    float running = 0.0f;
    for (Move& move : moves) {
        running += move.weight / sum;
        move.weight = running;
    }
    return moves;
}

// False means that nothing was changed or logged. The rules are not checked again, so a move
// should come from legalMoves for the position the copy is in.
bool CompactTable::apply(const Move& move) {
    switch (move.kind) {
    case MOVE: return applyMove(move);
    case FLIP: return clickFaceDown(piles_[static_cast<size_t>(move.pile)], move.card);
    case CLICK_EMPTY: return clickEmpty(piles_[static_cast<size_t>(move.pile)]);
    }
    return false;
}

// Takes the log back to an earlier length, newest change first. The order matters: a moved card
// has to leave its new pile before its old place can be filled. Lengths noted before a restore are
// no longer valid, as that empties the log.
void CompactTable::undo(size_t to) {
    while (log_.size() > to) {
        const Change change = log_.back();
        log_.pop_back();
        Pile& pile = piles_[static_cast<size_t>(change.pile)];
        switch (change.kind) {
        case Change::PUSHED: pile.cards.pop_back(); break;
        // insertAt writes no log entry, and it also sets the card's pile and place again, which
        // undoing a push leaves alone.
        case Change::ERASED: insertAt(pile, change.place, change.card); break;
        case Change::FACE: cards_[change.card].up = change.value != 0; break;
        case Change::REST: pile.restCountHolen = change.value; break;
        }
    }
}

uint64_t CompactTable::pileKey(const Pile& pile) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    // Cut to 16 bits, the width a snapshot keeps; a rest of -1 goes in as 0xFFFF.
    mix(static_cast<uint64_t>(static_cast<int64_t>(pile.restCountHolen)) & 0xFFFF);
    for (uint16_t number : pile.cards) {
        const Card& c = cards_[number];
        // Suit, rank and face are mixed in, not the card number, so equal cards of two decks give
        // the same key. An ace of spades gives 2 * 13 + 0 = 26, then 53 face up or 52 face down.
        mix(static_cast<uint64_t>(c.suit * 13 + c.rank) * 2 + (c.up ? 1 : 0));
    }
    mix(0xFFFF);
    return h;
}

// Positions that differ only by a trade of interchangeable piles get the same key, so a search
// visits them once. Two such columns with the keys 9 and 4 are mixed in as 4, 9 whichever stands
// first.
uint64_t CompactTable::key() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        // Whole words: each pile's key is mixed in bit by bit.
        h ^= v;
        h *= 0x100000001B3ull;
        // A multiplication carries changes only towards the higher bits; the shift brings them
        // down again, so that later words meet them in the low bits too.
        h ^= h >> 29;
    };
    std::vector<char> done(groups_.size(), 0);
    std::vector<uint64_t> members;
    for (size_t i = 0; i < piles_.size(); ++i) {
        const int16_t group = groupOf_[i];
        if (group < 0) {
            mix(pileKey(piles_[i]));
            continue;
        }
        const SwapGroup& swap = groups_[static_cast<size_t>(group)];
        bool asSet = true;
        // A group without dealers is a set from the start. Otherwise one dealer that may still
        // deal is enough to key the piles by place. The answer is the same for all members, as it
        // rests on the group's dealers alone.
        for (int16_t dealer : swap.dealers) asSet = asSet && !mayDealAgain(piles_[static_cast<size_t>(dealer)]);
        if (!asSet) {
            mix(pileKey(piles_[i]));
            continue;
        }
        // The group once, at its first pile, its piles' keys in order.
        if (done[static_cast<size_t>(group)] != 0) continue;
        done[static_cast<size_t>(group)] = 1;
        members.clear();
        for (int16_t member : swap.piles) members.push_back(pileKey(piles_[static_cast<size_t>(member)]));
        std::sort(members.begin(), members.end());
        mix(0x5157A9u);
        for (uint64_t member : members) mix(member);
    }
    return h;
}

namespace {
// The top bit of a snapshot entry is the face, so card numbers must stay below 32768. Card 5 is
// stored as 0x8005 face up and as 0x0005 face down.
constexpr uint16_t COMPACT_FACE_UP = 0x8000;
}

// For each pile the rest count, the number of cards and then the cards from the bottom up. With
// 104 cards in 13 piles that makes 104 + 2 * 13 = 130 entries.
CompactTable::Snapshot CompactTable::snapshot() const {
    Snapshot position;
    position.reserve(cards_.size() + 2 * piles_.size());
    for (const Pile& pile : piles_) {
        position.push_back(static_cast<uint16_t>(static_cast<int16_t>(pile.restCountHolen)));
        position.push_back(static_cast<uint16_t>(pile.cards.size()));
        for (uint16_t number : pile.cards)
            position.push_back(static_cast<uint16_t>(number | (cards_[number].up ? COMPACT_FACE_UP : 0)));
    }
    return position;
}

// The snapshot must come from a table with the same piles and cards, since it is read by position
// without a check. Cards are first taken off their piles, so one that the snapshot does not hold
// keeps no old place.
void CompactTable::restore(const Snapshot& position) {
    log_.clear();
    for (Card& c : cards_) c.pile = -1;
    size_t at = 0;
    for (Pile& pile : piles_) {
        // The cast through a signed 16-bit value brings a negative rest count back: 0xFFFF becomes
        // -1.
        pile.restCountHolen = static_cast<int16_t>(position[at++]);
        const size_t count = position[at++];
        pile.cards.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint16_t entry = position[at++];
            const uint16_t number = static_cast<uint16_t>(entry & ~COMPACT_FACE_UP);
            pile.cards[i] = number;
            Card& c = cards_[number];
            c.up = (entry & COMPACT_FACE_UP) != 0;
            c.pile = pile.index;
            c.place = static_cast<uint16_t>(i);
        }
    }
}

// The table sets how many cards stay off the goals in a won game; with 0, all cards have to be
// there. The count must match exactly.
bool CompactTable::won() const {
    int32_t offGoal = 0;
    for (const Pile& pile : piles_)
        if (pile.source->isZielstapel == 0) offGoal += static_cast<int32_t>(pile.cards.size());
    return offGoal == cardsNotInGoal_;
}

// Stricter than key: it compares card numbers and the places of the piles, so equal cards or
// interchangeable piles that have traded places make a difference here.
bool CompactTable::samePosition(const CompactTable& other) const {
    if (piles_.size() != other.piles_.size() || cards_.size() != other.cards_.size()) return false;
    for (size_t i = 0; i < piles_.size(); ++i) {
        if (piles_[i].cards != other.piles_[i].cards || piles_[i].restCountHolen != other.piles_[i].restCountHolen)
            return false;
        for (uint16_t number : piles_[i].cards)
            if (cards_[number].up != other.cards_[number].up) return false;
    }
    return true;
}

// The rule templates see cards and piles through Access, so the rules are not written a second
// time for the copy. target is the pile's top card, or null when the pile is empty.
bool CompactTable::accepts(const Pile& pile, const std::vector<Card*>& run, Card* target) const {
    return Solitaire::pileAccepts<Access>(pile, run, target);
}

bool CompactTable::matchesPair(const Pile& pile, const Card& lower, const Card* upper, int suitRule, int rankRule,
                               const std::vector<Card*>& run) const {
    return Solitaire::pileMatchesPair<Access>(pile, lower, upper, suitRule, rankRule, run);
}

uint32_t CompactTable::maxRunSize(const Pile& pile) const { return Solitaire::pileMaxRunSize<Access>(pile); }

int16_t CompactTable::indexOf(const std::wstring& name) const {
    for (const Pile& pile : piles_)
        if (pile.source->getName() == name) return pile.index;
    return -1;
}

// Points the piles and cards at this copy and their places.
void CompactTable::relink() {
    // The table pointers hold this object's address, so they have to be set again whenever its
    // contents end up in another object.
    for (Pile& pile : piles_) {
        pile.table = this;
        for (size_t i = 0; i < pile.cards.size(); ++i) {
            Card& c = cards_[pile.cards[i]];
            c.pile = pile.index;
            c.place = static_cast<uint16_t>(i);
        }
    }
    for (Card& c : cards_) c.table = this;
}

// Cards from the given place upwards move up by one, so their places are written anew. Meant for
// undo, as it logs nothing.
void CompactTable::insertAt(Pile& pile, uint16_t place, uint16_t number) {
    pile.cards.insert(pile.cards.begin() + place, number);
    for (size_t i = place; i < pile.cards.size(); ++i) {
        cards_[pile.cards[i]].pile = pile.index;
        cards_[pile.cards[i]].place = static_cast<uint16_t>(i);
    }
}

void CompactTable::push(Pile& pile, uint16_t number) {
    cards_[number].pile = pile.index;
    // Read before the card is added: the old size is the new card's place.
    cards_[number].place = static_cast<uint16_t>(pile.cards.size());
    pile.cards.push_back(number);
    log_.push_back({Change::PUSHED, pile.index, number, 0, 0});
}

// The card belongs to no pile until a push follows. The log keeps the place it left, so undo can
// put it back even in the middle of a pile.
void CompactTable::erase(Pile& pile, uint16_t place) {
    const uint16_t number = pile.cards[place];
    pile.cards.erase(pile.cards.begin() + place);
    for (size_t i = place; i < pile.cards.size(); ++i) cards_[pile.cards[i]].place = static_cast<uint16_t>(i);
    cards_[number].pile = -1;
    log_.push_back({Change::ERASED, pile.index, number, place, 0});
}

void CompactTable::setFace(uint16_t number, bool up) {
    Card& c = cards_[number];
    if (c.up == up) return;
    // The old face is logged. undo looks up a pile for each entry, even for a change of face, so a
    // card in no pile is logged with pile 0 to keep the index valid.
    log_.push_back({Change::FACE, c.pile < 0 ? int16_t{0} : c.pile, number, 0, c.up ? 1 : 0});
    c.up = up;
}

void CompactTable::setRest(Pile& pile, int32_t rest) {
    log_.push_back({Change::REST, pile.index, 0, 0, pile.restCountHolen});
    pile.restCountHolen = rest;
}

// A pile's entries of the move list, the way the hint finder finds them.
void CompactTable::findMoves(Pile& pile, std::vector<Move>& moves) {
    using namespace Solitaire;
    if (!pile.hasRoot) return;
    const Kartenstapel& source = *pile.source;
    const HintWeights weights;
    // A face-down top that a click acts on is the pile's single entry: its other cards are not
    // offered until that card is turned or gone.
    if (source.clickOnVerdeckt != 0 && !pile.cards.empty() && !cards_[pile.cards.back()].up) {
        Move flip;
        flip.kind = FLIP;
        flip.pile = pile.index;
        flip.card = pile.cards.back();
        flip.weight = source.rules.type == STAPELTYP_TABLEAU ? weights.tableauFlip : weights.flip;
        moves.push_back(flip);
        return;
    }
    const size_t before = moves.size();
    const uint32_t budget = Solitaire::pileMaxRunSize<Access>(pile);
    const size_t n = piles_.size();
    // Goes from the bottom up, so of two runs with the same weight the longer one comes first in
    // the list.
    for (size_t i = 0; i < pile.cards.size(); ++i) {
        Card& grabbed = cards_[pile.cards[i]];
        if (!grabbed.up || !Solitaire::pileCanPickUp<Access>(pile, grabbed)) continue;
        const std::vector<Card*> run = Access::runAbove(grabbed, budget);
        // Tells whether the run already lies properly where it is; between ordinary piles this
        // picks the weight of the move.
        const bool legal = liesLegallyHere(pile, grabbed, run);
        for (Pile& target : piles_) {
            if (&target == &pile || !reach_[static_cast<size_t>(pile.index) * n + target.index]) continue;
            Card* onto = target.cards.empty() ? nullptr : &cards_[target.cards.back()];
            if (!Solitaire::pileAccepts<Access>(target, run, onto)) continue;
            Move move;
            move.kind = MOVE;
            move.pile = pile.index;
            move.target = target.index;
            move.card = pile.cards[i];
            move.targetCard = onto ? target.cards.back() : -1;
            move.runSize = static_cast<uint16_t>(run.size());
            const Kartenstapel& to = *target.source;
            // The goals decide the weight first: within the goals, off a goal, onto a goal. What
            // is left goes by whether the run lay properly before.
            if (source.isZielstapel != 0)
                move.weight = to.isZielstapel != 0 ? weights.goalToGoal : weights.fromGoal;
            else if (to.isZielstapel != 0)
                move.weight = weights.toGoal;
            else
                move.weight = legal ? weights.legal : weights.other;
            if ((source.isZielstapel == 0 && to.isZielstapel != 0) || to.rules.pairs)
                move.direction = 1;
            else if (source.isZielstapel != 0 && to.isZielstapel == 0)
                move.direction = -1;
            moves.push_back(move);
        }
    }
    if (moves.size() > before) return;
    if (pile.cards.empty() && emptyClickActs(pile)) {
        Move click;
        click.kind = CLICK_EMPTY;
        click.pile = pile.index;
        click.weight = HINT_EMPTY_CLICK_WEIGHT;
        moves.push_back(click);
    }
}

// The card lies on the one below by the pile's building rules, or at the
// bottom by its rules for an empty pile; never on a face-down card.
bool CompactTable::liesLegallyHere(const Pile& pile, Card& card, const std::vector<Card*>& run) const {
    const Solitaire::PileRules& rules = pile.source->rules;
    if (const Card* below = Access::cardBelow(card))
        return below->up && matchesPair(pile, *below, &card, rules.acceptSuit, rules.acceptRank, run);
    // The bottom card takes the place of the lower card with none on it, and the rules for an
    // empty pile apply.
    return matchesPair(pile, card, nullptr, rules.acceptSuitEmpty, rules.acceptRankEmpty, run);
}

// Tells whether a click on the empty pile would get anywhere. Fetching needs a card in some linked
// pile; a pile whose bits ask for no fetching counts as acting. A rest count of 0 stops it, a
// negative one never runs out.
bool CompactTable::emptyClickActs(const Pile& pile) const {
    using namespace Solitaire;
    const uint32_t bits = pile.source->clickOnLeer;
    if (bits == 0) return false;
    if ((bits & CLICK_LEER_HOLEN_XMULT) && pile.restCountHolen == 0) return false;
    if (!(bits & CLICK_LEER_HOLEN_VERKN_ALLE)) return true;
    for (int16_t linked : pile.linked)
        if (linked >= 0 && !piles_[static_cast<size_t>(linked)].cards.empty()) return true;
    return false;
}

bool CompactTable::applyMove(const Move& move) {
    Pile& from = piles_[static_cast<size_t>(move.pile)];
    Pile& to = piles_[static_cast<size_t>(move.target)];
    const Card& grabbed = cards_[static_cast<size_t>(move.card)];
    // Guards against a move from another position: the card must still be in the pile with enough
    // cards from it upwards. Place 5 and a run of 3 fit a pile of 8, as 5 + 3 = 8.
    if (grabbed.pile != from.index || grabbed.place + move.runSize > from.cards.size()) return false;
    const uint16_t place = grabbed.place;
    // The numbers are copied first, because erasing shifts the cards the run is read from.
    std::vector<uint16_t> run(from.cards.begin() + place, from.cards.begin() + place + move.runSize);
    // The same place is erased each time, since the next card of the run slides down into it.
    // Pushing from the lowest card up then keeps the run's order.
    for (size_t i = 0; i < run.size(); ++i) erase(from, place);
    for (uint16_t number : run) push(to, number);
    return true;
}

// Deals or turns as the pile's bits say, after checking that the named card is still its face-down
// top.
bool CompactTable::clickFaceDown(Pile& pile, int32_t number) {
    using namespace Solitaire;
    if (!pile.hasRoot || pile.cards.empty() || pile.cards.back() != number) return false;
    if (cards_[static_cast<size_t>(number)].up) return false;
    const uint32_t bits = pile.source->clickOnVerdeckt;
    if (bits == 0) return false;
    // With anzahlAufdecken at 3 and one linked pile, three cards go over one by one and the third
    // ends on top. A pile of two hands over both, and the last pass does nothing.
    const uint32_t repeats = (bits & CLICK_VERDECKT_XMULT) ? pile.source->anzahlAufdecken : 1;
    for (uint32_t k = 0; k < repeats; ++k) {
        if (pile.cards.empty()) continue;
        uint16_t acting = pile.cards.back();
        if (bits & CLICK_VERDECKT_MOVE_VERKN_STAPEL) {
            // One card to each linked pile in list order, as in a Spider deal; when the cards run
            // out, the later piles get none.
            for (int16_t linked : pile.linked) {
                if (pile.cards.empty()) break;
                if (linked < 0) continue;
                acting = pile.cards.back();
                erase(pile, static_cast<uint16_t>(pile.cards.size() - 1));
                push(piles_[static_cast<size_t>(linked)], acting);
                if (bits & CLICK_VERDECKT_AUFDECKEN) setFace(acting, true);
            }
        }
        // A card that was dealt is already face up by now, so this changes nothing for it; without
        // dealing, it turns the top card where it lies.
        if (bits & CLICK_VERDECKT_AUFDECKEN) setFace(acting, true);
    }
    return true;
}

// Does not check that the pile is empty; findMoves offers the click only then.
bool CompactTable::clickEmpty(Pile& pile) {
    using namespace Solitaire;
    const uint32_t bits = pile.source->clickOnLeer;
    if (bits == 0) return false;
    if (bits & CLICK_LEER_HOLEN_XMULT) {
        if (pile.restCountHolen == 0) return false;
        // A count above 0 is used up by one per click: 2 allows two clicks, then the line above
        // refuses. A negative count is left as it is.
        if (pile.restCountHolen > 0) setRest(pile, pile.restCountHolen - 1);
    }
    if (!(bits & CLICK_LEER_HOLEN_VERKN_ALLE)) return true;
    // A waste of a, b, c from the bottom becomes c, b, a, so a is drawn first once more. With
    // several linked piles, the first in the list ends up lowest.
    for (int16_t index : pile.linked) {
        if (index < 0) continue;
        Pile& linked = piles_[static_cast<size_t>(index)];
        // Taken from the top: the waste comes back in reverse order.
        while (!linked.cards.empty()) {
            const uint16_t number = linked.cards.back();
            erase(linked, static_cast<uint16_t>(linked.cards.size() - 1));
            push(pile, number);
            // If both bits are set, face up wins.
            if (bits & CLICK_LEER_STAPEL_SICHTBAR)
                setFace(number, true);
            else if (bits & CLICK_LEER_STAPEL_VERDECKEN)
                setFace(number, false);
        }
    }
    return true;
}

}  // namespace compact_search
