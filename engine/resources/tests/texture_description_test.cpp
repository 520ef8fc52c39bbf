// Creation parameters, size limits and the parts of loading that need no
// device.
#include <gtest/gtest.h>

#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_3d.h"
#include "engine/resources/textures/texture_cube.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/runtime/texture_params.h"
#include "texture_test_support.h"

namespace {

using namespace Orvo;
using texturetest::parseNode;

// Covers the texture code that runs without a device: reading creation parameters, limiting sizes,
// rounding to powers of two, and the load and suspend states of a texture that has no device data.
// Quality overrides, texture defaults and the texture clock are shared by the whole process, so
// the fixtures reset the first two around their tests and the clock test restores the third. The
// suspend tests change the state directly, or set the clock and call checkAutoSuspend(), and then
// read it back.
TEST(TextureCreateParams, FileInfoKeysAndReset) {
    // One node carries the keys of all three parameter types, and each type picks its own: Width
    // and Height for 2D, DEpth for volumes, Size for cubes.
    auto node = parseNode(
        L"<FILE_INFO MipLevels=\"3\" Pool=\"DEFAULT\" Filter=\"LINEAR\" MipFilter=\"BOX\" ColorKey=\"ff00ff00\" "
        L"Format=\"A8R8G8B8\" Width=\"100\" Height=\"60\" DEpth=\"7\" Size=\"32\">"
        L"<Usage> \"|RENDERTARGET|\" \"|DYNAMIC|\" \"|NOPE|\" </Usage></FILE_INFO>");
    Texture2DCreateParams p2;
    p2.readConfig(*node);
    EXPECT_EQ(p2.mipLevels, 3);
    EXPECT_EQ(p2.pool, TEXPOOL_DEFAULT);
    EXPECT_EQ(p2.filter, TEXFILTER_LINEAR);
    EXPECT_EQ(p2.mipFilter, TEXFILTER_BOX);
    // The colour key is read as hexadecimal without a prefix.
    EXPECT_EQ(p2.colorKey, 0xFF00FF00u);
    EXPECT_EQ(p2.format, 21u);
    // Usage words are quoted and framed by bars, and their bits are combined. The unknown |NOPE|
    // adds nothing and does not stop the others from being read.
    EXPECT_EQ(p2.usage, TEXUSAGE_RENDERTARGET | TEXUSAGE_DYNAMIC);
    EXPECT_EQ(p2.width, 100);
    EXPECT_EQ(p2.height, 60);

    Texture3DCreateParams p3;
    p3.readConfig(*node);
    EXPECT_EQ(p3.depth, 7);
    TextureCubeCreateParams pc;
    pc.readConfig(*node);
    EXPECT_EQ(pc.size, 32);

    // Reading again resets every field first; unknown words keep the default.
    auto other = parseNode(L"<FILE_INFO Pool=\"SOMEWHERE\" Filter=\"linear\" Format=\"D3DFMT_DXT5\"/>");
    // The same object is read a second time, so a value left from the first node would show, such
    // as the width of 100 where -1 is expected.
    p2.readConfig(*other);
    EXPECT_EQ(p2.mipLevels, 1);
    EXPECT_EQ(p2.usage, 0u);
    EXPECT_EQ(p2.pool, TEXPOOL_MANAGED);
    // Filter words are matched with their case: "linear" is not LINEAR and falls back to the
    // default.
    EXPECT_EQ(p2.filter, TEXFILTER_NONE);
    EXPECT_EQ(p2.colorKey, 0u);
    // Formats are accepted with the D3DFMT_ prefix as well as by the bare name used in the first
    // node.
    EXPECT_EQ(p2.format, uint32_t(platform::gfx::FMT_DXT5));
    EXPECT_EQ(p2.width, -1);
    EXPECT_EQ(p2.height, -1);
}

// The overrides are one global object. Resetting it before and after keeps a test from seeing or
// leaving behind changed values.
class SizeLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { TextureQualityOverrides::resetForTests(); }
    void TearDown() override { TextureQualityOverrides::resetForTests(); }
};

