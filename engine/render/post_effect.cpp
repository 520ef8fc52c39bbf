/*
 * Runs configurable full-screen effects over a picture, each reading the chain's source and
 * drawing into its target before the two are swapped. An effect is described by XML, attached to
 * the chain so that shared extra targets are counted, and loaded to bind its compiled effect and
 * handles; only then can it draw. Parameters live in the object and are uploaded on every render,
 * so setters work at any time. The quad and source extents belong to the chain and carry a change
 * of scale from one pass to the next.
 */
#include "engine/render/post_effect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_pass.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/textures/base_texture.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/vertex_layout.h"
#include "platform/os/numbers.h"

namespace Orvo {
namespace {

constexpr uint32_t kPostEventColour = 0xFF000080u;
constexpr uint32_t kPostMarkerColour = 0xFF000000u;

platform::gfx::Device* postEffectDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

// A profiling event around the effect's render, while markers are on.
class PostEffectEvent {
public:
    // The device is kept only when an event was begun, so the destructor ends exactly what was
    // opened, even if markers are switched in between.
    PostEffectEvent(platform::gfx::Device* device, const std::wstring& name) : device_(device) {
        if (device_ && device_->markersEnabled())
            device_->beginEvent(kPostEventColour, name);
        else
            device_ = nullptr;
    }
    ~PostEffectEvent() {
        if (device_) device_->endEvent();
    }
    PostEffectEvent(const PostEffectEvent&) = delete;
    PostEffectEvent& operator=(const PostEffectEvent&) = delete;

private:
    platform::gfx::Device* device_;
};

void postEffectMarker(platform::gfx::Device& device, const wchar_t* name) {
    if (device.markersEnabled()) device.setMarker(kPostMarkerColour, name);
}

// The blank-separated numbers of a text.
std::vector<float> postEffectNumbers(const std::wstring& text) {
    std::vector<float> numbers;
    for (const std::wstring& word : splitAtBlanks(text)) numbers.push_back(float(platform::os::parseDouble(word)));
    return numbers;
}

// Needs at least 16 numbers, which the callers check. They fill the matrix row by row: the fifth
// number, index 4, goes to m[1][0].
platform::math::Matrix postMatrixFromNumbers(const std::vector<float>& numbers) {
    platform::math::Matrix m;
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = numbers[size_t(i)];
    return m;
}

platform::math::Matrix filledPostMatrix(float value) {
    platform::math::Matrix m;
    for (auto& row : m.m)
        for (float& element : row) element = value;
    return m;
}

// Returns a reference so that one switch serves reads and writes. Any component other than 0, 1 or
// 2 selects w.
float& postVectorComponent(platform::math::Vector4& v, int32_t component) {
    switch (component) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    default: return v.w;
    }
}

}  // namespace

void loadPostEffects() {
    if (!postEffectDevice()) return;
    XMLNode root;
    if (!loadConfig(root, L"data\\FX\\post\\post.fxf", CONFIG_SOURCE_FILE)) return;
    EffectManager::getInstance().loadEffects(root);
}

platform::math::Matrix zeroPostEffectMatrix() { return filledPostMatrix(0.0f); }

bool comparePostEffectPriority(const PostEffect* a, const PostEffect* b) {
    return *a->getPriority() < *b->getPriority();
}

// The sort is stable, so effects of equal priority keep their order in the list; that order
// decides whose picture the next one reads.
void sortPostEffects(PostEffectRenderer& chain) {
    std::vector<PostEffect*>& effects = chain.getEffects();
    std::stable_sort(effects.begin(), effects.end(), comparePostEffectPriority);
}

// drawPasses rescales the shared quad in place, so it is reset once before the first effect. It is
// not reset between effects, which lets a reduced picture reach the next effect with its size.
void renderPostEffects(PostEffectRenderer& chain, Camera* camera) {
    chain.resetQuad();
    for (PostEffect* effect : chain.getEffects()) effect->render(camera);
}

void postEffectsFollowTargetSize(PostEffectRenderer& chain) {
    for (PostEffect* effect : chain.getEffects()) effect->onTargetSizeChanged();
}

PostEffectSizeFollower::PostEffectSizeFollower(PostEffectRenderer& followed) : chain(followed) {
    chain.targetSizeChanged.connect(this, &PostEffectSizeFollower::follow);
}

