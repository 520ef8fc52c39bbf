// Window drawing on the engine's device, read back from the 640 x 480 back
// buffer: clipping to parents, shared and separate sibling bits, shapes
// that follow texture alpha, deep nesting and exact 1:1 placement.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/gui/gui_stencil_bits.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "testing/gl_engine_device.h"

namespace {

using namespace Orvo;
namespace gfx = platform::gfx;

constexpr uint32_t WIDTH = 640;
constexpr uint32_t BLACK = 0xFF000000u;
constexpr uint32_t RED = 0xFFFF0000u;
constexpr uint32_t GREEN = 0xFF00FF00u;

class GuiDrawGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, BLACK, 1.0f, 0);
    }

    // A texture whose texel (x, y) is pattern(x, y) as 0xAARRGGBB.
    Ref<Texture2D> texture(uint32_t w, uint32_t h, const std::function<uint32_t(uint32_t, uint32_t)>& pattern) {
        auto t = Ref<Texture2D>::adopt(new Texture2D());
        EXPECT_TRUE(t->create(w, h, 1, 0, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) EXPECT_TRUE(t->writePixel(platform::math::Color(pattern(x, y)), x, y));
        return t;
    }
    Ref<Texture2D> solid(uint32_t argb) {
        return texture(4, 4, [argb](uint32_t, uint32_t) { return argb; });
    }

    Ref<GUIWindow> window(const std::wstring& name, float x, float y, float w, float h) {
        auto win = Ref<GUIWindow>::adopt(new GUIWindow(name));
        GUIRectParams& r = win->getRectParams();
        r.position.x_off = x;
        r.position.y_off = y;
        r.size.x_off = w;
        r.size.y_off = h;
        win->calcScreenRect();
        return win;
    }
    GUIWindow* child(GUIWindow& parent, const std::wstring& name, float x, float y, float w, float h) {
        Ref<GUIWindow> c = window(name, x, y, w, h);
        parent.addChild(c.get());
        c->calcScreenRect();
        return c.get();
    }

    void render(GUIWindow& root) {
        root.calcScreenRect();
        root.render(true);
        ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), 0);
    }
    uint32_t at(uint32_t x, uint32_t y) const { return back[size_t(y) * WIDTH + x] | 0xFF000000u; }

    std::vector<uint32_t> back;
};

TEST_F(GuiDrawGlTest, ChildOutsideAClippingParentIsCut) {
    for (bool clip : {true, false}) {
        device->clear(0, nullptr, gfx::CLEAR_TARGET, BLACK, 1.0f, 0);
        Ref<GUIWindow> parent = window(L"parent", 10, 10, 50, 50);
        parent->getDrawOptions().texNormal = solid(RED);
        parent->getOptions().drawInClientOnly = clip;
        GUIWindow* c = child(*parent, L"child", 30, 30, 40, 40);  // reaches 80, 80
        c->getDrawOptions().texNormal = solid(GREEN);
        render(*parent);
        EXPECT_EQ(at(20, 20), RED);
        EXPECT_EQ(at(50, 50), GREEN);
        EXPECT_EQ(at(70, 70), clip ? BLACK : GREEN) << clip;
    }
}

// A is 300 wide but its shape is opaque only on its left third; B is an
// invisible clipping window whose shape covers x 200..300. A's child covers
// all of A. Without the quality flag both share bit 1, so the child shows
// inside B's shape too; with it, only inside A's opaque third.
TEST_F(GuiDrawGlTest, SiblingClipsShareABitOnlyWithoutQuality) {
    for (bool quality : {false, true}) {
        device->clear(0, nullptr, gfx::CLEAR_TARGET, BLACK, 1.0f, 0);
        setGuiQualityStencil(quality);
        Ref<GUIWindow> root = window(L"root", 0, 0, 640, 480);
        GUIWindow* a = child(*root, L"a", 0, 0, 300, 100);
        a->getOptions().drawInClientOnly = true;
        a->getDrawOptions().texShape = texture(3, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFFFFFFu : 0u; });
        a->getDrawOptions().shapeDrawTypeX = a->getDrawOptions().shapeDrawTypeY = 1;
        GUIWindow* b = child(*root, L"b", 200, 0, 100, 100);
        b->getOptions().drawInClientOnly = true;
        b->getDrawOptions().texShape = solid(0xFFFFFFFFu);
        GUIWindow* inA = child(*a, L"inA", 0, 0, 300, 100);
        inA->getDrawOptions().texNormal = solid(GREEN);
        render(*root);
        EXPECT_EQ(at(40, 50), GREEN) << quality;                     // A's opaque texel
        EXPECT_EQ(at(150, 50), BLACK) << quality;                    // A's alpha-0 texel: discarded
        EXPECT_EQ(at(250, 50), quality ? BLACK : GREEN) << quality;  // B's shape
    }
}

