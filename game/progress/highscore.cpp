/*
 * Builds highscore entries, keeps each variant's list ordered and limited, and moves the lists to
 * and from the profile's XML. A finished game becomes an entry through makeFinishedGameHighscore,
 * which needs an active profile, and addHighscore then sorts it into its list. For the file, slots
 * tie each list to its category, game and variant names, and a node finds its list by these three.
 * The player's held appearance values travel as attributes of the same node.
 */
#include "game/progress/highscore.h"

#include <algorithm>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "game/progress/profil.h"
#include "game/progress/profil_manager.h"
#include "game/table/kartenmanager.h"
#include "platform/os/numbers.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

// Replaces the system time while set; empty means the real local time.
std::function<std::tm()> highscoreClock;

std::tm highscoreNow() {
    if (highscoreClock) return highscoreClock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

void HighscoreEintrag::setClock(std::function<std::tm()> clock) { highscoreClock = std::move(clock); }

void HighscoreEintrag::setDateNow() {
    const std::tm now = highscoreNow();
    day_ = static_cast<uint32_t>(now.tm_mday);
    // tm counts months from 0 and years from 1900: tm_mon 11 becomes 12 and tm_year 100 becomes
    // 2000.
    month_ = static_cast<uint32_t>(now.tm_mon + 1);
    year_ = static_cast<uint32_t>(now.tm_year + 1900);
    hour_ = static_cast<uint32_t>(now.tm_hour);
    minute_ = static_cast<uint32_t>(now.tm_min);
}

HighscoreEintrag::HighscoreEintrag(Orvo::XMLNode& node) : Orvo::NamedObject(node) {
    // The file may hold any name, so it passes the same check as a typed one; an acceptable name
    // stays unchanged.
    if (!isAcceptablePlayerName(getName())) setName(makeAcceptablePlayerName(getName()));
    // The default for a missing or short DATE: "14 5" sets hour and minute, while day, month and
    // year keep the present ones.
    setDateNow();
    if (const Orvo::XMLAttribute* score = node.findAttribute(L"SCORE")) score_ = score->getFloat();
    if (const Orvo::XMLAttribute* date = node.findAttribute(L"DATE")) {
        // The order must match the one writeConfig uses, since the numbers are told apart by
        // position alone.
        uint32_t* const targets[] = {&hour_, &minute_, &day_, &month_, &year_};
        std::size_t item = 0;
        const std::wstring& text = date->getValue();
        std::size_t start = 0;
        while (item < std::size(targets) && start < text.size()) {
            const std::size_t blank = text.find(L' ', start);
            const std::size_t end = blank == std::wstring::npos ? text.size() : blank;
            // Empty pieces are skipped without using up a target. In "9  30" the second blank
            // gives end equal to start, so 30 still becomes the minute. Anything after the fifth
            // number is ignored.
            if (end > start) *targets[item++] = platform::os::parseUInt32(text.substr(start, end - start), 10);
            start = end + 1;
        }
    }
    if (const Orvo::XMLAttribute* game = node.findAttribute(L"GAME_NAME")) gameName_ = game->getValue();
    if (Orvo::XMLNode* statistik = node.getChild(L"STATISTIK"))
        statistik_ = Orvo::Ref<Statistik>::adopt(new Statistik(*statistik));
}

// The statistic is shared, not copied, and the entry's reference keeps it alive after the manager
// closes the game's set. It may be null; writeConfig then leaves out its node.
HighscoreEintrag::HighscoreEintrag(const std::wstring& playerName, float score, const std::wstring& gameName,
                                   Statistik* statistik)
    : Orvo::NamedObject(makeAcceptablePlayerName(playerName)),
      score_(score),
      statistik_(statistik),
      gameName_(gameName) {
    setDateNow();
}

HighscoreEintrag::~HighscoreEintrag() = default;

void HighscoreEintrag::writeConfig(Orvo::XMLNode& node) {
    Orvo::NamedObject::writeConfig(node);
    node.addAttribute(L"GAME_NAME", gameName_);
    // Exact: scores that differ in the seventh digit keep their order.
    node.addAttribute(L"SCORE", formatStoredFloat(score_));
    node.addAttribute(L"DATE", std::to_wstring(hour_) + L" " + std::to_wstring(minute_) + L" " + std::to_wstring(day_) +
                                   L" " + std::to_wstring(month_) + L" " + std::to_wstring(year_));
    if (statistik_) statistik_->writeConfig(node.addChild(L"STATISTIK"));
}

// Strictly greater, so equal scores come out false both ways, as the sort requires.
bool compareHighscores(const HighscoreEintrag* a, const HighscoreEintrag* b) { return a->getScore() > b->getScore(); }

// Highest score first. The sort is stable, so equal scores keep their order and an entry appended
// last lands behind older ones with the same score.
void sortHighscores(HighscoreList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Orvo::Ref<HighscoreEintrag>& a, const Orvo::Ref<HighscoreEintrag>& b) {
                         return compareHighscores(a.get(), b.get());
                     });
}

