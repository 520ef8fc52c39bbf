// What the catalogue keeps for the player: the highscore lists, the saved
// games and the variant statistics, and the own appearance values an
// override replaced, read from and written to the profile file.
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/highscore.h"
#include "game/progress/profil_catalogue_link.h"
#include "game/progress/profil_manager.h"
#include "game/progress/variant_data.h"
#include "game/table/style/style_manager.h"

namespace Solitaire {

namespace {

// The manager the profiles' link leads to, if any.
const SolitaireManager* solitaireProfilLinkOwner = nullptr;

}  // namespace

void SolitaireManager::connectProfiles() {
    ProfilCatalogueLink& link = profilCatalogueLink();
    // Linked already: the variants hold the newer data, which reading the
    // profiles' stored copies again would replace.
    if (solitaireProfilLinkOwner == this && link.readVariantData) return;
    link.readVariantData = [this](Orvo::XMLNode& node) { readVariantData(node); };
    link.writeVariantData = [this](Orvo::XMLNode& node) { writeVariantData(node); };
    link.readHighscores = [this](Orvo::XMLNode& node) { readHighscores(node); };
    link.writeHighscores = [this](Orvo::XMLNode& node) { writeHighscores(node); };
    solitaireProfilLinkOwner = this;
    ProfilManager::getInstance().catalogueLinked();
}

void SolitaireManager::disconnectProfiles() {
    if (solitaireProfilLinkOwner != this) return;
    profilCatalogueLink() = {};
    solitaireProfilLinkOwner = nullptr;
}

VariantProgressSlots SolitaireManager::getProgressSlots() {
    VariantProgressSlots slots;
    for (const auto& categorie : categories_) {
        for (const auto& game : categorie->games) {
            for (const auto& variant : game->variants) {
                slots.push_back({categorie->getName(), game->getName(), variant->getName(), &variant->highscores,
                                 &variant->savedGame, &variant->variantStatistik});
            }
        }
    }
    return slots;
}

bool SolitaireManager::addHighscore() {
    if (!selectedVariant_) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_WARNING,
                         L"No highscore recorded: no variant is selected\n");
        return false;
    }
    Orvo::Ref<HighscoreEintrag> entry = makeFinishedGameHighscore(gameStatistik_.get());
    if (!entry) return false;
    const HighscoreEintrag* added = entry.get();
    HighscoreList& list = selectedVariant_->highscores;
    Solitaire::addHighscore(list, std::move(entry));
    for (const auto& kept : list) {
        if (kept.get() == added) return true;
    }
    return false;
}

void SolitaireManager::readHighscores(Orvo::XMLNode& node) {
    SavedAppearance saved;
    VariantProgressSlots slots = getProgressSlots();
    Solitaire::readHighscores(node, slots, saved);

    // The player's own values, kept in the file while an override replaced
    // them: shown again and held, so that the next variant without an
    // override keeps them.
    StyleManager& styles = StyleManager::getInstance();
    if (saved.background) {
        own_.background = *saved.background;
        own_.backgroundHeld = true;
        styles.selectBackground(own_.background);
    }
    if (saved.gameStyle) {
        own_.gameStyle = *saved.gameStyle;
        own_.gameStyleHeld = true;
        styles.selectGameStyle(own_.gameStyle);
    }
    if (saved.kartenset) {
        own_.kartenset = *saved.kartenset;
        own_.kartensetHeld = true;
        styles.selectKartenset(own_.kartenset);
    }
    if (saved.scale) {
        own_.scale = *saved.scale;
        own_.scaleHeld = true;
        styles.setVariantCardScale(own_.scale);
        styles.setScaleParam(styles.getScaleParam());
    }
    if (saved.styleParam) {
        own_.styleParam = *saved.styleParam;
        own_.styleParamHeld = true;
        styles.setStyleParam(own_.styleParam);
    }
}

void SolitaireManager::writeHighscores(Orvo::XMLNode& node) {
    SavedAppearance saved;
    if (own_.backgroundHeld) saved.background = own_.background;
    if (own_.kartensetHeld) saved.kartenset = own_.kartenset;
    if (own_.gameStyleHeld) saved.gameStyle = own_.gameStyle;
    if (own_.scaleHeld) saved.scale = own_.scale;
    if (own_.styleParamHeld) saved.styleParam = own_.styleParam;
    Solitaire::writeHighscores(node, getProgressSlots(), saved);
}

void SolitaireManager::readVariantData(Orvo::XMLNode& node) {
    VariantProgressSlots slots = getProgressSlots();
    Solitaire::readVariantData(node, slots);
}

void SolitaireManager::writeVariantData(Orvo::XMLNode& node) { Solitaire::writeVariantData(node, getProgressSlots()); }

}  // namespace Solitaire
