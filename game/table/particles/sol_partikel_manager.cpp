/*
 * Keeps the templates and the live objects of all effects and builds the wavy paths. Templates are
 * read from the particle files and found by name; the spawn functions and the emitters clone them
 * and hand the clones to addLive(), whose lists then keep them alive. update() advances a layer
 * and removes what has ended, draw() and addToRenderList() show it. The live lists are limited, so
 * callers ask hasRoomFor() before they clone. A pointer returned by a spawn function belongs to
 * the library and must not be used after the emitter has been removed.
 */
#include "game/table/particles/sol_partikel_manager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/cards/karten_objekt.h"
#include "game/table/render/render_list.h"
#include "game/table/style/style_manager.h"
#include "game/table/style/table_reaction_hooks.h"
#include "platform/os/numbers.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

using platform::math::Vector2;

namespace {

constexpr float WAVE_PI = 3.14159265358979f;
constexpr uint32_t WAVE_POINTS_PER_HALF_WAVE = 8;

// resetForTests() empties the slot and the next getInstance() builds a fresh library, so a
// reference must not be kept across a reset.
std::unique_ptr<SolPartikelManager>& partikelManagerSlot() {
    static std::unique_ptr<SolPartikelManager> slot;
    return slot;
}

bool partikelInLayer(const SolPartikel& object, int16_t layer) { return layer == -1 || object.layer == layer; }

void noteDrawnLayer(std::vector<int16_t>& drawn, int16_t layer) {
    if (std::find(drawn.begin(), drawn.end(), layer) == drawn.end()) drawn.push_back(layer);
}

// Updates the objects of the layer in list order and removes the ended
// ones. Objects appended while the walk runs (emitters emitting emitters)
// are reached in the same walk.
template <class T>
void updatePartikelList(std::vector<Orvo::Ref<T>>& list, float dt, int16_t layer) {
    // kept is the next slot to fill: with A, B, C and B ended, C moves to slot 1 and the list
    // shrinks to 2. Objects of other layers stay, even ended ones, until their layer is updated.
    // The size is read again at each step, which is how appended objects are reached.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // Held by value: the update may append to the list and move it.
        Orvo::Ref<T> object = list[i];
        if (partikelInLayer(*object, layer)) {
            object->update(dt);
            if (object->isEnded()) continue;
        }
        if (kept != i) list[kept] = std::move(object);
        ++kept;
    }
    list.resize(kept);
}

float partikelSpawnFactor() { return std::clamp(StyleManager::getInstance().getPartikelSpawnMult(), 0.0f, 1.0f); }

Orvo::Spline::ControlPoint wavePoint(const Vector2& at, int32_t interpolator) {
    Orvo::Spline::ControlPoint point;
    point.position = platform::math::Vector3(at.x, at.y, 0.0f);
    point.setInterpolator(0, interpolator, Orvo::Spline::MASK_ALL);
    return point;
}

}  // namespace

ORVO_REGISTER_TEST_RESET(Managers, [] { SolPartikelManager::resetForTests(); })

SolPartikelManager& SolPartikelManager::getInstance() {
    auto& instance = partikelManagerSlot();
    if (!instance) instance = std::make_unique<SolPartikelManager>();
    return *instance;
}

void SolPartikelManager::resetForTests() { partikelManagerSlot().reset(); }

SolPartikelManager::~SolPartikelManager() { clear(); }

void SolPartikelManager::loadFiles() {
    // Lookups return the first match, so templates of the level file win over those of the same
    // name in the second file. A missing file is only noted.
    for (const wchar_t* file : {L"data\\Level\\Partikel.par", L"data\\Partikel.par"}) {
        Orvo::XMLNode root;
        if (!Orvo::loadConfig(root, file, Orvo::CONFIG_SOURCE_FILE)) {
            Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                             std::wstring(L"Particles: no file ") + file + L"\n");
            continue;
        }
        load(root);
    }
}

