// Text quads through the built-in program: pre-transformed, alpha blended,
// one draw per atlas page.

#include "platform/gfx/text/font_draw.h"

#include "platform/gfx/device.h"
#include "platform/gfx/vertex_layout.h"

namespace platform::gfx {

namespace {

// The member order and the 28 bytes (16 position, 4 colour, 8 texture coordinates) must match
// kTextFvf, since the vertices are handed over as raw memory with this struct's size as stride.
struct TextVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

constexpr uint32_t kTextFvf = FVF_XYZRHW | FVF_DIFFUSE | fvfTex(1);

}  // namespace

Result drawTextQuads(Device& device, const GlyphAtlas& atlas, const std::vector<TextQuad>& quads) {
    if (quads.empty()) return RESULT_OK;
    // The states are saved before the first change and put back at the end. Nothing in between
    // returns early, so a failed draw restores them too.
    const StateBlock saved = device.createStateBlock(SBT_ALL);
    device.setFvf(kTextFvf);
    device.setRenderState(RS_ALPHABLENDENABLE, 1);
    device.setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    device.setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    device.setRenderState(RS_BLENDOP, BLENDOP_ADD);
    device.setRenderState(RS_ZENABLE, 0);
    device.setRenderState(RS_CULLMODE, CULL_NONE);
    device.setRenderState(RS_LIGHTING, 0);
    device.setRenderState(RS_ALPHATESTENABLE, 0);
    // drawText makes quads the size of their source texels, so point sampling shows the coverage
    // unblurred.
    device.setSamplerState(0, SAMP_MINFILTER, TEXF_POINT);
    device.setSamplerState(0, SAMP_MAGFILTER, TEXF_POINT);
    device.setSamplerState(0, SAMP_ADDRESSU, TADDRESS_CLAMP);
    device.setSamplerState(0, SAMP_ADDRESSV, TADDRESS_CLAMP);
    // An A8 page samples as black with coverage: take the colour from the vertex.
    device.setTextureStageState(0, TSS_COLOROP, atlas.format() == FMT_A8 ? TOP_SELECTARG2 : TOP_MODULATE);
    // Texture alpha times vertex alpha: coverage shapes the glyph and the alpha of argb fades it.
    device.setTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);

    Result result = RESULT_OK;
    std::vector<TextVertex> vertices;
    // Goes through all quads once per page, which keeps their order within a page; across pages
    // the lower page is drawn first, whatever the order in `quads`. A quad naming a page the atlas
    // lacks is not drawn.
    for (uint32_t page = 0; page < atlas.pageCount(); ++page) {
        vertices.clear();
        for (const TextQuad& q : quads) {
            if (q.page != page) continue;
            // The positions are already in target pixels, so depth is 0 and rhw is 1.
            const TextVertex tl{q.left, q.top, 0, 1, q.argb, q.u0, q.v0};
            const TextVertex tr{q.right, q.top, 0, 1, q.argb, q.u1, q.v0};
            const TextVertex bl{q.left, q.bottom, 0, 1, q.argb, q.u0, q.v1};
            const TextVertex br{q.right, q.bottom, 0, 1, q.argb, q.u1, q.v1};
            // Two triangles sharing the edge from top right to bottom left; culling is off, so
            // their winding does not matter.
            vertices.insert(vertices.end(), {tl, tr, bl, tr, br, bl});
        }
        if (vertices.empty()) continue;
        device.setTexture(0, atlas.pageTexture(page));
        const Result r =
            device.drawPrimitiveUP(PT_TRIANGLELIST, uint32_t(vertices.size() / 3), vertices.data(), sizeof(TextVertex));
        // A failure does not stop the remaining pages; the last failure is the one returned.
        if (failed(r)) result = r;
    }
    device.applyStateBlock(saved);
    return result;
}

}  // namespace platform::gfx
