// Music and volume control of the game object. Sound-bank music: the cues
// "MENU", "INGAME" and "AUSWAHL" of "Soundbank_Music" play for the whole run
// and the game fades their volume variables. MP3 music: the user settings'
// music player plays the files of "musik" in turn, or, without any, the
// matching cue of the bank once.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/runtime/sound/music_player.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/runtime/sound/sound_variables.h"
#include "game/app/solitaire_game2.h"
#include "game/table/my_globals.h"

namespace Solitaire {

namespace {

// Plays the background music along one of two paths, which setUpMusic picks by whether all four
// volume variables exist. On the bank path three cues run side by side, selectMusic and stopMusic
// set fade targets, and updateMusicFades carries the fade values into the variables. On the other
// path a single player or fallback cue is started, paused and dropped directly. The story handlers
// work on whichever path is in use and fade a volume of their own. setUpMusic comes first, since
// musicAvailable and the variable pointers are set there.
constexpr wchar_t MUSIC_BANK[] = L"Soundbank_Music";
constexpr float MUSIC_FULL = 100.0f;

// Null without a sound interface, so every caller tests the result before playing a cue.
Orvo::Soundbank* musicBank() {
    Orvo::SoundInterface* sound = Orvo::SoundInterface::existingInstance();
    return sound != nullptr ? sound->getSoundbank(MUSIC_BANK) : nullptr;
}

Orvo::GlobalSoundVariable* musicVariable(const wchar_t* name) {
    Orvo::SoundInterface* sound = Orvo::SoundInterface::existingInstance();
    return sound != nullptr ? sound->getGlobalVariable(name) : nullptr;
}

// Stops the cue and clears the member.
void musicDropCue(Orvo::Ref<Orvo::PlayingSoundCue>& cue) {
    // Moving the reference out first leaves the member already empty while stop() runs.
    Orvo::Ref<Orvo::PlayingSoundCue> held = std::move(cue);
    if (held) held->stop();
}

// A cue of the bank played for the caller, who holds it.
Orvo::Ref<Orvo::PlayingSoundCue> musicPlay(Orvo::Soundbank& bank, const std::wstring& name) {
    return Orvo::Ref<Orvo::PlayingSoundCue>::adopt(bank.playCue(name, true));
}

// From the current value (progress 0) toward target.
void musicFadeTo(Orvo::Interpolation<float, double>& fade, float target) { fade.setRange(fade.value, target, 0.0); }

// Any kind but 1 and 2 gives the menu cue, while selectMusic raises the menu volume for kind 0
// alone, so a new kind has to be added in both places.
const wchar_t* musicCueName(int32_t kind) {
    if (kind == 2) return L"INGAME";
    if (kind == 1) return L"AUSWAHL";
    return L"MENU";
}

}  // namespace

void SolitaireGame2::setUpMusic() {
    ingameMusicVolume = musicVariable(L"IngameMusikVolume");
    auswahlMusicVolume = musicVariable(L"AuswahlMusikVolume");
    menuMusicVolume = musicVariable(L"MenuMusikVolume");
    stdMusicVolume = musicVariable(L"STDMusikVolume");
    musicAvailable = ingameMusicVolume != nullptr && auswahlMusicVolume != nullptr && menuMusicVolume != nullptr &&
                     stdMusicVolume != nullptr;
    if (musicAvailable) {
        // Zeroed before the cues start, so none of them begins at a leftover volume.
        for (Orvo::GlobalSoundVariable* variable :
             {ingameMusicVolume, auswahlMusicVolume, menuMusicVolume, stdMusicVolume}) {
            variable->setValue(0.0f);
        }
        for (auto* fade : {&ingameMusicFade, &auswahlMusicFade, &menuMusicFade, &stdMusicFade}) {
            fade->setActive(true);
        }
        if (Orvo::Soundbank* bank = musicBank()) {
            // A second set-up would otherwise leave the earlier cues sounding beside the new ones.
            musicDropCue(menuMusicCue);
            musicDropCue(ingameMusicCue);
            musicDropCue(auswahlMusicCue);
            menuMusicCue = musicPlay(*bank, L"MENU");
            ingameMusicCue = musicPlay(*bank, L"INGAME");
            auswahlMusicCue = musicPlay(*bank, L"AUSWAHL");
        }
    }
    // Looked up apart from the other four: the story volume can work without them, and its absence
    // does not change the path.
    storyMusicVolume = musicVariable(L"StoryMusikVolume");
    if (storyMusicVolume != nullptr) {
        storyMusicVolume->setValue(0.0f);
        storyMusicFade.setActive(true);
    }
}

// With musicKind 1 and music allowed the targets become STD 100, AUSWAHL 100, INGAME 0 and MENU 0.
// The restart flag matters on the bank path alone; on the other path every call ends what is held
// and starts anew.
void SolitaireGame2::selectMusic(const bool& restart) {
    if (musicAvailable) {
        // Of the four targets this one alone depends on musicAllowed; the others follow musicKind
        // even while music is off.
        musicFadeTo(stdMusicFade, musicAllowed ? MUSIC_FULL : 0.0f);
        Orvo::Soundbank* bank = musicBank();
        if (restart && bank != nullptr) {
            Orvo::Ref<Orvo::PlayingSoundCue>& cue =
                musicKind == 2 ? ingameMusicCue : (musicKind == 1 ? auswahlMusicCue : menuMusicCue);
            musicDropCue(cue);
            cue = musicPlay(*bank, musicCueName(musicKind));
        }
        musicFadeTo(ingameMusicFade, musicKind == 2 ? MUSIC_FULL : 0.0f);
        musicFadeTo(auswahlMusicFade, musicKind == 1 ? MUSIC_FULL : 0.0f);
        musicFadeTo(menuMusicFade, musicKind == 0 ? MUSIC_FULL : 0.0f);
        return;
    }
    // Both are dropped before musicAllowed is tested, so a call while music is off leaves silence.
    musicDropCue(fallbackMusicCue);
    if (globals != nullptr) globals->setMusicPlayer(nullptr);
    if (!musicAllowed) return;
    std::vector<std::wstring> files;
    Orvo::listFiles(L"musik\\*.mp3", files, nullptr);
    if (!files.empty()) {
        // Without globals nothing could own the player, so no music starts, not even the fallback
        // cue.
        if (globals == nullptr) return;
        auto player = std::make_unique<MusicPlayer>();
        // The result is not examined: a file that does not play is passed
        // over by the next switch or the next finished file.
        player->open(files[mp3TrackIndex % files.size()]);
        player->play();
        // Counts on even when the file failed to open, so the next call moves to another one. The
        // modulo wraps the index: with 3 files, index 4 picks files[1].
        ++mp3TrackIndex;
        globals->setMusicPlayer(std::move(player));
        return;
    }
    if (Orvo::Soundbank* bank = musicBank()) fallbackMusicCue = musicPlay(*bank, musicCueName(musicKind));
}

// The bank path fades out and leaves its cues running unheard; the other path stops at once and
// gives up what it holds.
void SolitaireGame2::stopMusic() {
    if (musicAvailable) {
        musicFadeTo(stdMusicFade, 0.0f);
        return;
    }
    musicDropCue(fallbackMusicCue);
    if (globals != nullptr && globals->getMusicPlayer() != nullptr) {
        globals->getMusicPlayer()->stop();
        globals->setMusicPlayer(nullptr);
    }
}

void SolitaireGame2::updateMusicFades(const float& dt) {
    const double step = dt;
    // Runs before the fades move. selectMusic replaces the finished player with the next file, or
    // leaves none while music is off.
    if (globals != nullptr && globals->getMusicPlayer() != nullptr && globals->getMusicPlayer()->isFinished()) {
        selectMusic(true);
    }
    if (musicAvailable) {
        const std::pair<Orvo::Interpolation<float, double>*, Orvo::GlobalSoundVariable*> channels[] = {
            {&ingameMusicFade, ingameMusicVolume},
            {&auswahlMusicFade, auswahlMusicVolume},
            {&menuMusicFade, menuMusicVolume},
            {&stdMusicFade, stdMusicVolume}};
        for (const auto& [fade, variable] : channels) {
            fade->update(step);
            if (variable != nullptr) variable->setValue(fade->value);
        }
    }
    storyMusicFade.update(step);
    if (storyMusicVolume != nullptr) storyMusicVolume->setValue(storyMusicFade.value);
}

// The flag is set first because selectMusic reads it. A held cue or player goes on from where it
// was paused; a new one starts if neither is held.
void SolitaireGame2::onStoryMusicResume() {
    musicAllowed = true;
    if (musicAvailable) {
        selectMusic(true);
        return;
    }
    if (fallbackMusicCue != nullptr) {
        fallbackMusicCue->setPaused(false);
    } else if (globals != nullptr && globals->getMusicPlayer() != nullptr) {
        globals->getMusicPlayer()->play();
    } else {
        selectMusic(true);
    }
}

void SolitaireGame2::onStoryMusicPause() {
    musicAllowed = false;
    if (musicAvailable) {
        stopMusic();
        return;
    }
    if (fallbackMusicCue != nullptr) {
        fallbackMusicCue->setPaused(true);
    } else if (globals != nullptr && globals->getMusicPlayer() != nullptr) {
        globals->getMusicPlayer()->pause();
    } else {
        stopMusic();
    }
}

// The story cue uses the music bank on both paths, and an earlier story cue is stopped first, so
// one at most is held.
void SolitaireGame2::onStoryCuePlay(const std::wstring& cue) {
    musicDropCue(storyCue);
    if (Orvo::Soundbank* bank = musicBank()) storyCue = musicPlay(*bank, cue);
    musicFadeTo(storyMusicFade, MUSIC_FULL);
}

void SolitaireGame2::onStoryCueStop() {
    // The cue stops at once; the fade just brings the variable down, and the next story cue rises
    // from wherever it has got to.
    musicDropCue(storyCue);
    musicFadeTo(storyMusicFade, 0.0f);
}

}  // namespace Solitaire
