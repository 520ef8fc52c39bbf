#include "platform/gfx/mesh/mesh_content_check.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::gfx {

namespace {

// Walks glTF's JSON text once: checks its syntax and nesting and keeps the
// few things the node check needs (the nodes' count, children and meshes, the
// scenes' nodes, the meshes' primitives, the accessors' counts, the asset's
// version). Recursion is bounded by the nesting limit.
class GltfScan {
public:
    GltfScan(const char* text, std::size_t size) : p(text), end(text + size) {}

    bool run(std::string& error) {
        skipSpace();
        if (p == end || *p != '{') return fail(error, "not a glTF file (no JSON object)");
        if (!value(0, Place::Top)) return fail(error, failure.c_str());
        skipSpace();
        if (p != end) return fail(error, "not a glTF file (text after its JSON object)");
        if (!version2) return fail(error, "not a glTF 2.0 file");
        return checkNodes(error);
    }

private:
    enum class Place {
        Other,
        Top,
        Asset,
        Version,
        Nodes,
        Node,
        Children,
        NodeMesh,
        Scenes,
        Scene,
        SceneNodes,
        Meshes,
        Mesh,
        Primitives,
        Primitive,
        Attributes,
        Position,
        Indices,
        Mode,
        Accessors,
        Accessor,
        Count,
    };

    // The members read, each by the place of the object that holds it.
    struct Member {
        Place outer;
        std::string_view key;
        Place inner;
    };
    static constexpr Member MEMBERS[] = {
        {Place::Top, "asset", Place::Asset},
        {Place::Asset, "version", Place::Version},
        {Place::Top, "nodes", Place::Nodes},
        {Place::Node, "children", Place::Children},
        {Place::Node, "mesh", Place::NodeMesh},
        {Place::Top, "scenes", Place::Scenes},
        {Place::Scene, "nodes", Place::SceneNodes},
        {Place::Top, "meshes", Place::Meshes},
        {Place::Mesh, "primitives", Place::Primitives},
        {Place::Primitive, "attributes", Place::Attributes},
        {Place::Attributes, "POSITION", Place::Position},
        {Place::Primitive, "indices", Place::Indices},
        {Place::Primitive, "mode", Place::Mode},
        {Place::Top, "accessors", Place::Accessors},
        {Place::Accessor, "count", Place::Count},
    };

    // What a primitive names: its accessors and how its indices join.
    struct Primitive {
        uint32_t positions = NONE;
        uint32_t indices = NONE;
        uint32_t mode = 4;  // a list of triangles
    };

    static bool fail(std::string& error, const char* why) {
        error = why;
        return false;
    }
    bool broken(const char* why = "not a glTF file (broken JSON)") {
        if (failure.empty()) failure = why;
        return false;
    }

    void skipSpace() {
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    }

    bool value(uint32_t depth, Place place) {
        skipSpace();
        if (p == end) return broken();
        switch (*p) {
        case '{': return object(depth + 1, place);
        case '[': return array(depth + 1, place);
        case '"': {
            std::string_view text;
            if (!string(text)) return false;
            if (place == Place::Version) version2 = !text.empty() && text[0] == '2';
            return true;
        }
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: return number(place);
        }
    }

    bool object(uint32_t depth, Place place) {
        if (depth > MAX_MESH_JSON_NESTING) return broken("the glTF file's JSON is nested too deeply");
        ++p;
        skipSpace();
        if (p != end && *p == '}') {
            ++p;
            return true;
        }
        uint32_t seen = 0;  // the members read so far, one bit per place
        for (;;) {
            skipSpace();
            std::string_view key;
            if (p == end || *p != '"' || !string(key)) return broken();
            skipSpace();
            if (p == end || *p != ':') return broken();
            ++p;
            Place inner = Place::Other;
            for (const Member& member : MEMBERS)
                if (member.outer == place && member.key == key) inner = member.inner;
            // A member named twice would be read one way here and another
            // way by the library.
            if (inner != Place::Other) {
                const uint32_t bit = 1u << uint32_t(inner);
                if (seen & bit) return broken("the glTF file names a member twice");
                seen |= bit;
            }
            if (!value(depth, inner)) return false;
            bool closed = false;
            if (!next('}', closed)) return false;
            if (closed) return true;
        }
    }

    bool array(uint32_t depth, Place place) {
        if (depth > MAX_MESH_JSON_NESTING) return broken("the glTF file's JSON is nested too deeply");
        ++p;
        skipSpace();
        if (p != end && *p == ']') {
            ++p;
            return true;
        }
        for (;;) {
            Place inner = Place::Other;
            if (place == Place::Nodes) {
                currentNode = nodeCount++;
                nodeMeshes.push_back(NONE);
                inner = Place::Node;
            } else if (place == Place::Scenes) {
                inner = Place::Scene;
            } else if (place == Place::Meshes) {
                meshes.emplace_back();
                inner = Place::Mesh;
            } else if (place == Place::Primitives) {
                meshes.back().emplace_back();
                inner = Place::Primitive;
            } else if (place == Place::Accessors) {
                accessorCounts.push_back(0);
                inner = Place::Accessor;
            } else if (place == Place::Children || place == Place::SceneNodes) {
                inner = place;
            }
            if (!value(depth, inner)) return false;
            bool closed = false;
            if (!next(']', closed)) return false;
            if (closed) return true;
        }
    }

