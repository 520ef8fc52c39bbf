// The height-map terrain's generation from its description, the spline
// flattening, the smoothing and the description reader.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/spline.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/height_map_terrain.h"
#include "engine/scene/parameter.h"
#include "engine/scene/scene_splines.h"
#include "engine/scene/terrain_description.h"
#include "engine/scene/value_noise.h"
#include "platform/math/color.h"

namespace Orvo {

using platform::math::Vector2;
using platform::math::Vector3;

namespace {

// The terrain's name goes into each message, so a refused key can be traced to the description it
// came from.
void logTerrain(const std::wstring& name, const std::wstring& text) {
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"Height map \"" + name + L"\": " + text + L"\n");
}

// Leaves target untouched when the attribute is absent, so callers set their default first and
// read over it.
bool terrainDouble(const XMLNode& node, const wchar_t* key, double& target) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (attribute) target = attribute->getDouble();
    return attribute != nullptr;
}

// A missing attribute and an empty one both come back as an empty string, which findTerrainTexture
// answers with null.
std::wstring terrainText(const XMLNode& node, const wchar_t* key) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->copyValue() : std::wstring();
}

Texture2D* findTerrainTexture(const std::wstring& textureName) {
    Texture2D* found = nullptr;
    if (textureName.empty() || !TextureManager::getInstance()->findTexture2D(textureName, found)) return nullptr;
    return found;
}

// Smoothing passes one description may ask for: each blurs the whole grid
// twice, and passes beyond a few change little more.
constexpr int32_t kMaxSmoothingPasses = 32;

// The largest k with 2^k <= size (size > 0).
uint32_t gridLog2(uint32_t size) {
    // The bound of 31 keeps the result within 32-bit sizes, and the 64-bit shift keeps the
    // comparison from overflowing. Sizes 256 to 511 give 8, from which createHeightMap makes 257
    // vertices per side; 255 gives 7 and so 129 vertices.
    uint32_t k = 0;
    while (k < 31 && (uint64_t(1) << (k + 1)) <= size) ++k;
    return k;
}

}  // namespace

// Gives the four vertex arrays one common length, size times size. gridSize and indexCount are set
// only after every allocation has succeeded; if one throws, the geometry is released and the
// caller gets false.
bool HeightMapTerrain::allocateGrid(uint32_t size) {
    // Sizes in size_t with overflow checks before anything is allocated.
    const std::size_t n = size;
    if (n == 0 || n > MAX_GRID_SIZE || n > std::numeric_limits<std::size_t>::max() / n) return false;
    const std::size_t count = n * n;
    const std::size_t cells = (n - 1) * (n - 1);
    // Each cell takes two triangles, so six indices, and the index count has to fit in 32 bits: at
    // most 715827882 cells. With 257 vertices per side there are 65536 cells and 393216 indices.
    if (cells > std::numeric_limits<uint32_t>::max() / 6 || count > std::numeric_limits<uint32_t>::max()) return false;
    try {
        vertices.assign(count, TerrainVertex());
        activity.assign(count, 0);
        positionsA.assign(count, Vector3());
        positionsB.assign(count, Vector3());
    } catch (const std::exception&) {
        releaseGeometry();
        return false;
    }
    gridSize = size;
    indexCount = static_cast<uint32_t>(6 * cells);
    return true;
}

