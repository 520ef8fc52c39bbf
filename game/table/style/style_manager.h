#pragma once
// The single owner of everything that decides how the card table looks and
// scores: card sets grouped into named sets, backgrounds, table styles and
// game styles. It knows which one of each is current, holds the player's
// appearance options and announces every change of a current choice through
// its signals, to which cards, piles, the card manager and the application
// listen. Filled from "data\Styles.sty" and then from the player's SOLITAIRE
// settings node, so the stored choices win over the file's defaults.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/sigslot.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

class Background;
class GameStyle;
class Kartenset;
class Style;

// What the tooltips show; the values belong to the application, the
// manager only stores and announces the number.
enum TooltipType : int32_t {};

// A named group of card sets; one card set may stand in several groups
// under different entry names.
class KartensetSet {
public:
    struct Entry {
        Orvo::Ref<Kartenset> kartenset;
        std::wstring name;
    };

    explicit KartensetSet(const std::wstring& name);
    // Releases the entries' card sets.
    ~KartensetSet();
    KartensetSet(const KartensetSet&) = delete;
    KartensetSet& operator=(const KartensetSet&) = delete;
    const std::wstring& getName() const { return name_; }
    const std::vector<Entry>& getEntries() const { return entries_; }
    // Holds one reference to the card set.
    void addEntry(Kartenset* kartenset, const std::wstring& entryName);

private:
    std::wstring name_;
    std::vector<Entry> entries_;
};

class StyleManager {
public:
    // The file read at start-up, before the player's settings.
    static constexpr wchar_t STYLES_FILE[] = L"data\\Styles.sty";
    // Card back designs and back kinds (plain, flat) a card set holds.
    static constexpr int32_t CARD_BACK_DESIGNS = 4;
    static constexpr int32_t CARD_BACK_KINDS = 2;

    static StyleManager& getInstance();
    // Drops the manager (clearing it first); the next getInstance builds a
    // fresh one with every value at its start.
    static void resetForTests();

    StyleManager();
    ~StyleManager();
    StyleManager(const StyleManager&) = delete;
    StyleManager& operator=(const StyleManager&) = delete;

    // Reads a styles node: the file's, then the player's SOLITAIRE node.
    void readConfig(Orvo::XMLNode& node);
    // Loads "data\Styles.sty" and reads it; a missing or unreadable file is
    // logged and leaves the built-in "DEFAULT" style and game style.
    bool loadStylesFile(const std::wstring& path = STYLES_FILE);
    // The player's choices: the names of the current objects (each only
    // when there is one; the card set by its entry name in the current
    // set, so that reading it back finds it), then the option values.
    void writeConfig(Orvo::XMLNode& node) const;
    // Releases every list entry and current object; no group is current.
    void clear();

    // Entering objects (used by readConfig). Each takes its own reference.
    void addKartenset(Kartenset* kartenset);
    void addBackground(Background* background);
    void addGameStyle(GameStyle* gameStyle);
    void addStyle(Style* style);

    // Selection. A name that matches nothing changes nothing.
    void selectStyle(const std::wstring& name);
    void selectGameStyle(const std::wstring& name);
    void selectBackground(const std::wstring& name);
    void selectBackgroundByIndex(int32_t index);
    void selectKartensetSet(int32_t index);
    void selectKartensetSetByName(const std::wstring& name);
    // The group becomes current; when a card set was current, the entries
    // named like it are chosen in the new group.
    void useKartensetSet(KartensetSet* set);
    // Every entry of the current group with that name (the last one wins);
    // the name is kept as the current card-set name.
    void selectKartenset(const std::wstring& name);
    // Makes the card set current (null is ignored): the old one's textures
    // are suspended, the new one's resumed, its size computed; signal. While
    // the styles are read (readConfig, at start) the new one's textures are
    // not resumed: the main menu shows no cards, and each comes back when a
    // card first draws it.
    void setKartenset(Kartenset* kartenset);

