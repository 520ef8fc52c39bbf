#pragma once
// The scene graph: the scene objects to be rendered, held in an octree, and
// the lists the render passes draw (what a camera sees, filtered by pass,
// sorted into render order, instanced objects gathered under their masters,
// the sun's light handed on), with the SG_ console commands.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/bounding_volumes.h"
#include "engine/core/console_command.h"
#include "engine/scene/objekt_registry.h"
#include "engine/scene/sun_light_system.h"

namespace Orvo {

class BaseObjekt;
class Camera;
class NamedObject;

// The objects of an octree node in their order. Taking one out costs about
// the same however many the node holds (a scene of thousands is torn down
// object by object): its entry becomes a hole that walks skip, and the
// holes are closed up once they outnumber the objects.
class OctreeObjectList {
public:
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = BaseObjekt*;
        using difference_type = std::ptrdiff_t;
        using pointer = BaseObjekt* const*;
        using reference = BaseObjekt* const&;

        const_iterator() = default;
        const_iterator(pointer at, pointer end) : at_(at), end_(end) { skipHoles(); }
        reference operator*() const { return *at_; }
        const_iterator& operator++() {
            ++at_;
            skipHoles();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        // Only towards an object that is there (as from end() to the last).
        const_iterator& operator--() {
            do --at_;
            while (*at_ == nullptr);
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        void skipHoles() {
            while (at_ != end_ && *at_ == nullptr) ++at_;
        }
        pointer at_ = nullptr;
        pointer end_ = nullptr;
    };
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    const_iterator begin() const { return {entries_.data(), entries_.data() + entries_.size()}; }
    const_iterator end() const { return {entries_.data() + entries_.size(), entries_.data() + entries_.size()}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    std::size_t size() const { return entries_.size() - holes_; }
    bool empty() const { return size() == 0; }

    void push_back(BaseObjekt* object);
    // Takes out the object's last entry and returns the object; null when
    // the list does not hold it.
    BaseObjekt* remove(const NamedObject* object);
    void clear();
    // Appends the objects in order.
    void appendTo(std::vector<BaseObjekt*>& list) const;
    std::vector<BaseObjekt*> inOrder() const;

private:
    struct Place {
        std::size_t last = 0;   // entry of the object's last appearance
        std::size_t count = 0;  // its appearances
    };
    void closeHoles();

    std::vector<BaseObjekt*> entries_;
    std::unordered_map<const NamedObject*, Place> places_;
    std::size_t holes_ = 0;
};

// A region of the octree. A node with children passes an object down only
// once it holds splitThreshold objects itself, and only to a child whose box
// contains the object's bounding box; objects that move with the camera
// stay where they are offered.
struct OctreeNode {
    explicit OctreeNode(const AABB& region, OctreeNode* parentNode = nullptr) : box(region), parent(parentNode) {}
    OctreeNode(const OctreeNode&) = delete;
    OctreeNode& operator=(const OctreeNode&) = delete;

    // Whether this node (or a child) took the object.
    bool insert(BaseObjekt* object);
    // Whether this node or one below held the object; it is told it left.
    bool remove(BaseObjekt* object);
    // The same without calling the object (it is being destroyed).
    bool removeQuiet(const NamedObject* object);
    // Appends what the camera sees (everything when test is false).
    void query(std::vector<BaseObjekt*>& list, const Camera& camera, bool test) const;
    // Appends every object of this node, then of the nodes below.
    void collectAll(std::vector<BaseObjekt*>& list) const;
    // Lets go of every object of this node and below; they switch no
    // lights but no longer point at the node.
    void clear();

    AABB box;
    int32_t splitThreshold = 1;
    int32_t descendantCount = 0;
    int32_t ownCount = 0;
    bool hasChildren = false;
    std::unique_ptr<OctreeNode> children[8];
    OctreeNode* parent = nullptr;
    OctreeObjectList objects;

private:
    bool removeEntry(const NamedObject* object, bool tell);
    void addToAncestors(int32_t delta);
};

class SceneGraph : public ConsoleCommandReceiver {
public:
    SceneGraph();
    // Lets go of the objects still held (the engine destroys the objects
    // before the graph, so normally there are none).
    ~SceneGraph() override;
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    // Nothing when the object is already in an octree node. With connect,
    // the graph follows the object's destruction and its moves.
    void addObject(BaseObjekt* object, bool connect);
    void removeObject(BaseObjekt* object, bool disconnect);

    // The lists of a render pass; each appends to the list.
    void getVisibleObjects(const Camera& camera, std::vector<BaseObjekt*>& list) const;
    // Appends what the camera sees, then drops the list's objects not
    // enabled in the pass (when a pass path is given) and sorts the list into
    // render order when asked.
    void getRenderList(const Camera& camera, std::vector<BaseObjekt*>& list, const std::vector<std::wstring>* pass,
                       bool sortList) const;
    static void calcCameraParams(const Camera& camera, const std::vector<BaseObjekt*>& list,
                                 const platform::math::Vector3* position);
    // Moves instanced objects into their masters' instance lists and puts
    // the masters first, once per call.
    void createInstanceList(std::vector<BaseObjekt*>& list);
    // Prioritised objects by rising priority, then opaque objects grouped by
    // effect, then transparent objects from far to near; stable.
    static void sort(std::vector<BaseObjekt*>& list);
    // Publishes the sun's maps to the objects and, once per light change,
    // its light to the first object of the list.
    void setLightParams(const std::vector<BaseObjekt*>& list);

    SunLightSystem& getSunLightSystem() { return sunLightSystem; }
    const OctreeNode& getRoot() const { return root; }
    OctreeNode& getRoot() { return root; }
    uint32_t getInstanceFrameId() const { return instanceFrameId; }
    uint32_t getLightCounter() const { return lightCounter; }

    // The registry SG_addObject and SG_removeObject look names up in; the
    // engine's object manager unless one is set.
    void setObjektManager(ObjektRegistry* objekte) { objektManager = objekte; }

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;
    void completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) override;

    // Slots of the objects' signals.
    void onObjectChanged(BaseObjekt& object);
    void onObjectDestroyed(NamedObject* object);

private:
    void onLightChanged() { ++lightCounter; }
    ObjektRegistry* getObjektManager() const;

    OctreeNode root{AABB()};
    SunLightSystem sunLightSystem;
    // Both start at 1: a new object's stamps are 0, so it is always handled
    // the first time it is met.
    uint32_t instanceFrameId = 1;
    uint32_t lightCounter = 1;
    ObjektRegistry* objektManager = nullptr;
};

}  // namespace Orvo
