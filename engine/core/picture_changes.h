#pragma once
// What is on screen changes: a process-wide count of changes to the picture
// and a stamp that sums up a drawn state. The main loop draws a new frame
// only when the count moved since its last frame (when it draws on demand);
// whatever changes the picture outside the loop's own messages marks it.
// A change that touches only a part of the screen may say which part; the
// frame that shows it can then redraw only that part.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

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
// A frame redraws each changed area as a pass of its own, which costs
// about as much as drawing this many more pixels: two areas whose union
// adds no more than that are drawn as one.
constexpr int64_t PICTURE_PASS_PIXELS = 128 * 128;
// At most this many areas are kept apart; past it, the two whose union adds
// the fewest pixels are joined.
constexpr size_t MAX_CHANGED_AREAS = 6;

// Where the picture changed since the last call, which starts the count of
// places over: true with a few areas (at most MAX_CHANGED_AREAS) holding
// every change when all of them told their area; false, and no areas, when
// one of them did not, or when nothing changed (a frame drawn anyway is
// drawn whole).
bool takeChangedAreas(std::vector<PictureArea>& areas);

// Whole pictures begun so far: every take that answers false begins one,
// since the frame then draws everything. 0 while no frame was drawn that
// way, and so nothing tells what the screen shows. Whatever was drawn since
// the last whole picture began may still be on the screen.
uint32_t wholePicturesBegun();

// A running hash of the values a picture is drawn from; two equal stamps
// mean nothing that went into them changed. The GUI stamps every visible
// window at every update, so the bytes go in eight at a time (a multiply and
// a shift a word); a value's trailing bytes go in as one last, length-tagged
// word.
class PictureStamp {
public:
    template <typename T>
    PictureStamp& add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        return addBytes(&value, sizeof(T));
    }
    PictureStamp& addBytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (; size >= 8; bytes += 8, size -= 8) {
            uint64_t word;
            std::memcpy(&word, bytes, 8);
            mix(word);
        }
        if (size > 0) {
            uint64_t word = 0;
            std::memcpy(&word, bytes, size);
            mix(word ^ (uint64_t(size) << 59));
        }
        return *this;
    }
    uint64_t value() const { return hash_; }

private:
    void mix(uint64_t word) {
        hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15ull;
        hash_ ^= hash_ >> 29;
    }

    uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace Orvo
