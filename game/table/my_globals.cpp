#include "game/table/my_globals.h"

#include <vector>

#include "engine/core/file.h"
#include "engine/core/logger.h"
#include "engine/runtime/engine_init_params.h"
#include "engine/runtime/sound_interface.h"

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
        Orvo::logMessage(100, Orvo::LOG_KIND_WARNING,
                         std::wstring(L"Globale Sound-Einstellungen fehlen: ") + Orvo::GLOBAL_SETTINGS_FILE + L"\n");
        return true;
    }
    sound.runtimeParams.globalSettingsBuffer = std::move(data);
    sound.runtimeParams.globalSettingsFlags = GLOBAL_SETTINGS_OWNED_BY_ENGINE;
    return true;
}

// The frame pieces of "Data\Menu\rects.tex" come with the textures.
bool MyGlobals::postInit(Orvo::EngineInitParams&) { return true; }

}  // namespace Solitaire
