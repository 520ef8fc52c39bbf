#include "platform/media/decoder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/media/media_result.h"
#include "platform/os/test_reset.h"

namespace platform::media {

namespace {

std::atomic<bool> processesRefused{false};

// The longest the game waits for the child to send anything: a child that
// keeps silent longer than this is taken as stuck (decoding never takes
// that long), ended, and its streams end. A child made by fork from a
// process with other threads can be stuck on a lock one of them held.
constexpr int SILENCE_LIMIT_MS = 10000;
std::atomic<int> silenceLimitMs{SILENCE_LIMIT_MS};

// Frames of sound the child sends at a time.
constexpr std::size_t AUDIO_PIECE_FRAMES = 4096;

// Before each piece of sound or picture.
struct MessageHeader {
    uint32_t bytes = 0;
    uint32_t ended = 0;  // no payload: the stream has ended
    double time = 0.0;
};

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        size -= std::size_t(sent);
    }
    return true;
}

// False when the stream ended or the child kept silent too long (`stuck`).
bool readAll(int fd, void* data, std::size_t size, bool& stuck) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, silenceLimitMs.load());
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) stuck = true;
        if (ready <= 0) return false;
        const ssize_t got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

// One stream's side of the child: the message being sent and how far.
struct Outgoing {
    int fd = -1;
    std::vector<uint8_t> bytes;
    std::size_t sent = 0;
    bool ended = false;  // the last message is queued

    bool waiting() const { return sent < bytes.size(); }

    void queue(const MessageHeader& header, const void* payload) {
        bytes.resize(sizeof header + header.bytes);
        std::memcpy(bytes.data(), &header, sizeof header);
        if (header.bytes > 0) std::memcpy(bytes.data() + sizeof header, payload, header.bytes);
        sent = 0;
        if (header.ended != 0) ended = true;
    }
};

// The child's whole life: decodes whichever stream's socket has taken its
// last message, sends what fits, and ends when both streams have ended or
// the parent has gone.
[[noreturn]] void serve(pid_t parent, std::unique_ptr<MediaSource> source, bool wantVideo, int videoFd, int audioFd) {
    // Ended with the game, whatever way the game ends (also when it ended
    // before the signal was asked for).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    MediaReader reader;
    DecoderProcess::Info info;
    info.result = reader.open(std::move(source), wantVideo);
    info.hasAudio = reader.hasAudio() ? 1 : 0;
    info.hasVideo = reader.hasVideo() ? 1 : 0;
    info.sampleRate = reader.sampleRate();
    info.channels = reader.channels();
    info.width = reader.width();
    info.height = reader.height();
    info.frameRate = reader.frameRate();
    if (!writeAll(videoFd, &info, sizeof info) || failed(info.result)) ::_exit(0);

    Outgoing streams[2];
    Outgoing& video = streams[0];
    Outgoing& audio = streams[1];
    video.fd = videoFd;
    video.ended = info.hasVideo == 0;
    audio.fd = audioFd;
    audio.ended = info.hasAudio == 0;
    for (Outgoing& stream : streams) ::fcntl(stream.fd, F_SETFL, ::fcntl(stream.fd, F_GETFL) | O_NONBLOCK);

    std::vector<uint8_t> rgba;
    std::vector<int16_t> samples;
    for (;;) {
        if (!video.waiting() && !video.ended) {
            MessageHeader header;
            if (reader.readVideo(rgba, info.width, info.height, header.time)) {
                header.bytes = uint32_t(rgba.size());
            } else {
                header.ended = 1;
            }
            video.queue(header, rgba.data());
        }
        if (!audio.waiting() && !audio.ended) {
            samples.clear();
            MessageHeader header;
            if (reader.readAudio(samples, AUDIO_PIECE_FRAMES) > 0) {
                header.bytes = uint32_t(samples.size() * sizeof(int16_t));
            } else {
                header.ended = 1;
            }
            audio.queue(header, samples.data());
        }
        pollfd waits[2];
        nfds_t count = 0;
        for (const Outgoing& stream : streams) {
            if (stream.waiting()) waits[count++] = pollfd{stream.fd, POLLOUT, 0};
        }
        // Both ended and sent: what is still in the sockets stays readable
        // after the child has gone.
        if (count == 0) ::_exit(0);
        if (::poll(waits, count, -1) < 0) {
            if (errno == EINTR) continue;
            ::_exit(1);
        }
        for (Outgoing& stream : streams) {
            if (!stream.waiting()) continue;
            const ssize_t sent = ::send(stream.fd, stream.bytes.data() + stream.sent, stream.bytes.size() - stream.sent,
                                        MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                stream.sent += std::size_t(sent);
            } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                // The parent has closed its side: nothing more is wanted.
                ::_exit(0);
            }
        }
    }
}

}  // namespace

void DecoderProcess::refuseProcessesForTests(bool refuse) { processesRefused = refuse; }

void DecoderProcess::setSilenceLimitForTests(int milliseconds) { silenceLimitMs = milliseconds; }

DecoderProcess::DecoderProcess() = default;

DecoderProcess::~DecoderProcess() { close(); }

