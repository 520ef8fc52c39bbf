// introgen OUTPUT: writes the intro video (WMV: ASF with wmv2 pictures and
// wmav2 sound): a card rising on the green table, fading in and out, over a
// soft major chord.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "platform/media/media_writer.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int FPS = 25;
constexpr double SECONDS = 3.0;
constexpr int RATE = 44100;

// 0 → 1 → 0 over the clip, with half-second ramps.
double fade(double t) { return std::clamp(std::min(t / 0.5, (SECONDS - t) / 0.5), 0.0, 1.0); }

void paint(int frame, std::vector<uint8_t>& rgba) {
    const double t = double(frame) / FPS;
    const double light = fade(t);
    // The card rises from below the centre and settles.
    const double rise = 1.0 - std::pow(1.0 - std::min(t / 1.5, 1.0), 3.0);
    const int cardWidth = 120, cardHeight = 168;
    const int left = (WIDTH - cardWidth) / 2;
    const int top = int(HEIGHT * 0.7 - rise * (HEIGHT * 0.7 - (HEIGHT - cardHeight) / 2.0));
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            // Felt: darker towards the edges.
            const double dx = (x - WIDTH / 2.0) / WIDTH, dy = (y - HEIGHT / 2.0) / HEIGHT;
            const double vignette = 1.0 - 1.2 * (dx * dx + dy * dy);
            double r = 20 * vignette, g = 110 * vignette, b = 45 * vignette;
            const bool inCard = x >= left && x < left + cardWidth && y >= top && y < top + cardHeight;
            if (inCard) {
                const bool border =
                    x < left + 6 || x >= left + cardWidth - 6 || y < top + 6 || y >= top + cardHeight - 6;
                // A red diamond in the middle of a white card.
                const double cx = std::abs(x - (left + cardWidth / 2.0)) / (cardWidth * 0.3);
                const double cy = std::abs(y - (top + cardHeight / 2.0)) / (cardHeight * 0.3);
                if (border)
                    r = g = b = 225;
                else if (cx + cy < 1.0)
                    r = 200, g = 20, b = 30;
                else
                    r = g = b = 250;
            }
            uint8_t* p = &rgba[(std::size_t(y) * WIDTH + x) * 4];
            p[0] = uint8_t(std::clamp(r * light, 0.0, 255.0));
            p[1] = uint8_t(std::clamp(g * light, 0.0, 255.0));
            p[2] = uint8_t(std::clamp(b * light, 0.0, 255.0));
            p[3] = 255;
        }
    }
}

std::vector<int16_t> chord() {
    const double notes[] = {261.63, 329.63, 392.0, 523.25};
    const int frames = int(SECONDS * RATE);
    std::vector<int16_t> samples(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / RATE;
        double value = 0.0;
        for (int n = 0; n < 4; ++n) {
            // Each note enters a little after the one before, like a strum.
            const double start = n * 0.12;
            if (t < start) continue;
            const double decay = std::exp(-(t - start) * 1.2);
            value += std::sin(2.0 * std::numbers::pi * notes[n] * t) * decay;
        }
        const auto sample = int16_t(std::lround(std::clamp(value * 0.18 * fade(t), -1.0, 1.0) * 32767.0));
        samples[std::size_t(i) * 2] = sample;
        samples[std::size_t(i) * 2 + 1] = sample;
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: introgen OUTPUT\n");
        return 2;
    }
    platform::media::ClipDescription clip;
    clip.container = "asf";
    clip.videoCodec = "wmv2";
    clip.width = WIDTH;
    clip.height = HEIGHT;
    clip.framesPerSecond = FPS;
    clip.frameCount = int(SECONDS * FPS);
    clip.paint = [](int32_t frame, std::vector<uint8_t>& rgba) { paint(frame, rgba); };
    clip.audioCodec = "wmav2";
    clip.sampleRate = RATE;
    clip.channels = 2;
    clip.samples = chord();
    std::string error;
    if (!platform::media::writeClip(argv[1], clip, error)) {
        std::fprintf(stderr, "introgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
