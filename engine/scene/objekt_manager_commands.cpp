// The object manager's OBJ_ console commands and their completion.

#include <algorithm>
#include <set>
#include <unordered_set>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_manager.h"
#include "engine/scene/console_paths.h"
#include "engine/scene/coords_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "platform/os/numbers.h"

namespace Orvo {

using platform::math::Matrix;
using platform::math::Quaternion;
using platform::math::Vector3;
using platform::os::formatGeneral;

namespace {

// Edits, copies, loads and saves scene objects from typed console lines. handleCommand looks the
// name up in Command::kTable, checks the first argument as the entry demands and calls the
// handler, which works on the manager's registry and edit state and sets a reply on the line. The
// save handlers build an XML tree and hand it to saveConsoleFile; the copy handlers clone an
// object, name it and add it to the registry. Loaded objects are kept in lastLoaded_ so that a
// later command can remove them together. completeCommand stands apart and only proposes text for
// a line still being typed.
const wchar_t* const kNotFound = L"Objekt nicht gefunden!";
const wchar_t* const kNoEditObject = L"kein zu bearbeitendes Objekt!";
const wchar_t* const kBadFileName = L"Dateiname nicht erlaubt!";
// Copies one copy command makes at most: each is registered and goes into
// the scene graph, so a count typed in error would run for minutes.
constexpr int32_t kMaxCopiesPerCommand = 10000;

std::wstring number(float value) { return formatGeneral(value); }

std::wstring vectorText(const Vector3& v) { return number(v.x) + L" " + number(v.y) + L" " + number(v.z); }

void addVector(XMLNode& node, const wchar_t* name, const Vector3& v) {
    XMLNode& child = node.addChild(name);
    child.addAttribute(L"X", v.x);
    child.addAttribute(L"Y", v.y);
    child.addAttribute(L"Z", v.z);
}

// A line of a reply: the lines after the first start on a new line.
void appendLine(std::wstring& reply, const std::wstring& line) {
    if (!reply.empty()) reply += L"\n";
    reply += line;
}

// The count of a copy command, cut to kMaxCopiesPerCommand; a cut is
// logged and added to the reply.
int32_t copiesToMake(const std::wstring& command, const std::wstring& object, int32_t asked, std::wstring& reply) {
    // Zero and negative counts pass through as they are; the callers' loops then make no copies.
    if (asked <= kMaxCopiesPerCommand) return asked;
    // Starts with a line break because the callers' reply already holds text. A count of 25000 is
    // reported as cut to 10000.
    reply += L"\nAnzahl " + std::to_wstring(asked) + L" auf " + std::to_wstring(kMaxCopiesPerCommand) +
             L" gekürzt, mehr Kopien nicht auf einmal!";
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
               command + L" " + object + L": " + std::to_wstring(asked) + L" copies asked for, " +
                   std::to_wstring(kMaxCopiesPerCommand) + L" made\n");
    return kMaxCopiesPerCommand;
}

// Writes a console file below the user's folder; false when it could not.
bool saveConsoleFile(const XMLNode& root, const std::wstring& path) { return !path.empty() && saveConfig(root, path); }

// The master's name for a copy's name: the object's own name when others
// are its instances, else its master's.
std::wstring masterName(const BaseObjekt& object) {
    const BaseObjekt* master = object.getInstanceMaster();
    return master ? master->getName() : object.getName();
}

}  // namespace

// Fills a node the caller has already made and named, so the same layout serves a lone TRANSFORM
// root and the INSTANZ entries of a list. A null object leaves the node as it was.
void ObjektManager::writeTransform(XMLNode& node, const BaseObjekt* object) {
    if (!object) return;
    node.addAttribute(L"NAME", object->getName());
    addVector(node, L"POSITION", *object->getPosition());
    XMLNode& rotation = node.addChild(L"ROTATION_QUAT");
    const Quaternion& q = object->getRotation();
    rotation.addAttribute(L"X", q.x);
    rotation.addAttribute(L"Y", q.y);
    rotation.addAttribute(L"Z", q.z);
    rotation.addAttribute(L"W", q.w);
    addVector(node, L"SCALE", *object->getScale());
}

