#include "engine/runtime/video_player.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/app_window.h"
#include "engine/runtime/media_file_source.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/start_log.h"
#include "engine/runtime/input/virtual_key_codes.h"
#include "platform/media/decoder_process.h"
#include "platform/media/media_reader.h"
#include "platform/media/media_result.h"
#include "platform/media/video_playback.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"

namespace Orvo {

namespace {

// The loop wakes for every picture, but at least this often for the window.
constexpr double LONGEST_NAP = 0.1;

}  // namespace

VideoPlayer::VideoPlayer(const std::wstring& fileName, std::shared_ptr<platform::media::AudioOutput> output)
    : engine_(OrvoEngine::getInstance()), output_(std::move(output)), fileName_(fileName) {}

void VideoPlayer::prepareDecoding() { platform::media::DecoderProcess::startAhead(); }

VideoPlayer::~VideoPlayer() {
    playback_.reset();
    platform::media::DecoderProcess::endAhead();
    // Should the video have been decoded here after all (no process could
    // be made), its decoder libraries are let go as far as they can be; a
    // music file playing keeps them.
    platform::media::unloadMediaLibrariesIfUnused();
}

bool VideoPlayer::pumpMessages(bool& escapePressed) {
    namespace win = platform::window;
    const WindowHandle window = engine_->getWindow()->getWindowHandle();
    bool closed = false;
    win::Message message;
    while (win::peekMessage(message, window, 0, 0, win::PM_NOREMOVE)) {
        const int32_t got = win::getMessage(message, window, 0, 0);
        if (got == 0 || (message.message == win::WM_SYSCOMMAND && (message.wParam & 0xFFF0) == win::SC_CLOSE)) {
            engine_->quit(0);
            closed = true;
            if (playing_ != 0) playback_->stop();
            playing_ = 0;
        }
        // Escape is watched through the window's key messages: the video
        // plays before the input devices exist. A press counts even when its
        // release waits in the same batch (a quick tap, or one made before
        // the video started): it skips the video.
        if (message.message == win::WM_KEYDOWN && message.wParam == VK_ESCAPE) escapePressed = true;
        // Dispatched in every case, so that closing destroys the window.
        win::translateMessage(message);
        win::dispatchMessage(message);
        if (got <= 0) break;
    }
    return closed;
}

std::pair<bool, int32_t> VideoPlayer::play() {
    namespace win = platform::window;
    namespace media = platform::media;
    bool closed = false;
    playedToEnd_ = false;

    std::unique_ptr<media::MediaSource> source = openMediaFile(fileName_);
    if (!source) return {false, media::MEDIA_E_NOT_FOUND};
    // Decoded in a process of its own: FFmpeg's closure holds libraries that
    // can never be unloaded, and they would stay mapped in the game for the
    // rest of the run (the intro plays once, at the start).
    playback_ = std::make_unique<media::VideoPlayback>(output_, media::VideoPlayback::Decoding::SEPARATE_PROCESS);
    int32_t result = playback_->open(std::move(source));
    if (media::failed(result)) return {false, result};

    AppWindow* appWindow = engine_->getWindow();
    const WindowHandle window = appWindow->getWindowHandle();
    result = playback_->attach(window, 0, 0, appWindow->getWidth(), appWindow->getHeight());
    if (media::failed(result)) return {false, result};

    win::showCursor(false);
    win::showWindow(window, win::SW_SHOW);
    win::updateWindow(window);
    win::setForegroundWindow(window);

    result = playback_->start();
    if (media::failed(result)) {
        playback_.reset();
        win::showCursor(true);
        return {false, result};
    }
    playing_ = 1;
    const uint32_t shownFrom = platform::os::tickCount();

    bool escapePressed = false;
    while (playing_ != 0) {
        if (!playback_->update()) {
            playing_ = 0;
            playedToEnd_ = true;
        } else {
            const double nap = std::min(playback_->secondsToNextFrame(), LONGEST_NAP);
            platform::os::sleepMs(static_cast<uint32_t>(std::max(1.0, std::floor(nap * 1000.0))));
        }
        if (pumpMessages(escapePressed)) closed = true;
        if (escapePressed) {
            if (playing_ != 0) playback_->stop();
            break;
        }
    }

    playback_->stop();
    playback_.reset();
    win::showCursor(true);
    logShownFor(L"Video \"" + fileName_ + L"\"", platform::os::tickCount() - shownFrom);
    return {closed, result};
}

}  // namespace Orvo
