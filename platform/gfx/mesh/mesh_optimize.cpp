// The mesh operations that look at the whole geometry: adjacency,
// optimising in place and ray tests.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

#include "platform/gfx/mesh/mesh.h"
#include "platform/math/plane.h"

namespace platform::gfx {

using platform::math::Vector3;

namespace {

// Vertices joined into sets, each named by its lowest vertex.
class PointSets {
public:
    explicit PointSets(uint32_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
    // Walks up to the set's root, pointing each visited vertex at its grandparent on the way, so
    // later searches get shorter. A parent is never a higher number than its child, which is why
    // the walk ends.
    uint32_t find(uint32_t v) {
        while (parent[v] != v) {
            parent[v] = parent[parent[v]];
            v = parent[v];
        }
        return v;
    }
    // Links the higher root under the lower one, which keeps the lowest vertex as the name of the
    // joined set. Vertices already in one set have equal roots, and neither line then applies.
    void join(uint32_t a, uint32_t b) {
        a = find(a);
        b = find(b);
        if (a < b) parent[b] = a;
        if (b < a) parent[a] = b;
    }

private:
    std::vector<uint32_t> parent;
};

// A position as a key of its exact value (-0 and +0 alike).
struct PositionKey {
    uint32_t x, y, z;
    bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionKeyHash {
    std::size_t operator()(const PositionKey& k) const {
        uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
        h = (h ^ k.y) * 0xC2B2AE3D27D4EB4Full;
        h = (h ^ k.z) * 0x165667B19E3779F9ull;
        // The table masks off all but the low bits, so the high bits, where the multiplications
        // gather most of the mixing, are folded down into them.
        return std::size_t(h ^ (h >> 29));
    }
};

// Keys compare by their bits, so the caller must leave out positions that are not finite: two NaNs
// of the same bits would count as equal here.
PositionKey keyOf(const Vector3& p) {
    // Adding zero turns -0 into +0.
    const float x = p.x + 0.0f, y = p.y + 0.0f, z = p.z + 0.0f;
    PositionKey key;
    std::memcpy(&key.x, &x, 4);
    std::memcpy(&key.y, &y, 4);
    std::memcpy(&key.z, &z, 4);
    return key;
}

}  // namespace

// Returns for each vertex the lowest vertex of its set. Sets join through chains: with epsilon 1,
// points at x = 0, 0.9 and 1.8 end up in one set although the outer two are 1.8 apart. An epsilon
// of zero or less joins equal positions only.
std::vector<uint32_t> Mesh::pointRepresentatives(float epsilon) const {
    const uint32_t n = vertexCount_;
    std::vector<Vector3> positions(n);
    for (uint32_t i = 0; i < n; ++i) positions[i] = position(i);
    PointSets sets(n);
    // Equal positions: one look-up each in an open hash table of vertex
    // numbers. A position that is not finite is at no place, not even its
    // own.
    std::vector<PositionKey> keys(n);
    // A power of two, so that a mask can wrap the slot number, and at least twice the vertices, so
    // that a probe meets an empty slot and ends. Nine vertices get 32 slots.
    std::size_t capacity = 16;
    while (capacity < std::size_t(n) * 2) capacity <<= 1;
    constexpr uint32_t EMPTY = 0xFFFFFFFFu;
    std::vector<uint32_t> slots(capacity, EMPTY);
    std::vector<uint32_t> distinct;
    for (uint32_t i = 0; i < n; ++i) {
        const Vector3& p = positions[i];
        // A skipped vertex stays a set of its own. It also stays out of `distinct`, where a NaN
        // would break the order the sort relies on.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        keys[i] = keyOf(p);
        for (std::size_t slot = PositionKeyHash()(keys[i]) & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
            if (slots[slot] == EMPTY) {
                // The slot keeps the first vertex of a position; later equal ones join it and are
                // not swept again below.
                slots[slot] = i;
                distinct.push_back(i);
                break;
            }
            if (keys[slots[slot]] == keys[i]) {
                sets.join(slots[slot], i);
                break;
            }
        }
    }
    // Near positions: the distinct ones swept along x.
    if (epsilon > 0.0f) {
        std::stable_sort(distinct.begin(), distinct.end(),
                         [&](uint32_t a, uint32_t b) { return positions[a].x < positions[b].x; });
        const float epsilonSq = epsilon * epsilon;
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            const Vector3& a = positions[distinct[i]];
            // With x ascending, once the gap in x alone passes epsilon no later point can be near
            // enough. Many points sharing nearly the same x make this quadratic.
            for (std::size_t j = i + 1; j < distinct.size() && positions[distinct[j]].x - a.x <= epsilon; ++j)
                if (platform::math::vec3LengthSq(a - positions[distinct[j]]) <= epsilonSq)
                    sets.join(distinct[i], distinct[j]);
        }
    }
    std::vector<uint32_t> representative(n);
    for (uint32_t i = 0; i < n; ++i) representative[i] = sets.find(i);
    return representative;
}

// The result has three entries per face: entry face * 3 + edge is the face across the edge from
// corner `edge` to the next corner, or NO_ADJACENT_FACE. Edges are matched by point
// representatives, so faces meet even where a seam has split their vertices.
std::vector<uint32_t> Mesh::generateAdjacency(float epsilon) const {
    const std::vector<uint32_t> point = pointRepresentatives(std::max(epsilon, 0.0f));
    // Undirected edges (lower point, higher point) with the face edge on
    // them, sorted by edge and, on one edge, in face order: placed by their
    // lower point first (counting), then each point's few edges sorted.
    struct EdgeEntry {
        uint32_t low, high, faceEdge;
    };
    std::vector<EdgeEntry> found;
    found.reserve(std::size_t(faceCount_) * 3);
    std::vector<uint32_t> start(std::size_t(vertexCount_) + 1, 0);
    for (uint32_t face = 0; face < faceCount_; ++face) {
        for (uint32_t edge = 0; edge < 3; ++edge) {
            const uint32_t a = point[index(face, edge)], b = point[index(face, (edge + 1) % 3)];
            // An edge whose ends fall on one point has no length and gets no neighbour.
            if (a == b) continue;
            found.push_back({std::min(a, b), std::max(a, b), face * 3 + edge});
            // Counted one place further on, so that the running sum turns counts into starts. With
            // four vertices and edges of low points 0, 0 and 2, `start` goes from 0 2 0 1 0 to 0 2
            // 2 3 3: point 0 owns entries 0 to 1, point 2 owns entry 2.
            ++start[std::min(a, b) + 1];
        }
    }
    for (uint32_t v = 0; v < vertexCount_; ++v) start[v + 1] += start[v];
    std::vector<EdgeEntry> entries(found.size());
    {
        // A copy serves as the write positions, as `start` itself is still needed to bound the
        // sorts.
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (const EdgeEntry& e : found) entries[next[e.low]++] = e;
    }
    for (uint32_t v = 0; v < vertexCount_; ++v)
        std::sort(entries.begin() + start[v], entries.begin() + start[v + 1],
                  [](const EdgeEntry& x, const EdgeEntry& y) {
                      return x.high != y.high ? x.high < y.high : x.faceEdge < y.faceEdge;
                  });
    std::vector<uint32_t> adjacency(std::size_t(faceCount_) * 3, NO_ADJACENT_FACE);
    for (std::size_t first = 0, end = 0; first < entries.size(); first = end) {
        end = first + 1;
        while (end < entries.size() && entries[end].low == entries[first].low &&
               entries[end].high == entries[first].high)
            ++end;
        // Face edges on one mesh edge pair up in order; a third face stays alone.
        for (std::size_t i = first; i < end; ++i) {
            const uint32_t fi = entries[i].faceEdge;
            if (adjacency[fi] != NO_ADJACENT_FACE) continue;
            for (std::size_t j = i + 1; j < end; ++j) {
                const uint32_t fj = entries[j].faceEdge;
                // A collapsed face can lie on the same edge twice and must not become its own
                // neighbour.
                if (adjacency[fj] != NO_ADJACENT_FACE || fj / 3 == fi / 3) continue;
                // Face edges 7, 15 and 22 on one edge belong to faces 2, 5 and 7: entry 7 becomes
                // 5, entry 15 becomes 2 and entry 22 stays without a neighbour. Winding plays no
                // part in the pairing.
                adjacency[fi] = fj / 3;
                adjacency[fj] = fi / 3;
                break;
            }
        }
    }
    return adjacency;
}

// Builds the new faces and vertices aside, then replaces the members, so a refused call leaves the
// mesh and both remaps untouched. Face and vertex numbers held from before, as in an adjacency
// array, no longer apply where the order has changed.
Result Mesh::optimizeInplace(uint32_t flags, std::vector<uint32_t>* faceRemap, std::vector<uint32_t>* vertexRemap) {
    if (locked_) return RESULT_INVALID_CALL;
    // MESHOPT_VERTEXCACHE sorts by attribute as well; within one attribute the faces keep their
    // old order, and only the vertices are renumbered by use.
    const bool sortFaces = flags & (MESHOPT_ATTRSORT | MESHOPT_VERTEXCACHE);

    // Faces: the kept ones (old numbers), in their new order.
    std::vector<uint32_t> faces;
    faces.reserve(faceCount_);
    for (uint32_t face = 0; face < faceCount_; ++face) {
        const uint32_t a = index(face, 0), b = index(face, 1), c = index(face, 2);
        // Compares vertex numbers, not positions: a face with two different vertices at one place
        // is kept.
        if ((flags & MESHOPT_COMPACT) && (a == b || b == c || a == c)) continue;
        faces.push_back(face);
    }
    if (faces.empty()) return RESULT_INVALID_CALL;
    if (sortFaces) {
        // Stable, so faces of one attribute stay in file order: attributes 1, 0, 1, 0 give the
        // faces 1, 3, 0, 2.
        std::stable_sort(faces.begin(), faces.end(),
                         [&](uint32_t a, uint32_t b) { return attributes_[a] < attributes_[b]; });
    }

    // Vertices: old number of each new vertex.
    std::vector<uint32_t> vertices;
    // NO_ADJACENT_FACE serves here as the mark of a vertex that has no new number yet.
    std::vector<uint32_t> newNumber(vertexCount_, NO_ADJACENT_FACE);
    if (flags & (MESHOPT_COMPACT | MESHOPT_VERTEXCACHE)) {
        // In the order of first use: neighbouring faces then read neighbouring vertices.
        for (uint32_t face : faces) {
            for (uint32_t corner = 0; corner < 3; ++corner) {
                const uint32_t v = index(face, corner);
                if (newNumber[v] != NO_ADJACENT_FACE) continue;
                // Faces (5, 2, 7) and (2, 5, 9) give the vertices 5, 2, 7, 9 and the indices 0, 1,
                // 2 and 1, 0, 3.
                newNumber[v] = uint32_t(vertices.size());
                vertices.push_back(v);
            }
        }
        // Without MESHOPT_COMPACT no vertex may be lost, so the unused ones follow at the end in
        // their old order.
        if (!(flags & MESHOPT_COMPACT)) {
            for (uint32_t v = 0; v < vertexCount_; ++v) {
                if (newNumber[v] != NO_ADJACENT_FACE) continue;
                newNumber[v] = uint32_t(vertices.size());
                vertices.push_back(v);
            }
        }
    } else {
        vertices.resize(vertexCount_);
        std::iota(vertices.begin(), vertices.end(), 0u);
        std::iota(newNumber.begin(), newNumber.end(), 0u);
    }

    std::vector<uint8_t> newVertices(vertices.size() * stride_);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        std::copy_n(vertices_.begin() + std::ptrdiff_t(std::size_t(vertices[i]) * stride_), stride_,
                    newVertices.begin() + std::ptrdiff_t(i * stride_));
    std::vector<uint32_t> newIndices(faces.size() * 3);
    std::vector<uint32_t> newAttributes(faces.size());
    for (std::size_t f = 0; f < faces.size(); ++f) {
        // index() must still read the old faces here, so this has to come before the members are
        // replaced.
        for (uint32_t corner = 0; corner < 3; ++corner) newIndices[f * 3 + corner] = newNumber[index(faces[f], corner)];
        newAttributes[f] = attributes_[faces[f]];
    }

    faceCount_ = uint32_t(faces.size());
    vertexCount_ = uint32_t(vertices.size());
    vertices_ = std::move(newVertices);
    attributes_ = std::move(newAttributes);
    indices_.assign(std::size_t(faceCount_) * 3 * (uses32BitIndices() ? 4 : 2), 0);
    for (uint32_t f = 0; f < faceCount_; ++f)
        for (uint32_t corner = 0; corner < 3; ++corner) setIndex(f, corner, newIndices[std::size_t(f) * 3 + corner]);
    gpuStale_ = true;
    // The device buffers have the old sizes.
    gpuContext_.reset();

    if (sortFaces) {
        // After the sort every attribute id has one run of faces.
        attributeTable_.clear();
        // Each step jumps to the end of a run. The first range of an attribute is its whole run
        // only because the faces are sorted.
        for (uint32_t face = 0; face < faceCount_;) {
            const AttributeRange range = rangesOf(attributes_[face]).front();
            attributeTable_.push_back(range);
            face = range.faceStart + range.faceCount;
        }
    } else if (flags & MESHOPT_COMPACT) {
        // Dropped faces shift the later ones, so the old ranges no longer hold. With neither
        // sorting nor compacting the faces are unchanged and the table stays.
        attributeTable_.clear();
    }
    // Both remaps lead from new to old: entry i is the old number of new face or vertex i.
    if (faceRemap) *faceRemap = std::move(faces);
    if (vertexRemap) *vertexRemap = std::move(vertices);
    return RESULT_OK;
}

// Tests each face in turn, so the cost grows with the face count. `hitCount` counts every face
// hit, while the other fields describe the nearest one.
MeshHit Mesh::intersect(const Vector3& origin, const Vector3& direction) const {
    MeshHit nearest;
    for (uint32_t face = 0; face < faceCount_; ++face) {
        const platform::math::RayTriangleHit hit = platform::math::intersectRayTriangle(
            position(index(face, 0)), position(index(face, 1)), position(index(face, 2)), origin, direction);
        if (!hit.hit) continue;
        ++nearest.hitCount;
        // The first hit is taken whatever its distance. The strict comparison then keeps the lower
        // face number when two hits are equally far, as on a shared edge.
        if (!nearest.hit || hit.distance < nearest.distance) {
            nearest.hit = true;
            nearest.face = face;
            nearest.u = hit.u;
            nearest.v = hit.v;
            nearest.distance = hit.distance;
        }
    }
    return nearest;
}

}  // namespace platform::gfx
