// Effect bundles: permutations of effects with one active.
#include "engine/resources/effects/effect_bundle.h"

#include "engine/resources/effects/effect_manager.h"

namespace Orvo {

// Builds a bundle's permutations from its node: each is either compiled from one of the EFFECT
// children with its own macros or shared from another bundle. While load compiles a permutation,
// its macros wait in reading_, and the effect's onLoading signal calls onEffectLoading, which
// hands them over before the compile. Afterwards they are kept in the permutation map, where a
// later load of the same effect finds them by the effect's pointer. Each map entry owns one
// reference, given back when the entry is replaced or the bundle is destroyed. The active effect
// stays null until setActivePermutation finds a name.
EffectMacroList readMacros(const XMLNode& macros) {
    EffectMacroList list;
    for (int32_t n = 0; const XMLNode* macro = macros.getChild(L"MACRO", n); ++n) {
        const XMLAttribute* name = macro->findAttribute(L"NAME");
        const XMLAttribute* definition = macro->findAttribute(L"DEFINITION");
        if (!name || !definition) continue;
        list.emplace_back(toNarrow(name->getValue()), toNarrow(definition->getValue()));
    }
    return list;
}

EffectBundle::EffectBundle() = default;

EffectBundle::~EffectBundle() {
    for (auto& [name, permutation] : permutations_)
        if (permutation.effect) permutation.effect->release();
}

Effect* EffectBundle::getPermutationEffect(const std::wstring& name) const {
    auto it = permutations_.find(name);
    return it == permutations_.end() ? nullptr : it->second.effect;
}

bool EffectBundle::setActivePermutation(const std::wstring& name) {
    Effect* effect = getPermutationEffect(name);
    if (!effect) return false;
    active_ = effect;
    return true;
}

// On an effect's first load it has no map entry yet, so the loop finds nothing and the macros in
// reading_ are used. Once load has stored the effect, its own entry supplies them.
void EffectBundle::onEffectLoading(Effect& effect) {
    for (const auto& [name, permutation] : permutations_) {
        if (permutation.effect == &effect) {
            effect.addMacros(permutation.macros);
            return;
        }
    }
    effect.addMacros(reading_);
}

bool EffectBundle::load(XMLNode& node) {
    std::vector<XMLNode*> effects;
    for (int32_t n = 0; XMLNode* child = node.getChild(L"EFFECT", n); ++n) effects.push_back(child);
    if (const XMLAttribute* name = node.findAttribute(L"NAME")) setName(name->getValue());
    // Without an EFFECT child no PERMUTATION is read, not even one that only borrows; the result
    // then depends on what an earlier load left in the map.
    if (effects.empty()) return !permutations_.empty();

    EffectManager& manager = EffectManager::getInstance();
    for (int32_t n = 0; XMLNode* perm = node.getChild(L"PERMUTATION", n); ++n) {
        reading_.clear();
        if (const XMLAttribute* existing = perm->findAttribute(L"EXISTING_EFFECT")) {
            std::vector<std::wstring> pieces;
            std::wstring piece;
            // The added space ends the last word, so it is pushed inside the loop too. Repeated
            // spaces give no empty pieces: "Water  Low" yields "Water" and "Low".
            for (wchar_t c : existing->getValue() + L" ") {
                if (c == L' ') {
                    if (!piece.empty()) pieces.push_back(piece);
                    piece.clear();
                } else {
                    piece += c;
                }
            }
            const std::wstring bundleName = pieces.size() > 0 ? pieces[0] : std::wstring();
            const std::wstring permutationName = pieces.size() > 1 ? pieces[1] : std::wstring();
            EffectBundle* other = manager.getEffectBundle(bundleName);
            if (Effect* shared = other ? other->getPermutationEffect(permutationName) : nullptr) {
                // The new reference is taken before the slot's old one is released, so an effect
                // that is already in the slot survives the exchange. The slot's key is the name
                // used in the other bundle, not this node's NAME.
                shared->addRef();
                Permutation& slot = permutations_[permutationName];
                if (slot.effect) slot.effect->release();
                slot = Permutation{{}, shared};
                continue;
            }
        }
        const XMLAttribute* name = perm->findAttribute(L"NAME");
        if (!name) continue;
        if (const XMLNode* macros = perm->getChild(L"MACROS")) reading_ = readMacros(*macros);
        XMLNode* effectNode = effects.front();
        if (const XMLAttribute* use = perm->findAttribute(L"USE_EFFECT")) {
            effectNode = nullptr;
            for (XMLNode* candidate : effects) {
                const XMLAttribute* candidateName = candidate->findAttribute(L"NAME");
                if (candidateName && candidateName->getValue() == use->getValue()) {
                    effectNode = candidate;
                    break;
                }
            }
            // A USE_EFFECT that matches no EFFECT child drops the permutation; it does not fall
            // back to the first child.
            if (!effectNode) continue;
        }
        auto* effect = new Effect(false);
        // This must come before load, because the signal fires inside it and the macros would
        // otherwise miss the compile.
        effect->onLoading.connect(this, &EffectBundle::onEffectLoading);
        effect->setName(name->getValue());
        // The EFFECT node's NAME would rename the effect: it is compiled from
        // a copy without it, so that it is found under the permutation's name.
        XMLNode copy = *effectNode;
        for (auto it = copy.attributes.begin(); it != copy.attributes.end();) {
            if ((*it)->name == L"NAME")
                it = copy.attributes.erase(it);
            else
                ++it;
        }
        if (!effect->load(copy)) {
            effect->release();
            continue;
        }
        Permutation& slot = permutations_[name->getValue()];
        if (slot.effect) slot.effect->release();
        slot = Permutation{reading_, effect};
        // The map keeps the reference that came with new, and addEffect takes a second one for the
        // manager's list.
        manager.addEffect(effect);
    }
    reading_.clear();
    return !permutations_.empty();
}

}  // namespace Orvo
