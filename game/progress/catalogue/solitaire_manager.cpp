/*
 * Owns the loaded category tree and answers questions about it: which variants exist, which one is
 * selected and which preview file belongs to the selection. Loading builds the tree, then links it
 * to the profiles and fills the first panel, both of which need the entries in place. The
 * selection consists of plain pointers into the tree, so it is valid only as long as the manager
 * keeps its categories.
 */
#include "game/progress/catalogue/solitaire_manager.h"

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/progress/profil_catalogue_link.h"
#include "game/table/stats/statistik.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

std::unique_ptr<SolitaireManager>& solitaireManagerSlot() {
    // Made first so that it is destroyed after the manager, whose destructor
    // empties it at program exit.
    [[maybe_unused]] static ProfilCatalogueLink& link = profilCatalogueLink();
    static std::unique_ptr<SolitaireManager> instance;
    return instance;
}

// A language file named by TEXT_FILE; one that cannot be read merges an
// empty node.
void mergeCatalogueTexts(const std::wstring& file) {
    Orvo::XMLNode texts;
    if (!Orvo::loadConfig(texts, file, Orvo::CONFIG_SOURCE_FILE)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                         L"Catalogue: cannot read the text file \"" + file + L"\"\n");
    }
    // Without a language manager the texts just read are dropped.
    Orvo::LanguageManager* languages = Orvo::OrvoEngine::getInstance()->getLanguageManager();
    if (languages) languages->loadTexts(texts);
}

}  // namespace

ORVO_REGISTER_TEST_RESET(Managers, [] { SolitaireManager::resetForTests(); })

SolitaireManager& SolitaireManager::getInstance() {
    auto& instance = solitaireManagerSlot();
    if (!instance) instance = std::make_unique<SolitaireManager>();
    return *instance;
}

void SolitaireManager::resetForTests() { solitaireManagerSlot().reset(); }

SolitaireManager::SolitaireManager() = default;

// Runs before the members are destroyed, so the profiles lose their link while the categories it
// leads to still exist.
SolitaireManager::~SolitaireManager() { disconnectProfiles(); }

void SolitaireManager::loadCatalogue(Orvo::XMLNode& root) {
    for (const Orvo::XMLNode& child : root.childrenNamed(L"TEXT_FILE")) {
        if (const Orvo::XMLAttribute* file = child.findAttribute(L"FILE")) mergeCatalogueTexts(file->getValue());
    }
    for (Orvo::XMLNode& child : root.childrenNamed(L"KATEGORIE"))
        categories_.push_back(Orvo::Ref<SolCategorie>::adopt(new SolCategorie(child)));
    // A separate pass that only logs; the two known names were handled above, and a new kind of
    // entry must be added to this test too.
    for (const auto& child : root.children) {
        if (child->name != L"TEXT_FILE" && child->name != L"KATEGORIE") {
            Orvo::logMessage(
                Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING,
                L"Catalogue: unknown entry " + child->name + L" (" + child->describeSource() + L") skipped\n");
        }
    }
    // Comes after the categories because profile data loaded earlier is handed to the variants at
    // once and needs them to exist.
    connectProfiles();
    fillKategoriePanel();
}

// The pointers are borrowed from the tree and must not outlive the manager.
std::vector<SolVariant*> SolitaireManager::getAllVariants() const {
    std::vector<SolVariant*> all;
    for (const auto& categorie : categories_) {
        for (const auto& game : categorie->games) {
            for (const auto& variant : game->variants) all.push_back(variant.get());
        }
    }
    return all;
}

bool SolitaireManager::selectVariant(const std::wstring& c, const std::wstring& g, const std::wstring& v) {
    for (const auto& categorie : categories_) {
        if (categorie->getName() != c) continue;
        for (const auto& game : categorie->games) {
            if (game->getName() != g) continue;
            if (SolVariant* variant = game->findVariant(v)) {
                // All three are set together, only after the full path has matched, so a failed
                // search never leaves a mixed selection. The panels' highlighted entries are not
                // touched here.
                selectedCategorie_ = categorie.get();
                selectedGame_ = game.get();
                selectedVariant_ = variant;
                return true;
            }
        }
    }
    return false;
}

// The most specific selection decides, even when its file name is empty; a category alone has no
// picture and gives the default.
std::wstring SolitaireManager::getPreviewFile() const {
    if (selectedVariant_) return selectedVariant_->previewFile;
    if (selectedGame_) return selectedGame_->previewFile;
    return DEFAULT_PREVIEW_FILE;
}

}  // namespace Solitaire
