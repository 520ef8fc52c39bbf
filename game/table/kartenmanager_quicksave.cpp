// The saved running game (the variant's quick save in the profile): every
// card's face, locks and keys, every pile's arrangements with their cards, the
// two parts of the score, the money, the status, the time and the game number. A saved
// game goes back only onto a table of exactly its cards and piles; anything
// else is refused before the table is touched.
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/anordnung.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"
#include "platform/os/numbers.h"

namespace Solitaire {

namespace {

// Enough digits that a float reads back as the same float.
constexpr int QUICKSAVE_FLOAT_DIGITS = 9;
// How far above the table cards off the piles wait.
constexpr float QUICKSAVE_OFF_TABLE = 1000.0f;

void quicksaveAddFloat(Orvo::XMLNode& node, const wchar_t* key, float value) {
    node.addAttribute(key, platform::os::formatGeneral(value, QUICKSAVE_FLOAT_DIGITS));
}

// A plain decimal id ("12"); false for anything else.
bool quicksaveParseId(const std::wstring& text, uint32_t& id) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    if (value > 0xFFFFFFFFull) return false;
    id = static_cast<uint32_t>(value);
    return true;
}

// The saved money: a finite number of at least 0 and nothing after it.
bool quicksaveParseMoney(const std::wstring& text, float& money) {
    std::size_t end = 0;
    const double value = platform::os::parseDouble(text, &end);
    if (text.empty() || end != text.size() || !std::isfinite(value) || value < 0.0 || value > 3.0e38) return false;
    money = static_cast<float>(value);
    return true;
}

template <class T>
T* quicksaveFindById(const std::vector<T*>& list, uint32_t id) {
    for (T* object : list)
        if (object && object->getId() == id) return object;
    return nullptr;
}

// Whether the saved game fits the table: a KARTE child for every card of
// the table and for nothing else, each card once; every pile of the table
// named once by a STAPEL child and every arrangement of each pile once by an
// ANNORDNUNG child, nothing the table lacks; no card in two places (a card
// in none lay off the piles, as cards the deal finds no place for do).
// Otherwise problem says what is wrong.
bool quicksaveFitsTable(const Kartenmanager& manager, const Orvo::XMLNode& node, std::wstring& problem) {
    std::set<uint32_t> cardsSaved;
    for (const auto& cardNode : node.children) {
        if (cardNode->name != L"KARTE") continue;
        const Orvo::XMLAttribute* idAttr = cardNode->findAttribute(L"ID");
        uint32_t cardId = 0;
        if (!idAttr || !quicksaveParseId(idAttr->value, cardId) || !quicksaveFindById(manager.getCards(), cardId)) {
            problem = L"unknown card " + (idAttr ? idAttr->value.str() : std::wstring());
            return false;
        }
        if (!cardsSaved.insert(cardId).second) {
            problem = L"card " + idAttr->value + L" twice";
            return false;
        }
    }
    for (const Karte* card : manager.getCards()) {
        if (card && !cardsSaved.count(card->getId())) {
            problem = L"card " + std::to_wstring(card->getId()) + L" missing";
            return false;
        }
    }

    std::set<const Kartenstapel*> pilesSeen;
    std::map<uint32_t, uint32_t> cardListings;
    for (const auto& pileNode : node.children) {
        if (pileNode->name != L"STAPEL") continue;
        const Orvo::XMLAttribute* idAttr = pileNode->findAttribute(L"ID");
        uint32_t pileId = 0;
        if (!idAttr || !quicksaveParseId(idAttr->value, pileId)) {
            problem = L"STAPEL ohne gueltige ID";
            return false;
        }
        const Kartenstapel* pile = quicksaveFindById(manager.getPiles(), pileId);
        if (!pile) {
            problem = L"unknown pile " + idAttr->value;
            return false;
        }
        if (!pilesSeen.insert(pile).second) {
            problem = L"pile " + idAttr->value + L" twice";
            return false;
        }
        std::set<const Kartenstapel::Anordnung*> arrangementsSeen;
        size_t place = 0;
        for (const auto& arrangementNode : pileNode->children) {
            if (arrangementNode->name != L"ANNORDNUNG") continue;
            const Orvo::XMLAttribute* nameAttr = arrangementNode->findAttribute(L"NAME");
            const Kartenstapel::Anordnung* arrangement = pile->findSavedAnordnung(*arrangementNode, place++);
            if (!arrangement) {
                problem =
                    L"Stapel " + idAttr->value + L" hat keine Anordnung " + (nameAttr ? nameAttr->value.str() : L"");
                return false;
            }
            if (!arrangementsSeen.insert(arrangement).second) {
                problem = L"arrangement " + nameAttr->value + L" of pile " + idAttr->value + L" twice";
                return false;
            }
            for (const auto& value : arrangementNode->values) {
                uint32_t cardId = 0;
                if (!quicksaveParseId(value->value, cardId) || !quicksaveFindById(manager.getCards(), cardId)) {
                    problem = L"unknown card " + value->value;
                    return false;
                }
                if (++cardListings[cardId] > 1) {
                    problem = L"card " + value->value + L" lies more than once";
                    return false;
                }
            }
        }
        for (const Kartenstapel::Anordnung* arrangement : pile->getAnordnungen()) {
            if (!arrangementsSeen.count(arrangement)) {
                problem = L"arrangement " + arrangement->getName() + L" of pile " + idAttr->value + L" missing";
                return false;
            }
        }
    }
    for (const Kartenstapel* pile : manager.getPiles()) {
        if (pile && !pilesSeen.count(pile)) {
            problem = L"pile " + std::to_wstring(pile->getId()) + L" missing";
            return false;
        }
    }
    return true;
}

}  // namespace

