#pragma once
// Points the card table's statistics hooks (combos, longest combo, best
// multiplier) at the statistics manager; the application calls this once
// when it sets the table up.
namespace Solitaire {

struct TableReactionHooks;

void fillStatistikHooks(TableReactionHooks& hooks);

}  // namespace Solitaire
