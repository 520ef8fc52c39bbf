/*
 * Turns description nodes into creation parameters and size limits, and works out the limited size
 * of an image. The readConfig() methods translate words through the tables below and leave a
 * default in place where a key is missing or a word unknown. loadOptions() then hands the shared
 * parameters to the image loader. TextureSizeLimits::apply() combines a node's limits with the
 * process-wide overrides and does nothing until one of those is switched on.
 */
#include "engine/resources/textures/texture_description.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/xml_node.h"
#include "engine/runtime/pixel_format.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

struct NamedValue {
    const wchar_t* name;
    uint32_t value;
};

constexpr NamedValue USAGE_WORDS[] = {
    {L"RENDERTARGET", TEXUSAGE_RENDERTARGET},
    {L"DEPTHSTENCIL", TEXUSAGE_DEPTHSTENCIL},
    {L"DYNAMIC", TEXUSAGE_DYNAMIC},
    {L"AUTOGENMIPMAP", TEXUSAGE_AUTOGENMIPMAP},
};
constexpr NamedValue POOL_WORDS[] = {
    {L"DEFAULT", TEXPOOL_DEFAULT},
    {L"MANAGED", TEXPOOL_MANAGED},
    {L"SYSTEMMEM", TEXPOOL_SYSTEMMEM},
    {L"SCRATCH", TEXPOOL_SCRATCH},
};
constexpr NamedValue FILTER_WORDS[] = {
    {L"NONE", TEXFILTER_NONE},         {L"POINT", TEXFILTER_POINT}, {L"LINEAR", TEXFILTER_LINEAR},
    {L"TRIANGLE", TEXFILTER_TRIANGLE}, {L"BOX", TEXFILTER_BOX},
};

// One word of the table; any other word keeps the value.
template <size_t N>
void readWord(XMLNode& node, const wchar_t* key, const NamedValue (&words)[N], uint32_t& target) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    for (const NamedValue& entry : words) {
        if (attribute->getValue() == entry.name) {
            target = entry.value;
            return;
        }
    }
}

// A missing or blank attribute changes neither output. A size alone switches the limit on; a
// second item then decides the flag, so a size can be given with its limit off.
void readLimit(XMLNode& node, const wchar_t* key, uint32_t& size, bool& use) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    const std::vector<std::wstring> items = splitAtBlanks(attribute->getValue());
    if (items.empty()) return;
    size = XMLProperty(items[0]).getUInt();
    use = true;
    if (items.size() > 1) use = XMLProperty(items[1]).getBool();
}

// Limits one side. With w = 256, a global scale of 0.25 and a minimum of 128, scaled is 64, lower
// 128 and upper 256, so the result is 128. Both bounds are capped at w, hence the result never
// exceeds w.
uint32_t limitOne(uint32_t w, const TextureSizeLimits& limits, const TextureQualityOverrides& overrides) {
    uint32_t scaled = w;
    // The cast drops the fraction: 101 at scale 0.5 gives 50.
    if (overrides.useGlobalScale) scaled = static_cast<uint32_t>(static_cast<float>(w) * overrides.globalScale);
    // A global bound takes precedence over the node's own. If neither is in use, this value makes
    // lower equal to w, and the size stays w.
    uint32_t minimum = 0xFFFFFFFFu;
    if (overrides.useGlobalMinSize)
        minimum = overrides.globalMinSize;
    else if (limits.useMinSize)
        minimum = limits.minSize;
    uint32_t maximum = 0xFFFFFFFFu;
    if (overrides.useGlobalMaxSize)
        maximum = overrides.globalMaxSize;
    else if (limits.useMaxSize)
        maximum = limits.maxSize;
    const uint32_t lower = std::min(w, minimum);
    const uint32_t upper = std::min(w, maximum);
    // The lower bound is applied last, so it wins over a smaller upper bound: w = 256, minimum 200
    // and maximum 128 give 200.
    return std::max(lower, std::min(scaled, upper));
}

}  // namespace

