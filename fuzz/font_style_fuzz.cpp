// Font styles: the FONTSTYLE nodes of "font.fnt", the draws a styled text
// makes, and blends between two styles.
#include "engine/resources/fonts/font_style.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogger(), true);
    (void)quiet;
    Orvo::XMLNode root;
    if (!fuzz::parseTree(data, size, root)) return 0;
    Orvo::FontStyle previous;
    for (std::size_t i = 0; i <= root.children.size() && i <= 16; ++i) {
        Orvo::XMLNode* node = i == 0 ? &root : root.children[i - 1].get();
        const Orvo::FontStyle style(*node);
        Orvo::planStyledDraws(style);
        Orvo::planStyledDraws(Orvo::lerpFontStyle(previous, style, 0.5f));
        Orvo::packFontColor(style.background);
        previous = style;
    }
    return 0;
}
