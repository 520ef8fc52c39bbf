/*
 * Builds an achievement from its definition node and works out the medal from the value, the goals
 * and the unlocked flag whenever it is asked for, so no stored medal can fall out of step.
 * setValue compares the medal before and after a change to decide whether to signal. readConfig
 * and reset write the fields directly and so stay silent.
 */
#include "game/table/stats/achivement.h"

#include <algorithm>

#include "engine/core/xml_node.h"
#include "game/table/stats/round_trip_number.h"
#include "platform/os/numbers.h"

namespace Solitaire {

Achivement::Achivement(Orvo::XMLNode& node) : Orvo::NamedObject(node) {
    if (const Orvo::XMLAttribute* goals = node.findAttribute(L"GOALS")) {
        const std::vector<std::wstring> words = Orvo::splitAtBlanks(goals->getValue());
        double last = 0.0;
        for (size_t i = 0; i < goals_.size(); ++i) {
            // The goals "10 50" become 10, 50, 50: a value of 50 then gives gold at once and
            // silver is never returned.
            if (i < words.size()) last = platform::os::parseDouble(words[i]);
            goals_[i] = last;
        }
    }
    Orvo::readAttributeFlag(node, L"UNLOCKED", unlockedDefault_);
    // The definition's flag is kept apart from the live one, because readConfig overwrites the
    // live one and reset has to restore it.
    unlocked_ = unlockedDefault_;
    Orvo::readAttributeFlag(node, L"ADD_PRE", addPre_);
    Orvo::readAttributeFlag(node, L"ADD_POST", addPost_);
    if (const Orvo::XMLNode* names = node.getChild(L"NAMEN")) {
        for (const auto& name : names->values) aliases_.push_back(name->getValue());
    }
    if (const Orvo::XMLNode* texts = node.getChild(L"POST_TEXT_ID")) {
        const size_t count = std::min(texts->values.size(), medalTexts_.size());
        for (size_t i = 0; i < count; ++i) medalTexts_[i] = texts->values[i]->getValue();
    }
}

Achivement::~Achivement() = default;

AchivementMedal Achivement::getMedal() const {
    if (!unlocked_) return ACHIVEMENT_MEDAL_NONE;
    // Tested from gold downwards, so the highest goal reached wins: with goals 10, 50, 100 a value
    // of 60 fails gold and stops at silver.
    if (value_ >= goals_[2]) return ACHIVEMENT_MEDAL_GOLD;
    if (value_ >= goals_[1]) return ACHIVEMENT_MEDAL_SILVER;
    if (value_ >= goals_[0]) return ACHIVEMENT_MEDAL_BRONZE;
    return ACHIVEMENT_MEDAL_NONE;
}

void Achivement::setValue(double value) {
    const AchivementMedal before = getMedal();
    value_ = value;
    const AchivementMedal after = getMedal();
    // A jump over several goals signals once, with the final medal. While locked both medals are
    // none, so nothing is signalled.
    if (after != before) onMedalChanged(*this, after);
}

void Achivement::readConfig(Orvo::XMLNode& node) {
    if (const Orvo::XMLAttribute* value = node.findAttribute(L"VALUE")) value_ = value->getDouble();
    Orvo::readAttributeFlag(node, L"UNLOCKED", unlocked_);
}

void Achivement::writeConfig(Orvo::XMLNode& node) {
    node.addAttribute(L"VALUE", formatRoundTrip(value_));
    node.addAttribute(L"UNLOCKED", unlocked_);
}

void Achivement::reset() {
    value_ = 0.0;
    unlocked_ = unlockedDefault_;
}

double Achivement::getGoal(AchivementMedal medal) const {
    if (medal < ACHIVEMENT_MEDAL_BRONZE || medal > ACHIVEMENT_MEDAL_GOLD) return 0.0;
    return goals_[static_cast<size_t>(medal) - 1];
}

const std::wstring& Achivement::getMedalText(AchivementMedal medal) const {
    // Unlike the goals, the texts have a slot for no medal, so the medal is the index itself;
    // values out of range share slot 0.
    const size_t index = medal < ACHIVEMENT_MEDAL_NONE || medal > ACHIVEMENT_MEDAL_GOLD ? 0 : size_t(medal);
    return medalTexts_[index];
}

bool Achivement::hasAlias(const std::wstring& name) const {
    return std::find(aliases_.begin(), aliases_.end(), name) != aliases_.end();
}

}  // namespace Solitaire
