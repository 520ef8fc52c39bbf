/*
 * Turns the catalogue's XML nodes into a tree of counted entries and hands out their preview
 * pictures. Each constructor reads its own node and builds its children from the nested ones, so
 * building a category builds the whole branch below it. A game draws its default picture and its
 * star total from its finished variants, so those are built before the game's own keys are read.
 * Pictures loaded from files stay out of the entries, in one cache keyed by file name; it grows
 * when a preview is asked for and shrinks when unused ones are released.
 */
#include "game/progress/catalogue/sol_catalogue.h"

#include <map>

#include "engine/core/logger.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "platform/os/numbers.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

// A texture the texture manager already holds, or null.
Orvo::Texture2D* catalogueNamedTexture(const std::wstring& name) {
    Orvo::Texture2D* texture = nullptr;
    Orvo::TextureManager::getInstance()->findTexture2D(name, texture);
    return texture;
}

// The pictures loaded from files, by file name, while they are shown.
std::map<std::wstring, Orvo::Ref<Orvo::Texture2D>>& cataloguePreviews() {
    static std::map<std::wstring, Orvo::Ref<Orvo::Texture2D>> previews;
    return previews;
}

// The key's value into target when the node has it.
void readCatalogueText(const Orvo::XMLNode& node, const wchar_t* key, std::wstring& target) {
    // An absent key leaves target as it was, so a caller can set a default first and let the key
    // replace it.
    if (const Orvo::XMLAttribute* attribute = node.findAttribute(key)) target = attribute->getValue();
}

}  // namespace

// A texture of its own loaded from the file. A picture that does not load
// is handed out all the same: the texture decides what it shows. Its pixels
// are read when it is first drawn: the free-game panel is filled at start
// and whenever a game is chosen, shown or not.
Orvo::Ref<Orvo::Texture2D> acquireCataloguePreview(const std::wstring& file) {
    // The lookup inserts an empty reference for a new file name, and held refers to that map slot,
    // so filling it below also fills the cache. Later calls for the same name find it set and
    // share the one texture.
    Orvo::Ref<Orvo::Texture2D>& held = cataloguePreviews()[file];
    if (!held) {
        held = Orvo::makeRef<Orvo::Texture2D>();
        // Suspended before loadFromFile, so that the load leaves the pixels for the first drawing.
        held->suspend();
        held->loadFromFile(file, Orvo::TextureSizeLimits(), Orvo::Texture2DCreateParams());
    }
    return held;
}

void releaseUnusedCataloguePreviews() {
    auto& previews = cataloguePreviews();
    for (auto it = previews.begin(); it != previews.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the picture. With a
        // panel still holding it the count is at least 2 and the entry stays. Callers must
        // therefore drop their own reference before calling this.
        if (!it->second || it->second->getRefCount() <= 1) {
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = previews.erase(it);
        } else {
            ++it;
        }
    }
}

size_t heldCataloguePreviewCount() { return cataloguePreviews().size(); }

// A named picture wins over a file. The loaded picture is returned but not stored in the entry; a
// reference kept here would hold its count above 1 and the cache could never let it go.
Orvo::Ref<Orvo::Texture2D> SolVariant::getPreview() const {
    if (preview) return preview;
    return previewFromFile ? acquireCataloguePreview(previewFile) : Orvo::Ref<Orvo::Texture2D>();
}

Orvo::Ref<Orvo::Texture2D> SolSolitaire::getPreview() const {
    if (preview) return preview;
    return previewFromFile ? acquireCataloguePreview(previewFile) : Orvo::Ref<Orvo::Texture2D>();
}

