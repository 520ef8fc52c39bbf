/*
 * Plays one story sequence by stepping an index through its switches. update (timer) and onClick
 * decide when to step, nextSwitch applies the new switch to the part-parts it names, and stop ends
 * the sequence. The index is -1 before the first switch and equals the number of switches after
 * the end; in both states currentSwitch gives null and neither timer nor click steps on. Music is
 * not played here but requested through the signals of StoryManager, and unlocks are written to
 * the profile by separate calls.
 */
#include "game/progress/story/story_part.h"

#include <algorithm>
#include <set>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "game/progress/story/story_manager.h"

namespace Solitaire {

namespace {

// Leaves out untouched when the attribute is missing, so the caller's default stays.
void storyPartReadString(const Orvo::XMLNode& node, const wchar_t* key, std::wstring& out) {
    if (const Orvo::XMLAttribute* a = node.findAttribute(key)) out = a->getValue();
}

std::vector<std::wstring> storyPartFreeValues(const Orvo::XMLNode* node) {
    std::vector<std::wstring> values;
    if (!node) return values;
    for (const auto& value : node->values) values.push_back(value->getValue());
    return values;
}

// An UNLOCK_* key: the attribute's one name, then the free values of the
// first child of the same name.
std::vector<std::wstring> storyPartUnlockList(const Orvo::XMLNode& node, const wchar_t* key) {
    std::vector<std::wstring> names;
    if (const Orvo::XMLAttribute* a = node.findAttribute(key)) names.push_back(a->getValue());
    for (std::wstring& name : storyPartFreeValues(node.getChild(key))) names.push_back(std::move(name));
    return names;
}

// The three indices start as STORY_NO_CHANGE, which lies beyond the end of the part-part's lists;
// the use methods reject it and the rectangle, texture part or colour stays as it is.
StorySwitchParam storyPartReadParam(const Orvo::XMLNode& node) {
    StorySwitchParam p;
    storyPartReadString(node, L"PART_PART_NAME", p.partPartName);
    Orvo::readAttribute(node, L"USE_DRAW_RECT", p.position);
    Orvo::readAttribute(node, L"USE_TEX_RECT", p.texRect);
    Orvo::readAttribute(node, L"USE_COLOR", p.color);
    Orvo::readAttributeFlag(node, L"VISIBLE", p.visible);
    Orvo::readAttribute(node, L"SPEED", p.speed);
    Orvo::readAttribute(node, L"UEBERSCHWING_PERC", p.overshootPercent);
    Orvo::readAttribute(node, L"UEBERSCHWING_TIME", p.overshootTime);
    Orvo::readAttributeFlag(node, L"START_EMITTER", p.startEmitter);
    Orvo::readAttributeFlag(node, L"STOP_EMITTER", p.stopEmitter);
    Orvo::readAttributeFlag(node, L"START_SOUND", p.startSound);
    Orvo::readAttributeFlag(node, L"STOP_SOUND", p.stopSound);
    Orvo::readAttributeFlag(node, L"START_MUSIK", p.startMusic);
    Orvo::readAttributeFlag(node, L"STOP_MUSIK", p.stopMusic);
    Orvo::readAttributeFlag(node, L"START_STD_MUSIK", p.startStdMusic);
    Orvo::readAttributeFlag(node, L"STOP_STD_MUSIK", p.stopStdMusic);
    return p;
}

StorySwitch storyPartReadSwitch(const Orvo::XMLNode& node) {
    StorySwitch s;
    Orvo::readAttribute(node, L"SWITCH_AT", s.trigger);
    Orvo::readAttribute(node, L"TIMER", s.timer);
    storyPartReadString(node, L"PLAY_SOUND", s.sound);
    for (const auto& child : node.children) {
        if (child->name == L"SWITCH_PARM") s.params.push_back(storyPartReadParam(*child));
    }
    return s;
}

StoryStartEndParam storyPartReadStartEnd(const Orvo::XMLNode& node) {
    StoryStartEndParam p;
    storyPartReadString(node, L"ON_START_MENU", p.startMenu);
    storyPartReadString(node, L"ON_END_MENU", p.endMenu);
    Orvo::readAttributeFlag(node, L"START_NEXT_LEVEL", p.startNextLevel);
    Orvo::readAttributeFlag(node, L"START_LEVEL", p.startLevel);
    Orvo::readAttribute(node, L"CHAPTER", p.chapter);
    Orvo::readAttribute(node, L"LEVEL", p.level);
    storyPartReadString(node, L"TUTORIAL", p.tutorial);
    Orvo::readAttributeFlag(node, L"START_TUTORIAL", p.startTutorial);
    for (const auto& child : node.children) {
        if (child->name != L"ACHIVEMENT") continue;
        StoryAchievementIncrement increment;
        const Orvo::XMLAttribute* name = child->findAttribute(L"ACHIVEMENT");
        // An entry counts when it has both a name and a readable increment; otherwise it is
        // dropped.
        if (!name || !Orvo::readAttribute(*child, L"INC_ACHIVEMENT", increment.increment)) continue;
        increment.achievement = name->getValue();
        p.achievements.push_back(std::move(increment));
    }
    return p;
}

void storyPartUnlockAll(StoryUnlocks& profile, const std::vector<std::wstring>& names, bool temporary) {
    for (const std::wstring& name : names) profile.addUnlock(name, temporary);
}

}  // namespace

// Needed unlocks come from the child's free values alone, while the UNLOCK_ lists also take an
// attribute. The links come last because a part-part may refer to one that stands after it in the
// file.
StoryPart::StoryPart(Orvo::XMLNode& node, const StoryPartPart::TemplateLookup& findTemplate) : Orvo::NamedObject(node) {
    for (const auto& child : node.children) {
        if (child->name == L"SWITCH") switches_.push_back(storyPartReadSwitch(*child));
    }
    for (const auto& child : node.children) {
        if (child->name == L"PART_PART")
            partParts_.push_back(Orvo::Ref<StoryPartPart>::adopt(new StoryPartPart(*child, findTemplate)));
    }
    neededUnlocks_ = storyPartFreeValues(node.getChild(L"NEEDED_UNLOCKS"));
    if (const Orvo::XMLNode* params = node.getChild(L"START_END_PARAM")) parameters_ = storyPartReadStartEnd(*params);
    unlockPost_ = storyPartUnlockList(node, L"UNLOCK_POST");
    unlockPre_ = storyPartUnlockList(node, L"UNLOCK_PRE");
    unlockTmpPost_ = storyPartUnlockList(node, L"UNLOCK_TMP_POST");
    unlockTmpPre_ = storyPartUnlockList(node, L"UNLOCK_TMP_PRE");
    unlockPostPost_ = storyPartUnlockList(node, L"UNLOCK_POST_POST");
    unlockTmpPostPost_ = storyPartUnlockList(node, L"UNLOCK_TMP_POST_POST");
    Orvo::readAttributeFlag(node, L"UNLOCK_TMP", unlockTemporary_);
    Orvo::readAttribute(node, L"SPEEDMULT", speedMultiplier_);
    storyPartReadString(node, L"SKIP_PART", skipPart_);
    resolveLinks();
}

StoryPart::~StoryPart() = default;

StoryPartPart* StoryPart::findPartPart(const std::wstring& name) const {
    for (const auto& part : partParts_) {
        if (part->getName() == name) return part.get();
    }
    return nullptr;
}

// The first pass sets every link anew from its name, replacing one copied from a template. An
// empty or unknown name gives null, which places the part-part in the window.
void StoryPart::resolveLinks() {
    for (const auto& part : partParts_) {
        part->setRelativeTo(part->getRelativeToName().empty() ? nullptr : findPartPart(part->getRelativeToName()));
    }
    // Rectangles are resolved through the links recursively, so a ring
    // (a part-part relative to itself included) would never end: the link
    // that closes one is dropped.
    for (const auto& part : partParts_) {
        // Follows the links from this part-part and remembers whom it met. With A to B, B to C and
        // C to A, starting at A collects A, B, C and then meets A again while standing at C, so C
        // loses its link and A to B to C remains.
        std::set<const StoryPartPart*> chain{part.get()};
        StoryPartPart* at = part.get();
        while (StoryPartPart* next = at->getRelativeTo()) {
            if (chain.insert(next).second) {
                at = next;
                continue;
            }
            Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING,
                             L"Story \"" + getName() + L"\": part-part \"" + at->getName() + L"\" is RELATIV_TO \"" +
                                 next->getName() + L"\", which closes a ring; it is placed in the window instead\n");
            at->setRelativeTo(nullptr);
            break;
        }
    }
}

