/*
 * Builds the story campaign from its XML file and picks the sequence to show next. Loading keeps a
 * fixed order, animation files, then templates, then sequences, because the later ones copy from
 * the earlier ones. startNextPart walks the sequences in file order and writes what it starts into
 * the profile, so it is the profile, not the manager, that remembers what has been seen.
 */
#include "game/progress/story/story_manager.h"

#include <algorithm>
#include <memory>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_manager.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

std::unique_ptr<StoryManager>& storyManagerInstance() {
    static std::unique_ptr<StoryManager> instance;
    return instance;
}

}  // namespace

ORVO_REGISTER_TEST_RESET(Managers, [] { Solitaire::StoryManager::resetForTests(); })

StoryManager& StoryManager::getInstance() {
    std::unique_ptr<StoryManager>& instance = storyManagerInstance();
    if (!instance) instance = std::make_unique<StoryManager>();
    return *instance;
}

void StoryManager::resetForTests() { storyManagerInstance().reset(); }

StoryManager::~StoryManager() {
    // Sequences go before the templates their part-parts were copied from.
    parts_.clear();
    templates_.clear();
}

bool StoryManager::loadStoryFile(const std::wstring& path) {
    Orvo::XMLNode root;
    if (!Orvo::loadConfig(root, path, Orvo::CONFIG_SOURCE_FILE)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                         L"Story: cannot read \"" + path + L"\"; no story sequences are shown\n");
        return false;
    }
    loadStory(root);
    return true;
}

// Appends to what is already loaded. Part-parts clone their animations by name while they are
// constructed, so the animation files have to reach the texture manager first. An unreadable one
// costs a warning and loading goes on.
void StoryManager::loadStory(Orvo::XMLNode& root) {
    for (const auto& child : root.children) {
        if (child->name != L"ANIMATIONEN_FILE") continue;
        const Orvo::XMLAttribute* file = child->findAttribute(L"FILE");
        if (!file) continue;
        Orvo::XMLNode animations;
        if (Orvo::loadConfig(animations, file->getValue(), Orvo::CONFIG_SOURCE_FILE))
            Orvo::TextureManager::getInstance()->loadAnimations(animations);
        else
            Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING,
                             L"Story: cannot read the animation file \"" + file->getValue() + L"\"\n");
    }
    const StoryPartPart::TemplateLookup lookup = [this](const std::wstring& name) { return findVorlage(name); };
    if (Orvo::XMLNode* vorlagen = root.getChild(L"VORLAGEN")) {
        for (const auto& child : vorlagen->children) {
            // The lookup searches the list being filled here, so a template can copy one that
            // stands before it but not one further down.
            if (child->name == L"PART_PART")
                templates_.push_back(Orvo::Ref<StoryPartPart>::adopt(new StoryPartPart(*child, lookup)));
        }
    }
    for (const auto& child : root.children) {
        if (child->name == L"STORY_PART") parts_.push_back(Orvo::Ref<StoryPart>::adopt(new StoryPart(*child, lookup)));
    }
}

StoryPartPart* StoryManager::findVorlage(const std::wstring& name) const {
    for (const auto& vorlage : templates_) {
        if (vorlage->getName() == name) return vorlage.get();
    }
    return nullptr;
}

StoryPart* StoryManager::startNextPart(StoryUnlocks* profile) {
    if (!profile) return nullptr;
    for (const auto& part : parts_) {
        if (profile->isUnlocked(part->getName())) continue;
        const std::vector<std::wstring>& needed = part->getNeededUnlocks();
        if (!std::all_of(needed.begin(), needed.end(),
                         [profile](const std::wstring& name) { return profile->isUnlocked(name); }))
            continue;
        // nextSwitch counts up before it looks, so the index goes back to -1 for the call below to
        // land on switch 0.
        part->rewind();
        // Marked as seen at the start, not at the end. If the sequence turns out to have no
        // switches, its name and pre-unlocks already count for the ones further down in this loop.
        profile->addUnlock(part->getName(), part->unlocksTemporarily());
        part->applyUnlocksPre(*profile);
        // The first switch takes effect at once; a sequence without switches
        // ends here and the next one is tried.
        if (part->nextSwitch(0.0f)) continue;
        return part.get();
    }
    return nullptr;
}

}  // namespace Solitaire