// One OBJ_ command being run: the manager, the typed line and, for the
// commands whose first argument names an object, that object.
struct ObjektManager::Command {
    // What the first argument is, checked before the handler runs: an
    // object's name (one not in the registry is answered "not found"), or
    // the file a save writes below the user's folder (a name not allowed
    // there is answered so).
    enum class First { kAny, kObject, kFile };
    // A row of the command table. run is a member function pointer, called on the Command built
    // for the typed line.
    struct Entry {
        const wchar_t* name;
        First first;
        void (Command::*run)();
    };
    static const Entry kTable[];

    // References to the caller's objects: a Command lives only as long as one handleCommand call
    // and must not be kept.
    ObjektManager& manager;
    ConsoleCommand& command;
    TypedConsoleCommand& line;
    const int32_t argc;
    // Set for kObject entries only, and then not null when the handler runs. The other handlers
    // look objects up themselves, several of them in a local of the same name that hides this one.
    BaseObjekt* object = nullptr;
    // Set for kFile entries only, and then not empty when the handler runs.
    std::wstring path{};

    // Counts arguments from 1, while line counts from 0: arg(2) is line.getArg(1). Handlers use
    // both ways, so getArgInt(1) in a handler also means the second argument.
    std::wstring arg(int32_t n) const { return line.getArg(n - 1); }
    float argFloat(int32_t n) const { return line.getArgFloat(n - 1); }
    // Reads arguments n to n + 2, so argVector(2) needs an argc of at least 4, which the setters
    // check before calling it.
    Vector3 argVector(int32_t n) const { return Vector3(argFloat(n), argFloat(n + 1), argFloat(n + 2)); }

    void setPosition();
    void setScale();
    void setRotationYawPitchRoll();
    void setRotationEuler();
    void setRotationQuaternion();
    void clone();
    void remove();
    void removeLastLoaded();
    void loadFile();
    void setEditObject();
    void setEditMode();
    void setEditMouseMode();
    void setAxisMode();
    void editCopyTransforms();
    void editCloneSaveOld();
    void saveObjectTransform();
    void saveObjectTransformInstances();
    void saveObjectInstances();
    void saveObject();
    void editCloneNTimes();
    void editCloneArray();
    void saveAllVisibleObjects();
    void toggleLicht();
};

// kObject entries work on one object named first. OBJ_Remove is kAny because it takes several
// names and answers for each. In kFile entries the file comes first, so object names start at the
// second argument. Two names share editCloneSaveOld, which asks the command for its name to tell
// them apart.
const ObjektManager::Command::Entry ObjektManager::Command::kTable[] = {
    {L"OBJ_SetPosition", First::kObject, &Command::setPosition},
    {L"OBJ_SetScale", First::kObject, &Command::setScale},
    {L"OBJ_SetRotationYawPitchRoll", First::kObject, &Command::setRotationYawPitchRoll},
    {L"OBJ_SetRotationEuler", First::kObject, &Command::setRotationEuler},
    {L"obj_SetRotationQuaternion", First::kObject, &Command::setRotationQuaternion},
    {L"OBJ_Clone", First::kObject, &Command::clone},
    {L"OBJ_Remove", First::kAny, &Command::remove},
    {L"OBJ_Remove_Last_Loaded", First::kAny, &Command::removeLastLoaded},
    {L"OBJ_LoadFile", First::kAny, &Command::loadFile},
    {L"OBJ_SetEditObject", First::kAny, &Command::setEditObject},
    {L"OBJ_SetEditMode", First::kAny, &Command::setEditMode},
    {L"OBJ_SetEditMouseMode", First::kAny, &Command::setEditMouseMode},
    {L"OBJ_SetAxisMode", First::kAny, &Command::setAxisMode},
    {L"OBJ_EditCopyTransforms", First::kAny, &Command::editCopyTransforms},
    {L"OBJ_EditCloneSaveOld", First::kAny, &Command::editCloneSaveOld},
    {L"OBJ_EditCloneOld", First::kAny, &Command::editCloneSaveOld},
    {L"OBJ_SaveObjectTransform", First::kFile, &Command::saveObjectTransform},
    {L"OBJ_SaveObjectTransform_Instances", First::kFile, &Command::saveObjectTransformInstances},
    {L"OBJ_SaveObject_Instances", First::kFile, &Command::saveObjectInstances},
    {L"OBJ_SaveObject", First::kFile, &Command::saveObject},
    {L"OBJ_EditCloneNTimes", First::kObject, &Command::editCloneNTimes},
    {L"OBJ_EditCloneArray", First::kObject, &Command::editCloneArray},
    {L"OBJ_SaveAllVisibleObjects", First::kFile, &Command::saveAllVisibleObjects},
    {L"OBJ_ToggleLicht", First::kAny, &Command::toggleLicht},
};

