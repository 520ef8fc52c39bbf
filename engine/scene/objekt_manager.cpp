/*
 * Turns scene descriptions into registered objects and takes them down again. loadScene makes each
 * OBJEKT node through createObjekt, which looks its TYPE up in a static table of makers; it then
 * builds the registered objects phase by phase, puts them into the scene graph and finally makes
 * the copies of the arrangements. The clipmap flags are static and carry state from loadScene
 * through createObjekt to the terrain being made, so two scenes must not load at once. Removing
 * and clearing also let go of the references the editor and the last-loaded list hold beside the
 * registry's.
 */
#include "engine/scene/objekt_manager.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/scene_splines.h"
#include "platform/gfx/buffers.h"

namespace Orvo {

bool ObjektManager::makeClipmap2Heightmap = false;
bool ObjektManager::heightMapFromClipmap = false;
std::wstring ObjektManager::heightmapEffect;

namespace {

// Filled on first use, so registerKind works before a manager exists; the returned reference lets
// it write into the same table createObjekt searches.
std::map<std::wstring, ObjektManager::Maker>& kinds() {
    // The engine's kinds; tests may add or replace their own.
    static std::map<std::wstring, ObjektManager::Maker> makers = engineObjektKinds();
    return makers;
}

// Order and duplicates are kept. A null node gives an empty vector, so loadScene needs no check of
// its own for a list the scene leaves out.
std::vector<std::wstring> freeValues(const XMLNode* node) {
    std::vector<std::wstring> names;
    if (!node) return names;
    for (uint32_t i = 0; i < node->getValueCount(); ++i) names.push_back(node->getValue(i)->copyValue());
    return names;
}

bool contains(const std::vector<std::wstring>& names, const std::wstring& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

ObjektManager::ObjektManager() {
    addCommand(L"OBJ_SetPosition", 1,
               L"OBJ_setPosition Objektname x y z; setzt das Objekt auf die angegebene Position");
    addCommand(L"OBJ_SetScale", 1, L"OBJ_setScale Objektname x y z; skaliert das Objekt auf die angegebene Größe");
    addCommand(L"OBJ_SetRotationYawPitchRoll", 1,
               L"OBJ_setRotationYawPitchRoll Objektname yaw pitch roll; rotiert das Objekt");
    addCommand(L"OBJ_SetRotationEuler", 1,
               L"OBJ_setRotationEuler Objektname heading attitude bank; rotiert das Objekt");
    addCommand(L"obj_SetRotationQuaternion", 1,
               L"obj_setRotationQuaternion Objektname x y z w; rotiert das Objekt auf den angegebenen Quaternion");
    addCommand(L"OBJ_Clone", 2, L"OBJ_clone Objektname KlonObjektname; erstellt eine Kopie des Objekts");
    addCommand(L"OBJ_Remove", 1, L"OBJ_Remove Objektname; löscht das Objekts");
    addCommand(L"OBJ_LoadFile", 1, L"OBJ_LoadFile Filename toSG phy del; lädt das angegebene File");
    addCommand(L"OBJ_Remove_Last_Loaded", 0, L"OBJ_Remove_Last_Loaded; löscht die zuletzt geladenen Objekte!");
    addCommand(L"OBJ_SetEditMode", 1, L"OBJ_SetEditMode None/Move/Scale/Rotate/Velo; aktiviert den Editormode");
    addCommand(L"OBJ_SetEditMouseMode", 1, L"OBJ_SetMouseMode 0/1; aktiviert den MouseModus");
    addCommand(L"OBJ_SetAxisMode", 1, L"OBJ_SetAxisMode x/y/z/; setzt welche Achsen verändert werden");
    addCommand(L"OBJ_SetEditObject", 1, L"OBJ_SetEditObject Name; setzt das zu bearbeitenden Objekt");
    addCommand(L"OBJ_EditCloneSaveOld", 1,
               L"OBJ_EditCloneSaveOld KlonObjektname; speichert alte Objektdaten, kopiert das Objekt fügt es in den "
               L"Scenegraph und setzt es als zu bearbeitendes Objekt");
    addCommand(L"OBJ_EditCloneOld", 1,
               L"OBJ_EditCloneOld KlonObjektname; kopiert das Objekt fügt es in den Scenegraph und setzt es als zu "
               L"bearbeitendes Objekt");
    addCommand(L"OBJ_EditCloneArray", 4,
               L"OBJ_EditCloneArray O1 N FAK OFFSETFAK [X/Y/Z] world/cam/lokal; kopiert das Objekt und fügt es Nmal "
               L"in lokaler X/Y/Z Richtung ein");
    addCommand(L"OBJ_EditCopyTransforms", 1,
               L"OBJ_EditCloneArray KlonObjektname; kopiert die Transformdaten von KlonObjektname auf das "
               L"selektierte Objekt");
    addCommand(L"OBJ_EditCloneNTimes", 2,
               L"OBJ_EditCloneNTimes O1 N [dV | O2] | ; kopiert das Objekt O1 N-mal und verschiebt es jedesmal um dV "
               L"oder |O1 O2|");
    addCommand(L"OBJ_SaveObjectTransform_Instances", 2,
               L"OBJ_SaveObjectTransform_Instances filename Objektnamen ; speichert alte Instancentransformationen");
    addCommand(L"OBJ_SaveObjectTransform", 2,
               L"OBJ_SaveObjectTransform filename Objektnamen ; speichert die Transformdaten des Objekts");
    addCommand(L"OBJ_SaveObject", 2, L"OBJ_SaveObjectTransform filename Objektnamen ; speichert das Objekt");
    addCommand(L"OBJ_SaveObject_Instances", 2,
               L"OBJ_SaveObject_Instances filename Objektnamen as_instances(0/1) ; speichert alte Instancen des "
               L"Objekts ");
    addCommand(L"OBJ_SaveAllVisibleObjects", 1,
               L"OBJ_SaveAllVisibleObjects filename [mode]; speichert alle im Levelsichtbaren Objekte");
    addCommand(L"OBJ_ToggleLicht", 2, L"OBJ_ToggleLicht O1 [0|1]; schaltet das Licht des Objektes an/aus");

    // Signals are connected just for what exists at this moment: a device interface made after
    // this constructor is not followed.
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.connect(this, &ObjektManager::releaseBoundingBoxMesh);
        d3d->onDeviceReset.connect(this, &ObjektManager::createBoundingBoxMesh);
    }
    // Without an input interface keys_ and mouse_ stay null, and code reading them has to allow
    // for that.
    if (DirectInputInterface::hasInstance()) {
        DirectInputState& input = DirectInputInterface::getDirectInputState();
        keys_ = &input.keyState;
        mouse_ = &input.mouseState;
        keys_->onKeyDown.connect(this, &ObjektManager::onEditorKeyDown);
        mouse_->onButtonDown.connect(this, &ObjektManager::onEditorMouseDown);
        mouse_->onButtonUp.connect(this, &ObjektManager::onEditorMouseUp);
        mouse_->onAxisMoved.connect(this, &ObjektManager::onEditorMouseMove);
    }
}

// The editor and the last-loaded list give up their references first, then the copies leave the
// registry, so the final clear no longer meets a master with its copies still listed.
ObjektManager::~ObjektManager() {
    releaseBoundingBoxMesh();
    setEditObjekt(nullptr);
    releaseLastLoaded();
    releaseCopies();
    MySingleObjektManager::clear();
}

BaseObjekt* ObjektManager::createObjekt(XMLNode& node, ObjektManager* owner) {
    std::wstring type;
    if (const XMLAttribute* attribute = node.findAttribute(L"TYPE")) type = attribute->copyValue();
    if (type == L"HEIGHTMAP") {
        // The flag is static and may still be set from an earlier converted clipmap, so a real
        // HEIGHTMAP turns it off before its maker runs.
        heightMapFromClipmap = false;
    } else if (type == L"CLIPMAP" && makeClipmap2Heightmap) {
        // With the conversion on, TYPE "CLIPMAP" is looked up as "HEIGHTMAP", which in the
        // engine's table gives a HeightMapObjekt. The flag has to be set before the maker is
        // called, since the type alone no longer tells the two apart.
        heightMapFromClipmap = true;
        type = L"HEIGHTMAP";
    }
    auto& makers = kinds();
    auto kind = makers.find(type);
    if (kind == makers.end()) {
        // No TYPE at all is the plain mesh by intent; a TYPE that names no
        // kind is most likely a typing error in the scene file.
        if (!type.empty()) {
            std::wstring name;
            if (const XMLAttribute* attribute = node.findAttribute(L"NAME")) name = attribute->copyValue();
            const std::wstring source = node.describeSource();
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                       L"Scene object \"" + name + L"\": unknown TYPE \"" + type + L"\"" +
                           (source.empty() ? L"" : L" in " + source) + L", made as a mesh\n");
        }
        kind = makers.find(L"MESH");
    }
    // Covers two cases: no MESH entry to fall back on, and a kind registered with an empty Maker,
    // whose call would throw std::bad_function_call.
    if (kind == makers.end() || !kind->second) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Scene object of TYPE \"" + type + L"\" cannot be made: no such kind is built in\n");
        return nullptr;
    }
    return kind->second(node, owner);
}

