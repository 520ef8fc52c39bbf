// The table renderer without a graphics device: the mapping between the
// table window and the table rectangle, which pass draws what, the particle
// layers and the render-to-texture mode's settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/textures/render_to_texture.h"
#include "game/table/kartenmanager.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/table_renderer.h"
#include "game/table/style/background.h"
#include "game/table/style/style_manager.h"
#include "named_textures_support.h"
#include "testing/recording_sprite.h"
#include "testing/reset.h"

namespace {

using Orvo::FRect;
using Orvo::GUIWindow;
using Orvo::Ref;
using platform::math::Vector2;
using Solitaire::RenderParams;
using Solitaire::SolitaireRenderer;

// Notes every draw with the parameters it was drawn with.
struct RendererDrawLog {
    // The values are copied out of the RenderParams, so an entry keeps what held at its own draw
    // even if the caller changes the same params object for the next one.
    struct Draw {
        std::wstring name;
        FRect rect;
        int32_t flags;
        int16_t layer;
        Vector2 offset;
    };
    std::vector<Draw> draws;
    void note(const std::wstring& name, const RenderParams& params) {
        draws.push_back({name, params.rect, params.flags, params.layer, params.offset});
    }
};

// Drawing only writes to the log, so the order of the log entries is the order in which the
// renderer drew the objects. The log is held by reference and must outlive the object.
class RendererLoggedObjekt : public Solitaire::RenderObjekt {
public:
    RendererLoggedObjekt(const std::wstring& name, RendererDrawLog& log) : RenderObjekt(name), log_(log) {}
    void draw(RenderParams& params) override { log_.note(getName(), params); }

private:
    RendererDrawLog& log_;
};

class TableRendererTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::testing::resetAllForTests(); }
    void TearDown() override {
        // The logged objects are let go before the global reset; left to the fixture's destructor,
        // they would live on until after it.
        particleObjects.clear();
        orvo::testing::resetAllForTests();
    }

    // The returned Ref adopts the new window and so holds its only reference, which the reference
    // counting test builds on. Position and size are pure offsets: 20, 30, 400, 300 gives the
    // screen rectangle (20, 30, 420, 330).
    static Ref<GUIWindow> window(const std::wstring& name, float x, float y, float w, float h) {
        auto win = Ref<GUIWindow>::adopt(new GUIWindow(name));
        Orvo::GUIRectParams& r = win->getRectParams();
        // r refers to the window's own parameters, so this assignment clears whatever the
        // constructor put there and leaves only the four offsets set below.
        r = Orvo::GUIRectParams();
        r.position.x_off = x;
        r.position.y_off = y;
        r.size.x_off = w;
        r.size.y_off = h;
        // No screen without a device: no size limit taken from it.
        win->getMaxSize().x_rel = -1.0f;
        win->getMaxSize().y_rel = -1.0f;
        // The rectangle is worked out last, once the offsets and the lifted size limit are in
        // place, because the mapping and the draw targets are checked against it.
        win->calcScreenRect();
        return win;
    }

    // A current background whose picture the recording sprite notes.
    void useBackground() {
        Orvo::XMLNode node;
        // A failed ASSERT leaves only this helper, not the test that called it; the test would go
        // on without a background.
        ASSERT_TRUE(Orvo::loadConfigText(node, L"<BACKGROUND NAME=\"Filz\"/>"));
        auto background = Ref<Solitaire::Background>::adopt(new Solitaire::Background(node));
        background->takeCandidates(*tabletest::texturesNamed({L"BACKGROUND"}));
        // Selection goes by name, so the background has to be added before it can be selected as
        // Filz.
        Solitaire::StyleManager::getInstance().addBackground(background.get());
        Solitaire::StyleManager::getInstance().selectBackground(L"Filz");
        ASSERT_NE(Solitaire::StyleManager::getInstance().getBackground(), nullptr);
    }

    // Particle hooks that add two particles at depths 5 and 1 to a list and
    // note a directly drawn layer.
    void useParticles(SolitaireRenderer& renderer) {
        // The object for depth 5 comes first on purpose. If the log later shows FUNKE_1 before
        // FUNKE_5, the list was ordered by depth and not by the order of adding.
        particleObjects = {Ref<RendererLoggedObjekt>::adopt(new RendererLoggedObjekt(L"FUNKE_5", log)),
                           Ref<RendererLoggedObjekt>::adopt(new RendererLoggedObjekt(L"FUNKE_1", log))};
        Solitaire::TableParticleHooks hooks;
        // The lambdas capture the fixture, so it has to outlive the renderer that holds them; the
        // renderers are locals of the test bodies and end earlier. The note taken here precedes
        // the notes of both particles, since adding to the list does not draw yet.
        hooks.addToRenderList = [this](RenderParams& params, Solitaire::RenderList& list) {
            log.note(L"add layer " + std::to_wstring(params.layer), params);
            list.add(*particleObjects[0], 5.0f);
            list.add(*particleObjects[1], 1.0f);
        };
        hooks.drawLayer = [this](RenderParams& params) { log.note(L"layer " + std::to_wstring(params.layer), params); };
        renderer.setParticleHooks(hooks);
    }

    std::vector<std::wstring> names() const {
        std::vector<std::wstring> out;
        for (const RendererDrawLog::Draw& d : log.draws) out.push_back(d.name);
        return out;
    }

    // Renderers get plain pointers to the camera and the sprite, which as fixture members outlive
    // each renderer made in a test body.
    Solitaire::SolitaireCamera camera{2.0f, 0.5f};
    orvo::testing::RecordingSprite sprite;
    RendererDrawLog log;
    std::vector<Ref<RendererLoggedObjekt>> particleObjects;
};