// Reads the companion file, the terrain's name plus ".data", and lets it override the description.
// createHeightMap calls it after reading its own keys and before it computes vertices, because
// position.y and scale.y may change here. Without a name or a loadable file nothing is changed.
void HeightMapTerrain::loadDataFile(Ref<Texture2D>& loadedHeights, bool& textureEnabled, double& textureFactor,
                                    bool& noiseEnabled, bool& parameterEnabled) {
    if (name.empty()) return;
    XMLNode data;
    if (!loadConfig(data, name + L".data", CONFIG_SOURCE_FILE)) return;
    if (const XMLAttribute* image = data.findAttribute(L"TEXTUR")) {
        Ref<Texture2D> loaded = makeRef<Texture2D>();
        if (loaded->loadFromFile(image->copyValue(), TextureSizeLimits(), Texture2DCreateParams())) {
            // A loaded image becomes the only source of heights: its factor is 1, and noise and
            // parameter are switched off. The lock makes smoothTerrain and flattenAtSpline return
            // at once, so neither alters the image's heights. If loading fails, the description's
            // sources stay in force.
            loadedHeights = std::move(loaded);
            textureFactor = 1.0;
            textureEnabled = true;
            noiseEnabled = false;
            parameterEnabled = false;
            lockHeights = true;
        } else {
            logTerrain(name, L"height image " + image->copyValue() + L" not loaded");
        }
    }
    // MIN is the level of a sample of 0 and HEIGHT the span up to a sample of 1: with MIN 20 and
    // HEIGHT 50, a sample of 0.5 lies at 45 before rotation.
    if (const XMLAttribute* minimum = data.findAttribute(L"MIN")) position.y = minimum->getFloat();
    if (const XMLAttribute* height = data.findAttribute(L"HEIGHT")) scale.y = height->getFloat();
    if (const XMLAttribute* size = data.findAttribute(L"BLENDSIZE")) {
        const int32_t value = size->getInt();
        if (value > 0 && static_cast<uint32_t>(value) <= MAX_BLEND_SIZE)
            blendSize = static_cast<uint32_t>(value);
        else
            logTerrain(name, L"BLENDSIZE " + size->copyValue() + L" ignored");
    }
    // Once a data file is present, LOCK_TEXTUR from the description no longer counts; only a blend
    // image that loads sets the lock again.
    lockBlend = false;
    if (const XMLAttribute* blendImage = data.findAttribute(L"TBLEND_03")) {
        // The current map is dropped before the load is tried. If the load fails, lockBlend is
        // still false and the end of this method creates a map again.
        dropBlendMap();
        Ref<Texture2D> loaded = makeRef<Texture2D>();
        if (loaded->loadFromFile(blendImage->copyValue(), TextureSizeLimits(), Texture2DCreateParams())) {
            blendMap = std::move(loaded);
            lockBlend = true;
        } else {
            logTerrain(name, L"blend image " + blendImage->copyValue() + L" not loaded");
        }
    }
    if (!lockBlend) createBlendMap();
}

