/*
 * Turns a shadow pass's XML settings into numbers, a depth range into slice borders and a quality
 * into a set of render targets. The functions keep no state of their own: results go into return
 * values or the caller's structures. Counts, weights and qualities outside their range are cut
 * into it rather than refused.
 */
#include "engine/render/shadow_maps.h"

#include <algorithm>
#include <cmath>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "platform/gfx/device.h"

namespace Orvo {

const XMLNode* readSplitSettings(const XMLNode& node, SplitSettings& settings) {
    // The child is also the return value, so a caller can read further keys from it without a
    // second lookup.
    const XMLNode* pssm = node.getChild(L"PSSM");
    if (!pssm) return nullptr;
    if (const XMLAttribute* a = pssm->findAttribute(L"LIGHTDIST")) settings.lightDist = a->getFloat();
    if (const XMLAttribute* a = pssm->findAttribute(L"ZMIN_OFFSET")) settings.zMinOffset = a->getFloat();
    if (const XMLAttribute* a = pssm->findAttribute(L"LIGHT_FOV")) settings.lightFov = a->getFloat();
    if (const XMLAttribute* a = pssm->findAttribute(L"LAMBDA")) settings.lambda = a->getFloat();
    if (const XMLAttribute* a = pssm->findAttribute(L"SPLITS")) {
        const int32_t asked = a->getInt();
        // SPLITS 12 becomes 8 and -3 becomes 0; the log line below appears only when the value was
        // changed.
        settings.splitCount = std::clamp(asked, 0, kMaxShadowSplits);
        if (asked != settings.splitCount) {
            std::wstring name;
            if (const XMLAttribute* n = node.findAttribute(L"NAME")) name = n->copyValue();
            const std::wstring source = pssm->describeSource();
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                       L"Shadow pass \"" + name + L"\"" + (source.empty() ? L"" : L" (" + source + L")") +
                           L": PSSM SPLITS " + std::to_wstring(asked) + L" is outside 0 to " +
                           std::to_wstring(kMaxShadowSplits) + L"; " + std::to_wstring(settings.splitCount) +
                           L" are used\n");
        }
    }
    return pssm;
}

int32_t shadowQualityFromKeyword(const std::wstring& keyword) {
    if (keyword == L"HIGH") return 3;
    if (keyword == L"MEDIUM") return 2;
    if (keyword == L"NONE") return 0;
    return 1;
}

uint32_t shadowMapEdge(int32_t quality) {
    switch (quality) {
    case 1: return 1024;
    case 2: return 2048;
    case 3: return 4096;
    default: return 0;
    }
}

// For near 1, far 100, two splits and lambda 0.5, the middle border has t = 0.5: logarithmic 10,
// uniform 50.5, blended 30.25, which gives 1, 30.25, 100. nearDistance must be above 0, since the
// ratio divides by it. With no splits the loop never runs, so the division by splitCount is not
// reached.
std::vector<float> computeSplitDistances(int32_t splitCount, float lambda, float nearDistance, float farDistance) {
    if (splitCount < 0) splitCount = 0;
    const float l = std::clamp(lambda, 0.0f, 1.0f);
    std::vector<float> d(size_t(splitCount) + 1);
    for (int32_t i = 0; i < splitCount; ++i) {
        const float t = float(i) / float(splitCount);
        const float logarithmic = nearDistance * float(std::pow(double(farDistance) / nearDistance, double(t)));
        const float uniform = nearDistance + t * (farDistance - nearDistance);
        d[size_t(i)] = l * logarithmic + (1.0f - l) * uniform;
    }
    d.front() = nearDistance;
    // The loop stops one short of the last element, so this line is what fills it.
    d.back() = farDistance;
    return d;
}

int32_t createShadowTargets(platform::gfx::Device& device, int32_t quality, ShadowTargets& out) {
    using namespace platform::gfx;
    // Quality 3 tries edges 4096, 2048 and 1024 in turn; quality 0 skips the loop.
    for (int32_t q = std::clamp(quality, 0, 3); q > 0; --q) {
        // Drops what a failed attempt left behind, such as a texture whose surface could not be
        // had, before the next size is tried.
        out = ShadowTargets{};
        const uint32_t edge = shadowMapEdge(q);
        if (failed(device.createTexture(edge, edge, 0, USAGE_RENDERTARGET | USAGE_AUTOGENMIPMAP, FMT_R32F, POOL_DEFAULT,
                                        out.texture)))
            continue;
        // Drawing goes into this surface while effects sample the texture it belongs to, so the
        // two must be replaced together.
        out.surface = out.texture->getSurfaceLevel(0);
        if (!out.surface ||
            failed(RenderToSurface::create(device, edge, edge, FMT_R32F, true, FMT_D24X8, out.renderToSurface)))
            continue;
        out.edge = edge;
        return q;
    }
    out = ShadowTargets{};
    return 0;
}

}  // namespace Orvo
