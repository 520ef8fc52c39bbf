// Reading a variant description into the card manager.
#include <algorithm>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// The length of the result is the number of values given, and callers choose the meaning of an
// attribute by that length.
std::vector<float> variantFloatList(Orvo::XMLAttribute& attribute) {
    std::vector<float> values;
    Orvo::XMLValueList list = attribute.getList(L' ');
    for (uint32_t i = 0; i < list.getItemCount(); ++i) values.push_back(list.getItem(i)->getFloat());
    return values;
}

std::vector<std::wstring> variantWordList(Orvo::XMLAttribute& attribute) {
    std::vector<std::wstring> words;
    Orvo::XMLValueList list = attribute.getList(L' ');
    for (uint32_t i = 0; i < list.getItemCount(); ++i) words.push_back(list.getItem(i)->getValue());
    return words;
}

// Starts from the default record and overwrites only what the node names, so a STAPEL_POS that
// gives only NAME keeps the default position, scale and flags.
Kartenmanager::StapelPos readStapelPos(Orvo::XMLNode& node) {
    Kartenmanager::StapelPos record;
    if (Orvo::XMLAttribute* a = node.findAttribute(L"NAME")) record.name = a->getValue();
    if (Orvo::XMLAttribute* a = node.findAttribute(L"POSITION_REL")) {
        // One value: both; two: x, y; three: both over the third; four: x
        // over the third, y over the fourth (screen pixels to fractions).
        const std::vector<float> v = variantFloatList(*a);
        if (v.size() == 1) record.positionRel = {v[0], v[0]};
        if (v.size() == 2) record.positionRel = {v[0], v[1]};
        // With "400 300 800" the position becomes 400 / 800 = 0.5 and 300 / 800 = 0.375. A zero
        // divisor fails the test, and the default position stays.
        if (v.size() == 3 && v[2] != 0.0f) record.positionRel = {v[0] / v[2], v[1] / v[2]};
        // With "512 384 1024 768" both fractions are 0.5. Values after the fourth are ignored.
        if (v.size() >= 4 && v[2] != 0.0f && v[3] != 0.0f) record.positionRel = {v[0] / v[2], v[1] / v[3]};
    }
    if (Orvo::XMLAttribute* a = node.findAttribute(L"RENDER_INDEX")) record.renderIndex = a->getFloat();
    if (Orvo::XMLAttribute* a = node.findAttribute(L"SCALE")) record.scale = a->getFloat();
    if (Orvo::XMLAttribute* a = node.findAttribute(L"IS_END_SIZE")) record.isEndSize = a->getInt() != 0;
    if (Orvo::XMLAttribute* a = node.findAttribute(L"DRAW_IF_LEER")) record.drawIfEmpty = a->getInt() != 0;
    return record;
}

// A count of a variant file, at most bound; a larger one is logged.
uint32_t variantBoundedCount(const Orvo::XMLAttribute& attribute, uint32_t value, uint32_t bound) {
    // A value equal to the bound is still accepted without a message; only a larger one is
    // replaced.
    if (value <= bound) return value;
    Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                     L"Variant: " + attribute.name + L" \"" + attribute.getValue() + L"\" is too large, " +
                         std::to_wstring(bound) + L" used\n");
    return bound;
}

}  // namespace

// Works in passes by element name, so the order of different elements in the file does not matter:
// included files, templates, piles, post files, dynamic positions, then settings. Each included
// file comes back through readVariantFile into this method and finishes all of its own passes
// first. Because the node's own settings are read last, they win over those of the files it
// includes, the post files among them.
void Kartenmanager::readVariant(Orvo::XMLNode& root) {
    for (auto& child : root.children) {
        if (child->name != L"KARTEN_FILE") continue;
        if (Orvo::XMLAttribute* file = child->findAttribute(L"FILE")) readVariantFile(file->getValue());
    }
    // Templates get a full pass of their own, so every STAPEL_VORLAGE of this node is in
    // pileTemplates before the first STAPEL reads its configuration.
    for (auto& child : root.children) {
        if (child->name != L"STAPEL_VORLAGE") continue;
        // The number handed over is the pile's coming index in the list. It keeps counting across
        // included files: if an include left three templates, the next one here gets 3.
        auto* pile = new Kartenstapel(static_cast<uint32_t>(pileTemplates.size()));
        pile->setTable(this);
        pile->readConfig(*child);
        pileTemplates.push_back(Orvo::Ref<Kartenstapel>::adopt(pile));
    }
    for (auto& child : root.children) {
        if (child->name != L"STAPEL") continue;
        auto* pile = new Kartenstapel(static_cast<uint32_t>(piles.size()));
        // The table is set before readConfig, so the pile already knows it while reading its
        // configuration.
        pile->setTable(this);
        pile->readConfig(*child);
        piles.push_back(Orvo::Ref<Kartenstapel>::adopt(pile));
    }
    // These files run after the node's own piles, so the piles they add get higher indices than
    // those above.
    for (auto& child : root.children) {
        if (child->name != L"KARTEN_FILE_POST") continue;
        if (Orvo::XMLAttribute* file = child->findAttribute(L"FILE")) readVariantFile(file->getValue());
    }
    if (Orvo::XMLNode* poses = root.getChild(L"DYNAMIC_STAPEL_POSES")) {
        // Cleared only when the element is present: a node with its own list replaces the one left
        // by included files, and a node without it keeps theirs.
        dynamicPiles.clear();
        for (auto& child : poses->children)
            if (child->name == L"STAPEL_POS") dynamicPiles.push_back(readStapelPos(*child));
    }
    readVariantSettings(root);
}

