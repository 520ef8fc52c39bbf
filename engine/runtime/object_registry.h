#pragma once
// A process-wide list of named objects that someone wants kept alive until
// the program ends; every entry is released at exit.
#include <vector>

namespace Orvo {

class NamedObject;

class ObjectRegistry {
public:
    ObjectRegistry() = default;
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Takes over one reference of the object; null is ignored.
    void add(NamedObject* object);
    // Releases every entry and empties the list.
    void releaseAll();
    const std::vector<NamedObject*>& getObjects() const { return objects_; }

private:
    std::vector<NamedObject*> objects_;
};

// Created on first use, destroyed at exit.
ObjectRegistry& getObjectRegistry();

}  // namespace Orvo