void addHighscore(HighscoreList& list, Orvo::Ref<HighscoreEintrag> entry) {
    if (!entry) return;
    list.push_back(std::move(entry));
    // Sorting before cutting makes the lowest entry drop out, which can be the new one: equal to
    // the last score of a full list, it sorts behind that and is removed. The manager's
    // addHighscore therefore looks for its entry in the list afterwards.
    sortHighscores(list);
    while (list.size() > HIGHSCORE_LIST_LIMIT) list.pop_back();
}

// Must run while the table still holds the finished game, because score and game name are read
// from there. Returns null without an active profile.
Orvo::Ref<HighscoreEintrag> makeFinishedGameHighscore(Statistik* gameStatistik) {
    const Profil* profil = ProfilManager::getInstance().getActiveProfil();
    if (!profil) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"No highscore recorded: no profile is active\n");
        return {};
    }
    const Kartenmanager* table = Kartenmanager::getInstance();
    return Orvo::Ref<HighscoreEintrag>::adopt(new HighscoreEintrag(
        profil->getName(), table->getScoreMinus() + table->getScorePlus(), table->getGameName(), gameStatistik));
}

// All three names must match exactly, and the first match wins. The pointer leads into slots, so
// it lasts only while that container is unchanged.
VariantProgressSlot* findVariantSlot(VariantProgressSlots& slots, const std::wstring& categorie,
                                     const std::wstring& game, const std::wstring& variant) {
    for (VariantProgressSlot& slot : slots) {
        if (slot.categorie == categorie && slot.game == game && slot.variant == variant) return &slot;
    }
    return nullptr;
}

VariantProgressSlot* findVariantSlotOf(const Orvo::XMLNode& node, VariantProgressSlots& slots) {
    const Orvo::XMLAttribute* categorie = node.findAttribute(L"CAT_NAME");
    const Orvo::XMLAttribute* game = node.findAttribute(L"GAME_NAME");
    const Orvo::XMLAttribute* variant = node.findAttribute(L"VAR_NAME");
    // A node lacking one of the names fits no variant, and readHighscores passes over it.
    if (!categorie || !game || !variant) return nullptr;
    return findVariantSlot(slots, categorie->getValue(), game->getValue(), variant->getValue());
}

void readHighscores(Orvo::XMLNode& node, VariantProgressSlots& slots, SavedAppearance& saved) {
    // An absent attribute leaves its value unset, which tells the manager that nothing was held;
    // an empty name in the file still counts as held.
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"SAVED_BG")) saved.background = a->getValue();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"SAVED_GS")) saved.gameStyle = a->getValue();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"SAVED_KS")) saved.kartenset = a->getValue();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"SAVED_S")) saved.scale = a->getFloat();
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"SAVED_SP")) saved.styleParam = a->getFloat();

    // Every list is emptied, also those without a node in the file, so no entries of a previously
    // read profile remain.
    for (VariantProgressSlot& slot : slots) {
        if (slot.highscores) slot.highscores->clear();
    }
    for (auto& child : node.children) {
        if (child->name != L"VARIANT_HIGHSCORES") continue;
        VariantProgressSlot* slot = findVariantSlotOf(*child, slots);
        if (!slot || !slot->highscores) continue;
        for (auto& entry : child->children) {
            if (entry->name == L"HIGHSCORE") {
                slot->highscores->push_back(Orvo::Ref<HighscoreEintrag>::adopt(new HighscoreEintrag(*entry)));
            }
        }
        // The order in the file is not relied on. The length limit is not applied here but with
        // the next addHighscore.
        sortHighscores(*slot->highscores);
    }
}

void writeHighscores(Orvo::XMLNode& node, const VariantProgressSlots& slots, const SavedAppearance& saved) {
    if (saved.background) node.addAttribute(L"SAVED_BG", *saved.background);
    if (saved.kartenset) node.addAttribute(L"SAVED_KS", *saved.kartenset);
    if (saved.gameStyle) node.addAttribute(L"SAVED_GS", *saved.gameStyle);
    if (saved.scale) node.addAttribute(L"SAVED_S", formatStoredFloat(*saved.scale));
    if (saved.styleParam) node.addAttribute(L"SAVED_SP", formatStoredFloat(*saved.styleParam));
    for (const VariantProgressSlot& slot : slots) {
        // An empty list needs no node, since reading clears all lists first.
        if (!slot.highscores || slot.highscores->empty()) continue;
        Orvo::XMLNode& list = node.addChild(L"VARIANT_HIGHSCORES");
        list.addAttribute(L"CAT_NAME", slot.categorie);
        list.addAttribute(L"GAME_NAME", slot.game);
        list.addAttribute(L"VAR_NAME", slot.variant);
        for (const auto& entry : *slot.highscores) entry->writeConfig(list.addChild(L"HIGHSCORE"));
    }
}

}  // namespace Solitaire

// Returns to the system time, so a clock set by one test does not reach the next.
ORVO_REGISTER_TEST_RESET(Managers, [] { Solitaire::HighscoreEintrag::setClock({}); })
