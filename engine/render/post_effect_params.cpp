/*
 * Turns XML attributes into post effect settings and packs constant arrays into floats, without
 * touching a device. Keyword lookups in both directions share one table. For a constant entry,
 * readConfig only stores the raw PARAM vectors; build then derives values, count and entryBytes
 * for one target size, and bytesFor relies on those, so build has to run again after the config or
 * the target size changes.
 */
#include "engine/render/post_effect_params.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/xml_node.h"
#include "engine/runtime/pixel_format.h"
#include "platform/os/numbers.h"

namespace Orvo {
namespace {

// Searched by word and by number, so each of both stands here once. The matrix cells run row by
// row from 13: M_23 is 13 + 4 * 1 + 2 = 19.
constexpr std::array<std::pair<const wchar_t*, int32_t>, 30> kPostEffectKindWords = {{
    {L"FLOAT", PE_FLOAT},
    {L"VECTOR", PE_VECTOR},
    {L"VECTOR_X", PE_VECTOR_X},
    {L"VECTOR_Y", PE_VECTOR_Y},
    {L"VECTOR_Z", PE_VECTOR_Z},
    {L"VECTOR_W", PE_VECTOR_W},
    {L"SCALE_X", PE_SCALE_X},
    {L"SCALE_Y", PE_SCALE_Y},
    {L"SCALE_XY", PE_SCALE_XY},
    {L"INV_SCALE_X", PE_INV_SCALE_X},
    {L"INV_SCALE_Y", PE_INV_SCALE_Y},
    {L"INV_SCALE_XY", PE_INV_SCALE_XY},
    {L"MATRIX", PE_MATRIX},
    {L"M_11", 13},
    {L"M_12", 14},
    {L"M_13", 15},
    {L"M_14", 16},
    {L"M_21", 17},
    {L"M_22", 18},
    {L"M_23", 19},
    {L"M_24", 20},
    {L"M_31", 21},
    {L"M_32", 22},
    {L"M_33", 23},
    {L"M_34", 24},
    {L"M_41", 25},
    {L"M_42", 26},
    {L"M_43", 27},
    {L"M_44", 28},
    {L"ENABLE", PE_ENABLE},
}};

std::wstring postAttributeText(const XMLNode& node, const wchar_t* key) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->copyValue() : std::wstring();
}

}  // namespace

// Levels are compared exactly, so "high" goes to the number parser. "HIGH 20" gives 2520, "30"
// gives 1530 and text without words stays at 1500; words after the second are ignored.
int32_t postEffectPriorityFromText(const std::wstring& text) {
    const std::vector<std::wstring> words = splitAtBlanks(text);
    int32_t priority = 1500;
    if (words.empty()) return priority;
    if (words[0] == L"HIGH")
        priority = 2500;
    else if (words[0] == L"MED")
        priority = 1500;
    else if (words[0] == L"LOW")
        priority = 500;
    else
        priority = 1500 + platform::os::parseInt32(words[0], 10);
    if (words.size() > 1) priority += platform::os::parseInt32(words[1], 10);
    return priority;
}

std::optional<PostEffectParamKind> postEffectParamKindFromKeyword(const std::wstring& keyword) {
    for (const auto& [word, kind] : kPostEffectKindWords)
        if (keyword == word) return static_cast<PostEffectParamKind>(kind);
    return std::nullopt;
}

std::wstring postEffectParamKindKeyword(int32_t kind) {
    for (const auto& [word, value] : kPostEffectKindWords)
        if (value == kind) return word;
    return {};
}

