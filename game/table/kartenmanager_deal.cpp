// The deal's entry point. The deal itself (wishes, shuffles, promotions)
// comes with its own change; until then a started game keeps its cards
// where the deck put them.
#include "game/table/kartenmanager.h"

namespace Solitaire {

void Kartenmanager::dealCards(uint32_t, uint32_t, bool) {}

}  // namespace Solitaire