void TextureCreateParams::readConfig(XMLNode& node) {
    *this = TextureCreateParams();
    readAttribute(node, L"MipLevels", mipLevels);
    if (XMLNode* usageNode = node.getChild(L"Usage")) {
        // The words are combined bit by bit, so their order and repetition do not matter.
        usage = 0;
        for (uint32_t i = 0; i < usageNode->getValueCount(); ++i) {
            for (const NamedValue& entry : USAGE_WORDS) {
                if (usageNode->getValue(i)->getValue() == entry.name) usage |= entry.value;
            }
        }
    }
    readWord(node, L"Pool", POOL_WORDS, pool);
    readWord(node, L"MipFilter", FILTER_WORDS, mipFilter);
    readWord(node, L"Filter", FILTER_WORDS, filter);
    if (const XMLAttribute* key = node.findAttribute(L"ColorKey")) colorKey = key->getHex();
    if (const XMLAttribute* name = node.findAttribute(L"Format")) format = d3dFormatFromName(name->getValue());
}

platform::gfx::TextureLoadOptions TextureCreateParams::loadOptions() const {
    platform::gfx::TextureLoadOptions options;
    options.mipLevels = mipLevels;
    options.usage = usage;
    options.format = static_cast<platform::gfx::Format>(format);
    options.pool = static_cast<platform::gfx::Pool>(pool);
    options.colorKey = colorKey;
    return options;
}

void Texture2DCreateParams::readConfig(XMLNode& node) {
    *this = Texture2DCreateParams();
    // The base method resets only the base fields, which is why the derived record is reset
    // separately before this call.
    TextureCreateParams::readConfig(node);
    readAttribute(node, L"Width", width);
    readAttribute(node, L"Height", height);
}

void Texture3DCreateParams::readConfig(XMLNode& node) {
    *this = Texture3DCreateParams();
    TextureCreateParams::readConfig(node);
    readAttribute(node, L"Width", width);
    readAttribute(node, L"Height", height);
    readAttribute(node, L"DEpth", depth);
}

void TextureCubeCreateParams::readConfig(XMLNode& node) {
    *this = TextureCubeCreateParams();
    TextureCreateParams::readConfig(node);
    readAttribute(node, L"Size", size);
}

// Returns the one shared object, built on the first call; writes through the reference take effect
// for every later apply().
TextureQualityOverrides& TextureQualityOverrides::get() {
    static TextureQualityOverrides overrides;
    return overrides;
}

void TextureQualityOverrides::resetForTests() { get() = TextureQualityOverrides(); }

void TextureSizeLimits::readConfig(XMLNode& node) {
    readLimit(node, L"MIN_SIZE", minSize, useMinSize);
    readLimit(node, L"MAX_SIZE", maxSize, useMaxSize);
}

// Each side is limited on its own, so the proportions can change. At scale 0.25 with a minimum of
// 32, 256 x 64 becomes 64 x 32, with scaleX 0.25 and scaleY 0.5.
void TextureSizeLimits::apply(float& scaleX, float& scaleY, uint32_t& width, uint32_t& height) const {
    scaleX = 1.0f;
    scaleY = 1.0f;
    const TextureQualityOverrides& overrides = TextureQualityOverrides::get();
    if (!overrides.anyOn()) return;
    const uint32_t newWidth = limitOne(width, *this, overrides);
    const uint32_t newHeight = limitOne(height, *this, overrides);
    // A zero size has nothing to scale.
    if (width != 0) scaleX = static_cast<float>(newWidth) / static_cast<float>(width);
    if (height != 0) scaleY = static_cast<float>(newHeight) / static_cast<float>(height);
    // Written last, because the divisions above need the old sizes.
    width = newWidth;
    height = newHeight;
}

// 100 gives 128. The loop stops at the top bit, as one more shift would give 0 and never end; a
// value above 0x80000000 therefore returns 0x80000000, which is below it.
uint32_t roundUpToPowerOfTwo(uint32_t value) {
    if (value == 0) return 0;
    uint32_t power = 1;
    while (power < value && power < 0x80000000u) power <<= 1;
    return power;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, Orvo::TextureQualityOverrides::resetForTests)
