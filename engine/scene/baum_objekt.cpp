/*
 * Spreads trees over a terrain and draws them in batches of crossed slices. build first places the
 * trees from the stored description and sorts them into cells, then makes one vertex and index
 * buffer holding BATCH_SIZE copies of a blank tree; the order matters because placing also settles
 * the slice count. Each frame calcCameraParams marks cells by distance, and draw packs the trees
 * of marked cells in view into arrays for the effect. A lost device costs only the buffers: the
 * reset rebuilds them, while the placed trees stay.
 */
#include "engine/scene/baum_objekt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/logger.h"
#include "engine/resources/effects/effect.h"
#include "engine/resources/textures/base_texture.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/scene/camera.h"
#include "engine/scene/height_map.h"
#include "engine/scene/objekt_effect.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/parameter.h"
#include "engine/scene/scene_clock.h"
#include "platform/gfx/buffers.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/vertex_layout.h"
#include "platform/os/crt_random.h"

namespace Orvo {

namespace gfx = platform::gfx;
using platform::math::Vector2;
using platform::math::Vector3;
using platform::math::Vector4;

namespace {

// Cells along each side, so 256 in the grid. sortIntoCells also uses this value as the index that
// means no cell.
constexpr uint32_t kTreeCells = 16;
constexpr uint32_t kFailuresBeforeGivingUp = 100000;
// A field holds at most this many trees, and a tree at most this many
// slices: every tree is placed, sorted into a cell and sent to the effect,
// and the geometry holds BATCH_SIZE trees of all their slices.
constexpr int32_t kMaxTrees = 65536;
constexpr int32_t kMaxSlices = 64;

void logTrees(const std::wstring& name, const std::wstring& text) {
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"Baumfeld \"" + name + L"\": " + text + L"\n");
}

float treeDraw() { return float(platform::os::crtRand() / 32767.0); }

// A missing attribute leaves the target alone, so whatever it held before serves as the default.
void treeFloat(const XMLNode& node, const wchar_t* key, float& target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) target = float(attribute->getDouble());
}

void treeVector3(const XMLNode* node, Vector3& target) {
    if (!node) return;
    treeFloat(*node, L"X", target.x);
    treeFloat(*node, L"Y", target.y);
    treeFloat(*node, L"Z", target.z);
}

// The phase travels in z and the amplitude in w.
void treeWind(const XMLNode* node, Vector4& target) {
    if (!node) return;
    treeFloat(*node, L"X", target.x);
    treeFloat(*node, L"Y", target.y);
    treeFloat(*node, L"PHASE", target.z);
    treeFloat(*node, L"AMPLITUDE", target.w);
}

// The size reaches out in both directions from the position. Position (10, 0, 10) with size (2, 5,
// 2) gives a box from (8, -5, 8) to (12, 5, 12).
AABB treeBox(const BaumObjekt::Tree& tree) { return AABB(tree.position - tree.size, tree.position + tree.size); }

gfx::Device* treeDevice() {
    const D3DInterface* d3d = D3DInterface::peekInstance();
    return d3d ? d3d->getDevice() : nullptr;
}

}  // namespace

BaumObjekt::BaumObjekt(XMLNode& node, ObjektManager* owner) : BaseObjekt(node, owner) {
    // A copy is kept because placeTrees reads it in build, after the constructor has returned.
    if (const XMLNode* data = node.getChild(L"TREE_DATA")) description = *data;
    cameraBox = boundingBox;
    connectDevice();
}

// The signals are disconnected so that a later device event cannot reach a destroyed object. The
// interface may already be gone by then, hence the test.
BaumObjekt::~BaumObjekt() {
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.disconnect(this);
        d3d->onDeviceReset.disconnect(this);
    }
    releaseBuffers();
}

void BaumObjekt::connectDevice() {
    if (D3DInterface* d3d = D3DInterface::peekInstance()) {
        d3d->onDeviceLost.connect(this, &BaumObjekt::onDeviceLost);
        d3d->onDeviceReset.connect(this, &BaumObjekt::onDeviceReset);
    }
}

// Buffers in the default pool do not survive a device reset and have to be released before it.
// Clearing geometryReady also lets createGeometry run again afterwards.
void BaumObjekt::onDeviceLost() { releaseBuffers(); }

void BaumObjekt::onDeviceReset() { createGeometry(); }

