#pragma once
// Card wishes of an arrangement: which card the deal must lay at which place
// of a pile, and the concrete requirement a wish resolves to against the card
// below it.
#include <array>
#include <cstdint>
#include <string>

namespace Solitaire {

struct KartenWunsch {
    int32_t farbe = 9;   // suit rule, ALLES
    int32_t wert = 17;   // rank rule, ALLES
    uint32_t place = 0;  // place along the arrangement chain
    uint8_t faceUp = 0;
    std::array<float, 4> key{};
    std::array<float, 4> lock{};
    float wildcardProp = -1.0f;  // -1: the pile's own chance
    float jokerProp = -1.0f;
    int32_t serial = 0;
    std::wstring userName;

    // The next value of the process-wide counter that numbers new wishes.
    static int32_t takeSerial();
};

struct KartenAnforderung {
    int32_t farbe = 9;
    int32_t wert = 17;
    uint8_t faceUp = 0;
    std::array<float, 4> key{};
    std::array<float, 4> lock{};
    float wildcardProp = -1.0f;
    float jokerProp = -1.0f;
    int32_t serial = 0;
    int32_t reserved = 0;
    std::wstring userName;
};

}  // namespace Solitaire