void ObjektManager::handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) {
    // The first matching entry runs and ends the search. A name that matches no entry leaves the
    // line's result unset.
    for (const Command::Entry& entry : Command::kTable) {
        if (!command.isName(entry.name)) continue;
        Command call{*this, command, line, line.getArgCount()};
        // The condition also stores the object it finds, so a handler behind a kObject entry can
        // use object without a null check.
        if (entry.first == Command::First::kObject && !(call.object = get(call.arg(1))))
            return line.setResult(kNotFound);
        if (entry.first == Command::First::kFile && (call.path = consoleOutputPath(call.arg(1))).empty())
            return line.setResult(kBadFileName);
        return (call.*entry.run)();
    }
}

void ObjektManager::Command::setPosition() {
    // With too few arguments nothing is changed and the reply reports the present value, so the
    // command also serves as a query. The scale and rotation commands work the same way.
    if (argc >= 4) object->setPosition(argVector(2));
    line.setResult(L"Objekt auf Position " + vectorText(*object->getPosition()));
}

void ObjektManager::Command::setScale() {
    if (argc >= 4) object->setScale(argVector(2));
    line.setResult(L"Objekt skaliert auf " + vectorText(*object->getScale()));
}

void ObjektManager::Command::setRotationYawPitchRoll() {
    if (argc >= 4) object->setRotation(argFloat(2), argFloat(3), argFloat(4));
    // Read back from the object, so the reply shows the angles it now reports and not the typed
    // ones.
    const Vector3 r = object->getYawPitchRoll();
    line.setResult(L"Objekt rotiert auf Yaw: " + number(r.x) + L" Pitch: " + number(r.y) + L" Roll: " + number(r.z));
}

void ObjektManager::Command::setRotationEuler() {
    if (argc >= 4) object->setRotationEuler(argFloat(2), argFloat(3), argFloat(4));
    const Vector3 r = object->getHeadingAttitudeBank();
    line.setResult(L"Objekt rotiert auf Heading: " + number(r.x) + L" Attitude: " + number(r.y) + L" Bank: " +
                   number(r.z));
}

void ObjektManager::Command::setRotationQuaternion() {
    // Five arguments: the name and four components. They are normalized because a rotation needs a
    // unit quaternion; typing 0 0 0 2 sets 0 0 0 1.
    if (argc >= 5) {
        object->setRotationQuaternion(
            platform::math::quaternionNormalize(Quaternion{argFloat(2), argFloat(3), argFloat(4), argFloat(5)}));
    }
    const Quaternion& q = object->getRotation();
    line.setResult(L"Objekt rotiert auf x: " + number(q.x) + L" y: " + number(q.y) + L" z: " + number(q.z) + L" w: " +
                   number(q.w));
}

void ObjektManager::Command::clone() {
    BaseObjekt* copy = object->clone();
    // Kinds that cannot be copied (trees, roads, the height-map terrain).
    if (!copy) return line.setResult(L"Objekt kann nicht kopiert werden!");
    copy->setName(arg(2));
    // No insertIntoGraph call follows here, unlike in the OBJ_EditClone commands.
    line.setResult(manager.add(copy, true) ? L"Objekt kopiert!" : L"Objekt existiert bereits!");
}

void ObjektManager::Command::remove() {
    std::wstring reply;
    for (int32_t n = 1; n <= argc; ++n) {
        BaseObjekt* object = manager.get(arg(n));
        if (object) manager.remove(object);
        // remove may have freed the object, so from here the pointer is only compared with null
        // and the name comes from the argument. A name typed twice is reported as not found the
        // second time.
        appendLine(reply, arg(n) + (object ? L" Objekt entfernt!" : L" nicht gefunden!"));
    }
    line.setResult(reply);
}

void ObjektManager::Command::removeLastLoaded() {
    // Taken first, because the steps below change the list.
    const std::size_t count = manager.lastLoaded_.size();
    // Each entry holds a reference, so none is freed while listed; an
    // object already removed is simply no longer in the registry.
    const std::vector<BaseObjekt*> listed = manager.lastLoaded_;
    // Walks a copy, since remove can take entries out of lastLoaded_ during the loop.
    for (BaseObjekt* object : listed) manager.remove(object);
    manager.releaseLastLoaded();
    line.setResult(platform::os::formatUInt(count) + L" Objekte entfernt");
}

