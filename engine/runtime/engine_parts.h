#pragma once
// The seam through which the graphics device object and the engine object
// get the managers of the layers above the runtime (resources, scene,
// render, GUI) without knowing those layers: each of them fills its own
// slots (installResourceParts, installSceneParts, installRenderParts,
// installGuiParts) and the program fills them all through
// installEngineParts (engine/setup) before it first uses the engine. An
// empty slot leaves its manager out, so the runtime runs, and is tested,
// without any layer above it. The slots are read when the device object and
// the engine object are built.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Orvo {

class CameraManager;
class D3DInterface;
class D3DXFontInterface;
class EffectManager;
class EngineSprites;
class GUISystem;
class LanguageManager;
class ObjektManager;
class RenderManager;
class SceneGraph;
class Texture2D;
class TextureManager;

struct EngineParts {
    // Built with the graphics device object.
    std::function<std::shared_ptr<TextureManager>()> makeTextureManager;
    std::function<std::shared_ptr<EngineSprites>(D3DInterface&)> makeEngineSprites;
    // Once the device exists.
    std::function<void(EngineSprites&)> initEngineSprites;
    // Looked up on every call (tests replace the manager).
    std::function<EffectManager*()> effectManager;

    // The splash screens: an image file as a texture (null when it is none),
    // its release, and one frame of it tinted with the colour (0xAARRGGBB).
    std::function<Texture2D*(const std::wstring&)> loadSplashImage;
    std::function<void(Texture2D*)> releaseSplashImage;
    std::function<void(Texture2D&, uint32_t)> drawSplashFrame;

    // Built with the engine object.
    std::function<std::shared_ptr<LanguageManager>()> makeLanguageManager;
    std::function<D3DXFontInterface*()> fontInterface;
    std::function<bool()> createAllFonts;
    std::function<GUISystem*()> guiSystem;
    std::function<std::shared_ptr<ObjektManager>()> makeObjektManager;
    std::function<void(ObjektManager&)> createBoundingBoxMesh;
    std::function<std::shared_ptr<SceneGraph>()> makeSceneGraph;
    std::function<CameraManager*()> cameraManager;
    std::function<std::shared_ptr<RenderManager>()> makeRenderManager;
    std::function<void(RenderManager&, SceneGraph*)> setSceneGraph;
};

// The process-wide slots; they outlive every engine object.
EngineParts& engineParts();

}  // namespace Orvo
