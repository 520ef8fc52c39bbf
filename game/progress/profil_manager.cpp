/*
 * Keeps the list of profiles and the active one, and moves them and the highscores between memory
 * and the profile file. A load drops the present profiles, lets ProfilFile read a tree and hands
 * it to readConfig; a save builds the tree in writeConfig and lets ProfilFile write it. The
 * manager owns one reference to each listed profile, while the active pointer holds none of its
 * own. Highscores pass through the catalogue link or wait in keptHighscores_ until catalogueLinked
 * hands them over.
 */
#include "game/progress/profil_manager.h"

#include <algorithm>

#include "game/progress/profil_catalogue_link.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

std::unique_ptr<ProfilManager>& profilManagerInstance() {
    static std::unique_ptr<ProfilManager> instance;
    return instance;
}

}  // namespace

ProfilManager& ProfilManager::getInstance() {
    auto& instance = profilManagerInstance();
    if (!instance) instance = std::make_unique<ProfilManager>();
    return *instance;
}

void ProfilManager::resetForTests() { profilManagerInstance().reset(); }

ProfilManager::ProfilManager() = default;

ProfilManager::~ProfilManager() { releaseAll(); }

void ProfilManager::releaseAll() {
    active_ = nullptr;
    // The list is moved out first, so code reached from a release finds an empty manager. No
    // signal is sent here; load emits its own.
    std::vector<Profil*> profiles = std::move(profiles_);
    profiles_.clear();
    for (Profil* profil : profiles) profil->release();
}

void ProfilManager::addProfil(Profil* profil) {
    // The caller's reference is taken over without an addRef, so a second entry for the same
    // profile would be released twice.
    if (!profil || std::find(profiles_.begin(), profiles_.end(), profil) != profiles_.end()) return;
    profiles_.push_back(profil);
    onProfilListChanged.emit();
    if (!active_) {
        active_ = profil;
        onActiveProfilChanged.emit(nullptr, profil);
    }
}

void ProfilManager::removeProfil(Profil* profil) {
    std::erase(profiles_, profil);
    if (profil && profil == active_) {
        active_ = nullptr;
        onActiveProfilChanged.emit(profil, nullptr);
    }
    onProfilListChanged.emit();
    // Released last, because the handlers above still receive the pointer.
    if (profil) profil->release();
}

void ProfilManager::setActiveProfil(Profil* profil) {
    Profil* old = active_;
    active_ = profil;
    onActiveProfilChanged.emit(old, profil);
}

Profil* ProfilManager::findProfil(const std::wstring& name) const { return Orvo::findByName(profiles_, name); }

void ProfilManager::syncKampagne(const Profil::KampagneLayout& layout) {
    for (Profil* profil : profiles_) profil->syncKampagne(layout);
}

void ProfilManager::setFilePath(const std::wstring& enginePath) { file_ = std::make_unique<ProfilFile>(enginePath); }

std::wstring ProfilManager::getFilePath() const { return file_ ? file_->getPath() : ProfilFile::defaultPath(); }

ProfilLoadResult ProfilManager::load() {
    // The old active profile stays alive through the signal, so its handler
    // can still take its data back.
    Profil* old = active_;
    if (old) old->addRef();
    releaseAll();
    onActiveProfilChanged.emit(old, nullptr);
    if (old) old->release();
    onProfilListChanged.emit();
    // Otherwise a load that finds no highscores would let the next save write those of the
    // previous file.
    keptHighscores_.clear();

    if (!file_) file_ = std::make_unique<ProfilFile>(ProfilFile::defaultPath());
    Orvo::XMLNode root;
    const ProfilLoadResult result = file_->load(root);
    if (result == ProfilLoadResult::LOADED || result == ProfilLoadResult::FROM_BACKUP) readConfig(root);
    return result;
}

bool ProfilManager::save() {
    // Load and save must share this object: it remembers when a damaged file could not be moved
    // aside and then refuses to save.
    if (!file_) file_ = std::make_unique<ProfilFile>(ProfilFile::defaultPath());
    Orvo::XMLNode root(ProfilFile::ROOT_NAME);
    writeConfig(root);
    return file_->save(root);
}

void ProfilManager::catalogueLinked() {
    const ProfilCatalogueLink& link = profilCatalogueLink();
    if (link.readHighscores && !keptHighscores_.isEmpty()) {
        // Emptied before the call, so the highscores are handed over only once.
        Orvo::XMLNode kept = std::move(keptHighscores_);
        keptHighscores_.clear();
        link.readHighscores(kept);
    }
    if (!link.readVariantData) return;
    for (Profil* profil : profiles_) {
        // Inactive profiles keep their variant data stored in themselves.
        if (profil->getIsActive()) link.readVariantData(profil->getProfileData());
    }
}

void ProfilManager::readConfig(Orvo::XMLNode& root) {
    for (auto& child : root.children) {
        // Bypasses addProfil, which would make the first profile active; the stored name decides
        // that below.
        if (child->name == L"PROFIL") profiles_.push_back(new Profil(*child));
    }
    onProfilListChanged.emit();
    if (const Orvo::XMLAttribute* name = root.findAttribute(L"ACTIVE_PROFIL")) {
        Profil* old = active_;
        active_ = findProfil(name->getValue());
        onActiveProfilChanged.emit(old, active_);
    }
    if (Orvo::XMLNode* highscores = root.getChild(L"HIGHSCORES")) {
        if (const auto& read = profilCatalogueLink().readHighscores) {
            read(*highscores);
        } else {
            keptHighscores_ = *highscores;
        }
    }
}

void ProfilManager::writeConfig(Orvo::XMLNode& root) {
    for (Profil* profil : profiles_) profil->writeConfig(root.addChild(L"PROFIL"));
    if (active_) root.addAttribute(L"ACTIVE_PROFIL", active_->getName());
    if (const auto& write = profilCatalogueLink().writeHighscores) {
        Orvo::XMLNode& highscores = root.addChild(L"HIGHSCORES");
        write(highscores);
    } else {
        // A copy, so later saves without a catalogue still have the highscores to write.
        auto highscores = std::make_unique<Orvo::XMLNode>(keptHighscores_);
        highscores->setName(L"HIGHSCORES");
        root.addChild(std::move(highscores));
    }
}

}  // namespace Solitaire

ORVO_REGISTER_TEST_RESET(Managers, [] { Solitaire::ProfilManager::resetForTests(); })
