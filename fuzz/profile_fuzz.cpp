// The player's profiles ("profile.prf"): the file as the profile file
// reads it (mark, checks, backup) and the tree as the profile manager reads
// it (profiles, their progress, statistics and saved games).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/progress/profil_file.h"
#include "game/progress/profil_manager.h"
#include "game_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("orvo_fuzz_profile_" + std::to_string(::getpid()) + ".prf");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::filesystem::remove(file.string() + ".bak");
    fuzz::silenceLogger();
    Orvo::XMLNode fromFile;
    Solitaire::ProfilFile(file.wstring()).load(fromFile);
    return fuzz::readTree(data, size,
                          [](Orvo::XMLNode& root) { Solitaire::ProfilManager::getInstance().readConfig(root); });
}
