#pragma once
// One achievement: a named counter with three medal goals (bronze, silver,
// gold). The program adds to the counter when things happen; crossing a goal
// announces the new medal. Goals, aliases and texts come from the
// definition file; the value and the unlocked flag belong to the player and
// are stored in the profile. The value is a double: totals fed every frame
// (play time) or with large scores must keep growing where a float would
// stall.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

enum AchivementMedal : int32_t {
    ACHIVEMENT_MEDAL_NONE = 0,
    ACHIVEMENT_MEDAL_BRONZE = 1,
    ACHIVEMENT_MEDAL_SILVER = 2,
    ACHIVEMENT_MEDAL_GOLD = 3,
};

class Achivement : public Orvo::NamedObject {
public:
    // From an ACHIVEMENT node of the definition file: NAME, GOALS ("bronze
    // silver gold"; a missing later value repeats the one before),
    // UNLOCKED, ADD_PRE, ADD_POST, the aliases of its NAMEN child and the
    // medal text endings of its POST_TEXT_ID child.
    explicit Achivement(Orvo::XMLNode& node);
    ~Achivement() override;

    // Stores the value (also while locked); a changed medal, up or down, is
    // announced through onMedalChanged.
    void setValue(double value);
    double getValue() const { return value_; }
    // None while locked; else the highest goal the value has reached.
    AchivementMedal getMedal() const;

    // The profile's ACHIVEMENT node: VALUE and UNLOCKED, each only when
    // present; no signal. NAME is the manager's business.
    void readConfig(Orvo::XMLNode& node) override;
    // Appends VALUE (written so that it reads back exactly) and UNLOCKED.
    void writeConfig(Orvo::XMLNode& node) override;

    // Value 0 and the definition's unlocked flag; no signal.
    void reset();

    bool isUnlocked() const { return unlocked_; }
    // The goal of bronze, silver or gold (medal 1 to 3); 0 for none.
    double getGoal(AchivementMedal medal) const;
    bool getAddPre() const { return addPre_; }
    bool getAddPost() const { return addPost_; }
    // The text-id ending shown for a medal.
    const std::wstring& getMedalText(AchivementMedal medal) const;
    const std::vector<std::wstring>& getAliases() const { return aliases_; }
    bool hasAlias(const std::wstring& name) const;

    sigslot::signal2<Achivement&, const AchivementMedal&> onMedalChanged;

private:
    std::array<double, 3> goals_{0.0, 0.0, 0.0};  // bronze, silver, gold
    double value_ = 0.0;
    bool unlocked_ = false;
    bool unlockedDefault_ = false;
    bool addPre_ = true;
    bool addPost_ = true;
    std::array<std::wstring, 4> medalTexts_;  // none, bronze, silver, gold
    std::vector<std::wstring> aliases_;
};

}  // namespace Solitaire
