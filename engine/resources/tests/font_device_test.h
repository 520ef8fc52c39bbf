#pragma once
// A graphics device with a fresh font manager: the manager (and with it
// every glyph page) goes before the device does.
#include "engine/resources/fonts/font_interface.h"
#include "testing/gl_engine_device.h"

namespace resourcetest {

class FontDeviceTest : public EngineDeviceTest {
protected:
    void SetUp() override {
        Orvo::D3DXFontInterface::resetForTests();
        EngineDeviceTest::SetUp();
    }
    void TearDown() override {
        Orvo::D3DXFontInterface::resetForTests();
        EngineDeviceTest::TearDown();
    }

    Orvo::D3DXFontInterface& fonts() { return *Orvo::D3DXFontInterface::getInstance(); }
};

}  // namespace resourcetest
