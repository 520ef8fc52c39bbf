/*
 * Holds one player's progress and moves it between the profile file, this object and the shared
 * managers. readConfig fills the object from a node, but the statistics, achievements and variant
 * data stay as raw nodes until activate hands them to the managers and the catalogue link. While
 * the profile is active those hold the live values, so writeConfig and deactivate first copy them
 * back through takeBackFromManagers. The managers are shared by all profiles, so the active one
 * must be deactivated before another is activated, or its live values are lost to the reset.
 * Campaign chapters and levels are looked up by their number, not by their position.
 */
#include "game/progress/profil.h"

#include <algorithm>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "game/progress/profil_catalogue_link.h"
#include "game/table/rules/rule_vocabulary.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/stats/statistik_manager.h"
#include "platform/os/numbers.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

constexpr uint32_t kProfilDefaultGodSlots = 4;
// Read once by each Profil as it is constructed; a later change does not resize the charges of
// profiles that already exist.
uint32_t profilGodSlotCount = kProfilDefaultGodSlots;

// The writer's own rule first: a character the file cannot hold would make
// every later save of all profiles fail.
bool profilRefusedChar(wchar_t c) {
    return !Orvo::isStorableConfigChar(c) || c == L'"' || c == L'<' || c == L'>' || c == L'|' || c < 0x20 ||
           (c >= 0x7F && c <= 0x9F);
}

// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that does not scan the rest of the name.
bool profilStartsWith(const std::wstring& name, const wchar_t* prefix) { return name.rfind(prefix, 0) == 0; }
bool profilIsStory(const std::wstring& name) { return profilStartsWith(name, L"STORY"); }
bool profilIsGameTutorial(const std::wstring& name) { return profilStartsWith(name, L"SOLITAIRE_"); }

bool profilContains(const std::vector<std::wstring>& list, const std::wstring& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Adds to the list without clearing it or dropping duplicates, so reading a second node into the
// same profile extends what is there. A null node, meaning the child is absent, leaves the list
// alone.
void profilAppendValues(const Orvo::XMLNode* node, std::vector<std::wstring>& list) {
    if (!node) return;
    for (const auto& value : node->values) list.push_back(value->getValue());
}

void profilWriteValues(Orvo::XMLNode& node, const std::vector<std::wstring>& list) {
    for (const std::wstring& value : list) node.addValue(value);
}

// A missing attribute reads as 0, which for a record means number 0 or no stars.
uint32_t profilUInt(const Orvo::XMLNode& node, const wchar_t* key) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getUIntBase(10) : 0u;
}

int32_t profilInt(const Orvo::XMLNode& node, const wchar_t* key) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getInt() : 0;
}

// Opens a record: a result below 1 becomes 1, a medal stays.
template <class Record>
void profilOpen(Record& record) {
    if (record.result < 1) record.result = 1;
}

}  // namespace

bool isAcceptablePlayerName(const std::wstring& name) {
    return !name.empty() && std::none_of(name.begin(), name.end(), profilRefusedChar);
}

// Replaces refused characters one for one, so the length stays and a|b becomes a_b. An empty name
// becomes a single underscore because isAcceptablePlayerName refuses empty ones.
std::wstring makeAcceptablePlayerName(const std::wstring& name) {
    if (name.empty()) return L"_";
    std::wstring result = name;
    std::replace_if(result.begin(), result.end(), profilRefusedChar, L'_');
    return result;
}

// Looks for the shortest text that reads back as the same float, starting at six digits. 1234567
// does not survive six digits (it reads back as 1234570) but does survive seven. Nine digits are
// enough for any finite float, so the last line needs no check; a NaN, which never compares equal,
// also ends up there.
std::wstring formatStoredFloat(float value) {
    for (int digits = 6; digits < 9; ++digits) {
        std::wstring text = platform::os::formatGeneral(value, digits);
        if (static_cast<float>(platform::os::parseDouble(text)) == value) return text;
    }
    return platform::os::formatGeneral(value, 9);
}

// ---------------------------------------------------------------- records

