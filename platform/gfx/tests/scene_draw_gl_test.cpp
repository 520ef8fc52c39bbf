// What the 3D scene asks of the device: a coloured box through the built-in
// program with the engine's winding, both index widths, wireframe and its
// restoration, instanced draws from per-draw offsets into one instance
// buffer, a float texture read in a vertex shader, the depth range 0..1 and
// meshes drawn by subset.

#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "gl_fixture.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/mesh/mesh_loader.h"
#include "platform/math/matrix.h"

namespace platform::gfx::test {
namespace {

using platform::math::Matrix;
using platform::math::Vector3;

constexpr uint32_t RED = 0xFFFF0000u, GREEN = 0xFF00FF00u, BLUE = 0xFF0000FFu, YELLOW = 0xFFFFFF00u, CYAN = 0xFF00FFFFu,
                   MAGENTA = 0xFFFF00FFu, GREY = 0xFF404040u;
constexpr float kDegree = 0.0174532924f;

struct ColouredVertex {
    Vector3 position;
    uint32_t color;
};

// A cube of half size 1 with one colour per face, each face two triangles
// that wind clockwise seen from outside (the engine's front faces): front
// (-z) red, back (+z) blue, left green, right yellow, top cyan, bottom magenta.
void buildBox(std::vector<ColouredVertex>& vertices, std::vector<uint32_t>& indices) {
    struct Face {
        Vector3 normal;
        uint32_t color;
    };
    const Face faces[] = {{{0, 0, -1}, RED},   {{0, 0, 1}, BLUE}, {{-1, 0, 0}, GREEN},
                          {{1, 0, 0}, YELLOW}, {{0, 1, 0}, CYAN}, {{0, -1, 0}, MAGENTA}};
    for (const Face& f : faces) {
        // Seen from outside, looking along -normal: right and up on screen.
        const Vector3 look = -f.normal;
        const Vector3 up = f.normal.y != 0 ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        const Vector3 right = platform::math::vec3Cross(up, look);
        const uint32_t first = uint32_t(vertices.size());
        // Top left, top right, bottom right, bottom left: clockwise on screen.
        for (const auto& [a, b] : {std::pair{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}})
            vertices.push_back({f.normal + right * a + up * b, f.color});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(first + i);
    }
}

class SceneDrawTest : public DeviceTest {
protected:
    void SetUp() override { makeDevice(32, 32); }

    // The camera at (0, 0, -5) looking at the origin, 60 degrees, near 1, far 10.
    void setCamera() {
        device->setTransform(TS_VIEW, platform::math::matrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
        device->setTransform(TS_PROJECTION, platform::math::matrixPerspectiveFovLH(60 * kDegree, 1.0f, 1.0f, 10.0f));
        device->setTransform(TS_WORLD, Matrix());
    }

    template <typename T>
    std::shared_ptr<VertexBuffer> vertexBuffer(const std::vector<T>& data) {
        std::shared_ptr<VertexBuffer> vb;
        EXPECT_EQ(device->createVertexBuffer(uint32_t(data.size() * sizeof(T)), USAGE_WRITEONLY, 0, POOL_DEFAULT, vb),
                  RESULT_OK);
        void* bits = nullptr;
        vb->lock(0, 0, bits, LOCK_DISCARD);
        std::memcpy(bits, data.data(), data.size() * sizeof(T));
        vb->unlock();
        return vb;
    }

    std::shared_ptr<IndexBuffer> indexBuffer(const std::vector<uint32_t>& indices, Format format) {
        std::shared_ptr<IndexBuffer> ib;
        const uint32_t size = format == FMT_INDEX32 ? 4 : 2;
        EXPECT_EQ(device->createIndexBuffer(uint32_t(indices.size()) * size, USAGE_WRITEONLY, format, POOL_DEFAULT, ib),
                  RESULT_OK);
        void* bits = nullptr;
        ib->lock(0, 0, bits, LOCK_DISCARD);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            if (size == 4) {
                static_cast<uint32_t*>(bits)[i] = indices[i];
            } else {
                static_cast<uint16_t*>(bits)[i] = uint16_t(indices[i]);
            }
        }
        ib->unlock();
        return ib;
    }