// Names and params are emptied first, so reading again replaces them, while type keeps its value
// when the word is missing or unknown. A FILL child wins over the FILL attribute even when it
// holds no values.
void PostEffectConstants::readConfig(const XMLNode& node) {
    fillNames.clear();
    if (const XMLNode* fill = node.getChild(L"FILL")) {
        for (uint32_t i = 0; i < fill->getValueCount(); ++i)
            fillNames.push_back(toNarrow(fill->getValue(i)->copyValue()));
    } else if (const XMLAttribute* fillName = node.findAttribute(L"FILL")) {
        fillNames.push_back(toNarrow(fillName->copyValue()));
    }
    readAttributeFlag(node, L"SET_ALWAYS", setAlways);
    params.clear();
    // Stops at the first index without a PARAM child. Each entry starts at zero, so no component
    // carries over from the PARAM before.
    for (int32_t i = 0; const XMLNode* param = node.getChild(L"PARAM", i); ++i) {
        platform::math::Vector4 entry{0.0f, 0.0f, 0.0f, 0.0f};
        readAttribute(*param, L"X", entry.x);
        readAttribute(*param, L"Y", entry.y);
        readAttribute(*param, L"Z", entry.z);
        readAttribute(*param, L"W", entry.w);
        params.push_back(entry);
    }
    const std::wstring typeWord = postAttributeText(node, L"TYPE");
    if (typeWord == L"FLOAT")
        type = FLOAT;
    else if (typeWord == L"FLOAT2")
        type = FLOAT2;
    else if (typeWord == L"FLOAT2_TEXEL")
        type = FLOAT2_TEXEL;
    else if (typeWord == L"FLOAT3")
        type = FLOAT3;
    else if (typeWord == L"FLOAT4")
        type = FLOAT4;
}

uint32_t PostEffectConstants::components() const {
    switch (type) {
    case FLOAT2:
    case FLOAT2_TEXEL: return 2;
    case FLOAT3: return 3;
    case FLOAT4: return 4;
    default: return 1;
    }
}

void PostEffectConstants::build(uint32_t targetWidth, uint32_t targetHeight) {
    values.clear();
    count = static_cast<uint32_t>(params.size());
    const uint32_t c = components();
    entryBytes = 4 * c;
    values.reserve(size_t(count) * c);
    for (const platform::math::Vector4& param : params) {
        // The copy is scaled, not the stored PARAM, so a rebuild for another size starts from the
        // original pixels. For a 1024 x 512 target, (2, 1) becomes (2/1024, 1/512).
        float entry[4] = {param.x, param.y, param.z, param.w};
        if (type == FLOAT2_TEXEL) {
            // A target without size has no texels: the pixels stay.
            if (targetWidth) entry[0] /= static_cast<float>(targetWidth);
            if (targetHeight) entry[1] /= static_cast<float>(targetHeight);
        }
        values.insert(values.end(), entry, entry + c);
    }
}

// Integer division drops a partial entry: with 4 entries of 8 bytes, a 20-byte parameter takes 20
// / 8 = 2 entries, so 16 bytes. Before the first build count is 0, and so is the result.
uint32_t PostEffectConstants::bytesFor(uint32_t parameterBytes) const {
    if (entryBytes == 0) return 0;
    return std::min(count, parameterBytes / entryBytes) * entryBytes;
}

// Absent attributes leave their fields alone. An unknown USE_TYPE word sets ALWAYS, whose value 3
// holds both the FORWARD and the DEFERRED bit, so forwardUse and deferredUse both give 1.
void PostEffectExtraPass::readConfig(const XMLNode& node) {
    if (const XMLAttribute* colour = node.findAttribute(L"CLEAR_COLOR")) clearColor = colour->getHex();
    if (const XMLAttribute* special = node.findAttribute(L"SPECIAL_FORMAT"))
        format = d3dFormatFromName(special->copyValue());
    if (const XMLAttribute* passName = node.findAttribute(L"NAME")) name = passName->copyValue();
    if (const XMLAttribute* use = node.findAttribute(L"USE_TYPE")) {
        const std::wstring word = use->copyValue();
        if (word == L"NEVER")
            useType = NEVER;
        else if (word == L"FORWARD")
            useType = FORWARD;
        else if (word == L"DEFERRED")
            useType = DEFERRED;
        else
            useType = ALWAYS;
    }
    if (const XMLAttribute* handle = node.findAttribute(L"HANDLE_NAME")) handleName = toNarrow(handle->copyValue());
}

}  // namespace Orvo