void ObjektManager::Command::loadFile() {
    XMLNode root;
    // On failure the reply is empty and the reason goes to the log. The list from the previous
    // load is kept.
    if (!loadConfig(root, arg(1), CONFIG_SOURCE_FILE)) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"OBJ_LoadFile: the scene file \"" + arg(1) + L"\" cannot be read, nothing loaded\n");
        return line.setResult(L"");
    }
    std::vector<BaseObjekt*> loaded = manager.loadScene(root);
    // Released only after the new scene has been loaded; from here OBJ_Remove_Last_Loaded applies
    // to the new objects alone.
    manager.releaseLastLoaded();
    for (BaseObjekt* object : loaded) manager.lastLoaded_.push_back(Ref<BaseObjekt>(object));
    // Counts what was loaded, including objects that the fourth argument removes again just below.
    line.setResult(platform::os::formatUInt(loaded.size()) + L" Objekte geladen");
    // del: the objects leave the registry (and the list) at once, so the
    // scene-graph step below never sees them.
    if (argc >= 4 && line.getArgBool(3)) {
        for (BaseObjekt* object : loaded) manager.remove(object);
    }
    if (argc >= 2 && line.getArgBool(1)) {
        // Uses what is left in lastLoaded_ and not loaded, whose pointers may be stale after the
        // removal above. The copy keeps the walk independent of changes to the list.
        const std::vector<BaseObjekt*> listed = manager.lastLoaded_;
        for (BaseObjekt* object : listed) manager.insertIntoGraph(object);
    }
}

void ObjektManager::Command::setEditObject() {
    BaseObjekt* object = manager.get(arg(1));
    // The result is passed on even when it is null, which is why the commands that work on the
    // edit object test editObjekt_ first.
    manager.setEditObjekt(object);
    line.setResult(object ? L"Objekt wird bearbeitet!" : kNotFound);
}

void ObjektManager::Command::setEditMode() {
    struct Mode {
        const wchar_t* word;
        int32_t mode, kind;
        const wchar_t* reply;
    };
    // Mode and kind belong together and are set as a pair. The three move variants have modes 1, 2
    // and 3 but share kind 1; scale is 4 and 2, rotate 5 and 3, velo 6 and 4.
    static const Mode modes[] = {
        {L"none", 0, 0, L"Editormode aus"},       {L"mouse_local_space", 3, 1, L"Editormode Move in Local Space"},
        {L"move", 1, 1, L"Editormode: Move"},     {L"move_cam_space", 2, 1, L"Editormode: Move in Cam Space"},
        {L"scale", 4, 2, L"Editormode: Scale"},   {L"rotate", 5, 3, L"Editormode: Rotate"},
        {L"velo", 6, 4, L"Editormode: Velocity"},
    };
    const std::wstring word = line.getArgLower(0);
    for (const Mode& mode : modes) {
        if (word != mode.word) continue;
        manager.editMode_ = mode.mode;
        manager.editKind_ = mode.kind;
        return line.setResult(mode.reply);
    }
    // An unknown word leaves mode and kind as they were and gives an empty reply.
    line.setResult(L"");
}

void ObjektManager::Command::setEditMouseMode() {
    manager.mouseMode_ = line.getArgBool(0);
    // The gizmo is the registered object named COORDS. If there is none, or it is of another type,
    // the cast gives null and only the flag changes.
    if (auto* gizmo = dynamic_cast<CoordsObjekt*>(manager.get(L"COORDS"))) {
        if (SceneGraph* graph = manager.getSceneGraph()) {
            if (manager.mouseMode_)
                graph->addObject(gizmo, true);
            else
                graph->removeObject(gizmo, true);
        }
    }
    line.setResult(L"gesetzt!");
}

void ObjektManager::Command::setAxisMode() {
    // Built anew by each call, so axes from an earlier command do not linger. "x z" gives 1 | 4 =
    // 5, no arguments give 0, and a repeated axis or other word adds nothing.
    manager.axisMask_ = 0;
    for (int32_t n = 0; n < argc; ++n) {
        const std::wstring axis = line.getArgLower(n);
        if (axis == L"x") manager.axisMask_ |= 1;
        if (axis == L"y") manager.axisMask_ |= 2;
        if (axis == L"z") manager.axisMask_ |= 4;
    }
    line.setResult(L"gesetzt!");
}

