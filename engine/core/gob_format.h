#pragma once
// The layout of a .gob archive, shared by the engine's reader and the
// gobpack tool so that the format is defined in one place. Header only and
// free of engine dependencies: the tool includes it without linking the engine.
//
//   offset 0   4 bytes   magic "GOB\0"
//   offset 4   4 bytes   entry count (unsigned, little-endian), at least 1
//   offset 8   count x 268-byte directory entries
//   then       the contained files' bytes, each at its entry's offset
//
// Directory entry: int32 offset from the start of the archive, int32 size,
// 260 bytes of path in Windows-1252, zero-terminated, "\" separated.
#include <cstddef>
#include <cstdint>

namespace Orvo::gob {

inline constexpr unsigned char MAGIC[4] = {'G', 'O', 'B', 0};
inline constexpr std::size_t HEADER_SIZE = 8;
inline constexpr std::size_t ENTRY_SIZE = 268;
inline constexpr std::size_t ENTRY_OFFSET_FIELD = 0;
inline constexpr std::size_t ENTRY_SIZE_FIELD = 4;
inline constexpr std::size_t ENTRY_NAME_FIELD = 8;
inline constexpr std::size_t NAME_SIZE = 260;
// Offsets and sizes are signed 32-bit: no byte of an archive may lie at or
// beyond this position.
inline constexpr int64_t MAX_ARCHIVE_SIZE = INT32_MAX;

inline uint32_t readU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t readI32(const unsigned char* p) { return static_cast<int32_t>(readU32(p)); }

inline void writeU32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace Orvo::gob
