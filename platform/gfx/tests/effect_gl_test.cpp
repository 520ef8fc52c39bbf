// Effects on the device: every setter reaching the shader, the matrix
// convention, pass states applied and restored, MRT, includes and macros,
// shared pools, large arrays, the compiler's error text, and effects that
// link a pass's program only when it is first drawn with.

#include <cstring>

#include "gl_fixture.h"
#include "platform/gfx/effect/effect.h"
#include "platform/math/matrix.h"

namespace platform::gfx::test {
namespace {

using platform::math::Matrix;
using platform::math::Vector4;

// A full-target quad in pixels with colour and texture coordinates.
const char* kQuadShaders = R"(
vertex VS {
layout(location = ORVO_POSITION) in vec4 aPos;
layout(location = ORVO_COLOR0) in vec4 aColor;
layout(location = ORVO_TEXCOORD0) in vec2 aUv;
out vec4 vColor;
out vec2 vUv;
void main() {
    gl_Position = orvoPixelsToClip(aPos);
    orvoNoClip();
    vColor = aColor;
    vUv = aUv;
}
}
)";

// Fixture for the tests below. A test usually compiles an effect, sets parameters, draws through
// drawWith() and reads a pixel back with rgb(), so a value is judged by what the shader made of it
// and not only by return codes.
class EffectTest : public DeviceTest {
protected:
    std::unique_ptr<Effect> compile(const std::string& body, EffectCompileOptions options = {}) {
        std::unique_ptr<Effect> effect;
        std::string errors;
        // Replaces the name "effect" only; any other name the caller chose is kept for the error
        // texts.
        if (options.sourceName == "effect") options.sourceName = "test.fx";
        Result r = Effect::create(*device, std::string(kQuadShaders) + body, options, effect, errors);
        // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
        // returns a value. Callers therefore check the returned pointer themselves before using
        // it.
        EXPECT_EQ(r, RESULT_OK) << errors;
        return effect;
    }
    // Corners are in pixels and the defaults cover a 32 x 16 target. Passing x0 greater than x1
    // mirrors the quad and turns its winding round, which the culling test relies on.
    void drawQuad(float x0 = 0, float y0 = 0, float x1 = 32, float y1 = 16, uint32_t color = 0xFFFFFFFFu) {
        auto v = quad(x0, y0, x1, y1, color);
        ASSERT_EQ(device->setFvf(TL_FVF), RESULT_OK);
        // Two triangles of a list, so v has to hold six vertices. A failed ASSERT leaves this
        // helper only; the calling test goes on.
        ASSERT_EQ(device->drawPrimitiveUP(PT_TRIANGLELIST, 2, v.data(), sizeof(TlVertex)), RESULT_OK);
    }
    // Draws with every pass of the current technique.
    void drawWith(Effect& effect, float x0 = 0, float y0 = 0, float x1 = 32, float y1 = 16) {
        // begin() writes the pass count here. Passes are drawn in order over the same area, so
        // with blending off a later pass covers an earlier one.
        uint32_t passes = 0;
        ASSERT_EQ(effect.begin(passes, 0), RESULT_OK);
        for (uint32_t p = 0; p < passes; ++p) {
            ASSERT_EQ(effect.beginPass(p), RESULT_OK);
            drawQuad(x0, y0, x1, y1);
            ASSERT_EQ(effect.endPass(), RESULT_OK);
        }
        ASSERT_EQ(effect.end(), RESULT_OK);
    }
    // Drops the top byte, so expected values are written as 0xRRGGBB and alpha is not compared.
    uint32_t rgb(uint32_t x, uint32_t y) { return pixel(x, y) & 0x00FFFFFFu; }
    // argb holds w * h colours, row after row from the top of the locked level, each as
    // 0xAARRGGBB. The texture has a single mip level.
    std::shared_ptr<Texture> makeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        std::shared_ptr<Texture> t;
        EXPECT_EQ(device->createTexture(w, h, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), RESULT_OK);
        LockedRect locked;
        EXPECT_EQ(t->lockRect(0, locked, nullptr, 0), RESULT_OK);
        // Copied row by row because the locked pitch may be larger than the w * 4 bytes of a row;
        // one memcpy of the whole block would then shift the later rows.
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, &argb[y * w], w * 4);
        EXPECT_EQ(t->unlockRect(0), RESULT_OK);
        return t;
    }
};

// Colour byte of a value 0..1 for comparing read-backs.
uint32_t packRgb(float r, float g, float b) {
    // Clamps first, then rounds to nearest: 0.6 gives 153, and 0.5 gives 127.5, which lround takes
    // up to 128. Values outside 0..1 end at 0 or 255 and cannot spill into the neighbouring
    // channel.
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// One fragment stage that shows a different parameter as a colour for each g_Mode, so a single
// compiled effect serves all the setters. The array modes read the last elements, which come out
// right only if the whole array was uploaded with the right spacing. A mode outside 0..7 gives
// zero.
const char* kSetterEffect = R"(
param int g_Mode;
param bool g_Flag;
param int g_Int;
param float g_Float;
param vec4 g_Vector;
param vec2 g_Pairs[3];
param vec4 g_Vectors[4];
param mat4 g_Matrix;
param vec3 g_Raw;
param float g_Floats[3];
param sampler2D g_Texture;
fragment FS {
in vec4 vColor;
in vec2 vUv;
out vec4 color;
void main() {
    vec4 c = vec4(0.0);
    if (g_Mode == 0) c = vec4(g_Flag ? 1.0 : 0.0, float(g_Int) / 255.0, g_Float, 1.0);
    else if (g_Mode == 1) c = g_Vector;
    else if (g_Mode == 2) c = vec4(g_Pairs[2], g_Pairs[1].x, 1.0);
    else if (g_Mode == 3) c = g_Vectors[3];
    else if (g_Mode == 4) c = g_Matrix * vec4(0.1, 0.2, 0.3, 1.0);
    else if (g_Mode == 5) c = vec4(g_Raw, 1.0);
    else if (g_Mode == 6) c = texture(g_Texture, vUv);
    else if (g_Mode == 7) c = vec4(g_Floats[0], g_Floats[1], g_Floats[2], 1.0);
    color = c;
}
}
technique T { pass P { VertexShader = VS; PixelShader = FS; } }
)";

