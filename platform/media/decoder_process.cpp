#include "platform/media/decoder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/media/ffmpeg/ffmpeg_library.h"
#include "platform/media/media_result.h"
#include "platform/os/test_reset.h"

namespace platform::media {

namespace {

// The program a test put in place of the one beside the game (empty: none).
std::mutex programForTestsLock;
std::string programForTests;

// The longest the game waits for the child to send anything: a child that
// keeps silent longer than this is taken as stuck (decoding never takes
// that long), ended, and its streams end.
constexpr int SILENCE_LIMIT_MS = 10000;
std::atomic<int> silenceLimitMs{SILENCE_LIMIT_MS};

std::atomic<int> programsStarted{0};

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

bool writeAllTo(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= std::size_t(written);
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
[[noreturn]] void serve(std::unique_ptr<MediaSource> source, bool wantVideo, int videoFd, int audioFd) {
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

// The bytes of a file the child was handed (the game's copy of the video
// in a memory file), read at its own position.
class DescriptorSource final : public MediaSource {
public:
    explicit DescriptorSource(int fd) : fd_(fd) {
        struct stat status {};
        if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) size_ = status.st_size;
    }
    ~DescriptorSource() override { ::close(fd_); }
    DescriptorSource(const DescriptorSource&) = delete;
    DescriptorSource& operator=(const DescriptorSource&) = delete;

    int64_t read(uint8_t* buffer, int64_t size) override {
        for (;;) {
            const ssize_t got = ::pread(fd_, buffer, std::size_t(size), position_);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) position_ += got;
            return got;
        }
    }
    bool seek(int64_t position) override {
        if (position < 0 || position > size_) return false;
        position_ = position;
        return true;
    }
    int64_t size() const override { return size_; }

private:
    int fd_;
    int64_t size_ = -1;
    int64_t position_ = 0;
};

// Copies the source's bytes into a memory file (no path on disk); -1 when
// none can be made or the source cannot be read.
int copyToMemoryFile(MediaSource& source) {
    const int fd = ::memfd_create("orvo-video", MFD_CLOEXEC);
    if (fd < 0) return -1;
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
        const int64_t got = source.read(buffer.data(), int64_t(buffer.size()));
        if (got == 0) break;
        if (got < 0 || !writeAllTo(fd, buffer.data(), std::size_t(got))) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

// The decoding program: the one a test named, else the one beside this
// program, else the one the build made (test programs live in other
// folders of the build). Empty when none is there to run.
std::string findProgram() {
    {
        const std::lock_guard<std::mutex> lock(programForTestsLock);
        if (!programForTests.empty()) return programForTests;
    }
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length > 0 && std::size_t(length) < self.size()) {
        self.resize(std::size_t(length));
        const std::size_t slash = self.rfind('/');
        if (slash != std::string::npos) {
            std::string beside = self.substr(0, slash + 1) + ORVO_DECODER_PROGRAM_NAME;
            if (::access(beside.c_str(), X_OK) == 0) return beside;
        }
    }
#ifdef ORVO_DECODER_BUILT_PROGRAM
    if (::access(ORVO_DECODER_BUILT_PROGRAM, X_OK) == 0) return ORVO_DECODER_BUILT_PROGRAM;
#endif
    return {};
}

// Logged once a run: the video is decoded in the game after all.
void tellDecodingHere(const char* why) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) std::fprintf(stderr, "%s; the video is decoded in the game\n", why);
}

// The child's descriptors: the picture socket (which also brings it the
// video's bytes) and the sound socket.
constexpr int CHILD_VIDEO_FD = 3;
constexpr int CHILD_AUDIO_FD = 4;