void Profil::Level::readConfig(Orvo::XMLNode& node) {
    number = profilUInt(node, L"LEVEL");
    result = profilInt(node, L"RESULT");
    bestStarsFound = profilUInt(node, L"STARS_FOUND");
    // The file keeps just the best count, so both counts start out equal after loading.
    starsFound = bestStarsFound;
}

void Profil::Level::writeConfig(Orvo::XMLNode& node) const {
    node.addAttribute(L"LEVEL", number);
    node.addAttribute(L"RESULT", result);
    // starsFound itself is not written; a higher value there reaches the file only after
    // mergeStarsFound has raised bestStarsFound.
    node.addAttribute(L"STARS_FOUND", bestStarsFound);
}

// The pointer refers into the levels vector and becomes invalid when a level is added.
Profil::Level* Profil::Kapitel::findLevel(uint32_t levelNumber) {
    for (Level& level : levels) {
        if (level.number == levelNumber) return &level;
    }
    return nullptr;
}

// Levels are appended, so the record is expected to be a fresh one, as Profil::readConfig passes
// it.
void Profil::Kapitel::readConfig(Orvo::XMLNode& node) {
    number = profilUInt(node, L"KAPITEL");
    result = profilInt(node, L"RESULT");
    for (auto& child : node.children) {
        if (child->name != L"LEVEL") continue;
        Level level;
        level.readConfig(*child);
        levels.push_back(level);
    }
}

void Profil::Kapitel::writeConfig(Orvo::XMLNode& node) const {
    node.addAttribute(L"KAPITEL", number);
    node.addAttribute(L"RESULT", result);
    for (const Level& level : levels) level.writeConfig(node.addChild(L"LEVEL"));
}

// ---------------------------------------------------------------- Profil

void Profil::setGodSlotCount(uint32_t count) { profilGodSlotCount = count; }
uint32_t Profil::getGodSlotCount() { return profilGodSlotCount; }

// The base class receives the name as given, and the body then replaces it if needed; unlike
// setName, construction cannot refuse a name, so it repairs it. The number of charge slots is
// fixed here.
Profil::Profil(const std::wstring& name) : Orvo::NamedObject(name), percentGods_(profilGodSlotCount, 0.0f) {
    if (!isAcceptablePlayerName(name)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"Profile name \"" + name + L"\" holds characters a profile file cannot keep; renamed\n");
        NamedObject::setName(makeAcceptablePlayerName(name));
    }
}

// The placeholder gets the object constructed so that it has an ID; that ID then serves as the
// name unless the node brings a NAME of its own.
Profil::Profil(Orvo::XMLNode& node) : Profil(std::wstring(L"_")) {
    setName(std::to_wstring(getID()));
    readConfig(node);
}

Profil::~Profil() = default;

// On refusal the old name stays and the caller gets false. The log line shows the repaired form,
// so the refused characters do not reach the log.
bool Profil::setName(const std::wstring& name) {
    if (!isAcceptablePlayerName(name)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"Refused profile name \"" + makeAcceptablePlayerName(name) +
                             L"\": it holds a quote, angle "
                             L"bracket, bar or control character, or is empty\n");
        return false;
    }
    NamedObject::setName(name);
    return true;
}

