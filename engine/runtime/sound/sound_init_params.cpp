/*
 * Reads the sound start-up record from its configuration node and writes it back, mapping flag
 * bits to separate attributes.
 */
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/sound_interface.h"

namespace Orvo {

// Only creationFlags is reset first. The look-ahead time and init3D keep what the record already
// held when their attribute is absent, so a record can be preset before reading.
bool SoundInitParams::readConfig(XMLNode& node) {
    creationFlags = 0;
    if (XMLNode* flags = node.getChild(L"CREATION_FLAGS")) {
        const XMLAttribute* audition = flags->findAttribute(L"AUDITION_MODE");
        if (audition && audition->getInt() != 0) creationFlags |= AUDITION_MODE;
        const XMLAttribute* debug = flags->findAttribute(L"DEBUG_MODE");
        if (debug && debug->getInt() != 0) creationFlags |= DEBUG_MODE;
    }
    if (XMLNode* runtime = node.getChild(L"RUNTIME_PARAMS")) {
        if (const XMLAttribute* lookAhead = runtime->findAttribute(L"LOOK_AHEAD_TIME"))
            runtimeParams.lookAheadTime = static_cast<uint32_t>(lookAhead->getInt());
    }
    if (const XMLAttribute* init = node.findAttribute(L"INIT_3D")) init3D = init->getInt() != 0;
    return true;
}

bool SoundInitParams::writeConfig(XMLNode& node) const {
    XMLNode& flags = node.addChild(L"CREATION_FLAGS");
    if (creationFlags & AUDITION_MODE) flags.addAttribute(L"AUDITION_MODE", L"1");
    if (creationFlags & DEBUG_MODE) flags.addAttribute(L"DEBUG_MODE", L"1");
    XMLNode& runtime = node.addChild(L"RUNTIME_PARAMS");
    // The default of 250 is left out, so reading the node back into a record that holds another
    // look-ahead leaves that other value in place.
    if (runtimeParams.lookAheadTime != DEFAULT_LOOK_AHEAD_TIME) {
        runtime.addAttribute(L"LOOK_AHEAD_TIME", static_cast<int32_t>(runtimeParams.lookAheadTime));
    }
    // Written in both states, because init3D starts out true and an omitted 0 would read back as
    // true.
    node.addAttribute(L"INIT_3D", static_cast<int32_t>(init3D ? 1 : 0));
    return true;
}

}  // namespace Orvo