// Starts the program with `fds` as its descriptors 3 and 4; its id, or -1
// with errno set. posix_spawn runs nothing of this process in the child
// before the program starts, so no lock another thread holds is met there.
pid_t startProgram(const std::string& program, const int (&fds)[2]) {
    // Copies above the child's numbers, so that no dup2 overwrites a
    // descriptor a later one still copies from.
    int high[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) high[i] = ::fcntl(fds[i], F_DUPFD_CLOEXEC, 16);
    pid_t child = -1;
    int error = EMFILE;
    if (high[0] >= 0 && high[1] >= 0) {
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
        ::posix_spawn_file_actions_adddup2(&actions, high[0], CHILD_VIDEO_FD);
        ::posix_spawn_file_actions_adddup2(&actions, high[1], CHILD_AUDIO_FD);
        // Nothing else of the game's is held open by the child (a file the
        // game opened without O_CLOEXEC, say).
        ::posix_spawn_file_actions_addclosefrom_np(&actions, CHILD_AUDIO_FD + 1);
        // The game's threads may block signals or ignore SIGPIPE: the child
        // starts with neither.
        sigset_t none;
        sigset_t defaults;
        ::sigemptyset(&none);
        ::sigemptyset(&defaults);
        ::sigaddset(&defaults, SIGPIPE);
        ::sigaddset(&defaults, SIGTERM);
        ::sigaddset(&defaults, SIGINT);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setsigdefault(&attributes, &defaults);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::string programArgument = program;
        std::string parentArgument = std::to_string(::getpid());
        char* arguments[] = {programArgument.data(), parentArgument.data(), nullptr};
        error = ::posix_spawn(&child, program.c_str(), &actions, &attributes, arguments, environ);
        if (error != 0) child = -1;
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
    }
    for (int fd : high) {
        if (fd >= 0) ::close(fd);
    }
    if (child < 0) errno = error;
    return child;
}

// What the game sends the child first, with the video's memory file.
struct Request {
    uint32_t wantVideo = 0;
};

// A request's message: its bytes and room for one descriptor.
struct RequestMessage {
    Request request;
    iovec part{&request, sizeof request};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};

    RequestMessage() {
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    RequestMessage(const RequestMessage&) = delete;
    RequestMessage& operator=(const RequestMessage&) = delete;
};

// The child's side: the request and its descriptor (-1 when none came).
bool receiveRequest(int socket, Request& request, int& fd) {
    fd = -1;
    RequestMessage received;
    ssize_t got = -1;
    do {
        got = ::recvmsg(socket, &received.message, MSG_WAITALL | MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    for (cmsghdr* header = CMSG_FIRSTHDR(&received.message); header != nullptr;
         header = CMSG_NXTHDR(&received.message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
            header->cmsg_len == CMSG_LEN(sizeof(int))) {
            std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
        }
    }
    request = received.request;
    return got == ssize_t(sizeof request) && fd >= 0;
}

// A program started ahead of the video (startAhead), waiting for it.
struct Started {
    pid_t pid = -1;
    int videoFd = -1;
    int audioFd = -1;
};
std::mutex aheadLock;
Started ahead;

void end(Started& started) {
    for (int fd : {started.videoFd, started.audioFd}) {
        if (fd >= 0) ::close(fd);
    }
    if (started.pid > 0) {
        ::kill(started.pid, SIGKILL);
        while (::waitpid(started.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    started = Started{};
}

// Starts the program with a socket for each stream; pid -1 with errno set
// when it cannot.
Started start(const std::string& program) {
    Started started;
    int video[2] = {-1, -1};
    int audio[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, video) == 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, audio) == 0) {
        const int childFds[2] = {video[1], audio[1]};
        started.pid = startProgram(program, childFds);
    }
    const int error = errno;
    for (int fd : {video[1], audio[1]}) {
        if (fd >= 0) ::close(fd);
    }
    if (started.pid < 0) {
        for (int fd : {video[0], audio[0]}) {
            if (fd >= 0) ::close(fd);
        }
        errno = error;
        return Started{};
    }
    ++programsStarted;
    started.videoFd = video[0];
    started.audioFd = audio[0];
    return started;
}

}  // namespace

bool sendDecoderRequest(int socket, bool wantVideo, int fd) {
    RequestMessage sent;
    sent.request.wantVideo = wantVideo ? 1 : 0;
    cmsghdr* header = CMSG_FIRSTHDR(&sent.message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    for (;;) {
        const ssize_t bytes = ::sendmsg(socket, &sent.message, MSG_NOSIGNAL);
        if (bytes < 0 && errno == EINTR) continue;
        return bytes == ssize_t(sizeof sent.request);
    }
}

int runDecoderProgram(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "%s: started by the game to decode its video; not to be run by hand\n",
                     argc > 0 ? argv[0] : "decoder");
        return 2;
    }
    int parent = 0;
    const std::string_view parentText(argv[1]);
    if (std::from_chars(parentText.data(), parentText.data() + parentText.size(), parent).ec != std::errc{}) return 2;
    // Ended with the game, whatever way the game ends; also when it ended
    // before the signal was asked for. (The game starts it from its main
    // thread, whose end is the game's end.)
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(parent)) ::_exit(0);
    for (const int fd : {CHILD_VIDEO_FD, CHILD_AUDIO_FD}) {
        if (::fcntl(fd, F_GETFD) < 0) ::_exit(2);
    }
    // FFmpeg is loaded while the game gets its window ready (it may start
    // this ahead of the video).
    (void)detail::ffmpeg();
    Request request;
    int source = -1;
    if (!receiveRequest(CHILD_VIDEO_FD, request, source)) ::_exit(0);
    serve(std::make_unique<DescriptorSource>(source), request.wantVideo != 0, CHILD_VIDEO_FD, CHILD_AUDIO_FD);
}

