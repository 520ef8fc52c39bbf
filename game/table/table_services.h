#pragma once
// Connects the card table to the libraries beside it: the statistics, the
// achievements and the particles. The card manager and the table renderer
// reach them only through hooks, so tests can watch or replace each one;
// the game connects them all once when it sets the table up.
namespace Solitaire {

class Kartenmanager;
class SolitaireRenderer;

// Fills the card manager's statistics, particle, achievement and
// drag-emitter hooks. The drag emitter follows the dragged card until the
// drop ends it.
void connectTableServices(Kartenmanager& manager);
// The renderer draws the particle library's live objects.
void connectTableRenderer(SolitaireRenderer& renderer);
// Ends a running drag emitter and empties every hook; the libraries stay.
void disconnectTableServices(Kartenmanager& manager);

}  // namespace Solitaire