    std::unique_ptr<Effect> compile(const std::string& source) {
        std::unique_ptr<Effect> effect;
        std::string errors;
        EffectCompileOptions options;
        options.sourceName = "scene.fx";
        EXPECT_EQ(Effect::create(*device, source, options, effect, errors), RESULT_OK) << errors;
        return effect;
    }

    float depthAt(uint32_t x, uint32_t y) {
        // Read from the framebuffer the device draws into (rows from the top).
        GLint drawn = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(drawn));
        float depth = -1.0f;
        glReadPixels(GLint(x), GLint(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }
};

TEST_F(SceneDrawTest, ColouredBoxShowsItsFrontFacesWithEitherIndexWidth) {
    std::vector<ColouredVertex> vertices;
    std::vector<uint32_t> indices;
    buildBox(vertices, indices);
    auto vb = vertexBuffer(vertices);
    for (Format format : {FMT_INDEX16, FMT_INDEX32}) {
        SCOPED_TRACE(format);
        auto ib = indexBuffer(indices, format);
        setCamera();
        device->setRenderState(RS_LIGHTING, 0);
        device->setTexture(0, nullptr);
        ASSERT_EQ(device->setFvf(0x002 | 0x040), RESULT_OK);
        device->setStreamSource(0, vb, 0, sizeof(ColouredVertex));
        device->setIndices(ib);
        struct Case {
            uint32_t cull;
            uint32_t centre;
        };
        // Culling the engine's front faces shows the inside of the back face.
        const Case cases[] = {{CULL_CCW, RED}, {CULL_NONE, RED}, {CULL_CW, BLUE}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.cull);
            device->setRenderState(RS_CULLMODE, c.cull);
            device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, GREY, 1.0f, 0);
            ASSERT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 24, 0, 12), RESULT_OK);
            EXPECT_EQ(pixel(16, 16), c.centre);
            EXPECT_EQ(pixel(1, 1), GREY);
        }
        device->setRenderState(RS_CULLMODE, CULL_CCW);
        // Turned a quarter about y, the right face (yellow) comes to the front.
        device->setTransform(TS_WORLD, platform::math::matrixRotationY(90 * kDegree));
        device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, GREY, 1.0f, 0);
        ASSERT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 24, 0, 12), RESULT_OK);
        EXPECT_EQ(pixel(16, 16), YELLOW);
    }
}

TEST_F(SceneDrawTest, WireframeBoxAndTheFillModeRestoredAfterwards) {
    std::vector<ColouredVertex> vertices;
    std::vector<uint32_t> indices;
    buildBox(vertices, indices);
    auto vb = vertexBuffer(vertices);
    auto ib = indexBuffer(indices, FMT_INDEX16);
    setCamera();
    device->setRenderState(RS_LIGHTING, 0);
    device->setFvf(0x002 | 0x040);
    device->setStreamSource(0, vb, 0, sizeof(ColouredVertex));
    device->setIndices(ib);
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, GREY, 1.0f, 0);
    // As the debug box draws: remember the fill mode, draw edges, put it back.
    const uint32_t previous = device->getRenderState(RS_FILLMODE);
    device->setRenderState(RS_FILLMODE, FILL_WIREFRAME);
    ASSERT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 24, 0, 12), RESULT_OK);
    device->setRenderState(RS_FILLMODE, previous);
    EXPECT_EQ(previous, uint32_t(FILL_SOLID));
    // Inside the front face, off its diagonal: only the edges were drawn.
    EXPECT_EQ(pixel(19, 13), GREY);
    int edgePixels = 0;
    for (uint32_t x = 0; x < 32; ++x) edgePixels += pixel(x, 16) == RED;
    EXPECT_GE(edgePixels, 2);
    EXPECT_LE(edgePixels, 6);
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, GREY, 1.0f, 0);
    ASSERT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 24, 0, 12), RESULT_OK);
    EXPECT_EQ(pixel(19, 13), RED);
}