TEST_F(TableRendererTest, MappingBetweenTableWindowAndTableRectangle) {
    struct Case {
        const char* what;
        FRect window;
        platform::gfx::Rect rect;
        // Both values name the same point, once in window and once in table coordinates, so one
        // case checks both directions.
        Vector2 screen, table;
    };
    const Case cases[] = {
        {"a window twice the table", {0, 0, 2048, 1536}, {0, 0, 1024, 768}, {1024, 768}, {512, 384}},
        {"the window's corner", {0, 0, 2048, 1536}, {0, 0, 1024, 768}, {0, 0}, {0, 0}},
        {"the rectangle is the window", {100, 50, 1124, 818}, {100, 50, 1124, 818}, {300, 700}, {300, 700}},
        // The window's corner is added back, not the rectangle's.
        {"a moved window", {100, 50, 2148, 1586}, {0, 0, 1024, 768}, {1124, 818}, {612, 434}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new renderer for each case keeps the window and rectangle of the case before out of
        // the result.
        SolitaireRenderer renderer(&sprite, &camera);
        Ref<GUIWindow> table =
            window(L"I_DRAW", c.window.x_min, c.window.y_min, c.window.getWidth(), c.window.getHeight());
        renderer.setRect(c.rect, false);
        renderer.setTableWindows(table.get(), nullptr);
        // With a window attached, the table rectangle is the window's and not the one given to
        // setRect: the first case sets 1024 by 768 and reads back 2048 by 1536.
        EXPECT_EQ(renderer.getTableRect(), c.window);
        // The distance from the window's corner is scaled by rectangle size over window size, then
        // the corner is added again. For the moved window the factor is 1024 / 2048 = 0.5, so x is
        // (1124 - 100) * 0.5 + 100 = 612 and y is (818 - 50) * 0.5 + 50 = 434.
        const Vector2 mapped = renderer.windowToTarget(c.screen);
        EXPECT_FLOAT_EQ(mapped.x, c.table.x);
        EXPECT_FLOAT_EQ(mapped.y, c.table.y);
        // The way back divides by the same factor: (612 - 100) * 2 + 100 = 1124.
        const Vector2 back = renderer.targetToWindow(c.table);
        EXPECT_FLOAT_EQ(back.x, c.screen.x);
        EXPECT_FLOAT_EQ(back.y, c.screen.y);
    }
}

TEST_F(TableRendererTest, MappingWithoutATableWindow) {
    SolitaireRenderer renderer(&sprite, &camera);
    renderer.setRect(platform::gfx::Rect{10, 20, 810, 620}, false);
    // With no window to ask, the table rectangle falls back to the one from setRect.
    EXPECT_EQ(renderer.getTableRect(), FRect(10, 20, 810, 620));
    // Both mappings give zero without a window, so a caller cannot tell this result from a real
    // point at the origin.
    EXPECT_EQ(renderer.windowToTarget(Vector2(300, 200)), Vector2(0, 0));
    EXPECT_EQ(renderer.targetToWindow(Vector2(300, 200)), Vector2(0, 0));
    // A relative position, unlike the two mappings, comes back unchanged when there is no window.
    EXPECT_EQ(renderer.relativeToWindow(Vector2(0.25f, 0.5f)), Vector2(0.25f, 0.5f));

    Ref<GUIWindow> table = window(L"I_DRAW", 100, 50, 400, 200);
    renderer.setTableWindows(table.get(), nullptr);
    // The fractions are taken of the window's size and its corner is added: 100 + 0.25 * 400 = 200
    // and 50 + 0.5 * 200 = 150.
    EXPECT_EQ(renderer.relativeToWindow(Vector2(0.25f, 0.5f)), Vector2(200, 150));
}

TEST_F(TableRendererTest, BackgroundGoesToTheOverlayPassWhenThereIsOne) {
    useBackground();
    sprite.recordRects = true;
    SolitaireRenderer renderer(&sprite, &camera);
    renderer.setRect(platform::gfx::Rect{0, 0, 800, 600}, false);
    Ref<GUIWindow> table = window(L"I_DRAW", 0, 0, 800, 600);
    Ref<GUIWindow> overlay = window(L"I_RenderWindow", 20, 30, 400, 300);

    // Without an overlay window the table pass draws it into the rectangle.
    renderer.setTableWindows(table.get(), nullptr);
    // Emitting the signal by hand plays the part of the GUI drawing this window. The second
    // argument tells whether the window lies inside the clip.
    table->drawnSelf.emit(*table, true);
    ASSERT_EQ(sprite.rectDraws.size(), 1u);
    EXPECT_EQ(sprite.rectDraws[0].target, FRect(0, 0, 800, 600));
    overlay->drawnSelf.emit(*overlay, true);
    EXPECT_EQ(sprite.rectDraws.size(), 1u) << "an overlay window not attached draws nothing";

    // With one, only the overlay pass draws it, into the overlay window.
    sprite.rectDraws.clear();
    renderer.setTableWindows(table.get(), overlay.get());
    table->drawnSelf.emit(*table, true);
    EXPECT_TRUE(sprite.rectDraws.empty());
    overlay->drawnSelf.emit(*overlay, true);
    ASSERT_EQ(sprite.rectDraws.size(), 1u);
    EXPECT_EQ(sprite.rectDraws[0].target, FRect(20, 30, 420, 330));

    // A window outside the clip draws nothing.
    overlay->drawnSelf.emit(*overlay, false);
    // The count stays at the one draw made before, since the list was not cleared in between.
    EXPECT_EQ(sprite.rectDraws.size(), 1u);

    // Detaching the overlay window gives the background back to the table.
    sprite.rectDraws.clear();
    renderer.setTableWindows(table.get(), nullptr);
    // The window still exists and still emits, but the renderer must have stopped listening to it;
    // otherwise the background would be drawn twice in a frame.
    overlay->drawnSelf.emit(*overlay, true);
    EXPECT_TRUE(sprite.rectDraws.empty());
    table->drawnSelf.emit(*table, true);
    EXPECT_EQ(sprite.rectDraws.size(), 1u);
}

TEST_F(TableRendererTest, RenderFlagsChooseWhatTheTablePassDraws) {
    useBackground();
    sprite.recordRects = true;
    SolitaireRenderer renderer(&sprite, &camera);
    useParticles(renderer);
    Ref<GUIWindow> table = window(L"I_DRAW", 0, 0, 1024, 768);
    renderer.setTableWindows(table.get(), nullptr);

    // The two flags together make 5, which contains neither the background nor the particles, so
    // this pass leaves both logs empty.
    renderer.setRenderFlags(Solitaire::RENDER_CARDS | Solitaire::RENDER_PILES);
    EXPECT_EQ(renderer.getRenderFlags(), 5);
    table->drawnSelf.emit(*table, true);
    EXPECT_TRUE(sprite.rectDraws.empty()) << "no background";
    EXPECT_TRUE(log.draws.empty()) << "no particles";

    // Everything: the layer-0 particles join the list and are drawn by depth.
    renderer.setRenderFlags(Solitaire::RENDER_ALL);
    table->drawnSelf.emit(*table, true);
    EXPECT_EQ(sprite.rectDraws.size(), 1u);
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"add layer 0", L"FUNKE_1", L"FUNKE_5"}));
    // Entry 0 is the note of the hook, so entry 1 is the first particle drawn. Its rectangle is
    // the table window's, although setRect was not called in this test.
    EXPECT_EQ(log.draws[1].rect, FRect(0, 0, 1024, 768));
    // In an int32_t, -1 has all bits set, so a particle drawn from the list is not limited by any
    // flag.
    EXPECT_EQ(log.draws[1].flags, -1);
    EXPECT_EQ(log.draws[1].layer, 0);
}

