/*
 * Builds the render pipeline from an XML description, keeps its passes, post effects and renderers
 * alive, and answers the RP_ console commands. Loading first makes what can be named, then
 * resolves the lists of names against it, and ends with the qualities and the depth-stencil
 * surface. Mode changes travel by signal: the HDR and deferred renderers report to the manager,
 * which hands the new state to the other parts. A global parameter name fans out to every effect
 * parameter mapped to it. The scene graph may be set before or after passes are added, since both
 * paths hand it on.
 */
#include "engine/render/render_manager.h"

#include <algorithm>
#include <cwchar>
#include <sstream>

#include "engine/core/logger.h"
#include "engine/core/typed_console_command.h"
#include "engine/render/deferred_light.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/forward_renderer.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/post_effect.h"
#include "engine/render/post_effect_kinds.h"
#include "engine/render/post_effect_params.h"
#include "engine/render/render_pass.h"
#include "engine/render/zbuffer_pass.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/pixel_format.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

namespace Orvo {

namespace {

// The commands in the order they are registered: help text (its first word
// is the name) and the least number of arguments.
struct RenderCommandRow {
    const wchar_t* help;
    int32_t minArgs;
};
// The argument counts follow the positions that commandReply and deferredCommandReply read: a spot
// light needs name, colour, three position and three direction values, radius, theta and i, so 11.
const RenderCommandRow kRenderCommands[] = {
    {L"RP_POST_addActiveEffect Name; fügt Posteffekt hinzu", 1},
    {L"RP_POST_removeActiveEffect Name; entfernt Posteffekt", 1},
    {L"RP_POST_setParamFloat Name Wert; setzt einen Posteffect Parameter Float", 2},
    {L"RP_POST_setParamVector Name Wert; setzt einen Posteffect Parameter Vector", 5},
    {L"RP_POST_getParamFloat Name; gibt einen Posteffect Parameter Float", 1},
    {L"RP_POST_getParamVector Name; gibt einen Posteffect Parameter Vector", 1},
    {L"RP_POST_getAllParamListe; gibt Liste mit allen Posteffect Parametern", 0},
    {L"RP_setShadowQuality OFF/LOW/MED/HIGH; setzt die Schattenqualität", 1},
    {L"RP_setWaterQuality OFF/LOW/MED/HIGH; setzt die Wasserqualität", 1},
    {L"RP_skipPosteffects 0 - 10; setzt die Posteffektqualität (kleiner ist besser)", 1},
    {L"RP_printActiveRefCnts; zeigt wie oft auf einen Renderpass verwiesen wird", 0},
    {L"RP_HDR 0-7; HDR aktivieren", 1},
    {L"RP_HDR_MiddleGray 0 - 1; Referenzwert für Tonemapping", 1},
    {L"RP_HDR_Tonemapping 0 - 2; Tonemappingoperator 0 = aus", 1},
    {L"RP_HDR_Blueshift 0 / 1; Blueshift an / aus", 1},
    {L"RP_HDR_BloomStarScale bloom star; Bloom- und StarScale setzen", 2},
    {L"RP_HDR_GlareType type; Glaretype setzen", 1},
    {L"RP_HDR_MinMaxLuminace min max; setze die maximal adaptierte Lichtstärke", 2},
    {L"RP_HDR_BrightPassParams threshold offset; setze die Parameter für den Brightpass", 2},
    {L"RP_HDR_SaveAll; speichert alle HDR TexturBuffer", 0},
    {L"RP_DEF 0/1; aktiviert Deferred Rendering", 1},
    {L"RP_DEF_SaveAll; speichert alle Deferred TexturBuffer", 0},
    {L"RP_DEF_addPointLight Name color_hex x y z radius i; fügt ein Punktlicht hinzu", 7},
    {L"RP_DEF_addDirectionalLight Name color_hex dx dy dz i; fügt ein Richtungslicht hinzu", 6},
    {L"RP_DEF_addSpotLight Name color_hex x y z dx dy dz radius theta i; fügt ein Spotlicht hinzu", 11},
    {L"RP_DEF_removeLight Name; löscht ein vorhandenes Licht", 1},
    {L"RP_DEF_BlurLights 0/1; zeichnet die Lightmap weich an/aus", 1},
};

const wchar_t* const kReplySet = L"gesetzt";
// Also the reply when the name is mapped but one of its targets did not take the value, since the
// setters return false in both cases.
const wchar_t* const kReplyParamMissing = L"Param wurde nicht gefunden";
const wchar_t* const kReplyEffectMissing = L"Posteffekt nicht gefunden";
// The index of a word is its RenderQuality, so the order must stay: "med" at index 2 is quality 2.
const wchar_t* const kQualityWords[] = {L"off", L"low", L"med", L"high"};

// Cuts the help text at its first blank or semicolon: "RP_HDR 0-7; ..." gives RP_HDR, and
// "RP_printActiveRefCnts; ..." works although no argument follows the name.
std::wstring rmCommandName(const wchar_t* help) {
    const std::wstring text(help);
    return text.substr(0, text.find_first_of(L" ;"));
}

// Blank-separated floats of an INITIAL_VECTOR or INITIAL_MATRIX value.
std::vector<float> rmNumbers(const std::wstring& text) {
    // A word that is no number still takes its place as 0, so "1 x 3" gives 1, 0, 3 and the count
    // of words decides whether a vector or matrix is complete.
    std::vector<float> numbers;
    std::wistringstream in(text);
    std::wstring word;
    while (in >> word) numbers.push_back(std::wcstof(word.c_str(), nullptr));
    return numbers;
}

// Reads n[0] to n[15] without a check; the caller must have seen at least 16 numbers, as
// applyInitialValues does.
platform::math::Matrix rmMatrix(const std::vector<float>& n) {
    return platform::math::Matrix(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11], n[12],
                                  n[13], n[14], n[15]);
}

// A float as the console writes values.
std::wstring rmFloatText(float value) {
    // A fresh stream writes six significant digits at most, so 0.1f comes out as 0.1 and not as
    // its exact binary value.
    std::wostringstream out;
    out << value;
    return out.str();
}

// The free values of the first child of that name.
std::vector<std::wstring> rmNameList(const XMLNode& description, const std::wstring& key) {
    std::vector<std::wstring> names;
    const XMLNode* list = description.getChild(key);
    // A missing list is the same as an empty one, so the loops in load need no check of their own.
    if (!list) return names;
    for (uint32_t i = 0; i < list->getValueCount(); ++i) names.push_back(list->getValue(i)->copyValue());
    return names;
}

// Lowers A to Z only and leaves every other character alone, which is enough for comparing with
// the quality words.
std::wstring rmLower(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return text;
}

void rmUnknownType(const wchar_t* what, const std::wstring& type, const XMLNode& node) {
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
               std::wstring(L"RenderManager: unknown ") + what + L" TYPE \"" + type + L"\" in " +
                   node.describeSource() + L", made as the plain kind\n");
}