void BaumObjekt::releaseBuffers() {
    vertexBuffer.reset();
    indexBuffer.reset();
    declaration.reset();
    geometryReady = false;
}

// Only phases up to 0 do the work; later ones return at once.
void BaumObjekt::build(const int32_t& phase) {
    if (phase > 0) return;
    placeTrees();
    createGeometry();
    built = true;
}

// An unknown texture name or a missing manager gives a null texture, by which placeTrees drops the
// type. Missing sizes, rotations and winds keep the values the type came with.
void BaumObjekt::readTreeType(const XMLNode& node, TreeType& type) const {
    if (const XMLAttribute* name = node.findAttribute(L"TEXTUR")) {
        const TextureManager* manager = TextureManager::getInstance();
        type.texture = manager ? manager->findTexture(name->copyValue()) : nullptr;
    }
    treeFloat(node, L"PROP", type.probability);
    treeVector3(node.getChild(L"MIN_SIZE"), type.minSize);
    treeVector3(node.getChild(L"MAX_SIZE"), type.maxSize);
    if (const XMLNode* rotation = node.getChild(L"ROTATION")) {
        treeFloat(*rotation, L"MIN", type.minRotation);
        treeFloat(*rotation, L"MAX", type.maxRotation);
    }
    treeWind(node.getChild(L"WIND_MIN"), type.minWind);
    treeWind(node.getChild(L"WIND_MAX"), type.maxWind);
}

// Expects shares already made cumulative by placeTrees. Shares of 1 and 3 become 0.25 and 1, so a
// draw of 0.2 picks the first type and 0.6 the second. Returns null when the draw lies above the
// last share.
const BaumObjekt::TreeType* BaumObjekt::pickTreeType() const {
    const float r = treeDraw();
    for (const TreeType& type : treeTypes)
        if (type.probability >= r) return &type;
    return nullptr;
}

