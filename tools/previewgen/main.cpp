// previewgen ARCHIVE OUTPUT_FOLDER
// Draws a preview picture of every variant of the catalogue in the archive
// ("data\Level\Level.dat"), dealt with a fixed game number, into the output
// folder at the path the catalogue gives each (lower case), on an offscreen
// window of the engine's own device. The data build runs it on its staging
// copy between two packs. Without a catalogue, or when no device can be made,
// it says so and leaves the folder as it is: the game then shows no picture,
// which is no reason to fail the build. Problems with single variants are
// listed; the exit status is 0 unless the arguments are wrong.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/setup/engine_setup.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/style/style_manager.h"
#include "platform/os/folders.h"
#include "platform/window/window.h"
#include "tools/previewgen/preview_maker.h"

namespace {

int previewgenSkip(const char* why) {
    std::printf("previewgen: %s; no variant previews are made\n", why);
    std::fflush(stdout);
    // The engine's objects are left to the end of the process: nothing of
    // them needs to be written back.
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: previewgen ARCHIVE OUTPUT_FOLDER\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    Orvo::installEngineParts();
    const std::filesystem::path archive = argv[1];
    const std::filesystem::path folder = argv[2];
    if (!std::filesystem::exists(archive)) return previewgenSkip("the archive is missing");

    Orvo::getFileSystem().addGOB(new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(archive.string()), 0));
    Orvo::getFileSystem().buildDefaultOrder(0);
    Orvo::XMLNode catalogue;
    if (!Orvo::loadConfig(catalogue, Solitaire::SolitaireManager::CATALOGUE_FILE, Orvo::CONFIG_SOURCE_FILE))
        return previewgenSkip("the archive holds no catalogue");

    platform::window::setHeadlessMode(false);
    auto window = std::make_unique<Orvo::AppWindow>();
    auto params = std::make_unique<Orvo::D3DInitParams>(window.get());
    params->displayMode = {640, 480, 0, Orvo::D3DFMT_X8R8G8B8};
    params->presentParams.windowed = true;
    if (!Orvo::D3DInterface::getInstance().createDevice(params.get()))
        return previewgenSkip("no graphics device could be made");
    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    if (!device) return previewgenSkip("no graphics device could be made");

    Orvo::XMLNode effects;
    if (!Orvo::loadConfig(effects, L"data\\FX\\effecte.fxf", Orvo::CONFIG_SOURCE_FILE))
        return previewgenSkip("the effects file is missing");
    Orvo::EffectManager::getInstance().loadEffects(effects);
    Orvo::Effect* spriteEffect = Orvo::EffectManager::getInstance().getEffect(L"Sprite");
    if (!spriteEffect) return previewgenSkip("the sprite effect is missing");
    Orvo::Sprite* sprite = Orvo::D3DInterface::getInstance().getEngineSprites()->getSprite();
    if (!sprite) return previewgenSkip("no sprite batch");
    sprite->setEffect(spriteEffect);

    if (!Solitaire::StyleManager::getInstance().loadStylesFile()) return previewgenSkip("the styles file is missing");

    const previewgen::PreviewResult result = previewgen::makeVariantPreviews(catalogue, *sprite, *device, folder);
    for (const std::string& problem : result.problems) std::printf("previewgen: %s\n", problem.c_str());
    std::printf("previewgen: %zu previews written below %s\n", result.written.size(), folder.string().c_str());
    std::fflush(stdout);
    std::_Exit(0);
}
