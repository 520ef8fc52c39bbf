#pragma once
// A named pool through which effects share the values of their parameters
// declared `shared`.
#include <memory>

#include "engine/core/named_object.h"
#include "platform/gfx/effect/effect.h"

namespace Orvo {

class EffectPool : public NamedObject {
public:
    // Named from the node's NAME.
    explicit EffectPool(XMLNode& node);
    explicit EffectPool(const std::wstring& name);

    const std::shared_ptr<platform::gfx::EffectPool>& getD3DXPool() const { return pool_; }

private:
    std::shared_ptr<platform::gfx::EffectPool> pool_ = std::make_shared<platform::gfx::EffectPool>();
};

}  // namespace Orvo
