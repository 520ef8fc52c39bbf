#pragma once
// Result codes of the media layer: 0 success, negative failure (the engine
// treats a negative result as a failed call, like the platform it was made
// for).
#include <cstdint>

namespace platform::media {

inline constexpr int32_t MEDIA_OK = 0;
// The file does not exist or cannot be read.
inline constexpr int32_t MEDIA_E_NOT_FOUND = static_cast<int32_t>(0x80044001u);
// The bytes are no container FFmpeg knows, or hold no stream we can play.
inline constexpr int32_t MEDIA_E_UNSUPPORTED = static_cast<int32_t>(0x80044002u);
// A decoder could not be set up.
inline constexpr int32_t MEDIA_E_DECODER = static_cast<int32_t>(0x80044003u);
// The player holds no media.
inline constexpr int32_t MEDIA_E_NOT_OPEN = static_cast<int32_t>(0x80044004u);
// Drawing into the window failed (no GL context).
inline constexpr int32_t MEDIA_E_OUTPUT = static_cast<int32_t>(0x80044005u);

inline bool failed(int32_t result) { return result < 0; }

}  // namespace platform::media