void BaumObjekt::placeTrees() {
    cells.clear();
    treeTypes.clear();
    const XMLNode& data = description;

    // The description says how much shadow is received while the member holds the opposite: 0.7 is
    // stored as 0.3. Starting from the present value keeps it when the attribute is missing.
    float shadowReceive = 1.0f - shadow;
    treeFloat(data, L"SHADOW_RECEIVE", shadowReceive);
    shadow = 1.0f - shadowReceive;
    readAttributeFlag(data, L"ONLY_PHYSX_TRUNK", onlyPhysicsTrunk);
    if (const XMLAttribute* fading = data.findAttribute(L"FADING")) {
        const std::vector<std::wstring> items = splitAtBlanks(fading->copyValue());
        // A single item sets both flags, and a second one then overrides scale alone. This scale
        // is a switch for the effect, not the size vector the base object writes out.
        if (!items.empty()) blend = scale = XMLProperty(items[0]).getBool();
        if (items.size() > 1) scale = XMLProperty(items[1]).getBool();
    }

    double sum = 0.0;
    int32_t typeNumber = 0;
    for (const XMLNode& node : data.childrenNamed(L"BAUM_TYP")) {
        // Counts the nodes as they stand in the description, dropped ones included, so the warning
        // names the right entry.
        const int32_t k = typeNumber++;
        TreeType type;
        readTreeType(node, type);
        if (!type.texture) {
            logTrees(getName(), L"tree type " + std::to_wstring(k) + L" has no texture and is left out");
            continue;
        }
        // Counts kept types only, so the index matches the place in treeTypes, from which draw
        // fills the texture slots.
        type.index = int32_t(treeTypes.size());
        treeTypes.push_back(type);
        // Dropped types add nothing to the sum, so the remaining ones share out their part between
        // them.
        sum += type.probability;
    }
    // Shares that cannot be made cumulative (all 0, negative or not
    // finite) would leave every pick empty: no type is usable then.
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        if (!treeTypes.empty()) logTrees(getName(), L"no tree type has a positive share; no trees are placed");
        treeTypes.clear();
    }
    float previous = 0.0f;
    for (TreeType& type : treeTypes) {
        // Each share becomes its fraction of the sum plus all fractions before it, the rising
        // order pickTreeType relies on.
        type.probability = float(type.probability / sum) + previous;
        previous = type.probability;
    }

    const XMLAttribute* terrainName = data.findAttribute(L"TERRAINNAME");
    // A missing attribute, owner or object ends in a null pointer, which dynamic_cast passes
    // through, so the one test below covers these cases and an object of another kind.
    BaseObjekt* terrainObjekt = terrainName && owner ? owner->get(terrainName->copyValue()) : nullptr;
    HeightMap* terrain = dynamic_cast<HeightMap*>(terrainObjekt);
    if (!terrain) {
        logTrees(getName(), L"no terrain \"" + (terrainName ? terrainName->copyValue() : std::wstring()) +
                                L"\" with heights; no trees are placed");
        return;
    }
    int32_t wanted = 0;
    readAttribute(data, L"MAXANZAHL", wanted);
    readAttribute(data, L"SLICES", slices);
    // Zero or a negative count becomes one slice.
    slices = std::max(slices, 1);
    if (slices > kMaxSlices) {
        logTrees(getName(), L"SLICES " + std::to_wstring(slices) + L" cut to " + std::to_wstring(kMaxSlices));
        slices = kMaxSlices;
    }
    if (wanted > kMaxTrees) {
        logTrees(getName(), L"MAXANZAHL " + std::to_wstring(wanted) + L" cut to " + std::to_wstring(kMaxTrees));
        wanted = kMaxTrees;
    }
    bool random = false;
    readAttributeFlag(data, L"RANDOM", random);
    if (treeTypes.empty()) {
        if (wanted > 0) logTrees(getName(), L"no usable tree type; no trees are placed");
        return;
    }

    std::unique_ptr<Parameter> parameter;
    if (const XMLNode* node = data.getChild(L"PARAMETER")) parameter = createParameter(*node);

    std::vector<Vector2> points;
    const int32_t N = std::max(wanted, 0);
    // The regular grid uses the largest square that fits: 10 wanted trees give n = 3 and at most 9
    // points.
    const int32_t n = int32_t(std::sqrt(double(N)));
    if (random && parameter) {
        uint32_t failures = 0;
        while (int32_t(points.size()) < N) {
            // u and v are drawn in separate statements, which fixes their order; the same random
            // sequence then gives the same field.
            const float u = treeDraw();
            const float v = treeDraw();
            if (parameter->evaluate(u, v) > 0.5f) {
                points.push_back({u, v});
                continue;
            }
            ++failures;
            // After more than 100000 misses the search goes on only if at least a quarter of the
            // trees have been found. For N = 1000 it stops here with fewer than 250.
            if (failures > kFailuresBeforeGivingUp && int32_t(points.size()) < N / 4) break;
            // The hard limit that ends the loop even when the parameter accepts nothing at all.
            if (failures >= MAX_PLACING_FAILURES) {
                logTrees(getName(), L"the parameter accepts too few points; placing stops at " +
                                        std::to_wstring(points.size()) + L" of " + std::to_wstring(N) + L" trees");
                break;
            }
        }
    } else if (random) {
        for (int32_t k = 0; k < N; ++k) {
            const float u = treeDraw();
            points.push_back({u, treeDraw()});
        }
    } else {
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) {
                // The steps start at 0 and stop short of 1: n = 4 gives 0, 0.25, 0.5 and 0.75.
                // With n = 0 the loops do not run, so nothing is divided by zero.
                const Vector2 uv{float(i) / float(n), float(j) / float(n)};
                if (!parameter || parameter->evaluate(uv.x, uv.y) > 0.5f) points.push_back(uv);
            }
    }
    parameter.reset();

    std::vector<Tree> trees;
    trees.reserve(points.size());
    for (const Vector2& uv : points) {
        Tree tree;
        terrain->getSurfacePoint(tree.position, uv);
        const TreeType* type = pickTreeType();
        // Rounding can leave the last share a little below 1; a fresh draw
        // then picks again, and the last type ends the search for good.
        for (int32_t tries = 0; !type && tries < 1000; ++tries) type = pickTreeType();
        if (!type) type = &treeTypes.back();
        // Runs from the maximum at a draw of 0 to the minimum at 1. Between 0 and 6, a draw of
        // 0.25 gives 4.5.
        tree.rotation = type->maxRotation + treeDraw() * (type->minRotation - type->maxRotation);
        // One draw serves all three axes, so they grow together. From (1, 2, 1) to (3, 6, 3), a
        // draw of 0.25 gives (2.5, 5, 2.5).
        tree.size = type->minSize + (type->maxSize - type->minSize) * (1.0f - treeDraw());
        tree.type = float(type->index);
        tree.wind = type->minWind + (type->maxWind - type->minWind) * (1.0f - treeDraw());
        trees.push_back(tree);
    }
    // sortIntoCells reads the first tree unasked, so an empty list must not reach it.
    if (trees.empty()) return;
    sortIntoCells(trees);
}

