#pragma once
// The story sequences' links to the rest of the game: the tutorial that
// shows their picture and the particle system their part-parts start
// emitters in.
#include <string>

namespace Solitaire {

// A story sequence shows its picture through the game tutorial "STORY",
// which waits in the tutorial queue while another game tutorial (a menu's
// own, say) holds the tutorial menu. Until it shows, the sequence neither
// runs on its timers nor takes the clicks meant for that tutorial.
inline const wchar_t* const STORY_TUTORIAL = L"STORY";

// True while a game tutorial other than "STORY" runs.
bool storyWaitsForItsPicture();

// Lets the story's part-parts start emitters of the particle system
// (PARTIKEL_EMITTER, START_EMITTER) at their screen points, in the story's
// own particle layer, which the story picture draws over its pictures.
void connectStoryEmitters();

}  // namespace Solitaire
