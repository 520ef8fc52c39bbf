#pragma once
// One compiled effect file with the macros it was compiled with, its
// parameters and techniques found by name, and a copy of its description so
// that it can be rebuilt in place (onReloaded tells its users to look their
// handles up again).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "platform/gfx/effect/effect.h"

namespace Orvo {

class EffectPool;

// Pairs (name, definition) of 8-bit text in the system code page.
using EffectMacroList = std::vector<std::pair<std::string, std::string>>;

class Effect : public NamedObject {
public:
    struct ParameterRecord {
        std::wstring name;
        platform::gfx::ParameterHandle handle;
        platform::gfx::ParameterDesc desc;
        std::vector<bool> usedByTechnique;  // per technique record
    };
    struct TechniqueRecord {
        std::wstring name;
        platform::gfx::TechniqueHandle handle;
        platform::gfx::TechniqueDesc desc;
    };

    explicit Effect(bool shaderDebugging = false);
    ~Effect() override;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Emitted after a successful rebuild through reload.
    sigslot::signal1<Effect&> onReloaded;
    // Emitted during every load after the macros are read, before compiling.
    sigslot::signal1<Effect&> onLoading;

    // Loads from an EFFECT node; false leaves the effect not loaded.
    bool load(XMLNode& node);
    // Rebuilds a loaded effect from the kept description.
    void reload();

    // 0 (the null handle) when the name is not found.
    platform::gfx::ParameterHandle getParameterHandle(const std::wstring& name) const;
    // The null handle when the index is not below the technique count.
    platform::gfx::TechniqueHandle getTechniqueHandle(const uint32_t& index) const;
    platform::gfx::TechniqueHandle getTechniqueHandleByName(const std::wstring& name) const;

    // Appends, then drops earlier macros of a name a later one repeats.
    void addMacros(const EffectMacroList& macros);

    // Device objects survive a reset in GL; kept for the device signals.
    void onLostDevice();
    void onResetDevice();

    // The compiled effect; null while not loaded.
    platform::gfx::Effect* getD3DXEffect() const { return effect_.get(); }
    bool isLoaded() const { return loaded_; }
    bool isPreCompile() const { return preCompile_; }
    bool isShaderDebugging() const { return shaderDebugging_; }
    void setShaderDebugging(bool on) { shaderDebugging_ = on; }
    const EffectMacroList& getMacros() const { return macros_; }
    const std::wstring& getCachePath() const { return cachePath_; }
    const XMLNode& getDescription() const { return description_; }
    const std::vector<std::unique_ptr<ParameterRecord>>& getParameters() const { return parameters_; }
    const std::vector<std::unique_ptr<TechniqueRecord>>& getTechniques() const { return techniques_; }
    // The compiler's text of the last failed load (also shown in the error box).
    const std::wstring& getLastError() const { return lastError_; }

    // The cache file of an effect: user folder, "\FXCache\", the effect's name,
    // "_", the source's base name, "_(" macros ")" when there are any, ".fxo".
    // Empty without a user folder: no cache is then read or written.
    static std::wstring cachePathFor(const std::wstring& effectName, const std::wstring& sourcePath,
                                     const EffectMacroList& macros);

private:
    void unload();
    // includesRead, when given, gets each file the source included (name and
    // text), once, in the order they were first read; programs, when given,
    // offers linked programs kept from an earlier run and gets those built.
    bool compile(const std::wstring& path, const std::vector<uint8_t>& source,
                 std::vector<std::pair<std::string, std::string>>* includesRead = nullptr,
                 platform::gfx::EffectProgramStore* programs = nullptr);
    void fail(const std::wstring& path, const std::wstring& step, const std::string& text);
    // The cache entry with the programs linked so far.
    void writeCache();

    // Linked programs kept between runs; the compiled effect adds those it
    // links at their first use, so it lives longer than the effect.
    platform::gfx::EffectProgramStore programStore_;
    bool cacheWrite_ = false;
    std::string cacheKey_;
    std::vector<std::string> cacheIncludes_;
    std::unique_ptr<platform::gfx::Effect> effect_;
    bool preCompile_ = true;
    std::map<std::wstring, ParameterRecord*> parameterMap_;
    std::vector<std::unique_ptr<ParameterRecord>> parameters_;
    std::map<std::wstring, TechniqueRecord*> techniqueMap_;
    std::vector<std::unique_ptr<TechniqueRecord>> techniques_;
    XMLNode description_;
    bool loaded_ = false;
    bool shaderDebugging_ = false;
    EffectMacroList macros_;
    std::wstring cachePath_;
    EffectPool* pool_ = nullptr;
    std::wstring lastError_;
};

}  // namespace Orvo
