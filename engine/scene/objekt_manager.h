#pragma once
// The scene's object manager: the scene objects by name (a registry of
// BaseObjekt), the object factory by TYPE, the scene loader, the OBJ_
// console commands and the object editor (an edit object picked, moved,
// scaled and rotated with the mouse), and the debug geometry the objects
// share (one box of vertex and index buffers that every bounding box is
// drawn through) with the pick ray through a screen point.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/bounding_volumes.h"
#include "engine/runtime/input/input_codes.h"
#include "engine/scene/base_objekt.h"
#include "engine/scene/objekt_registry.h"
#include "platform/math/vector.h"

namespace platform::gfx {
class VertexBuffer;
class IndexBuffer;
}  // namespace platform::gfx

namespace Orvo {

class Camera;
class KeyState;
class MouseState;
class SceneGraph;

class ObjektManager : public MySingleObjektManager<BaseObjekt> {
public:
    using Maker = std::function<BaseObjekt*(XMLNode&, ObjektManager*)>;

    // Registers the OBJ_ commands and follows the device interface's lost
    // and reset signals and the input states' key and mouse signals (each
    // when it exists).
    ObjektManager();
    ~ObjektManager() override;
    ObjektManager(const ObjektManager&) = delete;
    ObjektManager& operator=(const ObjektManager&) = delete;

    // The factory: the kind registered under the node's TYPE attribute
    // (compared exactly); another or no TYPE makes the kind registered
    // under "MESH". A new object with one reference, or null when no kind
    // fits. The factory starts with engineObjektKinds(); registerKind adds
    // a kind or replaces the one of its TYPE.
    static BaseObjekt* createObjekt(XMLNode& node, ObjektManager* owner);
    static void registerKind(const std::wstring& type, Maker maker);
    // Set from a scene file; a CLIPMAP becomes a height-map terrain while
    // it is set, with heightMapFromClipmap telling that terrain so.
    static bool makeClipmap2Heightmap;
    static bool heightMapFromClipmap;
    static std::wstring heightmapEffect;

    // Reads a scene file's root: its objects are registered (the registry
    // holding their only reference), built in phases and put into the scene
    // graph as the file's lists and their own flags say. The objects in
    // file order, then those of the arrangements.
    std::vector<BaseObjekt*> loadScene(XMLNode& root);
    // Makes the copies of an OBJEKT_ANORDNUNG node (objekt_anordnung.cpp).
    // Its placings by count (RANDOM, SPLINE, PARAMETER, TREE) make at most
    // MAX_COUNTED_COPIES together; each copy is an object of the registry
    // and the scene graph. The INSTANZ entries count no copy.
    static constexpr int32_t MAX_COUNTED_COPIES = 5000;
    virtual std::vector<BaseObjekt*> loadObjektAnordnung(XMLNode& node);
    // Degrees in (-90, 270] of a 2D direction.
    static float getDirectionAngle(const platform::math::Vector2& direction);
    // The graph objects go into; the engine's unless one is set.
    void setSceneGraph(SceneGraph* graph) { sceneGraph_ = graph; }
    SceneGraph* getSceneGraph() const;

    // Removing the edit object drops it from the editor; removing a loaded
    // object drops it from the last-loaded list.
    bool remove(const std::wstring& name) override;
    bool remove(BaseObjekt* object) override;
    // Also resets the editor and empties the last-loaded list.
    void clear() override;
    const std::vector<BaseObjekt*>& getLastLoaded() const { return lastLoaded_; }

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;
    void completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) override;

    // NAME, then POSITION, ROTATION_QUAT and SCALE of the object.
    static void writeTransform(XMLNode& node, const BaseObjekt* object);

    // (Re)creates the shared debug box buffers on the current device; does
    // nothing once they exist or while there is no device.
    void createBoundingBoxMesh();
    // Drops the box buffers (device lost); the next create makes them again.
    void releaseBoundingBoxMesh();
    bool hasBoundingBoxMesh() const { return boundingBoxMesh_; }
    // Draws the box in one colour (0xAARRGGBB) as triangles, or as their
    // edges, with culling off and lighting off, which it then turns back to
    // CULL_CCW and on; a wireframe draw puts the fill mode back as it was.
    // Without the box buffers nothing is drawn and no state changes.
    void drawBoundingBox(const AABB& box, uint32_t colour, bool solid);

