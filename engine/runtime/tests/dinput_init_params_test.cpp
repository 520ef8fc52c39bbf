/*
 * Checks how DInputInitParams moves between its fields and the attributes of an XML node. The
 * reading tests build a node, call readConfig and compare the fields, which keep their defaults
 * where the node has no attribute. The writing tests depend on the DirectInputInterface singleton
 * as well: parameters that were passed to its init write the live input state, while unbound ones
 * write their own fields. Those tests reset the singleton before and after use, so that no binding
 * leaks from one test into the next.
 */
#include <gtest/gtest.h>

#include "engine/core/xml_node.h"
#include "engine/runtime/input/dinput_init_params.h"
#include "engine/runtime/input/direct_input_interface.h"

namespace Orvo {
namespace {

XMLNode nodeWith(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes) {
    XMLNode node(L"DINPUTINITPARAMS");
    for (const auto& [name, value] : attributes) node.addAttribute(name, value);
    return node;
}

TEST(DInputInitParams, DefaultsAndAbsentKeysStay) {
    DInputInitParams params;
    XMLNode empty(L"DINPUTINITPARAMS");
    // A node without attributes is not an error: the call still reports success and leaves the
    // fields at their defaults.
    EXPECT_TRUE(params.readConfig(&empty));
    EXPECT_FLOAT_EQ(params.mouseSensitivity, 1.0f);
    EXPECT_FALSE(params.bufferedKeyboard);
    EXPECT_FALSE(params.bufferedMouse);
    EXPECT_EQ(params.mousePollInterval, 20u);
    EXPECT_EQ(params.keyboardPollInterval, 20u);
    EXPECT_EQ(params.keyRepeatDelay, 500u);
    EXPECT_EQ(params.keyRepeatInterval, 200u);
    // Not a plain flag: 0 and 1 choose explicitly, while -1 leaves the choice to the desktop's own
    // setting.
    EXPECT_EQ(params.swapMouse, -1);
    EXPECT_FALSE(params.useWinApi);
    EXPECT_TRUE(params.scanDoubleClicks);
    EXPECT_FALSE(params.useHardwareCursor);
}

TEST(DInputInitParams, ReadsEveryKey) {
    // Each value differs from the default checked in the test above, so a key that readConfig
    // ignored would show up as a failed expectation.
    XMLNode node = nodeWith({{L"MOUSE_SENSITIVITY", L"1.5"},
                             {L"SCAN_DBL_CLICKS", L"0"},
                             {L"SWAP_MOUSE", L"1"},
                             {L"USE_WINAPI", L"1"},
                             {L"USE_HW_CURSOR", L"1"},
                             {L"BUFFERED_KEYBOARD", L"1"},
                             {L"MAX_POLL_RATE_KEYBOARD", L"15"},
                             {L"BUFFERED_MOUSE", L"1"},
                             {L"MAX_POLL_RATE_MOUSE", L"25"},
                             {L"KEY_REPEAT_RATE", L"400 50"}});
    DInputInitParams params;
    params.readConfig(&node);
    EXPECT_FLOAT_EQ(params.mouseSensitivity, 1.5f);
    EXPECT_FALSE(params.scanDoubleClicks);
    EXPECT_EQ(params.swapMouse, 1);
    EXPECT_TRUE(params.useWinApi);
    EXPECT_TRUE(params.useHardwareCursor);
    EXPECT_TRUE(params.bufferedKeyboard);
    EXPECT_EQ(params.keyboardPollInterval, 15u);
    EXPECT_TRUE(params.bufferedMouse);
    EXPECT_EQ(params.mousePollInterval, 25u);
    EXPECT_EQ(params.keyRepeatDelay, 400u);
    EXPECT_EQ(params.keyRepeatInterval, 50u);
}

TEST(DInputInitParams, OneRepeatValueSetsDelayAndInterval) {
    struct Case {
        const wchar_t* text;
        uint32_t delay, interval;
    };
    // One number fills both fields, so "300" gives 300 and 300. In "300  40" the doubled blank
    // still separates two numbers. An empty text changes nothing and leaves 500 and 200.
    for (const Case& c : {Case{L"300", 300, 300}, Case{L"300  40", 300, 40}, Case{L"", 500, 200}}) {
        XMLNode node = nodeWith({{L"KEY_REPEAT_RATE", c.text}});
        DInputInitParams params;
        params.readConfig(&node);
        EXPECT_EQ(params.keyRepeatDelay, c.delay) << c.text;
        EXPECT_EQ(params.keyRepeatInterval, c.interval) << c.text;
    }
}

std::vector<std::wstring> names(const XMLNode& node) {
    std::vector<std::wstring> result;
    for (const auto& attribute : node.attributes) result.push_back(attribute->name);
    return result;
}

TEST(DInputInitParams, WritesEveryKeyInOrderAndReadsBack) {
    // With no parameters bound to the singleton, writeConfig has to take the values from params
    // itself.
    DirectInputInterface::resetForTests();
    DInputInitParams params;
    params.mouseSensitivity = 0.5f;
    params.keyRepeatDelay = 450;
    params.keyRepeatInterval = 90;
    params.useWinApi = true;
    params.keyboardPollInterval = 12;
    XMLNode node(L"DINPUTINITPARAMS");
    EXPECT_TRUE(params.writeConfig(&node));
    // Compares order as well as content, so a moved, missing or additional attribute fails here.
    EXPECT_EQ(names(node),
              (std::vector<std::wstring>{L"MOUSE_SENSITIVITY", L"SWAP_MOUSE", L"USE_WINAPI", L"USE_HW_CURSOR",
                                         L"SCAN_DBL_CLICKS", L"BUFFERED_KEYBOARD", L"BUFFERED_MOUSE",
                                         L"MAX_POLL_RATE_KEYBOARD", L"MAX_POLL_RATE_MOUSE", L"KEY_REPEAT_RATE"}));
    EXPECT_EQ(node.findAttribute(L"KEY_REPEAT_RATE")->getValue(), L"450 90");
    DInputInitParams back;
    back.readConfig(&node);
    EXPECT_FLOAT_EQ(back.mouseSensitivity, 0.5f);
    EXPECT_TRUE(back.useWinApi);
    EXPECT_EQ(back.keyboardPollInterval, 12u);
    EXPECT_EQ(back.keyRepeatInterval, 90u);
    DirectInputInterface::resetForTests();
}

TEST(DInputInitParams, BoundParametersWriteTheCurrentSettings) {
    DirectInputInterface::resetForTests();
    DInputInitParams params;
    // Binds params to the interface. From here on the live state counts for writeConfig, not the
    // fields of params.
    ASSERT_TRUE(DirectInputInterface::getInstance().init(&params));
    DirectInputState& state = DirectInputInterface::getDirectInputState();
    state.keyRepeatDelay = 250;
    state.keyRepeatInterval = 30;
    state.sensitivity = 3.0f;
    XMLNode node(L"DINPUTINITPARAMS");
    params.writeConfig(&node);
    EXPECT_EQ(node.findAttribute(L"KEY_REPEAT_RATE")->getValue(), L"250 30");
    // Writing also updates the bound object: its delay was still the default 500 before the call.
    EXPECT_EQ(params.keyRepeatDelay, 250u) << "copied back into the parameters";
    EXPECT_FLOAT_EQ(node.findAttribute(L"MOUSE_SENSITIVITY")->getFloat(), 3.0f);
    // Drops the binding before the local params goes out of scope.
    DirectInputInterface::resetForTests();
}

}  // namespace
}  // namespace Orvo
