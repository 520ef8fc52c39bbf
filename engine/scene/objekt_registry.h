#pragma once
// A registry of named, reference-counted objects keyed by their exact name:
// it holds one reference on every object in it, follows their renaming and
// drops an object that is destroyed while listed. The scene's object manager
// keeps its scene objects in one.
//
// Names are kept in order (not hashed) so that listings come out the same on
// every run. An index by object finds an object's entries without a walk over
// the names, so a scene of thousands is torn down object by object in time
// that grows with the scene.
//
// It is itself a counted container, like RefList: its hand-written addRef
// and release are the registry's own count keeping.

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/named_object.h"

namespace Orvo {

template <class T>
class MySingleObjektManager : public ConsoleCommandReceiver {
    static_assert(std::is_base_of_v<NamedObject, T>);

public:
    MySingleObjektManager() = default;
    // Releases every object still listed.
    ~MySingleObjektManager() override { clearEntries(); }

    // False for null or a name already listed (the object is then released
    // when adopt is set). Otherwise lists it under its name, taking a
    // reference unless adopt hands one over, and follows its signals.
    virtual bool add(T* object, bool adopt) {
        if (!object) return false;
        auto [entry, added] = objects_.try_emplace(object->getName(), object);
        if (!added) {
            // An empty entry made by getEntry takes the object.
            if (entry->second) {
                if (adopt) object->release();
                return false;
            }
            entry->second = object;
        }
        if (!adopt) object->addRef();
        // An object listed under a second name (renamed while its new name
        // was taken, then added again) is followed once.
        if (!places_.contains(object)) follow(*object);
        places_.emplace(object, entry);
        return true;
    }

    // The object of that name, or null.
    virtual T* get(const std::wstring& name) const {
        const auto entry = objects_.find(name);
        return entry == objects_.end() ? nullptr : entry->second;
    }

    // False when no object has the name; otherwise the object leaves the
    // registry and the registry's reference is released.
    virtual bool remove(const std::wstring& name) {
        const auto entry = objects_.find(name);
        if (entry == objects_.end()) return false;
        T* object = entry->second;
        forget(entry);
        if (object) object->release();
        return true;
    }

    // The same by pointer (its first entry in name order when it is listed
    // under two names); false for null or an object not listed.
    virtual bool remove(T* object) {
        if (!object) return false;
        const auto entry = firstEntryOf(object);
        if (entry == objects_.end()) return false;
        return remove(std::wstring(entry->first));
    }

    // Every object leaves and is released.
    virtual void clear() { clearEntries(); }

    // Appends every object whose name contains the pattern (all for an empty
    // one), in name order; returns how many were appended.
    virtual uint32_t find(const std::wstring& pattern, std::vector<T*>& out) const {
        uint32_t count = 0;
        for (const auto& [name, object] : objects_) {
            if (!object || name.find(pattern) == std::wstring::npos) continue;
            out.push_back(object);
            ++count;
        }
        return count;
    }

    // The stored pointer for the name, made as an empty entry when the name
    // is not listed (an empty entry takes the next object added under it;
    // it is filled through add only).
    virtual T*& getEntry(const std::wstring& name) { return objects_[name]; }

    std::size_t size() const { return objects_.size(); }
    const std::map<std::wstring, T*>& entries() const { return objects_; }

    // The listed object is being destroyed: its entries go, without a release.
    virtual void onObjektDestroyed(NamedObject* object) {
        for (auto entry = firstEntryOf(object); entry != objects_.end(); entry = firstEntryOf(object)) forget(entry);
    }

    // Follows a renaming when the old name's entry is this object and the
    // new name is free; otherwise nothing changes.
    virtual void onObjektRenamed(NamedObject* object, const std::wstring& newName, const std::wstring& oldName) {
        const auto entry = objects_.find(oldName);
        if (entry == objects_.end() || entry->second != object || objects_.count(newName)) return;
        T* listed = entry->second;
        unplace(entry);
        objects_.erase(entry);
        places_.emplace(listed, objects_.emplace(newName, listed).first);
    }

private:
    using Entry = typename std::map<std::wstring, T*>::iterator;

    // The object's entry first in name order, or the end.
    Entry firstEntryOf(const NamedObject* object) {
        auto [place, last] = places_.equal_range(object);
        if (place == last) return objects_.end();
        Entry first = place->second;
        for (++place; place != last; ++place)
            if (place->second->first < first->first) first = place->second;
        return first;
    }
    void unplace(Entry entry) {
        auto [place, last] = places_.equal_range(entry->second);
        for (; place != last; ++place) {
            if (place->second == entry) {
                places_.erase(place);
                return;
            }
        }
    }
    // The entry leaves; its object is no longer followed once it has no other.
    void forget(Entry entry) {
        T* object = entry->second;
        if (object) unplace(entry);
        objects_.erase(entry);
        if (object && !places_.contains(object)) unfollow(*object);
    }

    void follow(T& object) {
        object.destroyed.connect(this, &MySingleObjektManager::onObjektDestroyed);
        object.nameChanged.connect(this, &MySingleObjektManager::onObjektRenamed);
    }
    void unfollow(T& object) {
        object.destroyed.disconnect(this);
        object.nameChanged.disconnect(this);
    }
    void clearEntries() {
        std::map<std::wstring, T*> held;
        held.swap(objects_);
        places_.clear();
        for (auto& [name, object] : held) {
            if (!object) continue;
            unfollow(*object);
            object->release();
        }
    }

    std::map<std::wstring, T*> objects_;
    // Every object's entries (more than one only for an object listed under
    // two names).
    std::unordered_multimap<const NamedObject*, Entry> places_;
};

class BaseObjekt;

// The scene objects by name, as the object manager keeps them.
using ObjektRegistry = MySingleObjektManager<BaseObjekt>;

// The engine's object manager as the registry of its scene objects, for the
// parts below the manager that find an object by name (the scene graph's
// commands, the terrain parameters); null without an engine or before it has
// a manager. Defined with the manager (objekt_manager.cpp).
ObjektRegistry* engineObjekte();

}  // namespace Orvo