TEST_F(GuiDrawGlTest, ClippingHoldsBeyondSevenNestedWindows) {
    for (bool quality : {false, true}) {
        device->clear(0, nullptr, gfx::CLEAR_TARGET, BLACK, 1.0f, 0);
        setGuiQualityStencil(quality);
        Ref<GUIWindow> root = window(L"root", 0, 0, 640, 480);
        GUIWindow* parent = root.get();
        const Ref<Texture2D> shape = solid(0xFFFFFFFFu);  // a clip shape is where the shape draws
        for (int i = 0; i < 10; ++i) {
            parent = child(*parent, L"n" + std::to_wstring(i), 10, 10, 300.0f - 20 * i, 300.0f - 20 * i);
            parent->getOptions().drawInClientOnly = true;
            parent->getDrawOptions().texShape = shape;
        }
        // n9 spans 100..220 on both axes; its child reaches 300.
        GUIWindow* last = child(*parent, L"last", 20, 20, 200, 200);
        last->getDrawOptions().texNormal = solid(GREEN);
        render(*root);
        EXPECT_EQ(at(200, 200), GREEN) << quality;
        EXPECT_EQ(at(230, 230), BLACK) << quality;
        EXPECT_EQ(at(250, 150), BLACK) << quality;
    }
}

TEST_F(GuiDrawGlTest, OneToOneBlitLandsOnExactPixels) {
    const auto pattern = [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 60u) << 16 | (y * 60u) << 8 | 0x20u; };
    Ref<GUIWindow> w = window(L"blit", 10, 20, 4, 4);
    w->getDrawOptions().texNormal = texture(4, 4, pattern);
    w->getDrawOptions().drawUseFRect = false;
    render(*w);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(at(10 + x, 20 + y), pattern(x, y)) << x << "," << y;
    EXPECT_EQ(at(9, 20), BLACK);
    EXPECT_EQ(at(14, 23), BLACK);
    EXPECT_EQ(at(10, 19), BLACK);
    EXPECT_EQ(at(13, 24), BLACK);
}

// Each top-level window clips its own children with bits counted from 1
// again. b's shape is opaque on its left quarter only; its child covers all of
// b and must not show through a's shape, left in the stencil by a (the
// stencil is cleared before b writes its shape). plain, which clips
// nothing, draws where bit 0 still says "no clip" and leaves the stencil as
// it found it.
TEST_F(GuiDrawGlTest, ALaterRootClipsOnlyToItsOwnShapes) {
    GUISystem& gui = *GUISystem::getInstance();
    const auto top = [&](const std::wstring& name, float x, float y, float w, float h) {
        Ref<GUIWindow> win = window(name, x, y, w, h);
        gui.addTopLevelWindow(win.get());
        return win.get();
    };
    GUIWindow* a = top(L"a", 400, 0, 200, 100);
    a->getOptions().drawInClientOnly = true;
    a->getDrawOptions().texShape = solid(0xFFFFFFFFu);
    a->getDrawOptions().texNormal = solid(RED);
    GUIWindow* b = top(L"b", 0, 0, 640, 100);
    b->getOptions().drawInClientOnly = true;
    b->getDrawOptions().texShape = texture(4, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFFFFFFu : 0u; });
    b->getDrawOptions().shapeDrawTypeX = b->getDrawOptions().shapeDrawTypeY = 1;
    child(*b, L"wide", 0, 0, 640, 100)->getDrawOptions().texNormal = solid(GREEN);
    top(L"plain", 0, 50, 640, 100)->getDrawOptions().texNormal = solid(0xFF0000FFu);

    gui.draw();
    ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), 0);
    EXPECT_EQ(at(100, 20), GREEN);
    EXPECT_EQ(at(350, 20), BLACK);
    EXPECT_EQ(at(500, 20), RED) << "b's child through a's shape";
    EXPECT_EQ(at(620, 20), BLACK);
    for (uint32_t x : {100u, 350u, 500u}) {
        EXPECT_EQ(at(x, 70), 0xFF0000FFu) << x;
        EXPECT_EQ(at(x, 120), 0xFF0000FFu) << x;
    }
    EXPECT_TRUE(device->stencilClearedTo(1, 1));
    EXPECT_FALSE(device->stencilClearedTo(1)) << "b's shape is still there: plain cleared nothing";
    GUISystem::resetForTests();
}