SolVariant::SolVariant(Orvo::XMLNode& node) : CatalogueEntry(node, L"VAR_") {
    reportUnknownCatalogueKeys(
        node,
        {L"FILE", L"TUTORIAL_FILE", L"START_TUTORIAL", L"SHOW_TUTORIAL", L"SHOW_EXTENDEDTUTORIAL", L"HELP_FILE",
         L"PREVIEW_FILE", L"PREVIEW", L"GAMENAME", L"UNLOCKS_PRE", L"UNLOCKS", L"UNLOCKS_POST", L"PUNKTE", L"COMBO",
         L"TIME", L"VERH", L"EXTRA_CARDS", L"REST_CARDS"},
        {});
    // FILE comes first because it supplies the default picture and tutorial names, which
    // TUTORIAL_FILE and PREVIEW_FILE may replace further down. A FILE without a dot sets neither
    // default. A variant without FILE is only logged and still joins its game.
    if (const Orvo::XMLAttribute* attribute = node.findAttribute(L"FILE")) {
        file = attribute->getValue();
        if (file.find(L'.') != std::wstring::npos) {
            const std::wstring base = catalogueFileBase(file);
            previewFile = base + L".png";
            tutorialFile = base + L".tut";
        }
    } else {
        Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING,
                         L"Catalogue: variant " + getName() + L" (" + node.describeSource() +
                             L") has no FILE and cannot be played\n");
    }
    readCatalogueText(node, L"TUTORIAL_FILE", tutorialFile);
    readCatalogueText(node, L"START_TUTORIAL", startTutorial);
    readCatalogueText(node, L"SHOW_TUTORIAL", showTutorial);
    readCatalogueText(node, L"SHOW_EXTENDEDTUTORIAL", showExtendedTutorial);
    readCatalogueText(node, L"HELP_FILE", helpFile);
    readCatalogueText(node, L"PREVIEW_FILE", previewFile);
    if (const Orvo::XMLAttribute* attribute = node.findAttribute(L"PREVIEW")) {
        // A name the texture manager does not know leaves no picture.
        if (Orvo::Texture2D* named = catalogueNamedTexture(attribute->getValue())) {
            preview = Orvo::Ref<Orvo::Texture2D>(named);
            // The named texture's own file name replaces whatever FILE or PREVIEW_FILE gave, so
            // previewFile matches the picture shown.
            previewFile = named->getFileName();
        }
    } else {
        // Set only when PREVIEW is absent. With an unknown PREVIEW name it stays false, and
        // getPreview returns null even though previewFile may hold a name.
        previewFromFile = true;
    }
    readEntryKeys(node);
    if (const Orvo::XMLAttribute* attribute = node.findAttribute(L"GAMENAME")) {
        gameName = attribute->getValue();
    } else {
        gameName = L"NAME_" + getName();
    }
    readCatalogueText(node, L"UNLOCKS_PRE", unlocksPre);
    readCatalogueText(node, L"UNLOCKS", unlocks);
    // Both keys fill the same field, so UNLOCKS_POST wins when a node has both.
    readCatalogueText(node, L"UNLOCKS_POST", unlocks);
    readGoalList(node, L"PUNKTE", punkte);
    readGoalList(node, L"COMBO", combo);
    readGoalList(node, L"TIME", time);
    readGoalList(node, L"VERH", verh);
    // The returned item texts are kept because the goal list has room for three values and a
    // fourth item may follow. Items 3, 2, 1, 5 give the goals 3, 2, 1 and starsOffered 5; items 3,
    // 2, 1 alone give starsOffered 3. Without items it stays 0.
    const std::vector<std::wstring> stars = readGoalList(node, L"EXTRA_CARDS", extraCards);
    if (!stars.empty()) starsOffered = extraCards[0];
    if (stars.size() >= 4) starsOffered = platform::os::parseUInt32(stars[3], 10);
    readRestCards(node, L"REST_CARDS", restCards);
}

SolVariant::~SolVariant() = default;

SolSolitaire::SolSolitaire(Orvo::XMLNode& node) : CatalogueEntry(node, L"GAME_") {
    reportUnknownCatalogueKeys(node, {L"PREVIEW_FILE", L"PREVIEW", L"EXTRA_CARDS", L"GOLD", L"SILVER", L"BRONZE"},
                               {L"VARIANTE"});
    for (Orvo::XMLNode& child : node.childrenNamed(L"VARIANTE")) {
        variants.push_back(Orvo::Ref<SolVariant>::adopt(new SolVariant(child)));
        // Only the first variant lends its picture to the game; the copied fields are defaults
        // that the game's own keys below may replace.
        if (variants.size() == 1) {
            previewFile = variants[0]->previewFile;
            preview = variants[0]->preview;
            previewFromFile = variants[0]->previewFromFile;
        }
    }
    readCatalogueText(node, L"PREVIEW_FILE", previewFile);
    if (const Orvo::XMLAttribute* attribute = node.findAttribute(L"PREVIEW")) {
        // A PREVIEW on the game drops the inherited picture before the lookup, so an unknown name
        // cannot leave the first variant's picture in place. The check after this block then falls
        // back to previewFile.
        preview.reset();
        previewFromFile = false;
        if (Orvo::Texture2D* named = catalogueNamedTexture(attribute->getValue())) {
            preview = Orvo::Ref<Orvo::Texture2D>(named);
            previewFile = named->getFileName();
        }
    }
    // Unlike a variant, a game without a picture by now loads its own.
    if (!preview) previewFromFile = true;
    readEntryKeys(node);
    readGoalList(node, L"EXTRA_CARDS", extraCards);
    if (node.findAttribute(L"EXTRA_CARDS")) {
        starTotal = 0;
        // Needs the variants complete, since each works out starsOffered in its constructor.
        // Variants offering 5, 3 and 0 stars give 8.
        for (const auto& variant : variants) starTotal += variant->starsOffered;
    }
    readGoalList(node, L"GOLD", gold);
    readGoalList(node, L"SILVER", silver);
    readGoalList(node, L"BRONZE", bronze);
}

SolSolitaire::~SolSolitaire() = default;

SolCategorie::SolCategorie(Orvo::XMLNode& node) : CatalogueEntry(node, L"CAT_") {
    reportUnknownCatalogueKeys(node, {L"IS_STORY"}, {L"GAME"});
    for (Orvo::XMLNode& child : node.childrenNamed(L"GAME"))
        games.push_back(Orvo::Ref<SolSolitaire>::adopt(new SolSolitaire(child)));
    readEntryKeys(node);
    Orvo::readAttributeFlag(node, L"IS_STORY", isStory);
}

SolCategorie::~SolCategorie() = default;

}  // namespace Solitaire

// Empties the cache between tests; a picture still referenced elsewhere lives on until that
// reference goes.
ORVO_REGISTER_TEST_RESET(Managers, [] { Solitaire::cataloguePreviews().clear(); })
