/*
 * Fills the hooks of the card manager and the table renderer with lambdas and functions that reach
 * the statistics, achievement and particle singletons. The lambdas capture nothing and look up
 * their singleton at each call. Only the drag emitter is state kept here, in one slot shared by
 * starting, ending, disconnecting and the test reset.
 */
#include "game/table/table_services.h"

#include <string>

#include "engine/core/ref.h"
#include "game/table/kartenmanager.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/render/render_list.h"
#include "game/table/table_renderer.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/stats/statistik_hooks.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

// The emitter that follows the dragged card; one reference held while it
// runs. Never destroyed, so nothing is released after the libraries at exit.
Orvo::Ref<SolPartikelEmitter>& servicesDragEmitter() {
    static auto* emitter = new Orvo::Ref<SolPartikelEmitter>();
    return *emitter;
}

// Does no harm when no emitter runs. The emitter is told to end before the reference goes, because
// afterwards it can no longer be reached from here.
void servicesEndDragEmitter() {
    Orvo::Ref<SolPartikelEmitter>& emitter = servicesDragEmitter();
    if (emitter) emitter->setEnded(1);
    emitter = Orvo::Ref<SolPartikelEmitter>();
}

}  // namespace

// Before the particle library lets its objects go.
ORVO_REGISTER_TEST_RESET(EngineObject, [] { servicesDragEmitter() = Orvo::Ref<SolPartikelEmitter>(); })

void connectTableServices(Kartenmanager& manager) {
    fillStatistikHooks(manager.styleReactions.hooks);
    connectParticleHooks(manager.styleReactions.hooks);
    manager.inputHooks.countAchievement = [](const std::wstring& name, double amount) {
        AchivementManager::getInstance().count(name, amount);
    };
    manager.inputHooks.startDragEmitter = [](const std::wstring& name, KartenObjekt& card) {
        // There is room for one drag emitter, so an earlier one is ended first. If the spawn then
        // gives null, the slot simply stays empty.
        servicesEndDragEmitter();
        if (SolPartikelEmitter* emitter = spawnEmitterOn(name, &card)) {
            emitter->setEnded(-1);
            servicesDragEmitter() = Orvo::Ref<SolPartikelEmitter>(emitter);
        }
    };
    manager.inputHooks.endDragEmitter = [] { servicesEndDragEmitter(); };
}

// Independent of connectTableServices(), and disconnectTableServices() does not undo it.
void connectTableRenderer(SolitaireRenderer& renderer) {
    TableParticleHooks hooks;
    hooks.addToRenderList = [](RenderParams& params, RenderList& list) {
        SolPartikelManager::getInstance().addToRenderList(list, params.layer);
    };
    hooks.drawLayer = [](RenderParams& params) { SolPartikelManager::getInstance().draw(params); };
    renderer.setParticleHooks(hooks);
}

// Also clears playCue, which the constructor of the reactions had set, so the table falls silent
// as well.
void disconnectTableServices(Kartenmanager& manager) {
    servicesEndDragEmitter();
    manager.styleReactions.hooks = TableReactionHooks{};
    manager.inputHooks = {};
}

}  // namespace Solitaire
