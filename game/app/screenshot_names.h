#pragma once
// Names of the pictures the game writes on request: the numbered
// screenshots and the table preview capture. Both land in the user's data
// folder; a screenshot never replaces an earlier one.
#include <cstdint>
#include <string>

namespace Solitaire {

// "Screenshot_" + number in decimal + ".png".
std::wstring screenshotFileName(uint32_t number);

// The first number from `from` on whose screenshot does not exist yet in the
// folder (an engine path). Gives up after a million taken names (and then
// returns the number after them).
uint32_t nextFreeScreenshotNumber(const std::wstring& folder, uint32_t from);

// A name from the data reduced to a plain file name: the part after the last
// "\" or "/", empty when that is empty, "." or "..".
std::wstring plainFileName(const std::wstring& name);

// The screenshot counter starts again at 0 (tests).
void resetScreenshotCounterForTests();

}  // namespace Solitaire
