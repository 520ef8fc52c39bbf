/*
 * Owns the achievements through references and joins three flows on them: definitions fill the
 * list, events raise values by name, and the profile's entries are read into and written from the
 * same objects. Definitions have to be loaded before the profile is read, since an entry that
 * finds no achievement at that moment is set aside instead of applied. Entries set aside live in
 * their own list until the next read or reset.
 */
#include "game/table/stats/achivement_manager.h"

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

std::unique_ptr<AchivementManager>& achivementManagerSlot() {
    static std::unique_ptr<AchivementManager> instance;
    return instance;
}

constexpr wchar_t achivementNodeName[] = L"ACHIVEMENT";

}  // namespace

ORVO_REGISTER_TEST_RESET(Managers, [] { AchivementManager::resetForTests(); })

AchivementManager& AchivementManager::getInstance() {
    auto& instance = achivementManagerSlot();
    if (!instance) instance = std::make_unique<AchivementManager>();
    return *instance;
}

void AchivementManager::resetForTests() { achivementManagerSlot().reset(); }

AchivementManager::AchivementManager() = default;
AchivementManager::~AchivementManager() = default;

// Loading a name twice leaves two achievements in the list, and find then returns the earlier one.
void AchivementManager::load(Orvo::XMLNode& root) {
    for (const auto& child : root.children) {
        if (child->name != achivementNodeName) continue;
        achivements_.push_back(Orvo::makeRef<Achivement>(*child));
    }
}

bool AchivementManager::loadFile(const std::wstring& path) {
    Orvo::XMLNode root;
    if (!Orvo::loadConfig(root, path, Orvo::CONFIG_SOURCE_FILE)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                         L"Achievements: cannot read \"" + path + L"\"; no achievements are counted\n");
        return false;
    }
    load(root);
    return true;
}

// The pointer carries no reference; the list's own reference is what keeps the achievement alive.
Achivement* AchivementManager::find(const std::wstring& name) const {
    for (const auto& achivement : achivements_) {
        if (achivement->getName() == name || achivement->hasAlias(name)) return achivement.get();
    }
    return nullptr;
}

bool AchivementManager::count(const std::wstring& name, double amount) {
    Achivement* achivement = find(name);
    if (!achivement) return false;
    // Going through setValue lets a goal crossed by this event announce its medal. A locked
    // achievement still gathers value here, but its medal stays none.
    achivement->setValue(achivement->getValue() + amount);
    return true;
}

std::vector<Achivement*> AchivementManager::getAchivements() const {
    std::vector<Achivement*> list;
    list.reserve(achivements_.size());
    for (const auto& achivement : achivements_) list.push_back(achivement.get());
    return list;
}

void AchivementManager::reset() {
    for (const auto& achivement : achivements_) achivement->reset();
    keptEntries_.clear();
}

void AchivementManager::readProfileData(Orvo::XMLNode& node) {
    // Only the set-aside entries are dropped here. An achievement that the node does not mention
    // keeps the value it has, so a switch of profile needs reset first.
    keptEntries_.clear();
    for (const auto& child : node.children) {
        if (child->name != achivementNodeName) continue;
        const Orvo::XMLAttribute* name = child->findAttribute(L"NAME");
        if (!name) {
            Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING,
                             L"Achievements: a stored entry without NAME is skipped\n");
            continue;
        }
        // Two passes are needed: if the first achievement has the alias "B" and the second is
        // named "B", find alone would give the second one's stored entry to the first.
        Achivement* achivement = findByOwnName(name->getValue());
        if (!achivement) achivement = find(name->getValue());
        if (achivement) {
            achivement->readConfig(*child);
        } else {
            Orvo::logMessage(
                Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                L"Achievements: the stored \"" + name->getValue() + L"\" has no definition; it is kept as it is\n");
            // A copy of the node is stored, apart from the list of achievements, so neither find
            // nor count ever sees it.
            keptEntries_.push_back(*child);
        }
    }
}

void AchivementManager::writeProfileData(Orvo::XMLNode& node) {
    for (const auto& achivement : achivements_) {
        Orvo::XMLNode& child = node.addChild(achivementNodeName);
        // The name is written here because writeConfig adds only VALUE and UNLOCKED. It is the
        // achievement's own name, so an entry that was read through an alias is saved under the
        // current name.
        child.addAttribute(L"NAME", achivement->getName());
        achivement->writeConfig(child);
    }
    // Each kept entry is copied once more instead of moved, so a second save still has it to
    // write.
    for (const auto& kept : keptEntries_) node.addChild(std::make_unique<Orvo::XMLNode>(kept));
}

Achivement* AchivementManager::findByOwnName(const std::wstring& name) const {
    return Orvo::findByName(getAchivements(), name);
}

}  // namespace Solitaire