// Decides only whether load writes a warning; the node goes to createPostEffect whatever the
// answer. An empty TYPE counts as known and stays out of the log.
bool rmKnownPostEffectType(const std::wstring& type) {
    for (const wchar_t* known : {L"", L"DOF_COMBINE", L"COMBINATION", L"MASK", L"MOTION_BLUR", L"WEATHER", L"GODRAYS"})
        if (type == known) return true;
    return false;
}

// The table is built at the first call and then shared by all managers of the process, so a kind
// can be registered before any manager exists.
std::map<std::wstring, RenderPassMaker>& rmPassKinds() {
    // The engine's kinds; tests may add or replace their own.
    static std::map<std::wstring, RenderPassMaker> kinds = engineRenderPassKinds();
    return kinds;
}

// Null without an interface and also while its device is not created yet; createDepthStencil then
// leaves the manager without a surface.
platform::gfx::Device* rmDevice() {
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d && d3d->isDeviceCreated() ? d3d->getDevice() : nullptr;
}

}  // namespace

// The caller takes over the reference of the new pass, which is why load adopts the result. A node
// without TYPE is looked up under the empty name and, if nothing is registered there, becomes a
// plain pass without a warning.
RenderPass* createRenderPass(XMLNode& node, RenderManager* manager) {
    const XMLAttribute* typeAttribute = node.findAttribute(L"TYPE");
    const std::wstring type = typeAttribute ? typeAttribute->copyValue() : std::wstring();
    const auto kind = rmPassKinds().find(type);
    if (kind != rmPassKinds().end()) return kind->second(node, manager);
    // Any other TYPE makes the plain pass; a typo is worth a line in the log.
    if (!type.empty()) rmUnknownType(L"pass", type, node);
    return new RenderPass(node, manager);
}

// A null maker removes the kind, after which nodes of that TYPE become plain passes with a line in
// the log. Passes that already exist are not touched.
void registerRenderPassKind(const std::wstring& type, RenderPassMaker maker) {
    if (maker)
        rmPassKinds()[type] = maker;
    else
        rmPassKinds().erase(type);
}

// The comparison is exact and every unlisted word means low: "LOW" gives 1, but so does "high" in
// small letters.
RenderQuality renderQualityFromFileWord(const std::wstring& word) {
    if (word == L"HIGH") return 3;
    if (word == L"MEDIUM") return 2;
    if (word == L"NONE") return 0;
    return 1;
}

// Unlike the file's words, these ignore case and fall back to off: "HIGH" and "high" give 3, while
// an unknown word gives 0. Only whole words match, so the file's "MEDIUM" gives 0 here.
RenderQuality renderQualityFromConsoleWord(const std::wstring& word) {
    const std::wstring lower = rmLower(word);
    for (RenderQuality q = 0; q < 4; ++q)
        if (lower == kQualityWords[q]) return q;
    return 0;
}

// The renderers are made first, because the signal connections below need them to exist. A width
// or height of -1 makes that side follow the back buffer.
RenderManager::RenderManager(const int32_t& width, const int32_t& height) : width_(width), height_(height) {
    forward_ = std::make_unique<ForwardRenderer>(this);
    deferred_ = std::make_unique<DeferredRenderer>(this);
    hdr_ = std::make_unique<HDRRenderer>(this);
    postChain_ = std::make_unique<PostEffectRenderer>(this);
    // The forward renderer finds passes through this callback, so it sees the manager's list as it
    // is at the time of the call, including passes loaded later.
    forward_->setPassLookup([this](const std::wstring& name) { return findPass(name); });
    postChainFollower_ = std::make_unique<PostEffectSizeFollower>(*postChain_);

    for (const RenderCommandRow& row : kRenderCommands) addCommand(rmCommandName(row.help), row.minArgs, row.help);

    hdr_->onHdrModeChanged.connect(this, &RenderManager::onHdrModeChanged);
    deferred_->enabledChanged.connect(this, &RenderManager::onDeferredChanged);
    renderTargetSizeChanged.connect(hdr_.get(), &HDRRenderer::onRenderTargetResized);
    renderTargetSizeChanged.connect(forward_.get(), &ForwardRenderer::onRenderTargetResized);
    renderTargetSizeChanged.connect(deferred_.get(), &DeferredRenderer::onRenderTargetSizeChanged);
    // Without an interface at this moment the manager gets no device signals; nothing in this
    // class connects them later.
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onResolutionChanged.connect(this, &RenderManager::onResolutionChanged);
        d3d->onDeviceLost.connect(this, &RenderManager::onDeviceLost);
        d3d->onDeviceReset.connect(this, &RenderManager::createDepthStencil);
    }
    // The depth probe is one for the process: a manager installs its own only if none is set, so
    // the first one keeps it while others exist. The destructor takes back only its own.
    if (!getDepthProbe()) setDepthProbe(&focusProbe_);
}

