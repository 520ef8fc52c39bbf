// The mesh operations that look at the whole geometry: adjacency,
// optimising in place and ray tests.

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include "platform/gfx/mesh/mesh.h"
#include "platform/math/plane.h"

namespace platform::gfx {

using platform::math::Vector3;

namespace {

// For every vertex the lowest-numbered vertex at the same place (within
// epsilon), found by sweeping the vertices sorted along x.
std::vector<uint32_t> pointRepresentatives(const Mesh& mesh, float epsilon) {
    const uint32_t n = mesh.numVertices();
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::vector<Vector3> positions(n);
    for (uint32_t i = 0; i < n; ++i) positions[i] = mesh.position(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return positions[a].x < positions[b].x; });
    std::vector<uint32_t> representative(n);
    std::iota(representative.begin(), representative.end(), 0u);
    const float epsilonSq = epsilon * epsilon;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = order[i];
        for (uint32_t j = i + 1; j < n && positions[order[j]].x - positions[a].x <= epsilon; ++j) {
            const uint32_t b = order[j];
            if (platform::math::vec3LengthSq(positions[a] - positions[b]) <= epsilonSq) {
                const uint32_t low = std::min(representative[a], representative[b]);
                representative[a] = std::min(representative[a], low);
                representative[b] = std::min(representative[b], low);
            }
        }
    }
    // Chains (a ~ b ~ c) settle on one representative.
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t r = representative[i];
        while (representative[r] != r) r = representative[r];
        representative[i] = r;
    }
    return representative;
}

}  // namespace

std::vector<uint32_t> Mesh::generateAdjacency(float epsilon) const {
    const std::vector<uint32_t> point = pointRepresentatives(*this, std::max(epsilon, 0.0f));
    // Undirected edge (lower point, higher point) -> the face edges on it, in face order.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> edges;
    for (uint32_t face = 0; face < faceCount_; ++face) {
        for (uint32_t edge = 0; edge < 3; ++edge) {
            const uint32_t a = point[index(face, edge)], b = point[index(face, (edge + 1) % 3)];
            if (a == b) continue;
            edges[{std::min(a, b), std::max(a, b)}].push_back(face * 3 + edge);
        }
    }
    std::vector<uint32_t> adjacency(std::size_t(faceCount_) * 3, NO_ADJACENT_FACE);
    for (const auto& [key, faceEdges] : edges) {
        // Face edges on one mesh edge pair up in order; a third face stays alone.
        for (std::size_t i = 0; i < faceEdges.size(); ++i) {
            if (adjacency[faceEdges[i]] != NO_ADJACENT_FACE) continue;
            for (std::size_t j = i + 1; j < faceEdges.size(); ++j) {
                if (adjacency[faceEdges[j]] != NO_ADJACENT_FACE || faceEdges[j] / 3 == faceEdges[i] / 3) continue;
                adjacency[faceEdges[i]] = faceEdges[j] / 3;
                adjacency[faceEdges[j]] = faceEdges[i] / 3;
                break;
            }
        }
    }
    return adjacency;
}

Result Mesh::optimizeInplace(uint32_t flags, std::vector<uint32_t>* faceRemap, std::vector<uint32_t>* vertexRemap) {
    if (locked_) return RESULT_INVALID_CALL;
    const bool sortFaces = flags & (MESHOPT_ATTRSORT | MESHOPT_VERTEXCACHE);

    // Faces: the kept ones (old numbers), in their new order.
    std::vector<uint32_t> faces;
    faces.reserve(faceCount_);
    for (uint32_t face = 0; face < faceCount_; ++face) {
        const uint32_t a = index(face, 0), b = index(face, 1), c = index(face, 2);
        if ((flags & MESHOPT_COMPACT) && (a == b || b == c || a == c)) continue;
        faces.push_back(face);
    }
    if (faces.empty()) return RESULT_INVALID_CALL;
    if (sortFaces) {
        std::stable_sort(faces.begin(), faces.end(),
                         [&](uint32_t a, uint32_t b) { return attributes_[a] < attributes_[b]; });
    }

    // Vertices: old number of each new vertex.
    std::vector<uint32_t> vertices;
    std::vector<uint32_t> newNumber(vertexCount_, NO_ADJACENT_FACE);
    if (flags & (MESHOPT_COMPACT | MESHOPT_VERTEXCACHE)) {
        // In the order of first use: neighbouring faces then read neighbouring vertices.
        for (uint32_t face : faces) {
            for (uint32_t corner = 0; corner < 3; ++corner) {
                const uint32_t v = index(face, corner);
                if (newNumber[v] != NO_ADJACENT_FACE) continue;
                newNumber[v] = uint32_t(vertices.size());
                vertices.push_back(v);
            }
        }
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
        for (uint32_t face = 0; face < faceCount_;) {
            const AttributeRange range = rangesOf(attributes_[face]).front();
            attributeTable_.push_back(range);
            face = range.faceStart + range.faceCount;
        }
    } else if (flags & MESHOPT_COMPACT) {
        attributeTable_.clear();
    }
    if (faceRemap) *faceRemap = std::move(faces);
    if (vertexRemap) *vertexRemap = std::move(vertices);
    return RESULT_OK;
}

MeshHit Mesh::intersect(const Vector3& origin, const Vector3& direction) const {
    MeshHit nearest;
    for (uint32_t face = 0; face < faceCount_; ++face) {
        const platform::math::RayTriangleHit hit = platform::math::intersectRayTriangle(
            position(index(face, 0)), position(index(face, 1)), position(index(face, 2)), origin, direction);
        if (!hit.hit) continue;
        ++nearest.hitCount;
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
