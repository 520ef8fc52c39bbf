/*
 * Keeps scene objects in a counted octree and builds the lists that rendering works through. An
 * object enters at the root, which holds it or hands it down, and it is told its node so that
 * later moves and removals can start there. Queries append to the caller's list, which filtering,
 * sorting and instance gathering then rework in place. Each insertion and removal adjusts the
 * counts up to the root, so walks can pass over empty branches. Sorting uses the camera distances
 * the objects hold at that moment; getRenderList does not call calcCameraParams itself.
 */
#include "engine/scene/scene_graph.h"

#include <algorithm>
#include <functional>
#include <locale>
#include <sstream>

#include "engine/resources/textures/texture_cube.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_manager.h"

namespace Orvo {

namespace {

// Moving with the camera frees an object from the octree's regions.
bool isFree(const BaseObjekt& object) { return object.moveWithCamera != 0; }

// Name, " Pos: " and the own position, as the console lists objects.
std::wstring objectLine(const BaseObjekt& object) {
    std::wostringstream line;
    // Keeps a decimal point and no digit grouping, whatever the global locale is.
    line.imbue(std::locale::classic());
    const platform::math::Vector3& p = *object.getPosition();
    line << object.getName() << L" Pos: " << p.x << L' ' << p.y << L' ' << p.z << L'\n';
    return line.str();
}

// Farthest first; equal distances keep their order.
std::wstring listByDistance(std::vector<BaseObjekt*> list) {
    std::stable_sort(list.begin(), list.end(),
                     [](BaseObjekt* a, BaseObjekt* b) { return *a->getCameraDistance() > *b->getCameraDistance(); });
    std::wstring text;
    for (const BaseObjekt* object : list) text += objectLine(*object);
    return text;
}

// Whether a comes before b in render order.
bool rendersBefore(BaseObjekt* a, BaseObjekt* b) {
    // Priority 0 means none and comes last. Priorities 3, 0, -1, 1 are ordered 1, 3, -1, 0,
    // because -1 turns into 4294967295 in the unsigned comparison.
    const int32_t pa = *a->getPriority();
    const int32_t pb = *b->getPriority();
    if (pa != 0) {
        if (pb == 0) return true;
        // Compared unsigned: a negative priority comes after every positive one.
        return static_cast<uint32_t>(pa) < static_cast<uint32_t>(pb);
    }
    if (pb != 0) return false;
    if (!a->isTransparent()) {
        if (b->isTransparent()) return true;
        // std::less gives a consistent order even for unrelated pointers, which a plain < does not
        // promise. The order follows addresses, so it only serves to bring equal effects together.
        return std::less<const Effect*>()(a->getEffect(), b->getEffect());
    }
    if (!b->isTransparent()) return false;
    return *a->getCameraDistance() > *b->getCameraDistance();
}

}  // namespace

// ---- the objects of a node ----

void OctreeObjectList::push_back(BaseObjekt* object) {
    // The first appearance creates a zeroed place, a later one moves last forward. After pushing
    // A, B, A, the place of A has last 2 and count 2.
    Place& place = places_[object];
    place.last = entries_.size();
    ++place.count;
    entries_.push_back(object);
}

// The argument serves only as a lookup key and is never dereferenced here, which lets removeQuiet
// pass an object that is being destroyed. The pointer returned comes from the entry.
BaseObjekt* OctreeObjectList::remove(const NamedObject* object) {
    const auto found = places_.find(object);
    if (found == places_.end()) return nullptr;
    Place& place = found->second;
    BaseObjekt* taken = entries_[place.last];
    // Leaving a hole instead of erasing keeps the indices stored for all other objects valid.
    entries_[place.last] = nullptr;
    ++holes_;
    if (--place.count == 0) {
        places_.erase(found);
    } else {
        // An object held twice (only a direct insert does that): its entry
        // before this one becomes its last.
        do --place.last;
        while (entries_[place.last] != taken);
    }
    if (holes_ == entries_.size()) {
        entries_.clear();
        holes_ = 0;
    } else if (holes_ > 16 && holes_ > entries_.size() / 2) {
        // A list of 40 entries closes up at its 21st hole, one of 20 entries at its 17th. The
        // fixed minimum spares short lists frequent sweeps. Since entries move here, nobody may
        // remove objects while iterating over the list.
        closeHoles();
    }
    return taken;
}

void OctreeObjectList::closeHoles() {
    std::size_t kept = 0;
    for (BaseObjekt* object : entries_) {
        if (!object) continue;
        // An object held twice passes here twice, so the later index stands at the end, as remove
        // expects. Writing in place is possible because kept never overtakes the entry being read.
        places_[object].last = kept;
        entries_[kept++] = object;
    }
    entries_.resize(kept);
    holes_ = 0;
}

void OctreeObjectList::clear() {
    entries_.clear();
    places_.clear();
    holes_ = 0;
}

void OctreeObjectList::appendTo(std::vector<BaseObjekt*>& list) const {
    if (holes_ == 0) {
        list.insert(list.end(), entries_.begin(), entries_.end());
        return;
    }
    list.reserve(list.size() + size());
    for (BaseObjekt* object : *this) list.push_back(object);
}

std::vector<BaseObjekt*> OctreeObjectList::inOrder() const {
    std::vector<BaseObjekt*> list;
    appendTo(list);
    return list;
}

// ---- octree nodes ----

void OctreeNode::addToAncestors(int32_t delta) {
    // Starts at the parent: the node's own objects are in ownCount, which the caller adjusts.
    for (OctreeNode* node = parent; node; node = node->parent) node->descendantCount += delta;
}

bool OctreeNode::insert(BaseObjekt* object) {
    const bool free = isFree(*object);
    // The root has no parent and so takes any object, wherever it lies; addObject can therefore
    // ignore the result.
    if (parent && !free && !box.containsBox(*object->refreshBoundingBox())) return false;
    // With a threshold of 1 the first object stays here and the second is offered to the children.
    // If no child's box contains it, it is kept here after all.
    if (hasChildren && ownCount >= splitThreshold && !free) {
        for (const auto& child : children) {
            if (child && child->insert(object)) return true;
        }
    }
    objects.push_back(object);
    object->setOctreeNode(this);
    ++ownCount;
    addToAncestors(1);
    return true;
}

bool OctreeNode::removeEntry(const NamedObject* object, bool tell) {
    if (BaseObjekt* found = objects.remove(object)) {
        if (tell) found->setOctreeNode(nullptr);
        --ownCount;
        addToAncestors(-1);
        return true;
    }
    // The search only goes downwards, so it must start at the holding node or above it. A branch
    // without descendants is not walked.
    if (hasChildren && descendantCount > 0) {
        for (const auto& child : children) {
            if (child && child->removeEntry(object, tell)) return true;
        }
    }
    return false;
}

bool OctreeNode::remove(BaseObjekt* object) { return removeEntry(object, true); }

bool OctreeNode::removeQuiet(const NamedObject* object) { return removeEntry(object, false); }

void OctreeNode::query(std::vector<BaseObjekt*>& list, const Camera& camera, bool test) const {
    // As used below, 0 is outside, 1 is cut by the view's border, and 2, the value for an untested
    // node, is wholly inside.
    int result = 2;
    if (test) {
        result = camera.isBoxVisible(box);
        if (result == 0) {
            // The root's box is empty, so an outside root still hands over
            // what it holds itself.
            if (!parent) objects.appendTo(list);
            return;
        }
    }
    // Only a cut node has its children and objects tested. Below a node wholly inside, everything
    // is appended without asking the camera again.
    const bool intersecting = test && result == 1;
    if (hasChildren && descendantCount > 0) {
        for (const auto& child : children) {
            if (child && child->ownCount + child->descendantCount != 0) child->query(list, camera, intersecting);
        }
    }
    if (intersecting) {
        // A cut node hands over its objects last to first, an untested one first to last. A stable
        // sort afterwards keeps this order among equals.
        for (auto entry = objects.rbegin(); entry != objects.rend(); ++entry) {
            BaseObjekt* object = *entry;
            if (isFree(*object) || camera.isBoxVisible(*object->refreshBoundingBox()) != 0) list.push_back(object);
        }
    } else {
        objects.appendTo(list);
    }
}

void OctreeNode::collectAll(std::vector<BaseObjekt*>& list) const {
    objects.appendTo(list);
    if (hasChildren && descendantCount > 0) {
        for (const auto& child : children) {
            if (child) child->collectAll(list);
        }
    }
}

void OctreeNode::clear() {
    // An object left pointing at a freed node would be stuck outside every
    // graph and taken out of a node that is gone by the next removeObject.
    for (BaseObjekt* object : objects) object->forgetSceneGraph();
    objects.clear();
    // The ancestors' counts are not adjusted, so the call belongs on the root, from where it
    // reaches every node below.
    ownCount = 0;
    descendantCount = 0;
    for (const auto& child : children) {
        if (child) child->clear();
    }
}

// ---- the graph ----

SceneGraph::SceneGraph() {
    addCommand(L"SG_getVisibleObjectNames", 1,
               L"SG_getVisibleObjectNames Cameraname/NULL; gibt eine Liste der sichtbaren Objekten aus");
    addCommand(L"SG_addObject", 1, L"SG_addObject Objektname; fügt das Objekt dem Rendering hinzu");
    addCommand(L"SG_removeObject", 1, L"SG_removeObject Objektname; entfernt das Objekt vom Rendering");
    addCommand(L"SG_getAllObjectNames", 0, L"SG_getAllObjectNames; gibt alle sichtbaren Objektenamen aus");
    // Each light change raises lightCounter, which makes the stamps compared in setLightParams out
    // of date.
    sunLightSystem.lightChanged.connect(this, &SceneGraph::onLightChanged);
}

SceneGraph::~SceneGraph() {
    root.clear();
    // The sun's maps go with it: the class-wide slots must not keep them.
    const BaseTexture* shared[3] = {BaseObjekt::getSkyMap(), BaseObjekt::getBackgroundMap(),
                                    BaseObjekt::getEnvironmentMap()};
    const BaseTexture* own[3] = {sunLightSystem.getSkyMap(), sunLightSystem.getBackgroundMap(),
                                 sunLightSystem.getEnvironmentMap()};
    // One match empties all three slots. The null check matters because a missing map would
    // otherwise match an empty slot. The shared pointers were copied beforehand, so a second match
    // merely repeats the call.
    for (const BaseTexture* map : own)
        if (map && std::find(std::begin(shared), std::end(shared), map) != std::end(shared))
            BaseObjekt::setSharedMaps(nullptr, nullptr, nullptr);
}

void SceneGraph::addObject(BaseObjekt* object, bool connect) {
    // This also keeps the signals from being connected a second time for an object already held.
    if (!object || object->getOctreeNode()) return;
    root.insert(object);
    object->setSceneGraph(this);
    // onObjectChanged passes false when it puts an object back, as the connections are still in
    // place from the first time.
    if (connect) {
        object->destroyed.connect(this, &SceneGraph::onObjectDestroyed);
        object->changed.connect(this, &SceneGraph::onObjectChanged);
    }
}

void SceneGraph::removeObject(BaseObjekt* object, bool disconnect) {
    if (!object) return;
    // Starting at the object's node saves the search from the root, which is left for objects that
    // name no node.
    if (OctreeNode* node = object->getOctreeNode())
        node->remove(object);
    else
        root.remove(object);
    if (disconnect) {
        object->destroyed.disconnect(this);
        object->changed.disconnect(this);
    }
    object->setSceneGraph(nullptr);
}

void SceneGraph::getVisibleObjects(const Camera& camera, std::vector<BaseObjekt*>& list) const {
    root.query(list, camera, true);
}

void SceneGraph::getRenderList(const Camera& camera, std::vector<BaseObjekt*>& list,
                               const std::vector<std::wstring>* pass, bool sortList) const {
    // The filter and the sort below work on the whole list, including entries the caller had in it
    // before.
    root.query(list, camera, true);
    if (pass) {
        // Asked from the last entry to the first, then closed up in one
        // sweep (an erase each would move the rest of the list each time).
        std::vector<bool> enabled(list.size());
        for (std::size_t i = list.size(); i-- > 0;) enabled[i] = list[i]->isEnabledInPass(*pass);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (enabled[i]) list[kept++] = list[i];
        }
        list.resize(kept);
    }
    if (sortList) sort(list);
}