// Users go before what they use. The pass lists, the overlays, the chain and the parameter targets
// all refer to passes or effects, so they are emptied before passes_ and postEffects_ release
// them. The renderers then go in the reverse of the order in which the constructor made them.
RenderManager::~RenderManager() {
    if (getDepthProbe() == &focusProbe_) setDepthProbe(nullptr);
    forward_->clearPasses(ForwardRenderer::FORWARD_LIST);
    forward_->clearPasses(ForwardRenderer::DEFERRED_LIST);
    overlayPasses_.clear();
    std::vector<PostEffect*>& chain = postChain_->getEffects();
    // The chain's vector holds plain pointers, so each effect is detached while postEffects_ still
    // keeps it alive.
    for (PostEffect* effect : chain) effect->detachFromChain();
    chain.clear();
    paramTargets_.clear();
    postEffects_.clear();
    zbufferPass_.reset();
    // Later passes may hold earlier ones (a cube map its sub-passes): the
    // last added goes first.
    while (!passes_.empty()) passes_.erase(passes_.back());
    depthStencil_.reset();
    postChainFollower_.reset();
    postChain_.reset();
    hdr_.reset();
    deferred_.reset();
    forward_.reset();
}

// The order of the steps matters: the lists name passes and effects that must already exist,
// string mappings look up effects, and the qualities reach only the passes present when they are
// set.
void RenderManager::load(const XMLNode& description) {
    // 1. Passes; a later one replaces every earlier one of its name.
    for (uint32_t i = 0, n = description.countChildren(L"RENDERPASS"); i < n; ++i) {
        // The makers take a node they may change, and the description is const, so each pass is
        // built from a copy.
        XMLNode node(*description.getChild(L"RENDERPASS", int32_t(i)));
        Ref<RenderPass> pass = Ref<RenderPass>::adopt(createRenderPass(node, this));
        // The old passes are collected first, because erasing from passes_ while looping over it
        // would upset the loop.
        std::vector<RenderPass*> replaced;
        for (RenderPass* old : passes_)
            if (old->getName() == pass->getName()) replaced.push_back(old);
        for (RenderPass* old : replaced) {
            // The file's shared list puts a pass into both modes' lists: it
            // leaves both, and only the list in use gives its use back.
            forward_->removePass(old, ForwardRenderer::FORWARD_LIST);
            forward_->removePass(old, ForwardRenderer::DEFERRED_LIST);
            // An overlay would be left pointing at the released pass.
            overlayPasses_.remove(old);
            passes_.erase(old);
        }
        passes_.push_back(pass);
        // Passes loaded after the graph was set get it here; for those loaded earlier
        // setSceneGraph does it.
        if (sceneGraph_) pass->setSceneGraph(sceneGraph_);
    }
    // 2. Post effects (their effects from the shipped bundle when a device
    // can compile them).
    const uint32_t effectCount = description.countChildren(L"POSTEFFECT");
    if (effectCount > 0) loadPostEffects();
    for (uint32_t i = 0; i < effectCount; ++i) {
        XMLNode node(*description.getChild(L"POSTEFFECT", int32_t(i)));
        const XMLAttribute* type = node.findAttribute(L"TYPE");
        if (type && !rmKnownPostEffectType(type->copyValue())) rmUnknownType(L"post effect", type->copyValue(), node);
        // A null result is left out, so an effect that could not be made is simply not found by
        // name later.
        if (PostEffect* effect = createPostEffect(node, postChain_.get(), deferred_.get()))
            postEffects_.push_back(Ref<PostEffect>::adopt(effect));
    }
    // 3. The renderers' own sections.
    if (const XMLNode* node = description.getChild(L"DEFERRED_RENDERING")) {
        loadDeferredEffects();
        deferred_->readConfig(*node);
    }
    if (const XMLNode* node = description.getChild(L"HDR_RENDERING")) {
        loadHdrEffects();
        hdr_->readConfig(*node);
    }
    if (const XMLNode* node = description.getChild(L"FORWARD_RENDERING")) forward_->readConfig(*node);
    if (const XMLNode* node = description.getChild(L"POSTEFFECT_RENDERING")) postChain_->readConfig(*node);
    // 4. The manager's own keys.
    if (const XMLAttribute* a = description.findAttribute(L"STRETCH_TO_ORG")) stretchToOriginal_ = a->getInt() != 0;
    // This key and the format are only stored here. The last step acts on both together, so the
    // surface is made with the final values.
    if (const XMLAttribute* a = description.findAttribute(L"CREATE_DEPTH_STENCIL"))
        createDepthStencil_ = a->getInt() != 0;
    if (const XMLAttribute* a = description.findAttribute(L"DEPTH_STENCIL_FORMAT"))
        depthStencilFormat_ = d3dFormatFromName(a->copyValue());
    // 5. Passes in use by the forward renderer, 6. overlays.
    for (const std::wstring& name : rmNameList(description, L"ACTIVE_RENDERPASSES")) {
        // A name that matches no pass is skipped here; a match enters both modes' lists, so it is
        // drawn whichever mode is on.
        if (RenderPass* pass = findPass(name)) {
            forward_->addPass(pass, ForwardRenderer::FORWARD_LIST);
            forward_->addPass(pass, ForwardRenderer::DEFERRED_LIST);
        }
    }
    for (const std::wstring& name : rmNameList(description, L"ACTIVE_RENDERPASSES_DEFERRED"))
        forward_->addPass(findPass(name), ForwardRenderer::DEFERRED_LIST);
    for (const std::wstring& name : rmNameList(description, L"ACTIVE_RENDERPASSES_FORWARD"))
        forward_->addPass(findPass(name), ForwardRenderer::FORWARD_LIST);
    for (const std::wstring& name : rmNameList(description, L"ACTIVE_OVERLAYPASSES")) addOverlayPass(findPass(name));
    // 7. The chain.
    for (const std::wstring& name : rmNameList(description, L"ACTIVE_POSTEFFECTS"))
        activatePostEffect(findPostEffect(name));
    // Runs after the active list, so an effect named in both ends up outside the chain.
    for (const std::wstring& name : rmNameList(description, L"INACTIVE_POSTEFFECTS"))
        deactivatePostEffect(findPostEffect(name));
    // 8. Global parameter names.
    if (const XMLNode* node = description.getChild(L"POSTEFFECTS_STRING_MAPPINGS")) readStringMappings(*node);
    // 9. Qualities, 10. skip level.
    if (const XMLAttribute* a = description.findAttribute(L"WATER_QUALITY"))
        setWaterQuality(renderQualityFromFileWord(a->copyValue()));
    // A missing key leaves the quality as it was, whereas a key with an unknown word sets it to
    // low.
    if (const XMLAttribute* a = description.findAttribute(L"SHADOW_QUALITY"))
        setShadowQuality(renderQualityFromFileWord(a->copyValue()));
    if (const XMLAttribute* a = description.findAttribute(L"SKIP_POSTEFFECTS"))
        setSkipPostEffects(uint32_t(a->getInt()));
    // 11. The depth-stencil surface.
    setDepthStencilParams(createDepthStencil_, depthStencilFormat_);
}

