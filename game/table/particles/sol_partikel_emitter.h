#pragma once
// A particle that emits particles: at a rate, up to a count, choosing among
// weighted events that are active over part of its life, optionally spread
// over the picture of a card, a pile or a window.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/gui/gui_window.h"
#include "game/table/particles/sol_partikel.h"

namespace Solitaire {

// No limit, for counts read as -1.
inline constexpr uint32_t PARTIKEL_NO_LIMIT = 4294967295u;

// One thing an emitter can emit: a particle or emitter template by name,
// with the share of the emitter's life it is active in and its weight.
struct EmitterEvent {
    std::wstring particleName;
    float start = 0.0f;  // START, a share of the emitter's life
    float end = 1.0f;    // ENDE
    uint32_t maximum = PARTIKEL_NO_LIMIT;
    uint32_t count = 0;
    std::wstring sound;
    bool circle = false;
    bool removeOthers = false;
    // A wavy path from a point of the start box to one of the end box
    // (x1, y1, x2, y2) given to every particle of the event.
    bool hasPath = false;
    std::array<float, 4> pathStart{};
    std::array<float, 4> pathEnd{};
    float amplitude = 1.0f;
    uint32_t halfWaves = 1;
    uint32_t pathMode = 0;
    float cumulativeProbability = 1.0f;
    float weight = 1.0f;

    // A VORLAGE child of an emitter template.
    void readConfig(Orvo::XMLNode& node);
};

class SolPartikelEmitter : public SolPartikel {
public:
    explicit SolPartikelEmitter(Orvo::XMLNode& node);
    ~SolPartikelEmitter() override;

    // VORLAGE (an earlier emitter template), the particle keys, PPS,
    // MAXPARTIKEL, then the events of PARTIKEL and of the VORLAGE children.
    void readConfig(Orvo::XMLNode& node) override;
    SolPartikel* clone() const override;
    SolPartikelEmitter* asEmitter() override { return this; }

    void start(const Vec2& offset, const Vec2* direction = nullptr) override;
    void update(float dt) override;

    // The emitted particles appear over the object's picture (null: none).
    void attach(RenderObjekt* object);
    // The emitted particles appear over the window (null: none).
    void setWindow(Orvo::GUIWindow* window);
    RenderObjekt* getAttachedObject() const { return attachedObject.get(); }
    Orvo::GUIWindow* getWindow() const { return attachedWindow.get(); }

    // The events active at the emitter's age, with their cumulative shares.
    void refreshEvents();
    // Picks an event and counts it; a visible emission also starts a clone
    // of its template and hands it to the particle library.
    void emitOne(bool visible);

    std::vector<EmitterEvent> events;
    std::vector<EmitterEvent*> activeEvents;
    uint32_t maximumFirst = PARTIKEL_NO_LIMIT;  // MAXPARTIKEL
    uint32_t maximumSecond = PARTIKEL_NO_LIMIT;
    uint32_t maximumCount = PARTIKEL_NO_LIMIT;
    uint32_t emittedCount = 0;
    PartikelRange rateRange{1.0f, 1.0f};  // PPS: emissions per second
    float rate = 1.0f;
    bool active = true;
    float emissionAccumulator = 0.0f;
    float visibleAccumulator = 0.0f;
    Orvo::Ref<RenderObjekt> attachedObject;
    Orvo::Ref<Orvo::GUIWindow> attachedWindow;
    float spawnFactor = 1.0f;
    // What the emitter emits is moved into its layer, and emitters among it
    // pass the layer on in turn: a whole effect stays in one layer, whatever
    // layers its templates name.
    bool passLayerOn = false;

    // A rate so high that one update would emit more than this many times
    // (or whose period no longer changes the accumulator) emits this many
    // and drops the rest of the step.
    static constexpr uint32_t MAX_EMISSIONS_PER_UPDATE = 20000;

private:
    SolPartikelEmitter(const SolPartikelEmitter& other);
    void copyEmitterFrom(const SolPartikelEmitter& other);
    // Where and in which direction a visible emission starts.
    void place(SolPartikel& particle, const EmitterEvent& event);
};

}  // namespace Solitaire