// Works in three passes, whatever the order of the kinds in the file. Within a pass the order
// counts: a template enters its list after it has been read, so VORLAGE can only name an earlier
// one. The names in an emitter's events are looked up at each emission and may refer to later
// templates.
void SolPartikelManager::load(Orvo::XMLNode& root) {
    for (const auto& child : root.children) {
        if (child->name != L"ANIMATIONEN") continue;
        const Orvo::XMLAttribute* file = child->findAttribute(L"FILE");
        if (!file) continue;
        Orvo::XMLNode animations;
        if (!Orvo::loadConfig(animations, file->getValue(), Orvo::CONFIG_SOURCE_FILE)) {
            Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                             L"Particles: animation file " + file->getValue() + L" not found\n");
            continue;
        }
        Orvo::TextureManager::getInstance()->loadAnimations(animations);
    }
    for (const auto& child : root.children) {
        if (child->name == L"PARTIKEL_VORLAGE")
            particleTemplates_.push_back(Orvo::Ref<SolPartikel>::adopt(new SolPartikel(*child)));
    }
    for (const auto& child : root.children) {
        if (child->name == L"EMITTER_VORLAGE")
            emitterTemplates_.push_back(Orvo::Ref<SolPartikelEmitter>::adopt(new SolPartikelEmitter(*child)));
    }
}

SolPartikel* SolPartikelManager::findParticleTemplate(const std::wstring& name) const {
    for (const auto& object : particleTemplates_) {
        if (object->getName() == name) return object.get();
    }
    return nullptr;
}

SolPartikelEmitter* SolPartikelManager::findEmitterTemplate(const std::wstring& name) const {
    for (const auto& object : emitterTemplates_) {
        if (object->getName() == name) return object.get();
    }
    return nullptr;
}

SolPartikel* SolPartikelManager::findTemplate(const std::wstring& name) const {
    if (SolPartikel* found = findParticleTemplate(name)) return found;
    return findEmitterTemplate(name);
}

void SolPartikelManager::logFullOnce(const wchar_t* what, size_t limit) {
    // One flag serves both kinds: after a warning about emitters, a full particle list stays
    // silent until clear().
    if (fullLogged_) return;
    fullLogged_ = true;
    Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                     std::wstring(L"Particles: ") + platform::os::formatUInt(limit) + L" live " + what +
                         L" reached; further ones are not started\n");
}

bool SolPartikelManager::hasRoomFor(SolPartikel& object) {
    if (object.asEmitter()) {
        if (liveEmitters_.size() < MAX_LIVE_EMITTERS) return true;
        logFullOnce(L"emitters", MAX_LIVE_EMITTERS);
        return false;
    }
    if (liveParticles_.size() < MAX_LIVE_PARTICLES) return true;
    logFullOnce(L"particles", MAX_LIVE_PARTICLES);
    return false;
}

// On false nothing is stored and the object stays with the caller alone.
bool SolPartikelManager::addLive(SolPartikel* object) {
    if (!object || !hasRoomFor(*object)) return false;
    if (SolPartikelEmitter* emitter = object->asEmitter())
        liveEmitters_.push_back(Orvo::Ref<SolPartikelEmitter>(emitter));
    else
        liveParticles_.push_back(Orvo::Ref<SolPartikel>(object));
    return true;
}

void SolPartikelManager::update(float dt, int16_t layer) {
    // Emitters go first, so particles they emit into this layer are already in the second list and
    // get the same step at once.
    updatePartikelList(liveEmitters_, dt, layer);
    updatePartikelList(liveParticles_, dt, layer);
}

void SolPartikelManager::draw(RenderParams& params) {
    // The negated comparison also treats NaN as off. When off, the layer is not noted as drawn.
    if (!(StyleManager::getInstance().getPartikelSpawnMult() > 0.0f)) return;
    noteDrawnLayer(drawnLayers_, params.layer);
    for (const auto& emitter : liveEmitters_) {
        if (partikelInLayer(*emitter, params.layer)) emitter->draw(params);
    }
    for (const auto& particle : liveParticles_) {
        if (partikelInLayer(*particle, params.layer)) particle->draw(params);
    }
}

void SolPartikelManager::addToRenderList(RenderList& list, int16_t layer) {
    if (!(StyleManager::getInstance().getPartikelSpawnMult() > 0.0f)) return;
    noteDrawnLayer(drawnLayers_, layer);
    RenderParams params(nullptr, nullptr);
    params.layer = layer;
    for (const auto& emitter : liveEmitters_) {
        if (partikelInLayer(*emitter, layer)) emitter->addToRenderList(params, list);
    }
    for (const auto& particle : liveParticles_) {
        if (partikelInLayer(*particle, layer)) particle->addToRenderList(params, list);
    }
}

bool SolPartikelManager::isLayerDrawn(int16_t layer) const {
    // An entry of -1 comes from a pass over all layers, so it counts for each of them.
    return std::find(drawnLayers_.begin(), drawnLayers_.end(), layer) != drawnLayers_.end() ||
           std::find(drawnLayers_.begin(), drawnLayers_.end(), int16_t(-1)) != drawnLayers_.end();
}