    // After a member or element: past the closing bracket (`closed`) or
    // the comma before the next one.
    bool next(char close, bool& closed) {
        skipSpace();
        if (p == end) return broken();
        closed = *p == close;
        if (!closed && *p != ',') return broken();
        ++p;
        return true;
    }

    bool string(std::string_view& out) {
        const char* start = ++p;
        while (p != end && *p != '"') {
            if (static_cast<unsigned char>(*p) < 0x20) return broken();
            if (*p == '\\') {
                if (++p == end) return broken();
            }
            ++p;
        }
        if (p == end) return broken();
        out = std::string_view(start, std::size_t(p - start));
        ++p;
        return true;
    }

    bool literal(const char* word) {
        const std::size_t length = std::strlen(word);
        if (std::size_t(end - p) < length || std::memcmp(p, word, length) != 0) return broken();
        p += length;
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool number(Place place) {
        const char* start = p;
        if (p != end && *p == '-') ++p;
        if (p == end || !isDigit(*p)) return broken();
        uint64_t whole = 0;
        bool fits = true;
        while (p != end && isDigit(*p)) {
            whole = whole * 10 + uint64_t(*p - '0');
            if (whole > 0xFFFFFFFFull) {
                fits = false;
                whole = 0xFFFFFFFFull + 1;
            }
            ++p;
        }
        bool integer = *start != '-';
        if (p != end && *p == '.') {
            integer = false;
            ++p;
            if (p == end || !isDigit(*p)) return broken();
            while (p != end && isDigit(*p)) ++p;
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            integer = false;
            ++p;
            if (p != end && (*p == '+' || *p == '-')) ++p;
            if (p == end || !isDigit(*p)) return broken();
            while (p != end && isDigit(*p)) ++p;
        }
        // Indices and counts that are no whole number are the library's to
        // refuse; a count past 32 bits is kept as 2^32, more than any limit.
        if (integer && place == Place::Count) accessorCounts.back() = whole;
        if (integer && fits) {
            const auto index = uint32_t(whole);
            if (place == Place::Children) links.emplace_back(currentNode, index);
            if (place == Place::SceneNodes) sceneNodes.push_back(index);
            if (place == Place::NodeMesh) nodeMeshes[currentNode] = index;
            if (place == Place::Position) meshes.back().back().positions = index;
            if (place == Place::Indices) meshes.back().back().indices = index;
            if (place == Place::Mode) meshes.back().back().mode = index;
        }
        return true;
    }

    // The nodes form trees of bounded depth, and the scenes place a bounded
    // number of them.
    bool checkNodes(std::string& error) const {
        const uint32_t n = nodeCount;
        std::vector<uint32_t> parent(n, NO_PARENT);
        std::vector<uint32_t> childCount(n + 1, 0);
        for (const auto& [from, to] : links) {
            if (to >= n) continue;  // the library refuses it
            if (parent[to] != NO_PARENT) return fail(error, "a node of the glTF file has two parents");
            parent[to] = from;
            ++childCount[from];
        }
        // Children lists in one array: first[k] .. first[k + 1].
        std::vector<uint32_t> first(n + 1, 0);
        for (uint32_t k = 0; k < n; ++k) first[k + 1] = first[k] + childCount[k];
        std::vector<uint32_t> children(first[n]);
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        for (const auto& [from, to] : links)
            if (to < n && parent[to] == from) children[fill[from]++] = to;
        // Breadth first from the nodes without a parent; a node never reached
        // sits in a cycle.
        std::vector<uint32_t> order;
        order.reserve(n);
        std::vector<uint32_t> depth(n, 0);
        for (uint32_t k = 0; k < n; ++k) {
            if (parent[k] != NO_PARENT) continue;
            depth[k] = 1;
            order.push_back(k);
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            const uint32_t k = order[i];
            if (depth[k] > MAX_MESH_NODE_DEPTH) return fail(error, "the glTF file's nodes are nested too deeply");
            for (uint32_t c = first[k]; c < first[k + 1]; ++c) {
                depth[children[c]] = depth[k] + 1;
                order.push_back(children[c]);
            }
        }
        if (order.size() != n) return fail(error, "the glTF file's nodes form a cycle");
        std::vector<uint64_t> size(n, 1);
        for (std::size_t i = order.size(); i-- > 0;) {
            const uint32_t k = order[i];
            if (parent[k] != NO_PARENT) size[parent[k]] += size[k];
        }
        uint64_t placed = 0;
        for (uint32_t root : sceneNodes)
            if (root < n) placed += size[root];
        if (placed > MAX_MESH_SCENE_NODES) return fail(error, "the glTF file's scenes place too many nodes");
        // Every placement of a mesh is a copy of it in the loaded mesh: the
        // vertices and triangles of a subtree, summed from the leaves up.
        std::vector<MeshTotals> totals(n);
        for (uint32_t k = 0; k < n; ++k)
            if (nodeMeshes[k] < meshes.size()) totals[k] = meshTotals(meshes[nodeMeshes[k]]);
        for (std::size_t i = order.size(); i-- > 0;) {
            const uint32_t k = order[i];
            if (parent[k] != NO_PARENT) totals[parent[k]].add(totals[k]);
        }
        MeshTotals scene;
        for (uint32_t root : sceneNodes)
            if (root < n) scene.add(totals[root]);
        return placedMeshesFit(scene.vertices, scene.triangles, "the glTF file's scenes place", error);
    }

    // The vertices and triangles of a mesh as the loader merges them: those
    // of its primitives of triangle lists, strips or fans (points and lines
    // are dropped). Sums stop at a bound far past every limit.
    struct MeshTotals {
        uint64_t vertices = 0;
        uint64_t triangles = 0;
        void add(const MeshTotals& other) {
            vertices = std::min(vertices + other.vertices, SUM_BOUND);
            triangles = std::min(triangles + other.triangles, SUM_BOUND);
        }
    };
    static constexpr uint64_t SUM_BOUND = uint64_t(1) << 62;

    MeshTotals meshTotals(const std::vector<Primitive>& primitives) const {
        MeshTotals out;
        for (const Primitive& primitive : primitives) {
            if (primitive.mode < 4 || primitive.positions >= accessorCounts.size()) continue;
            const uint64_t vertices = accessorCounts[primitive.positions];
            const uint64_t corners =
                primitive.indices < accessorCounts.size() ? accessorCounts[primitive.indices] : vertices;
            const uint64_t triangles = primitive.mode == 4 ? corners / 3 : corners > 2 ? corners - 2 : 0;
            out.add({vertices, triangles});
        }
        return out;
    }

    static constexpr uint32_t NO_PARENT = 0xFFFFFFFFu;
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    const char* p;
    const char* end;
    std::string failure;
    bool version2 = false;
    uint32_t nodeCount = 0;
    uint32_t currentNode = 0;
    std::vector<std::pair<uint32_t, uint32_t>> links;
    std::vector<uint32_t> sceneNodes;
    std::vector<uint32_t> nodeMeshes;            // per node, or NONE
    std::vector<std::vector<Primitive>> meshes;  // per mesh
    std::vector<uint64_t> accessorCounts;        // per accessor
};

uint32_t readUint32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool checkGltf(const unsigned char* bytes, std::size_t size, bool binary, std::string& error) {
    if (binary) {
        // Binary container: header, then the JSON chunk.
        constexpr uint32_t JSON_CHUNK = 0x4E4F534A;
        if (size < 4 || std::memcmp(bytes, "glTF", 4) != 0) return (error = "not a GLB file", false);
        if (size < 20) return (error = "the GLB file is cut short", false);
        if (readUint32(bytes + 4) != 2) return (error = "not a glTF 2.0 file", false);
        const uint32_t length = readUint32(bytes + 12);
        if (readUint32(bytes + 16) != JSON_CHUNK || length > size - 20)
            return (error = "the GLB file has no whole JSON chunk", false);
        return GltfScan(reinterpret_cast<const char*>(bytes + 20), length).run(error);
    }
    // JSON text (the library takes no byte-order mark before it).
    return GltfScan(reinterpret_cast<const char*>(bytes), size).run(error);
}

}  // namespace

bool placedMeshesFit(uint64_t vertices, uint64_t triangles, const char* what, std::string& error) {
    const auto tooMany = [&](uint64_t count, uint64_t limit, const char* things) {
        error =
            std::string(what) + " " + std::to_string(count) + " " + things + " (at most " + std::to_string(limit) + ")";
        return false;
    };
    if (vertices > MAX_MESH_VERTICES) return tooMany(vertices, MAX_MESH_VERTICES, "vertices");
    if (triangles > MAX_MESH_TRIANGLES) return tooMany(triangles, MAX_MESH_TRIANGLES, "triangles");
    return true;
}

bool checkMeshContent(const void* data, std::size_t size, const std::string& formatHint, std::string& error) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (formatHint == "gltf" || formatHint == "glb") return checkGltf(bytes, size, formatHint == "glb", error);
    if (formatHint == "obj") return true;
    error = "mesh files of type \"" + formatHint + "\" are not read (glTF, GLB and OBJ are)";
    return false;
}

}  // namespace platform::gfx
