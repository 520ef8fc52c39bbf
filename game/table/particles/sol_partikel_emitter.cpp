/*
 * Turns elapsed time into emissions, picks an event for each by weight and starts a clone of that
 * event's template. readConfig() fills the template; a clone draws its values in start() and is
 * then driven by update(), which refreshes the events active at the current age and calls
 * emitOne() for the periods that have passed. Invisible emissions count as well, so the limits are
 * reached at the same pace whatever the spawn share. activeEvents holds pointers into events, so
 * events must not grow while the emitter runs.
 */
#include "game/table/particles/sol_partikel_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/logger.h"
#include "engine/core/math_helpers.h"
#include "engine/core/xml_node.h"
#include "engine/resources/sprites/shapes_2d.h"
#include "engine/resources/textures/texture_2d.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/style/play_sound.h"
#include "game/table/style/style_values.h"
#include "platform/math/matrix.h"
#include "platform/os/crt_random.h"
#include "platform/os/numbers.h"

namespace Solitaire {

using platform::math::Vector2;

namespace {

constexpr float EMITTER_DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
// Texels whose alpha x 255 reaches this count as part of a picture.
constexpr int16_t EMITTER_OPAQUE_ALPHA = 16;
// Random opaque texels tried on a window's picture before the last is taken.
constexpr int EMITTER_WINDOW_PIXEL_TRIES = 1000;
// Depth of particles over a window: in front of the table.
constexpr float EMITTER_WINDOW_DEPTH = 10000.0f;

// START and END of an event's path: the first number sets all four values,
// the second the last three, the third the last two, the fourth the last.
void readEmitterPathBox(const Orvo::XMLNode& node, const wchar_t* key, std::array<float, 4>& box) {
    // The numbers 5 and 7 first fill the box with 5, 5, 5, 5 and then turn it into 5, 7, 7, 7, the
    // corners (5, 7) and (7, 7). Without numbers the box keeps its values.
    const std::vector<float> numbers = readNumbers(node, key);
    for (size_t i = 0; i < numbers.size() && i < box.size(); ++i)
        std::fill(box.begin() + long(i), box.end(), numbers[i]);
}

Vector2 emitterPickInBox(const std::array<float, 4>& box) {
    const float x = Orvo::randomFloat(box[0], box[2]);
    const float y = Orvo::randomFloat(box[1], box[3]);
    return {x, y};
}

// The point at the share (u, v) of a sprite's quad, (0, 0) being the
// corner where the picture's top-left texel lies.
Vector2 emitterPointOnQuad(const Orvo::My2DQuad& quad, float u, float v) {
    const std::array<Vector2, 4> c = quad.getCorners();
    return c[0] + (c[1] - c[0]) * u + (c[3] - c[0]) * v;
}

Vector2 emitterRotatedUnit(float degrees) {
    return platform::math::vec2TransformCoord(Vector2(1.0f, 0.0f),
                                              platform::math::matrixRotationZ(degrees * EMITTER_DEGREES_TO_RADIANS));
}

// The share of a texel's centre inside a rectangle of the texture.
float emitterTexelShare(uint32_t texel, int32_t from, int32_t to) {
    // The half texel aims at the centre: texel 0 of a span of 4 gives 0.125, texel 3 gives 0.875.
    // An empty span gives the middle.
    const float span = float(to - from);
    return span > 0.0f ? (float(texel) + 0.5f - float(from)) / span : 0.5f;
}

}  // namespace

void EmitterEvent::readConfig(Orvo::XMLNode& node) {
    if (const Orvo::XMLAttribute* name = node.findAttribute(L"NAME")) particleName = name->getValue();
    Orvo::readAttribute(node, L"START", start);
    Orvo::readAttribute(node, L"ENDE", end);
    float most = 0.0f;
    // -1 (no limit) wraps to the largest count.
    if (Orvo::readAttribute(node, L"MAX_ANZ", most)) maximum = static_cast<uint32_t>(Orvo::truncateToInt(most));
    if (const Orvo::XMLAttribute* cue = node.findAttribute(L"SOUND")) sound = cue->getValue();
    Orvo::readAttributeFlag(node, L"CIRCLE", circle);
    Orvo::readAttributeFlag(node, L"REMOVE_OTHERS", removeOthers);
    Orvo::readAttribute(node, L"PROP", weight);
    if (const Orvo::XMLNode* spline = node.getChild(L"SPLINE")) {
        hasPath = true;
        readEmitterPathBox(*spline, L"START", pathStart);
        readEmitterPathBox(*spline, L"END", pathEnd);
        Orvo::readAttribute(*spline, L"AMP", amplitude);
        Orvo::readAttribute(*spline, L"FREQ", halfWaves);
        // Cut once at reading; makeWavePath() has the same limit but would log its warning for
        // each particle of the event.
        if (halfWaves > MAX_WAVE_HALF_WAVES) {
            Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                             L"Particles: event " + particleName + L" (" + node.describeSource() + L"): FREQ " +
                                 platform::os::formatUInt(halfWaves) + L" is cut to " +
                                 platform::os::formatUInt(MAX_WAVE_HALF_WAVES) + L" half waves\n");
            halfWaves = MAX_WAVE_HALF_WAVES;
        }
        Orvo::readAttribute(*spline, L"MODE", pathMode);
    }
}