// The matrices are zeroed before the description is read, so one without a usable XML value stays
// zero.
PostEffect::PostEffect(XMLNode& node, PostEffectRenderer* chainValue, PostEffectGBuffer* deferredValue)
    : NamedObject(node), chain(chainValue), deferredRenderer(deferredValue) {
    matrixParams.fill(zeroPostEffectMatrix());
    readDescription(node);
}

// Copies the description and the current parameter values, but not the attachment, the bound
// effect or its handles. A copy has to be attached and loaded on its own before it draws.
PostEffect::PostEffect(const PostEffect& other)
    : NamedObject(other),
      chain(other.chain),
      effectName(other.effectName),
      extraPasses(other.extraPasses),
      mappings(other.mappings),
      staticTextures(other.staticTextures),
      vectorParams(other.vectorParams),
      floatParams(other.floatParams),
      matrixParams(other.matrixParams),
      time(other.time),
      scaleX(other.scaleX),
      scaleY(other.scaleY),
      makeOriginal(other.makeOriginal),
      enabled(other.enabled),
      setMatrices(other.setMatrices),
      priority(other.priority),
      skipPriority(other.skipPriority),
      skipLevel(other.skipLevel),
      deferred(other.deferred),
      deferredRenderer(other.deferredRenderer),
      clearColor(other.clearColor),
      clearTarget(other.clearTarget) {
    // Each constants block is duplicated, because its values are rebuilt for its own effect's
    // target size.
    for (const auto& entry : other.constants) constants.push_back(std::make_unique<PostEffectConstants>(*entry));
}

PostEffect::~PostEffect() {
    // Gives the extra targets' user counts back; otherwise the chain would keep entries for an
    // effect that is gone.
    if (attached) PostEffect::detachFromChain();
    staticTextures.clear();
}

// The caller receives ownership of the new object.
PostEffect* PostEffect::clone() const { return new PostEffect(*this); }

// Attributes that are absent leave the member as it was. Parameter blocks are read before the
// string mappings, so an initial value in a mapping overrides the value from a numbered block.
void PostEffect::readDescription(XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"EFFECT")) effectName = a->copyValue();
    readAttributeFlag(node, L"MAKE_ORIGINAL", makeOriginal);
    if (const XMLAttribute* a = node.findAttribute(L"CLEAR_COLOR")) clearColor = a->getHex();
    readAttributeFlag(node, L"CLEAR_TARGET", clearTarget);
    readAttributeFlag(node, L"ENABLE", enabled);
    if (const XMLAttribute* a = node.findAttribute(L"SKIP_PRIORITY")) skipPriority = uint32_t(a->getInt());
    if (const XMLAttribute* a = node.findAttribute(L"PRIORITY")) priority = postEffectPriorityFromText(a->copyValue());
    readAttributeFlag(node, L"SETMATRICES", setMatrices);
    if (const XMLNode* scaling = node.getChild(L"SCALING")) {
        readAttribute(*scaling, L"X", scaleX);
        readAttribute(*scaling, L"Y", scaleY);
    }
    // Children are fetched by index until one is missing.
    for (int32_t i = 0; const XMLNode* child = node.getChild(L"CONSTANT_FLOATS", i); ++i) {
        auto entry = std::make_unique<PostEffectConstants>();
        entry->readConfig(*child);
        constants.push_back(std::move(entry));
    }
    for (int32_t i = 0; const XMLNode* child = node.getChild(L"EXTRA_PASS", i); ++i) {
        PostEffectExtraPass pass;
        pass.readConfig(*child);
        extraPasses.push_back(std::move(pass));
    }
    for (int32_t n = 0; n < kPostEffectParamCount; ++n) {
        // Element names count from 1 while the arrays count from 0: VEC4_PARAM_1 fills
        // vectorParams[0]. PARAM_NR in a mapping is the array index itself.
        const std::wstring number = std::to_wstring(n + 1);
        if (const XMLNode* v = node.getChild(L"VEC4_PARAM_" + number)) {
            readAttribute(*v, L"X", vectorParams[size_t(n)].x);
            readAttribute(*v, L"Y", vectorParams[size_t(n)].y);
            readAttribute(*v, L"Z", vectorParams[size_t(n)].z);
            readAttribute(*v, L"W", vectorParams[size_t(n)].w);
        }
        if (const XMLNode* f = node.getChild(L"FLOAT_PARAM_" + number))
            readAttribute(*f, L"VALUE", floatParams[size_t(n)]);
        if (const XMLNode* m = node.getChild(L"MATRIX_PARAM_" + number)) {
            const XMLAttribute* value = m->findAttribute(L"VALUE");
            const std::vector<float> numbers = value ? postEffectNumbers(value->copyValue()) : std::vector<float>();
            // A shorter list is ignored as a whole. A full one also switches the matrix upload on,
            // overriding a SETMATRICES read earlier.
            if (numbers.size() >= 16) {
                matrixParams[size_t(n)] = postMatrixFromNumbers(numbers);
                setMatrices = true;
            }
        }
    }
    for (int32_t i = 0; XMLNode* child = node.getChild(L"STRING_MAPPING", i); ++i) readMapping(*child);
    for (int32_t i = 0; XMLNode* child = node.getChild(L"STATIC_TEXTURE", i); ++i)
        staticTextures.push_back(makeRef<StaticPostEffectTexture>(*child));
}

