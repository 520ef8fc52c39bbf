// The particle library: templates by name and file order, spawning by
// emitter name, the update and drawing by layer, wave paths and the card
// table's hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/table/cards/karte.h"
#include "game/table/render/render_list.h"
#include "game/table/style/style_manager.h"
#include "game/table/table_style_reactions.h"
#include "partikel_test_support.h"
#include "testing/file_test_helpers.h"

namespace {

using platform::math::Vector2;
using Solitaire::SolPartikel;
using Solitaire::SolPartikelEmitter;

using PartikelManagerTest = partikeltest::PartikelTest;

// Feeds the particle library small XML texts, moves it on with fixed time steps and compares the
// live emitters and particles with counts worked out by hand. Loading adds to the templates
// already there, and an update both emits new objects and drops ended ones, so the order of load,
// spawn, update and clear decides each result. Spawned emitters belong to the library: a raw
// pointer is good only until the update or clear that removes its emitter, and tests that look at
// one later hold a reference. This helper compares a path point to within a thousandth.
void expectManagerPoint(const Orvo::Spline::ControlPoint& point, const Vector2& expected, const char* what) {
    EXPECT_NEAR(point.position.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(point.position.y, expected.y, 1e-3f) << what;
}

TEST_F(PartikelManagerTest, OnlyEmitterTemplatesSpawnByNameAndTheFirstOfANameWins) {
    // The level file is loaded first, so its templates win.
    load(LR"(<EMITTER_VORLAGE NAME="Sparks" PPS="3"/><PARTIKEL_VORLAGE NAME="Dot"/>)");
    load(
        LR"(<EMITTER_VORLAGE NAME="Sparks" PPS="7"/><EMITTER_VORLAGE NAME="Dot" PPS="9"/>
        <PARTIKEL_VORLAGE NAME="Alone"/>)");
    // Doubles are kept, not replaced: two Sparks and one Dot. The first wins only because the
    // search stops at it.
    ASSERT_EQ(library().getEmitterTemplates().size(), 3u);
    ASSERT_EQ(library().getParticleTemplates().size(), 2u);

    // An unknown name, a name that only a particle template has, and a known name in the wrong
    // case: names are matched exactly.
    for (const wchar_t* missing : {L"Nothing", L"Alone", L"sparks"}) {
        EXPECT_EQ(Solitaire::spawnEmitterAt(missing, Vector2()), nullptr);
        EXPECT_EQ(Solitaire::spawnEmitterOn(missing, nullptr), nullptr);
        EXPECT_EQ(Solitaire::spawnEmitterOnPath(missing, Vector2(), Vector2(), 1.0f, 1), nullptr);
    }
    EXPECT_TRUE(library().getLiveEmitters().empty());
    EXPECT_TRUE(library().getLiveParticles().empty());

    SolPartikelEmitter* sparks = Solitaire::spawnEmitterAt(L"Sparks", Vector2(5.0f, 6.0f));
    ASSERT_NE(sparks, nullptr);
    EXPECT_FLOAT_EQ(sparks->rate, 3.0f);
    EXPECT_EQ(sparks->position, Vector2(5.0f, 6.0f));
    // What is spawned is a copy, so changes to a live emitter do not reach its template.
    EXPECT_NE(sparks, library().findEmitterTemplate(L"Sparks"));
    // The library holds the only reference of a spawned emitter.
    EXPECT_EQ(sparks->getRefCount(), 1);
    ASSERT_EQ(library().getLiveEmitters().size(), 1u);
    // A name that is both: the particle template is found first, the
    // emitter template is spawned.
    EXPECT_EQ(library().findTemplate(L"Dot"), library().findParticleTemplate(L"Dot"));
    SolPartikelEmitter* dot = Solitaire::spawnEmitterAt(L"Dot", Vector2());
    ASSERT_NE(dot, nullptr);
    EXPECT_FLOAT_EQ(dot->rate, 9.0f);

    // Clearing drops the library's references, so the sparks and dot pointers must not be used
    // after this.
    library().clear();
    EXPECT_TRUE(library().getEmitterTemplates().empty());
    EXPECT_TRUE(library().getParticleTemplates().empty());
    EXPECT_TRUE(library().getLiveEmitters().empty());
}

TEST_F(PartikelManagerTest, TheLevelFileIsReadBeforeTheMainFileWithItsAnimations) {
    // The three guards are destroyed in reverse order: the one for the current folder goes first
    // and the temporary folder itself last.
    Orvo::test::TempFolder folder;
    Orvo::test::FileSystemGuard files;
    Orvo::test::CurrentFolderGuard inFolder(folder.path());
    // The main file names one animation file that exists and one that does not, and the missing
    // one must not stop the rest from loading.
    folder.write("data/partikel.par",
                 "<PAR><ANIMATIONEN FILE=\"data\\sparks.ani\"/>"
                 "<EMITTER_VORLAGE NAME=\"Sparks\" PPS=\"7\"/><PARTIKEL_VORLAGE NAME=\"Dot\" ANIMATION=\"Twinkle\"/>"
                 "<ANIMATIONEN FILE=\"data\\missing.ani\"/></PAR>");
    folder.write("data/sparks.ani", "<ANIMATIONS><ANIMATION_2D NAME=\"Twinkle\"/></ANIMATIONS>");

    // Without a level file only the main file counts.
    library().loadFiles();
    // Each missing file is reported once, and loading goes on past it.
    EXPECT_EQ(log.count(L"no file data\\Level\\Partikel.par"), 1u);
    EXPECT_EQ(log.count(L"missing.ani"), 1u);
    EXPECT_NE(Orvo::TextureManager::getInstance()->getAnimation(L"Twinkle"), nullptr);
    ASSERT_NE(library().findParticleTemplate(L"Dot"), nullptr);
    SolPartikelEmitter* sparks = Solitaire::spawnEmitterAt(L"Sparks", Vector2());
    ASSERT_NE(sparks, nullptr);
    EXPECT_FLOAT_EQ(sparks->rate, 7.0f);

    // With one, its templates come first and win.
    library().clear();
    folder.write("data/level/partikel.par", "<PAR><EMITTER_VORLAGE NAME=\"Sparks\" PPS=\"3\"/></PAR>");
    library().loadFiles();
    // One Sparks from each file. Without the clear above, the Sparks at 7 from the first load
    // would still stand in front and win over the level's 3.
    ASSERT_EQ(library().getEmitterTemplates().size(), 2u);
    sparks = Solitaire::spawnEmitterAt(L"Sparks", Vector2());
    ASSERT_NE(sparks, nullptr);
    EXPECT_FLOAT_EQ(sparks->rate, 3.0f);

    // A file cut short loads what it can and nothing breaks.
    library().clear();
    // The text breaks off inside an attribute value. The main file has to be read all the same,
    // which the search for Sparks shows.
    folder.write("data/level/partikel.par", "<PAR><EMITTER_VORLAGE NAME=\"Cut\" PPS=\"3");
    library().loadFiles();
    EXPECT_NE(library().findEmitterTemplate(L"Sparks"), nullptr);
}

TEST_F(PartikelManagerTest, UpdateByLayerLeavesOtherLayersAloneEvenWhenEnded) {
    load(
        LR"(<EMITTER_VORLAGE NAME="Table" LIFETIME="-1" PPS="0"/>
        <EMITTER_VORLAGE NAME="Front" LIFETIME="-1" PPS="0" IGNORE_CAMERA="2"/>)");
    SolPartikelEmitter* table = Solitaire::spawnEmitterAt(L"Table", Vector2());
    SolPartikelEmitter* front = Solitaire::spawnEmitterAt(L"Front", Vector2());
    ASSERT_TRUE(table && front);
    // This only marks the emitter as ended; it leaves the list in an update that covers its layer.
    table->setEnded(1);
    // Layer 2 alone: Front ages, while Table neither ages nor leaves although it has ended.
    library().update(0.5f, 2);
    ASSERT_EQ(library().getLiveEmitters().size(), 2u);
    EXPECT_FLOAT_EQ(table->age, 0.0f);
    EXPECT_FLOAT_EQ(front->age, 0.5f);
    // -1 stands for all layers, so now Table is removed and its pointer is no longer good.
    library().update(0.5f, -1);
    ASSERT_EQ(library().getLiveEmitters().size(), 1u);
    EXPECT_EQ(library().getLiveEmitters()[0].get(), front);
    EXPECT_FLOAT_EQ(front->age, 1.0f);
}

TEST_F(PartikelManagerTest, WhatIsEmittedIsUpdatedInTheSameCallAndEndedObjectsLeaveInOrder) {
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Dot" LIFETIME="0.4 1"/>
        <EMITTER_VORLAGE NAME="Child" LIFETIME="-1" PPS="0"/>
        <EMITTER_VORLAGE NAME="Spray" LIFETIME="-1" PPS="100" MAXPARTIKEL="30"><PARTIKEL>"|Dot|"</PARTIKEL>
        </EMITTER_VORLAGE>
        <EMITTER_VORLAGE NAME="Parent" LIFETIME="-1" PPS="10" MAXPARTIKEL="1"><PARTIKEL>"|Child|"</PARTIKEL>
        </EMITTER_VORLAGE>)");
    ASSERT_NE(Solitaire::spawnEmitterAt(L"Parent", Vector2()), nullptr);
    // 10 per second for 0.15 s gives one emission, which is also the parent's maximum. The child
    // joins the list during the walk and ages by the full 0.15 s, not by the part left after its
    // emission.
    library().update(0.15f, -1);
    // The parent ended after its one emission; the child it emitted was
    // reached by the same walk.
    ASSERT_EQ(library().getLiveEmitters().size(), 1u);
    EXPECT_EQ(library().getLiveEmitters()[0]->getName(), L"Child");
    EXPECT_FLOAT_EQ(library().getLiveEmitters()[0]->age, 0.15f);

    ASSERT_NE(Solitaire::spawnEmitterAt(L"Spray", Vector2()), nullptr);
    // 100 per second for 0.305 s gives 30 particles, all in one call. Their age of 0.305 is below
    // the shortest possible life of 0.4, so none has left yet.
    library().update(0.305f, -1);
    const auto& particles = library().getLiveParticles();
    ASSERT_EQ(particles.size(), 30u);
    for (const auto& particle : particles) EXPECT_FLOAT_EQ(particle->age, 0.305f);
    // Those with a longer life stay, in the order they were emitted.
    const float later = 0.305f + 0.3f;
    // The ids are copied before the next update because particles refers to the live list itself,
    // which that update shortens. Lives lie between 0.4 and 1 and the age will be 0.605, so some
    // stay and some go.
    std::vector<uint32_t> survivors;
    for (const auto& particle : particles) {
        if (particle->lifetime > later) survivors.push_back(particle->getID());
    }
    ASSERT_FALSE(survivors.empty());
    // Together with the check before it, this makes sure that the step really splits the group;
    // otherwise the order would not be tested.
    ASSERT_LT(survivors.size(), particles.size());
    library().update(0.3f, -1);
    std::vector<uint32_t> left;
    for (const auto& particle : library().getLiveParticles()) left.push_back(particle->getID());
    EXPECT_EQ(left, survivors);
}

TEST_F(PartikelManagerTest, AnEmitterThatPassesItsLayerOnKeepsTheWholeEffectInIt) {
    struct Case {
        bool passOn;
        int16_t expected;  // the layer of everything emitted
    };
    for (const Case c : {Case{true, 3}, Case{false, 2}}) {
        SCOPED_TRACE(c.passOn ? "passed on" : "not passed on");
        // The shells of the first round have no end of life. Left alive, they would make the
        // second round count four instead of two.
        library().clear();
        // A show of shells that burst into dots, every template on layer 2.
        load(
            LR"(<PARTIKEL_VORLAGE NAME="Dot" LIFETIME="-1" IGNORE_CAMERA="2"/>
            <EMITTER_VORLAGE NAME="Shell" LIFETIME="-1" PPS="10" IGNORE_CAMERA="2"><PARTIKEL>"|Dot|"</PARTIKEL>
            </EMITTER_VORLAGE>
            <EMITTER_VORLAGE NAME="Show" LIFETIME="-1" PPS="100" MAXPARTIKEL="2" IGNORE_CAMERA="2"><PARTIKEL>"|Shell|"</PARTIKEL>
            </EMITTER_VORLAGE>)");
        SolPartikelEmitter* show = Solitaire::spawnEmitterAt(L"Show", Vector2());
        ASSERT_NE(show, nullptr);
        // Set on the live emitter only; the templates stay on layer 2. To reach the dots, layer 3
        // has to be handed down twice, from the show to its shells and from each shell to its
        // dots.
        show->layer = 3;
        show->passLayerOn = c.passOn;
        // The first step already emits both shells (100 per second, at most 2). The later steps
        // give the shells time to emit dots at 10 per second.
        for (int i = 0; i < 5; ++i) library().update(0.1f, -1);
        ASSERT_EQ(library().getLiveEmitters().size(), 2u) << "the show ended after its two shells";
        ASSERT_FALSE(library().getLiveParticles().empty());
        for (const auto& shell : library().getLiveEmitters()) EXPECT_EQ(shell->layer, c.expected);
        for (const auto& dot : library().getLiveParticles()) EXPECT_EQ(dot->layer, c.expected);
        // The map's layer alone leaves a passed-on effect standing still.
        const float age = library().getLiveParticles()[0]->age;
        // Dots on layer 3 keep their age in an update for layer 2, while dots that kept their
        // template's layer grow older by 0.1.
        library().update(0.1f, 2);
        EXPECT_FLOAT_EQ(library().getLiveParticles()[0]->age, c.passOn ? age : age + 0.1f);
    }
}

TEST_F(PartikelManagerTest, WavePathsSwingAcrossTheLineAndShrinkTowardsTheEnd) {
    // One half wave from (0, 0) to (100, 0): 8 points and the end.
    Orvo::Ref<Orvo::Spline> wave = Solitaire::makeWavePath(Vector2(), Vector2(100.0f, 0.0f), 0.5f, 1);
    // The test reads three of these points: the first on the start, the last on the end, and point
    // 4 at the crest. There the side vector (0, -100) times 0.5 x 0.5 x 1 gives (0, -25).
    const auto& points = wave->getControlPoints();
    ASSERT_EQ(points.size(), 9u);
    expectManagerPoint(points.front(), Vector2(), "start");
    expectManagerPoint(points.back(), Vector2(100.0f, 0.0f), "end");
    // At t = 1/2: half way along, 100 x 0.5 x (1 - 1/2) x sin(pi/2) to the
    // side (d.y, -d.x).
    expectManagerPoint(points[4], Vector2(50.0f, -25.0f), "middle");
    // The points along the wave are joined by a curve; the end point is marked linear.
    EXPECT_EQ(points[4].interpolatorTypes[0], Orvo::Spline::INTERPOL_CATMULL);
    EXPECT_EQ(points.back().interpolatorTypes[0], Orvo::Spline::INTERPOL_LINEAR);

    // Two cases without a real wave. On one spot the line has no length, so each of the 2 x 8 + 1
    // points falls on that spot. With no half waves only the end point is left, whatever the start
    // was.
    const struct {
        const char* what;
        Vector2 a, b;
        uint32_t halfWaves;
        size_t count;
    } cases[] = {
        {"two half waves on one spot", {30.0f, 40.0f}, {30.0f, 40.0f}, 2, 17},
        {"no half waves", {0.0f, 0.0f}, {30.0f, 40.0f}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Orvo::Ref<Orvo::Spline> path = Solitaire::makeWavePath(c.a, c.b, 0.25f, c.halfWaves);
        ASSERT_EQ(path->getControlPoints().size(), c.count);
        for (const auto& point : path->getControlPoints()) expectManagerPoint(point, c.b, "every point");
        // The length must stay a finite number even when all the points coincide.
        EXPECT_TRUE(std::isfinite(path->getLength()));
    }

    // A half-wave count from damaged data is cut instead of building
    // billions of points.
    Orvo::Ref<Orvo::Spline> huge = Solitaire::makeWavePath(Vector2(), Vector2(10.0f, 0.0f), 1.0f, 4294967295u);
    // The cut keeps the rule of eight points per half wave plus the end. Uncut, eight times
    // 4294967295 would not even fit into 32 bits.
    EXPECT_EQ(huge->getControlPoints().size(), 8u * Solitaire::MAX_WAVE_HALF_WAVES + 1u);
    EXPECT_EQ(log.count(L"half waves is cut"), 1u);

    // From a file the count is cut once, when the template is read.
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Dot" LIFETIME="1"/>
        <EMITTER_VORLAGE NAME="Wild" PPS="100" LIFETIME="-1">
            <VORLAGE NAME="Dot"><SPLINE START="0" END="10 0 10 0" FREQ="-1"/></VORLAGE>
        </EMITTER_VORLAGE>)");
    ASSERT_NE(library().findEmitterTemplate(L"Wild"), nullptr);
    // The -1 in the file turned into 4294967295 when it was read as an unsigned count, and the
    // template already stores the limit.
    EXPECT_EQ(library().findEmitterTemplate(L"Wild")->events[0].halfWaves, Solitaire::MAX_WAVE_HALF_WAVES);
    EXPECT_EQ(log.count(L"FREQ 4294967295 is cut"), 1u);
    ASSERT_NE(Solitaire::spawnEmitterAt(L"Wild", Vector2()), nullptr);
    library().update(0.05f, -1);
    EXPECT_FALSE(library().getLiveParticles().empty());
    // Still the one message from the direct call above: the particles emitted here use the count
    // already cut in the template, so nothing is logged per particle.
    EXPECT_EQ(log.count(L"half waves is cut"), 1u);
}

TEST_F(PartikelManagerTest, AnEmitterOnAPathTravelsItOverItsLifeWithItsOwnPositionAdded) {
    // The emitter lives two seconds, emits nothing and brings its own position of (5, 5), which is
    // added to each point of the path.
    load(LR"(<EMITTER_VORLAGE NAME="Points" LIFETIME="2" PPS="0" POSITION="5 5"/>)");
    SolPartikelEmitter* travelling =
        Solitaire::spawnEmitterOnPath(L"Points", Vector2(100.0f, 0.0f), Vector2(200.0f, 0.0f), 0.0f, 1);
    ASSERT_NE(travelling, nullptr);
    EXPECT_EQ(travelling->getAttachedObject(), nullptr);
    ASSERT_TRUE(travelling->path);
    EXPECT_EQ(travelling->pathMode, 0u);
    // After two updates of one second the emitter reaches the end of its life and may leave the
    // library, so this reference keeps it readable.
    Orvo::Ref<SolPartikelEmitter> held(travelling);
    library().update(1.0f, -1);
    // The place comes from the age before the step. The first update therefore shows the start,
    // 100 + 5, and the second the half-way point at age 1 of 2, 150 + 5.
    EXPECT_NEAR(held->position.x, 105.0f, 1e-2f);
    EXPECT_NEAR(held->position.y, 5.0f, 1e-2f);
    library().update(1.0f, -1);
    EXPECT_NEAR(held->position.x, 155.0f, 1e-2f);
    EXPECT_NEAR(held->position.y, 5.0f, 1e-2f);

    // The score display's call: start and end on one spot keep it there.
    SolPartikelEmitter* still =
        Solitaire::spawnEmitterOnPath(L"Points", Vector2(300.0f, 20.0f), Vector2(300.0f, 20.0f), 0.25f, 2);
    ASSERT_NE(still, nullptr);
    // Three steps make 1.5 s, less than the life of 2 s, so the library still holds the emitter
    // and the raw pointer stays good. The swing grows with the length of the line, so a line
    // without length gives none.
    for (int i = 0; i < 3; ++i) {
        library().update(0.5f, -1);
        EXPECT_NEAR(still->position.x, 305.0f, 1e-3f);
        EXPECT_NEAR(still->position.y, 25.0f, 1e-3f);
    }
}

TEST_F(PartikelManagerTest, DrawingAndTheRenderListGoByLayerEmittersFirstAndNotAtSpawnFactorZero) {
    addAnimations();
    load(
        LR"(<PARTIKEL_VORLAGE NAME="Dot" ANIMATION="Spark" LIFETIME="-1" IGNORE_CAMERA="1"/>
        <PARTIKEL_VORLAGE NAME="Far" ANIMATION="Glow" LIFETIME="-1" IGNORE_CAMERA="2"/>
        <EMITTER_VORLAGE NAME="Shown" ANIMATION="Glow" LIFETIME="-1" PPS="10" MAXPARTIKEL="2" IGNORE_CAMERA="1">
            <PARTIKEL>"|Dot|" "|Far|"</PARTIKEL>
        </EMITTER_VORLAGE>)");
    SolPartikelEmitter* shown = Solitaire::spawnEmitterAt(L"Shown", Vector2());
    ASSERT_NE(shown, nullptr);
    // Dot first (weights 1, 1, so fix the choice), then Far.
    shown->events[1].start = 2.0f;
    // With Far held back, the single emission of this step (10 per second for 0.15 s) can only be
    // a Dot.
    library().update(0.15f, -1);
    shown->events[1].start = 0.0f;
    // Dot has now reached its maximum, so the second emission, due at 0.2 s, has to be Far.
    shown->events[0].maximum = 1;
    library().update(0.1f, -1);
    ASSERT_EQ(library().getLiveParticles().size(), 2u);
    ASSERT_EQ(library().getLiveEmitters().size(), 0u);  // it emitted both and ended

    // The emitter ended; a new one of layer 1 shows before the particles.
    shown = Solitaire::spawnEmitterAt(L"Shown", Vector2());
    // The new emitter has not been updated, so it adds only its own Glow frame. With -1 it comes
    // first, then Dot and Far in the order they were emitted; layer 0 holds nothing.
    const struct {
        int16_t layer;
        std::vector<uint32_t> frames;  // frame widths: Glow 32, Spark 16
    } cases[] = {{1, {32, 16}}, {2, {32}}, {-1, {32, 16, 32}}, {0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        partikeltest::PartikelDrawRecorder sprite;
        Solitaire::RenderParams params(&sprite, nullptr);
        params.layer = c.layer;
        library().draw(params);
        std::vector<uint32_t> widths;
        // The width of the source frame tells which animation was drawn.
        for (const auto& draw : sprite.draws) widths.push_back(uint32_t(draw.source.right - draw.source.left));
        EXPECT_EQ(widths, c.frames);
        Solitaire::RenderList list;
        library().addToRenderList(list, c.layer);
        // The render list must pick the same objects as direct drawing does for the same layer.
        EXPECT_EQ(list.size(), c.frames.size());
    }

    // Spawn factor 0: everything keeps running but nothing is drawn.
    Solitaire::StyleManager::getInstance().setPartikelSpawnMult(0.0f);
    partikeltest::PartikelDrawRecorder sprite;
    Solitaire::RenderParams params(&sprite, nullptr);
    library().draw(params);
    EXPECT_TRUE(sprite.draws.empty());
    Solitaire::RenderList list;
    library().addToRenderList(list, -1);
    EXPECT_TRUE(list.empty());
    // The coming update emits the emitter's two particles and thereby ends it, so a reference is
    // needed to read it afterwards.
    Orvo::Ref<SolPartikelEmitter> held(shown);
    const float age = held->age;
    library().update(0.5f, -1);
    EXPECT_FLOAT_EQ(held->age, age + 0.5f);
    // 10 per second for 0.5 s would give five, but the maximum is two. They are emitted although
    // the spawn factor is 0: the factor hides effects and does not stop them.
    EXPECT_EQ(held->emittedCount, 2u);
}

TEST_F(PartikelManagerTest, TheCardTablesHooksSpawnOnAPathAndOnACard) {
    load(
        LR"(<EMITTER_VORLAGE NAME="Score" LIFETIME="-1" PPS="0"/><EMITTER_VORLAGE NAME="Goal" LIFETIME="-1" PPS="0"/>)");
    Solitaire::TableReactionHooks hooks;
    Solitaire::connectParticleHooks(hooks);
    // Asserted before use, because calling an empty hook would throw instead of failing the test
    // cleanly.
    ASSERT_TRUE(hooks.spawnEmitterOnPath);
    ASSERT_TRUE(hooks.spawnEmitterAttached);

    hooks.spawnEmitterOnPath(L"Score", Vector2(10.0f, 20.0f), Vector2(10.0f, 20.0f), 0.25f, 2);
    // A negative wave count from a caller is taken as none.
    hooks.spawnEmitterOnPath(L"Score", Vector2(), Vector2(30.0f, 40.0f), 0.25f, -3);
    // Adopting takes over the reference the new card starts with, so the count stands at 1 before
    // any emitter is attached.
    auto card = Orvo::Ref<Solitaire::Karte>::adopt(new Solitaire::Karte(0, 3, uint8_t(0), 0u));
    hooks.spawnEmitterAttached(L"Goal", *card);
    // An unknown name spawns nothing and takes no reference to the card, so three emitters are
    // live after four calls.
    hooks.spawnEmitterAttached(L"Unknown", *card);

    const auto& live = library().getLiveEmitters();
    ASSERT_EQ(live.size(), 3u);
    ASSERT_TRUE(live[0]->path);
    // Two half waves of eight points each, plus the end point.
    EXPECT_EQ(live[0]->path->getControlPoints().size(), 17u);
    ASSERT_TRUE(live[1]->path);
    // Just the end point, as for zero half waves. Converted straight to unsigned, -3 would have
    // become a huge count.
    EXPECT_EQ(live[1]->path->getControlPoints().size(), 1u);
    EXPECT_EQ(live[2]->getName(), L"Goal");
    EXPECT_EQ(live[2]->getAttachedObject(), card.get());
    // One reference is the test's, the other belongs to the attached emitter, which keeps the card
    // alive as long as the effect runs. Clearing the library gives it back.
    EXPECT_EQ(card->getRefCount(), 2);
    library().clear();
    EXPECT_EQ(card->getRefCount(), 1);
}

}  // namespace