SolPartikelEmitter::SolPartikelEmitter(Orvo::XMLNode& node) : SolPartikel(node, NoRead{}) { readConfig(node); }

SolPartikelEmitter::SolPartikelEmitter(const SolPartikelEmitter& other) : SolPartikel(other) { copyEmitterFrom(other); }

SolPartikelEmitter::~SolPartikelEmitter() = default;

// Has to name each member the emitter adds, because the copy constructor and VORLAGE both rely on
// it: a new field left out here would be lost in every clone.
void SolPartikelEmitter::copyEmitterFrom(const SolPartikelEmitter& other) {
    spawnFactor = other.spawnFactor;
    passLayerOn = other.passLayerOn;
    attachedObject = other.attachedObject;
    attachedWindow = other.attachedWindow;
    events = other.events;
    // The other's pointers lead into its own events, so they are not copied; the next
    // refreshEvents() builds the list anew.
    activeEvents.clear();
    maximumFirst = other.maximumFirst;
    maximumSecond = other.maximumSecond;
    maximumCount = other.maximumCount;
    emittedCount = other.emittedCount;
    rateRange = other.rateRange;
    rate = other.rate;
    active = other.active;
    emissionAccumulator = other.emissionAccumulator;
    visibleAccumulator = other.visibleAccumulator;
}

SolPartikel* SolPartikelEmitter::clone() const { return new SolPartikelEmitter(*this); }

void SolPartikelEmitter::readConfig(Orvo::XMLNode& node) {
    // As an attribute, VORLAGE names a base template that must already be in the library. It is
    // copied first, so the keys below override its settings, while the events below are appended
    // to the inherited ones.
    if (const Orvo::XMLAttribute* base = node.findAttribute(L"VORLAGE")) {
        if (const SolPartikelEmitter* found = SolPartikelManager::getInstance().findEmitterTemplate(base->getValue())) {
            copyFrom(*found);
            copyEmitterFrom(*found);
        }
    }
    readParticleKeys(node);
    rateRange.read(readNumbers(node, L"PPS"));
    const std::vector<uint32_t> most = readUnsignedNumbers(node, L"MAXPARTIKEL");
    if (!most.empty()) maximumFirst = maximumSecond = most[0];
    if (most.size() > 1) maximumSecond = most[1];
    if (const Orvo::XMLNode* names = node.getChild(L"PARTIKEL")) {
        for (const auto& value : names->values) {
            // A bare name becomes an event with the default values: whole life, weight 1, no
            // limit. These events stand before those of the children below, and that order matters
            // for REMOVE_OTHERS.
            EmitterEvent event;
            event.particleName = value->getValue();
            events.push_back(event);
        }
    }
    for (const auto& child : node.children) {
        if (child->name != L"VORLAGE") continue;
        EmitterEvent event;
        event.readConfig(*child);
        events.push_back(event);
    }
}

void SolPartikelEmitter::start(const Vec2& offset, const Vec2* direction) {
    SolPartikel::start(offset, direction);
    emittedCount = 0;
    emissionAccumulator = 0.0f;
    visibleAccumulator = 0.0f;
    // Drawn as a double because a float would round 4294967295 up to 4294967296, and update()
    // recognises PARTIKEL_NO_LIMIT only by its exact value. Truncation turns a draw of 4.9 between
    // 3 and 5 into 4.
    maximumCount = Orvo::truncateToUInt(Orvo::randomDouble(double(maximumFirst), double(maximumSecond)));
    rate = rateRange.pick();
}

// place() asks for this object first and looks at the window only when there is none.
void SolPartikelEmitter::attach(RenderObjekt* object) { attachedObject = Orvo::Ref<RenderObjekt>(object); }