// Sets all the parameters once and then changes only g_Mode between draws, so the test also shows
// that setting one parameter leaves the others as they were.
TEST_F(EffectTest, EverySetterReachesTheShader) {
    auto effect = compile(kSetterEffect);
    ASSERT_TRUE(effect);
    Effect& e = *effect;
    // Looks a parameter up by name and records the name if there is none, so a misspelt name shows
    // up as itself and not just as a failing setter.
    auto h = [&](const char* name) {
        ParameterHandle handle = e.getParameterByName(name);
        EXPECT_TRUE(handle) << name;
        return handle;
    };
    ASSERT_EQ(e.setBool(h("g_Flag"), true), RESULT_OK);
    // 51 is chosen because the shader divides by 255, which gives the byte 51 in green again.
    ASSERT_EQ(e.setInt(h("g_Int"), 51), RESULT_OK);
    ASSERT_EQ(e.setFloat(h("g_Float"), 0.6f), RESULT_OK);
    ASSERT_EQ(e.setVector(h("g_Vector"), Vector4(0.2f, 0.4f, 0.8f, 1.0f)), RESULT_OK);
    // The elements are vec2 but are handed over as Vector4. The 9s fill the two components that a
    // vec2 has no room for; if they leaked into the array, mode 2 would show full channels instead
    // of 0.1, 0.3 and 0.7.
    const Vector4 pairs[3] = {{0, 0, 0, 0}, {0.7f, 0.9f, 9, 9}, {0.1f, 0.3f, 9, 9}};
    ASSERT_EQ(e.setVectorArray(h("g_Pairs"), pairs, 3), RESULT_OK);
    const Vector4 vectors[4] = {{}, {}, {}, {0.25f, 0.5f, 0.75f, 1}};
    ASSERT_EQ(e.setVectorArray(h("g_Vectors"), vectors, 4), RESULT_OK);
    const float raw[3] = {0.9f, 0.1f, 0.5f};
    // setValue takes raw bytes: 12 here, exactly the three floats of a vec3.
    ASSERT_EQ(e.setValue(h("g_Raw"), raw, sizeof raw), RESULT_OK);
    const float floats[3] = {0.3f, 0.6f, 0.9f};
    ASSERT_EQ(e.setFloatArray(h("g_Floats"), floats, 3), RESULT_OK);
    ASSERT_EQ(e.setTexture(h("g_Texture"), makeTexture(1, 1, {0xFF336699u})), RESULT_OK);
    // A matrix with distinct entries: the shader's M * v must equal the engine's v * M.
    Matrix m(0.1f, 0.2f, 0.0f, 0.0f, 0.3f, 0.1f, 0.2f, 0.0f, 0.0f, 0.4f, 0.5f, 0.0f, 0.1f, 0.05f, 0.2f, 1.0f);
    // Row 0 of m is (0.1, 0.2, 0, 0) and column 0 is (0.1, 0.3, 0, 0.1), so a swapped convention
    // gives another colour.
    ASSERT_EQ(e.setMatrix(h("g_Matrix"), m), RESULT_OK);
    const float v[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    // The expected result of v * M, worked out on the CPU. For column 0: 0.1 * 0.1 + 0.2 * 0.3 +
    // 0.3 * 0 + 1 * 0.1 = 0.17. With rows and columns swapped it would be 0.1 * 0.1 + 0.2 * 0.2 =
    // 0.05.
    float rowTimes[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) rowTimes[c] += v[r] * m.m[r][c];

    // One shader mode and the colour it has to leave on the target, as 0xRRGGBB.
    struct Case {
        int mode;
        uint32_t expected;
    };
    // Each entry repeats the values set above in the order the shader puts them out. Mode 2, for
    // instance, shows g_Pairs[2].xy and then g_Pairs[1].x, hence 0.1, 0.3, 0.7.
    const Case cases[] = {
        {0, packRgb(1.0f, 51 / 255.0f, 0.6f)},
        {1, packRgb(0.2f, 0.4f, 0.8f)},
        {2, packRgb(0.1f, 0.3f, 0.7f)},
        {3, packRgb(0.25f, 0.5f, 0.75f)},
        {4, packRgb(rowTimes[0], rowTimes[1], rowTimes[2])},
        {5, packRgb(0.9f, 0.1f, 0.5f)},
        {6, 0x336699u},
        {7, packRgb(0.3f, 0.6f, 0.9f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(e.setInt(h("g_Mode"), c.mode), RESULT_OK);
        drawWith(e);
        // Compared with near() because the value passes through float arithmetic in the shader and
        // is then rounded to eight bits by the driver.
        EXPECT_TRUE(near(rgb(5, 5), c.expected)) << std::hex << rgb(5, 5) << " != " << c.expected;
    }

    // Read back what was set; float2 arrays read back with z = w = 0.
    Vector4 back[3];
    // Read-backs are compared exactly, since a stored float should come back bit for bit, without
    // the rounding a pixel goes through.
    ASSERT_EQ(e.getVectorArray(h("g_Pairs"), back, 3), RESULT_OK);
    EXPECT_EQ(back[1].x, 0.7f);
    EXPECT_EQ(back[1].y, 0.9f);
    // A 9 was passed in here; it was dropped on the way in, so 0 comes back.
    EXPECT_EQ(back[1].z, 0.0f);
    Matrix mb, mt;
    ASSERT_EQ(e.getMatrix(h("g_Matrix"), mb), RESULT_OK);
    EXPECT_EQ(mb, m);
    ASSERT_EQ(e.getMatrixTranspose(h("g_Matrix"), mt), RESULT_OK);
    EXPECT_EQ(mt, platform::math::matrixTranspose(m));
    bool flag = false;
    int32_t i = 0;
    float f = 0;
    EXPECT_EQ(e.getBool(h("g_Flag"), flag), RESULT_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(e.getInt(h("g_Int"), i), RESULT_OK);
    EXPECT_EQ(i, 51);
    EXPECT_EQ(e.getFloat(h("g_Int"), f), RESULT_OK);
    // g_Int is an int parameter, so reading it through getFloat converts the number, 51 to 51.0f,
    // and does not reinterpret its bits.
    EXPECT_EQ(f, 51.0f);
    float rawBack[3] = {};
    EXPECT_EQ(e.getValue(h("g_Raw"), rawBack, sizeof rawBack), RESULT_OK);
    EXPECT_EQ(std::memcmp(raw, rawBack, sizeof raw), 0);
    // More bytes than the parameter holds are refused.
    const float tooMany[4] = {};
    // Four floats are 16 bytes against the 12 of the vec3. The call fails as a whole instead of
    // storing the part that fits.
    EXPECT_LT(e.setValue(h("g_Raw"), tooMany, sizeof tooMany), 0);

    // Transposed: the shader sees the transpose of the matrix.
    ASSERT_EQ(e.setMatrixTranspose(h("g_Matrix"), platform::math::matrixTranspose(m)), RESULT_OK);
    ASSERT_EQ(e.setInt(h("g_Mode"), 4), RESULT_OK);
    drawWith(e);
    // setMatrixTranspose transposes what it is given, so the transpose of m is turned back into m
    // and the colour is the same as for mode 4 in the table.
    EXPECT_TRUE(near(rgb(5, 5), packRgb(rowTimes[0], rowTimes[1], rowTimes[2])));

    // A null texture samples nothing.
    ASSERT_EQ(e.setTexture(h("g_Texture"), nullptr), RESULT_OK);
    ASSERT_EQ(e.setInt(h("g_Mode"), 6), RESULT_OK);
    drawWith(e);
    // The previous draw left the matrix colour here, which is not black, so a zero also shows that
    // this draw took place.
    EXPECT_EQ(rgb(5, 5), 0u);
}

// Failure is reported as a negative result throughout. Code can therefore look up a parameter that
// an effect does not have and call the setters with the empty handle without checking it first.
TEST_F(EffectTest, NullHandlesAndWrongKindsDoNothing) {
    auto effect = compile(kSetterEffect);
    ASSERT_TRUE(effect);
    ParameterHandle none = effect->getParameterByName("g_Missing");
    EXPECT_FALSE(none);
    EXPECT_LT(effect->setFloat(none, 1.0f), 0);
    EXPECT_LT(effect->setMatrix(none, Matrix()), 0);
    EXPECT_LT(effect->setTexture(none, nullptr), 0);
    EXPECT_LT(effect->setValue(none, "abc", 3), 0);
    EXPECT_EQ(effect->getParameterDesc(none), nullptr);
    // 7 is a marker: a failing getter must leave the caller's variable untouched, so a default put
    // there beforehand survives.
    float f = 7.0f;
    EXPECT_LT(effect->getFloat(none, f), 0);
    EXPECT_EQ(f, 7.0f);
    // These handles are valid but of another kind: a matrix into a vec4, a texture into a float, a
    // float into a sampler. None of them is converted; each call fails.
    EXPECT_LT(effect->setMatrix(effect->getParameterByName("g_Vector"), Matrix()), 0);
    EXPECT_LT(effect->setTexture(effect->getParameterByName("g_Float"), nullptr), 0);
    EXPECT_LT(effect->setFloat(effect->getParameterByName("g_Texture"), 1.0f), 0);
}

// Checks what an effect tells about itself without drawing, and draws only at the end. Lookups
// past the end or by an unknown name give an empty handle or a null description, so loops and
// optional lookups need no special case.
TEST_F(EffectTest, EnumerationDescriptionsAliasesAndUse) {
    auto effect = compile(R"(
param mat4 g_World : WORLD < string UIName = "World"; >;
param vec4 g_Color = {1, 0, 0, 1};
param float g_Unused;
param sampler2D g_Tex;
fragment Plain { out vec4 color; void main() { color = g_Color; } }
fragment Textured { in vec2 vUv; out vec4 color; void main() { color = texture(g_Tex, vUv); } }
technique First < int TEX_COUNT = 1; > { pass A { VertexShader = VS; PixelShader = Plain; } }
technique Second {
    pass A < float fScaleX = 0.5; float fScaleY = 0.25; > { VertexShader = VS; PixelShader = Textured; }
    pass B { VertexShader = VS; PixelShader = Plain; }
}
)");
    ASSERT_TRUE(effect);
    ASSERT_EQ(effect->parameterCount(), 4u);
    const char* names[] = {"g_World", "g_Color", "g_Unused", "g_Tex"};
    // Index order is the order of declaration, and a parameter that no shader reads, such as
    // g_Unused, still has its place in it.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(effect->getParameterDesc(effect->getParameter(i))->name, names[i]);
    EXPECT_FALSE(effect->getParameter(4));
    const ParameterDesc* world = effect->getParameterDesc(effect->getParameterBySemantic("WORLD"));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->name, "g_World");
    // A mat4 is 16 floats of 4 bytes.
    EXPECT_EQ(world->bytes, 64u);
    std::string ui;
    EXPECT_TRUE(world->annotations.getString("UIName", ui));
    EXPECT_EQ(ui, "World");

    ParameterHandle color = effect->getParameterByName("g_Color");
    // An alias is a second name for the same handle, so a value set through either name is the
    // same value.
    EXPECT_TRUE(effect->addParameterAlias(color, "Tint"));
    EXPECT_EQ(effect->getParameterByName("Tint"), color);
    // Refused because g_World already names another parameter; accepting it would make the lookup
    // ambiguous.
    EXPECT_FALSE(effect->addParameterAlias(color, "g_World"));
    // The declared name still works beside the alias.
    EXPECT_EQ(effect->getParameterByName("g_Color"), color);

    ASSERT_EQ(effect->techniqueCount(), 2u);
    EXPECT_EQ(effect->getTechniqueByName("Second"), effect->getTechnique(1));
    EXPECT_FALSE(effect->getTechnique(2));
    EXPECT_FALSE(effect->getTechniqueByName("Third"));
    const TechniqueDesc* first = effect->getTechniqueDesc(effect->getTechnique(0));
    int32_t texCount = 0;
    EXPECT_TRUE(first->annotations.getInt("TEX_COUNT", texCount));
    EXPECT_EQ(texCount, 1);
    TechniqueHandle second = effect->getTechnique(1);
    EXPECT_EQ(effect->getTechniqueDesc(second)->passes, 2u);
    const PassDesc* a = effect->getPassDesc(second, 0);
    // floatOr takes the annotation if there is one and the given fallback otherwise: pass A yields
    // its 0.5, while pass B has no annotations and yields the 1.0 passed in.
    EXPECT_FLOAT_EQ(a->annotations.floatOr("fScaleX", 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(a->annotations.floatOr("fScaleY", 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(effect->getPassDesc(second, 1)->annotations.floatOr("fScaleX", 1.0f), 1.0f);
    EXPECT_EQ(effect->getPassDesc(second, 2), nullptr);

    ParameterHandle tex = effect->getParameterByName("g_Tex");
    // Use is counted per technique over all of its passes. g_Tex is read in pass A of Second but
    // not in pass B, and one reading pass is enough; First does not read it at all.
    EXPECT_TRUE(effect->isParameterUsed(color, effect->getTechnique(0)));
    EXPECT_FALSE(effect->isParameterUsed(tex, effect->getTechnique(0)));
    EXPECT_TRUE(effect->isParameterUsed(tex, second));
    EXPECT_FALSE(effect->isParameterUsed(effect->getParameterByName("g_Unused"), second));

    // The default value reaches the shader.
    drawWith(*effect);
    // Neither a technique nor a colour was set, so this red comes from the {1, 0, 0, 1} in the
    // declaration.
    EXPECT_EQ(rgb(3, 3), 0xFF0000u);
}

// Draws three strips in one pass. Parameter values go to the program at beginPass() or
// commitChanges(), not at the setter, so a caller that changes a value between two draws has to
// commit it.
TEST_F(EffectTest, ValuesChangedInsideAPassNeedCommitChanges) {
    auto effect = compile(R"(
param vec4 g_Color;
fragment FS { out vec4 color; void main() { color = g_Color; } }
technique T { pass { VertexShader = VS; PixelShader = FS; } }
)");
    ASSERT_TRUE(effect);
    ParameterHandle color = effect->getParameterByName("g_Color");
    effect->setVector(color, Vector4(1, 0, 0, 1));
    uint32_t passes = 0;
    ASSERT_EQ(effect->begin(passes, 0), RESULT_OK);
    ASSERT_EQ(effect->beginPass(0), RESULT_OK);
    drawQuad(0, 0, 16, 16);
    effect->setVector(color, Vector4(0, 1, 0, 1));
    // Drawn after the setter but before the commit, so this strip still comes out red.
    drawQuad(16, 0, 24, 16);
    ASSERT_EQ(effect->commitChanges(), RESULT_OK);
    drawQuad(24, 0, 32, 16);
    effect->endPass();
    effect->end();
    EXPECT_EQ(rgb(2, 2), 0xFF0000u);
    EXPECT_EQ(rgb(18, 2), 0xFF0000u);
    EXPECT_EQ(rgb(28, 2), 0x00FF00u);
    // Outside a pass there is no program to upload to, so the call fails.
    EXPECT_LT(effect->commitChanges(), 0);
}

// The device gets states that differ from what the passes ask for, which makes both the applying
// and the restoring visible. Two layers are involved: the sampler block on g_Tex holds for both
// passes, and the block inside pass Sample overrides just the filter it names.
TEST_F(EffectTest, PassStatesApplyPerPassAndEndRestoresThem) {
    auto effect = compile(R"(
param sampler2D g_Tex { MagFilter = Linear; MinFilter = Linear; AddressU = Clamp; };
fragment FS { in vec4 vColor; in vec2 vUv; out vec4 color; void main() { color = texture(g_Tex, vUv); } }
fragment Half { out vec4 color; void main() { color = vec4(1.0, 1.0, 1.0, 0.5); } }
technique T {
    pass Blend {
        VertexShader = VS; PixelShader = Half;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZEnable = false;
        CullMode = None; ColorWriteEnable = Red | Green | Blue;
    }
    pass Sample {
        VertexShader = VS; PixelShader = FS;
        AlphaBlendEnable = false; ZEnable = false;
        sampler g_Tex { MagFilter = Point; }
    }
}
)");
    ASSERT_TRUE(effect);
    effect->setTexture(effect->getParameterByName("g_Tex"), makeTexture(2, 1, {0xFF000000u, 0xFFFFFFFFu}));
    device->setRenderState(RS_ALPHABLENDENABLE, 0);
    device->setRenderState(RS_COLORWRITEENABLE, 15);
    device->setRenderState(RS_CULLMODE, CULL_CCW);
    // Anisotropic is neither the Linear of the parameter nor the Point of the second pass, so each
    // step of the sequence can be told from the others.
    device->setSamplerState(0, SAMP_MAGFILTER, TEXF_ANISOTROPIC);
    // Taken before begin(), to compare with what end() puts back.
    const uint32_t program = device->getProgram();
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);

    uint32_t passes = 0;
    ASSERT_EQ(effect->begin(passes, 0), RESULT_OK);
    ASSERT_EQ(passes, 2u);
    ASSERT_EQ(effect->beginPass(0), RESULT_OK);
    EXPECT_EQ(device->getRenderState(RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(device->getRenderState(RS_CULLMODE), uint32_t(CULL_NONE));
    // Linear comes from the parameter's own block. It is in place although the fragment stage of
    // this pass does not sample g_Tex.
    EXPECT_EQ(device->getSamplerState(0, SAMP_MAGFILTER), uint32_t(TEXF_LINEAR));
    drawQuad(0, 0, 16, 16);
    effect->endPass();
    ASSERT_EQ(effect->beginPass(1), RESULT_OK);
    EXPECT_EQ(device->getRenderState(RS_ALPHABLENDENABLE), 0u);
    // The pass's own block wins over the parameter's for this state, while the AddressU below,
    // which the pass does not name, still comes from the parameter.
    EXPECT_EQ(device->getSamplerState(0, SAMP_MAGFILTER), uint32_t(TEXF_POINT));
    EXPECT_EQ(device->getSamplerState(0, SAMP_ADDRESSU), uint32_t(TADDRESS_CLAMP));
    drawQuad(16, 0, 32, 16);
    effect->endPass();
    ASSERT_EQ(effect->end(), RESULT_OK);

    // Half white over black, and point sampling: the left texel exactly.
    EXPECT_TRUE(near(rgb(4, 4), 0x808080u));
    // These two are compared exactly because the texels are pure black and pure white and this
    // pass does not blend.
    EXPECT_EQ(rgb(17, 4), 0x000000u);
    EXPECT_EQ(rgb(30, 4), 0xFFFFFFu);
    // Restored.
    EXPECT_EQ(device->getRenderState(RS_ALPHABLENDENABLE), 0u);
    // The first pass wrote only red, green and blue; all four channels have to be writable again,
    // or later draws would silently lose their alpha.
    EXPECT_EQ(device->getRenderState(RS_COLORWRITEENABLE), 15u);
    EXPECT_EQ(device->getRenderState(RS_CULLMODE), uint32_t(CULL_CCW));
    EXPECT_EQ(device->getSamplerState(0, SAMP_MAGFILTER), uint32_t(TEXF_ANISOTROPIC));
    // The texture was bound by the effect and not by the test, so it must not stay behind in the
    // slot.
    EXPECT_EQ(device->getTexture(0), nullptr);
    EXPECT_EQ(device->getProgram(), program);

    // With "do not save state" the pass's states stay.
    ASSERT_EQ(effect->begin(passes, EFFECT_DONOTSAVESTATE), RESULT_OK);
    // Nothing is drawn; beginPass() alone applies the states, and with this flag neither endPass()
    // nor end() takes them back. A caller using it has to set its own states afterwards.
    effect->beginPass(0);
    effect->endPass();
    effect->end();
    EXPECT_EQ(device->getRenderState(RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(device->getRenderState(RS_CULLMODE), uint32_t(CULL_NONE));
}

// Walks through the call order begin, beginPass, endPass, end and tries a wrong call at each
// point. The calls that follow still succeed, so a refused call leaves the effect where it was.
TEST_F(EffectTest, BeginPassOrderIsChecked) {
    auto effect = compile(R"(
fragment FS { out vec4 color; void main() { color = vec4(1.0); } }
technique T { pass { VertexShader = VS; PixelShader = FS; } }
)");
    ASSERT_TRUE(effect);
    uint32_t passes = 0;
    EXPECT_LT(effect->beginPass(0), 0);
    ASSERT_EQ(effect->begin(passes, 0), RESULT_OK);
    // A second begin() would overwrite the state saved by the first, so it is refused until end().
    EXPECT_LT(effect->begin(passes, 0), 0);
    // The technique has one pass, so index 1 is out of range.
    EXPECT_LT(effect->beginPass(1), 0);
    // The technique is fixed between begin() and end(), because the pass count already handed out
    // belongs to it.
    EXPECT_LT(effect->setTechnique(effect->getTechnique(0)), 0);
    ASSERT_EQ(effect->beginPass(0), RESULT_OK);
    EXPECT_LT(effect->beginPass(0), 0);
    EXPECT_EQ(effect->endPass(), RESULT_OK);
    EXPECT_LT(effect->endPass(), 0);
    EXPECT_EQ(effect->end(), RESULT_OK);
    EXPECT_LT(effect->end(), 0);
}

TEST_F(EffectTest, AlphaTestClipPlanesAndCullingWithD3DWinding) {
    // Three techniques, each switching on one device state. ClipVS passes the pixel position to
    // orvoClip(), so the plane below can be given in pixels, while the shared VS calls
    // orvoNoClip().
    auto effect = compile(R"(
param float g_Alpha;
vertex ClipVS {
layout(location = ORVO_POSITION) in vec4 aPos;
void main() { gl_Position = orvoPixelsToClip(aPos); orvoClip(vec4(aPos.xy, 0.0, 1.0)); }
}
fragment FS { out vec4 color; void main() { orvoAlphaTest(g_Alpha); color = vec4(1.0, 1.0, 1.0, g_Alpha); } }
technique AlphaTest { pass { VertexShader = VS; PixelShader = FS; AlphaTestEnable = true; AlphaFunc = Greater; AlphaRef = 128; } }
technique Clip { pass { VertexShader = ClipVS; PixelShader = FS; ClipPlaneEnable = 1; } }
technique CullCCW { pass { VertexShader = VS; PixelShader = FS; CullMode = CCW; } }
)");
    ASSERT_TRUE(effect);
    ParameterHandle alpha = effect->getParameterByName("g_Alpha");
    // On either side of the reference: 0.4 is about 102 and fails Greater 128, 0.6 is 153 and
    // passes. Blending is not switched on, so a pixel that passes is full white whatever its
    // alpha.
    for (float a : {0.4f, 0.6f}) {
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        effect->setFloat(alpha, a);
        effect->setTechnique(effect->getTechniqueByName("AlphaTest"));
        drawWith(*effect);
        EXPECT_EQ(rgb(5, 5), a > 0.5f ? 0xFFFFFFu : 0u) << a;
    }
    EXPECT_EQ(device->getRenderState(RS_ALPHATESTENABLE), 0u);

    // Keeps x >= 10: plane (1, 0, 0, -10) on the pixel position.
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const float plane[4] = {1, 0, 0, -10};
    // The plane itself is device state. The effect only switches it on: ClipPlaneEnable is a bit
    // mask, and bit 0 stands for plane 0.
    device->setClipPlane(0, plane);
    effect->setTechnique(effect->getTechniqueByName("Clip"));
    drawWith(*effect);
    // x = 5 gives 5 - 10 = -5 and is cut away; x = 15 gives 5 and stays.
    EXPECT_EQ(rgb(5, 5), 0u);
    EXPECT_EQ(rgb(15, 5), 0xFFFFFFu);
    EXPECT_EQ(device->getRenderState(RS_CLIPPLANEENABLE), 0u);

    // quad() winds clockwise on screen: CCW culling keeps it, a mirrored quad goes.
    effect->setTechnique(effect->getTechniqueByName("CullCCW"));
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    drawWith(*effect, 0, 0, 16, 16);
    drawWith(*effect, 32, 0, 16, 16);  // x mirrored: counter-clockwise
    EXPECT_EQ(rgb(5, 5), 0xFFFFFFu);
    // The mirrored quad spans 16 to 32, so this pixel lies inside it and is black only because the
    // quad was culled.
    EXPECT_EQ(rgb(20, 5), 0u);
}

// The alpha test needs no call in the shader: the compiler runs it on the
// colour output (location 0) of every fragment stage.
TEST_F(EffectTest, AlphaTestAppliesWithoutTheShaderAskingForIt) {
    // fragment is the text between the braces of the stage; the loop adds the parameter, the block
    // and the technique around it.
    struct Case {
        const char* name;
        const char* fragment;
    };
    // Three ways of writing the output. The early return matters most: a test simply appended to
    // the end of main() would be skipped by it, and alpha 0.4 would show white. The last entry
    // declares location 1 first, so taking the first output found would test the wrong one.
    const Case cases[] = {
        {"plain output", "out vec4 color; void main() { color = vec4(1.0, 1.0, 1.0, g_Alpha); }"},
        {"precision and early return",
         "out highp vec4 color; void main() { color = vec4(1.0, 1.0, 1.0, g_Alpha); if (g_Alpha > 0.0) return; "
         "color = vec4(0.0); }"},
        {"location 0 of several",
         "layout(location = 1) out vec4 other; layout(location = 0) out vec4 color;\n"
         "void main() { other = vec4(1.0); color = vec4(1.0, 1.0, 1.0, g_Alpha); }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto effect = compile(std::string("param float g_Alpha;\nfragment FS {\n") + c.fragment +
                              "\n}\ntechnique T { pass { VertexShader = VS; PixelShader = FS; AlphaTestEnable = true; "
                              "AlphaFunc = Greater; AlphaRef = 128; } }\n");
        ASSERT_TRUE(effect);
        for (float a : {0.4f, 0.6f}) {
            // Without the clear, the white left by the previous case would still be there when 0.4
            // is expected to leave black.
            device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            effect->setFloat(effect->getParameterByName("g_Alpha"), a);
            drawWith(*effect);
            EXPECT_EQ(rgb(5, 5), a > 0.5f ? 0xFFFFFFu : 0u) << a;
        }
    }
}

// A pass's SRGBWriteEnable encodes the colour output like the built-in
// program does (draw_gl_test); the state is restored after the technique.
TEST_F(EffectTest, SrgbWriteStateEncodesTheOutput) {
    // Both techniques run the same stage; only the pass state differs, so a difference in colour
    // can come from nothing else.
    auto effect = compile(R"(
fragment FS { out vec4 color; void main() { color = vec4(128.0 / 255.0, 0.0, 1.0, 1.0); } }
technique Plain { pass { VertexShader = VS; PixelShader = FS; } }
technique Srgb { pass { VertexShader = VS; PixelShader = FS; SRGBWriteEnable = true; } }
)");
    ASSERT_TRUE(effect);
    // Red is 128 / 255 = 0.502. The sRGB curve takes it to 1.055 * 0.502^(1/2.4) - 0.055 = 0.737,
    // byte 188 or 0xBC. 0 and 1 map to themselves, so green and blue stay the same.
    const std::pair<const char*, uint32_t> cases[] = {{"Plain", 0x8000FFu}, {"Srgb", 0xBC00FFu}};
    for (const auto& [technique, expected] : cases) {
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        ASSERT_EQ(effect->setTechnique(effect->getTechniqueByName(technique)), RESULT_OK);
        drawWith(*effect);
        EXPECT_TRUE(near(rgb(5, 5), expected, 1)) << technique << " " << std::hex << rgb(5, 5);
    }
    EXPECT_EQ(device->getRenderState(RS_SRGBWRITEENABLE), 0u);
}

// A fragment stage whose colour output cannot be told is refused rather than
// drawn without the alpha test.
TEST_F(EffectTest, FragmentStageWithoutAColourOutputIsRefused) {
    // The first stage has a colour output without an alpha component; the second has two vec4
    // outputs but none at location 0, so neither can be picked as the colour.
    const char* sources[] = {
        "fragment FS { out vec3 color; void main() { color = vec3(1.0); } }\n",
        "fragment FS { layout(location = 1) out vec4 a; layout(location = 2) out vec4 b; void main() { a = b = "
        "vec4(1.0); } }\n",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        std::unique_ptr<Effect> effect;
        std::string errors;
        // Calls Effect::create directly, because compile() would record the expected failure as a
        // test failure.
        EffectCompileOptions options;
        options.sourceName = "test.fx";
        EXPECT_LT(Effect::create(*device,
                                 std::string(kQuadShaders) + source +
                                     "technique T { pass { VertexShader = VS; PixelShader = FS; } }\n",
                                 options, effect, errors),
                  0);
        EXPECT_EQ(effect, nullptr);
        EXPECT_NE(errors.find("test.fx(15): fragment shader FS needs its colour output for the alpha test"),
                  std::string::npos)
            << errors;
    }
}

// One draw writes three textures, each in its own colour, so an output that lands in the wrong
// target is noticed.
TEST_F(EffectTest, SeveralRenderTargetsAtOnce) {
    auto effect = compile(R"(
fragment FS {
layout(location = 0) out vec4 albedo;
layout(location = 1) out vec4 normal;
layout(location = 2) out vec4 depth;
void main() { albedo = vec4(1.0, 0.0, 0.0, 1.0); normal = vec4(0.0, 1.0, 0.0, 1.0); depth = vec4(0.0, 0.0, 1.0, 1.0); }
}
technique Render_Deferred_3Rts { pass { VertexShader = VS; PixelShader = FS; RenderTargets = 3; } }
)");
    ASSERT_TRUE(effect);
    // The number declared in the pass is readable from outside, so a caller can find out how many
    // targets to bind before drawing.
    EXPECT_EQ(effect->getPassDesc(effect->getTechnique(0), 0)->renderTargets, 3u);
    std::shared_ptr<Texture> targets[3];
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(device->createTexture(32, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, targets[i]),
                  RESULT_OK);
        // Output location i of the fragment stage goes to render target i. Targets are bound
        // before the effect begins, as the effect does not bind them itself.
        ASSERT_EQ(device->setRenderTarget(i, targets[i]->getSurfaceLevel(0)), RESULT_OK);
    }
    drawWith(*effect);
    const uint32_t expected[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (uint32_t i = 0; i < 3; ++i) {
        std::vector<uint32_t> pixels;
        ASSERT_EQ(device->readPixels(*targets[i]->getSurfaceLevel(0), pixels), RESULT_OK);
        // Row 5, column 5 of a target 32 pixels wide. Here alpha is compared too, unlike with
        // rgb().
        EXPECT_EQ(pixels[5 * 32 + 5], expected[i]) << i;
    }
}

TEST_F(EffectTest, IncludesAndMacrosReachTheShader) {
    EffectCompileOptions options;
    // Macro values are text: RED ends up inside the GLSL as 0.5, while USE_BLUE is evaluated by
    // the #if in the body.
    options.macros = {{"RED", "0.5"}, {"USE_BLUE", "1"}};
    std::vector<std::string> asked;
    // The effect reads no file by itself; it asks this callback with the name as written in the
    // #include. Returning false means there is no such file.
    options.include = [&](const std::string& name, std::string& contents) {
        asked.push_back(name);
        if (name != "shading/colour.fxh") return false;
        // RED comes from the options and BLUE_VALUE from the file that includes this text, so the
        // included part must see the macros of both.
        contents = "glsl { vec4 tint() { return vec4(RED, 0.0, BLUE_VALUE, 1.0); } }\n";
        return true;
    };
    auto effect = compile(R"(
#if USE_BLUE
#define BLUE_VALUE 1.0
#else
#define BLUE_VALUE 0.0
#endif
#include "shading/colour.fxh"
fragment FS { out vec4 color; void main() { color = tint(); } }
technique T { pass { VertexShader = VS; PixelShader = FS; } }
)",
                          options);
    ASSERT_TRUE(effect);
    EXPECT_EQ(asked, std::vector<std::string>{"shading/colour.fxh"});
    drawWith(*effect);
    // The #if chose BLUE_VALUE 1.0, so blue is full; with the macro lost it would be 0.
    EXPECT_TRUE(near(rgb(5, 5), packRgb(0.5f, 0.0f, 1.0f)));
}

// Two effects made from the same source share a pool. g_Shared is stored once for both, while
// g_Own exists once per effect.
TEST_F(EffectTest, SharedParametersHaveOneValueAcrossThePool) {
    auto pool = std::make_shared<EffectPool>();
    EffectCompileOptions options;
    options.pool = pool;
    const char* source = R"(
shared param vec4 g_Shared = {0, 0, 1, 1};
param vec4 g_Own;
fragment FS { out vec4 color; void main() { color = g_Shared + g_Own; } }
technique T { pass { VertexShader = VS; PixelShader = FS; } }
)";
    auto a = compile(source, options);
    auto b = compile(source, options);
    ASSERT_TRUE(a && b);
    // Drawn before anything is set: the blue default of g_Shared plus g_Own, which has no default
    // and counts as zero.
    drawWith(*b);
    EXPECT_EQ(rgb(3, 3), 0x0000FFu);
    a->setVector(a->getParameterByName("g_Shared"), Vector4(1, 0, 0, 1));
    // Would turn b's output yellow, 0xFFFF00, if it reached the other effect.
    a->setVector(a->getParameterByName("g_Own"), Vector4(0, 1, 0, 0));
    drawWith(*b);
    EXPECT_EQ(rgb(3, 3), 0xFF0000u);  // b sees a's shared value, not a's own one
    Vector4 v;
    b->getVector(b->getParameterByName("g_Shared"), v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_TRUE(a->getParameterDesc(a->getParameterByName("g_Shared"))->shared);

    // A declaration that disagrees with the pool fails with a clear text.
    std::unique_ptr<Effect> c;
    std::string errors;
    options.sourceName = "other.fx";
    EXPECT_LT(Effect::create(*device, "shared param mat4 g_Shared;\n", options, c, errors), 0);
    // The number in brackets is the array size; 0 stands for a parameter that is not an array.
    // Comparing the whole text also shows that nothing else is reported.
    EXPECT_EQ(errors, "other.fx(1): shared parameter g_Shared is vec4[0] in the pool but mat4x4[0] here\n");
}

TEST_F(EffectTest, ThreeArraysOfSeventyFiveVectorsFit) {
    // 3 * 75 vectors and 8 matrices of 4 columns make 257 vectors, besides the float. g_C is
    // indexed with a run-time value, so the compiler cannot tell which of its elements are needed.
    auto effect = compile(R"(
param vec4 g_A[75];
param vec4 g_B[75];
param vec4 g_C[75];
param mat4 g_M[8];
param float g_Pick;
fragment FS { out vec4 color; void main() { color = g_A[74] + g_B[37] + g_C[int(g_Pick)] + g_M[7][3]; } }
technique T { pass { VertexShader = VS; PixelShader = FS; } }
)");
    ASSERT_TRUE(effect);
    std::vector<Vector4> a(75), b(75), c(75);
    a[74] = Vector4(0.25f, 0, 0, 0);
    b[37] = Vector4(0, 0.5f, 0, 0);
    c[60] = Vector4(0, 0, 0.75f, 1);
    effect->setVectorArray(effect->getParameterByName("g_A"), a.data(), 75);
    effect->setVectorArray(effect->getParameterByName("g_B"), b.data(), 75);
    effect->setVectorArray(effect->getParameterByName("g_C"), c.data(), 75);
    effect->setFloat(effect->getParameterByName("g_Pick"), 60);
    std::vector<Matrix> m(8);
    // Zeroes all the entries, so that the one set below is the matrices' only share in the sum.
    for (auto& x : m) x = Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    m[7].m[3][0] = 0.5f;  // row 3 of the engine's matrix is GLSL's column 3
    effect->setMatrixArray(effect->getParameterByName("g_M"), m.data(), 8);
    drawWith(*effect);
    // Red is 0.25 from g_A[74] plus 0.5 from the matrix column, green is g_B[37], blue is g_C[60].
    // Each term sits in a known place, so a misplaced array changes a channel.
    EXPECT_TRUE(near(rgb(5, 5), packRgb(0.75f, 0.5f, 0.75f)));
}

TEST_F(EffectTest, CompileErrorsNameTheFileAndLine) {
    struct Case {
        const char* source;
        const char* expected;  // contained in the error text
    };
    // In the first source main() is its third line, so 15 + 2 = 17; the text is cut off after the
    // number, leaving open what the message goes on with. In the last one the technique comes
    // before its fragment stage, and the complaint is still about the sampler and not about FS.
    const Case cases[] = {
        {"fragment FS {\nout vec4 color;\nvoid main() { color = undefinedThing; }\n}\n"
         "technique T { pass { VertexShader = VS; PixelShader = FS; } }\n",
         "test.fx(17"},
        {"fragment FS { out vec4 c; void main() { c = vec4(1.0); } }\n"
         "technique T { pass P { VertexShader = Missing; PixelShader = FS; } }\n",
         "test.fx(16): pass P of technique T: no vertex shader named Missing"},
        {"fragment FS { out vec4 c; void main() { c = vec4(1.0); } }\n"
         "technique T { pass P { PixelShader = FS; } }\n",
         "test.fx(16): pass P of technique T needs both a VertexShader and a PixelShader"},
        {"technique T { pass P { VertexShader = VS; PixelShader = FS; sampler g_Nothing { MinFilter = Point; } } }\n"
         "fragment FS { out vec4 c; void main() { c = vec4(1.0); } }\n",
         "sampler states for g_Nothing, which is no texture parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::unique_ptr<Effect> effect;
        std::string errors;
        EffectCompileOptions options;
        options.sourceName = "test.fx";
        EXPECT_LT(Effect::create(*device, std::string(kQuadShaders) + c.source, options, effect, errors), 0);
        // On failure the output pointer stays null, so no half-built effect can be used.
        EXPECT_EQ(effect, nullptr);
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    }
}

TEST_F(EffectTest, EffectOutlivingItsDeviceStaysQuiet) {
    auto effect = compile(R"(
fragment FS { out vec4 color; void main() { color = vec4(1.0); } }
technique T { pass { VertexShader = VS; PixelShader = FS; } }
)");
    ASSERT_TRUE(effect);
    // Replaces the fixture's device while the effect made with the old one is still alive.
    makeDevice(32, 16);
    uint32_t passes = 0;
    // Fails cleanly, as the device it would draw on is gone.
    EXPECT_LT(effect->begin(passes, 0), 0);
    EXPECT_EQ(effect->setFloat(ParameterHandle{}, 1.0f) < 0, true);

    // The next device's effect gets the same program names (GL numbers them
    // per context): deleting the old effect must not delete those.
    auto fresh = compile(R"(
fragment FS { out vec4 color; void main() { color = vec4(0.0, 1.0, 0.0, 1.0); } }
technique T { pass { VertexShader = VS; PixelShader = FS; } }
)");
    ASSERT_TRUE(fresh);
    // The order matters: the old effect is destroyed after the new one is linked and before it
    // draws, so deleting a program by its old name would show up in the pixel below.
    effect.reset();
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    drawWith(*fresh);
    EXPECT_EQ(rgb(5, 5), 0x00FF00u);
}

// Two techniques over a texture, a vector and a shared pass: what an effect
// linking on first use builds and draws must equal what one linked at once does.
const char* kFirstUseEffect = R"(
param vec4 g_Tint = {1, 1, 1, 1};
param sampler2D g_Texture;
fragment Textured { in vec2 vUv; out vec4 color; void main() { color = texture(g_Texture, vUv) * g_Tint; } }
fragment Plain { out vec4 color; void main() { color = g_Tint; } }
technique Textured { pass { VertexShader = VS; PixelShader = Textured; } }
technique Plain { pass A { VertexShader = VS; PixelShader = Plain; } pass B { VertexShader = VS; PixelShader = Plain; } }
)";

TEST_F(EffectTest, AnEffectLinkingOnFirstUseLinksOnlyWhatIsDrawnAndDrawsTheSame) {
    const auto texture = makeTexture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    // The pixels of both techniques, from an effect built either way.
    auto drawBoth = [&](Effect& effect) {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(effect.setTexture(effect.getParameterByName("g_Texture"), texture), RESULT_OK);
        EXPECT_EQ(effect.setVector(effect.getParameterByName("g_Tint"), Vector4(1.0f, 0.5f, 1.0f, 1.0f)), RESULT_OK);
        for (const char* technique : {"Textured", "Plain"}) {
            // Clears between techniques, so that a draw that does nothing leaves black and not the
            // previous picture.
            device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            EXPECT_EQ(effect.setTechnique(effect.getTechniqueByName(technique)), RESULT_OK);
            drawWith(effect);
            for (uint32_t y : {2u, 12u})
                for (uint32_t x : {4u, 28u}) pixels.push_back(rgb(x, y));
        }
        return pixels;
    };
    auto eager = compile(kFirstUseEffect);
    ASSERT_TRUE(eager);
    // Three passes but two programs, since both passes of Plain use the same pair of stages.
    EXPECT_EQ(eager->linkedProgramCount(), 2u);
    const std::vector<uint32_t> expected = drawBoth(*eager);
    // The texture reached the first technique (its corners differ), the
    // tint the second.
    EXPECT_NE(expected[0], expected[3]);
    EXPECT_EQ(expected[4], expected[7]);
    // The tint has green at 0.5, so a value that is neither 0 nor 255 shows that the set tint
    // arrived and not the white default.
    EXPECT_NE(expected[4] & 0x00FF00u, 0u);
    EXPECT_NE(expected[4] & 0x00FF00u, 0x00FF00u);

    EffectCompileOptions options;
    options.linkOnFirstUse = true;
    // These counters belong to the class and not to one effect, and earlier tests have moved them,
    // so only differences from here on mean anything.
    const uint64_t stagesBefore = Effect::stagesCompiled(), programsBefore = Effect::programsMade();
    auto lazy = compile(kFirstUseEffect, options);
    ASSERT_TRUE(lazy);
    EXPECT_EQ(Effect::stagesCompiled(), stagesBefore);
    EXPECT_EQ(Effect::programsMade(), programsBefore);
    EXPECT_EQ(lazy->linkedProgramCount(), 0u);
    // Everything but drawing works without a program.
    EXPECT_EQ(lazy->techniqueCount(), 2u);
    // Which technique reads which parameter is known without a linked program; the count checked
    // below is still 0 after asking.
    EXPECT_TRUE(lazy->isParameterUsed(lazy->getParameterByName("g_Texture"), lazy->getTechniqueByName("Textured")));
    EXPECT_FALSE(lazy->isParameterUsed(lazy->getParameterByName("g_Texture"), lazy->getTechniqueByName("Plain")));
    EXPECT_EQ(lazy->linkedProgramCount(), 0u);

    // Compared pixel for pixel with the eager effect, without a tolerance, as both run the same
    // shaders.
    EXPECT_EQ(drawBoth(*lazy), expected);
    // One program per pair of blocks, the second technique's two passes
    // sharing theirs; drawing again links nothing more.
    EXPECT_EQ(lazy->linkedProgramCount(), 2u);
    EXPECT_EQ(Effect::programsMade(), programsBefore + 2);
    EXPECT_EQ(drawBoth(*lazy), expected);
    EXPECT_EQ(Effect::programsMade(), programsBefore + 2);
}

TEST_F(EffectTest, AnEffectLinkingOnFirstUseChecksItsFileAtOnceAndReportsGlslAtTheFirstDraw) {
    EffectCompileOptions options;
    options.sourceName = "test.fx";
    options.linkOnFirstUse = true;
    // What needs no compiler is refused at once, as before.
    const char* refused[] = {
        "fragment FS { out vec4 c; void main() { c = vec4(1.0); } }\n"
        "technique T { pass P { VertexShader = Missing; PixelShader = FS; } }\n",
        "fragment FS { void main() { } }\ntechnique T { pass { VertexShader = VS; PixelShader = FS; } }\n",
        "technique T { pass P { Bogus = 1; } }\n",
    };
    for (const char* source : refused) {
        SCOPED_TRACE(source);
        std::unique_ptr<Effect> effect;
        std::string errors;
        EXPECT_LT(Effect::create(*device, std::string(kQuadShaders) + source, options, effect, errors), 0);
        EXPECT_EQ(effect, nullptr);
        EXPECT_FALSE(errors.empty());
    }

    // A GLSL error: the pass fails at its first use, once reported with the
    // file and line, and changes no state; the other technique draws.
    std::vector<std::string> reported;
    // With linking put off, create() has returned before the GLSL is compiled, so the error text
    // arrives through this callback. It refers to reported, which is declared before the effect
    // and so outlives it.
    options.linkErrors = [&reported](const std::string& errors) { reported.push_back(errors); };
    auto effect = compile(R"(fragment Bad {
out vec4 color;
void main() { color = undefinedThing; }
}
fragment Good { out vec4 color; void main() { color = vec4(0.0, 1.0, 0.0, 1.0); } }
technique Bad { pass { VertexShader = VS; PixelShader = Bad; CullMode = CW; } }
technique Good { pass { VertexShader = VS; PixelShader = Good; } }
)",
                          options);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(reported.empty());
    const uint32_t cull = device->getRenderState(RS_CULLMODE);
    // Two attempts: the second must fail like the first but must not report again, or a broken
    // pass would repeat its message each time it is drawn.
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint32_t passes = 0;
        ASSERT_EQ(effect->begin(passes, 0), RESULT_OK);
        // begin() succeeds, because linking happens per pass; this is the call that fails.
        EXPECT_LT(effect->beginPass(0), 0);
        EXPECT_FALSE(effect->isInPass());
        // The pass asks for CullMode = CW. The state is unchanged, so the program is linked before
        // any state of the pass is applied.
        EXPECT_EQ(device->getRenderState(RS_CULLMODE), cull);
        // No pass was opened, so end() is allowed directly and the effect can begin again.
        EXPECT_EQ(effect->end(), RESULT_OK);
    }
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("test.fx(17"), std::string::npos) << reported[0];
    EXPECT_EQ(effect->linkedProgramCount(), 0u);

    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(effect->setTechnique(effect->getTechniqueByName("Good")), RESULT_OK);
    // A technique whose stages are sound is not affected by the failed one in the same effect.
    drawWith(*effect);
    EXPECT_EQ(rgb(5, 5), 0x00FF00u);
}

TEST_F(EffectTest, AProgramLinkedAtItsFirstUseIsKeptAndTheNextEffectCompilesNone) {
    // The options carry a plain pointer to the store, so it is declared before the effects and
    // outlives them.
    EffectProgramStore store;
    int kept = 0;
    EffectCompileOptions options;
    options.linkOnFirstUse = true;
    options.programs = &store;
    // Called when a newly linked program is put into the store, which gives the owner the moment
    // to save it.
    options.programKept = [&kept] { ++kept; };
    const char* body = R"(
fragment FS { out vec4 color; void main() { color = vec4(0.0, 0.0, 1.0, 1.0); } }
technique T { pass { VertexShader = VS; PixelShader = FS; } }
)";
    auto first = compile(body, options);
    ASSERT_TRUE(first);
    // Compiling alone stores nothing; a program exists only after the first draw.
    EXPECT_TRUE(store.programs.empty());
    drawWith(*first);
    // OpenGL allows a driver to offer no program binary formats. There is then nothing to keep,
    // and the rest of the test does not apply.
    if (store.programs.empty()) GTEST_SKIP() << "the driver hands out no programs";
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(store.programs.size(), 1u);

    const uint64_t stages = Effect::stagesCompiled();
    auto second = compile(body, options);
    ASSERT_TRUE(second);
    // The first effect already left blue on the target; only after a clear does the blue below
    // come from the second one.
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    drawWith(*second);
    EXPECT_EQ(rgb(5, 5), 0x0000FFu);
    // The same text gives the same program, so the second effect takes it from the store at its
    // first draw and compiles no stage.
    EXPECT_EQ(Effect::stagesCompiled(), stages);
    // A program that came out of the store is not put in again, so the callback stays at one call.
    EXPECT_EQ(kept, 1);
}

}  // namespace
}  // namespace platform::gfx::test