// Each STRING_MAPPING ties a global name to one parameter of one effect. Several entries may share
// a global name: two entries with the same STRING and different effects make one setParamFloat
// call reach both.
void RenderManager::readStringMappings(const XMLNode& node) {
    for (uint32_t i = 0, n = node.countChildren(L"STRING_MAPPING"); i < n; ++i) {
        const XMLNode& child = *node.getChild(L"STRING_MAPPING", int32_t(i));
        const XMLAttribute* effectName = child.findAttribute(L"POSTEFFECT_NAME");
        const XMLAttribute* global = child.findAttribute(L"STRING");
        const XMLAttribute* param = child.findAttribute(L"PARAM_TO_CHANGE");
        // An entry lacking any of the three attributes is dropped whole, initial values included.
        if (!effectName || !global || !param) continue;
        const std::wstring globalName = global->copyValue();
        if (PostEffect* effect = findPostEffect(effectName->copyValue())) {
            const std::wstring mapping = param->copyValue();
            std::vector<ParamTarget>& targets = paramTargets_[globalName];
            // The same effect and parameter is listed once per global name, so loading a mapping
            // again does not set the target twice for each value.
            const bool listed = std::any_of(targets.begin(), targets.end(), [&](const ParamTarget& target) {
                return target.effect == effect && target.mapping == mapping;
            });
            if (!listed) targets.push_back({effect, mapping});
        }
        // The values go to all targets listed under the name so far, even when this entry's own
        // effect was not found. A target added by a later entry does not get them, unless that
        // entry or an INITIALIZE sets them again.
        applyInitialValues(child, globalName);
    }
    // These run after all mappings, so they reach every target of the name and win over the
    // initial values given in the mappings.
    for (uint32_t i = 0, n = node.countChildren(L"INITIALIZE"); i < n; ++i) {
        const XMLNode& child = *node.getChild(L"INITIALIZE", int32_t(i));
        if (const XMLAttribute* global = child.findAttribute(L"STRING")) applyInitialValues(child, global->copyValue());
    }
}

// The three keys are independent and may appear together. A vector with fewer than 4 numbers or a
// matrix with fewer than 16 is ignored, and numbers beyond those are not read.
void RenderManager::applyInitialValues(const XMLNode& node, const std::wstring& globalName) {
    if (const XMLAttribute* a = node.findAttribute(L"INITIAL_VALUE")) setParamFloat(globalName, a->getFloat());
    if (const XMLAttribute* a = node.findAttribute(L"INITIAL_VECTOR")) {
        const std::vector<float> n = rmNumbers(a->copyValue());
        if (n.size() >= 4) setParamVector(globalName, platform::math::Vector4{n[0], n[1], n[2], n[3]});
    }
    if (const XMLAttribute* a = node.findAttribute(L"INITIAL_MATRIX")) {
        const std::vector<float> n = rmNumbers(a->copyValue());
        if (n.size() >= 16) setParamMatrix(globalName, rmMatrix(n));
    }
}

