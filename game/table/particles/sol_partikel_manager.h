#pragma once
// The particle library: the templates of the particle files, the live
// particles and emitters, their update and drawing by layer, and the ways
// the card table starts an effect by emitter name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/spline.h"
#include "game/table/particles/sol_partikel.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "platform/math/vector.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

class RenderList;
class RenderParams;
struct TableReactionHooks;

class SolPartikelManager {
public:
    // An emitter whose events spawn itself would grow without end: past
    // these counts new live objects are dropped (logged once).
    static constexpr size_t MAX_LIVE_PARTICLES = 20000;
    static constexpr size_t MAX_LIVE_EMITTERS = 2000;

    static SolPartikelManager& getInstance();
    static void resetForTests();

    SolPartikelManager() = default;
    ~SolPartikelManager();
    SolPartikelManager(const SolPartikelManager&) = delete;
    SolPartikelManager& operator=(const SolPartikelManager&) = delete;

    // "data\Level\Partikel.par", then "data\Partikel.par"; a missing file
    // adds nothing.
    void loadFiles();
    // ANIMATIONEN files into the texture manager's animations, then the
    // PARTIKEL_VORLAGE and EMITTER_VORLAGE templates, appended in order.
    void load(Orvo::XMLNode& root);

    // The first particle template of that name, else the first emitter
    // template, else null.
    SolPartikel* findTemplate(const std::wstring& name) const;
    SolPartikel* findParticleTemplate(const std::wstring& name) const;
    SolPartikelEmitter* findEmitterTemplate(const std::wstring& name) const;

    // Whether a live object of that kind can still be added.
    bool hasRoomFor(SolPartikel& object);
    // Appends an emitter to the live emitters, anything else to the live
    // particles (one reference each); false when the list is full.
    bool addLive(SolPartikel* object);

    // Updates the live emitters, then the live particles, of the layer (-1:
    // all) and removes those that have ended, keeping the others' order.
    void update(float dt, int16_t layer);
    // Draws the live emitters and then particles of the layer the
    // parameters carry (-1: all); nothing while the spawn factor of the
    // appearance settings is 0.
    void draw(RenderParams& params);
    void addToRenderList(RenderList& list, int16_t layer);
    // Whether the frame drawn last drew the layer (through draw or a render
    // list): what lives in a layer nobody draws is not seen. The frame
    // forgets them as it starts.
    bool isLayerDrawn(int16_t layer) const;
    void forgetDrawnLayers();
    // Releases every live object and template.
    void clear();

    const std::vector<Orvo::Ref<SolPartikel>>& getParticleTemplates() const { return particleTemplates_; }
    const std::vector<Orvo::Ref<SolPartikel>>& getLiveParticles() const { return liveParticles_; }
    const std::vector<Orvo::Ref<SolPartikelEmitter>>& getEmitterTemplates() const { return emitterTemplates_; }
    const std::vector<Orvo::Ref<SolPartikelEmitter>>& getLiveEmitters() const { return liveEmitters_; }

private:
    void logFullOnce(const wchar_t* what, size_t limit);

    std::vector<Orvo::Ref<SolPartikel>> particleTemplates_;
    std::vector<Orvo::Ref<SolPartikel>> liveParticles_;
    std::vector<Orvo::Ref<SolPartikelEmitter>> emitterTemplates_;
    std::vector<Orvo::Ref<SolPartikelEmitter>> liveEmitters_;
    bool fullLogged_ = false;
    std::vector<int16_t> drawnLayers_;  // -1: all of them
};

// The layer of the story sequences' effects: the story picture draws it over
// its pictures; the card table and the map's particle layer never do.
inline constexpr int16_t PARTIKEL_LAYER_STORY = 3;

// Starts a clone of the first emitter template of that name at the point,
// its spawn factor the appearance settings' PARTIKEL_SPAWN_MULT clamped to
// [0, 1]; null when there is no such template or no room. The library
// holds the emitter; callers take a reference of their own to keep it.
SolPartikelEmitter* spawnEmitterAt(const std::wstring& name, const platform::math::Vector2& at);
// The same started at (0, 0) with the object (may be null) attached.
SolPartikelEmitter* spawnEmitterOn(const std::wstring& name, RenderObjekt* object);
// The same without an object, travelling a wavy path from start to end over
// its life (path mode 0).
SolPartikelEmitter* spawnEmitterOnPath(const std::wstring& name, const platform::math::Vector2& start,
                                       const platform::math::Vector2& end, float amplitude, uint32_t halfWaves);

// A Catmull-Rom path from a to b that swings to both sides halfWaves times
// with an amplitude of amplitude x |b - a| shrinking to nothing at b, 8
// points per half wave; with no half waves the single point b.
Orvo::Ref<Orvo::Spline> makeWavePath(const platform::math::Vector2& a, const platform::math::Vector2& b,
                                     float amplitude, uint32_t halfWaves);
// More half waves than this are cut to it (8 control points each).
inline constexpr uint32_t MAX_WAVE_HALF_WAVES = 1024;

// Points the card table's particle hooks at the library.
void connectParticleHooks(TableReactionHooks& hooks);

}  // namespace Solitaire