// A frame that redraws only a changed area leaves out the windows that
// paint only inside their rectangles outside it, and the windows clipped to
// such a window, yet shows the very picture a whole frame shows. The area is
// x 200..300, y 100..200. Around it: a window across its edge, a clipping
// panel beside it whose child reaches into it (cut away by the panel), a
// plain panel beside it whose child lies inside it, a window whose image is
// drawn unscaled and larger than itself, and one drawn on by a listener.
TEST_F(GuiDrawGlTest, APartialFrameLeavesOutWindowsBesideTheChangedAreaAndShowsTheSamePicture) {
    struct Listener : sigslot::has_slots<sigslot::single_threaded> {
        int calls = 0;
        void drawn(GUIWindow&, const bool&) { ++calls; }
    } listener;
    GUISystem& gui = *GUISystem::getInstance();
    const auto top = [&](const std::wstring& name, float x, float y, float w, float h, uint32_t argb) {
        Ref<GUIWindow> win = window(name, x, y, w, h);
        win->getDrawOptions().texNormal = solid(argb);
        gui.addTopLevelWindow(win.get());
        return win.get();
    };
    top(L"backdrop", 0, 0, 640, 480, 0xFF202040u);
    top(L"across", 150, 150, 100, 20, 0xFFFF8000u);
    top(L"farAway", 400, 300, 100, 100, 0xFF00FF00u);
    GUIWindow* clipping = top(L"clipping", 20, 20, 170, 170, 0xFF0000FFu);
    clipping->getOptions().drawInClientOnly = true;
    clipping->getDrawOptions().texShape = solid(0xFFFFFFFFu);
    child(*clipping, L"cutAway", 150, 150, 100, 100)->getDrawOptions().texNormal = solid(0xFFFFFF00u);
    GUIWindow* plain = top(L"plain", 20, 300, 60, 60, 0xFF808080u);
    child(*plain, L"inside", 200, -180, 40, 40)->getDrawOptions().texNormal = solid(0xFF00FFFFu);
    GUIWindow* unscaled = top(L"unscaled", 310, 140, 4, 4, 0u);
    unscaled->getDrawOptions().texNormal = texture(40, 40, [](uint32_t, uint32_t) { return 0xFFFF00FFu; });
    unscaled->getDrawOptions().drawTypeX = unscaled->getDrawOptions().drawTypeY = SDP_CLAMP;
    GUIWindow* listened = top(L"listened", 500, 20, 40, 40, 0xFFFFFFFFu);
    listened->drawnSelf.connect(&listener, &Listener::drawn);

    std::vector<uint32_t> whole;
    const uint64_t beforeWhole = GUISystem::windowsPaintedCount();
    gui.draw();
    const uint64_t paintedWhole = GUISystem::windowsPaintedCount() - beforeWhole;
    ASSERT_EQ(device->readPixels(*device->getBackBuffer(), whole), 0);
    EXPECT_EQ(paintedWhole, 9u);

    // The changed area drawn over with something else first, then redrawn
    // the way the game's partial frame does it.
    const gfx::Rect area{200, 100, 300, 200};
    device->setFrameClip(&area);
    device->clear(0, nullptr, gfx::CLEAR_TARGET | gfx::CLEAR_STENCIL, RED, 1.0f, 0);
    const FRect changed(200, 100, 300, 200);
    const uint64_t beforePartial = GUISystem::windowsPaintedCount();
    const int listenedBefore = listener.calls;
    gui.draw(&changed);
    const uint64_t paintedPartial = GUISystem::windowsPaintedCount() - beforePartial;
    device->setFrameClip(nullptr);
    ASSERT_EQ(device->readPixels(*device->getBackBuffer(), back), 0);

    // backdrop, across, inside, unscaled and listened; not farAway,
    // clipping, cutAway or plain.
    EXPECT_EQ(paintedPartial, 5u);
    EXPECT_EQ(listener.calls, listenedBefore + 1);
    ASSERT_EQ(back.size(), whole.size());
    size_t differing = 0;
    for (size_t i = 0; i < back.size(); ++i) differing += (back[i] | 0xFF000000u) != (whole[i] | 0xFF000000u);
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(at(220, 130), 0xFF00FFFFu);  // the plain panel's child
    EXPECT_EQ(at(210, 160), 0xFFFF8000u);  // the window across the edge
    EXPECT_EQ(at(280, 190), 0xFF202040u);  // the backdrop

    // A whole frame after it draws every window again.
    const uint64_t beforeAgain = GUISystem::windowsPaintedCount();
    gui.draw();
    EXPECT_EQ(GUISystem::windowsPaintedCount() - beforeAgain, paintedWhole);
    listened->drawnSelf.disconnect(&listener);
    GUISystem::resetForTests();
}

}  // namespace
