/*
 * Plays one track at a time through a MusicStream and keeps a state that decides which calls are
 * let through. A successful open() is what creates the stream and leaves the closed state, so the
 * stream exists whenever the state is not closed. play, pause and stop change the state only when
 * the stream reports no failure; a refused call never reaches it.
 */
#include "engine/runtime/sound/music_player.h"

#include <cmath>

#include "engine/runtime/media_file_source.h"
#include "platform/media/media_result.h"
#include "platform/media/music_stream.h"

namespace Solitaire {

namespace {

// Longer names did not fit the player's name buffer; refusing them is safer
// than opening whatever the cut-off name happens to find.
constexpr std::size_t MAX_NAME_LENGTH = 259;

}  // namespace

MusicPlayer::MusicPlayer(std::shared_ptr<platform::media::AudioOutput> output) : output_(std::move(output)) {}

MusicPlayer::~MusicPlayer() { release(); }

void MusicPlayer::release() {
    graph_.reset();
    fileName_.clear();
    state_ = STATE_CLOSED;
}

int32_t MusicPlayer::open(const std::wstring& fileName) {
    // Comes before every check, so even a refused name ends the previous track.
    release();
    if (fileName.size() > MAX_NAME_LENGTH) return platform::media::MEDIA_E_NOT_FOUND;
    std::unique_ptr<platform::media::MediaSource> source = Orvo::openMediaFile(fileName);
    if (!source) return platform::media::MEDIA_E_NOT_FOUND;
    auto graph = std::make_unique<platform::media::MusicStream>(output_);
    const int32_t result = graph->open(std::move(source));
    if (platform::media::failed(result)) return result;
    // Kept only once it has opened; a failure above leaves the player closed.
    graph_ = std::move(graph);
    fileName_ = fileName;
    state_ = STATE_STOPPED;
    return RESULT_OK;
}

int32_t MusicPlayer::play() {
    if (state_ != STATE_STOPPED && state_ != STATE_PAUSED) return E_PLAY_REFUSED;
    const int32_t result = graph_->play();
    if (!platform::media::failed(result)) state_ = STATE_PLAYING;
    return result;
}

int32_t MusicPlayer::pause() {
    // A stopped track may be paused too; play() accepts either state.
    if (state_ != STATE_PLAYING && state_ != STATE_STOPPED) return E_PAUSE_REFUSED;
    const int32_t result = graph_->pause();
    if (!platform::media::failed(result)) state_ = STATE_PAUSED;
    return result;
}

int32_t MusicPlayer::stop() {
    if (state_ != STATE_PLAYING && state_ != STATE_PAUSED) return E_STOP_REFUSED;
    const int32_t result = graph_->stop();
    if (!platform::media::failed(result)) state_ = STATE_STOPPED;
    return result;
}

int32_t MusicPlayer::setVolume(int32_t volume) {
    // Each open() makes a new stream and passes no earlier volume on, so set the volume after
    // opening.
    if (state_ == STATE_CLOSED) return E_VOLUME_REFUSED;
    if (volume > 0) volume = 0;
    if (volume < -10000) volume = -10000;
    return graph_->setVolume(volume);
}

int32_t MusicPlayer::getVolume() const { return graph_ ? graph_->getVolume() : 0; }

bool MusicPlayer::isFinished() {
    // The state stays playing after the track's end; to repeat it, call stop() before play().
    if (state_ != STATE_PLAYING) return false;
    return graph_->isFinished();
}

int32_t MusicPlayer::volumeFromSetting(int32_t setting) {
    // Outside 0 … 100 the power has no meaning (a negative base has no real
    // tenth root); the ends of the scale stand in.
    if (setting < 0) setting = 0;
    if (setting > 100) setting = 100;
    // Setting 50 gives 0.5^0.1 ≈ 0.93303, so 9330.3 - 10000 is cut to -669.
    return static_cast<int32_t>(std::pow(setting / 100.0, 0.1) * 10000.0 - 10000.0);
}

}  // namespace Solitaire
