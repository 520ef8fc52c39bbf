// Image decoding through the engine beside stb_image alone, on the same
// generated PNG and JPEG bytes held in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "paired_timing.h"
#include "platform/gfx/image.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

// A picture with smooth areas and some detail, like card art: gradients
// crossed by a fine pattern, with an alpha channel.
std::vector<uint8_t> rgbaPicture() {
    std::vector<uint8_t> pixels(std::size_t(WIDTH) * HEIGHT * 4);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            uint8_t* p = &pixels[(std::size_t(y) * WIDTH + x) * 4];
            p[0] = uint8_t(x * 255 / WIDTH);
            p[1] = uint8_t(y * 255 / HEIGHT);
            // Cells of 8 by 8 pixels alternate between 0 and 128, and the XOR adds 0 to 63, so the
            // sum peaks at 191 and fits a byte. At x = 8, y = 0 it is 128 + 8 = 136.
            p[2] = uint8_t(((x / 8 + y / 8) % 2) * 128 + (x ^ y) % 64);
            // Alpha runs from 200 to 255 and repeats every 56 columns.
            p[3] = uint8_t(200 + (x % 56));
        }
    }
    return pixels;
}

// Write callback for stb_image_write, which may deliver a file in several pieces; appending each
// to the vector behind context keeps them in order.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> encoded(bool jpeg) {
    const std::vector<uint8_t> pixels = rgbaPicture();
    std::vector<uint8_t> file;
    if (jpeg) {
        // JPEG has no alpha, so the fourth channel is dropped here; 90 is the quality.
        stbi_write_jpg_to_func(appendBytes, &file, WIDTH, HEIGHT, 4, pixels.data(), 90);
    } else {
        stbi_write_png_to_func(appendBytes, &file, WIDTH, HEIGHT, 4, pixels.data(), WIDTH * 4);
    }
    return file;
}

void ImageDecode(benchmark::State& state, bool jpeg) {
    // Encoding happens once, before the loop, so both decoders read the same bytes and its cost
    // stays out of the iterations.
    const std::vector<uint8_t> file = encoded(jpeg);
    orvo_bench::PairedTiming timing;
    for (auto _ : state) {
        timing.iteration(
            state,
            [&] {
                platform::gfx::Image image;
                benchmark::DoNotOptimize(platform::gfx::decodeImage(file.data(), file.size(), image));
                benchmark::DoNotOptimize(image.levels.data());
            },
            [&] {
                int width = 0, height = 0, channels = 0;
                // The final 4 requests RGBA output even for the JPEG, which stores no alpha. The
                // pixels are freed within the same lambda, just as the engine's image is destroyed
                // at the end of its own.
                stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 4);
                benchmark::DoNotOptimize(pixels);
                stbi_image_free(pixels);
            });
    }
    timing.report(state);
    // Throughput counts decoded pixels rather than compressed input: 1024 * 768 * 4 = 3145728
    // bytes per iteration, so the PNG and JPEG rates share one scale.
    state.SetBytesProcessed(int64_t(state.iterations()) * WIDTH * HEIGHT * 4);
}

BENCHMARK_CAPTURE(ImageDecode, png_1024x768, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImageDecode, jpeg_1024x768, true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
