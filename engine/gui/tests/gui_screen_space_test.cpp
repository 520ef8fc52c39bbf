#include "engine/gui/tests/gui_test_support.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/window/window.h"

namespace {

using namespace guitest;
namespace pw = platform::window;

// The GUI lays out in back-buffer pixels and takes mouse positions as the
// window layer maps them: both must name the same pixel when the back buffer
// is shown letter-boxed in a window of another size.
using GuiScreenSpace = GuiTest;

TEST_F(GuiScreenSpace, ALetterBoxedClickLandsOnTheWindowDrawnThere) {
    Orvo::setGuiScreenSizeForTests(1024, 768);
    GUIWindow* centre = addTop(L"Centre", 0, 0, 0, 0);
    Orvo::GUIRectParams& r = centre->getRectParams();
    r.position.x_rel = 0.5f;
    r.position.y_rel = 0.5f;
    r.position.x_off = -8.0f;
    r.position.y_off = -8.0f;
    r.size.x_off = 16.0f;
    r.size.y_off = 16.0f;
    centre->calcScreenRect();
    ASSERT_EQ(centre->getScreenRect(), Orvo::FRect(504, 376, 520, 392));

    pw::WindowParams params;
    params.rect = pw::Rect{0, 0, 800, 600};
    pw::WindowHandle window = pw::createWindow(params);
    ASSERT_NE(window, nullptr);
    // 1024 x 768 shown in the middle 600 columns of an 800 x 600 client.
    pw::setBackBufferMapping(window, pw::Size{1024, 768}, pw::Rect{100, 0, 700, 600});
    const struct {
        float clientX, clientY;
        const char* expected;
    } cases[] = {{400, 300, "Centre"}, {404, 304, "Centre"}, {100, 300, "none"}, {412, 300, "none"}};
    for (const auto& c : cases) {
        const pw::Point p = pw::clientToBackBuffer(window, c.clientX, c.clientY);
        GUIWindow* hit = gui().windowAt(static_cast<float>(p.x), static_cast<float>(p.y), Orvo::GUIHitFlags::PRESS);
        EXPECT_EQ(hit ? narrow(hit->getName()) : "none", c.expected) << c.clientX << "," << c.clientY;
    }
    pw::destroyWindow(window);
}

}  // namespace

namespace {

using namespace guitest;

TEST_F(GuiScreenSpace, ADeviceResetLaysTopLevelWindowsOutForTheNewSize) {
    GUIWindow* right = addTop(L"Right", 0, 0, 0, 10);
    right->getRectParams().position.x_rel = 0.5f;
    right->getRectParams().size.x_rel = 0.5f;
    GUIWindow* child = addChild(*right, L"Child", 0, 0, 0, 0);
    child->getRectParams().size.x_rel = 1.0f;
    right->calcScreenRect();
    ASSERT_EQ(child->getScreenRect(), Orvo::FRect(400, 0, 800, 0));

    Orvo::setGuiScreenSizeForTests(1920, 1080);
    Orvo::D3DInterface::getInstance().onDeviceReset.emit();
    EXPECT_EQ(right->getScreenRect(), Orvo::FRect(960, 0, 1920, 10));
    EXPECT_EQ(child->getScreenRect(), Orvo::FRect(960, 0, 1920, 0));
}

}  // namespace
