// A pile's part of a saved game: which cards each of its arrangements holds,
// in lying order, by card id, and how many fetches of its linked piles are
// left.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/kartenstapel.h"

namespace Solitaire {

namespace {

// The card of that id, or null; ids are written as plain decimal numbers and
// anything else names no card.
Karte* stapelStateCardOf(const std::vector<Karte*>& cards, const std::wstring& text) {
    if (text.empty() || text.size() > 10) return nullptr;
    uint64_t id = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return nullptr;
        id = id * 10 + static_cast<uint64_t>(c - L'0');
    }
    for (Karte* card : cards)
        if (card && card->getId() == id) return card;
    return nullptr;
}

// A fetch count as saved: -1 (no limit) or a plain decimal number; false for
// anything else.
bool stapelStateFetches(const std::wstring& text, int32_t& fetches) {
    if (text == L"-1") {
        fetches = -1;
        return true;
    }
    if (text.empty() || text.size() > 10) return false;
    int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + (c - L'0');
    }
    if (value > INT32_MAX) return false;
    fetches = static_cast<int32_t>(value);
    return true;
}

}  // namespace

void Kartenstapel::Anordnung::writeState(Orvo::XMLNode& node) {
    writeConfig(node);
    for (const Karte* card : cards_) node.addValue(card->getId());
}

void Kartenstapel::Anordnung::readState(const Orvo::XMLNode& node, const std::vector<Karte*>& cards) {
    for (auto it = cards_.rbegin(); it != cards_.rend(); ++it) (*it)->detachAllLinks();
    Karte::noteChange();
    cards_.clear();
    for (const auto& value : node.values) {
        if (Karte* card = stapelStateCardOf(cards, value->value)) insertCard(card);
    }
}

void Kartenstapel::writeState(Orvo::XMLNode& node) {
    node.addAttribute(L"ID", getId());
    node.addAttribute(L"REST_COUNT_HOLEN", restCountHolen);
    for (Anordnung* a : anordnungen_) a->writeState(node.addChild(L"ANNORDNUNG"));
}

void Kartenstapel::readState(Orvo::XMLNode& node) {
    static const std::vector<Karte*> noCards;
    readState(node, table_ ? table_->getCards() : noCards);
}

Kartenstapel::Anordnung* Kartenstapel::findSavedAnordnung(const Orvo::XMLNode& child, size_t place) const {
    const Orvo::XMLAttribute* nameAttr = child.findAttribute(L"NAME");
    if (!nameAttr) return nullptr;
    if (Anordnung* named = findAnordnung(nameAttr->value)) return named;
    const std::wstring& saved = nameAttr->value;
    const bool savedUnnamed =
        !saved.empty() && std::all_of(saved.begin(), saved.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    if (!savedUnnamed || place >= anordnungen_.size()) return nullptr;
    Anordnung* there = anordnungen_[place];
    return there->getName() == std::to_wstring(there->getID()) ? there : nullptr;
}

void Kartenstapel::readState(Orvo::XMLNode& node, const std::vector<Karte*>& cards) {
    // Saves from before the count was kept leave the count of the new deal.
    if (const Orvo::XMLAttribute* fetchesAttr = node.findAttribute(L"REST_COUNT_HOLEN")) {
        if (!stapelStateFetches(fetchesAttr->value, restCountHolen))
            Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                             L"Saved game: REST_COUNT_HOLEN \"" + fetchesAttr->value.str() + L"\" of pile " +
                                 getName() + L" is no number and stays " + std::to_wstring(restCountHolen) + L"\n");
    }
    size_t place = 0;
    for (const auto& child : node.children) {
        if (child->name != L"ANNORDNUNG") continue;
        if (Anordnung* a = findSavedAnordnung(*child, place)) a->readState(*child, cards);
        ++place;
    }
    for (Anordnung* a : anordnungen_) {
        for (Karte* card : a->getCards()) {
            card->setPile(this);
            card->setLastPileName(getName());
            card->setTooltipDirty();
            card->setScale(scale_, 0.0f, 0.0f);
        }
    }
}

}  // namespace Solitaire
