#include "game/app/story_links.h"

#include <memory>

#include "engine/core/ref.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "game/progress/story/story_part_part.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/render/render_list.h"

namespace Solitaire {

namespace {

// A running emitter of the particle system, held for the part-part that
// started it; ending it lets the particle system remove it.
class StoryLinkedEmitter : public StoryEmitter {
public:
    explicit StoryLinkedEmitter(SolPartikelEmitter* emitter) : emitter_(emitter) {}
    void setEnded(bool ended) override { emitter_->setEnded(ended ? 1 : 0); }

private:
    Orvo::Ref<SolPartikelEmitter> emitter_;
};

}  // namespace

bool storyWaitsForItsPicture() {
    const SolTutorialManager* tutorials = SolTutorialManager::getInstance();
    const Orvo::TutorialStrip* strip = tutorials->isRunning() ? tutorials->getCurrentStrip() : nullptr;
    return strip != nullptr && strip->getName() != STORY_TUTORIAL;
}

void connectStoryEmitters() {
    storyHooks().spawnEmitter = [](const std::wstring& name,
                                   const platform::math::Vector2& at) -> std::shared_ptr<StoryEmitter> {
        SolPartikelEmitter* emitter = spawnEmitterAt(name, at);
        if (emitter == nullptr) return {};
        // The story's effects belong to its picture, not to the map behind
        // it: their own layer, kept by all they emit.
        emitter->layer = PARTIKEL_LAYER_STORY;
        emitter->passLayerOn = true;
        return std::make_shared<StoryLinkedEmitter>(emitter);
    };
    storyHooks().drawEmitted = [](Orvo::BaseSprite* sprite) {
        // Screen points: no table camera and no offset.
        RenderParams params(sprite, nullptr);
        params.layer = PARTIKEL_LAYER_STORY;
        SolPartikelManager::getInstance().draw(params);
    };
}

}  // namespace Solitaire