void DecoderProcess::close() {
    if (videoFd_ >= 0) ::close(videoFd_);
    if (audioFd_ >= 0) ::close(audioFd_);
    videoFd_ = audioFd_ = -1;
    if (child_ > 0) {
        // It may be decoding still; it holds nothing worth ending cleanly.
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    child_ = 0;
    local_.reset();
    info_ = Info{};
    audioEnded_ = videoEnded_ = false;
    audio_.clear();
    audioTaken_ = 0;
}

int32_t DecoderProcess::open(std::unique_ptr<MediaSource> source, bool wantVideo) {
    close();
    if (!source) return MEDIA_E_NOT_FOUND;
    int video[2] = {-1, -1};
    int audio[2] = {-1, -1};
    pid_t child = -1;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, video) == 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, audio) == 0) {
        const pid_t parent = ::getpid();
        child = processesRefused ? -1 : ::fork();
        if (child == 0) {
            ::close(video[0]);
            ::close(audio[0]);
            serve(parent, std::move(source), wantVideo, video[1], audio[1]);
        }
        if (processesRefused) errno = EAGAIN;
    }
    for (int fd : {video[1], audio[1]}) {
        if (fd >= 0) ::close(fd);
    }
    if (child < 0) {
        for (int fd : {video[0], audio[0]}) {
            if (fd >= 0) ::close(fd);
        }
        static std::atomic<bool> told{false};
        if (!told.exchange(true)) {
            std::fprintf(stderr, "No process could be made for decoding (%s); the video is decoded in the game\n",
                         std::strerror(errno));
        }
        local_ = std::make_unique<MediaReader>();
        return local_->open(std::move(source), wantVideo);
    }
    // The child has its own copy of the source; this one is not read.
    source.reset();
    child_ = child;
    videoFd_ = video[0];
    audioFd_ = audio[0];
    Info info;
    if (!receive(videoFd_, &info, sizeof info)) info.result = MEDIA_E_DECODER;
    if (failed(info.result)) {
        close();
        return info.result;
    }
    info_ = info;
    return MEDIA_OK;
}

bool DecoderProcess::hasAudio() const { return local_ ? local_->hasAudio() : info_.hasAudio != 0; }
bool DecoderProcess::hasVideo() const { return local_ ? local_->hasVideo() : info_.hasVideo != 0; }
int32_t DecoderProcess::sampleRate() const { return local_ ? local_->sampleRate() : info_.sampleRate; }
int32_t DecoderProcess::channels() const { return local_ ? local_->channels() : info_.channels; }
int32_t DecoderProcess::width() const { return local_ ? local_->width() : info_.width; }
int32_t DecoderProcess::height() const { return local_ ? local_->height() : info_.height; }
double DecoderProcess::frameRate() const { return local_ ? local_->frameRate() : info_.frameRate; }

bool DecoderProcess::receive(int fd, void* data, std::size_t size) {
    bool stuck = false;
    if (readAll(fd, data, size, stuck)) return true;
    if (stuck && child_ > 0) {
        // Ended now, so that the other stream ends at once too, not after
        // waiting as long again.
        std::fprintf(stderr, "The decoding process sent nothing for %d ms and was ended\n", silenceLimitMs.load());
        ::kill(child_, SIGKILL);
    }
    return false;
}

bool DecoderProcess::readMessage(int fd, std::vector<uint8_t>& payload, double& time) {
    MessageHeader header;
    if (fd < 0 || !receive(fd, &header, sizeof header) || header.ended != 0) return false;
    payload.resize(header.bytes);
    if (!receive(fd, payload.data(), payload.size())) return false;
    time = header.time;
    return true;
}

std::size_t DecoderProcess::readAudio(std::vector<int16_t>& out, std::size_t maxFrames) {
    if (local_) return local_->readAudio(out, maxFrames);
    if (info_.hasAudio == 0 || info_.channels <= 0) return 0;
    const std::size_t frameBytes = sizeof(int16_t) * std::size_t(info_.channels);
    if (audioTaken_ == audio_.size()) {
        double time = 0.0;
        audio_.clear();
        audioTaken_ = 0;
        if (audioEnded_ || !readMessage(audioFd_, audio_, time)) {
            audioEnded_ = true;
            audio_.clear();
            return 0;
        }
    }
    const std::size_t frames = std::min(maxFrames, (audio_.size() - audioTaken_) / frameBytes);
    const std::size_t oldSize = out.size();
    out.resize(oldSize + frames * std::size_t(info_.channels));
    std::memcpy(out.data() + oldSize, audio_.data() + audioTaken_, frames * frameBytes);
    audioTaken_ += frames * frameBytes;
    return frames;
}

bool DecoderProcess::readVideo(std::vector<uint8_t>& rgba, int32_t width, int32_t height, double& time) {
    if (local_) return local_->readVideo(rgba, width, height, time);
    if (info_.hasVideo == 0 || videoEnded_ || width != info_.width || height != info_.height) return false;
    if (!readMessage(videoFd_, rgba, time)) {
        videoEnded_ = true;
        return false;
    }
    return true;
}

}  // namespace platform::media

ORVO_REGISTER_TEST_RESET(Platform, [] {
    platform::media::DecoderProcess::refuseProcessesForTests(false);
    platform::media::DecoderProcess::setSilenceLimitForTests(platform::media::SILENCE_LIMIT_MS);
})
