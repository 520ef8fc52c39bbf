#pragma once
// A registry of named, reference-counted objects keyed by their exact name:
// it holds one reference on every object in it, follows their renaming and
// drops an object that is destroyed while listed. The scene's object manager
// keeps its scene objects in one.
//
// Names are kept in order (not hashed) so that listings come out the same on
// every run.
//
// It is itself a counted container, like RefList: its hand-written addRef
// and release are the registry's own count keeping.

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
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
        follow(*object);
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
        objects_.erase(entry);
        if (object) {
            unfollow(*object);
            object->release();
        }
        return true;
    }

    // The same by pointer; false for null or an object not listed.
    virtual bool remove(T* object) {
        if (!object) return false;
        for (auto entry = objects_.begin(); entry != objects_.end(); ++entry) {
            if (entry->second == object) return remove(std::wstring(entry->first));
        }
        return false;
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
    // is not listed (an empty entry takes the next object added under it).
    virtual T*& getEntry(const std::wstring& name) { return objects_[name]; }

    std::size_t size() const { return objects_.size(); }
    const std::map<std::wstring, T*>& entries() const { return objects_; }

    // The listed object is being destroyed: its entry goes, without a release.
    virtual void onObjektDestroyed(NamedObject* object) {
        for (auto entry = objects_.begin(); entry != objects_.end(); ++entry) {
            if (entry->second == object) {
                unfollow(*entry->second);
                objects_.erase(entry);
                return;
            }
        }
    }

    // Follows a renaming when the old name's entry is this object and the
    // new name is free; otherwise nothing changes.
    virtual void onObjektRenamed(NamedObject* object, const std::wstring& newName, const std::wstring& oldName) {
        const auto entry = objects_.find(oldName);
        if (entry == objects_.end() || entry->second != object || objects_.count(newName)) return;
        T* listed = entry->second;
        objects_.erase(entry);
        objects_.emplace(newName, listed);
    }

private:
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
        for (auto& [name, object] : held) {
            if (!object) continue;
            unfollow(*object);
            object->release();
        }
    }

    std::map<std::wstring, T*> objects_;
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