TEST_F(SceneDrawTest, NearPlaneMapsToDepthZeroAndFarPlaneToOne) {
    setCamera();
    device->setRenderState(RS_LIGHTING, 0);
    device->setRenderState(RS_CULLMODE, CULL_NONE);
    device->setFvf(0x002 | 0x040);
    // Quads across the whole view at view depths just past near (1) and just
    // short of far (10): the camera sits at z = -5.
    auto square = [](float z, float half, uint32_t color) {
        return std::vector<ColouredVertex>{{{-half, half, z}, color}, {{half, half, z}, color},
                                           {{half, -half, z}, color}, {{-half, half, z}, color},
                                           {{half, -half, z}, color}, {{-half, -half, z}, color}};
    };
    struct Case {
        float viewDepth;
        float expected;
    };
    // Depth = far / (far - near) * (1 - near / z): 1.0001 -> 0.000111, 2 -> 0.5556, 9.999 -> 0.99999.
    const Case cases[] = {{1.0001f, 0.000111f}, {2.0f, 0.5555556f}, {9.999f, 0.9999889f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewDepth);
        device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, GREY, 1.0f, 0);
        auto v = square(c.viewDepth - 5.0f, c.viewDepth, GREEN);
        ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, v.data(), sizeof(ColouredVertex)), RESULT_OK);
        EXPECT_NEAR(depthAt(16, 16), c.expected, 1e-5f);
        EXPECT_EQ(pixel(16, 16), GREEN);
    }
    // In front of the near plane nothing is drawn (clip depth below 0).
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, GREY, 1.0f, 0);
    auto v = square(0.9f - 5.0f, 0.9f, GREEN);
    ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, v.data(), sizeof(ColouredVertex)), RESULT_OK);
    EXPECT_EQ(pixel(16, 16), GREY);
}

// Pixel-space quads moved by a per-instance offset and coloured per instance.
const char* kInstanceEffect = R"(
vertex VS {
layout(location = ORVO_POSITION) in vec4 aPos;
layout(location = ORVO_TEXCOORD1) in vec4 aInstance;
out vec4 vColor;
void main() {
    gl_Position = orvoPixelsToClip(vec4(aPos.xy + aInstance.xy, 0.0, 1.0));
    orvoNoClip();
    vColor = vec4(aInstance.zw, 1.0 - aInstance.z, 1.0);
}
}
fragment FS {
in vec4 vColor;
out vec4 color;
void main() { color = vColor; }
}
technique T { pass P { VertexShader = VS; PixelShader = FS; CullMode = None; } }
)";