void Profil::readConfig(Orvo::XMLNode& node) {
    if (const Orvo::XMLAttribute* name = node.findAttribute(L"NAME")) {
        // A file edited by hand may hold a name the writer would refuse.
        NamedObject::setName(makeAcceptablePlayerName(name->getValue()));
    }
    if (Orvo::XMLNode* tutorial = node.getChild(L"TUTORIAL")) {
        if (const Orvo::XMLAttribute* show = tutorial->findAttribute(L"SHOW")) showTutorials_ = show->getInt() != 0;
        profilAppendValues(tutorial, tutorials_);
    }
    profilAppendValues(node.getChild(L"SOLITAIRE_TUTORIALS"), solitaireTutorials_);
    profilAppendValues(node.getChild(L"STORY"), story_);
    if (Orvo::XMLNode* kampagne = node.getChild(L"KAMPAGNE")) {
        // The campaign is replaced as a whole, unlike the value lists around it, which are
        // appended to. Without a KAMPAGNE child the present chapters stay.
        kampagne_.clear();
        for (auto& child : kampagne->children) {
            if (child->name != L"KAPITEL") continue;
            Kapitel kapitel;
            kapitel.readConfig(*child);
            kampagne_.push_back(std::move(kapitel));
        }
    }
    profilAppendValues(node.getChild(L"UNLOCKS"), unlocks_);
    // These nodes are copied unread; activate passes them on. A missing child leaves the present
    // data as it is.
    const std::pair<const wchar_t*, Orvo::XMLNode*> stored[] = {
        {L"PROFILE_DATA", &profileData_}, {L"STATISTIK", &statistikData_}, {L"ACHIVEMENT_DATA", &achivementData_}};
    for (const auto& [key, target] : stored) {
        if (Orvo::XMLNode* child = node.getChild(key)) *target = *child;
    }
    const std::pair<const wchar_t*, std::vector<CardCode>*> cards[] = {{L"WILDCARD", &wildcards_},
                                                                       {L"JOKER", &jokers_}};
    // One child node stands for one card, so repeated cards are kept and their order within each
    // list is preserved.
    for (const auto& [key, list] : cards) {
        for (auto& child : node.children) {
            if (child->name != key) continue;
            CardCode card;
            if (const Orvo::XMLAttribute* farbe = child->findAttribute(L"FARBE")) {
                card.farbe = stringToFarbe(farbe->getValue());
            }
            if (const Orvo::XMLAttribute* wert = child->findAttribute(L"WERT"))
                card.wert = stringToWert(wert->getValue());
            list->push_back(card);
        }
    }
    if (Orvo::XMLNode* gods = node.getChild(L"PERCENT_GODS"); gods && !percentGods_.empty()) {
        // godSlot sends surplus values to the last slot: with 4 slots and 6 stored values, indices
        // 3, 4 and 5 all land in slot 3 and the last one wins. The check for an empty vector above
        // is needed because godSlot has no valid answer then.
        for (uint32_t i = 0; i < gods->getValueCount(); ++i) percentGods_[godSlot(i)] = gods->getValue(i)->getFloat();
    }
    if (const Orvo::XMLAttribute* points = node.findAttribute(L"POINTS")) points_ = points->getFloat();
}

void Profil::writeConfig(Orvo::XMLNode& node) {
    NamedObject::writeConfig(node);
    Orvo::XMLNode& tutorial = node.addChild(L"TUTORIAL");
    tutorial.addAttribute(L"SHOW", showTutorials_);
    profilWriteValues(tutorial, tutorials_);
    profilWriteValues(node.addChild(L"SOLITAIRE_TUTORIALS"), solitaireTutorials_);
    profilWriteValues(node.addChild(L"STORY"), story_);
    Orvo::XMLNode& kampagne = node.addChild(L"KAMPAGNE");
    for (const Kapitel& kapitel : kampagne_) kapitel.writeConfig(kampagne.addChild(L"KAPITEL"));
    profilWriteValues(node.addChild(L"UNLOCKS"), unlocks_);
    // Must come before the stored nodes are copied below, or an active profile would be saved with
    // the data it had when it was activated or last taken back.
    if (isActive_) takeBackFromManagers();
    const std::pair<const wchar_t*, Orvo::XMLNode*> stored[] = {
        {L"PROFILE_DATA", &profileData_}, {L"STATISTIK", &statistikData_}, {L"ACHIVEMENT_DATA", &achivementData_}};
    for (const auto& [key, source] : stored) {
        // The name is set on the source so that the copy carries the key readConfig looks for.
        source->setName(key);
        node.addChild(std::make_unique<Orvo::XMLNode>(*source));
    }
    const std::pair<const wchar_t*, const std::vector<CardCode>*> cards[] = {{L"WILDCARD", &wildcards_},
                                                                             {L"JOKER", &jokers_}};
    for (const auto& [key, list] : cards) {
        for (const CardCode& card : *list) {
            Orvo::XMLNode& child = node.addChild(key);
            child.addAttribute(L"FARBE", farbeToString(card.farbe));
            child.addAttribute(L"WERT", wertToString(card.wert));
        }
    }
    // Round-trip form: money above a million keeps every unit.
    node.addAttribute(L"POINTS", formatStoredFloat(points_));
    Orvo::XMLNode& gods = node.addChild(L"PERCENT_GODS");
    // Sixteen digits are more than the nine a float needs, so the charges also survive a save and
    // load.
    for (float charge : percentGods_) gods.addValue(platform::os::formatGeneral(charge, 16));
}

