// Texture descriptions (.tex): textures, their parts, creation parameters
// and size limits.
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "fuzz_support.h"
#include "texture_support.h"

// Loads texture descriptions into a manager made anew for each input and asks every 2D texture for
// its rectangle. The image file and its search folder are set up once per process, as each further
// call would add the folder again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool setUp = (fuzz::silenceLogger(), fuzz::prepareTextureFiles(), true);
    (void)setUp;
    Orvo::XMLNode root;
    if (!fuzz::parseTree(data, size, root)) return 0;
    Orvo::TextureManager manager;
    manager.loadTextures(root, Orvo::TextureSizeLimits(16, 512, true, true));
    for (Orvo::Texture2D* texture : manager.getTextures2D()) texture->getRect();
    return 0;
}
