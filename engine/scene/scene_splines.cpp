/*
 * Looks up and registers a scene's splines in the engine's spline manager, which is asked for
 * afresh at each use, so both functions also cope with an engine that does not exist.
 */
#include "engine/scene/scene_splines.h"

#include "engine/core/logger.h"
#include "engine/core/ref.h"
#include "engine/core/spline.h"
#include "engine/core/spline_manager.h"
#include "engine/runtime/orvo_engine.h"

namespace Orvo {

namespace {

SplineManager* sceneSplineManager() {
    return OrvoEngine::hasInstance() ? OrvoEngine::getInstance()->getSplineManager() : nullptr;
}

}  // namespace

Spline* findSceneSpline(const std::wstring& name) {
    SplineManager* manager = sceneSplineManager();
    return manager && !name.empty() ? manager->getSpline(name) : nullptr;
}

int32_t registerSceneSplines(XMLNode& scene) {
    int32_t registered = 0;
    // The index counts the skipped nodes too, so a bad node does not end the loop; the first
    // missing child does.
    for (int32_t i = 0; XMLNode* node = scene.getChild(L"SPLINE", i); ++i) {
        const XMLAttribute* name = node->findAttribute(L"NAME");
        if (!name || name->copyValue().empty()) {
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"Scene: a SPLINE without NAME is not registered\n");
            continue;
        }
        SplineManager* manager = sceneSplineManager();
        if (!manager) return registered;
        // Also catches two nodes of one name within the same scene, as the first is in the manager
        // by then.
        if (manager->getSpline(name->copyValue())) {
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                       L"Scene: spline \"" + name->copyValue() + L"\" is registered already; the first stays\n");
            continue;
        }
        // The manager takes a reference of its own.
        const Ref<Spline> spline = makeRef<Spline>(*node);
        manager->addSpline(spline.get());
        ++registered;
    }
    return registered;
}

}  // namespace Orvo
