// Input routing and screenshots of the game object.
#include "game/app/solitaire_game2.h"

namespace Solitaire {

// Filled in later.
void SolitaireGame2::onKeyDown(Orvo::KeyState&, const unsigned char&) {}
void SolitaireGame2::onMouseButtonDown(Orvo::MouseState&, const Orvo::OrvoMouseButton&) {}
void SolitaireGame2::onMouseButtonUp(Orvo::MouseState&, const Orvo::OrvoMouseButton&) {}
void SolitaireGame2::onMouseDoubleClick(Orvo::MouseState&, const Orvo::OrvoMouseButton&) {}
void SolitaireGame2::onMouseAxis(Orvo::MouseState&, const Orvo::OrvoAchse&) {}
void SolitaireGame2::onHoverWindowChanged(Orvo::GUIWindow*) {}
bool SolitaireGame2::takeScreenshot() { return false; }
bool SolitaireGame2::saveVariantPreview() { return false; }

}  // namespace Solitaire
