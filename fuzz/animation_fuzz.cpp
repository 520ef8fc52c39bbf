// Animation descriptions (.ani): textures, frames, grids, frame orders,
// speed terms and angle sets, then played for a while.
#include <vector>

#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/animations/texture_2d_animation_360.h"
#include "engine/resources/textures/texture_manager.h"
#include "fuzz_support.h"
#include "texture_support.h"

// Loads the input's animations into the texture manager next to one ready-made sheet, then drives
// a clone of each with updates, angles and a position. The manager outlives a run, so it is reset
// at the end; an input that does not parse returns before anything is added to it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool setUp = (fuzz::silenceLogger(), fuzz::prepareTextureFiles(), true);
    (void)setUp;
    Orvo::XMLNode root;
    if (!fuzz::parseTree(data, size, root)) return 0;
    Orvo::TextureManager* manager = Orvo::TextureManager::getInstance();
    // A sheet that every description can name without a file.
    auto* sheet = new Orvo::Texture2D();
    sheet->setName(L"SHEET");
    sheet->suspend();
    sheet->create(64, 64, 1, 0, 21, 1);
    manager->addTexture(sheet, true);
    manager->loadAnimations(root);
    // An ordinary frame, a long one, a step backwards and two jumps, up to 1e6 seconds.
    const std::vector<double> steps = {0.016, 0.5, -0.25, 3.0, 1e6};
    for (Orvo::Texture2DAnimation* animation : manager->getAnimations()) {
        // The clone does the playing in place of the manager's own animation, and is released at
        // the end of the pass.
        Orvo::Texture2DAnimation* copy = animation->clone();
        copy->play();
        for (double seconds : steps) {
            copy->update(seconds);
            copy->getCurrentFrame();
        }
        if (auto* angled = dynamic_cast<Orvo::Texture2DAnimation360*>(copy)) {
            // The last angle is two full turns backwards, outside 0 to 360.
            for (float angle : {0.0f, 90.0f, 359.0f, -720.0f}) {
                angled->setAngle(angle);
                angled->getCurrentFrame();
            }
        }
        copy->setPosition(7.5f);
        copy->getCurrentFrameIndex();
        copy->release();
    }
    Orvo::TextureManager::resetForTests();
    return 0;
}
