// Music and volume control of the game object.
#include "game/app/solitaire_game2.h"

namespace Solitaire {

// Filled in later.
void SolitaireGame2::setUpMusic() {}
void SolitaireGame2::selectMusic(const bool&) {}
void SolitaireGame2::stopMusic() {}
void SolitaireGame2::updateMusicFades(const float&) {}
void SolitaireGame2::onStoryMusicResume() {}
void SolitaireGame2::onStoryMusicPause() {}
void SolitaireGame2::onStoryCuePlay(const std::wstring&) {}
void SolitaireGame2::onStoryCueStop() {}

}  // namespace Solitaire
