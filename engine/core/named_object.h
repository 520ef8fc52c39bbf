#pragma once
// The base of nearly every engine and game object: a name by which registries
// find it, a process-wide sequential id, a reference count and signals on
// destruction and on renaming.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/sigslot.h"

namespace Orvo {

class XMLNode;

class NamedObject : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // Named after the node's "NAME" attribute, else after the new id.
    explicit NamedObject(XMLNode& node);
    explicit NamedObject(const std::wstring& name);
    // Named after the new id ("17").
    NamedObject();
    // A new object with a new id and the same name; it starts connected to
    // nothing and its signals start empty.
    NamedObject(const NamedObject& other);
    // Copies the name only: id, reference count and connections stay.
    NamedObject& operator=(const NamedObject& other);
    // Emits destroyed with this object first, while it is still complete
    // as a NamedObject.
    ~NamedObject() override;

    const std::wstring& getName() const { return name; }
    const uint32_t& getID() const { return id; }
    int32_t getRefCount() const { return refCount; }

    // Emits nameChanged with (this, new name, old name), also when the
    // name stays the same.
    void setName(const std::wstring& newName);

    void addRef() { ++refCount; }
    // Deletes the object when the count reaches 0; a surplus release on a
    // count of 0 does nothing. Returns the remaining count, which callers
    // must not use once the object is gone.
    int32_t release();

    // Takes the node's "NAME" attribute as name (without nameChanged).
    virtual void readConfig(XMLNode& node);
    // Appends a "NAME" attribute, even when the node already has one.
    virtual void writeConfig(XMLNode& node);

    // Orders by name, comparing UTF-16 units from the start.
    static bool lessByName(const NamedObject* a, const NamedObject* b);

    sigslot::signal1<NamedObject*> destroyed;
    sigslot::signal3<NamedObject*, const std::wstring&, const std::wstring&> nameChanged;

private:
    // Copied with the object; nothing reads it.
    std::vector<uint32_t> words;
    std::wstring name;
    uint32_t id;
    int32_t refCount = 1;
};

// The first element, in list order, whose name equals key exactly; null when
// none does. Works on any range of pointers to NamedObject or a derived class
// and returns the element's own pointer type.
template <class List>
requires std::is_pointer_v<std::remove_cvref_t<decltype(*std::begin(std::declval<const List&>()))>>
auto findByName(const List& list, std::wstring_view key) -> std::remove_cvref_t<decltype(*std::begin(list))> {
    for (const auto& object : list) {
        if (object && object->getName() == key) return object;
    }
    return nullptr;
}

}  // namespace Orvo