// Ties a public name to a parameter kind and index. An entry lacking one of the three attributes
// or with an unknown keyword is skipped, and for a repeated name the first entry wins, including
// its initial values.
void PostEffect::readMapping(XMLNode& child) {
    const XMLAttribute* name = child.findAttribute(L"STRING");
    const XMLAttribute* index = child.findAttribute(L"PARAM_NR");
    const XMLAttribute* keyword = child.findAttribute(L"MAPPING");
    if (!name || !index || !keyword) return;
    const std::optional<PostEffectParamKind> kind = postEffectParamKindFromKeyword(keyword->copyValue());
    if (!kind) return;
    const std::wstring alias = name->copyValue();
    if (mappings.count(alias)) return;
    const int32_t paramIndex = index->getInt();
    if (!isPostEffectParamIndex(paramIndex)) {
        // The block has five entries of each kind: anything else would
        // address values that do not exist.
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Post effect " + getName() + L": STRING_MAPPING " + alias + L" with PARAM_NR " +
                       std::to_wstring(paramIndex) + L" outside 0..4 ignored (" + child.describeSource() + L")");
        return;
    }
    // Stored before the initial values are applied, since the setters find their parameter through
    // this entry. They also apply their own checks, so an initial vector for a plain float mapping
    // changes nothing.
    mappings[alias] = PostEffectMapping{*kind, paramIndex};
    if (const XMLAttribute* initial = child.findAttribute(L"INITIAL_VALUE"))
        PostEffect::setFloatParam(alias, initial->getFloat());
    if (const XMLAttribute* initial = child.findAttribute(L"INITIAL_VECTOR")) {
        const std::vector<float> numbers = postEffectNumbers(initial->copyValue());
        if (numbers.size() >= 4)
            PostEffect::setVectorParam(alias, platform::math::Vector4{numbers[0], numbers[1], numbers[2], numbers[3]});
    }
    if (const XMLAttribute* initial = child.findAttribute(L"INITIAL_MATRIX")) {
        const std::vector<float> numbers = postEffectNumbers(initial->copyValue());
        if (numbers.size() >= 16) PostEffect::setMatrixParam(alias, postMatrixFromNumbers(numbers));
    }
}

const PostEffectMapping* PostEffect::mappingOf(const std::wstring& name) const {
    const auto found = mappings.find(name);
    return found == mappings.end() ? nullptr : &found->second;
}

// Registers this effect's uses of the extra targets and returns true when a table entry was added.
// A second call does nothing, which keeps the uses from being counted twice.
bool PostEffect::attachToChain() {
    if (attached) return false;
    bool createdEntry = false;
    if (chain) {
        std::map<std::wstring, ExtraTarget>& table = chain->getExtraTargets();
        for (const PostEffectExtraPass& pass : extraPasses) {
            auto found = table.find(pass.name);
            if (found == table.end()) {
                ExtraTarget entry;
                entry.name = pass.name;
                entry.format = pass.format;
                entry.clearColor = pass.clearColor;
                entry.forwardUsers = pass.forwardUse();
                entry.deferredUsers = pass.deferredUse();
                table.emplace(pass.name, std::move(entry));
                createdEntry = true;
            } else {
                // Later users only add to the counts; the format and clear colour of the first one
                // stay in force.
                found->second.forwardUsers += pass.forwardUse();
                found->second.deferredUsers += pass.deferredUse();
            }
        }
    }
    attached = true;
    return createdEntry;
}

