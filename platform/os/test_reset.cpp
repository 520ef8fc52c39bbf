#include "platform/os/test_reset.h"

#include <algorithm>
#include <vector>

namespace platform::os {

namespace {

struct RegisteredReset {
    ResetOrder order;
    const char* name;
    ResetHook hook;
};

// Constructed on first use: registrations run during static initialisation
// of other files, in an order nobody controls.
std::vector<RegisteredReset>& registeredResets() {
    static std::vector<RegisteredReset> resets;
    return resets;
}

}  // namespace

bool registerTestReset(ResetOrder order, const char* name, ResetHook hook) {
    registeredResets().push_back({order, name, hook});
    return true;
}

void resetAllForTests() {
    std::vector<RegisteredReset> resets = registeredResets();
    std::stable_sort(resets.begin(), resets.end(),
                     [](const RegisteredReset& a, const RegisteredReset& b) { return a.order < b.order; });
    for (const RegisteredReset& reset : resets) reset.hook();
}

}  // namespace platform::os
