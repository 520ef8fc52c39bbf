#pragma once
// Draws RGBA pictures stretched over an area of a window with a small GL
// program of its own, on the window's GL context, and presents the window.
// Used before the graphics device exists, so it keeps no shared state.
#include <cstdint>
#include <vector>

namespace platform::window {
struct WindowTag;
}

namespace platform::media {

class VideoRenderer {
public:
    VideoRenderer() = default;
    ~VideoRenderer();
    VideoRenderer(const VideoRenderer&) = delete;
    VideoRenderer& operator=(const VideoRenderer&) = delete;

    // False when the window has no GL context or the program cannot be built.
    bool init(window::WindowTag* window, int32_t pictureWidth, int32_t pictureHeight);
    // Clears the window to black, draws the picture over the area (client
    // pixels, origin top left) and presents.
    void draw(const std::vector<uint8_t>& rgba, int32_t x, int32_t y, int32_t width, int32_t height);

private:
    void release();

    window::WindowTag* window_ = nullptr;
    int32_t pictureWidth_ = 0;
    int32_t pictureHeight_ = 0;
    uint32_t program_ = 0;
    uint32_t texture_ = 0;
    uint32_t vertexArray_ = 0;
};

}  // namespace platform::media