const StorySwitch* StoryPart::currentSwitch() const {
    if (currentSwitch_ < 0 || static_cast<size_t>(currentSwitch_) >= switches_.size()) return nullptr;
    return &switches_[static_cast<size_t>(currentSwitch_)];
}

// A speed of 0, the default, makes the blends jump to their target, and so does a speedFactor of
// 0. The music stops are sent before the starts, so one switch can end a piece and begin another.
void StoryPart::applySwitchParam(const StorySwitchParam& param, StoryPartPart& part, float speedFactor) {
    const float speed = param.speed * speedFactor;
    part.setVisible(param.visible);
    part.useColor(param.color, speed);
    part.useDrawRect(param.position, speed, param.overshootPercent, param.overshootTime);
    part.useTexRect(param.texRect, speed);
    if (param.startEmitter) part.startEmitter();
    if (param.stopEmitter) part.stopEmitter();
    if (param.startSound) part.startSounds();
    if (param.stopSound) part.stopSounds();
    StoryManager& manager = StoryManager::getInstance();
    if (param.stopMusic) manager.stopMusik.emit();
    if (param.stopStdMusic) manager.pauseStdMusik.emit();
    if (param.startMusic) manager.playMusik.emit(part.getMusic());
    if (param.startStdMusic) manager.resumeStdMusik.emit();
}

