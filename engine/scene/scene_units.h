#pragma once
// Angles in scene descriptions and console commands are degrees; the scene
// turns them into radians with this single-precision factor (widened where
// doubles meet it), so read values match to the last bit.

namespace Orvo {

inline constexpr float kDegreesToRadians = 0.0174532924f;

}  // namespace Orvo