TEST_F(TableRendererTest, ParticleFactorZeroSuppressesEveryParticleLayerButNotTheTable) {
    useBackground();
    sprite.recordRects = true;
    SolitaireRenderer renderer(&sprite, &camera);
    useParticles(renderer);
    renderer.setRect(platform::gfx::Rect{0, 0, 640, 480}, false);
    Ref<GUIWindow> table = window(L"I_DRAW", 0, 0, 640, 480);
    Ref<GUIWindow> particles = window(L"I_RenderWindowOverlay", 0, 0, 640, 480);
    renderer.setTableWindows(table.get(), nullptr);
    renderer.setParticleWindow(particles.get());

    // One frame reaches three layers by three routes: the table window's signal gives layer 0, the
    // particle window's signal layer 1, and the direct call layer 2. The order here fixes the
    // indices used on the log below.
    const auto drawFrame = [&] {
        table->drawnSelf.emit(*table, true);
        particles->drawnSelf.emit(*particles, true);
        renderer.renderParticleLayer(2, Vector2(3.0f, -4.0f));
    };
    drawFrame();
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"add layer 0", L"FUNKE_1", L"FUNKE_5", L"layer 1", L"layer 2"}));
    EXPECT_EQ(log.draws[3].rect, FRect(0, 0, 640, 480));
    EXPECT_EQ(log.draws[3].flags, -1);
    // Entry 4 is layer 2 and carries the offset passed to the call. Entry 3, layer 1, must stay at
    // zero, so the offset does not leak into the other layers.
    EXPECT_EQ(log.draws[4].offset, Vector2(3.0f, -4.0f));
    EXPECT_EQ(log.draws[3].offset, Vector2(0.0f, 0.0f));
    EXPECT_EQ(sprite.rectDraws.size(), 1u);

    log.draws.clear();
    sprite.rectDraws.clear();
    // The factor lives in the style manager and the renderer is not told of the change; it has to
    // take effect with the next frame drawn.
    Solitaire::StyleManager::getInstance().setPartikelSpawnMult(0.0f);
    drawFrame();
    EXPECT_TRUE(log.draws.empty());
    EXPECT_EQ(sprite.rectDraws.size(), 1u) << "the background is still drawn";

    // Without a particle window only the table's own particles are drawn.
    Solitaire::StyleManager::getInstance().setPartikelSpawnMult(0.5f);
    log.draws.clear();
    renderer.setParticleWindow(nullptr);
    particles->drawnSelf.emit(*particles, true);
    EXPECT_TRUE(log.draws.empty());
}

