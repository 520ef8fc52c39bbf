#pragma once
// The game's settings object that the engine keeps for the program: the
// volumes, the chosen mouse cursor and the player's SOLITAIRE settings of
// "config.cfg", the sound engine's global settings handed over before the
// devices start, and the frame pieces of the framed panels.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/xml_node.h"
#include "engine/runtime/user_globals.h"
#include "platform/gfx/types.h"

namespace Orvo {
class BaseSprite;
class Texture2D;
}  // namespace Orvo

namespace Solitaire {

class MusicPlayer;

// The frame designs: "RECTS" of this description file.
inline constexpr wchar_t FRAME_TEXTURE_FILE[] = L"Data\\Menu\\rects.tex";
inline constexpr wchar_t FRAME_TEXTURE_NAME[] = L"RECTS";
// Side of one of the nine pieces of a frame design, in texels.
inline constexpr int32_t FRAME_PIECE_SIZE = 30;

class MyGlobals : public Orvo::UserGlobals {
public:
    MyGlobals();
    ~MyGlobals() override;

    // Reads VOLUME (SOUNDVOLUME, MUSICVOLUME, clamped to 0..100 like the
    // setters, then applied), MOUSE_CURSOR and a copy of SOLITAIRE from the
    // API_PARAMS node; missing keys keep their values.
    bool readParams(Orvo::XMLNode& node) override;
    // Appends VOLUME, MOUSE_CURSOR and the kept SOLITAIRE node.
    bool writeParams(Orvo::XMLNode& node) override;
    // Switches positioned sound off and hands the global-settings file to the
    // sound parameters; a missing file leaves them empty. Always true.
    bool preInit(Orvo::EngineInitParams& params) override;
    // Loads the frame designs into the texture manager and sets the nine
    // pieces of the first design. A missing file or texture leaves the frame
    // texture null (logged). Always true.
    bool postInit(Orvo::EngineInitParams& params) override;

    float getMusicVolume() const { return musicVolume_; }
    float getSoundVolume() const { return soundVolume_; }
    // Stored clamped to 0..100 (a value that is no number counts as 0),
    // then applied.
    void setMusicVolume(const float& volume);
    void setSoundVolume(const float& volume);
    // Hands the volumes to the sound engine's "MusicVolume" and
    // "SoundVolume" variables, where they exist, and to the music player.
    void applyVolumes();
    // The music player's volume in hundredths of a decibel for a music
    // volume of 0..100: 0 at full volume, -10000 at none.
    static int32_t musicPlayerVolume(float musicVolume);
    // The music player, owned from here on (null: none).
    void setMusicPlayer(std::unique_ptr<MusicPlayer> player);
    MusicPlayer* getMusicPlayer() const { return musicPlayer_.get(); }
    int32_t getMouseCursor() const { return mouseCursor_; }
    void setMouseCursor(int32_t index) { mouseCursor_ = index; }
    uint32_t getGodCount() const { return godCount_; }
    void setGodCount(uint32_t count) { godCount_ = count; }
    // The player's SOLITAIRE settings, stored whole.
    Orvo::XMLNode& getSettings() { return settings_; }

    // The texture "RECTS" (owned by the texture manager), or null.
    Orvo::Texture2D* getFrameTexture() const { return frameTexture_; }
    // Pieces in order top-left, top, top-right, left, centre, right,
    // bottom-left, bottom, bottom-right.
    const std::array<platform::gfx::Rect, 9>& getFramePieces() const { return framePieces_; }
    // The pieces of the design cell in that row and column.
    void selectFrameCell(int32_t row, int32_t column);
    const std::array<platform::gfx::Rect, 9>& getCurrentPieces() const { return currentPieces_; }
    // A framed panel in three layers (cells columnA, columnB + 3 and
    // columnC + 6 of the row, drawn A, B, C), each stretched over the
    // rectangle with corners of the given size (at most half the panel).
    void drawFrame(Orvo::BaseSprite& sprite, const platform::gfx::Rect& rect, int32_t corner, uint32_t colourA,
                   uint32_t colourC, uint32_t colourB, int32_t row, int32_t columnA, int32_t columnC, int32_t columnB);

private:
    void drawFrameLayer(Orvo::BaseSprite& sprite, const std::array<platform::gfx::Rect, 9>& targets, uint32_t colour);

    Orvo::XMLNode settings_;
    std::unique_ptr<MusicPlayer> musicPlayer_;
    Orvo::Texture2D* frameTexture_ = nullptr;
    std::array<platform::gfx::Rect, 9> framePieces_{};
    std::array<platform::gfx::Rect, 9> currentPieces_{};
    float musicVolume_ = 50.0f;
    float soundVolume_ = 75.0f;
    int32_t mouseCursor_ = 0;
    uint32_t godCount_ = 3;
};

}  // namespace Solitaire
