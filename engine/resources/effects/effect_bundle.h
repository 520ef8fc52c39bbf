#pragma once
// A named set of permutations: the same effect file compiled with different
// macros (or an effect borrowed from another bundle), one of them active.
#include <map>
#include <string>

#include "engine/core/named_object.h"
#include "engine/resources/effects/effect.h"

namespace Orvo {

class EffectBundle : public NamedObject {
public:
    struct Permutation {
        EffectMacroList macros;
        Effect* effect = nullptr;  // one reference held
    };

    EffectBundle();
    ~EffectBundle() override;
    EffectBundle(const EffectBundle&) = delete;
    EffectBundle& operator=(const EffectBundle&) = delete;

    // Reads an EFFECT_BUNDLE node; true when the bundle holds a permutation.
    bool load(XMLNode& node);
    // True and the permutation's effect becomes active when the name is
    // known; false and no change otherwise.
    bool setActivePermutation(const std::wstring& name);
    Effect* getActiveEffect() const { return active_; }
    // Null when the bundle has no permutation of that name.
    Effect* getPermutationEffect(const std::wstring& name) const;
    const std::map<std::wstring, Permutation>& getPermutations() const { return permutations_; }

    // Connected to the onLoading signal of every effect the bundle compiles.
    void onEffectLoading(Effect& effect);

private:
    std::map<std::wstring, Permutation> permutations_;
    Effect* active_ = nullptr;
    EffectMacroList reading_;
};

// The MACRO children of a MACROS node, in order; a MACRO without NAME or
// DEFINITION is skipped.
EffectMacroList readMacros(const XMLNode& macros);

}  // namespace Orvo