void ObjektManager::Command::editCopyTransforms() {
    if (!manager.editObjekt_) return line.setResult(kNoEditObject);
    BaseObjekt* source = manager.get(arg(1));
    if (!source) return line.setResult(kNotFound);
    // Position, scale and rotation are taken over; the edit object keeps its name. Passing the
    // rotation as a quaternion avoids a detour through angles.
    manager.editObjekt_->setPosition(*source->getPosition());
    manager.editObjekt_->setScale(*source->getScale());
    manager.editObjekt_->setRotationQuaternion(source->getRotation());
    line.setResult(L"gesetzt!");
}

void ObjektManager::Command::editCloneSaveOld() {
    if (!manager.editObjekt_) return line.setResult(kNoEditObject);
    // OBJ_EditCloneOld arrives here as well and skips the save.
    const bool save = command.isName(L"OBJ_EditCloneSaveOld");
    std::wstring prefix;
    if (save) {
        XMLNode transform(L"TRANSFORM");
        // Must run before setEditObjekt below, after which editObjekt_ would be the copy and the
        // old object's transform would no longer be at hand.
        writeTransform(transform, manager.editObjekt_.get());
        // The file is named after the object, which comes from a scene
        // file: it stays one plain name below the user's folder.
        const bool saved = saveConsoleFile(transform, consoleOutputPath(plainFileName(manager.editObjekt_->getName())));
        // A failed save does not stop the copying; it only changes the start of the reply.
        prefix = saved ? L"gespeichert, " : L"nicht gespeichert, ";
    }
    BaseObjekt* copy = manager.editObjekt_->clone();
    if (copy) copy->setName(arg(1));
    // Covers both a kind that cannot be copied and a copy the registry refuses. The old object
    // then stays the edit object and the mode is unchanged.
    if (!copy || !manager.add(copy, true)) return line.setResult(prefix + L"kopieren fehlgeschlagen");
    manager.setEditObjekt(copy);
    manager.insertIntoGraph(copy);
    // The same pair as the "move" row in setEditMode; the two places must stay in step.
    manager.editMode_ = 1;
    manager.editKind_ = 1;
    line.setResult(prefix + L"kopiert, hinzugefügt Bearbeitungmodus: Move");
}

void ObjektManager::Command::saveObjectTransform() {
    XMLNode root(L"TRANSFORMS");
    std::wstring reply;
    // Argument 1 is the file, so the names start at 2. Names not found are reported and skipped,
    // and the rest are still saved.
    for (int32_t n = 2; n <= argc; ++n) {
        BaseObjekt* object = manager.get(arg(n));
        if (object) writeTransform(root.addChild(L"INSTANZ"), object);
        appendLine(reply, arg(n) + (object ? L"  wird gespeichert!" : L" nicht gefunden!"));
    }
    // The file is written even when no name was found; it then holds just the empty root.
    reply += saveConsoleFile(root, path) ? L"\nDaten gespeichert!" : L"\nDaten nicht gespeichert!";
    line.setResult(reply);
}

void ObjektManager::Command::saveObjectTransformInstances() {
    XMLNode root(L"TRANSFORMS");
    std::wstring reply;
    for (int32_t n = 2; n <= argc; ++n) {
        BaseObjekt* object = manager.get(arg(n));
        BaseObjekt* master = object ? object->getInstanceMaster() : nullptr;
        // Reached both by an unknown name and by an object without a master, and both get the same
        // reply.
        if (!master) {
            appendLine(reply, arg(n) + L" nicht gefunden!");
            continue;
        }
        // Each name adds a group with all instances of its master, so naming one instance is
        // enough to save them all.
        XMLNode& group = root.addChild(L"INSTANZEN");
        group.addAttribute(L"BASENAME", master->getName());
        for (const auto& [id, instance] : master->getInstances()) writeTransform(group.addChild(L"INSTANZ"), instance);
        appendLine(reply, master->getName() + L" " + platform::os::formatUInt(master->getInstances().size()) +
                              L" werden gespeichert!");
    }
    reply += saveConsoleFile(root, path) ? L"\nDaten gespeichert!" : L"\nDaten nicht gespeichert!";
    line.setResult(reply);
}

