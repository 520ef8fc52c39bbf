#pragma once
// The keyboard as the program sees it: key bytes by key code (bit 7 held),
// which keys went down since the previous poll, auto-repeat bookkeeping and
// the key signals. Filled and emitted by DirectInputInterface.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/sigslot.h"

namespace Orvo {

class KeyState {
public:
    KeyState();

    using KeySignal = sigslot::signal2<KeyState&, const unsigned char&>;
    // Every keyboard poll while the key is held.
    KeySignal onKeyHeld;
    KeySignal onKeyDown;
    // Went down or auto-repeated.
    KeySignal onKeyPressed;
    KeySignal onKeyUp;
    // Went down or auto-repeated, also while the console is open (the
    // others stay silent then).
    KeySignal onKeyPressedConsole;

    // False while the console is open, unless asked also in console.
    bool isKeyDown(unsigned char key, const bool& alsoInConsole = false) const;
    // All listed keys held; with exact, also no other key (a key listed
    // twice counts twice).
    bool isCombinationDown(const std::vector<unsigned char>& keys, const bool& exact,
                           const bool& alsoInConsole = false) const;
    // How many listed keys went down since the previous keyboard poll.
    int countNewlyPressed(const std::vector<unsigned char>& keys, const bool& alsoInConsole = false) const;

    // Mirrors the engine's console flag (kept by DirectInputInterface).
    void setConsoleOpen(bool open) { consoleOpen = open; }
    bool isConsoleOpen() const { return consoleOpen; }

    std::array<uint8_t, 256> keys{};
    std::array<uint8_t, 256> newlyPressed{};
    // tickCount of the last press or repeat.
    std::array<uint32_t, 256> repeatTimes{};
    // Set once the key has repeated since it went down.
    std::array<uint8_t, 256> repeating{};

private:
    bool consoleOpen = false;
};

}  // namespace Orvo