TEST_F(SizeLimitsTest, NothingChangesWhileEveryOverrideIsOff) {
    // Both limits are switched on and 512 lies above the maximum of 128, yet the record's limits
    // take effect only once some override is active.
    TextureSizeLimits limits(64, 128, true, true);
    // The scales start at 0 to show that apply() writes them even when the size stays the same.
    float sx = 0, sy = 0;
    uint32_t w = 512, h = 16;
    limits.apply(sx, sy, w, h);
    EXPECT_EQ(w, 512u);
    EXPECT_EQ(h, 16u);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
}

TEST_F(SizeLimitsTest, LimitsUnderOverrides) {
    struct Case {
        const char* what;
        TextureQualityOverrides overrides;
        TextureSizeLimits limits;
        uint32_t w, h, outW, outH;
    };
    // This override halves the size, and most rows below use it as the one that makes the record's
    // own limits count.
    TextureQualityOverrides scaleHalf;
    scaleHalf.useGlobalScale = true;
    scaleHalf.globalScale = 0.5f;
    TextureQualityOverrides globalMax;
    globalMax.useGlobalMaxSize = true;
    globalMax.globalMaxSize = 100;
    // Built on the half scale, so the last row first shrinks 256 x 64 to 128 x 32. The minimum of
    // 200 then lifts the width to 200, but the height goes back to 64 and no further, its original
    // size.
    TextureQualityOverrides globalMin = scaleHalf;
    globalMin.useGlobalMinSize = true;
    globalMin.globalMinSize = 200;
    // Two rows worth tracing: with a record minimum of 100, 256 halves to 128 and passes, while 64
    // halves to 32 and is put back to 64, since 100 would enlarge it. With a record maximum of 40,
    // 256 halves to 128 and is cut to 40, while 64 becomes 32 and fits. Switching the minimum off
    // also switches off the scaling, so that row keeps 256 x 64.
    const Case cases[] = {
        {"half scale, record minimum 0 on", scaleHalf, TextureSizeLimits(0, 0xFFFFFFFFu, true, true), 256, 64, 128, 32},
        {"half scale stops at the record minimum", scaleHalf, TextureSizeLimits(100, 0xFFFFFFFFu, true, true), 256, 64,
         128, 64},
        {"minimum off keeps the size", scaleHalf, TextureSizeLimits(64, 0xFFFFFFFFu, false, true), 256, 64, 256, 64},
        {"global maximum wins over the record", globalMax, TextureSizeLimits(0, 50, true, true), 256, 64, 100, 64},
        {"record maximum under an override", scaleHalf, TextureSizeLimits(0, 40, true, true), 256, 64, 40, 32},
        {"global minimum never enlarges", globalMin, TextureSizeLimits(0, 0xFFFFFFFFu, true, true), 256, 64, 200, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole override set is replaced, so nothing from the previous row stays active.
        TextureQualityOverrides::get() = c.overrides;
        float sx = 0, sy = 0;
        uint32_t w = c.w, h = c.h;
        c.limits.apply(sx, sy, w, h);
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
        // The scales are the final size divided by the original, after all limits: in the last row
        // 200 / 256 = 0.78125 across and 1 down.
        EXPECT_FLOAT_EQ(sx, float(c.outW) / float(c.w));
        EXPECT_FLOAT_EQ(sy, float(c.outH) / float(c.h));
    }
}

TEST_F(SizeLimitsTest, QualityNodeSizesAndSwitches) {
    // "64 0": size 64 with the minimum switched off.
    auto node = parseNode(L"<QUALTIY MIN_SIZE=\"64 0\" MAX_SIZE=\"  512  \"/>");
    // Both switches start off. MAX_SIZE holds a lone number, which turns its switch on, and the
    // spaces around it are ignored.
    TextureSizeLimits limits(1, 2, false, false);
    limits.readConfig(*node);
    EXPECT_EQ(limits.minSize, 64u);
    EXPECT_FALSE(limits.useMinSize);
    EXPECT_EQ(limits.maxSize, 512u);
    EXPECT_TRUE(limits.useMaxSize);
    // The node is left as written.
    EXPECT_EQ(node->findAttribute(L"MAX_SIZE")->getValue(), L"  512  ");

    // A quarter scale would make the width 64, but the minimum was switched off by the node, so no
    // scaling takes place.
    TextureQualityOverrides::get().useGlobalScale = true;
    TextureQualityOverrides::get().globalScale = 0.25f;
    float sx = 0, sy = 0;
    uint32_t w = 256, h = 128;
    limits.apply(sx, sy, w, h);
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(h, 128u);
}

TEST(PowerOfTwo, RoundsUpOnlyWhenNeeded) {
    // Zero stays zero. For 0x80000001 the next power of two does not fit into 32 bits and the
    // result is 0x80000000, which is below the input.
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1},
                                                   {2, 2},
                                                   {3, 4},
                                                   {60, 64},
                                                   {64, 64},
                                                   {65, 128},
                                                   {100, 128},
                                                   {65536, 65536},
                                                   {65537, 131072},
                                                   {0, 0},
                                                   {0x80000001u, 0x80000000u}};
    for (auto [in, out] : cases) EXPECT_EQ(roundUpToPowerOfTwo(in), out) << in;
}