bool Kartenmanager::writeQuickSave(Orvo::XMLNode& node) {
    // A game that is won, lost or given up (endGame) is over.
    if (status != GAME_RUNNING || finished) return false;

    // The node keeps its name; its old content gives way to the new one.
    node.children.clear();
    node.attributes.clear();
    node.values.clear();
    for (Karte* card : cards) card->writeState(node.addChild(L"KARTE"));
    for (Kartenstapel* pile : piles) pile->writeState(node.addChild(L"STAPEL"));
    quicksaveAddFloat(node, L"SCORE_PLUS", scorePlus);
    quicksaveAddFloat(node, L"SCORE_MINUS", scoreMinus);
    quicksaveAddFloat(node, L"MONEY", money);
    node.addAttribute(L"GAMESTATUS", int32_t{0});
    quicksaveAddFloat(node, L"TIME", time);
    node.addAttribute(L"GAME_NAME", gameNumber);
    return true;
}

bool Kartenmanager::readQuickSave(Orvo::XMLNode& node) {
    std::wstring problem;
    if (!quicksaveFitsTable(*this, node, problem)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"Saved game does not fit the table and is discarded: " + problem + L"\n");
        return false;
    }

    // The restored table starts a history of its own.
    truncate(0);
    for (Karte* card : cards) card->getUndo().truncate(0);
    for (Kartenstapel* pile : piles) pile->truncateUndo(0);

    for (const auto& child : node.children) {
        if (child->name != L"KARTE") continue;
        const Orvo::XMLAttribute* idAttr = child->findAttribute(L"ID");
        uint32_t id = 0;
        if (!idAttr || !quicksaveParseId(idAttr->value, id)) continue;
        if (Karte* card = quicksaveFindById(cards.items(), id)) card->readState(*child);
    }
    for (const auto& child : node.children) {
        if (child->name != L"STAPEL") continue;
        uint32_t id = 0;
        const Orvo::XMLAttribute* idAttr = child->findAttribute(L"ID");
        if (!idAttr || !quicksaveParseId(idAttr->value, id)) continue;
        if (Kartenstapel* pile = quicksaveFindById(piles.items(), id)) pile->readState(*child, cards);
    }

    const Style* style = StyleManager::getInstance().getStyle();
    const float speed = style ? style->arrangeSpeed : 1.0f;

    // A card no arrangement lists lay off the piles when the game was saved:
    // it leaves the pile this table gave it and waits above the table, where
    // the deck leaves the cards the deal does not place.
    std::set<const Karte*> held;
    for (const Kartenstapel* pile : piles)
        for (const Kartenstapel::Anordnung* a : pile->getAnordnungen())
            held.insert(a->getCards().begin(), a->getCards().end());
    std::array<float, 4> bounds;
    getTableBounds(bounds);
    for (Karte* card : cards) {
        if (held.count(card)) continue;
        card->detachAllLinks();
        card->setPile(nullptr);
        card->moveTo({(bounds[0] + bounds[1]) * 0.5f, bounds[2] - QUICKSAVE_OFF_TABLE}, speed, 0.0f);
    }
    for (Kartenstapel* pile : piles) {
        if (Kartenstapel::Anordnung* root = pile->getRootAnordnung()) root->linkCards();
        pile->relayout(&speed);
    }

    if (const Orvo::XMLAttribute* a = node.findAttribute(L"SCORE")) {
        scorePlus = a->getFloat();
        scoreMinus = 0.0f;
    }
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"SCORE_PLUS")) scorePlus = a->getFloat();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"SCORE_MINUS")) scoreMinus = a->getFloat();
    // The money of the moment of saving, shown at once; a save without it
    // (written before the money was kept) leaves the money of the new deal.
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"MONEY")) {
        float saved = 0.0f;
        if (quicksaveParseMoney(a->value, saved)) {
            setMoney(saved, true);
        } else {
            Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                             L"Saved game: MONEY \"" + a->value.str() + L"\" is no amount; the money stays " +
                                 platform::os::formatGeneral(money, QUICKSAVE_FLOAT_DIGITS) + L"\n");
        }
    }
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"TIME")) time = a->getFloat();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"GAMESTATUS"))
        status = static_cast<uint8_t>(a->getInt() & 0xFF);
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"GAME_NAME")) gameNumber = a->value;
    // A game restored as running is not over, whatever this table was.
    finished = status != GAME_RUNNING;

    // The cards already on goal piles are counted without points; the
    // restored table is the first step of the resumed game.
    settleMove(false);
    finishMove();
    saveUndoStep();
    return true;
}

}  // namespace Solitaire