// Settles the sizes, reads the height sources, makes the blend map, applies the data file,
// allocates the grid and buffers, and then fills the vertices; later steps use values the earlier
// ones settled. The old geometry is released first, so a refused description does not keep the
// previous terrain. An absent or zero SIZE ends quietly, while the other refusals are logged.
bool HeightMapTerrain::createHeightMap(XMLNode& node) {
    releaseGeometry();
    int32_t size = 0;
    readAttribute(node, L"SIZE", size);
    int32_t physicsSize = 0;
    physicsStep = 1;
    // The step is the number of grid cells per physics cell, rounded down: SIZE 257 and PHYSXSIZE
    // 65 give 256 / 64 = 4. A physics size above the grid's would give 0 and is raised to 1.
    // Requiring both sizes above 1 keeps the divisor and the upper clamp bound from being zero.
    if (readAttribute(node, L"PHYSXSIZE", physicsSize) && physicsSize > 1 && size > 1) {
        const uint32_t step = static_cast<uint32_t>(size - 1) / static_cast<uint32_t>(physicsSize - 1);
        physicsStep = std::clamp<uint32_t>(step, 1, static_cast<uint32_t>(size - 1));
    }
    if (size == 0) return false;
    if (size < 0) {
        logTerrain(name, L"SIZE " + std::to_wstring(size) + L" refused");
        return false;
    }
    const uint32_t k = gridLog2(static_cast<uint32_t>(size));
    // One vertex more than a power of two, so the number of cells per side can be halved evenly
    // down to one: SIZE 300 gives 257 vertices and 256 cells.
    const uint64_t n = (uint64_t(1) << k) + 1;
    if (n > MAX_GRID_SIZE) {
        logTerrain(name, L"SIZE " + std::to_wstring(size) + L" refused: more than " + std::to_wstring(MAX_GRID_SIZE) +
                             L" vertices per side");
        return false;
    }
    // The default matches the number of cells per side. BLEND_SIZE below, and after it BLENDSIZE
    // in the data file, may replace it with a value from 1 to MAX_BLEND_SIZE.
    blendSize = static_cast<uint32_t>(n - 1);
    terrainDouble(node, L"C", lodC);
    terrainDouble(node, L"c", lodc);
    readAttributeFlag(node, L"MORPHING", morphing);
    readAttributeFlag(node, L"LOCK_HEIGHT", lockHeights);
    readAttributeFlag(node, L"LOCK_TEXTUR", lockBlend);
    int32_t blendValue = 0;
    if (readAttribute(node, L"BLEND_SIZE", blendValue)) {
        if (blendValue > 0 && static_cast<uint32_t>(blendValue) <= MAX_BLEND_SIZE)
            blendSize = static_cast<uint32_t>(blendValue);
        else
            logTerrain(name, L"BLEND_SIZE " + std::to_wstring(blendValue) + L" ignored");
    }

    // Three sources can add to a vertex's height: a parameter tree, a texture and noise. Each has
    // its own factor and stays off until enabled, so a description with none of them, and no
    // height image in the data file, gives flat ground at position.y.
    double parameterFactor = 1.0;
    bool parameterEnabled = false;
    std::unique_ptr<Parameter> parameter;
    if (XMLNode* child = node.getChild(L"HEIGHT_PARAMETER")) {
        terrainDouble(*child, L"FAKTOR", parameterFactor);
        readAttributeFlag(*child, L"ENABLE", parameterEnabled);
        if (const XMLNode* tree = child->getChild(L"PARAMETER")) parameter = createParameter(*tree);
    }
    // A texture of the manager (no reference taken), or the image the data
    // file names, held here until the heights are read.
    Texture2D* heightTexture = nullptr;
    Ref<Texture2D> loadedHeights;
    double textureFactor = 1.0;
    bool textureEnabled = false;
    if (XMLNode* child = node.getChild(L"TEXTURE")) {
        heightTexture = findTerrainTexture(terrainText(*child, L"TEXTURE"));
        terrainDouble(*child, L"FAKTOR", textureFactor);
        readAttributeFlag(*child, L"ENABLE", textureEnabled);
    }
    double persistence = 0.5, noiseScale = 1.0, noiseFactor = 1.0;
    int32_t octaves = 3, seed = 0;
    bool noiseEnabled = false;
    if (XMLNode* child = node.getChild(L"PERLIN_NOISE")) {
        terrainDouble(*child, L"PERSITANCE", persistence);
        terrainDouble(*child, L"SCALE", noiseScale);
        readAttribute(*child, L"ANZAHL", octaves);
        readAttribute(*child, L"SEED", seed);
        terrainDouble(*child, L"FAKTOR", noiseFactor);
        readAttributeFlag(*child, L"ENABLE", noiseEnabled);
    }

    blendLockCount = 0;
    // loadDataFile can return before it reaches its own createBlendMap, so this call provides the
    // map when there is no data file.
    createBlendMap();
    loadDataFile(loadedHeights, textureEnabled, textureFactor, noiseEnabled, parameterEnabled);
    // The data file's image takes precedence over the texture named in the description.
    // heightTexture does not own it, so loadedHeights has to live until the texture is unlocked.
    if (loadedHeights) heightTexture = loadedHeights.get();

    if (!allocateGrid(static_cast<uint32_t>(n))) {
        logTerrain(name, L"no memory for " + std::to_wstring(n) + L" x " + std::to_wstring(n) + L" vertices");
        return false;
    }
    if (!createDeviceBuffers()) {
        logTerrain(name, L"the device buffers cannot be created");
        return false;
    }
    // Locked only after the last early return, so no failure path leaves this lock behind; the
    // applyChanges at the end releases it.
    lockBlendMap();

    bool textureLocked = false;
    // The texture stays locked for the whole loop, since each vertex samples it. A failed lock
    // does not stop the generation: the texture then adds nothing, and noise and parameter still
    // apply.
    if (textureEnabled && heightTexture) {
        platform::gfx::LockedRect rect;
        textureLocked = heightTexture->lockRect(0, rect, heightTexture->getRect(), 0);
        if (textureLocked) {
            heightTexture->getWidth();
            heightTexture->getHeight();
        }
    }
    const platform::math::Matrix R = platform::math::matrixRotationQuaternion(rotation);
    if (!platform::math::matrixInverse(R, inverseRotation)) inverseRotation = platform::math::Matrix();
    const float nf = static_cast<float>(gridSize);
    const float E = edgeFactor;
    for (uint32_t xi = 0; xi < gridSize; ++xi) {
        for (uint32_t zi = 0; zi < gridSize; ++zi) {
            // Dividing by the vertex count keeps tu and tv below 1: with 257 vertices the last one
            // has 256 / 257, about 0.996.
            const float tu = static_cast<float>(xi) / nf, tv = static_cast<float>(zi) / nf;
            float h = 0.0f;
            if (textureLocked) {
                platform::math::Color sample;
                if (heightTexture->samplePixel(sample, tu, tv, 1)) h = static_cast<float>(textureFactor * sample.r);
            }
            if (noiseEnabled)
                h += static_cast<float>(perlinNoise2D(tu * noiseScale, tv * noiseScale, persistence, octaves, seed) *
                                        noiseFactor);
            if (parameterEnabled && parameter)
                h = static_cast<float>(parameter->evaluate(tu, tv) * parameterFactor + h);
            TerrainVertex& vertex = vertices[index(xi, zi)];
            vertex.setTexCoord(tu, tv);
            // Subtracting 0.5 centres the grid on the position: scale.x 100 and position.x 10
            // start it at -40. Heights are not centred: h 0.5 with scale.y 40 and position.y 10
            // gives 30.
            Vector3 p{position.x + scale.x * (tu - 0.5f), position.y + scale.y * h, position.z + scale.z * (tv - 0.5f)};
            // Border vertices are moved by the edge factor. With position.x 0, scale.x 100 and a
            // factor of 3, the first one goes from -50 to -150 and its texture coordinate becomes
            // -0.75; on the far side the coordinate becomes 1.75. The far border is recognised by
            // index because tu does not reach 1. Corners pass through both this block and the
            // next.
            if (xi == 0 || xi == gridSize - 1) {
                p.x = position.x + scale.x * (tu - 0.5f) * E;
                vertex.texCoord.x = tu == 0.0f ? -0.25f * E : 1.0f + 0.25f * E;
            }
            if (zi == 0 || zi == gridSize - 1) {
                p.z = position.z + scale.z * (tv - 0.5f) * E;
                vertex.texCoord.y = tv == 0.0f ? -0.25f * E : 1.0f + 0.25f * E;
            }
            vertex.diffuse = 0xFFFFFFFFu;
            vertex.normal = {0.0f, 1.0f, 0.0f};
            vertex.position = platform::math::vec3TransformCoord(p, R);
            positionsA[index(xi, zi)] = vertex.position;
            positionsB[index(xi, zi)] = vertex.position;
        }
    }
    // Unlocking comes before the reset, because heightTexture may point at the image that
    // loadedHeights is about to let go.
    if (textureLocked) heightTexture->unlockRect(0);
    loadedHeights.reset();
    // The loop wrote the vertices directly and not through setVertexHeight, so the rebuild is
    // requested here before applyChanges runs.
    flags |= FLAG_REBUILD;
    applyChanges();
    return true;
}

