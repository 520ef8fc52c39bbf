#include "platform/gfx/mesh/mesh_content_check.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::gfx {

namespace {

using Json = nlohmann::json;

// Reads glTF's JSON once, as events of nlohmann's SAX parser: the parser
// checks the syntax and decodes strings (so a member name spelt with escapes
// is the name the mesh library reads), this handler bounds the nesting and
// keeps the few things the later checks need (the nodes' count, children and
// meshes, the scenes' nodes, the meshes' primitives, the accessors' counts,
// the skins' matrices and joints, the asset's version). The parser keeps its
// nesting in a list of its own, not on the stack, and stops as soon as a
// handler call refuses.
class GltfScan {
public:
    bool run(const char* text, std::size_t size, std::string& error) {
        // The parser skips a byte-order mark; the library reads none.
        std::size_t start = 0;
        while (start < size && isSpace(text[start])) ++start;
        if (start == size || text[start] != '{') return fail(error, "not a glTF file (no JSON object)");
        if (!Json::sax_parse(text + start, text + size, this)) return fail(error, failure.c_str());
        if (!version2) return fail(error, "not a glTF 2.0 file");
        return checkSkins(error) && checkNodes(error);
    }

    // The parser's events.
    bool null() { return other(valuePlace()); }
    bool boolean(bool) { return other(valuePlace()); }
    // Negative numbers are neither indices nor counts.
    bool number_integer(Json::number_integer_t) { return other(valuePlace()); }
    bool number_unsigned(Json::number_unsigned_t value) {
        whole(valuePlace(), value);
        return true;
    }
    // Digits alone that overflowed 64 bits are a whole number still: kept as
    // one past 32 bits, more than any limit. Other numbers that are no whole
    // number are the library's to refuse as indices or counts.
    bool number_float(Json::number_float_t, const std::string& text) {
        const Place place = valuePlace();
        if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return other(place);
        whole(place, BEYOND_32_BITS);
        return true;
    }
    bool string(std::string& text) {
        const Place place = valuePlace();
        if (place == Place::Version) version2 = !text.empty() && text[0] == '2';
        return other(place);
    }
    bool binary(Json::binary_t&) { return other(valuePlace()); }
    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        Container& outer = open_.back();
        outer.next = Place::Other;
        for (const Member& member : MEMBERS)
            if (member.outer == outer.place && member.key == name) outer.next = member.inner;
        // A member named twice would be read one way here and another way
        // by the library.
        if (outer.next != Place::Other) {
            const uint32_t bit = 1u << uint32_t(outer.next);
            if (outer.seen & bit) return broken("the glTF file names a member twice");
            outer.seen |= bit;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return broken(topClosed ? "not a glTF file (text after its JSON object)" : "not a glTF file (broken JSON)");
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
        Skins,
        Skin,
        SkinMatrices,
        SkinJoints,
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
        {Place::Top, "skins", Place::Skins},
        {Place::Skin, "inverseBindMatrices", Place::SkinMatrices},
        {Place::Skin, "joints", Place::SkinJoints},
    };

    // An object or array being read: where it sits, and for an object the
    // members read so far (one bit per place) and the place of the value
    // its last name announced.
    struct Container {
        Place place;
        bool array;
        uint32_t seen = 0;
        Place next = Place::Other;
    };

    // What a primitive names: its accessors and how its indices join.
    struct Primitive {
        uint32_t positions = NONE;
        uint32_t indices = NONE;
        uint32_t mode = 4;  // a list of triangles
    };

    // What a skin names: the accessor of its inverse bind matrices and its
    // joints (each a node).
    struct Skin {
        uint32_t matrices = NONE;
        bool jointList = false;  // "joints" is a list
        uint32_t joints = 0;
        bool jointsAreNodes = true;
    };

