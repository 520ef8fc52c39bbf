#pragma once
// A render pass draws the scene-graph objects a camera sees into the current
// render target with one family of techniques (diffuse, depth, shadow, ...).
// Each object picks its effect for the pass's technique and quality; the
// pass begins an effect only when the next object's differs from the
// current one, switches alpha blending only when transparency changes, and
// leaves the device as it found it.
//
// Two counters: the lifetime (NamedObject::addRef/release, the owner's) and
// the use count (addRef/release of the pass), which switches the pass's
// resources on and off; the pass draws only while in use.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "platform/math/vector.h"

namespace Orvo {

class BaseObjekt;
class Camera;
class Effect;
class RenderManager;
class SceneGraph;

// What a caller can hand a pass as a whole.
struct RenderSettings {
    // Drawn instead of what the scene graph yields, when useFixedList is set.
    std::vector<BaseObjekt*> fixedList;
    bool useFixedList = false;
    bool sortObjects = true;
    // Blending per object by its transparency (never for depth techniques).
    bool switchAlphaBlending = true;
    bool drawBoundingBoxes = false;
    // Handed to the objects' camera computations instead of the camera's eye.
    platform::math::Vector3 cameraPosition{0.0f, 0.0f, 0.0f};
    bool useCameraPosition = false;
};

class RenderPass : public NamedObject {
public:
    enum Technique : int32_t {
        T_DIFFUSE = 0,
        T_DEPTH = 1,
        T_DEPTH_LINEAR = 2,
        T_DEPTH_WATER = 3,
        T_SHADOW = 4,
        T_SPECIAL = 5,
        T_NORMAL = 6,
        T_MASK = 7,
        T_SSOA = 8,
        T_DEFERRED_3RT = 9,
        T_DEFERRED_1RT = 10,
        T_DISTANCE = 11,
    };
    // The TECHNIQUE keyword, compared exactly; T_DIFFUSE for any other text.
    static Technique techniqueFromKeyword(const std::wstring& keyword);

    // From a RENDERPASS entry: NAME, EVERY_FRAME, EVERY_TICK, TECHNIQUE.
    RenderPass(XMLNode& node, RenderManager* manager);
    // Sub-passes of other passes.
    RenderPass(const std::wstring& name, int32_t technique, int32_t quality, RenderManager* manager);
    ~RenderPass() override;

    virtual void setSceneGraph(SceneGraph* graph) { sceneGraph = graph; }
    SceneGraph* getSceneGraph() const { return sceneGraph; }
    virtual void copyRenderSettings(const RenderSettings& settings) { renderSettings = settings; }
    const RenderSettings& getRenderSettings() const { return renderSettings; }
    virtual void render(Camera* camera);

    // Whether the pass runs this frame: always, unless EVERY_TICK
    // milliseconds have not passed since the last due test that succeeded
    // and the frame is not a multiple of EVERY_FRAME (0: every frame).
    virtual bool isDue(const uint32_t& frame);

    // The use count. The first use and every release that leaves the count
    // at 0 reach onActivationChanged.
    virtual void addRef();
    virtual void release();
    virtual int32_t getRefCount() const { return useCount; }

    // The engine-wide bounding-box display (off at start): with it, passes
    // whose settings ask for boxes draw them after the objects.
    static void setShowBoundingBoxes(bool show) { showBoundingBoxes_ = show; }
    static bool getShowBoundingBoxes() { return showBoundingBoxes_; }

    int32_t getTechnique() const { return technique; }
    int32_t getQuality() const { return quality; }
    int32_t getEveryFrame() const { return everyFrame; }
    uint32_t getEveryTick() const { return everyTick; }
    const std::vector<std::wstring>& getPassNames() const { return passNames; }
    // The names the objects test; passes that embed this one as a sub-pass
    // give it their own name and a word of what it draws ("CAST", ...).
    void setPassNames(std::vector<std::wstring> names) { passNames = std::move(names); }

    // (pass, effect bound now or null, effect bound before or null); the
    // previous effect has ended and the new one has not begun yet.
    sigslot::signal3<RenderPass&, Effect*, Effect*> onEffectChanged;
    // The render list after the camera values; listeners may edit it.
    sigslot::signal2<RenderPass&, std::vector<BaseObjekt*>&> onRenderList;

protected:
    virtual void onActivationChanged(const bool& active) { (void)active; }
    // The device side of drawing, apart so a test can watch the order of
    // calls: technique 0, pass 0 of the effect; blending on or off.
    virtual void beginEffect(Effect& effect);
    virtual void endEffect(Effect& effect);
    virtual void setAlphaBlending(bool transparent);

    SceneGraph* sceneGraph = nullptr;
    RenderManager* renderManager = nullptr;
    std::vector<std::wstring> passNames;
    int32_t everyFrame = 1;
    uint32_t everyTick = 0;
    uint32_t lastTick = 0;
    int32_t technique = T_DIFFUSE;
    int32_t quality = 0;
    RenderSettings renderSettings;
    int32_t useCount = 0;

private:
    static bool showBoundingBoxes_;
};

}  // namespace Orvo
