// Bitmap-font descriptions: textures, glyph cells and widths.
#include "engine/resources/fonts/bitmap_font_data.h"
#include "fuzz_support.h"
#include "texture_support.h"

// Builds a font from the root and from its first children in turn, asking each for characters and
// for a glyph index below zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool setUp = (fuzz::silenceLogger(), fuzz::prepareTextureFiles(), true);
    (void)setUp;
    Orvo::XMLNode root;
    if (!fuzz::parseTree(data, size, root)) return 0;
    // Index 0 is the root: three children give four fonts, and no more than nine are built.
    for (std::size_t i = 0; i <= root.children.size() && i <= 8; ++i) {
        Orvo::XMLNode* node = i == 0 ? &root : root.children[i - 1].get();
        Orvo::BitmapFontData font(*node);
        for (uint32_t character : {0u, 32u, 65u, 0xE4u, 0x20ACu, 0xFFFFu, 0x10000u}) font.findGlyph(character);
        font.getGlyph(-1);
    }
    return 0;
}