// Levels a band along the spline to the spline's height and blends it into the terrain over the
// falloff. Control points are taken as grid coordinates in x and z, scaled by the two factors,
// while radius and falloff are lengths in the object's scale. The work is done on a copy, so the
// scene's spline keeps its points.
void HeightMapTerrain::flattenAtSpline(double radius, const Spline* spline, float factorX, float factorZ,
                                       bool setOnTerrain, double falloff) {
    if (lockHeights || !spline || !hasGrid()) return;
    Spline copy = spline->getCopy();
    for (Spline::ControlPoint& point : copy.getControlPoints()) {
        point.position.x *= factorX;
        point.position.z *= factorZ;
        // Sampled after the factors are applied, so the height belongs to the place the point has
        // moved to.
        if (setOnTerrain) point.position.y = getHeight({point.position.x, point.position.z});
    }
    copy.updateEndPoints();
    // Converts the lengths to grid units, in which findNearestParam measures: radius 10 and
    // falloff 20 on a scale.x of 200 give 0.05 and 0.15.
    const float r0 = static_cast<float>(radius) / scale.x;
    const float r1 = static_cast<float>(falloff + radius) / scale.x;
    const float last = static_cast<float>(gridSize - 1);
    for (uint32_t xi = 0; xi < gridSize; ++xi) {
        for (uint32_t zi = 0; zi < gridSize; ++zi) {
            const float u = static_cast<float>(xi) / last, v = static_cast<float>(zi) / last;
            float t = 0.0f, d = 0.0f;
            if (!copy.findNearestParam(u, v, t, d, 0.1f)) return;
            const float splineHeight = copy.getPoint(t).position.y;
            if (d < r0) {
                setVertexHeight(index(xi, zi), splineHeight);
            } else if (d < r1) {
                // r1 > r0 here, so the zone has a width to divide by.
                const float w = (d - r0) / (r1 - r0);
                // w grows from 0 at the inner radius to 1 at the outer one, so the band joins the
                // untouched ground without a step. Terrain at 8, spline at 2 and w 0.5 give 5.
                setVertexHeight(index(xi, zi), (getHeight({u, v}) - splineHeight) * w + splineHeight);
            }
        }
    }
}