    // The ray from the camera's position through a pixel of the display.
    static void getPickRay(const platform::math::Vector2& screenPoint, const Camera& camera,
                           platform::math::Vector3& origin, platform::math::Vector3& direction);

    // Picking under the mouse with the active camera: the nearest visible
    // object hit (null without camera or hit), the point hit (the ray's
    // origin without a hit), the point where the ray meets the drag plane.
    BaseObjekt* pickObjekt(const platform::math::Vector2& mouse);
    platform::math::Vector3 pickPoint(const platform::math::Vector2& mouse);
    bool pickDragPoint(const platform::math::Vector2& mouse, platform::math::Vector3& out, int32_t plane,
                       const platform::math::Vector3& reference, float extra);

    // The editor's handlers of the input signals.
    void onEditorKeyDown(KeyState& keys, const unsigned char& key);
    void onEditorMouseDown(MouseState& mouse, const OrvoMouseButton& button);
    void onEditorMouseUp(MouseState& mouse, const OrvoMouseButton& button);
    void onEditorMouseMove(MouseState& mouse, const OrvoAchse& axis);

    // The editor's state.
    int32_t getEditMode() const { return editMode_; }
    int32_t getEditKind() const { return editKind_; }
    bool getMouseMode() const { return mouseMode_; }
    uint32_t getAxisMask() const { return axisMask_; }
    int32_t getDragPlane() const { return dragPlane_; }
    float getDragDistance() const { return dragDistance_; }
    const platform::math::Vector3& getDragPoint() const { return dragPoint_; }
    BaseObjekt* getEditObjekt() const { return editObjekt_.get(); }
    // Holds one reference on the object (null drops it).
    void setEditObjekt(BaseObjekt* object);

private:
    // The OBJ_ console commands, one handler each.
    struct Command;

    void dropLastLoaded(BaseObjekt* object);
    void releaseLastLoaded();
    // Lets go of the copies (objects with a master other than themselves)
    // before the rest: a master that goes first hands its whole group to a
    // member, and that member again when it goes, so a group of thousands
    // took the square of its size to tear down.
    void releaseCopies();
    void grab(const platform::math::Vector3& reference);
    // Copies the edit object under "<master>_INSTANZ_<id>"; the copy becomes
    // the edit object in the scene graph. False when it could not be listed.
    bool cloneEditObjekt();
    platform::math::Vector2 mousePosition() const;
    bool keyDown(unsigned char key) const;
    void insertIntoGraph(BaseObjekt* object);

    bool boundingBoxMesh_ = false;
    std::shared_ptr<platform::gfx::VertexBuffer> boxVertices_;
    std::shared_ptr<platform::gfx::IndexBuffer> boxTriangles_;
    std::shared_ptr<platform::gfx::IndexBuffer> boxLines_;

    int32_t editMode_ = 0;
    bool mouseMode_ = false;
    int32_t editKind_ = 0;
    uint32_t axisMask_ = 7;
    platform::math::Vector3 dragPoint_;
    platform::math::Vector3 dragOffset_;
    platform::math::Vector3 savedScale_;
    int32_t dragPlane_ = 0;
    float dragDistance_ = 0.0f;
    Ref<BaseObjekt> editObjekt_;

    // The objects of the last scene file loaded; one reference each, given
    // up when they leave the registry, so the list never reaches a freed one.
    RefList<BaseObjekt> lastLoaded_;
    SceneGraph* sceneGraph_ = nullptr;
    KeyState* keys_ = nullptr;
    MouseState* mouse_ = nullptr;
};

// The engine's own kinds by TYPE (MESH, CLIPMAP, WATER, ...): the factory
// starts with them. Defined beside the kinds (objekt_kinds.cpp), so the
// manager itself includes none of them.
std::map<std::wstring, ObjektManager::Maker> engineObjektKinds();

}  // namespace Orvo