// The table is shared by all managers, so a replacement counts for every later createObjekt;
// objects already made stay as they are.
void ObjektManager::registerKind(const std::wstring& type, Maker maker) { kinds()[type] = std::move(maker); }

ObjektRegistry* engineObjekte() {
    return OrvoEngine::hasInstance() ? OrvoEngine::getInstance()->getObjektManager() : nullptr;
}

SceneGraph* ObjektManager::getSceneGraph() const {
    // A graph set by hand wins over the engine's, so a manager can fill its own graph even when
    // there is no engine.
    if (sceneGraph_) return sceneGraph_;
    return OrvoEngine::hasInstance() ? OrvoEngine::getInstance()->getSceneGraph() : nullptr;
}

void ObjektManager::insertIntoGraph(BaseObjekt* object) {
    if (SceneGraph* graph = getSceneGraph()) graph->addObject(object, true);
}

std::vector<BaseObjekt*> ObjektManager::loadScene(XMLNode& root) {
    // The objects find their effect bundles as they are made.
    loadSceneEffects();
    // Static as well, so it is cleared before the attribute is read; the setting of the previous
    // scene must not carry over. It has to be settled before the first createObjekt below.
    makeClipmap2Heightmap = false;
    readAttributeFlag(root, L"MAKE_CLIPMAP_2_HEIGHTMAP", makeClipmap2Heightmap);
    if (makeClipmap2Heightmap) {
        if (const XMLAttribute* effect = root.findAttribute(L"HEIGHTMAP_EFFECT")) heightmapEffect = effect->copyValue();
    }
    // Streets, arrangements and terrains find the scene's paths by name.
    registerSceneSplines(root);
    std::vector<BaseObjekt*> loaded;
    int32_t phases = 0;
    for (XMLNode& description : root.childrenNamed(L"OBJEKT")) {
        BaseObjekt* object = createObjekt(description, this);
        if (!object) continue;
        // Read before add, because a refused object may already be freed when add returns.
        const int32_t kind = object->getKind();
        // A taken name: the registry releases the newcomer.
        if (!add(object, true)) continue;
        loaded.push_back(object);
        phases = std::max(phases, kind);
    }
    const std::vector<std::wstring> add2Graph = freeValues(root.getChild(L"ADD_2_SCENEGRAPH"));
    const std::vector<std::wstring> keepOut = freeValues(root.getChild(L"DONTADD_2_SCENEGRAPH"));
    // The highest kind sets the number of phases, and every object goes through all of them: with
    // kinds 1 and 3, both objects get build(0), build(1) and build(2). The phase is the outer
    // loop, so an object in phase 1 can rely on all others having finished phase 0. If no kind is
    // above 0, build is not called.
    for (int32_t phase = 0; phase < phases; ++phase)
        for (BaseObjekt* object : loaded) object->build(phase);
    for (BaseObjekt* object : loaded) {
        bool insert = object->insertInSceneGraph;
        // The order decides a conflict: a name in both lists is first kept out and then put in, so
        // ADD_2_SCENEGRAPH wins over both the other list and the object's own flag.
        if (contains(keepOut, object->getName())) insert = false;
        if (contains(add2Graph, object->getName())) insert = true;
        if (insert) insertIntoGraph(object);
    }
    // Runs last, when the file's own objects are registered and built. The copies are appended
    // after the phase and graph loops, so neither loop touches them.
    for (XMLNode& arrangement : root.childrenNamed(L"OBJEKT_ANORDNUNG")) {
        const std::vector<BaseObjekt*> made = loadObjektAnordnung(arrangement);
        loaded.insert(loaded.end(), made.begin(), made.end());
    }
    // CREATE_PHYSX and DONTCREATE_PHYSX name objects for a physics engine
    // the program does not have.
    return loaded;
}