// Blurs the heights along one grid axis and then along the other, which costs two short sums per
// vertex instead of one over a whole square. It works on copies of the heights and writes the
// vertices back only at the end.
void HeightMapTerrain::smoothTerrain(int32_t radius, double factor, const Parameter* parameter) {
    // A negative radius has no weights to sum (nothing to divide by).
    if (lockHeights || !hasGrid() || radius < 0) return;
    const int32_t n = static_cast<int32_t>(gridSize);
    // A radius beyond the grid would only add weights with no vertex to read, so it is capped at
    // the grid size.
    radius = std::min(radius, n);
    // 2^(radius - |k|) scaled by 2^-radius: the same weights once divided by
    // their sum, without overflowing for large radii.
    std::vector<double> weights(2 * std::size_t(radius) + 1);
    // For radius 1 the weights are 0.5, 1 and 0.5, with a total of 2, and become 0.25, 0.5 and
    // 0.25.
    double total = 0.0;
    for (int32_t k = -radius; k <= radius; ++k) total += weights[k + radius] = std::ldexp(1.0, -std::abs(k));
    for (double& weight : weights) weight /= total;
    std::vector<float> heights(vertices.size()), next(vertices.size());
    for (std::size_t v = 0; v < vertices.size(); ++v) heights[v] = vertices[v].position.y;
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t i = 0; i < n; ++i) {
                double blurred = 0.0;
                for (int32_t k = -radius; k <= radius; ++k) {
                    int32_t a = pass == 0 ? j + k : i + k;
                    if (a < 0) a = -a;
                    if (a >= n) continue;
                    blurred += weights[k + radius] * heights[pass == 0 ? n * a + i : n * j + a];
                }
                // The factor mixes old and blurred height, 0 keeping the old and 1 taking the
                // blurred one, and it applies in both passes. A parameter tree varies it over the
                // terrain.
                double f = factor;
                if (parameter) f *= parameter->evaluate(float(i) / float(n), float(j) / float(n));
                const float h = heights[n * j + i];
                // Results go to a second array, since neighbours still to be computed need this
                // pass's unblurred heights; the swap then hands them to the next pass.
                next[n * j + i] = static_cast<float>(h + (blurred - h) * f);
            }
        }
        heights.swap(next);
    }
    for (std::size_t v = 0; v < vertices.size(); ++v) setVertexHeight(static_cast<uint32_t>(v), heights[v]);
}

