/*
 * Spreads each counter step over a list of reference-counted sets and holds one more reference to
 * the player's own set. Replacing a set takes two steps: takeOut removes the one of that name and
 * tells whether it was the player's, and append uses the answer to pass that role on. Calls by key
 * first turn the key into a member pointer, then run through the same add and raise loops as the
 * typed calls.
 */
#include "game/table/stats/statistik_manager.h"

#include <algorithm>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

std::unique_ptr<StatistikManager>& statistikManagerSlot() {
    static std::unique_ptr<StatistikManager> instance;
    return instance;
}

}  // namespace

ORVO_REGISTER_TEST_RESET(Managers, [] { StatistikManager::resetForTests(); })

StatistikManager& StatistikManager::getInstance() {
    auto& instance = statistikManagerSlot();
    if (!instance) instance = std::make_unique<StatistikManager>();
    return *instance;
}

void StatistikManager::resetForTests() { statistikManagerSlot().reset(); }

// Going through reset gives a new manager its "DEFAULT" set at once, so default_ is filled before
// anything counts.
StatistikManager::StatistikManager() { reset(); }

Statistik* StatistikManager::createStatistik(const std::wstring& name) {
    // Creating "DEFAULT" while it is active makes the new zeroed set the player's; the old counts
    // are not carried over.
    const bool wasDefault = takeOut(name);
    auto statistik = Orvo::makeRef<Statistik>(name);
    Statistik* created = statistik.get();
    append(std::move(statistik), wasDefault);
    return created;
}

void StatistikManager::addStatistik(Statistik* statistik) {
    if (!statistik) return;
    // The reference is taken first: the set may be the very one that the
    // removal below releases.
    Orvo::Ref<Statistik> held(statistik);
    // Adding a set that is already active moves it to the end of the list, and it keeps the
    // default role if it had it.
    const bool wasDefault = takeOut(statistik->getName());
    append(std::move(held), wasDefault);
}

void StatistikManager::removeStatistik(const std::wstring& name) { takeOut(name); }

void StatistikManager::reset() {
    active_.clear();
    // The new set replaces the old one in both places, so pointers fetched before the reset do not
    // lead to the set that counts now.
    default_ = Orvo::makeRef<Statistik>(DEFAULT_NAME);
    active_.push_back(default_);
}

Statistik* StatistikManager::find(const std::wstring& name) const {
    for (const auto& statistik : active_) {
        if (statistik->getName() == name) return statistik.get();
    }
    return nullptr;
}

// The list is a snapshot without references: a set released later must not be reached through it.
std::vector<Statistik*> StatistikManager::getActive() const {
    std::vector<Statistik*> sets;
    sets.reserve(active_.size());
    for (const auto& statistik : active_) sets.push_back(statistik.get());
    return sets;
}

void StatistikManager::readDefault(Orvo::XMLNode& node) {
    Orvo::XMLNode* stored = node.getChild(L"STATISTIK");
    if (stored && default_) default_->readConfig(*stored);
}

void StatistikManager::writeDefault(Orvo::XMLNode& node) {
    // Goes through default_ and not the list, so the player's set is still written after a plain
    // removal.
    if (default_) default_->writeConfig(node.addChild(L"STATISTIK"));
}

void StatistikManager::addTime(double seconds) {
    for (const auto& statistik : active_) statistik->addTime(seconds);
}

void StatistikManager::setBestMultiplier(float multiplier) {
    for (const auto& statistik : active_) statistik->raiseBestMultiplier(multiplier);
}

bool StatistikManager::addCounter(const std::wstring& key, uint32_t amount) {
    const Statistik::Counter counter = Statistik::counterForKey(key);
    // The check has to come before add, since applying a null member pointer to a set is
    // undefined.
    if (!counter) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"Statistics: no counter \"" + key + L"\" to add to\n");
        return false;
    }
    add(counter, amount);
    return true;
}

bool StatistikManager::raiseCounter(const std::wstring& key, uint32_t value) {
    const Statistik::Counter counter = Statistik::counterForKey(key);
    if (!counter) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"Statistics: no counter \"" + key + L"\" to raise\n");
        return false;
    }
    raise(counter, value);
    return true;
}

void StatistikManager::add(Statistik::Counter counter, uint32_t amount) {
    for (const auto& statistik : active_) statistik->add(counter, amount);
}

void StatistikManager::raise(Statistik::Counter counter, uint32_t value) {
    // Each set compares for itself: raising to 5 leaves a set at 7 alone and lifts one at 3 to 5.
    for (const auto& statistik : active_) statistik->raise(counter, value);
}

bool StatistikManager::takeOut(const std::wstring& name) {
    auto found = std::find_if(active_.begin(), active_.end(),
                              [&name](const Orvo::Ref<Statistik>& statistik) { return statistik->getName() == name; });
    if (found == active_.end()) return false;
    // Read before the erase, which invalidates the iterator. Objects are compared, not names, and
    // default_ keeps its own reference, so the player's set outlives its removal from the list.
    const bool wasDefault = *found == default_;
    active_.erase(found);
    return wasDefault;
}

void StatistikManager::append(Orvo::Ref<Statistik> statistik, bool asDefault) {
    // The copy has to come before the move below, which gives this reference away to the list.
    if (asDefault) default_ = statistik;
    active_.push_back(std::move(statistik));
}

}  // namespace Solitaire