// loadObjektAnordnung: objekt_anordnung.cpp.

float ObjektManager::getDirectionAngle(const platform::math::Vector2& direction) {
    // atan covers just the right half plane, so the left half gets 180 degrees added: (1, -1)
    // gives -45, (-1, 0) gives 180 and (-1, -1) gives 45 + 180 = 225. A zero x is handled apart to
    // avoid the division: (0, 1) gives 90 and (0, -1) gives 270.
    const platform::math::Vector2 d = platform::math::vec2Normalize(direction);
    double angle;
    if (d.x > 0.0f)
        angle = std::atan(double(d.y) / d.x);
    else if (d.x == 0.0f)
        angle = d.y < 0.0f ? 3.0 * 3.14159265358979323846 / 2.0 : 3.14159265358979323846 / 2.0;
    else
        angle = std::atan(double(d.y) / d.x) + 3.14159265358979323846;
    return float(angle * 57.2957763671875);
}

// The temporary takes its reference before the old one is dropped, so setting the current edit
// object again cannot free it in between.
void ObjektManager::setEditObjekt(BaseObjekt* object) { editObjekt_ = Ref<BaseObjekt>(object); }

void ObjektManager::dropLastLoaded(BaseObjekt* object) { lastLoaded_.erase(object); }

void ObjektManager::releaseLastLoaded() { lastLoaded_.clear(); }