    static bool fail(std::string& error, const char* why) {
        error = why;
        return false;
    }
    bool broken(const char* why) {
        if (failure.empty()) failure = why;
        return false;
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // The place of the value that starts now: the one its member name
    // announced, or the one of an element of its array (noting a new node,
    // mesh, primitive, accessor or skin).
    Place valuePlace() {
        if (open_.empty()) return Place::Top;
        const Container& outer = open_.back();
        if (!outer.array) return outer.next;
        switch (outer.place) {
        case Place::Nodes:
            currentNode = nodeCount++;
            nodeMeshes.push_back(NONE);
            return Place::Node;
        case Place::Scenes: return Place::Scene;
        case Place::Meshes: meshes.emplace_back(); return Place::Mesh;
        case Place::Primitives: meshes.back().emplace_back(); return Place::Primitive;
        case Place::Accessors: accessorCounts.push_back(0); return Place::Accessor;
        case Place::Skins: skins.emplace_back(); return Place::Skin;
        case Place::SkinJoints: ++skins.back().joints; return outer.place;
        case Place::Children:
        case Place::SceneNodes: return outer.place;
        default: return Place::Other;
        }
    }

    // A value that is no index: no joint, where a joint is due.
    bool other(Place place) {
        if (place == Place::SkinJoints) skins.back().jointsAreNodes = false;
        return true;
    }

    bool open(bool array) {
        const Place place = valuePlace();
        if (open_.size() >= MAX_MESH_JSON_NESTING) return broken("the glTF file's JSON is nested too deeply");
        if (place == Place::SkinJoints) {
            Skin& skin = skins.back();
            // A list is the skin's joints; a list or object in that list is
            // no node.
            if (!open_.back().array)
                skin.jointList = array;
            else
                skin.jointsAreNodes = false;
        }
        open_.push_back({place, array});
        return true;
    }

    bool close() {
        open_.pop_back();
        topClosed = open_.empty();
        return true;
    }

    // A whole number at the place: indices of 32 bits, counts of any size.
    void whole(Place place, uint64_t value) {
        if (place == Place::Count) accessorCounts.back() = std::min(value, BEYOND_32_BITS);
        if (value > 0xFFFFFFFFull) {
            if (place == Place::SkinJoints) skins.back().jointsAreNodes = false;
            return;
        }
        const auto index = uint32_t(value);
        switch (place) {
        case Place::Children: links.emplace_back(currentNode, index); break;
        case Place::SceneNodes: sceneNodes.push_back(index); break;
        case Place::NodeMesh: nodeMeshes[currentNode] = index; break;
        case Place::Position: meshes.back().back().positions = index; break;
        case Place::Indices: meshes.back().back().indices = index; break;
        case Place::Mode: meshes.back().back().mode = index; break;
        case Place::SkinMatrices: skins.back().matrices = index; break;
        case Place::SkinJoints: jointNodes.push_back(index); break;
        default: break;
        }
    }

    // Every skin names its inverse bind matrices, one for each of its
    // joints, and its joints are nodes: the library reads the matrices of a
    // skin without them through a null pointer.
    bool checkSkins(std::string& error) const {
        for (const Skin& skin : skins) {
            if (skin.matrices == NONE || skin.matrices >= accessorCounts.size())
                return fail(error, "a skin of the glTF file has no inverse bind matrices");
            if (!skin.jointList || skin.joints == 0) return fail(error, "a skin of the glTF file has no joints");
            if (!skin.jointsAreNodes) return fail(error, "a joint of a skin of the glTF file is no node");
            if (accessorCounts[skin.matrices] < skin.joints)
                return fail(error, "a skin of the glTF file has fewer inverse bind matrices than joints");
        }
        for (uint32_t node : jointNodes)
            if (node >= nodeCount) return fail(error, "a joint of a skin of the glTF file is no node");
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
    static constexpr uint64_t BEYOND_32_BITS = uint64_t(1) << 32;

    std::vector<Container> open_;
    bool topClosed = false;
    std::string failure;
    bool version2 = false;
    uint32_t nodeCount = 0;
    uint32_t currentNode = 0;
    std::vector<std::pair<uint32_t, uint32_t>> links;
    std::vector<uint32_t> sceneNodes;
    std::vector<uint32_t> nodeMeshes;            // per node, or NONE
    std::vector<std::vector<Primitive>> meshes;  // per mesh
    std::vector<uint64_t> accessorCounts;        // per accessor
    std::vector<Skin> skins;
    std::vector<uint32_t> jointNodes;  // the joints of every skin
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
        return GltfScan().run(reinterpret_cast<const char*>(bytes + 20), length, error);
    }
    // JSON text (the library takes no byte-order mark before it).
    return GltfScan().run(reinterpret_cast<const char*>(bytes), size, error);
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
