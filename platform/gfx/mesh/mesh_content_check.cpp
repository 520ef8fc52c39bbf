#include "platform/gfx/mesh/mesh_content_check.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::gfx {

namespace {

// Walks glTF's JSON text once: checks its syntax and nesting and keeps the
// few things the node check needs (the nodes' count and children, the
// scenes' nodes, the asset's version). Recursion is bounded by the nesting
// limit.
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
    enum class Place { Other, Top, Asset, Version, Nodes, Node, Children, Scenes, Scene, SceneNodes };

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
        bool sawNodes = false, sawScenes = false, sawAsset = false, sawChildren = false;
        for (;;) {
            skipSpace();
            std::string_view key;
            if (p == end || *p != '"' || !string(key)) return broken();
            skipSpace();
            if (p == end || *p != ':') return broken();
            ++p;
            Place inner = Place::Other;
            bool* seen = nullptr;
            if (place == Place::Top && key == "nodes") {
                inner = Place::Nodes;
                seen = &sawNodes;
            } else if (place == Place::Top && key == "scenes") {
                inner = Place::Scenes;
                seen = &sawScenes;
            } else if (place == Place::Top && key == "asset") {
                inner = Place::Asset;
                seen = &sawAsset;
            } else if (place == Place::Asset && key == "version") {
                inner = Place::Version;
            } else if (place == Place::Node && key == "children") {
                inner = Place::Children;
                seen = &sawChildren;
            } else if (place == Place::Scene && key == "nodes") {
                inner = Place::SceneNodes;
            }
            // A second list of nodes or children would be read one way here
            // and another way by the library.
            if (seen) {
                if (*seen) return broken("the glTF file names a member twice");
                *seen = true;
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
                inner = Place::Node;
            } else if (place == Place::Scenes) {
                inner = Place::Scene;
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
        // Indices that are no whole number are the library's to refuse.
        if (integer && fits) {
            if (place == Place::Children) links.emplace_back(currentNode, uint32_t(whole));
            if (place == Place::SceneNodes) sceneNodes.push_back(uint32_t(whole));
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
        return true;
    }

    static constexpr uint32_t NO_PARENT = 0xFFFFFFFFu;

    const char* p;
    const char* end;
    std::string failure;
    bool version2 = false;
    uint32_t nodeCount = 0;
    uint32_t currentNode = 0;
    std::vector<std::pair<uint32_t, uint32_t>> links;
    std::vector<uint32_t> sceneNodes;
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

bool checkMeshContent(const void* data, std::size_t size, const std::string& formatHint, std::string& error) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (formatHint == "gltf" || formatHint == "glb") return checkGltf(bytes, size, formatHint == "glb", error);
    if (formatHint == "obj") return true;
    error = "mesh files of type \"" + formatHint + "\" are not read (glTF, GLB and OBJ are)";
    return false;
}

}  // namespace platform::gfx