// Passes and renderers made before the graph was known are brought up to date here. A null graph
// is handed on like any other, but passes added while it is null are not given one.
void RenderManager::setSceneGraph(SceneGraph* sceneGraph) {
    sceneGraph_ = sceneGraph;
    for (RenderPass* pass : passes_) pass->setSceneGraph(sceneGraph);
    // The depth pass is kept outside passes_, so the loop above does not reach it.
    if (zbufferPass_) zbufferPass_->setSceneGraph(sceneGraph);
    for (PostEffect* effect : postChain_->getEffects()) effect->loadEffect();
    forward_->setSceneGraph(sceneGraph);
    deferred_->setSceneGraph(sceneGraph);
    // Called by hand, not through the signal, so that the renderers hold the current HDR mode
    // although it has not changed.
    onHdrModeChanged(hdr_->getHdrMode());
}

// Takes a reference of its own. Unlike load it does not replace a pass of the same name: both stay
// in the list, and findPass returns the earlier one.
void RenderManager::addRenderPass(RenderPass* pass) {
    if (!pass) return;
    passes_.push_back(Ref<RenderPass>(pass));
    if (sceneGraph_) pass->setSceneGraph(sceneGraph_);
}

RenderPass* RenderManager::findPass(const std::wstring& name) const {
    for (RenderPass* pass : passes_)
        if (pass->getName() == name) return pass;
    return nullptr;
}

// Asks each loaded effect in turn, and the effect's own search decides what matches, so the result
// need not be an entry of postEffects_ itself.
PostEffect* RenderManager::findPostEffect(const std::wstring& name) const {
    for (PostEffect* effect : postEffects_)
        if (PostEffect* found = effect->findEffect(name)) return found;
    return nullptr;
}

const std::vector<PostEffect*>& RenderManager::getActivePostEffects() const { return postChain_->getEffects(); }

// Made at the first request, with the graph known by then. It never enters passes_, so findPass,
// the quality setters and the replacing of passes in load do not see it.
RenderPassZBuffer* RenderManager::getZBufferPass() {
    if (!zbufferPass_) {
        auto* made = new RenderPassZBuffer(this);
        made->setSceneGraph(sceneGraph_);
        zbufferPass_.adopt(made);
    }
    return zbufferPass_.get();
}

bool RenderManager::FocusProbe::worldPointAt(platform::math::Vector3& out, Camera& camera, float u, float v,
                                             int32_t renderMode) {
    // The first query therefore creates the depth pass, if nothing else has asked for it yet.
    return owner.getZBufferPass()->getWorldPoint(out, &camera, u, v, renderMode);
}

void RenderManager::addOverlayPass(RenderPass* pass) { overlayPasses_.add(pass); }

bool RenderManager::isDeferredOn() const { return deferred_->isEnabled(); }

void RenderManager::sortChain() { sortPostEffects(*postChain_); }

void RenderManager::activatePostEffect(PostEffect* effect) {
    std::vector<PostEffect*>& chain = postChain_->getEffects();
    // An effect may stand in the chain only once; null and repeated requests change nothing.
    if (!effect || std::find(chain.begin(), chain.end(), effect) != chain.end()) return;
    effect->loadEffect();
    // Attaching reports whether the chain needs its extra targets made, which is done before the
    // effect joins the list.
    if (effect->attachToChain()) postChain_->createExtraTargets();
    chain.push_back(effect);
    effect->setDeferred(isDeferredOn());
    sortChain();
    // Passes the current skip level to the newcomer. As the level itself stays the same,
    // skipPostEffectsChanged is not emitted.
    setSkipPostEffects(skipLevel_);
}

// Takes the effect out of the chain but keeps it loaded in postEffects_, so it can be activated
// again by name.
void RenderManager::deactivatePostEffect(PostEffect* effect) {
    if (!effect) return;
    effect->detachFromChain();
    std::vector<PostEffect*>& chain = postChain_->getEffects();
    // Walks from the back, so erasing an entry does not move those still to be visited: with three
    // entries the indices are 2, 1, 0.
    for (size_t i = chain.size(); i-- > 0;)
        if (chain[i] == effect) chain.erase(chain.begin() + std::ptrdiff_t(i));
    sortChain();
    effect->setDeferred(isDeferredOn());
}

// The level is handed to the chain even when it is unchanged, which activatePostEffect relies on;
// the signal is emitted only for a real change. The member is set before the signal, so a listener
// that asks the manager reads the new level.
void RenderManager::setSkipPostEffects(const uint32_t& level) {
    const uint32_t previous = skipLevel_;
    skipLevel_ = level;
    for (PostEffect* effect : postChain_->getEffects()) effect->setSkipLevel(level);
    if (level != previous) skipPostEffectsChanged.emit(level);
}

void RenderManager::setShadowQuality(const RenderQuality& quality) {
    for (RenderPass* pass : passes_) pass->setShadowQuality(quality);
    // Set on the class and not on a single light, as the lights are not in passes_ and the loop
    // above misses them.
    DeferredLight::setShadowQuality(quality);
    const RenderQuality previous = shadowQuality_;
    shadowQuality_ = quality;
    if (quality != previous) shadowQualityChanged.emit(quality);
}