void BaumObjekt::sortIntoCells(std::vector<Tree>& trees) {
    AABB all = treeBox(trees.front());
    for (const Tree& tree : trees) all.merge(treeBox(tree));
    // Cell (i, j) spans [x[i], x[i + 1]] and [z[j], z[j + 1]] over the whole
    // height, bounds included. A tree on a bound belongs to the first cell
    // in row order that holds it: the first i, then the first j, whose span
    // holds it; one outside every cell (not a number) is left out.
    float x[kTreeCells + 1], z[kTreeCells + 1];
    for (uint32_t k = 0; k <= kTreeCells; ++k) {
        // One point on the diagonal of the base gives the x and the z bound together.
        const Vector3 bound = all.getPoint({float(k) / kTreeCells, 0.0f, float(k) / kTreeCells});
        x[k] = bound.x;
        z[k] = bound.z;
    }
    const float low = all.getPoint({0.0f, 0.0f, 0.0f}).y, high = all.getPoint({1.0f, 1.0f, 1.0f}).y;
    // The first span that holds the value, or kTreeCells for none.
    auto span = [](const float(&bounds)[kTreeCells + 1], float value) {
        // Written as a negated test so that a value that is not a number also counts as outside.
        if (!(bounds[0] <= value && value <= bounds[kTreeCells])) return kTreeCells;
        // Finds the first upper bound not below the value. With bounds 0, 10, 20 and so on, 10
        // lands in cell 0 and 10.5 in cell 1.
        return uint32_t(std::lower_bound(bounds + 1, bounds + kTreeCells + 1, value) - (bounds + 1));
    };
    std::vector<Cell> grid(kTreeCells * kTreeCells);
    for (const Tree& tree : trees) {
        const uint32_t i = span(x, tree.position.x), j = span(z, tree.position.z);
        if (i == kTreeCells || j == kTreeCells || !(low <= tree.position.y && tree.position.y <= high)) continue;
        // Cells lie row by row along i: i = 2 and j = 3 give entry 2 * 16 + 3 = 35.
        grid[i * kTreeCells + j].trees.push_back(tree);
    }
    for (Cell& cell : grid) {
        if (cell.trees.empty()) continue;
        // The box is taken from the trees and not from the grid span. It fits them closely, yet
        // can reach into a neighbour's span where a tree stands near the edge.
        cell.box = treeBox(cell.trees.front());
        for (const Tree& tree : cell.trees) cell.box.merge(treeBox(tree));
        cells.push_back(std::move(cell));
    }
    if (cells.empty()) {
        // A size or position that is not finite leaves the bounds no number.
        logTrees(getName(),
                 L"no tree lies within the field's bounds (a size or position is not finite); the field "
                 L"stays empty");
        return;
    }
    boundingBox = cells.front().box;
    for (const Cell& cell : cells) boundingBox.merge(cell.box);
    cameraBox = boundingBox;
}

std::vector<BaumObjekt::Tree> BaumObjekt::getAllTrees() const {
    std::vector<Tree> all;
    for (const Cell& cell : cells) all.insert(all.end(), cell.trees.begin(), cell.trees.end());
    return all;
}