TEST_F(TableRendererTest, WindowsAreHeldWithOneReferenceEach) {
    Ref<GUIWindow> table = window(L"I_DRAW", 0, 0, 100, 100);
    Ref<GUIWindow> overlay = window(L"I_RenderWindow", 0, 0, 100, 100);
    {
        SolitaireRenderer renderer(&sprite, &camera);
        renderer.setTableWindows(table.get(), overlay.get());
        renderer.setParticleWindow(overlay.get());
        // One reference belongs to the test and one to the table role. The overlay window has
        // three: the test's, one for the overlay role and one for the particle role, as each role
        // counts on its own.
        EXPECT_EQ(table->getRefCount(), 2);
        EXPECT_EQ(overlay->getRefCount(), 3);
        // The same windows again keep their counts.
        renderer.setTableWindows(table.get(), overlay.get());
        EXPECT_EQ(table->getRefCount(), 2);
        EXPECT_EQ(overlay->getRefCount(), 3);
        // The overlay window loses one role and gains another, so its count stays 3, while the old
        // table window falls back to the test's own reference.
        renderer.setTableWindows(overlay.get(), nullptr);
        EXPECT_EQ(table->getRefCount(), 1);
        EXPECT_EQ(overlay->getRefCount(), 3);
        // That window now draws the table and the particles: both passes
        // still follow it after the overlay role was dropped.
        useParticles(renderer);
        // A single emit now runs both passes: the table's with the layer 0 particles, then the
        // particle pass with layer 1.
        overlay->drawnSelf.emit(*overlay, true);
        EXPECT_EQ(names(), (std::vector<std::wstring>{L"add layer 0", L"FUNKE_1", L"FUNKE_5", L"layer 1"}));
        log.draws.clear();
        table->drawnSelf.emit(*table, true);
        EXPECT_TRUE(log.draws.empty());
    }
    // The renderer went out of scope with two roles still filled, and its destructor gave both
    // references back.
    EXPECT_EQ(overlay->getRefCount(), 1);

    // A window that only the renderer holds survives being given again.
    SolitaireRenderer renderer(&sprite, &camera);
    // Detaching hands the reference over to the plain pointer without releasing it, so the test
    // has to release it by hand.
    GUIWindow* only = window(L"I_DRAW", 0, 0, 100, 100).detach();
    renderer.setTableWindows(only, nullptr);
    only->release();
    EXPECT_EQ(only->getRefCount(), 1);
    // The count is 1 here, so releasing the old window before taking the new one would destroy it
    // in the middle of the call. Reading its rectangle afterwards shows that it is still alive.
    renderer.setTableWindows(only, nullptr);
    EXPECT_EQ(only->getRefCount(), 1);
    EXPECT_EQ(renderer.getTableRect(), FRect(0, 0, 100, 100));
}