// Mirror and water passes take this as their own quality, so it overrides the QUALITY each was
// loaded with and may make them rebuild their targets. Passes added later do not receive it.
void RenderManager::setWaterQuality(const RenderQuality& quality) {
    for (RenderPass* pass : passes_) pass->setWaterQuality(quality);
    const RenderQuality previous = waterQuality_;
    waterQuality_ = quality;
    if (quality != previous) waterQualityChanged.emit(quality);
}

// The other renderers are not called here; they learn the mode from onHdrModeChanged, which the
// constructor connects to the HDR renderer's signal.
void RenderManager::setHdrMode(const uint32_t& mode) {
    HDRRenderer::setProcessHdrMode(mode);
    hdr_->setHdrMode(mode);
}

void RenderManager::onHdrModeChanged(const uint32_t& mode) {
    deferred_->setHdrFlags(mode);
    postChain_->setHdrFlags(mode);
    forward_->setHdrMode(mode);
}

// Walks both lists, because the chain can hold an effect that findPostEffect reached through
// another and that has no entry in postEffects_. An effect in both is told twice with the same
// value.
void RenderManager::onDeferredChanged(const bool& on) {
    postChain_->setDeferredMode(on);
    forward_->setDeferred(on);
    for (PostEffect* effect : postEffects_) effect->setDeferred(on);
    for (PostEffect* effect : postChain_->getEffects()) effect->setDeferred(on);
}

bool RenderManager::setParamFloat(const std::wstring& name, float value) {
    const auto found = paramTargets_.find(name);
    if (found == paramTargets_.end()) return false;
    bool all = true;
    // The setter stands before "&& all" so that it runs for every target. With three targets of
    // which the second refuses, the third still gets the value and the result is false.
    for (const ParamTarget& target : found->second) all = target.effect->setFloatParam(target.mapping, value) && all;
    return all;
}

bool RenderManager::setParamVector(const std::wstring& name, const platform::math::Vector4& value) {
    const auto found = paramTargets_.find(name);
    if (found == paramTargets_.end()) return false;
    bool all = true;
    // As in setParamFloat, the call comes first so that a refusal does not stop the remaining
    // targets.
    for (const ParamTarget& target : found->second) all = target.effect->setVectorParam(target.mapping, value) && all;
    return all;
}

bool RenderManager::setParamMatrix(const std::wstring& name, const platform::math::Matrix& value) {
    const auto found = paramTargets_.find(name);
    if (found == paramTargets_.end()) return false;
    bool all = true;
    // The order of the operands matters here too: swapped, the first refusal would leave later
    // targets with their old matrix.
    for (const ParamTarget& target : found->second) all = target.effect->setMatrixParam(target.mapping, value) && all;
    return all;
}

// Leaves the value untouched when the name is not mapped, so callers should initialise it. With
// several targets each overwrites the last, and the one listed last is returned.
bool RenderManager::getParamFloat(const std::wstring& name, float& value) const {
    const auto found = paramTargets_.find(name);
    if (found == paramTargets_.end()) return false;
    for (const ParamTarget& target : found->second) value = target.effect->getFloatParam(target.mapping);
    return true;
}

// Follows the rule of getParamFloat: of several targets the last one listed supplies the vector.
bool RenderManager::getParamVector(const std::wstring& name, platform::math::Vector4& value) const {
    const auto found = paramTargets_.find(name);
    if (found == paramTargets_.end()) return false;
    for (const ParamTarget& target : found->second) value = target.effect->getVectorParam(target.mapping);
    return true;
}

// Matches every mapping against the parameters its effect lists, to learn the kind. A mapping
// whose effect lists no parameter of that name yields no record, so it appears neither in the
// console's list nor in its completion.
std::vector<RenderManager::ParamMappingRecord> RenderManager::getParamMappings() const {
    std::vector<ParamMappingRecord> records;
    for (const auto& [globalName, targets] : paramTargets_) {
        for (const ParamTarget& target : targets) {
            for (const PostEffect::ParamListEntry& entry : target.effect->getParamList())
                if (entry.name == target.mapping)
                    records.push_back({globalName, target.effect->getName(), entry.name, entry.kind});
        }
    }
    return records;
}

void RenderManager::setDepthStencilParams(const bool& create, const uint32_t& format) {
    createDepthStencil_ = create;
    depthStencilFormat_ = format;
    depthStencil_.reset();
    createDepthStencil();
}

// Also the slot for the device's reset signal. The old surface is released first, so each early
// return leaves the manager with none: when it is not wanted, without a device, or when the device
// refuses.
void RenderManager::createDepthStencil() {
    depthStencil_.reset();
    if (!createDepthStencil_) return;
    platform::gfx::Device* device = rmDevice();
    if (!device) return;
    uint32_t width = 0, height = 0;
    getRenderTargetSize(width, height);
    std::shared_ptr<platform::gfx::Surface> surface;
    // A zero side counts as a failure without asking the device, and both cases write the same
    // warning with size and format.
    if (width == 0 || height == 0 ||
        platform::gfx::failed(
            device->createDepthStencilSurface(width, height, platform::gfx::Format(depthStencilFormat_), surface))) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"RenderManager: no depth-stencil surface of " + std::to_wstring(width) + L" x " +
                       std::to_wstring(height) + L" in format " + d3dFormatToName(depthStencilFormat_) + L"\n");
        return;
    }
    depthStencil_ = surface;
}

