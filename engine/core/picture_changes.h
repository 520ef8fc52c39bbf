#pragma once
// What is on screen changes: a process-wide count of changes to the picture
// and a stamp that sums up a drawn state. The main loop draws a new frame
// only when the count moved since its last frame (when it draws on demand);
// whatever changes the picture outside the loop's own messages marks it.
// A change that touches only a part of the screen may say which part; the
// frame that shows it can then redraw only that part.
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Orvo {

// A part of the screen in back-buffer pixels; right and bottom exclusive.
struct PictureArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One more change to the picture, anywhere on it.
void markPictureChanged();
// One more change to the picture, inside the area only.
void markPictureChangedIn(const PictureArea& area);
// Changes since the start of the process (or the last test reset).
uint64_t pictureChangeCount();
// Where the picture changed since the last call, which starts the count of
// places over: true with the smallest area holding every change when all of
// them told their area; false when one of them did not, or when nothing
// changed (a frame drawn anyway is drawn whole).
bool takeChangedArea(PictureArea& area);

// A running hash (FNV-1a over the bytes) of the values a picture is drawn
// from; two equal stamps mean nothing that went into them changed.
class PictureStamp {
public:
    template <typename T>
    PictureStamp& add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 0x100000001B3ull;
        return *this;
    }
    PictureStamp& addBytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ull;
        return *this;
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace Orvo
