#pragma once
// Cues of the card table: played once through the default sound bank.
#include <string>

namespace Solitaire {

// Nothing without a sound interface, without a default bank, for an empty
// name or for a name the bank does not know.
void playSound(const std::wstring& cueName);

}  // namespace Solitaire