void ObjektManager::Command::saveObjectInstances() {
    XMLNode root(L"OBJEKTE");
    BaseObjekt* object = manager.get(arg(2));
    BaseObjekt* master = object ? object->getInstanceMaster() : nullptr;
    if (!master) {
        // The empty root is still written when there is nothing to save, and the reply mentions
        // the file only if that fails.
        const bool saved = saveConsoleFile(root, path);
        return line.setResult(arg(2) + L" nicht gefunden!" + (saved ? L"" : L"\nObjekte nicht gespeichert!"));
    }
    // The mode picks the form of the instances: 1 writes transforms in one group, 2 puts that
    // group in an OBJEKT_ANORDNUNG that names the master as source, and any other value writes
    // each instance in full. The master itself is written in full in every mode.
    const int32_t mode = argc >= 3 ? line.getArgInt(2) : 0;
    master->writeConfig(root.addChild(L"OBJEKT"));
    // Adds the group below whichever parent the mode chooses, the root or the arrangement.
    auto instanceGroup = [&](XMLNode& parent) {
        XMLNode& group = parent.addChild(L"INSTANZEN");
        group.addAttribute(L"BASENAME", master->getName());
        for (const auto& [id, instance] : master->getInstances()) writeTransform(group.addChild(L"INSTANZ"), instance);
    };
    if (mode == 1) {
        instanceGroup(root);
    } else if (mode == 2) {
        XMLNode& arrangement = root.addChild(L"OBJEKT_ANORDNUNG");
        XMLNode& source = arrangement.addChild(L"SRC_OBJECT");
        source.addAttribute(L"NAME", master->getName());
        source.addAttribute(L"PROP", 1.0f);
        instanceGroup(arrangement);
    } else {
        for (const auto& [id, instance] : master->getInstances()) instance->writeConfig(root.addChild(L"OBJEKT"));
    }
    // One more than the instances, for the master written first: five instances are reported as 6.
    std::wstring reply = master->getName() + L" " + platform::os::formatUInt(master->getInstances().size() + 1) +
                         L" werden gespeichert!";
    reply += saveConsoleFile(root, path) ? L"\nObjekte gespeichert!" : L"\nObjekte nicht gespeichert!";
    line.setResult(reply);
}

void ObjektManager::Command::saveObject() {
    XMLNode root(L"OBJEKTE");
    std::wstring reply;
    // Tells a file with objects from one with just the empty root; success is announced only for
    // the former, a failed write in either case.
    bool found = false;
    for (int32_t n = 2; n <= argc; ++n) {
        BaseObjekt* object = manager.get(arg(n));
        if (object) {
            object->writeConfig(root.addChild(L"OBJEKT"));
            found = true;
        } else {
            appendLine(reply, arg(n) + L" nicht gefunden!");
        }
    }
    const bool saved = saveConsoleFile(root, path);
    if (!saved)
        reply += L"\nObjekt nicht gespeichert!";
    else if (found)
        reply += L"\nObjekt gespeichert!";
    line.setResult(reply);
}

void ObjektManager::Command::editCloneNTimes() {
    std::wstring reply = L"erstellt!";
    const int32_t count = copiesToMake(L"OBJ_EditCloneNTimes", arg(1), line.getArgInt(1), reply);
    Vector3 step;
    int32_t first = 1;
    // The step is either typed as arguments 3 to 5 or measured from this object to the one named
    // third. That second object already stands at step 1, so the copies begin at 2: with the
    // objects at x 0 and 3, a count of 2 puts copies at 6 and 9.
    if (argc >= 5) {
        step = argVector(3);
    } else if (BaseObjekt* second = argc >= 3 ? manager.get(arg(3)) : nullptr) {
        step = *second->getPosition() - *object->getPosition();
        first = 2;
    }
    const Vector3 start = *object->getPosition();
    for (int32_t k = first; k < first + count; ++k) {
        BaseObjekt* copy = object->clone();
        // A kind that cannot be copied fails on every try, so the loop ends at once.
        if (!copy) break;
        // The copy's own ID keeps the names apart: master Haus and ID 42 give Haus_INSTANZ_42.
        // Starting from the master's name stops the suffix from piling up when a copy is copied
        // again.
        copy->setName(masterName(*object) + L"_INSTANZ_" + platform::os::formatUInt(copy->getID()));
        copy->setPosition(start + step * float(k));
        // Only a copy the registry accepted goes into the scene graph.
        if (manager.add(copy, true)) manager.insertIntoGraph(copy);
    }
    line.setResult(reply);
}

