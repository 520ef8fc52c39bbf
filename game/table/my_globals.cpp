#include "game/table/my_globals.h"

#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file.h"
#include "engine/core/logger.h"
#include "engine/runtime/engine_init_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/sound/sound_interface.h"

namespace Solitaire {

namespace {

// The sound engine takes over the settings bytes and frees them.
constexpr uint32_t GLOBAL_SETTINGS_OWNED_BY_ENGINE = 1;

}  // namespace

MyGlobals::MyGlobals() : settings_(L"SOLITAIRE") {}

MyGlobals::~MyGlobals() = default;

bool MyGlobals::readParams(Orvo::XMLNode& node) {
    if (const Orvo::XMLNode* volume = node.getChild(L"VOLUME")) {
        if (const Orvo::XMLAttribute* sound = volume->findAttribute(L"SOUNDVOLUME")) soundVolume_ = sound->getFloat();
        if (const Orvo::XMLAttribute* music = volume->findAttribute(L"MUSICVOLUME")) musicVolume_ = music->getFloat();
    }
    if (const Orvo::XMLAttribute* cursor = node.findAttribute(L"MOUSE_CURSOR")) mouseCursor_ = cursor->getInt();
    if (const Orvo::XMLNode* solitaire = node.getChild(L"SOLITAIRE")) settings_ = *solitaire;
    return true;
}

bool MyGlobals::writeParams(Orvo::XMLNode& node) {
    auto* volume = new Orvo::XMLNode(L"VOLUME");
    volume->addAttribute(new Orvo::XMLAttribute(L"SOUNDVOLUME", soundVolume_));
    volume->addAttribute(new Orvo::XMLAttribute(L"MUSICVOLUME", musicVolume_));
    node.addChild(volume);
    node.addAttribute(new Orvo::XMLAttribute(L"MOUSE_CURSOR", mouseCursor_));
    auto* solitaire = new Orvo::XMLNode(settings_);
    solitaire->setName(L"SOLITAIRE");
    node.addChild(solitaire);
    return true;
}

bool MyGlobals::preInit(Orvo::EngineInitParams& params) {
    Orvo::SoundInitParams& sound = params.getSoundParams();
    sound.init3D = false;
    sound.runtimeParams.globalSettingsBuffer.clear();
    sound.runtimeParams.globalSettingsFlags = 0;

    Orvo::File file(Orvo::GLOBAL_SETTINGS_FILE);
    std::vector<uint8_t> data;
    if (!file.open(Orvo::GLOBAL_SETTINGS_FILE, nullptr) || !file.readAll(data)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         std::wstring(L"Globale Sound-Einstellungen fehlen: ") + Orvo::GLOBAL_SETTINGS_FILE + L"\n");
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
    if (!textures.findTexture2D(FRAME_TEXTURE_NAME, frameTexture_)) {
        Orvo::logMessage(
            Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
            std::wstring(L"Rahmen-Textur fehlt: ") + FRAME_TEXTURE_NAME + L" in " + FRAME_TEXTURE_FILE + L"\n");
    }
    return true;
}

}  // namespace Solitaire