// Takes back what attachToChain added and returns true when an entry was removed. Both must see
// the same extraPasses, or the counts no longer come out at zero.
bool PostEffect::detachFromChain() {
    if (!attached) return false;
    bool erased = false;
    if (chain) {
        std::map<std::wstring, ExtraTarget>& table = chain->getExtraTargets();
        for (const PostEffectExtraPass& pass : extraPasses) {
            auto found = table.find(pass.name);
            if (found == table.end()) continue;
            ExtraTarget& entry = found->second;
            entry.forwardUsers -= pass.forwardUse();
            entry.deferredUsers -= pass.deferredUse();
            // The entry lives while either count is left. Two effects that each add one forward
            // use bring it to 2; the first detach leaves 1, the second 0, and only then does it
            // go.
            if (entry.forwardUsers != 0 || entry.deferredUsers != 0) continue;
            // The chain's current pointer refers into the table, so it is cleared before the
            // erase; a later render would otherwise read a destroyed entry.
            if (chain->getCurrentExtra() == &entry) chain->setCurrentExtra(nullptr);
            // The entry's handles give the pass of its name and its target
            // back as it goes.
            table.erase(found);
            erased = true;
        }
    }
    attached = false;
    return erased;
}

// Both sides are 0 without a chain, and the users of the size must cope with that.
void PostEffect::targetSize(uint32_t& width, uint32_t& height) const {
    width = height = 0;
    if (chain) chain->getTargetSize(width, height);
}

// Recomputes the values in memory only; applyConstants carries them to the effect.
void PostEffect::buildConstants() {
    uint32_t width = 0, height = 0;
    targetSize(width, height);
    for (const auto& entry : constants) entry->build(width, height);
}

// Uploads one of two groups: with false the blocks that need setting only after a load or a
// resize, with true those set again at every render. Names the effect does not declare are
// skipped.
void PostEffect::applyConstants(bool always) {
    platform::gfx::Effect* compiled = effect ? effect->getD3DXEffect() : nullptr;
    if (!compiled) return;
    for (const auto& entry : constants) {
        if (entry->setAlways != always) continue;
        for (const std::string& name : entry->fillNames) {
            const platform::gfx::ParameterHandle handle = compiled->getParameterByName(name);
            const platform::gfx::ParameterDesc* desc = compiled->getParameterDesc(handle);
            if (!handle || !desc) continue;
            const uint32_t bytes = entry->bytesFor(desc->bytes);
            if (bytes) compiled->setValue(handle, entry->values.data(), bytes);
        }
    }
}

// Fills each parameter annotated with ConvertPixelsToTexels from the parameter it names, dividing
// pixel offsets by the target size.
void PostEffect::convertPixelsToTexels() {
    platform::gfx::Effect* compiled = effect ? effect->getD3DXEffect() : nullptr;
    if (!compiled) return;
    uint32_t width = 0, height = 0;
    targetSize(width, height);
    for (uint32_t i = 0; i < compiled->parameterCount(); ++i) {
        const platform::gfx::ParameterHandle target = compiled->getParameter(i);
        const platform::gfx::ParameterDesc* desc = compiled->getParameterDesc(target);
        std::string sourceName;
        if (!desc || !desc->annotations.getString("ConvertPixelsToTexels", sourceName)) continue;
        const platform::gfx::ParameterHandle source = compiled->getParameterByName(sourceName);
        const platform::gfx::ParameterDesc* sourceDesc = compiled->getParameterDesc(source);
        if (!source || !sourceDesc) continue;
        // Every 8 bytes, the size of two floats, count as one offset: a source of 64 bytes gives
        // 8.
        const uint32_t count = sourceDesc->bytes / 8;
        if (count == 0) continue;
        std::vector<platform::math::Vector4> offsets(count);
        compiled->getVectorArray(source, offsets.data(), count);
        // An offset of one pixel on a target 1280 wide becomes 1 / 1280, about 0.00078.
        for (platform::math::Vector4& offset : offsets) {
            // Without a target size there are no texels to convert to.
            if (width) offset.x /= float(width);
            if (height) offset.y /= float(height);
        }
        compiled->setVectorArray(target, offsets.data(), count);
    }
}

