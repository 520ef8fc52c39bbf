#pragma once
// Process-wide state (singletons, injected sources, counters) registers how
// to put itself back to its start state, so a test program can start every
// case from a clean process state with one call, whatever it links.
#include <cstdint>

namespace platform::os {

// When a reset runs relative to the others: state that holds on to other
// state is reset before what it holds.
enum class ResetOrder : uint8_t {
    EngineObject,  // the engine object: owns the managers
    Managers,      // managers of input, sound, GUI, scene, fonts and textures
    Device,        // the device interface: every resource above draws on it
    EngineState,   // engine-wide settings, registries, files and counters
    Platform,      // windows, input devices, fonts, clocks and the environment
};

using ResetHook = void (*)();

// Registers a reset; meant for the initialiser of a namespace-scope
// constant in the file that owns the state, so a program that links the
// state also links its reset. Returns true.
bool registerTestReset(ResetOrder order, const char* name, ResetHook hook);

// Runs every registered reset, in ResetOrder, then in the order of
// registration.
void resetAllForTests();

}  // namespace platform::os

#define ORVO_TEST_RESET_CONCAT_INNER(a, b) a##b
#define ORVO_TEST_RESET_CONCAT(a, b) ORVO_TEST_RESET_CONCAT_INNER(a, b)

// ORVO_REGISTER_TEST_RESET(order, hook) at global scope of the .cpp that owns
// the state; hook is a function or a lambda without captures. The name is
// made unique, as files are compiled in batches.
#define ORVO_REGISTER_TEST_RESET(order, ...)                                                             \
    namespace {                                                                                          \
    [[maybe_unused]] const bool ORVO_TEST_RESET_CONCAT(testResetRegistered, __COUNTER__) =               \
        ::platform::os::registerTestReset(::platform::os::ResetOrder::order, #__VA_ARGS__, __VA_ARGS__); \
    }
