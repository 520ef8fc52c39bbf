#include "game/table/stats/statistik_hooks.h"

#include "game/table/stats/statistik_manager.h"
#include "game/table/style/table_reaction_hooks.h"

namespace Solitaire {

void fillStatistikHooks(TableReactionHooks& hooks) {
    // The manager is looked up at each call, not captured, as tests build it
    // anew.
    hooks.addStatistic = [](const std::wstring& counter, uint32_t amount) {
        StatistikManager::getInstance().addCounter(counter, amount);
    };
    hooks.raiseStatistic = [](const std::wstring& counter, uint32_t value) {
        StatistikManager::getInstance().raiseCounter(counter, value);
    };
    hooks.raiseBestMultiplier = [](float multiplier) { StatistikManager::getInstance().setBestMultiplier(multiplier); };
    hooks.addPlayTime = [](double seconds) { StatistikManager::getInstance().addTime(seconds); };
}

}  // namespace Solitaire
