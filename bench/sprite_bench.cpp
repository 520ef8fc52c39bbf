// Sprite submission and drawing: the engine's batcher and the D3DX-style
// renderer, with one texture and with two textures alternating, beside the
// minimal batched raw-GL draw of the same sprites on the same context
// (sprite_reference.h). Counters: ns_per_sprite, and x_raw = ns_per_sprite /
// the raw draw's in the same mode.
#include <array>
#include <memory>
#include <string>

#include "bench/sprite_reference.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/sprites/engine_sprites.h"

namespace bench {
namespace {

using platform::gfx::Rect;
using platform::math::Vector2;

struct Scene {
    EngineDevice* engine = nullptr;
    std::array<Orvo::DeviceTexturePtr, 2> textures;
};

// The lambda runs on the first call and later calls reuse its result. If the device can't be made,
// the Scene stays with a null engine and no textures, so callers must return on null before they
// use it. The null comes from forBenchmark, which is asked on each call because every benchmark
// has its own state.
Scene* scene(benchmark::State& state) {
    static Scene* made = [] {
        auto* s = new Scene();  // kept to the end, like the device
        std::string error;
        s->engine = EngineDevice::get(error);
        if (!s->engine) return s;
        // The 64 must match the divisor in RawBatch::draw, where 16 / 64 = 0.25 gives the same
        // corner of the texture that drawFrame's 16-texel source rectangle selects.
        s->textures = {s->engine->solidTexture(0xFFFFFFFFu, 64), s->engine->solidTexture(0x80FF8040u, 64)};
        Orvo::Effect* effect = Orvo::EffectManager::getInstance().getEffect(L"Sprite");
        Orvo::D3DInterface::getInstance().getEngineSprites()->getSprite()->setEffect(effect);
        return s;
    }();
    return EngineDevice::forBenchmark(state) ? made : nullptr;
}

// Call this after the timed loop: with no raw frame measured, nsPerSprite() is 0 and the ratio has
// no meaning. For example, 150 ns against a raw 50 ns gives x_raw = 3.
void report(benchmark::State& state, const RawReference& raw, const FrameMeter& meter) {
    const double ours = meter.nsPerItem();
    state.counters["ns_per_sprite"] = ours;
    state.counters["x_raw"] = ours / raw.nsPerSprite();
    state.SetItemsProcessed(int64_t(state.iterations()) * SPRITES);
}

// Measures the reference against a second RawBatch of its own, so x_raw should come out near 1; a
// clear departure points to noise or to the meter, not to the engine.
void BM_SpritesRawBatch(benchmark::State& state) {
    Scene* s = scene(state);
    if (!s) return;
    const bool finish = state.range(0) != 0;
    RawReference raw(finish, s->textures[0]->glName());
    RawBatch batch;
    for (int i = 0; i < 5; ++i) batch.draw(s->textures[0]->glName(), 640.0f, 480.0f);
    glFinish();
    FrameMeter meter(&state, finish);
    for (auto _ : state) {
        meter.frame([&] { batch.draw(s->textures[0]->glName(), 640.0f, 480.0f); });
        raw.frame(state);
    }
    report(state, raw, meter);
}
BENCHMARK(BM_SpritesRawBatch)->ArgNames({"finish"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A template because the two renderers are separate types that share the Begin, DrawSprite2D and
// End calls. The textures argument must be 1 or 2: it is the divisor of the index into a
// two-element array. With 1 every sprite takes texture 0; with 2 the order is 0, 1, 0, 1, so the
// texture changes at each sprite.
template <typename Renderer>
void drawFrame(Scene& s, Renderer& renderer, int textures) {
    const Rect source{0, 0, SIZE, SIZE};
    const uint32_t white = 0xFFFFFFFFu;
    renderer.Begin(Orvo::D3DXSPRITE_ALPHABLEND);
    uint32_t i = 0;
    for (const Placement& p : placements()) {
        const Vector2 at{p.x, p.y};
        renderer.DrawSprite2D(s.textures[i++ % textures], &source, nullptr, nullptr, 0.0f, &at, &white);
    }
    renderer.End();
}

template <typename Renderer>
void runRenderer(benchmark::State& state, Renderer& (*pick)()) {
    Scene* s = scene(state);
    if (!s) return;
    const int textures = int(state.range(0));
    const bool finish = state.range(1) != 0;
    RawReference raw(finish, s->textures[0]->glName());
    // Picked only after scene() has succeeded, since both pick functions dereference objects
    // reached through the device interface.
    Renderer& renderer = pick();
    // The first frames make shader variants and buffers: not what is measured.
    for (int i = 0; i < 5; ++i) drawFrame(*s, renderer, textures);
    // Drains the warm-up frames, so that the first measured glFinish doesn't wait for their work.
    glFinish();
    FrameMeter meter(&state, finish);
    for (auto _ : state) {
        meter.frame([&] { drawFrame(*s, renderer, textures); });
        raw.frame(state);
    }
    report(state, raw, meter);
}

Orvo::Sprite& engineBatcher() { return *Orvo::D3DInterface::getInstance().getEngineSprites()->getSprite(); }
Orvo::D3DXSprite& d3dxRenderer() { return *Orvo::D3DInterface::getInstance().getEngineSprites()->getD3DXRenderer(); }

void BM_SpritesEngineBatcher(benchmark::State& state) { runRenderer(state, &engineBatcher); }
// The product gives four runs, each of one or two textures with finish off or on; runRenderer
// reads them by position, textures as range(0) and finish as range(1).
BENCHMARK(BM_SpritesEngineBatcher)
    ->ArgNames({"textures", "finish"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_SpritesD3DXRenderer(benchmark::State& state) { runRenderer(state, &d3dxRenderer); }
BENCHMARK(BM_SpritesD3DXRenderer)
    ->ArgNames({"textures", "finish"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