    // Option setters; each stores and announces the value.
    void setCardBackNr(int32_t number);  // clamped to 0..3
    void setTooltipType(TooltipType type);
    void setPartikelSpawnMult(float mult);
    // Blends the current style with t and announces it.
    void setStyleParam(float t);
    // Recomputes the current card set's size and announces it.
    void setScaleParam(float scale);
    // Factors the catalogue and the application set before setScaleParam.
    void setVariantCardScale(float scale) { variantCardScale_ = scale; }
    void setScreenScale(float scale) { screenScale_ = scale; }
    void setViewScreenScale(float scale) { viewScreenScale_ = scale; }
    // The factor by which a dealt table's cards are sized to fill the view
    // (Kartenmanager::fitCardsToView; 1 until a table is fitted). Applied
    // with the screen factor; the size is recomputed and announced.
    void setTableFitScale(float scale);
    // Within the current group, the entry whose largest pictures are the
    // smallest that are at least the width (else the one with the largest
    // pictures) becomes current, without changing the player's group. True
    // when the card set changed.
    bool chooseKartensetForWidth(float width);

    KartensetSet* getKartensetSet() const { return currentSet_; }
    Kartenset* getKartenset() const { return currentKartenset_.get(); }
    Style* getStyle() const { return currentStyle_.get(); }
    GameStyle* getGameStyle() const { return currentGameStyle_.get(); }
    Background* getBackground() const { return currentBackground_.get(); }
    const std::wstring& getCurrentKartensetName() const { return currentKartensetName_; }
    // 0 plain backs, 1 flat backs.
    int32_t getCardsBg() const { return cardsBg_; }
    int32_t getCardBackNr() const { return cardBackNr_; }
    TooltipType getTooltipType() const { return tooltipType_; }
    float getPartikelSpawnMult() const { return partikelSpawnMult_; }
    float getStyleParam() const { return styleParam_; }
    float getScaleParam() const { return scaleParam_; }
    float getVariantCardScale() const { return variantCardScale_; }
    float getScreenScale() const { return screenScale_; }
    float getTableFitScale() const { return tableFitScale_; }
    float getViewScreenScale() const { return viewScreenScale_; }

    uint32_t getBackgroundCount() const { return uint32_t(backgrounds_.size()); }
    uint32_t getKartensetSetCount() const { return uint32_t(kartensetSets_.size()); }
    // Position in the list; 0 when absent, as for the first entry.
    uint32_t getBackgroundIndex(const Background* background) const;
    uint32_t getKartensetSetIndex(const KartensetSet* set) const;
    KartensetSet* findKartensetSet(const std::wstring& name) const;
    const std::vector<std::unique_ptr<KartensetSet>>& getKartensetSets() const { return kartensetSets_; }
    const std::vector<Orvo::Ref<Style>>& getStyles() const { return styles_; }
    const std::vector<Orvo::Ref<GameStyle>>& getGameStyles() const { return gameStyles_; }
    const std::vector<Orvo::Ref<Background>>& getBackgrounds() const { return backgrounds_; }

    sigslot::signal1<TooltipType> tooltipTypeChanged;
    sigslot::signal1<float> partikelSpawnMultChanged;
    sigslot::signal1<Kartenset*> kartensetChanged;
    sigslot::signal1<Style*> styleChanged;
    sigslot::signal1<GameStyle*> gameStyleChanged;
    sigslot::signal1<int32_t> cardBackNrChanged;

private:
    // The current card set's size for the present factors.
    void updateKartensetSize();
    // The name under which the current card set stands in the current set
    // (its first entry there), else its own name.
    std::wstring currentEntryName() const;

    std::vector<std::unique_ptr<KartensetSet>> kartensetSets_;
    KartensetSet* currentSet_ = nullptr;
    Orvo::Ref<Kartenset> currentKartenset_;
    std::wstring currentKartensetName_;
    // Set while readConfig runs (see setKartenset).
    bool readingConfig_ = false;
    std::vector<Orvo::Ref<Style>> styles_;
    Orvo::Ref<Style> currentStyle_;
    std::vector<Orvo::Ref<GameStyle>> gameStyles_;
    Orvo::Ref<GameStyle> currentGameStyle_;
    std::vector<Orvo::Ref<Background>> backgrounds_;
    Orvo::Ref<Background> currentBackground_;
    int32_t cardsBg_ = 0;
    int32_t cardBackNr_ = 0;
    TooltipType tooltipType_{};
    float partikelSpawnMult_ = 1.0f;
    float styleParam_ = 0.0f;
    float scaleParam_ = 0.5f;
    float variantCardScale_ = 1.0f;
    float screenScale_ = 1.0f;
    float viewScreenScale_ = 1.0f;
    float tableFitScale_ = 1.0f;
};

}  // namespace Solitaire