TEST_F(SceneDrawTest, InstancedDrawsTakeTheirRecordsFromPerDrawOffsets) {
    auto effect = compile(kInstanceEffect);
    ASSERT_TRUE(effect);
    struct Position {
        float x, y, z, w;
    };
    struct Instance {
        float dx, dy, red, green;
    };
    auto vb = vertexBuffer(std::vector<Position>{{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 4, 0, 1}, {4, 4, 0, 1}});
    // Four records: two for the first draw, two for the second.
    auto instances = vertexBuffer(std::vector<Instance>{{0, 0, 1, 0}, {8, 0, 0, 1}, {16, 8, 1, 1}, {24, 8, 0, 0}});
    auto ib = indexBuffer({0, 1, 2, 1, 3, 2}, FMT_INDEX16);
    device->setVertexLayout(device->createVertexLayout(
        {{0, 0, DECLTYPE_FLOAT4, 0, DECLUSAGE_POSITION, 0}, {1, 0, DECLTYPE_FLOAT4, 0, DECLUSAGE_TEXCOORD, 1}}));
    device->setStreamSource(0, vb, 0, sizeof(Position));
    device->setIndices(ib);
    device->setStreamSourceFreq(0, STREAMSOURCE_INDEXEDDATA | 2);
    device->setStreamSourceFreq(1, STREAMSOURCE_INSTANCEDATA | 1);
    device->clear(0, nullptr, CLEAR_TARGET, GREY, 1.0f, 0);
    uint32_t passes = 0;
    ASSERT_EQ(effect->begin(passes, 0), RESULT_OK);
    ASSERT_EQ(effect->beginPass(0), RESULT_OK);
    for (uint32_t first : {0u, 2u}) {
        device->setStreamSource(1, instances, first * uint32_t(sizeof(Instance)), sizeof(Instance));
        ASSERT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2), RESULT_OK);
    }
    ASSERT_EQ(effect->endPass(), RESULT_OK);
    ASSERT_EQ(effect->end(), RESULT_OK);
    device->setStreamSourceFreq(0, 1);
    device->setStreamSourceFreq(1, 1);
    // (red, green, 1 - red): each record at its own place in its own colour.
    EXPECT_EQ(pixel(2, 2), RED);
    EXPECT_EQ(pixel(10, 2), CYAN);
    EXPECT_EQ(pixel(18, 10), YELLOW);
    EXPECT_EQ(pixel(26, 10), BLUE);
    EXPECT_EQ(pixel(2, 10), GREY);
    EXPECT_EQ(pixel(18, 2), GREY);
}

// A quad lifted by the red channel of a float texture, read in the vertex stage.
const char* kDisplaceEffect = R"(
param sampler2D g_heightmap { MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
vertex VS {
layout(location = ORVO_POSITION) in vec4 aPos;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
void main() {
    vec4 h = textureLod(g_heightmap, aUv, 0.0);
    gl_Position = orvoPixelsToClip(vec4(aPos.x + h.g, aPos.y + h.r, 0.0, 1.0));
    orvoNoClip();
}
}
fragment FS {
out vec4 color;
void main() { color = vec4(1.0, 1.0, 0.0, 1.0); }
}
technique T { pass P { VertexShader = VS; PixelShader = FS; CullMode = None; } }
)";

TEST_F(SceneDrawTest, FloatTextureReadInTheVertexStageDisplacesTheVertices) {
    auto effect = compile(kDisplaceEffect);
    ASSERT_TRUE(effect);
    std::shared_ptr<Texture> heights;
    ASSERT_EQ(device->createTexture(4, 2, 1, USAGE_DYNAMIC, FMT_A32B32G32R32F, POOL_DEFAULT, heights), RESULT_OK);
    LockedRect locked;
    ASSERT_EQ(heights->lockRect(0, locked, nullptr, LOCK_DISCARD), RESULT_OK);
    // Rows lie 16 bytes per texel apart; texel (x, y) holds red = 4x + 8y pixels, green = 2.
    ASSERT_EQ(locked.pitch, 4 * 16);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const float texel[4] = {float(4 * x + 8 * y), 2.0f, 0.0f, 0.0f};
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 16, texel, sizeof texel);
        }
    }
    ASSERT_EQ(heights->unlockRect(0), RESULT_OK);
    effect->setTexture(effect->getParameterByName("g_heightmap"), heights);

    struct Vertex {
        float x, y, z, w, u, v;
    };
    auto drawAt = [&](float u, float v) {
        // The quad's corners all sample the same texel.
        const Vertex quad[6] = {{0, 0, 0, 1, u, v}, {4, 0, 0, 1, u, v}, {0, 4, 0, 1, u, v},
                                {4, 0, 0, 1, u, v}, {4, 4, 0, 1, u, v}, {0, 4, 0, 1, u, v}};
        device->setVertexLayout(device->createVertexLayout(
            {{0, 0, DECLTYPE_FLOAT4, 0, DECLUSAGE_POSITION, 0}, {0, 16, DECLTYPE_FLOAT2, 0, DECLUSAGE_TEXCOORD, 0}}));
        uint32_t passes = 0;
        ASSERT_EQ(effect->begin(passes, 0), RESULT_OK);
        ASSERT_EQ(effect->beginPass(0), RESULT_OK);
        ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, quad, sizeof(Vertex)), RESULT_OK);
        ASSERT_EQ(effect->endPass(), RESULT_OK);
        ASSERT_EQ(effect->end(), RESULT_OK);
    };
    device->clear(0, nullptr, CLEAR_TARGET, GREY, 1.0f, 0);
    drawAt(0.625f, 0.75f);  // texel (2, 1): lifted by 16, moved right by 2
    EXPECT_EQ(pixel(4, 18), YELLOW);
    EXPECT_EQ(pixel(1, 18), GREY);
    EXPECT_EQ(pixel(4, 2), GREY);
    device->clear(0, nullptr, CLEAR_TARGET, GREY, 1.0f, 0);
    drawAt(0.375f, 0.25f);  // texel (1, 0): lifted by 4
    EXPECT_EQ(pixel(4, 6), YELLOW);
    EXPECT_EQ(pixel(4, 18), GREY);
}