bool StoryPart::nextSwitch(float speedFactor) {
    ++currentSwitch_;
    const StorySwitch* next = currentSwitch();
    if (!next) {
        stop();
        return true;
    }
    // Parameters run in file order and reach every part-part of that name, so for two parameters
    // with the same name the later one has the last word. An unknown name changes nothing.
    for (const StorySwitchParam& param : next->params) {
        for (const auto& part : partParts_) {
            if (part->getName() == param.partPartName) applySwitchParam(param, *part, speedFactor);
        }
    }
    // Released at once: the sequence keeps no handle on this sound, so stop() does not cut it off,
    // unlike the sounds the part-parts started.
    startSoundCue(next->sound, true);
    timeInSwitch_ = 0.0f;
    return false;
}

void StoryPart::stop() {
    // Ended, also when skipped: later updates and clicks switch nothing.
    currentSwitch_ = static_cast<int32_t>(switches_.size());
    for (auto it = partParts_.rbegin(); it != partParts_.rend(); ++it) (*it)->stopSounds();
    StoryManager& manager = StoryManager::getInstance();
    // Sent at every end, also when the sequence played no music of its own.
    manager.stopMusik.emit();
    manager.resumeStdMusik.emit();
}

// The part-parts move on first, even while a click is awaited or after the end. A new switch
// therefore starts to show its blends at the next update. The trigger is a bit mask: 3 reacts to
// timer and click, whichever comes first.
bool StoryPart::update(float dt) {
    const float a = speedMultiplier_ * dt;
    for (const auto& part : partParts_) part->update(a);
    const StorySwitch* current = currentSwitch();
    if (!current || !(current->trigger & StorySwitch::ON_TIMER)) return false;
    timeInSwitch_ += a;
    // The timer must be exceeded, not just reached. With a multiplier of 2, dt 0.25 and a timer of
    // 1.0, the time goes 0.5, 1.0, 1.5 and the third update switches. nextSwitch then restarts at
    // 0 and drops the extra 0.5.
    if (timeInSwitch_ > current->timer) return nextSwitch(1.0f);
    return false;
}

// A hit on the visible skip part ends the sequence whatever the current switch waits for; a
// part-part of another name lying over it does not block the click. Edges count as hits. A click
// that merely moves on to a further switch returns false.
bool StoryPart::onClick(float x, float y) {
    for (auto it = partParts_.rbegin(); it != partParts_.rend(); ++it) {
        const StoryPartPart& part = **it;
        const platform::math::Vector4& r = part.getRectValue();
        if (part.isVisible() && r.x <= x && x <= r.z && r.y <= y && y <= r.w && part.getName() == skipPart_) {
            stop();
            return true;
        }
    }
    const StorySwitch* current = currentSwitch();
    if (current && (current->trigger & StorySwitch::ON_CLICK)) return nextSwitch(1.0f);
    return false;
}

void StoryPart::drawIntoWindow(Orvo::GUIWindow& window) {
    drawIntoWindow(window.getScreenRect(), window.getAbsoluteAlpha(), Orvo::getGUISprite());
}

void StoryPart::drawIntoWindow(const Orvo::FRect& windowRect, double windowAlpha, Orvo::BaseSprite* sprite) {
    // What the emitters emitted lies over the pictures and under the texts
    // (and their panels): it is drawn before the first part-part with a
    // text, or after all of them.
    bool emittedDrawn = false;
    // The flag is set even when no hook is installed, so the hook runs at most once per drawing.
    const auto drawEmitted = [&] {
        emittedDrawn = true;
        if (storyHooks().drawEmitted) storyHooks().drawEmitted(sprite);
    };
    for (const auto& part : partParts_) {
        if (!emittedDrawn && !part->getTextId().empty()) drawEmitted();
        part->draw(windowRect, windowAlpha, sprite);
    }
    if (!emittedDrawn) drawEmitted();
}

// StoryManager::startNextPart calls this after adding the sequence's own name and before the first
// switch takes effect.
void StoryPart::applyUnlocksPre(StoryUnlocks& profile) const {
    storyPartUnlockAll(profile, unlockPre_, false);
    storyPartUnlockAll(profile, unlockTmpPre_, true);
}

// stop() does not call this: reaching the end leaves the profile as it is until the caller applies
// the lists.
void StoryPart::applyUnlocksPost(StoryUnlocks& profile) const {
    storyPartUnlockAll(profile, unlockPost_, false);
    storyPartUnlockAll(profile, unlockTmpPost_, true);
}

void StoryPart::applyUnlocksPostPost(StoryUnlocks& profile) const {
    storyPartUnlockAll(profile, unlockPostPost_, false);
    storyPartUnlockAll(profile, unlockTmpPostPost_, true);
}

}  // namespace Solitaire