// Works from slices alone and needs no trees. Without a device the arrays are still filled, but
// geometryReady stays false and a later device reset tries again.
void BaumObjekt::createGeometry() {
    if (geometryReady) return;
    vertices.clear();
    indices.clear();
    const uint32_t sliceCount = uint32_t(std::max(slices, 1));
    vertices.reserve(std::size_t(BATCH_SIZE) * sliceCount * 8);
    indices.reserve(std::size_t(BATCH_SIZE) * sliceCount * 12);
    // A card one unit wide and one high, standing on y = 0 and centred on x. The texture's v runs
    // downwards, so the lower corners have v = 1.
    static const float corners[4][2] = {{-0.5f, 0.0f}, {0.5f, 0.0f}, {-0.5f, 1.0f}, {0.5f, 1.0f}};
    static const float uvs[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    for (uint32_t b = 0; b < uint32_t(BATCH_SIZE); ++b)
        for (uint32_t l = 0; l < sliceCount; ++l) {
            // The slices share half a turn, since a card turned by 180 degrees would cover the
            // first one again. Three slices stand at 0, 60 and 120 degrees.
            const double angle = double(l) / sliceCount * 3.14159265358979323846;
            const float c = float(std::cos(angle)), s = float(std::sin(angle));
            // The rotation about y of a row vector: x' = x c + z s, z' = -x s + z c.
            auto turn = [c, s](float x, float y, float z, float(&out)[3]) {
                out[0] = x * c + z * s;
                out[1] = y;
                out[2] = -x * s + z * c;
            };
            for (int side = 0; side < 2; ++side) {
                // Front and back are separate faces with opposite normals, held slightly apart so
                // that they do not lie in the same plane.
                const float z = side == 0 ? 0.01f : -0.01f;
                for (int k = 0; k < 4; ++k) {
                    Vertex vertex{};
                    turn(corners[k][0], corners[k][1], z, vertex.position);
                    turn(0.0f, 0.0f, side == 0 ? 1.0f : -1.0f, vertex.normal);
                    vertex.texCoord[0] = uvs[k][0];
                    vertex.texCoord[1] = uvs[k][1];
                    // The number of the copy within the batch, matching the slot that draw fills
                    // for this tree in its arrays.
                    vertex.texCoord[2] = float(b);
                    vertices.push_back(vertex);
                }
            }
            // Each slice has 8 vertices, 4 per side. Copy 1 with 3 slices per tree starts its
            // slice 2 at 8 * (3 + 2) = 40.
            const uint32_t m = 8 * (b * sliceCount + l);
            // The second face lists its corners in the opposite turning sense, so that each face
            // is wound for its own side.
            for (uint32_t index : {m, m + 1, m + 2, m + 1, m + 3, m + 2, m + 4, m + 6, m + 5, m + 5, m + 6, m + 7})
                indices.push_back(index);
        }

    gfx::Device* device = treeDevice();
    if (!device) return;
    // The offsets 0, 12 and 24 have to follow the order of the fields in Vertex, as draw passes
    // sizeof(Vertex) as the stride.
    declaration = device->createVertexLayout({{0, 0, gfx::DECLTYPE_FLOAT3, 0, gfx::DECLUSAGE_POSITION, 0},
                                              {0, 12, gfx::DECLTYPE_FLOAT3, 0, gfx::DECLUSAGE_NORMAL, 0},
                                              {0, 24, gfx::DECLTYPE_FLOAT3, 0, gfx::DECLUSAGE_TEXCOORD, 0}});
    void* bits = nullptr;
    const uint32_t vertexBytes = uint32_t(vertices.size() * sizeof(Vertex));
    if (gfx::failed(device->createVertexBuffer(vertexBytes, 0, 0, gfx::POOL_DEFAULT, vertexBuffer)) ||
        gfx::failed(vertexBuffer->lock(0, 0, bits, 0))) {
        logTrees(getName(), L"the tree vertices cannot be created");
        vertexBuffer.reset();
        return;
    }
    std::memcpy(bits, vertices.data(), vertexBytes);
    vertexBuffer->unlock();
    // The indices are 32 bits wide to match the format below. At 64 slices a tree takes 512
    // vertices, so 128 trees would already use up the range of 16 bits.
    const uint32_t indexBytes = uint32_t(indices.size() * sizeof(uint32_t));
    if (gfx::failed(device->createIndexBuffer(indexBytes, 0, gfx::FMT_INDEX32, gfx::POOL_DEFAULT, indexBuffer)) ||
        gfx::failed(indexBuffer->lock(0, 0, bits, 0))) {
        logTrees(getName(), L"the tree indices cannot be created");
        indexBuffer.reset();
        return;
    }
    std::memcpy(bits, indices.data(), indexBytes);
    indexBuffer->unlock();
    // Set last, once both buffers are filled, because draw takes this flag as leave to use them.
    geometryReady = true;
}

// The result refers to a member that the next call overwrites, so a caller that needs it longer
// must copy it.
const AABB& BaumObjekt::getBoundingBox(const Camera& camera) {
    bool any = false;
    for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) {
        if (camera.isBoxVisible(cell->box) == 0) continue;
        if (any) {
            cameraBox.merge(cell->box);
        } else {
            cameraBox = cell->box;
            any = true;
        }
    }
    if (!any) {
        const Vector3 eye = camera.getEyePosition();
        // With no cell in view the box shrinks to a single point at the eye.
        cameraBox = AABB(eye, eye);
    }
    return cameraBox;
}