// Binds the compiled effect by name and prepares it. While the effect is missing or not compiled
// it returns early without setting loaded, so a fresh object stays undrawn and the call can be
// repeated.
void PostEffect::loadEffect() {
    loadRequested = true;
    Effect* found = EffectManager::getInstance().getEffect(effectName);
    if (!found || !found->getD3DXEffect()) return;
    if (effect != found) {
        if (effect) effect->onReloaded.disconnect(this);
        // Disconnecting first leaves a single connection to the new effect, so one reload causes
        // one call.
        found->onReloaded.disconnect(this);
        found->onReloaded.connect(this, &PostEffect::onEffectReloaded);
        effect = found;
    }
    // Looked up on each load, because the handles belong to the compiled effect and a reload may
    // replace it.
    for (int32_t n = 0; n < kPostEffectParamCount; ++n) {
        const std::wstring number = std::to_wstring(n + 1);
        vectorHandles[size_t(n)] = effect->getParameterHandle(L"g_Vec4_Param" + number);
        floatHandles[size_t(n)] = effect->getParameterHandle(L"g_Float_Param" + number);
        matrixHandles[size_t(n)] = effect->getParameterHandle(L"g_Matrix_Param" + number);
    }
    // The order matters: values are built, then uploaded, and only then does the conversion read
    // its pixel offsets back from the effect, which may be among the values just uploaded.
    buildConstants();
    applyConstants(false);
    convertPixelsToTexels();
    loaded = true;
}

void PostEffect::onEffectReloaded(Effect& reloaded) {
    (void)reloaded;
    if (!loadRequested) return;
    // Cleared first, so that a reload that did not compile leaves the effect undrawn instead of
    // using old handles.
    loaded = false;
    loadEffect();
}

void PostEffect::update(double& seconds) { time += float(seconds); }

// Only the group set on load needs uploading here; the other one goes up with the next render.
void PostEffect::onTargetSizeChanged() {
    buildConstants();
    applyConstants(false);
}

PostEffect* PostEffect::findEffect(const std::wstring& name) { return name == getName() ? this : nullptr; }

// Writes whatever the name is mapped to, which may be a scale, the enable switch or a single
// matrix element. False means an unknown name, a kind that takes no single float, or a refused
// value; nothing has changed then.
bool PostEffect::setFloatParam(const std::wstring& name, float value) {
    const PostEffectMapping* mapping = mappingOf(name);
    if (!mapping) return false;
    const size_t n = size_t(mapping->paramIndex);
    switch (mapping->kind) {
    case PE_FLOAT: floatParams[n] = value; return true;
    case PE_VECTOR_X:
    case PE_VECTOR_Y:
    case PE_VECTOR_Z:
    // The difference of the kinds is the component number, so the four component kinds must stay
    // consecutive and in the order x, y, z, w.
    case PE_VECTOR_W: postVectorComponent(vectorParams[n], mapping->kind - PE_VECTOR_X) = value; return true;
    case PE_SCALE_X: scaleX = value; return true;
    case PE_SCALE_Y: scaleY = value; return true;
    case PE_SCALE_XY: scaleX = scaleY = value; return true;
    case PE_INV_SCALE_X:
    case PE_INV_SCALE_Y:
    case PE_INV_SCALE_XY:
        // The inverse of 0 is no scale: refused, the scale stays.
        if (value == 0.0f) return false;
        // The combined kind passes both tests and sets both axes: a value of 4 gives a scale of
        // 0.25 on each.
        if (mapping->kind != PE_INV_SCALE_Y) scaleX = 1.0f / value;
        if (mapping->kind != PE_INV_SCALE_X) scaleY = 1.0f / value;
        return true;
    case PE_ENABLE: setEnabled(value > 0.0f); return true;
    default:
        if (mapping->kind >= PE_M_11 && mapping->kind <= PE_M_44) {
            // The matrix kinds must be consecutive, row by row: an offset of 6 from the first one
            // addresses m[1][2].
            const int32_t element = mapping->kind - PE_M_11;
            matrixParams[n].m[element / 4][element % 4] = value;
            return true;
        }
        return false;
    }
}

// A name mapped to one component is accepted too and replaces the whole vector. getVectorParam is
// stricter and answers only for the whole-vector kind.
bool PostEffect::setVectorParam(const std::wstring& name, const platform::math::Vector4& value) {
    const PostEffectMapping* mapping = mappingOf(name);
    if (!mapping || mapping->kind < PE_VECTOR || mapping->kind > PE_VECTOR_W) return false;
    vectorParams[size_t(mapping->paramIndex)] = value;
    return true;
}

// As with vectors, a name mapped to one element replaces the whole matrix.
bool PostEffect::setMatrixParam(const std::wstring& name, const platform::math::Matrix& value) {
    const PostEffectMapping* mapping = mappingOf(name);
    if (!mapping || mapping->kind < PE_MATRIX || mapping->kind > PE_M_44) return false;
    matrixParams[size_t(mapping->paramIndex)] = value;
    return true;
}

