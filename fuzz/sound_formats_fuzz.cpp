// Our text sound formats: global settings and sound banks.
#include <vector>

#include "engine/runtime/sound/sound_formats.h"
#include "fuzz_support.h"
#include "platform/audio/audio_types.h"

// Gives the same bytes to both text readers, one after the other, whatever the first makes of
// them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogger(), true);
    (void)quiet;
    // An empty input may come as a null pointer; null plus 0 still gives a valid empty range.
    const std::vector<uint8_t> bytes(data, data + size);
    platform::audio::GlobalSettings settings;
    Orvo::readGlobalSettings(bytes, settings, L"fuzz");
    platform::audio::SoundBankDesc desc;
    Orvo::readSoundBankDesc(bytes, desc, L"fuzz");
    return 0;
}
