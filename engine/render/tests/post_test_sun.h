#pragma once
// The sun of the god-ray tests: every phase of the day lights along one
// direction, so the time of day changes nothing but the phase blend, and
// the clock stands at noon.
#include <string>

#include "engine/scene/sun_light_system.h"
#include "platform/os/numbers.h"
#include "testing/config_test_helpers.h"

namespace rendertest {

inline void setOneDirectionSun(Orvo::SunLightSystem& sun, float x, float y, float z) {
    const std::wstring direction = L"<LIGHTDIR X=\"" + platform::os::formatGeneral(x) + L"\" Y=\"" +
                                   platform::os::formatGeneral(y) + L"\" Z=\"" + platform::os::formatGeneral(z) +
                                   L"\"/>";
    std::wstring phases;
    for (const wchar_t* phase : {L"NACHT", L"MORGEN", L"MITTAG", L"ABEND"})
        phases += std::wstring(L"<") + phase + L">" + direction + L"</" + phase + L">";
    sun.readConfig(orvotest::parse(L"<SUN>" + phases + L"</SUN>"));
    sun.setTime(12, 0, 0);
}

}  // namespace rendertest
