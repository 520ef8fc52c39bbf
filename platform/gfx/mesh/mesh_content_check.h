#pragma once
// What a mesh file must show before the mesh library reads it. The library
// picks its reader by the file's content when the extension leaves a choice,
// and some of its readers recurse once per node or nesting level, or run for
// minutes over a bare header of another format; so only the formats the
// engine reads pass, each checked against its extension:
// - "gltf" and "glb": glTF 2.0 as JSON text ("gltf") or in its binary
//   container ("glb"), its JSON nested at most MAX_MESH_JSON_NESTING deep,
//   its nodes forming trees (one parent each, no cycles) at most
//   MAX_MESH_NODE_DEPTH deep, its scenes placing at most
//   MAX_MESH_SCENE_NODES nodes and, all scenes together, at most
//   MAX_MESH_VERTICES vertices and MAX_MESH_TRIANGLES triangles as its
//   accessors count them, and each of its skins naming its joints (nodes)
//   and an accessor of at least as many inverse bind matrices (the library
//   reads them through a null pointer or past their end otherwise); its
//   JSON is read as the library reads it, member names with their escapes
//   decoded;
// - "obj": passed as it is (one reader, no nesting).
//
// Each node that names a mesh places a copy of that mesh in the loaded mesh
// (or in its frame), so a few thousand vertices placed by many nodes would
// make a mesh of billions; the loader checks the same totals again on what
// the library read, for every format.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::gfx {

constexpr uint32_t MAX_MESH_JSON_NESTING = 128;
constexpr uint32_t MAX_MESH_NODE_DEPTH = 256;
constexpr uint64_t MAX_MESH_SCENE_NODES = 1000000;
// Far above any mesh of the game; a mesh of these totals still loads in a
// second or two and under 200 MB.
constexpr uint64_t MAX_MESH_VERTICES = uint64_t(1) << 19;
constexpr uint64_t MAX_MESH_TRIANGLES = uint64_t(1) << 20;

// True when the bytes may go to the mesh library; otherwise false with the
// reason in `error`.
bool checkMeshContent(const void* data, std::size_t size, const std::string& formatHint, std::string& error);

// True when placed meshes of these totals may be loaded; otherwise false,
// and `error` says "<what> N vertices (at most M)" or the same of triangles.
bool placedMeshesFit(uint64_t vertices, uint64_t triangles, const char* what, std::string& error);

}  // namespace platform::gfx