void SolPartikelEmitter::setWindow(Orvo::GUIWindow* window) { attachedWindow = Orvo::Ref<Orvo::GUIWindow>(window); }

void SolPartikelEmitter::refreshEvents() {
    activeEvents.clear();
    const float t = lifeFraction();
    for (EmitterEvent& event : events) {
        // A REMOVE_OTHERS event that has been emitted once shuts out the rest: those before it are
        // cleared, it stays if it is still eligible, and the break skips those after it. Once it
        // is used up, the list stays empty.
        const bool last = event.count > 0 && event.removeOthers;
        if (last) activeEvents.clear();
        if (event.start <= t && t <= event.end && event.count < event.maximum) activeEvents.push_back(&event);
        if (last) break;
    }
    float total = 0.0f;
    for (const EmitterEvent* event : activeEvents) total += event->weight;
    // Weights that add up to nothing (all 0) share the choice equally
    // instead of dividing by zero.
    const bool weighted = total > 0.0f && std::isfinite(total);
    // Running sums turn the weights into thresholds for the single draw in emitOne(): weights 1
    // and 3 become 0.25 and 1, so a draw of 0.1 takes the first event and 0.6 the second.
    float sum = 0.0f;
    for (size_t k = 0; k < activeEvents.size(); ++k) {
        sum += activeEvents[k]->weight;
        activeEvents[k]->cumulativeProbability = weighted ? sum / total : float(k + 1) / float(activeEvents.size());
    }
}

void SolPartikelEmitter::update(float dt) {
    if (!active) return;
    SolPartikel::update(dt);
    if (isEnded()) return;
    refreshEvents();
    // Both hold time not yet spent. With rate 10, spawnFactor 0.5 and a step of 0.25 the periods
    // are 0.1 and 0.2: two emissions take place. The first also spends 0.2 of the visible time and
    // is visible, the second finds only 0.05 left and is not.
    emissionAccumulator += dt;
    visibleAccumulator += dt;
    const bool limited = maximumCount != PARTIKEL_NO_LIMIT;
    // A rate of 0 or less never emits (its period is not a positive number).
    const float period = 1.0f / rate;
    const float visiblePeriod = 1.0f / (spawnFactor * rate);
    if (period > 0.0f && std::isfinite(period)) {
        uint32_t emitted = 0;
        while (emissionAccumulator > period) {
            if (limited && emittedCount >= maximumCount) break;
            if (emitted == MAX_EMISSIONS_PER_UPDATE) {
                // Both are dropped together; leftover visible time would make later emissions
                // visible beyond their share.
                emissionAccumulator = 0.0f;
                visibleAccumulator = 0.0f;
                break;
            }
            emissionAccumulator -= period;
            bool visible = false;
            if (spawnFactor > 0.0f && visibleAccumulator > visiblePeriod) {
                visibleAccumulator -= visiblePeriod;
                visible = true;
            }
            emitOne(visible);
            // Counts the attempt, whether or not emitOne() found an active event, a known template
            // or room, so a limited emitter comes to its end even when nothing appears.
            ++emittedCount;
            ++emitted;
        }
    }
    // Stands outside the rate check, so a drawn maximum of 0 ends the emitter on its first update
    // even without a positive rate.
    if (limited && emittedCount >= maximumCount) ended = true;
}

void SolPartikelEmitter::emitOne(bool visible) {
    if (activeEvents.empty()) {
        refreshEvents();
        return;
    }
    const float r = Orvo::randomFloat(0.0f, 1.0f);
    EmitterEvent* chosen = nullptr;
    for (EmitterEvent* event : activeEvents) {
        if (event->cumulativeProbability >= r) {
            chosen = event;
            break;
        }
    }
    // Keeps chosen non-null should the draw lie above each threshold. The early return above rules
    // out a modulo by 0.
    if (!chosen) chosen = activeEvents[size_t(platform::os::crtRand()) % activeEvents.size()];

    SolPartikelManager& library = SolPartikelManager::getInstance();
    SolPartikel* found = library.findTemplate(chosen->particleName);
    if (!found) return;
    // Counted before the visibility check, so invisible emissions use up the event's maximum too.
    // A limited event may now be exhausted, and the list must show that before the next emission
    // of the same update. chosen stays valid through the refresh because it points into events.
    ++chosen->count;
    if (chosen->maximum != PARTIKEL_NO_LIMIT) refreshEvents();
    if (!visible || !library.hasRoomFor(*found)) return;

    // adopt takes over the one reference the clone starts with; addLive() adds the library's own,
    // and this one is dropped on return.
    auto particle = Orvo::Ref<SolPartikel>::adopt(found->clone());
    playSound(chosen->sound);
    place(*particle, *chosen);
    if (chosen->hasPath) {
        const Vector2 from = emitterPickInBox(chosen->pathStart);
        const Vector2 to = emitterPickInBox(chosen->pathEnd);
        particle->setSpline(makeWavePath(from, to, chosen->amplitude, chosen->halfWaves), chosen->pathMode);
    }
    if (passLayerOn) particle->layer = layer;
    if (SolPartikelEmitter* emitter = particle->asEmitter()) {
        // The share applies at each level: at 0.5 about half of the nested emitters appear and
        // each shows about half of its particles, a quarter in all.
        emitter->spawnFactor = std::clamp(spawnFactor, 0.0f, 1.0f);
        if (passLayerOn) emitter->passLayerOn = true;
    }
    library.addLive(particle.get());
}