void RenderManager::getRenderTargetSize(uint32_t& width, uint32_t& height) const {
    renderTargetSizeFor(width_, height_, width, height);
}

// Direct3D 9 refuses to reset a device while surfaces of this sort are held, so it is let go here
// and made again by createDepthStencil on the reset signal.
void RenderManager::onDeviceLost() { depthStencil_.reset(); }

void RenderManager::onResolutionChanged(const uint32_t&, const uint32_t&) {
    // One open side is enough: a target of 1024 x -1 still changes its height with the back
    // buffer. With both sides fixed a new resolution changes nothing here.
    if (width_ == -1 || height_ == -1) {
        // The size follows the back buffer: so does the depth-stencil surface.
        if (depthStencil_) createDepthStencil();
        // Sent after the depth-stencil surface was remade, so listeners that resize now find it in
        // the new size.
        renderTargetSizeChanged.emit();
    }
}

void RenderManager::handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) {
    line.setResult(commandReply(command.getName(), line));
}

// Compares names in the exact spelling of kRenderCommands. The light and deferred commands are not
// listed here and fall through to deferredCommandReply at the end.
std::wstring RenderManager::commandReply(const std::wstring& name, TypedConsoleCommand& line) {
    if (name == L"RP_POST_addActiveEffect") {
        PostEffect* effect = findPostEffect(line.getArg(0));
        if (!effect) return kReplyEffectMissing;
        activatePostEffect(effect);
        return kReplySet;
    }
    if (name == L"RP_POST_removeActiveEffect") {
        PostEffect* effect = findPostEffect(line.getArg(0));
        if (!effect) return kReplyEffectMissing;
        deactivatePostEffect(effect);
        return L"entfernt";
    }
    if (name == L"RP_POST_setParamFloat")
        return setParamFloat(line.getArg(0), line.getArgFloat(1)) ? kReplySet : kReplyParamMissing;
    if (name == L"RP_POST_setParamVector") {
        const platform::math::Vector4 value{line.getArgFloat(1), line.getArgFloat(2), line.getArgFloat(3),
                                            line.getArgFloat(4)};
        return setParamVector(line.getArg(0), value) ? kReplySet : kReplyParamMissing;
    }
    if (name == L"RP_POST_getParamFloat") {
        float value = 0.0f;
        if (!getParamFloat(line.getArg(0), value)) return kReplyParamMissing;
        return L"Wert: " + rmFloatText(value);
    }
    if (name == L"RP_POST_getParamVector") {
        platform::math::Vector4 value{};
        if (!getParamVector(line.getArg(0), value)) return kReplyParamMissing;
        return L"Wert: " + rmFloatText(value.x) + L" " + rmFloatText(value.y) + L" " + rmFloatText(value.z) + L" " +
               rmFloatText(value.w) + L" ";
    }
    if (name == L"RP_POST_getAllParamListe") {
        std::wstring text;
        bool first = true;
        // Writes one line per mapping, such as "Name Typ: FLOAT", with no line break after the
        // last. Vector and matrix are tested first, because the final test takes every kind up to
        // PE_ENABLE as a float.
        for (const ParamMappingRecord& record : getParamMappings()) {
            if (!first) text += L"\n";
            first = false;
            text += record.globalName + L" Typ: ";
            if (record.kind == PE_VECTOR)
                text += L"VECTOR";
            else if (record.kind == PE_MATRIX)
                text += L"MATRIX";
            else if (record.kind <= PE_ENABLE)
                text += L"FLOAT";
        }
        return text;
    }
    if (name == L"RP_setShadowQuality") {
        setShadowQuality(renderQualityFromConsoleWord(line.getArg(0)));
        return kReplySet;
    }
    if (name == L"RP_setWaterQuality") {
        setWaterQuality(renderQualityFromConsoleWord(line.getArg(0)));
        return kReplySet;
    }
    if (name == L"RP_skipPosteffects") {
        setSkipPostEffects(uint32_t(line.getArgInt(0)));
        return kReplySet;
    }
    if (name == L"RP_printActiveRefCnts") {
        std::wstring text;
        // The count shows how many users keep the pass active, one line for each pass in passes_;
        // the depth pass is not among them.
        for (RenderPass* pass : passes_) text += pass->getName() + L" " + std::to_wstring(pass->getUseCount()) + L"\n";
        return text;
    }
    if (name == L"RP_HDR") {
        setHdrMode(uint32_t(line.getArgInt(0)));
        return kReplySet;
    }
    if (name == L"RP_HDR_MiddleGray") {
        hdr_->setMiddleGray(line.getArgFloat(0));
        return kReplySet;
    }
    if (name == L"RP_HDR_Tonemapping") {
        hdr_->setToneMapping(line.getArgInt(0));
        return kReplySet;
    }
    if (name == L"RP_HDR_Blueshift") {
        hdr_->setBlueShift(line.getArgBool(0));
        return kReplySet;
    }
    if (name == L"RP_HDR_BloomStarScale") {
        hdr_->setBloomStarScale(line.getArgFloat(0), line.getArgFloat(1));
        return kReplySet;
    }
    if (name == L"RP_HDR_GlareType") {
        hdr_->setGlareType(line.getArgInt(0));
        return kReplySet;
    }
    if (name == L"RP_HDR_MinMaxLuminace") {
        hdr_->setMinMaxLuminance(line.getArgFloat(0), line.getArgFloat(1));
        return kReplySet;
    }
    if (name == L"RP_HDR_BrightPassParams") {
        hdr_->setBrightPass(line.getArgFloat(0), line.getArgFloat(1));
        return kReplySet;
    }
    // The argument is optional, as the command's least count is 0.
    if (name == L"RP_HDR_SaveAll") return hdr_->saveTextures(line.getArg(0));
    return deferredCommandReply(name, line);
}

