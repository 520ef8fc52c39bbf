// Effect pools.
#include "engine/resources/effects/effect_pool.h"

namespace Orvo {

// Both constructors leave the pool object to pool_'s initialiser, so getD3DXPool is non-null from
// construction.
EffectPool::EffectPool(XMLNode& node) : NamedObject(node) {}

EffectPool::EffectPool(const std::wstring& name) : NamedObject(name) {}

}  // namespace Orvo
