// The engine's own object kinds in the object manager's factory.
#include "engine/scene/animated_mesh_objekt.h"
#include "engine/scene/baum_objekt.h"
#include "engine/scene/clipmap_objekt.h"
#include "engine/scene/coords_objekt.h"
#include "engine/scene/height_map_objekt.h"
#include "engine/scene/mesh_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/street_objekt.h"
#include "engine/scene/sun_objekt.h"
#include "engine/scene/water_objekt.h"

namespace Orvo {

namespace {

// One instance of this template per class gives each map entry a plain function with the Maker
// signature; Kind must derive from BaseObjekt and take the node and the owner in its constructor.
template <class Kind>
BaseObjekt* makeKind(XMLNode& node, ObjektManager* owner) {
    return new Kind(node, owner);
}

}  // namespace

// MESH must stay in the map, since createObjekt falls back to it for a missing or unknown TYPE.
// IMESH makes the same class as MESH.
std::map<std::wstring, ObjektManager::Maker> engineObjektKinds() {
    return {
        {L"COORDS", &makeKind<CoordsObjekt>},   {L"MESH", &makeKind<MeshObjekt>},
        {L"IMESH", &makeKind<MeshObjekt>},      {L"ANI_MESH", &makeKind<AnimatedMeshObjekt>},
        {L"CLIPMAP", &makeKind<ClipmapObjekt>}, {L"WATER", &makeKind<WaterObjekt>},
        {L"ICE", &makeKind<IceObjekt>},         {L"REFLECTION", &makeKind<ReflektionObjekt>},
        {L"SUN", &makeKind<SunObjekt>},         {L"HEIGHTMAP", &makeKind<HeightMapObjekt>},
        {L"TREE", &makeKind<BaumObjekt>},       {L"STREET", &makeKind<StreetObjekt>},
    };
}

}  // namespace Orvo
