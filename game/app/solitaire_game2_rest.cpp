// Whether the game's own part of the picture moved in an update: what the
// main loop needs to know to leave a settled screen alone. The GUI tells
// about its windows itself; the game adds the input, the table, the
// particles, the story, its animations and its timed effects.
#include <algorithm>

#include "engine/core/picture_changes.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/direct_input_state.h"
#include "game/app/solitaire_game2.h"
#include "game/progress/story/story_part.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/style/background.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

void restAddAnimation(Orvo::PictureStamp& stamp, const Orvo::Texture2DAnimation* animation) {
    stamp.add(animation != nullptr ? animation->getCurrentFrameIndex() : -1);
}

template <typename T>
bool restFading(const T& interpolation) {
    return interpolation.value != interpolation.endValue;
}

}  // namespace

void SolitaireGame2::noteAnimationDrawn(const Orvo::Texture2DAnimation* animation) {
    if (animation == nullptr) return;
    if (std::find(animationsDrawn.begin(), animationsDrawn.end(), animation) == animationsDrawn.end()) {
        animationsDrawn.push_back(animation);
    }
}

void SolitaireGame2::notePictureChanges() {
    // Effects that run for a while and change the picture as they go;
    // particles only in a layer the last frame drew (the map's layer lives
    // on behind the table, unseen).
    bool particles = false;
    for (const auto& emitter : partikelManager->getLiveEmitters())
        particles = particles || partikelManager->isLayerDrawn(emitter->layer);
    for (const auto& particle : partikelManager->getLiveParticles())
        particles = particles || partikelManager->isLayerDrawn(particle->layer);
    bool bouncing = false;
    for (const BounceRecord& record : bounceRecords) bouncing = bouncing || record.time >= 0.0f;
    const bool blinking = blinkingLevelButton != nullptr && levelBlinkTimer < 0.0;
    const bool fading = restFading(ingameMusicFade) || restFading(auswahlMusicFade) || restFading(menuMusicFade) ||
                        restFading(stdMusicFade) || restFading(storyMusicFade);
    const bool running =
        particles || bouncing || blinking || fading || currentStoryPart != nullptr || medalPresentationActive ||
        countUpLabel != nullptr || gameNamePresence != gameNamePresenceTarget || helpPresence != helpPresenceTarget ||
        ExtendedTutorialManager::getInstance()->isRunning() || engineTutorials->getActiveStrip() != nullptr;

    // What the game draws from: the pointer and the keys, the table, its
    // own animations.
    Orvo::PictureStamp stamp;
    const Orvo::DirectInputState& input = Orvo::DirectInputInterface::getDirectInputState();
    stamp.add(input.mouseState.pixelX).add(input.mouseState.pixelY);
    for (int button = 0; button < 3; ++button) stamp.add(input.mouseState.isButtonDown(Orvo::OrvoMouseButton(button)));
    stamp.add(input.keyState.keys);
    stamp.add(windowActive).add(edgeScrollFlags).add(cardTooltipShown);
    // Animations nobody draws run on unseen (the level animations behind
    // a closed map, the cursors of other settings).
    for (const Orvo::Texture2DAnimation* animation : animationsDrawn) restAddAnimation(stamp, animation);
    if (Background* background = StyleManager::getInstance().getBackground()) {
        stamp.add(background).add(background->getTexture());
    }
    stamp.add(camera.getPanOffset()).add(camera.getZoom());
    for (const Karte* card : kartenmanager->getCards()) {
        if (card == nullptr) continue;
        stamp.add(card->getPosition(true)).add(card->getRotation(true)).add(card->getScale(true));
        stamp.add(card->getAlpha(true)).add(card->getFaceUpAmount(true)).add(card->getOffset(true));
        stamp.add(card->getRotationOffset(true)).add(card->getLocks(true)).add(card->getKeys(true));
        stamp.add(card->isVisible()).add(card->getMouseState()).add(card->getHighlightColour());
    }
    for (const Kartenstapel* pile : kartenmanager->piles) {
        if (pile != nullptr) stamp.add(pile->isVisible()).add(pile->getMouseState()).add(pile->getHighlightColour());
    }

    if (running || stamp.value() != lastPictureStamp) Orvo::markPictureChanged();
    lastPictureStamp = stamp.value();
}

}  // namespace Solitaire