void SolPartikelManager::forgetDrawnLayers() { drawnLayers_.clear(); }

void SolPartikelManager::clear() {
    liveParticles_.clear();
    particleTemplates_.clear();
    liveEmitters_.clear();
    emitterTemplates_.clear();
    fullLogged_ = false;
}

SolPartikelEmitter* spawnEmitterAt(const std::wstring& name, const Vector2& at) {
    SolPartikelManager& library = SolPartikelManager::getInstance();
    SolPartikelEmitter* found = library.findEmitterTemplate(name);
    if (!found || !library.hasRoomFor(*found)) return nullptr;
    auto emitter = Orvo::Ref<SolPartikel>::adopt(found->clone());
    SolPartikelEmitter* live = emitter->asEmitter();
    // At 0 the emitter still runs and uses up its emissions, but none is visible.
    live->spawnFactor = partikelSpawnFactor();
    live->start(at, nullptr);
    // The room was checked above, so the list takes its reference here. That reference keeps live
    // valid after the local one is dropped on return.
    library.addLive(live);
    return live;
}

SolPartikelEmitter* spawnEmitterOn(const std::wstring& name, RenderObjekt* object) {
    SolPartikelEmitter* emitter = spawnEmitterAt(name, Vector2());
    // Attaching after the start is early enough, because the object is looked at only when a
    // particle is emitted.
    if (emitter) emitter->attach(object);
    return emitter;
}

SolPartikelEmitter* spawnEmitterOnPath(const std::wstring& name, const Vector2& start, const Vector2& end,
                                       float amplitude, uint32_t halfWaves) {
    SolPartikelEmitter* emitter = spawnEmitterOn(name, nullptr);
    if (emitter) emitter->setSpline(makeWavePath(start, end, amplitude, halfWaves), 0);
    return emitter;
}

Orvo::Ref<Orvo::Spline> makeWavePath(const Vector2& a, const Vector2& b, float amplitude, uint32_t halfWaves) {
    if (halfWaves > MAX_WAVE_HALF_WAVES) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"Particles: a path of " + platform::os::formatUInt(halfWaves) + L" half waves is cut to " +
                             platform::os::formatUInt(MAX_WAVE_HALF_WAVES) + L"\n");
        halfWaves = MAX_WAVE_HALF_WAVES;
    }
    auto spline = Orvo::makeRef<Orvo::Spline>();
    const Vector2 along = b - a;
    const float length = platform::math::vec2Length(along);
    // Equal ends give a zero direction instead of a division by zero; the swing is 0 as well, so
    // the points all fall on a.
    const Vector2 d = length > 0.0f ? along / length : Vector2();
    const Vector2 side(d.y, -d.x);
    // With 0 half waves the loop does not run, nothing is divided by count, and the path is the
    // end point alone.
    const uint32_t count = WAVE_POINTS_PER_HALF_WAVE * halfWaves;
    for (uint32_t k = 0; k < count; ++k) {
        // From (0, 0) to (100, 0) with amplitude 0.1 and one half wave there are 8 points before
        // the end. At k = 4, t is 0.5, the swing is 100 x 0.1 x 0.5 x 1 = 5 and the point is (50,
        // -5). The factor 1 - t lets the waves die down towards b, and the sine of 0 makes the
        // path begin exactly at a.
        const float t = float(k) / float(count);
        const float swing = length * amplitude * (1.0f - t) * std::sin(WAVE_PI * float(halfWaves) * t);
        spline->getControlPoints().push_back(
            wavePoint(a + d * (t * length) + side * swing, Orvo::Spline::INTERPOL_CATMULL));
    }
    spline->getControlPoints().push_back(wavePoint(b, Orvo::Spline::INTERPOL_LINEAR));
    spline->updateEndPoints();
    return spline;
}

// The hooks capture nothing and fetch the library on each call, so they still work after a reset.
void connectParticleHooks(TableReactionHooks& hooks) {
    hooks.spawnEmitterOnPath = [](const std::wstring& name, const Vector2& start, const Vector2& end, float amplitude,
                                  int32_t halfWaves) {
        // A negative count becomes 0; cast directly, -1 would turn into 4294967295 and be cut to
        // the largest number of waves.
        spawnEmitterOnPath(name, start, end, amplitude, uint32_t(std::max(halfWaves, 0)));
    };
    hooks.spawnEmitterAttached = [](const std::wstring& name, KartenObjekt& object) { spawnEmitterOn(name, &object); };
}

}  // namespace Solitaire