// openVariantFiles is the chain of files being read at this moment, not a record of everything
// read. The same file may therefore be named twice side by side, and its piles are then added
// twice.
void Kartenmanager::readVariantFile(const std::wstring& file) {
    // A file that includes itself, directly or through others, is read once
    // on the way down and then skipped.
    if (std::find(openVariantFiles.begin(), openVariantFiles.end(), file) != openVariantFiles.end()) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"Variant includes itself, skipped: " + file + L"\n");
        return;
    }
    Orvo::XMLNode tree;
    // A file that cannot be loaded reads as an empty description.
    Orvo::loadConfig(tree, file, Orvo::CONFIG_SOURCE_FILE);
    // Must be on the chain before readVariant, which may meet the same name further down, and must
    // come off afterwards so that a later sibling can include the file again.
    openVariantFiles.push_back(file);
    readVariant(tree);
    openVariantFiles.pop_back();
}

// An absent attribute leaves its member as it was. That lets several descriptions be laid over
// each other, with the one read last deciding.
void Kartenmanager::readVariantSettings(Orvo::XMLNode& root) {
    auto attr = [&root](const wchar_t* name) { return root.findAttribute(name); };
    if (auto* a = attr(L"KARTEN_FARBE")) suitFilter = stringToFarbe(a->getValue());
    if (auto* a = attr(L"KARTEN_WERT")) {
        const std::vector<std::wstring> words = variantWordList(*a);
        // One word sets both ends of the range, a second then replaces the upper end, and an empty
        // list leaves the filter unchanged.
        if (!words.empty()) rankFilterLow = rankFilterHigh = stringToWert(words[0]);
        if (words.size() > 1) rankFilterHigh = stringToWert(words[1]);
    }
    if (auto* a = attr(L"ANZAHL_KARTEN")) deckSize = variantBoundedCount(*a, a->getUIntBase(10), MAX_DECK_SIZE);
    if (auto* a = attr(L"ANZAHL_STERNE")) starCount = variantBoundedCount(*a, a->getUInt(), MAX_STAR_COUNT);
    if (auto* a = attr(L"STERNETYP")) setStarType(a->getUInt());
    if (auto* a = attr(L"ANZ_NOT_IN_GOAL")) cardsNotInGoal = a->getInt();
    // The shown amounts get the same start value as the real ones, so they agree from the
    // beginning.
    if (auto* a = attr(L"SCORE_START")) scorePlus = shownScorePlus = money = shownMoney = a->getFloat();
    if (auto* a = attr(L"NAME")) variantName = a->getValue();
    // Takes effect at once on the shared StyleManager instead of being stored in a member here.
    if (auto* a = attr(L"GAMESTYLE")) StyleManager::getInstance().selectGameStyle(a->getValue());
    if (auto* a = attr(L"GLOBAL_MAKE_KARTEN_VISIBLE_VERH")) revealChance = a->getFloat();
    if (auto* a = attr(L"GLOBAL_MAKE_WILDCARD_VERH")) wildcardChance = a->getFloat();
    if (auto* a = attr(L"GLOBAL_MAKE_JOKER_VERH")) jokerChance = a->getFloat();
    if (auto* a = attr(L"USE_RIGHT_MOUSE")) useRightMouse = a->getInt() != 0;
    if (auto* a = attr(L"REMOVE_ZIELSTAPEL_NAME")) removeTargetName = a->getValue();
    if (auto* a = attr(L"REMOVE_QUELLSTAPEL_TYP")) removeSourceType = stringToStapelTyp(a->getValue());
    if (auto* a = attr(L"SHOW_STAPEL_TYP")) showPileType = stringToStapelTyp(a->getValue());
    if (auto* a = attr(L"SHUFFLE_STAPEL_NAME")) shufflePileName = a->getValue();
    if (auto* a = attr(L"AUTO_CHECK_END")) autoCheckEnd = a->getInt() != 0;
    if (auto* a = attr(L"SPECIAL_STAPEL")) specialPileName = a->getValue();
    if (auto* a = attr(L"DBL_CLICK_ZIEL_ONLY")) dblClickGoalOnly = a->getInt() != 0;
    if (auto* a = attr(L"ALTERNATE_CARD_CREATION")) rankMajorDeck = a->getInt() != 0;
    if (auto* a = attr(L"EXTRA_SPACE")) {
        // Each further value overrides the borders after it: left, top,
        // right, bottom; a fifth is the border-calculation flag.
        const std::vector<float> v = variantFloatList(*a);
        // With "10 20" the first round sets all four borders to 10 and the second sets top, right
        // and bottom to 20, giving 10, 20, 20, 20.
        for (size_t i = 0; i < v.size() && i < 4; ++i)
            for (size_t side = i; side < 4; ++side) extraSpace[side] = v[i];
        if (v.size() > 4) newBorderCalc = v[4] != 0.0f;
    }
    // Read after EXTRA_SPACE, so this attribute wins over a fifth value given there.
    if (auto* a = attr(L"NEW_BORDER_CALC")) newBorderCalc = a->getInt() != 0;
}

}  // namespace Solitaire