// The three setters by index ignore an index out of range without a report.
void PostEffect::setVectorByIndex(const platform::math::Vector4& value, int32_t index) {
    if (isPostEffectParamIndex(index)) vectorParams[size_t(index)] = value;
}

void PostEffect::setFloatByIndex(float value, int32_t index) {
    if (isPostEffectParamIndex(index)) floatParams[size_t(index)] = value;
}

void PostEffect::setMatrixByIndex(const platform::math::Matrix& value, int32_t index) {
    if (isPostEffectParamIndex(index)) matrixParams[size_t(index)] = value;
}

// The counterpart of setFloatParam. It returns -1 for anything it cannot read, which a caller
// cannot tell from a stored -1.
float PostEffect::getFloatParam(const std::wstring& name) const {
    const PostEffectMapping* mapping = mappingOf(name);
    if (!mapping) return -1.0f;
    const size_t n = size_t(mapping->paramIndex);
    switch (mapping->kind) {
    case PE_FLOAT: return floatParams[n];
    case PE_VECTOR_X:
    case PE_VECTOR_Y:
    case PE_VECTOR_Z:
    case PE_VECTOR_W: {
        // The component helper takes a modifiable reference, so this const method works on a copy.
        platform::math::Vector4 v = vectorParams[n];
        return postVectorComponent(v, mapping->kind - PE_VECTOR_X);
    }
    case PE_SCALE_X:
    // The combined scale is read from the x axis alone; y may differ if it was set separately.
    case PE_SCALE_XY: return scaleX;
    case PE_SCALE_Y: return scaleY;
    // A scale of 0 has no inverse: the read is refused.
    case PE_INV_SCALE_X:
    case PE_INV_SCALE_XY: return scaleX == 0.0f ? -1.0f : 1.0f / scaleX;
    case PE_INV_SCALE_Y: return scaleY == 0.0f ? -1.0f : 1.0f / scaleY;
    case PE_ENABLE: return isEnabled() ? 1.0f : 0.0f;
    default:
        if (mapping->kind >= PE_M_11 && mapping->kind <= PE_M_44) {
            const int32_t element = mapping->kind - PE_M_11;
            return matrixParams[n].m[element / 4][element % 4];
        }
        return -1.0f;
    }
}

// Answers with -1 in all four components when the name is not mapped to a whole vector.
platform::math::Vector4 PostEffect::getVectorParam(const std::wstring& name) const {
    const PostEffectMapping* mapping = mappingOf(name);
    if (!mapping || mapping->kind != PE_VECTOR) return {-1.0f, -1.0f, -1.0f, -1.0f};
    return vectorParams[size_t(mapping->paramIndex)];
}

platform::math::Matrix PostEffect::getMatrixParam(const std::wstring& name) const {
    const PostEffectMapping* mapping = mappingOf(name);
    if (!mapping || mapping->kind != PE_MATRIX) return filledPostMatrix(-1.0f);
    return matrixParams[size_t(mapping->paramIndex)];
}

platform::math::Vector4 PostEffect::getVectorByIndex(int32_t index) const {
    if (!isPostEffectParamIndex(index)) return {-1.0f, -1.0f, -1.0f, -1.0f};
    return vectorParams[size_t(index)];
}

float PostEffect::getFloatByIndex(int32_t index) const {
    return isPostEffectParamIndex(index) ? floatParams[size_t(index)] : -1.0f;
}

platform::math::Matrix PostEffect::getMatrixByIndex(int32_t index) const {
    return isPostEffectParamIndex(index) ? matrixParams[size_t(index)] : filledPostMatrix(-1.0f);
}

// Needs a completed load, the enable switch and a skip level no higher than the skip priority:
// level 2 with priority 1 is left out, level 1 is drawn.
bool PostEffect::isRenderable() const { return loaded && enabled && skipLevel <= skipPriority; }

std::vector<PostEffect::ParamListEntry> PostEffect::getParamList() const {
    std::vector<ParamListEntry> list;
    for (const auto& [alias, mapping] : mappings) list.push_back({L"", getName(), alias, mapping.kind});
    return list;
}

// Parameters the effect does not declare are passed over, so render can offer every texture to
// every effect.
void PostEffect::bindTexture(const std::string& name, std::shared_ptr<platform::gfx::Texture> texture) {
    platform::gfx::Effect* compiled = effect ? effect->getD3DXEffect() : nullptr;
    if (!compiled) return;
    const platform::gfx::ParameterHandle handle = compiled->getParameterByName(name);
    if (handle) compiled->setTexture(handle, std::move(texture));
}

