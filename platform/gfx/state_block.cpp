/*
 * Supplies a new device's starting state and copies chosen parts of one TrackedState into another.
 * Capture and apply are the same masked copy run in opposite directions: a capture goes from the
 * tracker into the block's values, an apply from those values into a target. Neither changes the
 * mask, so a block keeps covering the same states from one capture to the next. An apply writes
 * memory only; passing the result on to GL is left to the caller.
 */
#include "platform/gfx/state_block.h"

#include <bit>

namespace platform::gfx {

// States not named below stay 0 through the arrays' `{}` initialisers, so alpha blending, the
// alpha test, the stencil test and the scissor test all start off.
TrackedState TrackedState::defaults() {
    TrackedState s;
    auto& rs = s.renderStates;
    rs[RS_ZENABLE] = 1;
    rs[RS_FILLMODE] = FILL_SOLID;
    rs[RS_SHADEMODE] = 2;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_LASTPIXEL] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    rs[RS_STENCILFAIL] = STENCILOP_KEEP;
    rs[RS_STENCILZFAIL] = STENCILOP_KEEP;
    rs[RS_STENCILPASS] = STENCILOP_KEEP;
    rs[RS_STENCILFUNC] = CMP_ALWAYS;
    rs[RS_STENCILMASK] = 0xFFFFFFFFu;
    rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_CLIPPING] = 1;
    rs[RS_LIGHTING] = 1;
    rs[RS_COLORVERTEX] = 1;
    // Render states are 32-bit words, so a float is kept as its bit pattern: 1.0f is stored as
    // 0x3F800000, where a plain conversion would store 1.
    rs[RS_POINTSIZE] = std::bit_cast<uint32_t>(1.0f);
    rs[RS_MULTISAMPLEANTIALIAS] = 1;
    rs[RS_COLORWRITEENABLE] = 0xF;
    rs[RS_COLORWRITEENABLE1] = 0xF;
    rs[RS_COLORWRITEENABLE2] = 0xF;
    rs[RS_COLORWRITEENABLE3] = 0xF;
    rs[RS_BLENDOP] = BLENDOP_ADD;
    rs[RS_CCW_STENCILFAIL] = STENCILOP_KEEP;
    rs[RS_CCW_STENCILZFAIL] = STENCILOP_KEEP;
    rs[RS_CCW_STENCILPASS] = STENCILOP_KEEP;
    rs[RS_CCW_STENCILFUNC] = CMP_ALWAYS;
    rs[RS_BLENDFACTOR] = 0xFFFFFFFFu;
    rs[RS_SRCBLENDALPHA] = BLEND_ONE;
    rs[RS_DESTBLENDALPHA] = BLEND_ZERO;
    rs[RS_BLENDOPALPHA] = BLENDOP_ADD;
    for (auto& sampler : s.samplerStates) {
        sampler[SAMP_ADDRESSU] = TADDRESS_WRAP;
        sampler[SAMP_ADDRESSV] = TADDRESS_WRAP;
        sampler[SAMP_ADDRESSW] = TADDRESS_WRAP;
        sampler[SAMP_MAGFILTER] = TEXF_POINT;
        sampler[SAMP_MINFILTER] = TEXF_POINT;
        sampler[SAMP_MIPFILTER] = TEXF_NONE;
        sampler[SAMP_MAXANISOTROPY] = 1;
    }
    for (auto& stage : s.stageStates) {
        stage[TSS_COLOROP] = TOP_MODULATE;
        stage[TSS_ALPHAOP] = TOP_SELECTARG1;
    }
    s.scissor = Rect{0, 0, 0, 0};
    return s;
}

StateBlock::Mask StateBlock::maskAll() {
    Mask m;
    m.renderStates.set();
    m.samplerStates.set();
    m.stageStates.set();
    m.textures.set();
    m.clipPlanes.set();
    m.streams.set();
    m.items.set();
    return m;
}

namespace {

// A state whose mask bit is clear keeps its value in `to`. Covered textures, buffers and the
// layout are copied as shared pointers: the destination then shares ownership, and a null in
// `from` clears the binding.
void copyCovered(const StateBlock::Mask& mask, const TrackedState& from, TrackedState& to) {
    for (uint32_t i = 0; i < RENDER_STATE_COUNT; ++i)
        if (mask.renderStates[i]) to.renderStates[i] = from.renderStates[i];
    // Sampler states share one flat bitset, a run of SAMPLER_STATE_COUNT bits per sampler. Code
    // that sets mask bits must use the same index.
    for (uint32_t s = 0; s < SAMPLER_COUNT; ++s) {
        for (uint32_t i = 0; i < SAMPLER_STATE_COUNT; ++i)
            if (mask.samplerStates[s * SAMPLER_STATE_COUNT + i]) to.samplerStates[s][i] = from.samplerStates[s][i];
        if (mask.textures[s]) to.textures[s] = from.textures[s];
    }
    // Stage states are flattened likewise: state 1 of stage 2 is bit 2 * 33 + 1 = 67.
    for (uint32_t s = 0; s < TEXTURE_STAGE_COUNT; ++s)
        for (uint32_t i = 0; i < TEXTURE_STAGE_STATE_COUNT; ++i)
            if (mask.stageStates[s * TEXTURE_STAGE_STATE_COUNT + i]) to.stageStates[s][i] = from.stageStates[s][i];
    for (uint32_t i = 0; i < MAX_CLIP_PLANES; ++i)
        if (mask.clipPlanes[i]) to.clipPlanes[i] = from.clipPlanes[i];
    // One bit covers a whole stream, so buffer, offset, stride and frequency travel together.
    for (uint32_t i = 0; i < MAX_STREAMS; ++i)
        if (mask.streams[i]) to.streams[i] = from.streams[i];
    if (mask.items[StateBlock::ITEM_WORLD]) to.world = from.world;
    if (mask.items[StateBlock::ITEM_VIEW]) to.view = from.view;
    if (mask.items[StateBlock::ITEM_PROJECTION]) to.projection = from.projection;
    if (mask.items[StateBlock::ITEM_MATERIAL]) to.material = from.material;
    if (mask.items[StateBlock::ITEM_VIEWPORT]) to.viewport = from.viewport;
    if (mask.items[StateBlock::ITEM_SCISSOR]) to.scissor = from.scissor;
    if (mask.items[StateBlock::ITEM_INDICES]) to.indices = from.indices;
    if (mask.items[StateBlock::ITEM_LAYOUT]) to.layout = from.layout;
}

}  // namespace

void StateBlock::captureFrom(const TrackedState& current) { copyCovered(mask_, current, values_); }

void StateBlock::applyTo(TrackedState& target) const { copyCovered(mask_, values_, target); }

}  // namespace platform::gfx
