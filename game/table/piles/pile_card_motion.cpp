// The card's part of a pile move: cards keep their places on a pile that
// moves, whether they rest or are on their way.
#include "game/table/cards/karte.h"

namespace Solitaire {

void Karte::shiftPosition(const Vec2& delta) {
    position.startValue += delta;
    position.endValue += delta;
    position.value += delta;
    pendingPosition += delta;
}

}  // namespace Solitaire
