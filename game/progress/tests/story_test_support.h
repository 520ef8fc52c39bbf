#pragma once
// Story tests without a graphics device: description text parsed into
// nodes, textures that know their size but hold no device data, and a
// sound and particle seam that records what the story asked for.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/progress/story/story_manager.h"
#include "game/progress/story/story_part.h"
#include "game/progress/story/story_part_part.h"
#include "testing/recording_sprite.h"
#include "testing/reset.h"

namespace storytest {

inline Orvo::XMLNode parse(const std::wstring& text) {
    Orvo::XMLNode node;
    EXPECT_TRUE(Orvo::loadConfigText(node, text));
    return node;
}

// A width x height texture in the global manager, which holds the only
// reference, and a one-frame animation "name" showing all of it.
inline Orvo::Texture2D* addAnimation(const std::wstring& name, const std::wstring& texture, int width, int height) {
    auto* t = new Orvo::Texture2D();
    t->setName(texture);
    t->suspend();
    EXPECT_TRUE(t->create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0, 21, 1));
    EXPECT_TRUE(Orvo::TextureManager::getInstance()->addTexture(t, true));
    const std::wstring w = std::to_wstring(width), h = std::to_wstring(height);
    Orvo::XMLNode node = parse(L"<ANIMS><ANIMATION_2D NAME=\"" + name + L"\"><FRAME FRAME_SIZE=\"" + w + L" " + h +
                               L"\"><FRAME_PART TEXTUR=\"" + texture + L"\" TEX_RECT=\"0 0 " + w + L" " + h +
                               L"\"/></FRAME></ANIMATION_2D></ANIMS>");
    Orvo::TextureManager::getInstance()->loadAnimations(node);
    return t;
}

struct RecordingEmitter : Solitaire::StoryEmitter {
    void setEnded(bool value) override { ended = value; }
    bool ended = false;
};

// Records cues and emitters the story starts; the cues are kept alive by
// an extra reference so a test can see whether the story let go of them.
struct StoryMediaRecorder {
    StoryMediaRecorder() {
        Solitaire::storyHooks().playCue = [this](const std::wstring& cue) {
            played.push_back(cue);
            auto* playing = new Orvo::PlayingSoundCue(nullptr);
            playing->addRef();
            cues.push_back(playing);
            return playing;
        };
        Solitaire::storyHooks().spawnEmitter = [this](const std::wstring& name, const platform::math::Vector2& at) {
            auto emitter = std::make_shared<RecordingEmitter>();
            emitters.push_back({name, at, emitter});
            return std::shared_ptr<Solitaire::StoryEmitter>(emitter);
        };
    }
    ~StoryMediaRecorder() {
        Solitaire::resetStoryHooks();
        for (Orvo::PlayingSoundCue* cue : cues) cue->release();
    }
    // References the story still holds on cue i.
    int heldBy(size_t i) const { return cues[i]->getRefCount() - 1; }

    struct Spawn {
        std::wstring name;
        platform::math::Vector2 at;
        std::shared_ptr<RecordingEmitter> emitter;
    };
    std::vector<std::wstring> played;
    std::vector<Orvo::PlayingSoundCue*> cues;
    std::vector<Spawn> emitters;
};

// A profile's unlocks, with the order of every addUnlock ("~" marks a
// temporary one).
struct FakeStoryProfile : Solitaire::StoryUnlocks {
    bool isUnlocked(const std::wstring& name) const override { return unlocked.count(name) != 0; }
    void addUnlock(const std::wstring& name, bool temporary) override {
        unlocked.insert(name);
        added.push_back(temporary ? L"~" + name : name);
    }
    std::set<std::wstring> unlocked;
    std::vector<std::wstring> added;
};

// The manager's music signals in the order they came.
struct StoryMusicRecorder : sigslot::has_slots<> {
    StoryMusicRecorder() {
        Solitaire::StoryManager& m = Solitaire::StoryManager::getInstance();
        m.playMusik.connect(this, &StoryMusicRecorder::onPlay);
        m.stopMusik.connect(this, &StoryMusicRecorder::onStop);
        m.pauseStdMusik.connect(this, &StoryMusicRecorder::onPause);
        m.resumeStdMusik.connect(this, &StoryMusicRecorder::onResume);
    }
    void onPlay(const std::wstring& cue) { heard.push_back(L"play " + cue); }
    void onStop() { heard.push_back(L"stop"); }
    void onPause() { heard.push_back(L"pause std"); }
    void onResume() { heard.push_back(L"resume std"); }
    std::vector<std::wstring> heard;
};

class StoryTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override { orvo::testing::resetAllForTests(); }
};

}  // namespace storytest