// ---------------------------------------------------------------- tutorials

bool Profil::isTutorialAllowed(const std::wstring& name) const {
    if (profilIsStory(name) || profilIsGameTutorial(name)) return true;
    return showTutorials_;
}

// Story names depend only on whether they were seen; the other two kinds also need showTutorials_
// to be on.
bool Profil::needsTutorial(const std::wstring& name) const {
    if (profilIsStory(name)) return !profilContains(story_, name);
    if (profilIsGameTutorial(name)) return profilContains(solitaireTutorials_, name) ? false : showTutorials_;
    return showTutorials_ && !profilContains(tutorials_, name);
}

void Profil::setTutorialSeen(const std::wstring& name) {
    if (profilIsStory(name)) {
        if (needsTutorial(name)) story_.push_back(name);
    } else if (profilIsGameTutorial(name)) {
        // needsTutorial is false while showTutorials_ is off, so a name of this kind is not
        // recorded then. The general branch below checks only for duplicates and records
        // regardless of the switch.
        if (needsTutorial(name)) solitaireTutorials_.push_back(name);
    } else if (!profilContains(tutorials_, name)) {
        tutorials_.push_back(name);
    }
}

bool Profil::isTutorialSeen(const std::wstring& name) const { return profilContains(tutorials_, name); }

// Seen story entries and the showTutorials_ switch are kept.
void Profil::resetTutorials() {
    tutorials_.clear();
    solitaireTutorials_.clear();
}

// ---------------------------------------------------------------- unlocks

bool Profil::isUnlocked(const std::wstring& name) const {
    return profilContains(unlocks_, name) || profilContains(temporaryUnlocks_, name);
}

// Temporary unlocks count in isUnlocked but are not written by writeConfig, so they last no longer
// than this object. A permanent unlock removes the temporary entry of the same name.
void Profil::addUnlock(const std::wstring& name, bool temporary) {
    if (temporary) {
        if (!profilContains(temporaryUnlocks_, name)) temporaryUnlocks_.push_back(name);
        return;
    }
    if (profilContains(unlocks_, name)) return;
    std::erase(temporaryUnlocks_, name);
    unlocks_.push_back(name);
}

// ---------------------------------------------------------------- campaign

void Profil::syncKampagne(const KampagneLayout& layout) {
    // Each pass adds the lowest chapter number not yet present. With chapters 0 and 2 stored and a
    // layout of three, chapter 1 is appended behind 2, so the order in the vector need not follow
    // the numbers.
    while (kampagne_.size() < layout.size()) {
        uint32_t n = 0;
        while (findKapitel(n)) ++n;
        if (n >= layout.size()) break;
        Kapitel kapitel;
        kapitel.number = n;
        for (uint32_t i = 0; i < layout[n]; ++i) {
            Level level;
            level.number = i;
            kapitel.levels.push_back(level);
        }
        kampagne_.push_back(std::move(kapitel));
    }
    // Opens the chapter at the front and its level 0, so that a new campaign has a place to start;
    // results other than 0 are left alone.
    if (kampagne_.empty()) return;
    Kapitel& first = kampagne_.front();
    if (first.result == 0) first.result = 1;
    if (Level* level = first.findLevel(0); level && level->result == 0) level->result = 1;
}

// The pointer is valid only until kampagne_ gains or loses a chapter.
Profil::Kapitel* Profil::findKapitel(uint32_t number) {
    for (Kapitel& kapitel : kampagne_) {
        if (kapitel.number == number) return &kapitel;
    }
    return nullptr;
}