// Binds textures and parameters, draws from the chain's source into its target and swaps the two.
// Each early return comes before the swap, so a skipped effect leaves the previous picture as the
// source for the next one.
void PostEffect::render(Camera* camera) {
    platform::gfx::Device* device = postEffectDevice();
    // Opened before the checks, so a skipped effect still appears in a capture, as an empty event.
    PostEffectEvent event(device, getName());
    if (!isRenderable() || !device || !chain || !chain->isCreated()) return;
    // loaded is set only after effect is bound, so the renderable test above also guards this
    // pointer.
    platform::gfx::Effect* compiled = effect->getD3DXEffect();
    if (!compiled) return;

    platform::gfx::TechniqueHandle technique =
        compiled->getTechniqueByName(deferred ? "RenderPost_Deferred" : "RenderPost");
    if (!technique && deferred) {
        // An effect written for the forward picture only still draws over
        // the deferred one: skipping it would leave its target unswapped and
        // its original unmade, and the effect gone from the frame unseen.
        technique = compiled->getTechniqueByName("RenderPost");
        if (technique && !deferredFallbackLogged) {
            deferredFallbackLogged = true;
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                       L"Post effect " + getName() +
                           L": no technique RenderPost_Deferred, RenderPost draws the deferred picture\n");
        }
    }
    if (!technique) return;
    compiled->setTechnique(technique);
    if (deferred && deferredRenderer) {
        std::array<std::shared_ptr<platform::gfx::Texture>, 4> gbuffer;
        // The array order is fixed: colour, normal, depth, misc. Without the textures the effect
        // still draws, with these bindings untouched.
        if (deferredRenderer->getGBufferTextures(gbuffer)) {
            bindTexture("g_Textur_Deferred_Color", gbuffer[0]);
            bindTexture("g_Textur_Deferred_Normal", gbuffer[1]);
            bindTexture("g_Textur_Deferred_Depth", gbuffer[2]);
            bindTexture("g_Textur_Deferred_Misc", gbuffer[3]);
        }
    }
    bindTexture("g_Textur_SRC", chain->getSourceTexture());
    bindTexture("g_Textur_ORG", chain->getOriginalTexture());

    setCameraParams(camera);

    if (!extraPasses.empty()) {
        std::map<std::wstring, ExtraTarget>& table = chain->getExtraTargets();
        for (const PostEffectExtraPass& pass : extraPasses) {
            auto found = table.find(pass.name);
            if (found == table.end()) continue;
            // The last entry found stays current after this effect, so a later one without extra
            // passes of its own receives it as g_Textur_EXTRA.
            chain->setCurrentExtra(&found->second);
            bindTexture(pass.handleName, found->second.texture);
        }
    } else if (ExtraTarget* current = chain->getCurrentExtra()) {
        bindTexture("g_Textur_EXTRA", current->texture);
    }

    compiled->setFloat(compiled->getParameterByName("g_time"), time);
    // Bound from back to front: if two entries share a handle name, the one earlier in the list is
    // bound last and wins.
    for (auto it = staticTextures.items().rbegin(); it != staticTextures.items().rend(); ++it) {
        BaseTexture* texture = (*it)->getTexture();
        bindTexture((*it)->getHandleName(), texture ? texture->getTexture() : nullptr);
    }
    for (size_t i = 0; i < size_t(kPostEffectParamCount); ++i) {
        compiled->setFloat(floatHandles[i], floatParams[i]);
        compiled->setVector(vectorHandles[i], vectorParams[i]);
        if (setMatrices) compiled->setMatrix(matrixHandles[i], matrixParams[i]);
    }
    // Comes after the numbered parameters, so a constants block that names one of them overrides
    // its value.
    applyConstants(true);
    if (camera) {
        // The third value is far divided by near: planes at 0.5 and 1000 upload 0.5, 1000 and
        // 2000.
        double nearValue = 0.0, farValue = 0.0;
        camera->getNearFar(nearValue, farValue);
        // A camera without a near distance has no ratio to give.
        const float zMinMax[3] = {float(nearValue), float(farValue),
                                  nearValue != 0.0 ? float(farValue / nearValue) : 0.0f};
        const platform::gfx::ParameterHandle handle = compiled->getParameterByName("g_ZminMaxQuo");
        if (handle) compiled->setValue(handle, zMinMax, sizeof zMinMax);
    }

    device->setRenderTarget(0, chain->getTargetSurface());
    // Scenes do not nest in Direct3D, so one is opened, and later closed, only if the caller has
    // none open.
    const bool ownScene = !device->inScene();
    if (ownScene) device->beginScene();
    // Depth is cleared for every effect; the old colour stays unless clearTarget is set, and shows
    // wherever the quad does not cover the target.
    uint32_t clearFlags = platform::gfx::CLEAR_ZBUFFER;
    if (clearTarget) clearFlags |= platform::gfx::CLEAR_TARGET;
    device->clear(0, nullptr, clearFlags, clearColor, 1.0f, 0);
    drawPasses(*device);
    if (ownScene) device->endScene();

    // Must happen before the swap, while the target is still the picture just drawn. Later effects
    // then read it as the original.
    if (makeOriginal && chain->getOriginalSurface() && chain->getTargetSurface()) {
        postEffectMarker(*device, L"MAKE_ORIGINAL");
        device->stretchRect(*chain->getTargetSurface(), nullptr, *chain->getOriginalSurface(), nullptr,
                            platform::gfx::TEXF_NONE);
    }
    chain->swapTargets();
    afterRender(camera);
}

