// The effect manager and its FX_ console commands.
#include "engine/resources/effects/effect_manager.h"

#include <filesystem>

#include "engine/runtime/d3d_interface.h"
#include "platform/os/folders.h"
#include "platform/os/test_reset.h"

namespace Orvo {
namespace {

// Keeps the lists of effect pools, bundles and effects, fills them from XML and answers the
// console commands that reload effects. The one instance is created by the first getInstance call
// and lives until resetForTests or the end of the program. loadEffects reads pools, then bundles,
// then single effects, and bundles add their compiled effects to the same list through addEffect.
// Each list entry stands for one reference, which the destructor releases. The cache switches and
// the device override lie outside the instance, so resetForTests has to restore them separately.
std::unique_ptr<EffectManager>& effectManagerSlot() {
    static std::unique_ptr<EffectManager> instance;
    return instance;
}

bool cacheUse = true;
bool cacheWrite = true;
platform::gfx::Device* deviceOverride = nullptr;

void deleteCacheFile(const Effect& effect) {
    if (effect.getCachePath().empty()) return;
    // The error code keeps remove from throwing, so a cache file that is missing or cannot be
    // deleted does not stop the reload.
    std::error_code ignored;
    std::filesystem::remove(platform::os::toNativePath(effect.getCachePath()), ignored);
}

}  // namespace

EffectManager& EffectManager::getInstance() {
    auto& instance = effectManagerSlot();
    if (!instance) instance.reset(new EffectManager());
    return *instance;
}

void EffectManager::resetForTests() {
    // References and pointers got from the manager before this call must not be used after it; the
    // next getInstance call starts with empty lists.
    effectManagerSlot().reset();
    cacheUse = true;
    cacheWrite = true;
    deviceOverride = nullptr;
}

EffectManager::EffectManager() {
    addCommand(L"FX_reloadAllEffects", 0, L"FX_reloadAllEffects; lädt alle Effekte neu");
    addCommand(L"FX_reloadEffect", 1, L"FX_reloadEffect eff; lädt Effekt neu");
    addCommand(L"FX_enableShaderDebugging", 2,
               L"FX_enableShaderDebugging eff 0/1; kompiliert den Effekt neu mit Shaderdebugging an/aus");
}

EffectManager::~EffectManager() {
    // Bundles first: they hold references on effects of the list.
    for (EffectBundle* bundle : bundles_) bundle->release();
    bundles_.clear();
    // An effect compiled by a bundle has a reference of its own in this list, so it is still valid
    // here after the bundles have let go of theirs.
    for (Effect* effect : effects_) effect->release();
    effects_.clear();
    for (EffectPool* pool : pools_) pool->release();
    pools_.clear();
}

void EffectManager::setCacheUse(bool use) { cacheUse = use; }
bool EffectManager::getCacheUse() { return cacheUse; }
void EffectManager::setCacheWrite(bool write) { cacheWrite = write; }
bool EffectManager::getCacheWrite() { return cacheWrite; }

void EffectManager::setDevice(platform::gfx::Device* device) { deviceOverride = device; }

platform::gfx::Device* EffectManager::getDevice() {
    // A device set through setDevice wins over the D3D interface's. The result is null when there
    // is neither, so callers have to check it.
    if (deviceOverride) return deviceOverride;
    D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

void EffectManager::loadEffects(XMLNode& root) {
    for (XMLNode& node : root.childrenNamed(L"EFFECT_POOL")) {
        const XMLAttribute* name = node.findAttribute(L"NAME");
        // Loading a second file with the same names keeps the objects already there. A node
        // without NAME cannot be compared and is loaded each time.
        if (name && getEffectPool(name->getValue())) continue;
        pools_.push_back(new EffectPool(node));
    }
    for (XMLNode& node : root.childrenNamed(L"EFFECT_BUNDLE")) {
        const XMLAttribute* name = node.findAttribute(L"NAME");
        if (name && getEffectBundle(name->getValue())) continue;
        auto* bundle = new EffectBundle();
        // A bundle joins the list only after its load succeeded. An EXISTING_EFFECT can therefore
        // borrow only from a bundle that was loaded earlier, which makes the order of the nodes
        // matter.
        if (bundle->load(node))
            bundles_.push_back(bundle);
        else
            bundle->release();
    }
    for (XMLNode& node : root.childrenNamed(L"EFFECT")) {
        const XMLAttribute* name = node.findAttribute(L"NAME");
        // Effects compiled by the bundles above are already listed under their permutation names,
        // so an EFFECT node with such a name is skipped.
        if (name && getEffect(name->getValue())) continue;
        auto* effect = new Effect(false);
        if (effect->load(node))
            effects_.push_back(effect);
        else
            effect->release();
    }
}

Effect* EffectManager::getEffect(const std::wstring& name) const { return findByName(effects_, name); }

EffectBundle* EffectManager::getEffectBundle(const std::wstring& name) const { return findByName(bundles_, name); }

EffectPool* EffectManager::getEffectPool(const std::wstring& name) const { return findByName(pools_, name); }

void EffectManager::addEffect(Effect* effect) {
    if (!effect) return;
    // The list takes its own reference and the caller keeps the one it has. Names are not compared
    // here, so two bundles with a permutation of the same name both get their effect listed.
    effect->addRef();
    effects_.push_back(effect);
}

void EffectManager::reloadAllEffects() {
    // A slot of onReloaded may load effects; the list is walked by index.
    for (size_t i = 0; i < effects_.size(); ++i) effects_[i]->reload();
}

void EffectManager::deleteCacheFiles() {
    for (const Effect* effect : effects_) deleteCacheFile(*effect);
}

void EffectManager::handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) {
    if (command.isName(L"FX_reloadAllEffects")) {
        if (line.getArgCount() >= 2 && line.getArgBool(1)) deleteCacheFiles();
        reloadAllEffects();
        line.setResult(L"alle Effekte neu geladen");
    } else if (command.isName(L"FX_reloadEffect")) {
        Effect* effect = getEffect(line.getArg(0));
        if (!effect) {
            line.setResult(L"Effekt nicht gefunden!");
            return;
        }
        // An optional second argument that is true removes the cache file first, so it is gone
        // when the reload starts: "FX_reloadEffect Water 1".
        if (line.getArgCount() >= 2 && line.getArgBool(1)) deleteCacheFile(*effect);
        effect->reload();
        line.setResult(L"Effekt neu geladen!");
    } else if (command.isName(L"FX_enableShaderDebugging")) {
        Effect* effect = getEffect(line.getArg(0));
        if (!effect) {
            line.setResult(L"Effekt nicht gefunden!");
            return;
        }
        const bool on = line.getArgBool(1);
        // The effect is rebuilt only when the setting changes, and the flag is set before the
        // reload so that the rebuild sees the new value. The result text is the same in both
        // cases.
        if (effect->isShaderDebugging() != on) {
            effect->setShaderDebugging(on);
            effect->reload();
        }
        line.setResult(L"Effekt neu kompiliert!");
    }
}

void EffectManager::completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) {
    if (!line.isCommand(L"FX_reloadEffect") && !line.isCommand(L"FX_enableShaderDebugging")) return;
    const std::wstring typed = line.getArg(0);
    // Matches the start of the name, with case: "Wa" offers "Water" but not "water" or "SeaWater".
    // An empty text matches every effect, and a name shorter than the typed text never matches.
    for (const Effect* effect : effects_)
        if (effect->getName().compare(0, typed.size(), typed) == 0) candidates.push_back(effect->getName());
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(Managers, Orvo::EffectManager::resetForTests)
