#pragma once
// One player's progress: campaign chapters and levels with their medals, the
// unlock names gained, the tutorials and story parts already shown, the
// wildcards and jokers bought, the money, the charge of the god powers, and
// stored copies of the statistics, achievement values and per-variant data
// (the managers hold those while the profile is active).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/xml_node.h"

namespace Solitaire {

// Names the player types (profile and highscore names) are written into the
// profile file as attribute values: a double quote, an angle bracket, a bar
// or a control character there would break the file, and a character the
// file cannot hold (above U+FFFF, such as an emoji) would make every save
// fail. False for such names and for the empty name.
bool isAcceptablePlayerName(const std::wstring& name);
// The name with every refused character replaced by '_' ("_" for an empty
// name); an acceptable name comes back unchanged.
std::wstring makeAcceptablePlayerName(const std::wstring& name);

// Money, scores and appearance values are kept exactly: the shortest decimal
// form (6 to 9 significant digits) that reads back to the same float.
std::wstring formatStoredFloat(float value);

class Profil : public Orvo::NamedObject {
public:
    struct Level {
        int32_t result = 0;  // 0 locked, 1 open, 2 and more: the best medal
        uint32_t bestStarsFound = 0;
        uint32_t starsFound = 0;
        uint32_t number = 0;

        void readConfig(Orvo::XMLNode& node);
        void writeConfig(Orvo::XMLNode& node) const;
    };

    struct Kapitel {
        int32_t result = 0;  // 0 locked, 1 open, 2 and more: the chapter medal
        uint32_t number = 0;
        std::vector<Level> levels;

        // The first level record of that number, else null.
        Level* findLevel(uint32_t levelNumber);
        void readConfig(Orvo::XMLNode& node);
        void writeConfig(Orvo::XMLNode& node) const;
    };

    // A wildcard or joker the player owns: suit and rank codes of the rules.
    struct CardCode {
        int32_t farbe = 3;
        int32_t wert = 0;
        bool operator==(const CardCode&) const = default;
    };

    // The campaign layout: the number of levels of each chapter, in chapter
    // order.
    using KampagneLayout = std::vector<uint32_t>;

    // God-power slots of profiles made from now on (the game's god count).
    static void setGodSlotCount(uint32_t count);
    static uint32_t getGodSlotCount();

    // A refused name is made acceptable (see makeAcceptablePlayerName) and
    // logged.
    explicit Profil(const std::wstring& name);
    // Reads a PROFIL node.
    explicit Profil(Orvo::XMLNode& node);
    ~Profil() override;

    // Renames the profile; a name isAcceptablePlayerName refuses is logged
    // and the name stays. True when renamed.
    bool setName(const std::wstring& name);

    void readConfig(Orvo::XMLNode& node) override;
    // Fills a PROFIL node. While the profile is active its stored subtrees
    // are refreshed from the managers first.
    void writeConfig(Orvo::XMLNode& node) override;

    // Tutorials. Names beginning "STORY" are story parts, names beginning
    // "SOLITAIRE_" game tutorials, all others plain tutorials.
    bool isTutorialAllowed(const std::wstring& name) const;
    bool needsTutorial(const std::wstring& name) const;
    void setTutorialSeen(const std::wstring& name);
    bool isTutorialSeen(const std::wstring& name) const;
    void setShowTutorials(bool show) { showTutorials_ = show; }
    bool getShowTutorials() const { return showTutorials_; }
    void resetStory() { story_.clear(); }
    void resetTutorials();

    // Unlocks.
    bool isUnlocked(const std::wstring& name) const;
    void addUnlock(const std::wstring& name, bool temporary);
    const std::vector<std::wstring>& getUnlocks() const { return unlocks_; }
    const std::vector<std::wstring>& getTemporaryUnlocks() const { return temporaryUnlocks_; }

    // Campaign.
    void syncKampagne(const KampagneLayout& layout);
    Kapitel* findKapitel(uint32_t number);
    bool unlockNextLevel(uint32_t kapitel, uint32_t level, uint32_t& outKapitel, uint32_t& outLevel,
                         bool allowNextChapter);
    void unlockWholeKampagne();
    void mergeStarsFound();
    std::vector<Kapitel>& getKampagne() { return kampagne_; }

    // Shop and money.
    std::vector<CardCode> getWildcards() const { return wildcards_; }
    std::vector<CardCode> getJokers() const { return jokers_; }
    void setWildcards(const std::vector<CardCode>& cards) { wildcards_ = cards; }
    void setJokers(const std::vector<CardCode>& cards) { jokers_ = cards; }
    // An index at or past the last slot addresses the last slot.
    float getPercentGod(uint32_t index) const;
    void setPercentGod(uint32_t index, float charge);
    uint32_t getPercentGodCount() const { return static_cast<uint32_t>(percentGods_.size()); }
    float getPoints() const { return points_; }
    void setPoints(float points) { points_ = points; }

    // Hands the stored statistics, achievement values and variant data to
    // their managers, and takes them back.
    void activate();
    void deactivate();
    bool getIsActive() const { return isActive_; }

    const std::vector<std::wstring>& getTutorials() const { return tutorials_; }
    const std::vector<std::wstring>& getSolitaireTutorials() const { return solitaireTutorials_; }
    const std::vector<std::wstring>& getStory() const { return story_; }
    Orvo::XMLNode& getProfileData() { return profileData_; }
    Orvo::XMLNode& getStatistikData() { return statistikData_; }
    Orvo::XMLNode& getAchivementData() { return achivementData_; }

private:
    void takeBackFromManagers();
    uint32_t godSlot(uint32_t index) const;

    std::vector<std::wstring> tutorials_;
    bool showTutorials_ = true;
    bool isActive_ = false;
    std::vector<std::wstring> story_;
    std::vector<std::wstring> solitaireTutorials_;
    std::vector<std::wstring> unlocks_;
    std::vector<std::wstring> temporaryUnlocks_;
    Orvo::XMLNode profileData_;
    Orvo::XMLNode statistikData_;
    Orvo::XMLNode achivementData_;
    std::vector<CardCode> wildcards_;
    std::vector<CardCode> jokers_;
    std::vector<Kapitel> kampagne_;
    std::vector<float> percentGods_;
    float points_ = 0.0f;
};

}  // namespace Solitaire