// Draws the quad once per pass of the technique chosen in render, adjusting its size and texture
// extents first. Vertices 1 and 3 form the right edge and 2 and 3 the bottom edge, so each change
// touches a pair.
void PostEffect::drawPasses(platform::gfx::Device& device) {
    platform::gfx::Effect* compiled = effect->getD3DXEffect();
    // The size of each pass comes from the forward technique's passes, also
    // when the deferred one draws.
    const platform::gfx::TechniqueHandle forward = compiled->getTechniqueByName("RenderPost");
    uint32_t passes = 0;
    if (platform::gfx::failed(compiled->begin(passes, 0))) return;
    PostQuadVertex* quad = chain->getQuad();
    for (uint32_t p = 0; p < passes; ++p) {
        compiled->beginPass(p);
        bool changed = false;
        // The extents say how much of the source earlier passes filled; texture coordinates must
        // end there, or the unfilled rest would be stretched into the picture.
        if (quad[1].u0 != chain->srcExtentX || quad[2].v0 != chain->srcExtentY) {
            quad[1].u0 = quad[3].u0 = chain->srcExtentX;
            quad[2].v0 = quad[3].v0 = chain->srcExtentY;
            changed = true;
        }
        const platform::gfx::PassDesc* pass = forward ? compiled->getPassDesc(forward, p) : nullptr;
        // The effect's own scale and the pass annotation multiply, with 1 standing in for a
        // missing annotation: 0.5 and 0.5 give a quarter.
        const float fx = scaleX * (pass ? pass->annotations.floatOr("fScaleX", 1.0f) : 1.0f);
        const float fy = scaleY * (pass ? pass->annotations.floatOr("fScaleY", 1.0f) : 1.0f);
        if (fx != 1.0f) {
            // Positions sit half a pixel before the edge, so the half is added before scaling and
            // removed afterwards: 1279.5 with a factor of 0.25 becomes 1280 * 0.25 - 0.5 = 319.5.
            // The new edge is the base for the next pass.
            quad[1].x = quad[3].x = (quad[1].x + 0.5f) * fx - 0.5f;
            changed = true;
        }
        if (fy != 1.0f) {
            quad[2].y = quad[3].y = (quad[2].y + 0.5f) * fy - 0.5f;
            changed = true;
        }
        if (changed) {
            postEffectMarker(device, L"CHANGE_TARGET_SIZE");
            chain->uploadQuad();
        }
        // Updated after the upload, because this pass still samples the old extent; only what
        // follows reads the resized area. A factor of 0.25 followed by 4 brings the extent back to
        // 1.
        chain->srcExtentX *= fx;
        chain->srcExtentY *= fy;
        device.setStreamSource(0, chain->getQuadBuffer(), 0, sizeof(PostQuadVertex));
        // The vertices are already in screen space, which is why the scaling above works in pixels
        // and no transform is needed.
        device.setFvf(platform::gfx::FVF_XYZRHW | platform::gfx::fvfTex(2));
        device.drawPrimitive(platform::gfx::PT_TRIANGLESTRIP, 0, 2);
        compiled->endPass();
    }
    compiled->end();
}

}  // namespace Orvo