// Expects the transform to be set already, since the scales and the generation use it. Smoothing
// runs before flattening, so the levelled band along a spline is not blurred afterwards. If
// createHeightMap fails, the remaining keys are still read; smoothing and flattening check for a
// grid themselves.
void HeightMapTerrain::readDescription(XMLNode& objectNode) {
    // The mean horizontal extent is the default near scale of all four layers, and a tenth of it
    // the far scale: extents of 100 and 300 give 200 and 20.
    const float a = (scale.x + scale.z) * 0.5f;
    nearScales = {a, a, a, a};
    farScales = nearScales * 0.1f;
    if (XMLNode* data = objectNode.getChild(L"HEIGHTMAP_DATA")) {
        // Has to be read before createHeightMap, which places the border vertices with it.
        readAttribute(*data, L"RAND_FAKTOR", edgeFactor);
        createHeightMap(*data);
        float shadowReceive = 0.0f;
        if (readAttribute(*data, L"SHADOW_RECEIVE", shadowReceive)) shadowFactor = 1.0f - shadowReceive;
        readAttribute(*data, L"BUMP", bump);
        readAttributeFlag(*data, L"CREATE_PHYSX_GRENZEN", physicsBounds);
        // FORCE_FIELD and COLL_GROUP belong to the physics, which this
        // program does not have: accepted and not kept.
        if (XMLNode* smooth = data->getChild(L"SMOOTH_TERRAIN_PARAMETER")) {
            int32_t radius = 0, count = 1;
            double factor = 0.0;
            readAttribute(*smooth, L"RADIUS", radius);
            terrainDouble(*smooth, L"FAKTOR", factor);
            readAttribute(*smooth, L"ANZAHL", count);
            // Only the upper end needs a cut: a count of zero or less simply runs no pass.
            if (count > kMaxSmoothingPasses) {
                logTerrain(name, L"SMOOTH_TERRAIN_PARAMETER ANZAHL " + std::to_wstring(count) + L" cut to " +
                                     std::to_wstring(kMaxSmoothingPasses));
                count = kMaxSmoothingPasses;
            }
            if (const XMLNode* tree = smooth->getChild(L"PARAMETER")) {
                const std::unique_ptr<Parameter> parameter = createParameter(*tree);
                for (int32_t i = 0; i < count; ++i) smoothTerrain(radius, factor, parameter.get());
            }
        }
        if (XMLNode* flatten = data->getChild(L"FLATTEN_AT_SPLINE")) {
            double radius = 0.0, falloff = 0.0;
            terrainDouble(*flatten, L"RADIUS", radius);
            terrainDouble(*flatten, L"FALLOFF", falloff);
            float factors[2] = {1.0f, 1.0f};
            if (const XMLAttribute* list = flatten->findAttribute(L"FAKTOR")) {
                const std::vector<std::wstring> words = splitAtBlanks(list->copyValue());
                // One word sets only the x factor and leaves z at 1; words after the second are
                // ignored.
                for (std::size_t i = 0; i < words.size() && i < 2; ++i) factors[i] = XMLProperty(words[i]).getFloat();
            }
            bool setOnTerrain = true;
            readAttributeFlag(*flatten, L"SET_ON_TERRAIN", setOnTerrain);
            const Spline* spline = findSceneSpline(terrainText(*flatten, L"SPLINE"));
            // Radius and falloff lose their fractions, so 7.9 counts as 7. An unknown spline name
            // arrives as null and flattens nothing.
            flattenAtSpline(std::trunc(radius), spline, factors[0], factors[1], setOnTerrain, std::trunc(falloff));
        }
        if (XMLNode* texParameter = data->getChild(L"TEX_PARAMETER")) {
            // Starts from the current values and is copied back member by member after the
            // reading.
            TerrainLayerScales scales{blendStart, blendEnd, nearScales, farScales, physicsMaterials};
            readTerrainLayerScales(*texParameter, a, scales);
            blendStart = scales.blendStart;
            blendEnd = scales.blendEnd;
            nearScales = scales.nearScales;
            farScales = scales.farScales;
            physicsMaterials = scales.materials;
            layerParameter = std::make_unique<LayerParameter>(*texParameter);
        }
    }
    if (const XMLNode* textures = objectNode.getChild(L"TEXTURES")) {
        TerrainTextures named;
        // The colour map is passed in with its present value, whereas the layer and bump textures
        // below are replaced by whatever the reader leaves in named.
        named.colourMap = colourMap;
        readTerrainTextures(*textures, named);
        for (int k = 0; k < 4; ++k) terrainTextures[k] = named.layers[k];
        colourMap = named.colourMap;
        for (int k = 0; k < 4; ++k) bumpTextures[k] = named.bumps[k];
    }
}

}  // namespace Orvo
