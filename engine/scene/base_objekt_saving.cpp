// A scene object written back into a description node: the keys its
// constructor reads, in the forms the readers take back.

#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect_bundle.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/scene_saving.h"
#include "platform/os/numbers.h"

namespace Orvo {

void BaseObjekt::writeConfig(XMLNode& node) {
    NamedObject::writeConfig(node);
    node.addAttribute(L"TYPE", L"");
    XMLNode& data = node.addChild(L"BASE_DATA");
    data.addAttribute(L"FAR_DIST", XMLProperty(distanceFading).copyValue() + L" " + floatList(fadeDistances, 4));
    data.addAttribute(L"TRANSPARENT", transparent);
    data.addAttribute(L"ALPHA", alpha);
    data.addAttribute(L"MASK_COLOR", platform::os::formatHex(colourToArgb(maskColor)));
    data.addAttribute(L"BILLBOARD", billboard);
    data.addAttribute(L"MOVE_WITH_CAMERA", moveWithCamera);
    // Without an effect bundle there is no name to give.
    if (effectBundle) data.addAttribute(L"EFFECT", effectBundle->getName());
    data.addAttribute(L"PRIORITY", priority);
    data.addAttribute(L"INSERT_IN_SCENEGRAPH", insertInSceneGraph);
    writeVectorNode(data, L"POSITION", ownPosition);
    writeVectorNode(data, L"SCALE", scale);
    writeQuaternionNode(data, L"ROTATION_QUAT", rotation);
    passRules.writeConfig(data.addChild(L"RENDERPASSES"));
    XMLNode& lights = data.addChild(L"LIGHT_PARAMS");
    lights.addAttribute(L"LIGHTS_ON", lightsOn);
    lights.addAttribute(L"AUTO_SWITCH_LIGHTS", autoSwitch);
    // Read back in base 2: written in binary digits, so the type survives.
    lights.addAttribute(L"LIGHT_TYPE", binaryDigits(lightType));
    for (LightAttachPoint* point : lightAttachPoints)
        if (point) point->writeConfig(lights.addChild(L"LIGHT_ATTACH"));
    for (AttachPoint* point : cameraAttachPoints)
        if (point && point->getName() != L"DEFAULT") point->writeConfig(data.addChild(L"CAMERA_ATTACH"));

    XMLNode& textures = node.addChild(L"TEXTURES");
    if (skyCube)
        textures.addAttribute(L"TEX_SKY", skyCube->getName());
    else
        textures.addAttribute(L"USE_STANDARD_ENV", useStandardEnv);

    XMLNode& soundList = node.addChild(L"SOUNDS");
    for (PlayableSound* sound : sounds)
        if (sound) sound->writeConfig(soundList.addChild(L"SOUND"));

    XMLNode& ambient = node.addChild(L"AMBIENT_SOUNDS");
    for (const std::wstring& name : ambientSoundNames) ambient.addValue(name);
    ambient.addAttribute(L"ANZ_SOUNDS_MIN", uint32_t(ambientMin));
    ambient.addAttribute(L"ANZ_SOUNDS_MAX", uint32_t(ambientMax));
}

void BaseObjekt::LightAttachPoint::writeConfig(XMLNode& node) {
    AttachPoint::writeConfig(node);
    node.addAttribute(L"LIGHT_NAME", lightName);
    const float on[2] = {onTime, onSpread};
    const float off[2] = {offTime, offSpread};
    node.addAttribute(L"LIGHT_ON", floatList(on, 2));
    node.addAttribute(L"LIGHT_OFF", floatList(off, 2));
}

// The name too: without it the sound read back is named by its id and
// playSound no longer finds it.
void BaseObjekt::PlayableSound::writeConfig(XMLNode& node) {
    NamedObject::writeConfig(node);
    node.addAttribute(L"SOUNDBANK", soundbank);
    node.addAttribute(L"CUE_NAME", cueName);
}

}  // namespace Orvo