// A texture takes over the global defaults when it is constructed, so they must be back in their
// initial state before a test makes one.
class TextureNoDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { TextureDefaults::resetForTests(); }
    void TearDown() override { TextureDefaults::resetForTests(); }
};

TEST_F(TextureNoDeviceTest, DescriptionWithoutFileIsNotLoaded) {
    auto node = parseNode(
        L"<TEXTUR2D NAME=\"nofile\" CAN_SUPEND=\"0\" AUTO_SUPEND_TIME=\"700\" FILTER_DEFAULT=\"0\">"
        L"<APPLY_FILTER>\"|a|\"\"|b|\"</APPLY_FILTER><DONT_APPLY_FILTER>\"|c|\"</DONT_APPLY_FILTER>"
        L"<FILE_INFO Width=\"10\" Height=\"20\"/></TEXTUR2D>");
    Texture2D texture;
    // The load fails for want of a FILE node, but the attributes, filter lists and sizes have been
    // read by then, as the checks below show.
    EXPECT_FALSE(texture.loadFromConfig(*node, TextureSizeLimits()));
    EXPECT_FALSE(texture.isLoaded());
    EXPECT_EQ(texture.getName(), L"nofile");
    EXPECT_FALSE(texture.canSuspend());
    EXPECT_EQ(texture.getAutoSuspendTime(), 700u);
    EXPECT_FALSE(texture.getFilterDefault());
    // Filter lists use the same quoted, bar-framed words as Usage, and keep their order.
    EXPECT_EQ(texture.getApplyFilter(), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(texture.getDontApplyFilter(), (std::vector<std::wstring>{L"c"}));
    EXPECT_EQ(texture.getCreateParams().width, 10);
    EXPECT_EQ(texture.getSource(), SOURCE_DESCRIPTION);
    // The accessor returns a pointer to the handle, which can be dereferenced even with nothing
    // loaded; the handle itself is null.
    EXPECT_EQ(*texture.getD3DTexture(), nullptr);

    // A missing file: the name is still recorded.
    auto missing = parseNode(L"<TEXTUR2D NAME=\"m\"><FILE FILENAME=\"no\\such\\file.png\"/></TEXTUR2D>");
    EXPECT_FALSE(texture.loadFromConfig(*missing, TextureSizeLimits()));
    EXPECT_EQ(texture.getFileName(), L"no\\such\\file.png");
    // The filter lists were emptied by the new load.
    EXPECT_TRUE(texture.getApplyFilter().empty());

    Texture3D volume;
    EXPECT_FALSE(volume.loadFromConfig(*node));
    TextureCube cube;
    EXPECT_FALSE(cube.loadFromConfig(*node));
}

TEST_F(TextureNoDeviceTest, SuspendOnCreateDefersEverything) {
    // Must be set before the texture is constructed, because the constructor already puts it into
    // the suspended state.
    TextureDefaults::get().suspendOnCreate = true;
    Texture2D texture;
    EXPECT_TRUE(texture.isSuspended());
    // Created while suspended: loaded without device data, size known.
    EXPECT_TRUE(texture.create(100, 60, 1, 0, 21, TEXPOOL_MANAGED));
    EXPECT_TRUE(texture.isLoaded());
    // The size is answered from the creation parameters and does not wake the texture, which is
    // still suspended afterwards.
    EXPECT_EQ(texture.getWidth(), 100u);
    EXPECT_EQ(texture.getRect(), (TexRect{0, 0, 100, 60}));
    EXPECT_TRUE(texture.isSuspended());
    EXPECT_EQ(texture.peekD3DTexture(), nullptr);
}

TEST_F(TextureNoDeviceTest, AutoSuspendFollowsTheClockUnsigned) {
    // The clock is a global that other tests read too, so its value is put back at the end.
    const uint32_t savedClock = textureClock;
    Texture2D texture;
    texture.setAutoSuspend(true, 5000);
    texture.setLastUse(10000);
    // The idle time must exceed the limit: 15000 - 10000 is exactly 5000 and the texture stays,
    // one tick later it is 5001 and it goes.
    textureClock = 15000;
    texture.checkAutoSuspend();
    EXPECT_FALSE(texture.isSuspended());
    textureClock = 15001;
    texture.checkAutoSuspend();
    EXPECT_TRUE(texture.isSuspended());

    // Wrapped clock: last use just before the wrap.
    Texture2D wrapped;
    wrapped.setAutoSuspend(true, 100);
    // Unsigned subtraction carries over the wrap: from 0xFFFFFFF0 to 50 is 16 + 50 = 66, below the
    // limit of 100, and to 0x60 it is 16 + 96 = 112, above it.
    wrapped.setLastUse(0xFFFFFFF0u);
    textureClock = 50;
    wrapped.checkAutoSuspend();
    EXPECT_FALSE(wrapped.isSuspended());
    textureClock = 0x60;
    wrapped.checkAutoSuspend();
    EXPECT_TRUE(wrapped.isSuspended());

    // Not allowed to suspend, or auto-suspend off: stays.
    Texture2D fixed;
    // With a limit of 0 the texture would be overdue at once, so what holds it is
    // setCanSuspend(false).
    fixed.setAutoSuspend(true, 0);
    fixed.setCanSuspend(false);
    fixed.setLastUse(0);
    textureClock = 100000;
    fixed.checkAutoSuspend();
    EXPECT_FALSE(fixed.isSuspended());
    // Auto-suspend is off unless asked for, so the long idle time has no effect here.
    Texture2D manual;
    manual.setLastUse(0);
    manual.checkAutoSuspend();
    EXPECT_FALSE(manual.isSuspended());
    textureClock = savedClock;
}

// Deriving from has_slots lets sigslot drop the connections when the log is destroyed, which
// happens before the texture goes since the log is declared after it.
struct SignalLog : sigslot::has_slots<> {
    std::vector<std::string> events;
    void suspended(BaseTexture&) { events.push_back("suspended"); }
    void resumed(BaseTexture&) { events.push_back("resumed"); }
};

TEST_F(TextureNoDeviceTest, SuspendSignalsOnlyWhenEnabled) {
    Texture2D texture;
    SignalLog log;
    texture.onSuspended.connect(&log, &SignalLog::suspended);
    texture.onResumed.connect(&log, &SignalLog::resumed);
    // Signals are off at first: this round changes the state without reporting it.
    texture.setSuspended(true);
    texture.setSuspended(false);
    EXPECT_TRUE(log.events.empty());
    texture.setSignalsEnabled(true);
    texture.setSuspended(true);
    // Setting the state it already has is no change and sends no signal, so the four calls leave
    // one entry of each kind.
    texture.setSuspended(true);
    texture.setSuspended(false);
    texture.setSuspended(false);
    EXPECT_EQ(log.events, (std::vector<std::string>{"suspended", "resumed"}));
    // The copy keeps the flag (and starts unconnected).
    Texture2D copy(texture);
    EXPECT_TRUE(copy.areSignalsEnabled());
    // Identity is not copied: the copy has a new ID and starts with a single reference of its own.
    EXPECT_NE(copy.getID(), texture.getID());
    EXPECT_EQ(copy.getRefCount(), 1);
}

}  // namespace