void DecoderProcess::startAhead() {
    const std::string program = findProgram();
    if (program.empty()) return;
    const std::lock_guard<std::mutex> lock(aheadLock);
    if (ahead.pid > 0) return;
    ahead = start(program);
}

int32_t DecoderProcess::aheadForTests() {
    const std::lock_guard<std::mutex> lock(aheadLock);
    return ahead.pid > 0 ? ahead.pid : 0;
}

void DecoderProcess::endAhead() {
    const std::lock_guard<std::mutex> lock(aheadLock);
    end(ahead);
}

void DecoderProcess::setProgramForTests(const std::string& path) {
    const std::lock_guard<std::mutex> lock(programForTestsLock);
    programForTests = path;
}

std::string DecoderProcess::programPath() { return findProgram(); }

int DecoderProcess::programsStartedForTests() { return programsStarted.load(); }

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
    audioEnded_ = videoEnded_ = childLost_ = false;
    audio_.clear();
    audioTaken_ = 0;
}

int32_t DecoderProcess::openHere(std::unique_ptr<MediaSource> source, bool wantVideo) {
    local_ = std::make_unique<MediaReader>();
    return local_->open(std::move(source), wantVideo);
}

int32_t DecoderProcess::open(std::unique_ptr<MediaSource> source, bool wantVideo) {
    close();
    if (!source) return MEDIA_E_NOT_FOUND;
    const std::string program = findProgram();
    if (program.empty()) {
        tellDecodingHere("The decoding program " ORVO_DECODER_PROGRAM_NAME " is not beside the game");
        return openHere(std::move(source), wantVideo);
    }
    // The child reads the video from a memory file of its own copy of the
    // bytes (the game's source may be an entry of its archive).
    const int bytes = copyToMemoryFile(*source);
    if (bytes < 0) {
        tellDecodingHere("The video could not be handed to the decoding program");
        // What was read of it is read again from the start.
        if (!source->seek(0)) return MEDIA_E_NOT_FOUND;
        return openHere(std::move(source), wantVideo);
    }
    source.reset();
    Started started;
    {
        const std::lock_guard<std::mutex> lock(aheadLock);
        std::swap(started, ahead);
    }
    if (started.pid <= 0) started = start(program);
    if (started.pid <= 0) {
        const std::string why =
            "The decoding program " + program + " could not be started (" + std::strerror(errno) + ")";
        tellDecodingHere(why.c_str());
        return openHere(std::make_unique<DescriptorSource>(bytes), wantVideo);
    }
    child_ = started.pid;
    videoFd_ = started.videoFd;
    audioFd_ = started.audioFd;
    // A program that has gone (or ended at once) is taken as one that
    // sent nothing.
    (void)sendDecoderRequest(videoFd_, wantVideo, bytes);
    Info info;
    bool stuck = false;
    if (!readAll(videoFd_, &info, sizeof info, stuck)) {
        // Gone or stuck before it could tell anything (ended by close()):
        // the bytes are still here to decode.
        close();
        tellDecodingHere(stuck ? "The decoding program kept silent before it opened the video"
                               : "The decoding program ended before it opened the video");
        return openHere(std::make_unique<DescriptorSource>(bytes), wantVideo);
    }
    ::close(bytes);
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
    if (child_ <= 0 || childLost_) return false;
    childLost_ = true;
    if (stuck) {
        // Ended now, so that the other stream ends at once too, not after
        // waiting as long again.
        std::fprintf(stderr, "The decoding program sent nothing for %d ms and was ended\n", silenceLimitMs.load());
        ::kill(child_, SIGKILL);
    } else {
        std::fprintf(stderr, "The decoding program ended before the video did; the video ends here\n");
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
    platform::media::DecoderProcess::endAhead();
    platform::media::DecoderProcess::setProgramForTests({});
    platform::media::DecoderProcess::setSilenceLimitForTests(platform::media::SILENCE_LIMIT_MS);
})
