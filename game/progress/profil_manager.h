#pragma once
// The list of profiles and the one active profile. The list holds one
// reference per profile; the active profile is one of them and holds none of
// its own. Changes are announced by onProfilListChanged and
// onActiveProfilChanged (old, new).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "game/progress/profil.h"
#include "game/progress/profil_file.h"

namespace Solitaire {

class ProfilManager {
public:
    static ProfilManager& getInstance();
    static void resetForTests();

    ProfilManager();
    ~ProfilManager();
    ProfilManager(const ProfilManager&) = delete;
    ProfilManager& operator=(const ProfilManager&) = delete;

    // Takes over the caller's reference; nothing when already listed.
    void addProfil(Profil* profil);
    void removeProfil(Profil* profil);
    // Emits onActiveProfilChanged (old, new), also when both are the same;
    // activating and deactivating is the handler's business.
    void setActiveProfil(Profil* profil);
    Profil* getActiveProfil() const { return active_; }
    uint32_t getProfilCount() const { return static_cast<uint32_t>(profiles_.size()); }
    Profil* getProfil(uint32_t index) const { return index < profiles_.size() ? profiles_[index] : nullptr; }
    Profil* findProfil(const std::wstring& name) const;
    void syncKampagne(const Profil::KampagneLayout& layout);

    // The file used by load and save; the user folder's "profile.prf" until
    // set.
    void setFilePath(const std::wstring& enginePath);
    std::wstring getFilePath() const;

    // Drops every profile and reads the file. The result tells a first start
    // (NO_FILE) from a damaged file; the game may tell the player.
    ProfilLoadResult load();
    // Writes every profile, the active one's name and the highscores. False
    // when the file could not be written; the previous file is then kept.
    bool save();

    // The catalogue has just been linked: what was loaded before it (the
    // highscores as read, the variant data of an active profile) goes to it
    // now, so that the next save does not write the empty lists over them.
    void catalogueLinked();

    void readConfig(Orvo::XMLNode& root);
    void writeConfig(Orvo::XMLNode& root);

    sigslot::signal0<> onProfilListChanged;
    sigslot::signal2<Profil*, Profil*> onActiveProfilChanged;

private:
    void releaseAll();

    std::vector<Profil*> profiles_;
    Profil* active_ = nullptr;
    std::unique_ptr<ProfilFile> file_;
    // The HIGHSCORES node as read, written back unchanged while no catalogue
    // is linked.
    Orvo::XMLNode keptHighscores_;
};

}  // namespace Solitaire