void ObjektManager::Command::editCloneArray() {
    std::wstring reply = L"erstellt!";
    const int32_t count = copiesToMake(L"OBJ_EditCloneArray", arg(1), line.getArgInt(1), reply);
    const float factor = argFloat(3), offsetFactor = argFloat(4);
    Vector3 extent;
    // The size is measured on a throwaway clone, so the object itself is never turned. Its
    // rotation is cleared because an axis-aligned box grows with rotation: a square of side 1
    // turned by 45 degrees has a box about 1.41 wide. adopt takes over the clone's reference, and
    // the probe is let go at the end of the block.
    if (const Ref<BaseObjekt> probe = Ref<BaseObjekt>::adopt(object->clone())) {
        probe->setRotation(0, 0, 0);
        const AABB& box = *probe->refreshBoundingBox();
        extent = box.max - box.min;
    }
    const std::wstring axis = line.getArgLower(4);
    // One axis keeps just that side of the box. With any other word all three sides stay, and the
    // row runs along the box's diagonal.
    if (axis == L"x") extent = {extent.x, 0, 0};
    if (axis == L"y") extent = {0, extent.y, 0};
    if (axis == L"z") extent = {0, 0, extent.z};
    // Chooses whose axes the extent follows: "world" the world's, "cam" the active camera's, and
    // any other word, or none, the object's own rotation.
    const std::wstring space = line.getArgLower(5);
    Matrix frame;
    if (space == L"world") {
        frame = Matrix();
    } else if (space == L"cam") {
        if (const Camera* camera = CameraManager::getInstance()->getActiveCamera()) {
            platform::math::matrixInverse(camera->getOrientation(), frame);
        }
    } else {
        frame = platform::math::matrixRotationQuaternion(object->getRotation());
    }
    // Not normalized on purpose of the spacing below: its length is the object's size along the
    // row, so one unit of factor is one object length.
    const Vector3 direction = platform::math::vec3TransformCoord(extent, frame);
    const Vector3 start = *object->getPosition();
    for (int32_t j = 0; j < count; ++j) {
        BaseObjekt* copy = object->clone();
        if (!copy) break;
        copy->setName(masterName(*object) + L"_INSTANZ_" + platform::os::formatUInt(copy->getID()));
        // Copy j lies j * factor + offsetFactor lengths from the object. With a length of 4,
        // factor 1.5 and offsetFactor 1, the copies stand at 4, 10 and 16; an offsetFactor of 0
        // puts the first one on the object itself.
        copy->setPosition(start + direction * (float(j) * factor + offsetFactor));
        if (manager.add(copy, true)) manager.insertIntoGraph(copy);
    }
    line.setResult(reply);
}

void ObjektManager::Command::saveAllVisibleObjects() {
    // Two independent bits: 1 also writes each master in full, 2 writes the instances in full in
    // place of their transforms. 0 gives transforms only, 3 gives both in full.
    const int32_t mode = argc >= 2 ? line.getArgInt(1) : 0;
    std::set<std::wstring> leftOut;
    // Arguments from the third on name instances to leave out.
    for (int32_t n = 3; n <= argc; ++n) leftOut.insert(arg(n));
    XMLNode root(L"OBJEKTE");
    std::vector<BaseObjekt*> work;
    manager.find(L"", work);
    // A group written with its first object met takes its members and its
    // master out of the rest of the walk.
    std::unordered_set<const BaseObjekt*> done;
    for (BaseObjekt* object : work) {
        if (done.contains(object)) continue;
        BaseObjekt* master = object->getInstanceMaster();
        if (!master) continue;
        // Written before the instances are looked at, so the master appears even if none of them
        // passes the tests below.
        if (mode & 1) master->writeConfig(root.addChild(L"OBJEKT"));
        // Built apart from the root and attached only once it holds a transform, so a group whose
        // instances are all filtered out leaves no empty arrangement in the file.
        auto arrangement = std::make_unique<XMLNode>(L"OBJEKT_ANORDNUNG");
        XMLNode& source = arrangement->addChild(L"SRC_OBJECT");
        source.addAttribute(L"NAME", master->getName());
        source.addAttribute(L"PROP", 1.0f);
        XMLNode& group = arrangement->addChild(L"INSTANZEN");
        uint32_t written = 0;
        for (const auto& [id, instance] : master->getInstances()) {
            // Marked before the filters, so that an instance left out or not visible does not
            // start the same group again later in the walk. The master is marked for the same
            // reason.
            done.insert(instance);
            done.insert(master);
            if (leftOut.count(instance->getName())) continue;
            // Visible here means placed in a scene graph and in an octree node; whether the camera
            // sees the object plays no part.
            if (!instance->getSceneGraph() || !instance->getOctreeNode()) continue;
            if (mode & 2) {
                instance->writeConfig(root.addChild(L"OBJEKT"));
            } else {
                writeTransform(group.addChild(L"INSTANZ"), instance);
                ++written;
            }
        }
        if (!(mode & 2) && written > 0) root.addChild(std::move(arrangement));
    }
    line.setResult(saveConsoleFile(root, path) ? L"\nObjekte gespeichert!" : L"\nObjekte nicht gespeichert!");
}

