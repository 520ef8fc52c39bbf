// Scene files as OBJ_LoadFile reads them: objects of every kind made and
// built in their phases, put into the scene graph, object arrangements;
// then the console lines of the file's FUZZ_CONSOLE nodes (attribute LINE)
// run on the loaded objects, and the scene is torn down. No device: the
// texture "fuzz" exists by name only and terrains have no buffers.
// Terrain grids above 1025 vertices a side are left out: the largest the
// engine takes (4097) needs close to 2 GB by design, past the fuzzer's limit.
#include <string>

#include "engine/core/console_command.h"
#include "engine/core/typed_console_command.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/objekt_manager.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size, [](Orvo::XMLNode& root) {
        for (const Orvo::XMLNode& object : root.childrenNamed(L"OBJEKT")) {
            const Orvo::XMLNode* terrain = object.getChild(L"HEIGHTMAP_DATA");
            int32_t side = 0;
            if (terrain && Orvo::readAttribute(*terrain, L"SIZE", side) && side > 1025) return;
        }
        auto* texture = new Orvo::Texture2D();
        texture->setName(L"fuzz");
        Orvo::TextureManager::getInstance()->addTexture(texture, true);
        Orvo::ObjektManager* objekte = Orvo::OrvoEngine::getInstance()->getObjektManager();
        if (!objekte) return;
        objekte->loadScene(root);
        for (const Orvo::XMLNode& console : root.childrenNamed(L"FUZZ_CONSOLE")) {
            const Orvo::XMLAttribute* text = console.findAttribute(L"LINE");
            if (!text) continue;
            Orvo::TypedConsoleCommand line(text->copyValue());
            Orvo::getConsoleCommandRegistry().run(line);
        }
        objekte->clear();
    });
}