// Works on the lower-case command name, unlike commandReply, so a new command needs its name here
// in small letters.
void RenderManager::completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) {
    const std::wstring typed = line.getArg(0);
    auto offer = [&](const std::wstring& candidate) {
        // The typed text must match the start of the candidate, case included. Empty text matches
        // everything, and a candidate shorter than the text never matches.
        if (candidate.compare(0, typed.size(), typed) == 0) candidates.push_back(candidate);
    };
    const std::wstring& name = line.getLowerName();
    if (name == L"rp_post_setparamfloat" || name == L"rp_post_setparamvector") {
        const bool vectors = name == L"rp_post_setparamvector";
        for (const ParamMappingRecord& record : getParamMappings()) {
            const bool isVector = record.kind == PE_VECTOR;
            // Each command is offered only names it can set: the vector command takes vectors, and
            // the float command takes what is neither vector nor matrix.
            if (vectors ? isVector : (!isVector && record.kind != PE_MATRIX)) offer(record.globalName);
        }
    } else if (name == L"rp_post_addactiveeffect") {
        // Offers all loaded effects by their own names, including those already in the chain, for
        // which the command changes nothing.
        for (PostEffect* effect : postEffects_) offer(effect->getName());
    } else if (name == L"rp_post_removeactiveeffect") {
        for (PostEffect* effect : postChain_->getEffects()) offer(effect->getName());
    } else if (name == L"rp_setshadowquality" || name == L"rp_setwaterquality") {
        // Only the typed text is lowered, as the words are in small letters already: "M" offers
        // "med", and empty text offers all four.
        const std::wstring lower = rmLower(typed);
        for (const wchar_t* word : kQualityWords)
            if (std::wstring(word).compare(0, lower.size(), lower) == 0) candidates.push_back(word);
    } else {
        completeDeferredCommand(name, typed, candidates);
    }
}

}  // namespace Orvo

namespace Orvo {

// The end of the chain begun in commandReply: a name that matches nothing here either makes no
// light and gets an empty reply.
std::wstring RenderManager::deferredCommandReply(const std::wstring& name, TypedConsoleCommand& line) {
    if (name == L"RP_DEF") {
        const bool on = line.getArgBool(0);
        // The permission is set before the renderer is switched. The effects and the other
        // renderers follow through onDeferredChanged, which is connected to the renderer's signal.
        DeferredRenderer::setDeferredAllowed(on);
        deferred_->setEnabled(on);
        return kReplySet;
    }
    if (name == L"RP_DEF_SaveAll") return deferred_->saveTargets(line.getArg(0));
    if (name == L"RP_DEF_BlurLights") {
        deferred_->setBlurLights(line.getArgBool(0));
        return kReplySet;
    }
    if (name == L"RP_DEF_removeLight") {
        DeferredLight* light = deferred_->findLight(line.getArg(0));
        if (!light) return L"es gibt kein Licht mit diesen Namen!";
        deferred_->removeLight(light);
        return L"gelöscht!";
    }
    const std::wstring lightName = line.getArg(0);
    const DeferredLight::Color color = DeferredLight::colorFromArgb(line.getArgHex(1));
    // Reads three consecutive arguments: vectorAt(2) takes 2, 3 and 4, so a point light's radius
    // follows at 5 and a spot light's direction fills 5 to 7.
    auto vectorAt = [&line](int32_t first) {
        return platform::math::Vector3{line.getArgFloat(first), line.getArgFloat(first + 1),
                                       line.getArgFloat(first + 2)};
    };
    // The registry takes a reference of its own; the command's goes with it.
    Ref<DeferredLight> light;
    if (name == L"RP_DEF_addPointLight")
        light = Ref<DeferredLight>::adopt(
            DeferredLight::createPointLight(lightName, color, vectorAt(2), line.getArgFloat(5), line.getArgFloat(6)));
    else if (name == L"RP_DEF_addDirectionalLight")
        light = Ref<DeferredLight>::adopt(
            DeferredLight::createDirectionalLight(lightName, color, vectorAt(2), line.getArgFloat(5)));
    else if (name == L"RP_DEF_addSpotLight")
        light = Ref<DeferredLight>::adopt(DeferredLight::createSpotLight(lightName, color, vectorAt(2), vectorAt(5),
                                                                         line.getArgFloat(8), line.getArgFloat(9),
                                                                         line.getArgFloat(10)));
    if (!light) return std::wstring();
    // The name is looked up before adding, so a second light of the same name is refused and the
    // existing one stays. The new light is then released with the local reference.
    const bool added = !deferred_->findLight(lightName) && deferred_->addLight(light.get());
    return added ? L"erstellt" : L"es gibt bereits ein Licht mit diesen Namen!";
}

void RenderManager::completeDeferredCommand(const std::wstring& lowerName, const std::wstring& typed,
                                            std::vector<std::wstring>& candidates) {
    // Offers the active lights; completing never removes one.
    if (lowerName != L"rp_def_removelight") return;
    for (DeferredLight* light : deferred_->getLights())
        if (light->getName().compare(0, typed.size(), typed) == 0) candidates.push_back(light->getName());
}

}  // namespace Orvo
