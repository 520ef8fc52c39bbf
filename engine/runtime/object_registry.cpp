#include "engine/runtime/object_registry.h"

#include "engine/core/named_object.h"

namespace Orvo {

ObjectRegistry::~ObjectRegistry() { releaseAll(); }

void ObjectRegistry::add(NamedObject* object) {
    if (object) objects_.push_back(object);
}

void ObjectRegistry::releaseAll() {
    // Swapped out first: a release may destroy an object whose destructor
    // reaches the registry again.
    std::vector<NamedObject*> objects;
    objects.swap(objects_);
    for (NamedObject* object : objects) object->release();
}

ObjectRegistry& getObjectRegistry() {
    static ObjectRegistry registry;
    return registry;
}

}  // namespace Orvo
