// The engine's start as the game makes it, measured by startup_bench.cpp:
// the shipped archive and fonts, the window with its device, and the first
// presented frame; the program ends right at that present, as the raw
// program ends at its swap (the rest of the loop's pass, its pacing sleep and
// the shutdown are not part of the start). Exit code 0 when a frame was shown.
#include <cstdlib>
#include <string>

#include <epoxy/gl.h>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/setup/engine_setup.h"
#include "platform/gfx/device.h"
#include "platform/os/folders.h"

namespace {

struct FirstFrame : sigslot::has_slots<> {
    Orvo::OrvoEngine& engine;
    bool presented = false;
    explicit FirstFrame(Orvo::OrvoEngine& e) : engine(e) { engine.onRender.connect(this, &FirstFrame::render); }
    void render() {
        platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
        if (device == nullptr || presented) return;
        device->beginScene();
        device->endScene();
        presented = device->present() >= 0;
        // Like the raw program, wait until the frame is really drawn.
        glFinish();
        if (presented) std::_Exit(0);
        engine.quit(1);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // A program fills the engine's slots before it first uses the engine.
    Orvo::installEngineParts();
    const std::string data = argc > 1 ? argv[1] : "";
    if (!data.empty()) {
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(data + "/brannik.gob"), 0));
    }
    Orvo::getFileSystem().buildDefaultOrder(0);

    Orvo::OrvoEngine& engine = *Orvo::OrvoEngine::getInstance();
    engine.initParams.getD3DParams().displayMode = {800, 600, 0, Orvo::D3DFMT_X8R8G8B8};
    engine.setUpdateRate(100.0);
    engine.setRenderRate(100.0);

    Orvo::XMLNode fonts;
    if (Orvo::loadConfig(fonts, L"data\\font.fnt", Orvo::CONFIG_SOURCE_FILE)) {
        Orvo::D3DXFontInterface::getInstance()->loadFonts(fonts);
    }
    FirstFrame frame(engine);
    const int code = engine.run();
    // The measure ends at the first frame; tearing down is not part of it.
    std::_Exit(frame.presented && code == 0 ? 0 : 1);
}
