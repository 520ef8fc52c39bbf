/*
 * Carries the texture settings between an XML node, the fields of a TexInitParams and the running
 * engine. Reading and writing touch the fields only; nothing takes effect until apply copies them
 * into the shared TextureDefaults and restarts textureClock.
 */
#include "engine/runtime/texture_params.h"

#include "engine/core/xml_node.h"
#include "platform/os/clock.h"
#include "platform/os/test_reset.h"

namespace Orvo {

uint32_t textureClock = platform::os::tickCount();

// Built on the first call, so other static initialisers can use it too.
TextureDefaults& TextureDefaults::get() {
    static TextureDefaults defaults;
    return defaults;
}

// Restores the settings only; textureClock keeps its value.
void TextureDefaults::resetForTests() { get() = TextureDefaults(); }

bool TexInitParams::readConfig(XMLNode* node) {
    // A missing node counts as success and leaves the fields as they were.
    if (!node) return true;
    readAttributeFlag(*node, L"SUSPEND_ON_TEX_LOAD", suspendOnLoad);
    readAttributeFlag(*node, L"SUSPEND_ON_TEX_CREATE", suspendOnCreate);
    readAttributeFlag(*node, L"OVERRIDE_AUTO_SUSPEND", autoSuspend);
    readAttribute(*node, L"OVERRIDE_AUTO_SUSPEND_TIME", autoSuspendTime);
    readAttribute(*node, L"ACTUAL_TICKCOUNT", startTick);
    return true;
}

bool TexInitParams::writeConfig(XMLNode* node) const {
    if (!node) return true;
    node->addAttribute(L"SUSPEND_ON_TEX_CREATE", suspendOnCreate);
    node->addAttribute(L"SUSPEND_ON_TEX_LOAD", suspendOnLoad);
    node->addAttribute(L"OVERRIDE_AUTO_SUSPEND", autoSuspend);
    node->addAttribute(L"OVERRIDE_AUTO_SUSPEND_TIME", autoSuspendTime);
    node->addAttribute(L"ACTUAL_TICKCOUNT", startTick);
    return true;
}

void TexInitParams::apply() const {
    TextureDefaults& defaults = TextureDefaults::get();
    defaults.suspendOnLoad = suspendOnLoad;
    defaults.suspendOnCreate = suspendOnCreate;
    defaults.autoSuspend = autoSuspend;
    defaults.autoSuspendTime = autoSuspendTime;
    // A startTick of 1000 sets the clock to 1000; 0xFFFFFFFF sets it to the current system tick.
    textureClock = startTick == USE_SYSTEM_TICK ? platform::os::tickCount() : startTick;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, Orvo::TextureDefaults::resetForTests)
