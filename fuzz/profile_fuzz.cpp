// The player's profiles ("profile.prf"): the file as the profile file
// reads it (mark, checks, backup) and the tree as the profile manager reads
// it (profiles, their progress, statistics and saved games).
#include <filesystem>
#include <fstream>
#include <system_error>

#include "game/progress/profil_file.h"
#include "game/progress/profil_manager.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzz::scratchFolder() / "profile.prf";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::silenceLogger();
    Orvo::XMLNode fromFile;
    Solitaire::ProfilFile(file.wstring()).load(fromFile);
    // The file, its backup and the damaged copies the reader kept aside:
    // each input starts from an empty folder.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratchFolder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return fuzz::readTree(data, size,
                          [](Orvo::XMLNode& root) { Solitaire::ProfilManager::getInstance().readConfig(root); });
}
