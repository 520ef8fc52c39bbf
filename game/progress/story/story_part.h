#pragma once
// One story sequence: a set of part-parts driven by an ordered list of
// switches. Each switch changes named part-parts and waits for a timer or a
// click before the next one; the sequence's unlock lists are written into
// the player's profile when it starts and when it ends.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/resources/sprites/frect.h"
#include "game/progress/story/story_part_part.h"

namespace Orvo {
class BaseSprite;
class GUIWindow;
class XMLNode;
}  // namespace Orvo

namespace Solitaire {

// What the story needs of the player's profile: its unlocked names
// (permanent or temporary) and adding one.
class StoryUnlocks {
public:
    virtual ~StoryUnlocks() = default;
    virtual bool isUnlocked(const std::wstring& name) const = 0;
    virtual void addUnlock(const std::wstring& name, bool temporary) = 0;
};

inline constexpr uint32_t STORY_NO_CHANGE = 4294967295u;

struct StorySwitchParam {
    std::wstring partPartName;
    uint32_t position = STORY_NO_CHANGE;
    uint32_t texRect = STORY_NO_CHANGE;
    uint32_t color = STORY_NO_CHANGE;
    bool visible = true;
    float speed = 0.0f;
    float overshootPercent = 0.0f;
    float overshootTime = 0.0f;
    bool startEmitter = false;
    bool stopEmitter = false;
    bool startSound = false;
    bool stopSound = false;
    bool stopStdMusic = false;
    bool startStdMusic = false;
    bool startMusic = false;
    bool stopMusic = false;
};

struct StorySwitch {
    static constexpr uint32_t ON_TIMER = 1;
    static constexpr uint32_t ON_CLICK = 2;

    uint32_t trigger = ON_CLICK;
    float timer = 1.0f;
    std::vector<StorySwitchParam> params;
    std::wstring sound;
};

struct StoryAchievementIncrement {
    std::wstring achievement;
    float increment = 0.0f;
};

// What the game does around the sequence: menus, the level or tutorial to
// start after it, and achievements to advance.
struct StoryStartEndParam {
    std::wstring startMenu;
    std::wstring endMenu;
    bool startNextLevel = false;
    bool startLevel = false;
    uint32_t chapter = 0;
    uint32_t level = 0;
    std::wstring tutorial;
    bool startTutorial = false;
    std::vector<StoryAchievementIncrement> achievements;
};

class StoryPart : public Orvo::NamedObject {
public:
    // Reads a STORY_PART node; part-parts find their VORLAGE through the
    // lookup. RELATIV_TO links are resolved at the end.
    StoryPart(Orvo::XMLNode& node, const StoryPartPart::TemplateLookup& findTemplate);
    StoryPart(const StoryPart&) = delete;
    StoryPart& operator=(const StoryPart&) = delete;
    ~StoryPart() override;

    // Back before the first switch; the part-parts stay as they are.
    void rewind() { currentSwitch_ = -1; }
    // True when the sequence has just ended.
    bool update(float dt);
    // Point in fractions of the story's click window; true when the
    // sequence has ended.
    bool onClick(float x, float y);
    // The part-parts in file order; what their emitters emitted is drawn
    // before the first one with a text (over the pictures, under the texts).
    void drawIntoWindow(Orvo::GUIWindow& window);
    void drawIntoWindow(const Orvo::FRect& windowRect, double windowAlpha, Orvo::BaseSprite* sprite);

    void applyUnlocksPre(StoryUnlocks& profile) const;
    void applyUnlocksPost(StoryUnlocks& profile) const;
    void applyUnlocksPostPost(StoryUnlocks& profile) const;

    // Moves to the next switch with speeds scaled by speedFactor; true when
    // there was none and the sequence stopped.
    bool nextSwitch(float speedFactor);
    void stop();

    // Points every part-part at the first one named by its RELATIV_TO;
    // a link that would close a ring is dropped with a warning.
    void resolveLinks();

    const StoryStartEndParam& getParameters() const { return parameters_; }
    const std::vector<StorySwitch>& getSwitches() const { return switches_; }
    const std::vector<Orvo::Ref<StoryPartPart>>& getPartParts() const { return partParts_; }
    StoryPartPart* findPartPart(const std::wstring& name) const;
    int32_t getCurrentSwitch() const { return currentSwitch_; }
    float getTimeInSwitch() const { return timeInSwitch_; }
    const std::vector<std::wstring>& getNeededUnlocks() const { return neededUnlocks_; }
    const std::wstring& getSkipPart() const { return skipPart_; }
    bool unlocksTemporarily() const { return unlockTemporary_; }
    float getSpeedMultiplier() const { return speedMultiplier_; }

private:
    const StorySwitch* currentSwitch() const;
    void applySwitchParam(const StorySwitchParam& param, StoryPartPart& part, float speedFactor);

    StoryStartEndParam parameters_;
    std::vector<StorySwitch> switches_;
    std::vector<Orvo::Ref<StoryPartPart>> partParts_;
    int32_t currentSwitch_ = -1;
    float timeInSwitch_ = 0.0f;
    std::vector<std::wstring> neededUnlocks_;
    std::vector<std::wstring> unlockPostPost_, unlockTmpPostPost_, unlockPost_, unlockTmpPost_, unlockPre_,
        unlockTmpPre_;
    std::wstring skipPart_;
    bool unlockTemporary_ = false;
    float speedMultiplier_ = 1.0f;
};

}  // namespace Solitaire
