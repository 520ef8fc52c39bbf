// Whether the game's own part of the picture moved in an update: what the
// main loop needs to know to leave a settled screen alone. The GUI tells
// about its windows itself; the game adds the input, the table, the
// particles, the story, its animations and its timed effects.
#include <algorithm>
#include <cmath>

#include "engine/core/picture_changes.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/direct_input_state.h"
#include "game/app/solitaire_game2.h"
#include "game/progress/story/story_part.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/particles/sol_partikel.h"
#include "game/table/particles/sol_partikel_emitter.h"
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

// The in-game particle window's layer: screen positions, no offset.
constexpr int16_t REST_SCREEN_PARTICLE_LAYER = 1;

// Adds the pixels a particle of the in-game screen layer may cover to the
// area; false when the particle's place cannot be told (another layer, an
// unusual turning point) and the whole screen has to be drawn.
bool restAddParticleArea(const SolPartikel& particle, Orvo::PictureArea& area, bool& used) {
    if (particle.layer != REST_SCREEN_PARTICLE_LAYER) return false;
    const auto& turn = particle.rotationCenter;
    if (!(turn.x >= 0.0f && turn.x <= 1.0f && turn.y >= 0.0f && turn.y <= 1.0f)) return false;
    const auto scale = particle.currentLifeScale();
    const float w = particle.size.x * scale.x, h = particle.size.y * scale.y;
    // Drawn centred on its position and turned about a point of itself:
    // every corner stays within half a diagonal of the centre, which the
    // turn carries at most twice the point's distance from the centre away.
    const float dx = (turn.x - 0.5f) * w, dy = (turn.y - 0.5f) * h;
    const float reach = 0.5f * std::sqrt(w * w + h * h) + 2.0f * std::sqrt(dx * dx + dy * dy) + 2.0f;
    const float x = particle.position.x, y = particle.position.y;
    if (!std::isfinite(reach) || !std::isfinite(x) || !std::isfinite(y) || reach > 1.0e5f) return false;
    const Orvo::PictureArea mine{
        static_cast<int32_t>(std::floor(x - reach)), static_cast<int32_t>(std::floor(y - reach)),
        static_cast<int32_t>(std::ceil(x + reach)), static_cast<int32_t>(std::ceil(y + reach))};
    if (!used) {
        area = mine;
        used = true;
    } else {
        area.left = std::min(area.left, mine.left);
        area.top = std::min(area.top, mine.top);
        area.right = std::max(area.right, mine.right);
        area.bottom = std::max(area.bottom, mine.bottom);
    }
    return true;
}

// A lesson on the table shows a page (its arrows follow the piles); one
// past its last page stays current but shows nothing.
bool restLessonPageShown() {
    const ExtendedTutorial* lesson = ExtendedTutorialManager::getInstance()->getCurrent();
    return lesson != nullptr && lesson->currentPage != nullptr && lesson->currentPage->active;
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
    // on behind the table, unseen). Those of the in-game screen layer (the
    // ready signs over the bars) change the screen where they are and where
    // they were only.
    bool particles = false;
    bool particleAreaUsed = false;
    Orvo::PictureArea particleArea;
    for (const auto& emitter : partikelManager->getLiveEmitters()) {
        if (!partikelManager->isLayerDrawn(emitter->layer)) continue;
        // An emitter draws itself only with an animation of its own.
        if (emitter->animation && !restAddParticleArea(*emitter, particleArea, particleAreaUsed)) particles = true;
    }
    for (const auto& particle : partikelManager->getLiveParticles()) {
        if (!partikelManager->isLayerDrawn(particle->layer)) continue;
        if (!restAddParticleArea(*particle, particleArea, particleAreaUsed)) particles = true;
    }
    if (particleAreaUsed) Orvo::markPictureChangedIn(particleArea);
    if (lastParticleAreaUsed) Orvo::markPictureChangedIn(lastParticleArea);
    lastParticleAreaUsed = particleAreaUsed;
    lastParticleArea = particleArea;
    bool bouncing = false;
    for (const BounceRecord& record : bounceRecords) bouncing = bouncing || record.time >= 0.0f;
    const bool blinking = blinkingLevelButton != nullptr && levelBlinkTimer < 0.0;
    const bool fading = restFading(ingameMusicFade) || restFading(auswahlMusicFade) || restFading(menuMusicFade) ||
                        restFading(stdMusicFade) || restFading(storyMusicFade);
    const bool running = particles || bouncing || blinking || fading || currentStoryPart != nullptr ||
                         medalPresentationActive || countUpLabel != nullptr ||
                         gameNamePresence != gameNamePresenceTarget || helpPresence != helpPresenceTarget ||
                         restLessonPageShown() || Orvo::TutorialStrip::countShowingAPage() > 0;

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
    if (Background* background = styleManager->getBackground()) {
        stamp.add(background).add(background->getTexture());
    }
    stamp.add(camera.getPanOffset()).add(camera.getZoom());
    // The cards: every change of what is stamped here wakes a card or
    // counts as a change of the cards (Karte::changeCount), and a card only
    // moves on by itself while its steps run. While every card rested at
    // the last look, the count stands and the list is the same, the cards
    // show what they showed then, and their memory is left alone.
    const std::vector<Karte*>& cards = kartenmanager->getCards();
    const uint32_t cardChanges = Karte::changeCount();
    if (!cardPictureResting || cardChanges != cardPictureChanges || cardPictureTable != kartenmanager ||
        cardPictureList != cards.data() || cardPictureListSize != cards.size()) {
        Orvo::PictureStamp cardStamp;
        for (const Karte* card : cards) {
            if (card == nullptr) continue;
            cardStamp.add(card->getPosition(true)).add(card->getRotation(true)).add(card->getScale(true));
            cardStamp.add(card->getAlpha(true)).add(card->getFaceUpAmount(true)).add(card->getOffset(true));
            cardStamp.add(card->getRotationOffset(true)).add(card->getLocks(true)).add(card->getKeys(true));
            cardStamp.add(card->isVisible()).add(card->getMouseState()).add(card->getHighlightColour());
        }
        cardPictureStamp = cardStamp.value();
        ++cardPictureWalks;
    }
    cardPictureResting = kartenmanager->cardsAtRest();
    cardPictureChanges = cardChanges;
    cardPictureTable = kartenmanager;
    cardPictureList = cards.data();
    cardPictureListSize = cards.size();
    stamp.add(cardPictureStamp);
    for (const Kartenstapel* pile : kartenmanager->getPiles()) {
        if (pile != nullptr) stamp.add(pile->isVisible()).add(pile->getMouseState()).add(pile->getHighlightColour());
    }

    if (running || stamp.value() != lastPictureStamp) Orvo::markPictureChanged();
    lastPictureStamp = stamp.value();
}

}  // namespace Solitaire
