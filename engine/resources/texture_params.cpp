/*
 * Holds the defaults that textures read when they are constructed, and the settings object that
 * fills them. readConfig and writeConfig move values between a configuration node and the settings
 * object only. Nothing takes effect until apply copies the values into the shared TextureDefaults
 * and sets the texture clock, so textures built earlier keep what they had.
 */
#include "engine/resources/texture_params.h"

#include "engine/core/xml_node.h"
#include "platform/os/clock.h"

namespace Orvo {

uint32_t textureClock = platform::os::tickCount();

TextureDefaults& TextureDefaults::get() {
    static TextureDefaults defaults;
    return defaults;
}

void TextureDefaults::resetForTests() { get() = TextureDefaults(); }

namespace {

// A missing attribute leaves the target untouched, so whatever it held before acts as the default.
// Any non-zero integer reads as true.
void readBool(XMLNode& node, const wchar_t* key, bool& target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) target = attribute->getInt() != 0;
}

void readUInt(XMLNode& node, const wchar_t* key, uint32_t& target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) target = attribute->getUInt();
}

}  // namespace

bool TexInitParams::readConfig(XMLNode* node) {
    if (!node) return true;
    readBool(*node, L"SUSPEND_ON_TEX_LOAD", suspendOnLoad);
    readBool(*node, L"SUSPEND_ON_TEX_CREATE", suspendOnCreate);
    readBool(*node, L"OVERRIDE_AUTO_SUSPEND", autoSuspend);
    readUInt(*node, L"OVERRIDE_AUTO_SUSPEND_TIME", autoSuspendTime);
    readUInt(*node, L"ACTUAL_TICKCOUNT", startTick);
    return true;
}

bool TexInitParams::writeConfig(XMLNode* node) const {
    if (!node) return true;
    node->addAttribute(new XMLAttribute(L"SUSPEND_ON_TEX_CREATE", suspendOnCreate));
    node->addAttribute(new XMLAttribute(L"SUSPEND_ON_TEX_LOAD", suspendOnLoad));
    node->addAttribute(new XMLAttribute(L"OVERRIDE_AUTO_SUSPEND", autoSuspend));
    node->addAttribute(new XMLAttribute(L"OVERRIDE_AUTO_SUSPEND_TIME", autoSuspendTime));
    node->addAttribute(new XMLAttribute(L"ACTUAL_TICKCOUNT", startTick));
    return true;
}

void TexInitParams::apply() const {
    TextureDefaults& defaults = TextureDefaults::get();
    defaults.suspendOnLoad = suspendOnLoad;
    defaults.suspendOnCreate = suspendOnCreate;
    defaults.autoSuspend = autoSuspend;
    defaults.autoSuspendTime = autoSuspendTime;
    // Any startTick but the USE_SYSTEM_TICK marker is taken literally, 0 included: with 1000 the
    // clock becomes 1000, and a texture built next starts its idle time there.
    textureClock = startTick == USE_SYSTEM_TICK ? platform::os::tickCount() : startTick;
}

}  // namespace Orvo