void SceneGraph::calcCameraParams(const Camera& camera, const std::vector<BaseObjekt*>& list,
                                  const platform::math::Vector3* position) {
    for (BaseObjekt* object : list) object->calcCameraParams(camera, position);
}

void SceneGraph::createInstanceList(std::vector<BaseObjekt*>& list) {
    std::vector<BaseObjekt*> masters;
    bool moved = false;
    // The entries that stay are closed up as the walk goes.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        BaseObjekt* entry = list[i];
        BaseObjekt* master = entry->getInstanceMaster();
        // Objects without a master, or whose master does not support instancing, stay in the list
        // in their order.
        if (!master || !master->supportsInstancing()) {
            list[kept++] = entry;
            continue;
        }
        // The stamp marks masters already met in this call, so each is listed once and its
        // instance list is emptied only before its first entry. For A, B, C, where B and C share
        // master M, the result is M, A, with B and C in M's instance list.
        if (master->instanceStamp != instanceFrameId) {
            master->instanceStamp = instanceFrameId;
            masters.push_back(master);
            master->clearInstanceList();
        }
        master->addToInstanceList(entry);
        moved = true;
    }
    list.resize(kept);
    if (moved) list.insert(list.begin(), masters.begin(), masters.end());
    // Makes every stamp of this call stale, so the next call builds the instance lists anew.
    ++instanceFrameId;
}

