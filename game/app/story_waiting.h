#pragma once
// A story sequence shows its picture through the game tutorial "STORY",
// which waits in the tutorial queue while another game tutorial (a menu's
// own, say) holds the tutorial menu. Until it shows, the sequence neither
// runs on its timers nor takes the clicks meant for that tutorial.
#include <string>

namespace Solitaire {

inline const wchar_t* const STORY_TUTORIAL = L"STORY";

// True while a game tutorial other than "STORY" runs.
bool storyWaitsForItsPicture();

}  // namespace Solitaire
