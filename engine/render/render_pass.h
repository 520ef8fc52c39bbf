#pragma once
// A render pass draws the scene-graph objects a camera sees into the current
// render target with one family of techniques (diffuse, depth, shadow, ...).
// Each object picks its effect for the pass's technique and quality; the
// pass begins an effect only when the next object's differs from the
// current one, switches alpha blending only when transparency changes, and
// leaves the device as it found it.
//
// Two counts with two handles: the lifetime is the object's own reference
// count (held with Ref<RenderPass>), and the use count (held with PassUse)
// switches the pass's resources on and off; the pass draws only while in use.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/render/render_host.h"
#include "platform/math/vector.h"

namespace Orvo {

class BaseObjekt;
class Camera;
class Effect;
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
    RenderPass(XMLNode& node, RenderHost* manager);
    // Sub-passes of other passes.
    RenderPass(const std::wstring& name, int32_t technique, int32_t quality, RenderHost* manager);
    ~RenderPass() override;

    virtual void setSceneGraph(SceneGraph* graph) { sceneGraph = graph; }
    SceneGraph* getSceneGraph() const { return sceneGraph; }
    virtual void copyRenderSettings(const RenderSettings& settings) { renderSettings = settings; }
    const RenderSettings& getRenderSettings() const { return renderSettings; }
    virtual void render(Camera* camera);

    // The pipeline's qualities, handed to every pass by the render manager:
    // the kinds that draw shadows or water surfaces take theirs, the others
    // ignore them.
    virtual void setShadowQuality(RenderQuality value) { (void)value; }
    virtual void setWaterQuality(RenderQuality value) { (void)value; }

    // Whether the pass runs this frame: always, unless EVERY_TICK
    // milliseconds have not passed since the last due test that succeeded
    // and the frame is not a multiple of EVERY_FRAME (0: every frame).
    virtual bool isDue(const uint32_t& frame);

    // How many uses hold the pass now.
    int32_t getUseCount() const { return useCount; }
    // The use count, for tests that drive it step by step; owners hold a
    // PassUse. The first use and every end that leaves the count at 0
    // reach onActivationChanged.
    void beginUse();
    void endUse();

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
    // The render manager that made the pass, as far as passes need it; may
    // be null.
    RenderHost* renderManager = nullptr;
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

// One use of a render pass: while the handle holds the pass, the pass is
// switched on. It does not keep the pass alive; whoever holds a use holds
// the pass's lifetime elsewhere (its owner, a Ref) for at least as long.
class PassUse {
public:
    PassUse() = default;
    explicit PassUse(RenderPass* pass) : pass_(pass) {
        if (pass_) pass_->beginUse();
    }
    PassUse(const PassUse&) = delete;
    PassUse& operator=(const PassUse&) = delete;
    PassUse(PassUse&& other) noexcept : pass_(std::exchange(other.pass_, nullptr)) {}
    PassUse& operator=(PassUse&& other) noexcept {
        if (this != &other) {
            reset();
            pass_ = std::exchange(other.pass_, nullptr);
        }
        return *this;
    }
    ~PassUse() { reset(); }

    // Ends the use; the pass switches off when it was the last one.
    void reset() {
        if (RenderPass* pass = std::exchange(pass_, nullptr)) pass->endUse();
    }

    RenderPass* get() const { return pass_; }
    RenderPass* operator->() const { return pass_; }
    explicit operator bool() const { return pass_ != nullptr; }

private:
    RenderPass* pass_ = nullptr;
};

// A pass an owner keeps alive and in use for as long as it holds it, such
// as a renderer's own G-buffer or shadow pass.
template <class T>
class HeldPass {
public:
    // Lets go of the pass held so far (use first), then holds pass, which
    // may be null.
    void set(T* pass) {
        use_.reset();
        pass_ = Ref<T>(pass);
        use_ = PassUse(pass);
    }
    void reset() { set(nullptr); }
    // Holds a pass just made, taking over the reference it starts with.
    void adopt(T* made) {
        use_.reset();
        pass_ = Ref<T>::adopt(made);
        use_ = PassUse(made);
    }

    T* get() const { return pass_.get(); }
    T* operator->() const { return pass_.get(); }
    explicit operator bool() const { return bool(pass_); }

private:
    Ref<T> pass_;
    PassUse use_;
};

// An ordered list of passes (each at most once) that holds one use of each
// while it is switched on; it does not keep them alive.
class PassUseList {
public:
    explicit PassUseList(bool on) : on_(on) {}

    // Appends pass unless the list holds it; it gains a use when the list
    // is on. Null does nothing.
    void add(RenderPass* pass);
    // Drops pass; it loses its use when the list is on. False when the list
    // does not hold it.
    bool remove(RenderPass* pass);
    void clear();
    // Gains or gives back a use of every pass.
    void setOn(bool on);
    bool isOn() const { return on_; }

    const std::vector<RenderPass*>& passes() const { return passes_; }
    bool empty() const { return passes_.empty(); }

private:
    std::vector<RenderPass*> passes_;
    std::vector<PassUse> uses_;
    bool on_;
};

// One use of each of passes, in their order.
inline std::vector<PassUse> usePasses(const std::vector<RenderPass*>& passes) {
    std::vector<PassUse> uses;
    uses.reserve(passes.size());
    for (RenderPass* pass : passes) uses.emplace_back(pass);
    return uses;
}

}  // namespace Orvo
