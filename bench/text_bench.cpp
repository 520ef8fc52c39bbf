// Text drawing through the engine's font manager: a device font (glyphs laid
// out and drawn by the D3DX-style renderer) and a bitmap font (glyph pages
// drawn by the sprite renderer), 20 lines of 40 characters a frame. Counters:
// ns_per_glyph, and x_raw = ns_per_glyph / the raw batched draw's time per
// sprite in the same mode (sprite_reference.h), a glyph being one quad.
#include <string>

#include "bench/sprite_reference.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/fonts/font_interface.h"
#include "platform/gfx/text/text_layout.h"

namespace bench {
namespace {

constexpr uint32_t LINES = 20;
const std::wstring LINE = L"The quick brown fox jumps over the lazy d";  // 40 glyphs and a space

struct Fonts {
    EngineDevice* engine = nullptr;
    std::shared_ptr<platform::gfx::Texture> white;
};

Fonts* fonts(benchmark::State& state) {
    static Fonts* made = [] {
        auto* f = new Fonts();  // kept to the end, like the device
        std::string error;
        f->engine = EngineDevice::get(error);
        if (!f->engine) return f;
        f->white = f->engine->solidTexture(0xFFFFFFFFu, 64);
        Orvo::XMLNode root;
        Orvo::loadConfigText(root,
                             LR"(<FONTS><FONTSTYLE NAME="White"/>
            <D3DXFONT NAME="Device" HEIGHT="20" SCALE_WITH_SCREEN="0"/>
            <BITMAPFONT NAME="Bitmap" HEIGHT="20" SCALE_WITH_SCREEN="0" CREATE_BITMAP_FONT_DATA="1"/></FONTS>)");
        Orvo::D3DXFontInterface::getInstance()->loadFonts(root);
        Orvo::D3DXFontInterface::getInstance()->createAllFonts();
        return f;
    }();
    return EngineDevice::forBenchmark(state) ? made : nullptr;
}

void BM_Text(benchmark::State& state, const wchar_t* font) {
    Fonts* f = fonts(state);
    if (!f) return;
    const bool finish = state.range(0) != 0;
    RawReference raw(finish, f->white->glName());
    Orvo::EngineSprites* sprites = Orvo::D3DInterface::getInstance().getEngineSprites();
    Orvo::D3DXFontInterface& manager = *Orvo::D3DXFontInterface::getInstance();
    uint32_t glyphs = 0;
    for (wchar_t c : LINE) glyphs += c != L' ';
    glyphs *= LINES;
    auto drawFrame = [&] {
        sprites->Begin(Orvo::D3DXSPRITE_ALPHABLEND);
        for (uint32_t line = 0; line < LINES; ++line) {
            platform::gfx::Rect rect{4, int32_t(4 + line * 23), 636, int32_t(27 + line * 23)};
            manager.drawTextWithStyleName(font, LINE, rect, platform::gfx::DT_NOCLIP, L"White");
        }
        sprites->End();
    };
    // The first frames render glyphs and make shader variants: not what is measured.
    for (int i = 0; i < 5; ++i) drawFrame();
    glFinish();
    FrameMeter meter(&state, finish, glyphs);
    for (auto _ : state) {
        meter.frame(drawFrame);
        raw.frame(state);
    }
    state.counters["ns_per_glyph"] = meter.nsPerItem();
    state.counters["x_raw"] = meter.nsPerItem() / raw.nsPerSprite();
    state.SetItemsProcessed(int64_t(state.iterations()) * glyphs);
}
BENCHMARK_CAPTURE(BM_Text, device_font, L"Device")->ArgNames({"finish"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Text, bitmap_font, L"Bitmap")->ArgNames({"finish"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