void SceneGraph::sort(std::vector<BaseObjekt*>& list) { std::stable_sort(list.begin(), list.end(), rendersBefore); }

void SceneGraph::setLightParams(const std::vector<BaseObjekt*>& list) {
    const platform::math::Vector3 direction = sunLightSystem.getLightDir();
    const platform::math::Vector4 diffuse = sunLightSystem.getLightDiffuse();
    const platform::math::Vector4 ambient = sunLightSystem.getLightAmbient();
    BaseTexture* sky = sunLightSystem.getSkyMap();
    // Without an environment map, the sky map takes its place in the shared slot.
    BaseTexture* environment = sunLightSystem.getEnvironmentMap();
    // Every frame: the sun's maps change when its configuration is read.
    BaseObjekt::setSharedMaps(sky, sunLightSystem.getBackgroundMap(), environment ? environment : sky);
    // The maps above are set even for an empty list. The stamp belongs to the object, so a
    // different object at the front still gets the light when the counter has not moved.
    if (list.empty() || list.front()->lightStamp == lightCounter) return;
    list.front()->lightStamp = lightCounter;
    list.front()->setLightParams(direction, diffuse, ambient);
}

void SceneGraph::onObjectChanged(BaseObjekt& object) {
    BaseObjekt* changedObject = &object;
    if (OctreeNode* node = object.getOctreeNode()) {
        if (node->parent && !isFree(object) && !node->box.containsBox(*object.refreshBoundingBox())) {
            // Removal has to come first, since addObject turns away an object that still has a
            // node. The new search begins at the root because the object has left this node's
            // region.
            node->remove(changedObject);
            addObject(changedObject, false);
        } else {
            node->remove(changedObject);
            // This cannot be refused: the node is the root, the object is free, or the box still
            // contains it. Inserting again also gives the object a chance to sink into a child.
            node->insert(changedObject);
        }
        return;
    }
    // An object that reports a change while it has no node is taken into this graph from the root.
    root.remove(changedObject);
    object.setSceneGraph(nullptr);
    addObject(changedObject, false);
}

