#pragma once
// Decoding in a process of its own. FFmpeg's library closure is about a
// hundred libraries, and some of them can never be unloaded once opened
// (linked NODELETE, as libcrypto, libssl, GLib and p11-kit are, or holding
// STB_GNU_UNIQUE symbols, as libopenmpt and libx265 do): a video decoded in
// the game's own process would leave several MiB of them mapped there for
// the rest of the run. Here a program of its own (ORVO_DECODER_PROGRAM_NAME,
// shipped beside the game; runDecoderProgram is its whole work) is started
// with posix_spawn and handed a memory file holding the video's bytes; it
// decodes ahead and sends sound and pictures over two sockets. The child and
// everything it loaded go when this ends, and it ends with the game.
//
// The child decodes only while the sockets have room: a picture or a piece
// of sound waits whole in it until this reads the one before. When the
// program is missing, cannot be started, or ends before it opened the
// video, the decoding runs here instead (logged once).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/media_reader.h"

namespace platform::media {

class DecoderProcess final : public DecodedStreams {
public:
    DecoderProcess();
    ~DecoderProcess() override;
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    int32_t open(std::unique_ptr<MediaSource> source, bool wantVideo) override;

    bool hasAudio() const override;
    bool hasVideo() const override;
    int32_t sampleRate() const override;
    int32_t channels() const override;
    int32_t width() const override;
    int32_t height() const override;
    double frameRate() const override;

    std::size_t readAudio(std::vector<int16_t>& out, std::size_t maxFrames) override;
    // Pictures come at the stream's own size only: false for another size.
    bool readVideo(std::vector<uint8_t>& rgba, int32_t width, int32_t height, double& time) override;

    // The child's process id while one runs, else 0 (for tests).
    int32_t childForTests() const { return child_; }
    // Starts the decoding program before a video is opened, so that it has
    // loaded FFmpeg by then (the next open takes it); nothing when there is
    // no program or one waits already. endAhead ends one no open took.
    static void startAhead();
    static void endAhead();
    // The process id of the program started ahead, else 0 (for tests).
    static int32_t aheadForTests();

    // The decoding program found for the next open; empty when there is
    // none (the video is then decoded here).
    static std::string programPath();
    // For tests: the program later opens start (a missing path: none can be
    // started); empty for the usual search. The test reset empties it.
    static void setProgramForTests(const std::string& path);
    // How many decoding programs have been started in this process.
    static int programsStartedForTests();
    // True while the decoding runs in this process.
    bool decodesHereForTests() const { return local_ != nullptr; }
    // For tests: how long the game waits for a silent child before ending
    // it (ten seconds); the test reset sets it back.
    static void setSilenceLimitForTests(int milliseconds);

    // What the child tells once it has opened the source.
    struct Info {
        int32_t result = 0;
        int32_t hasAudio = 0;
        int32_t hasVideo = 0;
        int32_t sampleRate = 0;
        int32_t channels = 0;
        int32_t width = 0;
        int32_t height = 0;
        double frameRate = 0.0;
    };

private:
    void close();
    int32_t openHere(std::unique_ptr<MediaSource> source, bool wantVideo);
    bool readMessage(int fd, std::vector<uint8_t>& payload, double& time);
    // Reads `size` bytes from the child; false when its stream ended or it
    // kept silent too long (then it is ended).
    bool receive(int fd, void* data, std::size_t size);

    // Set when no child could be made: the decoding runs here.
    std::unique_ptr<MediaReader> local_;
    int32_t child_ = 0;
    int videoFd_ = -1;
    int audioFd_ = -1;
    Info info_;
    bool audioEnded_ = false;
    bool videoEnded_ = false;
    bool childLost_ = false;      // it ended or was ended before its streams did (told once)
    std::vector<uint8_t> audio_;  // the last piece of sound, in bytes
    std::size_t audioTaken_ = 0;  // bytes of it already read
};

// The decoding program's main: serves the game that started it (argv: the
// game's process id) on descriptors 3 (the game's request with the video's
// bytes attached, then pictures) and 4 (sound). Returns only on wrong use.
int runDecoderProgram(int argc, char** argv);
// What the game sends the program first on its descriptor 3: whether
// pictures are wanted, with the video's file `fd` attached. False when the
// program has gone.
bool sendDecoderRequest(int socket, bool wantVideo, int fd);

}  // namespace platform::media