// Tries the next level of the same chapter, then level 0 of the next chapter. If chapter 2 ends
// with level 4, a call with (2, 4) finds no level 5 and opens chapter 3, level 0. A level that
// already has a medal keeps it and is still reported as the next one. On false the out values are
// untouched.
bool Profil::unlockNextLevel(uint32_t kapitel, uint32_t level, uint32_t& outKapitel, uint32_t& outLevel,
                             bool allowNextChapter) {
    Kapitel* current = findKapitel(kapitel);
    if (current) {
        if (Level* next = current->findLevel(level + 1)) {
            profilOpen(*next);
            outKapitel = kapitel;
            outLevel = level + 1;
            return true;
        }
    }
    if (!allowNextChapter) return false;
    Kapitel* following = findKapitel(kapitel + 1);
    Level* first = following ? following->findLevel(0) : nullptr;
    if (!first) return false;
    profilOpen(*first);
    // The next chapter's own record is opened only if the given chapter exists; its first level
    // has been opened either way.
    if (current) profilOpen(*following);
    outKapitel = kapitel + 1;
    outLevel = 0;
    return true;
}

void Profil::unlockWholeKampagne() {
    for (Kapitel& kapitel : kampagne_) {
        profilOpen(kapitel);
        for (Level& level : kapitel.levels) profilOpen(level);
    }
}

// Raises both counts to the larger one: best 2 and found 3 become 3 and 3. Neither count ever
// drops.
void Profil::mergeStarsFound() {
    for (Kapitel& kapitel : kampagne_) {
        for (Level& level : kapitel.levels) {
            const uint32_t best = std::max(level.bestStarsFound, level.starsFound);
            level.bestStarsFound = best;
            level.starsFound = best;
        }
    }
}

// ---------------------------------------------------------------- shop

uint32_t Profil::godSlot(uint32_t index) const {
    const uint32_t last = static_cast<uint32_t>(percentGods_.size()) - 1;
    return index >= last ? last : index;
}

float Profil::getPercentGod(uint32_t index) const { return percentGods_.empty() ? 0.0f : percentGods_[godSlot(index)]; }

void Profil::setPercentGod(uint32_t index, float charge) {
    if (!percentGods_.empty()) percentGods_[godSlot(index)] = charge;
}

// ---------------------------------------------------------------- activation

void Profil::activate() {
    isActive_ = true;
    StatistikManager& statistik = StatistikManager::getInstance();
    // The reset removes what an earlier profile left in the shared manager, so it has to come
    // before the read.
    statistik.reset();
    statistik.readDefault(statistikData_);
    AchivementManager& achivements = AchivementManager::getInstance();
    achivements.reset();
    achivements.readProfileData(achivementData_);
    if (const auto& read = profilCatalogueLink().readVariantData) read(profileData_);
}

void Profil::deactivate() {
    // The flag does not gate the copy below; clearing it means later saves use the stored nodes
    // instead of asking managers that may by then serve another profile.
    isActive_ = false;
    takeBackFromManagers();
}

void Profil::takeBackFromManagers() {
    // Without a catalogue there is nothing to take back; the stored data
    // stays as it was read.
    if (const auto& write = profilCatalogueLink().writeVariantData) {
        profileData_.clear();
        write(profileData_);
    }
    // The nodes are emptied before the managers write, so that repeated saves do not pile up old
    // entries next to new ones.
    statistikData_.clear();
    StatistikManager::getInstance().writeDefault(statistikData_);
    achivementData_.clear();
    AchivementManager::getInstance().writeProfileData(achivementData_);
}

// One shared link, created on first use and returned by reference, so the catalogue side can
// assign its functions at any time. A function left empty is skipped by activate and
// takeBackFromManagers.
ProfilCatalogueLink& profilCatalogueLink() {
    static ProfilCatalogueLink link;
    return link;
}

}  // namespace Solitaire

// The link and the slot count outlive any single profile, so both go back to their defaults;
// otherwise one test's settings would reach the next.
ORVO_REGISTER_TEST_RESET(Managers, [] {
    Solitaire::profilCatalogueLink() = {};
    Solitaire::Profil::setGodSlotCount(Solitaire::kProfilDefaultGodSlots);
})
