#pragma once
// Lines the start writes into the log for whoever times it: how long each
// screen the player waits through was shown (the intro video, the splash
// screens), and when the window showed its first picture.
#include <cstdint>
#include <string>

namespace Orvo {

// "<what> shown for <n> ms"; a reader adds up every such line's <n> to get
// the time a start spent showing such screens.
inline constexpr char SHOWN_FOR_LOG_TEXT[] = " shown for ";
inline constexpr char SHOWN_FOR_LOG_UNIT[] = " ms";
void logShownFor(const std::wstring& what, uint32_t milliseconds);

// Written right after the window's first buffer swap.
inline constexpr wchar_t FIRST_FRAME_LOG_LINE[] = L"First frame shown";
// Has the line written after the next buffer swap of the engine's window.
void logFirstFrameOfWindow();

}  // namespace Orvo