void ObjektManager::Command::toggleLicht() {
    // An unknown name changes nothing, and the reply is empty either way.
    if (BaseObjekt* object = manager.get(arg(1))) {
        if (line.getArgBool(1))
            object->switchLightsOn();
        else
            object->switchLightsOff();
    }
    line.setResult(L"");
}

void ObjektManager::completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates) {
    const std::vector<std::wstring>& args = line.getArgs();
    // prefix is the part of the name typed so far; head is the earlier arguments, put back in
    // front so that a candidate holds the whole argument text. After a file "a" and the prefix
    // "Ha", the object Haus gives "a Haus". Names are compared with their case.
    auto namesFrom = [&](const std::wstring& prefix, const std::wstring& head) {
        for (const auto& [name, object] : entries())
            if (object && name.starts_with(prefix)) candidates.push_back(head + name);
    };
    // An argument not typed yet reads as empty, which every name starts with, so all objects are
    // offered.
    auto argument = [&](std::size_t n) { return n < args.size() ? args[n] : std::wstring(); };
    static const wchar_t* const byName[] = {L"OBJ_Clone",
                                            L"OBJ_Remove",
                                            L"OBJ_SetScale",
                                            L"OBJ_SetRotationYawPitchRoll",
                                            L"OBJ_SetRotationEuler",
                                            L"obj_SetRotationQuaternion",
                                            L"OBJ_SetPosition",
                                            L"OBJ_SetEditObject",
                                            L"OBJ_EditCopyTransforms"};
    for (const wchar_t* name : byName)
        if (line.isCommand(name)) return namesFrom(argument(0), L"");
    // Applies only while the first argument is being typed. OBJ_EditCloneNTimes with more
    // arguments goes on to its own test further down.
    if ((line.isCommand(L"OBJ_EditCloneNTimes") || line.isCommand(L"OBJ_EditCloneArray") ||
         line.isCommand(L"OBJ_ToggleLicht")) &&
        args.size() <= 1)
        return namesFrom(argument(0), L"");
    if (line.isCommand(L"OBJ_SaveObject") || line.isCommand(L"OBJ_SaveObjectTransform") ||
        line.isCommand(L"OBJ_SaveObjectTransform_Instances") || line.isCommand(L"OBJ_SaveObject_Instances")) {
        // The first argument is a file and gets no proposals; object names are offered from the
        // second one, with the file kept in front.
        if (args.size() >= 2) namesFrom(args[1], args[0] + L" ");
        return;
    }
    // The third argument can name the object that sets the step. With two arguments typed its
    // prefix is still empty, so all names are offered; a fourth argument means a typed vector and
    // ends the proposals.
    if (line.isCommand(L"OBJ_EditCloneNTimes") && (args.size() == 2 || args.size() == 3))
        return namesFrom(argument(2), args[0] + L" " + args[1] + L" ");
    if (line.isCommand(L"OBJ_SetEditMode")) {
        // Lowercased as in setEditMode, so "MO" offers mouse_local_space, move and move_cam_space.
        // The words offered must be ones its table knows.
        const std::wstring typed = line.getArgLower(0);
        for (const wchar_t* mode : {L"none", L"mouse_local_space", L"move", L"move_cam_space", L"scale", L"rotate"})
            if (std::wstring(mode).starts_with(typed)) candidates.push_back(mode);
    }
}

}  // namespace Orvo
