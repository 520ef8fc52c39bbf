#pragma once
// Owns every effect, effect bundle and effect pool, loads them from a
// description ("data\FX\effecte.fxf"), answers the FX_ console commands and
// is where the rest of the program finds them by name.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/effects/effect_bundle.h"
#include "engine/resources/effects/effect_pool.h"

namespace platform::gfx {
class Device;
}

namespace Orvo {

class EffectManager : public ConsoleCommandReceiver {
public:
    // Created on first use; lives until program exit.
    static EffectManager& getInstance();
    // Destroys the instance (the next getInstance builds a fresh one). Tests.
    static void resetForTests();
    ~EffectManager() override;

    // Pools, then bundles, then effects; entries whose NAME exists are skipped.
    void loadEffects(XMLNode& root);
    // First in list order with exactly that name, or null.
    Effect* getEffect(const std::wstring& name) const;
    EffectBundle* getEffectBundle(const std::wstring& name) const;
    EffectPool* getEffectPool(const std::wstring& name) const;
    // Appends an effect and takes one reference on it.
    void addEffect(Effect* effect);
    void reloadAllEffects();
    void deleteCacheFiles();

    const std::vector<Effect*>& getEffects() const { return effects_; }
    const std::vector<EffectBundle*>& getBundles() const { return bundles_; }
    const std::vector<EffectPool*>& getPools() const { return pools_; }

    // The compiled-effect cache: use (read and write) and write; both on at
    // start, the program's start-up turns use off.
    static void setCacheUse(bool use);
    static bool getCacheUse();
    static void setCacheWrite(bool write);
    static bool getCacheWrite();

    // The device effects compile on: the one set here, else the device
    // interface's.
    static void setDevice(platform::gfx::Device* device);
    static platform::gfx::Device* getDevice();

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;
    void completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) override;

private:
    EffectManager();

    std::vector<Effect*> effects_;
    std::vector<EffectBundle*> bundles_;
    std::vector<EffectPool*> pools_;
};

}  // namespace Orvo