TEST_F(TableRendererTest, RenderTargetIsMadeOnceAndKeepsItsSize) {
    SolitaireRenderer renderer(&sprite, &camera);
    EXPECT_FALSE(renderer.isRenderToTexture());
    EXPECT_EQ(renderer.getRenderTarget(), nullptr);
    renderer.setRenderFlags(5);
    EXPECT_EQ(renderer.getRenderFlags(), 5) << "only stored while off";
    EXPECT_EQ(renderer.getRenderTarget(), nullptr);

    // The target takes the size of the rectangle, not its far corner: 900 - 100 = 800 and 650 - 50
    // = 600.
    renderer.setRect(platform::gfx::Rect{100, 50, 900, 650}, true);
    Orvo::RenderToTexture* target = renderer.getRenderTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(renderer.isRenderToTexture());
    EXPECT_EQ(target->getWidth(), 800u);
    EXPECT_EQ(target->getHeight(), 600u);
    renderer.setRenderToTexture(true);
    EXPECT_EQ(renderer.getRenderTarget(), target);
    // The rectangle changes but the target does not: it stays the same object at 800 by 600 for as
    // long as the mode stays on.
    renderer.setRect(platform::gfx::Rect{0, 0, 1024, 768}, true);
    EXPECT_EQ(renderer.getRenderTarget(), target);
    EXPECT_EQ(target->getWidth(), 800u);
    EXPECT_EQ(renderer.getRect(), (platform::gfx::Rect{0, 0, 1024, 768}));

    // Without a device the target is not ready: the table window draws
    // nothing in its place.
    Ref<GUIWindow> table = window(L"I_DRAW", 0, 0, 1024, 768);
    renderer.setTableWindows(table.get(), nullptr);
    sprite.recordRects = true;
    table->drawnSelf.emit(*table, true);
    EXPECT_TRUE(sprite.rectDraws.empty());

    // Turning the mode off drops the target, so the pointer kept above is not used from here on.
    // Turning it on again makes a new one from the current rectangle, hence the width 1024.
    renderer.setRect(platform::gfx::Rect{0, 0, 1024, 768}, false);
    EXPECT_EQ(renderer.getRenderTarget(), nullptr);
    renderer.setRenderToTexture(true);
    ASSERT_NE(renderer.getRenderTarget(), nullptr);
    EXPECT_EQ(renderer.getRenderTarget()->getWidth(), 1024u);
}

}  // namespace
