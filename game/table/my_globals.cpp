/*
 * Keeps the player's volumes, cursor and settings, and draws framed panels from one shared
 * texture. Volumes from the configuration or the setters pass through the same clamp and are then
 * handed on to the sound variables and the music player. The sound settings are loaded in preInit,
 * while postInit prepares the nine source pieces and the texture, so postInit has to run before a
 * frame is drawn. Each frame layer first shifts those pieces to its design cell and then draws
 * them over nine target rectangles.
 */
#include "game/table/my_globals.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file.h"
#include "engine/core/logger.h"
#include "engine/runtime/engine_init_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/runtime/sound/music_player.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/runtime/sound/sound_variables.h"

namespace Solitaire {

namespace {

// The sound engine takes over the settings bytes and frees them.
constexpr uint32_t GLOBAL_SETTINGS_OWNED_BY_ENGINE = 1;
// Side of one design cell of the frame texture.
constexpr int32_t FRAME_CELL_SIZE = 100;

float clampVolume(float volume) {
    // Has to come before the clamp: comparisons with NaN are false, so std::clamp cannot be relied
    // on to bring it into range.
    if (std::isnan(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 100.0f);
}

// Does nothing while there is no sound engine or no variable of that name, so volumes can be set
// at any time.
void setSoundGlobal(const wchar_t* name, float value) {
    Orvo::SoundInterface* sound = Orvo::SoundInterface::getInstance();
    if (Orvo::GlobalSoundVariable* variable = sound ? sound->getGlobalVariable(name) : nullptr)
        variable->setValue(value);
}

}  // namespace

MyGlobals::MyGlobals() : settings_(L"SOLITAIRE") {}

// Defined here and not in the header because the header only declares MusicPlayer, and destroying
// the unique_ptr needs the complete type.
MyGlobals::~MyGlobals() = default;

bool MyGlobals::readParams(Orvo::XMLNode& node) {
    // An edited "config.cfg" may hold any number: it is clamped like a
    // setter's value, so the music player never gets a root of a negative.
    if (const Orvo::XMLNode* volume = node.getChild(L"VOLUME")) {
        if (const Orvo::XMLAttribute* sound = volume->findAttribute(L"SOUNDVOLUME"))
            soundVolume_ = clampVolume(sound->getFloat());
        if (const Orvo::XMLAttribute* music = volume->findAttribute(L"MUSICVOLUME"))
            musicVolume_ = clampVolume(music->getFloat());
        // Called once after both values are stored, so a file that gives only one of them still
        // applies the pair.
        applyVolumes();
    }
    if (const Orvo::XMLAttribute* cursor = node.findAttribute(L"MOUSE_CURSOR")) mouseCursor_ = cursor->getInt();
    if (const Orvo::XMLNode* solitaire = node.getChild(L"SOLITAIRE")) settings_ = *solitaire;
    return true;
}

bool MyGlobals::writeParams(Orvo::XMLNode& node) {
    Orvo::XMLNode& volume = node.addChild(L"VOLUME");
    volume.addAttribute(L"SOUNDVOLUME", soundVolume_);
    volume.addAttribute(L"MUSICVOLUME", musicVolume_);
    node.addAttribute(L"MOUSE_CURSOR", mouseCursor_);
    // The parent takes ownership of the node it is given, so it receives a copy and settings_
    // stays usable for later changes and saves.
    auto solitaire = std::make_unique<Orvo::XMLNode>(settings_);
    // Sets the name readParams searches for, whatever the stored node is called by now.
    solitaire->setName(L"SOLITAIRE");
    node.addChild(std::move(solitaire));
    return true;
}

bool MyGlobals::preInit(Orvo::EngineInitParams& params) {
    Orvo::SoundInitParams& sound = params.getSoundParams();
    sound.init3D = false;
    // Emptied before the file is tried, so the early return below leaves no bytes and no ownership
    // flag behind.
    sound.runtimeParams.globalSettingsBuffer.clear();
    sound.runtimeParams.globalSettingsFlags = 0;

    Orvo::File file(Orvo::GLOBAL_SETTINGS_FILE);
    std::vector<uint8_t> data;
    if (!file.open(Orvo::GLOBAL_SETTINGS_FILE, nullptr) || !file.readAll(data)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         std::wstring(L"Global sound settings missing: ") + Orvo::GLOBAL_SETTINGS_FILE + L"\n");
        // A missing file is only logged; start-up continues without it.
        return true;
    }
    sound.runtimeParams.globalSettingsBuffer = std::move(data);
    sound.runtimeParams.globalSettingsFlags = GLOBAL_SETTINGS_OWNED_BY_ENGINE;
    return true;
}

bool MyGlobals::postInit(Orvo::EngineInitParams&) {
    // The pieces of design cell (0, 0): a 3 x 3 grid of squares.
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            // Row 1, column 2 is piece 5 with the edges 60, 30, 90, 60.
            framePieces_[static_cast<size_t>(row * 3 + column)] = {column * FRAME_PIECE_SIZE, row * FRAME_PIECE_SIZE,
                                                                   (column + 1) * FRAME_PIECE_SIZE,
                                                                   (row + 1) * FRAME_PIECE_SIZE};
        }
    }
    frameTexture_ = nullptr;
    Orvo::XMLNode description;
    Orvo::TextureManager& textures = *Orvo::TextureManager::getInstance();
    if (Orvo::loadConfig(description, FRAME_TEXTURE_FILE, Orvo::CONFIG_SOURCE_FILE))
        textures.loadTextures(description, Orvo::TextureSizeLimits(0, 0, true, false));
    // Looked up even if the description failed to load, since the texture manager may already hold
    // a texture of this name.
    if (!textures.findTexture2D(FRAME_TEXTURE_NAME, frameTexture_)) {
        Orvo::logMessage(
            Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
            std::wstring(L"Frame texture missing: ") + FRAME_TEXTURE_NAME + L" in " + FRAME_TEXTURE_FILE + L"\n");
    }
    return true;
}