bool ObjektManager::remove(const std::wstring& name) {
    // Looked up before the removal, since the last-loaded list is searched by pointer and the name
    // finds nothing afterwards.
    BaseObjekt* object = get(name);
    if (editObjekt_ && editObjekt_->getName() == name) setEditObjekt(nullptr);
    // Kept until the registry and the list have both let go.
    const Ref<BaseObjekt> kept(object);
    const bool removed = MySingleObjektManager::remove(name);
    if (object && removed) dropLastLoaded(object);
    return removed;
}

bool ObjektManager::remove(BaseObjekt* object) {
    if (!object) return false;
    // Compared by pointer, unlike the overload by name, so another object that happens to share
    // the name stays in the editor.
    if (editObjekt_.get() == object) setEditObjekt(nullptr);
    const Ref<BaseObjekt> kept(object);
    const bool removed = MySingleObjektManager::remove(object);
    if (removed) dropLastLoaded(object);
    return removed;
}

// Puts the editor's modes back to their initial values and empties the registry. The graph set by
// setSceneGraph, the box buffers and the signal connections are kept, so the manager can load the
// next scene at once.
void ObjektManager::clear() {
    setEditObjekt(nullptr);
    editMode_ = 0;
    editKind_ = 0;
    dragPlane_ = 0;
    axisMask_ = 7;
    mouseMode_ = false;
    releaseLastLoaded();
    releaseCopies();
    MySingleObjektManager::clear();
}

void ObjektManager::releaseCopies() {
    // Names are collected first because removing an entry while iterating over the registry would
    // invalidate the loop.
    std::vector<std::wstring> copies;
    for (const auto& [name, object] : entries()) {
        const BaseObjekt* master = object ? object->getInstanceMaster() : nullptr;
        // A master that names itself is not a copy: with master A and copies B and C, B and C are
        // collected and A is left for the caller's clear.
        if (master && master != object) copies.push_back(name);
    }
    // The base version skips the editor and the last-loaded list, so callers must have emptied
    // both beforehand, as clear and the destructor do.
    for (const std::wstring& name : copies) MySingleObjektManager::remove(name);
}

}  // namespace Orvo
