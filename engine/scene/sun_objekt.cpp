/*
 * Reads, runs, draws and saves a sky mesh that carries its own strength, kind and turning cloud
 * layer. The constructor fills these fields from SUN_DATA, each update advances the cloud
 * rotation, and each draw packs the fields into one set of effect values before the mesh draw
 * runs. Saving writes the keys the constructor reads; the rotation is not among them, so it starts
 * again at 0 in an object read back.
 */
#include "engine/scene/sun_objekt.h"

#include <algorithm>
#include <iterator>

#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/scene_clock.h"
#include "engine/scene/scene_saving.h"
#include "platform/os/numbers.h"

namespace Orvo {

SunObjekt::SunObjekt(XMLNode& node, ObjektManager* ownerManager) : MeshObjekt(node, ownerManager) {
    // The sky is the environment: it draws with the scene's sky map.
    useStandardEnv = false;
    // Without SUN_DATA the object keeps the header's defaults: a sun of strength 100 with no cloud
    // texture.
    const XMLNode* data = node.getChild(L"SUN_DATA");
    if (!data) return;
    readAttribute(*data, L"SUN_STRENGTH", sunStrength);
    bool sun = true;
    if (readAttributeFlag(*data, L"IS_SUN", sun)) skyType = sun ? SKY_SUN : SKY_PLAIN;
    // Its presence alone makes a cloud layer, whatever its value.
    if (data->findAttribute(L"IS_CLOUD")) skyType = SKY_CLOUDS;
    readAttribute(*data, L"CLOUD_SPEED", cloudSpeed);
    if (const XMLAttribute* name = data->findAttribute(L"CLOUD_TEXTURE")) {
        const TextureManager* manager = TextureManager::getInstance();
        if (manager) cloudTexture = Ref<TextureCube>(manager->getTextureCube(name->copyValue()));
    }
    if (const XMLAttribute* colour = data->findAttribute(L"CLOUD_COLOR")) argbToColour(colour->getHex(), cloudColour);
    if (const XMLAttribute* list = data->findAttribute(L"CLOUD_DENSITY_OFFSET")) {
        // Density first, then offset: "0.5 0.2" gives 0.5 and 0.2, "0.5" alone leaves the offset
        // at 0, and further items are ignored.
        const std::vector<std::wstring> items = splitAtBlanks(list->copyValue());
        for (std::size_t i = 0; i < items.size() && i < 2; ++i)
            cloudDensityOffset[i] = float(XMLProperty(items[i]).getDouble());
    }
}

// The copy takes over the rotation reached so far, so its clouds go on from where the original's
// stand.
SunObjekt::SunObjekt(const SunObjekt& other)
    : MeshObjekt(other),
      sunStrength(other.sunStrength),
      skyType(other.skyType),
      cloudRotation(other.cloudRotation),
      cloudSpeed(other.cloudSpeed),
      cloudDensityOffset{other.cloudDensityOffset[0], other.cloudDensityOffset[1]},
      cloudColour{other.cloudColour[0], other.cloudColour[1], other.cloudColour[2], other.cloudColour[3]},
      cloudTexture(other.cloudTexture) {}

SunObjekt::~SunObjekt() = default;

void SunObjekt::update(const Camera* camera) {
    MeshObjekt::update(camera);
    // One frame's turn per call: at speed 0.1 and a frame of 0.02 seconds, 0.002.
    cloudRotation += float(sceneFrameSeconds() * cloudSpeed);
}

void SunObjekt::drawThrough(EffectValues& values, const Camera& camera) {
    SkyDrawValues sky;
    sky.sunStrength = sunStrength;
    sky.type = skyType;
    sky.cloudRotation = cloudRotation;
    sky.clouds = cloudTexture.get();
    sky.cloudDensityOffset[0] = cloudDensityOffset[0];
    sky.cloudDensityOffset[1] = cloudDensityOffset[1];
    std::copy(std::begin(cloudColour), std::end(cloudColour), sky.cloudColor);
    // Must come before the base's draw, which draws the mesh with the values set here.
    setSkyValues(values, sky);
    MeshObjekt::drawThrough(values, camera);
}

BaseTexture* SunObjekt::getSkyTexture() const { return getSkyMap(); }

void SunObjekt::writeConfig(XMLNode& node) {
    MeshObjekt::writeConfig(node);
    if (XMLAttribute* type = node.findAttribute(L"TYPE")) type->setValue(std::wstring_view(L"SUN"));
    XMLNode& data = node.addChild(L"SUN_DATA");
    data.addAttribute(L"SUN_STRENGTH", sunStrength);
    // Only one of the two flags is written, because the constructor takes the mere presence of
    // IS_CLOUD as a cloud layer. A plain sky is saved as IS_SUN false.
    if (skyType == SKY_CLOUDS)
        data.addAttribute(L"IS_CLOUD", true);
    else
        data.addAttribute(L"IS_SUN", skyType == SKY_SUN);
    data.addAttribute(L"CLOUD_SPEED", cloudSpeed);
    if (cloudTexture) data.addAttribute(L"CLOUD_TEXTURE", cloudTexture->getName());
    data.addAttribute(L"CLOUD_COLOR", platform::os::formatHex(colourToArgb(cloudColour)));
    data.addAttribute(L"CLOUD_DENSITY_OFFSET", floatList(cloudDensityOffset, 2));
}

}  // namespace Orvo