void SolPartikelEmitter::place(SolPartikel& particle, const EmitterEvent& event) {
    Vector2 circleDirection;
    if (event.circle) {
        // emitOne() has already raised count, so with a maximum of 4 the emissions turn by 90,
        // 180, 270 and 360 degrees. Invisible ones leave gaps in the circle.
        const float turn = event.maximum > 0 ? 360.0f * float(event.count) / float(event.maximum) : 0.0f;
        circleDirection = emitterRotatedUnit(turn);
    }
    if (RenderObjekt* object = attachedObject.get()) {
        Orvo::My2DQuad quad;
        const bool shaped = object->getPickShape(quad);
        Orvo::Texture2D* texture = object->getTexture();
        Vector2 at = shaped ? emitterPointOnQuad(quad, 0.5f, 0.5f) : Vector2();
        Vector2 direction;
        if (texture && shaped) {
            if (!texture->hasPixelList()) texture->buildPixelList(EMITTER_OPAQUE_ALPHA);
            const Orvo::TexRect rect = texture->getRect();
            uint32_t x = 0, y = 0;
            texture->pixelIndexToXY(texture->getRandomPixelInRect(rect), x, y);
            const float width = float(rect.right - rect.left), height = float(rect.bottom - rect.top);
            const Vector2 centre = at;
            at = emitterPointOnQuad(quad, emitterTexelShare(x, 0, int32_t(width)),
                                    emitterTexelShare(y, 0, int32_t(height)));
            if (!event.circle) direction = at - centre;
        }
        particle.start(at, &direction);
        particle.depth = object->getDepth() + 1.0f;
        return;
    }
    if (Orvo::GUIWindow* window = attachedWindow.get()) {
        const Orvo::FRect screen = window->getScreenRect();
        const Orvo::GUIDrawOptions& options = window->getDrawOptions();
        Orvo::Texture2D* texture = options.texNormal.get();
        Vector2 at(screen.x_min, screen.y_min);
        Vector2 direction;
        if (texture) {
            const Orvo::TexRect source = options.frontRect.inUse ? options.frontRect.rect : texture->getRect();
            if (!texture->hasPixelList()) texture->buildPixelList(EMITTER_OPAQUE_ALPHA);
            uint32_t x = 0, y = 0;
            // getRandomPixel() draws from the whole texture, so spots outside the shown part are
            // drawn again. If all tries miss, the shares below may lie outside 0 to 1, which puts
            // the start outside the window.
            for (int i = 0; i < EMITTER_WINDOW_PIXEL_TRIES; ++i) {
                texture->pixelIndexToXY(texture->getRandomPixel(), x, y);
                if (int64_t(x) >= source.left && int64_t(x) < source.right && int64_t(y) >= source.top &&
                    int64_t(y) < source.bottom)
                    break;
            }
            const float u = emitterTexelShare(x, source.left, source.right);
            const float v = emitterTexelShare(y, source.top, source.bottom);
            at = Vector2(screen.x_min + u * (screen.x_max - screen.x_min),
                         screen.y_min + v * (screen.y_max - screen.y_min));
            const Vector2 centre((screen.x_min + screen.x_max) * 0.5f, (screen.y_min + screen.y_max) * 0.5f);
            if (!event.circle) direction = at - centre;
        }
        particle.start(at, &direction);
        particle.depth = EMITTER_WINDOW_DEPTH;
        return;
    }
    // With neither object nor window the particle starts where the emitter is now, so a moving
    // emitter leaves a trail. A null direction makes start() use DIRECTION.
    particle.start(position, event.circle ? &circleDirection : nullptr);
}

}  // namespace Solitaire