std::vector<char> readTestFile(const std::string& name) {
    const char* source = std::getenv("ORVO_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/data/test/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SceneDrawTest, LoadedMeshDrawsEachSubsetWithItsMaterial) {
    const std::vector<char> file = readTestFile("two_subsets.gltf");
    LoadedMesh loaded;
    std::string error;
    ASSERT_EQ(loadMesh(file.data(), file.size(), "gltf", loaded, &error), RESULT_OK) << error;
    // Looking at the panel (x 0..3, y 0..1) from -z; the default culling keeps its faces.
    device->setTransform(TS_VIEW, platform::math::matrixLookAtLH({1.5f, 0.5f, -5}, {1.5f, 0.5f, 0}, {0, 1, 0}));
    device->setTransform(TS_PROJECTION, platform::math::matrixOrthoLH(4, 4, 1, 10));
    device->setTransform(TS_WORLD, Matrix());
    device->setRenderState(RS_LIGHTING, 1);
    device->setRenderState(RS_ALPHABLENDENABLE, 0);
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, GREY, 1.0f, 0);
    // Panel x 0..1 lands on pixels 4..12, x 2..3 on 20..28; y 0..1 on rows 12..20.
    Material material;
    material.diffuse = loaded.materials[0].material.diffuse;
    device->setMaterial(material);
    ASSERT_EQ(loaded.mesh->drawSubset(*device, 0), RESULT_OK);
    EXPECT_EQ(pixel(8, 16), RED);
    EXPECT_EQ(pixel(21, 17), GREY);
    material.diffuse = loaded.materials[1].material.diffuse;
    device->setMaterial(material);
    ASSERT_EQ(loaded.mesh->drawSubset(*device, 1), RESULT_OK);
    EXPECT_EQ(pixel(21, 17) & 0x00FFFFFFu, 0x0000FFu);
    // An id without faces draws nothing and is no error.
    EXPECT_EQ(loaded.mesh->drawSubset(*device, 7), RESULT_OK);
    // Vertices changed through a lock reach the next draw: the quad moves up out of view.
    void* bits = nullptr;
    ASSERT_EQ(loaded.mesh->lockVertexBuffer(0, bits), RESULT_OK);
    for (uint32_t v = 0; v < 4; ++v) {
        float* position = reinterpret_cast<float*>(static_cast<uint8_t*>(bits) + v * loaded.mesh->vertexStride());
        position[1] += 10.0f;
    }
    ASSERT_EQ(loaded.mesh->unlockVertexBuffer(), RESULT_OK);
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, GREY, 1.0f, 0);
    ASSERT_EQ(loaded.mesh->drawSubset(*device, 0), RESULT_OK);
    EXPECT_EQ(pixel(8, 16), GREY);
}

}  // namespace
}  // namespace platform::gfx::test