void MyGlobals::setMusicVolume(const float& volume) {
    musicVolume_ = clampVolume(volume);
    applyVolumes();
}

void MyGlobals::setSoundVolume(const float& volume) {
    soundVolume_ = clampVolume(volume);
    applyVolumes();
}

int32_t MyGlobals::musicPlayerVolume(float musicVolume) {
    const float share = clampVolume(musicVolume) / 100.0f;
    // The tenth root makes the curve steep near silence and flat near full volume. Volume 50 gives
    // 0.5^0.1 = 0.933, which is about -669.7 and is cut to -669; 0 gives -10000 and 100 gives 0.
    return static_cast<int32_t>(std::pow(share, 0.1f) * 10000.0f - 10000.0f);
}

void MyGlobals::applyVolumes() {
    setSoundGlobal(L"MusicVolume", musicVolume_);
    setSoundGlobal(L"SoundVolume", soundVolume_);
    if (musicPlayer_) musicPlayer_->setVolume(musicPlayerVolume(musicVolume_));
}

// Only stores the player; it gets its volume with the next applyVolumes.
void MyGlobals::setMusicPlayer(std::unique_ptr<MusicPlayer> player) { musicPlayer_ = std::move(player); }

// Always shifts the untouched framePieces_, so repeated selections do not add up. Row 1, column 3
// moves the pieces by 300 and 100, and the top-left one becomes 300, 100, 330, 130. Nine pieces
// cover 90 of the 100 texels of a cell, so the last ten in each direction are not drawn.
void MyGlobals::selectFrameCell(int32_t row, int32_t column) {
    const int32_t dx = FRAME_CELL_SIZE * column, dy = FRAME_CELL_SIZE * row;
    for (size_t i = 0; i < framePieces_.size(); ++i) {
        const platform::gfx::Rect& p = framePieces_[i];
        currentPieces_[i] = {p.left + dx, p.top + dy, p.right + dx, p.bottom + dy};
    }
}

// The parameters come in the order A, C, B, but the layers are drawn A, B, C, so C ends up on top.
// Afterwards currentPieces_ holds the cell of layer C.
void MyGlobals::drawFrame(Orvo::BaseSprite& sprite, const platform::gfx::Rect& rect, int32_t corner, uint32_t colourA,
                          uint32_t colourC, uint32_t colourB, int32_t row, int32_t columnA, int32_t columnC,
                          int32_t columnB) {
    // Swapped edges are put in order first, because the corner limit and the targets below need a
    // width and height that are not negative.
    const int32_t left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const int32_t top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    const int32_t halfW = (right - left) / 2, halfH = (bottom - top) / 2;
    // Keeps opposite corners from overlapping. A panel 50 wide and 200 high with corner 30 has
    // halves 25 and 100, so the corner becomes 25 and the middle column has no width.
    if (corner >= halfW || corner >= halfH) corner = std::min(halfW, halfH);

    // Columns and rows of the nine targets: corner, edge, corner.
    const int32_t xs[4] = {left, left + corner, right - corner, right};
    const int32_t ys[4] = {top, top + corner, bottom - corner, bottom};
    std::array<platform::gfx::Rect, 9> targets;
    for (size_t j = 0; j < 3; ++j)
        for (size_t i = 0; i < 3; ++i) targets[j * 3 + i] = {xs[i], ys[j], xs[i + 1], ys[j + 1]};

    selectFrameCell(row, columnA);
    drawFrameLayer(sprite, targets, colourA);
    selectFrameCell(row, columnB + 3);
    drawFrameLayer(sprite, targets, colourB);
    selectFrameCell(row, columnC + 6);
    drawFrameLayer(sprite, targets, colourC);
}

void MyGlobals::drawFrameLayer(Orvo::BaseSprite& sprite, const std::array<platform::gfx::Rect, 9>& targets,
                               uint32_t colour) {
    // Source piece and target share the index, so both arrays must keep the same order, row by row
    // from the top left.
    for (size_t i = 0; i < targets.size(); ++i) {
        const Orvo::FRect target(static_cast<float>(targets[i].left), static_cast<float>(targets[i].top),
                                 static_cast<float>(targets[i].right), static_cast<float>(targets[i].bottom));
        sprite.drawTextureInRect(frameTexture_, &currentPieces_[i], &target, Orvo::SDP_SCALE, Orvo::SDP_SCALE, &colour);
    }
}

}  // namespace Solitaire