// The object can no longer be asked for its node, so the whole tree is searched by address from
// the root.
void SceneGraph::onObjectDestroyed(NamedObject* object) { root.removeQuiet(object); }

ObjektRegistry* SceneGraph::getObjektManager() const {
    if (objektManager) return objektManager;
    return engineObjekte();
}

void SceneGraph::handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) {
    if (command.isName(L"SG_getVisibleObjectNames")) {
        CameraManager* cameras = CameraManager::getInstance();
        const std::wstring name = line.getArg(0);
        const Camera* camera = name == L"NULL" ? cameras->getActiveCamera() : cameras->getCamera(name);
        if (!camera) {
            line.setResult(L"Camera nicht gefunden");
            return;
        }
        std::vector<BaseObjekt*> list;
        root.query(list, *camera, true);
        // Brings the objects' distances up to date for this camera before the list is sorted by
        // them.
        calcCameraParams(*camera, list, nullptr);
        line.setResult(listByDistance(std::move(list)));
    } else if (command.isName(L"SG_getAllObjectNames")) {
        std::vector<BaseObjekt*> list;
        // No camera is involved here, so the order follows the distances the objects already hold.
        root.collectAll(list);
        line.setResult(listByDistance(std::move(list)));
    } else if (command.isName(L"SG_addObject") || command.isName(L"SG_removeObject")) {
        ObjektRegistry* objekte = getObjektManager();
        BaseObjekt* object = objekte ? objekte->get(line.getArg(0)) : nullptr;
        if (!object) {
            line.setResult(L"Objekt nicht gefunden!");
        } else if (command.isName(L"SG_addObject")) {
            addObject(object, true);
            line.setResult(L"Objekt hinzugefügt!");
        } else {
            removeObject(object, true);
            line.setResult(L"Objekt entfernt!");
        }
    }
}

void SceneGraph::completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) {
    // Without an argument the prefix is empty and every name matches.
    const std::wstring prefix = line.getArgs().empty() ? std::wstring() : line.getArg(0);
    if (line.isCommand(L"SG_removeObject")) {
        std::vector<BaseObjekt*> list;
        // Removal offers only names of objects the graph holds, while adding offers the registry's
        // names, including objects already in the graph.
        root.collectAll(list);
        for (const BaseObjekt* object : list)
            if (object->getName().starts_with(prefix)) candidates.push_back(object->getName());
    } else if (line.isCommand(L"SG_addObject")) {
        const ObjektRegistry* objekte = getObjektManager();
        if (!objekte) return;
        for (const auto& [name, object] : objekte->entries())
            if (object && name.starts_with(prefix)) candidates.push_back(name);
    }
}

}  // namespace Orvo