void BaumObjekt::calcCameraParams(const Camera& camera, const Vector3* position) {
    BaseObjekt::calcCameraParams(camera, position);
    // With a given position or without distance fading, the cells keep the marks they had.
    if (!position && distanceFading) {
        const Vector3 eye = getLastEyePosition();
        // Distances are compared squared, which saves the root: a last fade distance of 200
        // becomes 40000.
        const double reach = double(fadeDistances[3]) * fadeDistances[3];
        for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) {
            Vector3 corners[8];
            cell->box.getCorners(corners);
            cell->visible = false;
            for (const Vector3& corner : corners) {
                const double dx = double(corner.x) - eye.x, dy = double(corner.y) - eye.y,
                             dz = double(corner.z) - eye.z;
                if (dx * dx + dy * dy + dz * dz < reach) {
                    cell->visible = true;
                    break;
                }
            }
        }
    }
    // The field as a whole always counts as in range; distance is decided cell by cell through the
    // visible marks.
    inRange = true;
}

void BaumObjekt::drawBoundingBox(uint32_t colour, bool solid) {
    if (!owner) return;
    for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) owner->drawBoundingBox(cell->box, colour, solid);
    owner->drawBoundingBox(boundingBox, colour, solid);
}

void BaumObjekt::update(const Camera*) { windTime += float(sceneFrameSeconds()); }

void BaumObjekt::draw(const Camera* camera) {
    gfx::Device* device = treeDevice();
    if (!geometryReady || !effect || !camera || !device) return;
    gfx::Effect* fx = effect->getD3DXEffect();
    if (!fx) return;
    EffectValues values(effect);
    bindTransforms(values, *this, *camera);
    setMaskAndFarDistances(values, *this);
    setCameraPosition(values, getLastEyePosition());
    values.setFloat("g_Shadow", shadow);
    values.setFloat("g_Bump", 0.0f);
    values.setFloat("g_time", windTime);
    values.setBool("g_blend", blend);
    values.setBool("g_scale", scale);
    const char* textureNames[4] = {"g_Textur0", "g_Textur1", "g_Textur2", "g_Textur3"};
    // Slots without a tree type are set to null, so no texture from an earlier use of the effect
    // stays bound.
    for (std::size_t k = 0; k < 4; ++k)
        values.setTexture(textureNames[k], k < treeTypes.size() ? treeTypes[k].texture : nullptr);

    device->setVertexLayout(declaration);
    device->setStreamSource(0, vertexBuffer, 0, sizeof(Vertex));
    device->setIndices(indexBuffer);
    const uint32_t sliceCount = uint32_t(std::max(slices, 1));
    // One index runs through all three arrays, and each tree takes one entry in each.
    Vector4 positions[BATCH_SIZE], scales[BATCH_SIZE], winds[BATCH_SIZE];
    uint32_t count = 0;
    // Sends the collected trees and starts over. Only the first count copies in the buffer are
    // drawn: 10 trees of 3 slices use 240 vertices and 120 triangles.
    auto flush = [&]() {
        if (count == 0) return;
        values.setVectorArray("g_Positionen", positions, count);
        values.setVectorArray("g_Scales", scales, count);
        values.setVectorArray("g_Wind", winds, count);
        // Values changed while an effect pass is active reach the device only through this call,
        // so it has to come before the draw call.
        values.commitChanges();
        device->drawIndexedPrimitive(gfx::PT_TRIANGLELIST, 0, 0, count * sliceCount * 8, 0, count * sliceCount * 4);
        count = 0;
    };
    for (const Cell& cell : cells) {
        if (!cell.visible || camera->isBoxVisible(cell.box) == 0) continue;
        for (const Tree& tree : cell.trees) {
            // The fourth components carry the rotation here and the type number in the scales.
            positions[count] = {tree.position.x, tree.position.y, tree.position.z, tree.rotation};
            scales[count] = {tree.size.x, tree.size.y, tree.size.z, tree.type};
            winds[count] = tree.wind;
            // Flushing at a full batch keeps count inside the arrays. Batches run on across cell
            // borders, so small cells do not each cost a draw call.
            if (++count == uint32_t(BATCH_SIZE)) flush();
        }
    }
    // Draws the last, partly filled batch; after an exact multiple of BATCH_SIZE there is nothing
    // left and flush returns at once.
    flush();
}

}  // namespace Orvo
