/*
 * Keeps lists of card sets, backgrounds, styles and game styles, each kind with a current choice.
 * The styles file and the player's settings pass through the same readConfig, which adds objects
 * first, fills gaps with built-in ones and then applies stored choices by name. Lists and current
 * choices hold references of their own, while the current group is a plain pointer into the list
 * that owns the groups. Choosing a card set, style or game style ends in a signal carrying the new
 * object; backgrounds have none. Card size comes from factors stored here; the variant and screen
 * factors take effect at the next size computation.
 */
#include "game/table/style/style_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/named_object.h"
#include "engine/core/xml_node.h"
#include "game/table/style/background.h"
#include "game/table/style/game_style.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "platform/os/test_reset.h"

namespace Solitaire {

namespace {

// The slot is created on first use and holds a pointer, so that resetForTests can empty it and
// getInstance can fill it again.
std::unique_ptr<StyleManager>& instanceSlot() {
    static std::unique_ptr<StyleManager> instance;
    return instance;
}

// The low byte of the value, as the settings store these indices, kept
// within the tables they pick from.
int32_t lowByteClamped(int32_t value, int32_t count) { return std::clamp(value & 0xFF, 0, count - 1); }

// The node of a file named by a KARTENSET or BACKGROUND child; a file that
// cannot be read gives an empty node (logged), so the object keeps defaults.
Orvo::XMLNode loadNamedFile(const Orvo::XMLNode& child, const std::wstring& fileName) {
    Orvo::XMLNode node;
    if (!Orvo::loadConfig(node, fileName, Orvo::CONFIG_SOURCE_FILE)) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                         L"Styles: cannot read \"" + fileName + L"\" named by " + child.name + L" (" +
                             child.describeSource() + L")\n");
    }
    return node;
}

template <class T>
uint32_t indexIn(const std::vector<T>& list, const void* object) {
    for (size_t i = 0; i < list.size(); ++i) {
        // Addresses are compared, not names. &*list[i] yields the object's address from a Ref as
        // well as from a unique_ptr, so one template serves both kinds of list.
        if (static_cast<const void*>(&*list[i]) == object) return uint32_t(i);
    }
    return 0;
}

}  // namespace

ORVO_REGISTER_TEST_RESET(Managers, [] { StyleManager::resetForTests(); })

KartensetSet::KartensetSet(const std::wstring& name) : name_(name) {}

// Defined here because the header merely forward-declares Kartenset, while releasing the entries'
// references needs the full type.
KartensetSet::~KartensetSet() = default;

void KartensetSet::addEntry(Kartenset* kartenset, const std::wstring& entryName) {
    // Equal names are not filtered out; the order of adding decides which of them selectKartenset
    // ends up with.
    entries_.push_back({Orvo::Ref<Kartenset>(kartenset), entryName});
}

// A reference obtained here ends with resetForTests, so it has to be fetched anew after a reset.
StyleManager& StyleManager::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) instance = std::make_unique<StyleManager>();
    return *instance;
}

void StyleManager::resetForTests() { instanceSlot().reset(); }

StyleManager::StyleManager() = default;

StyleManager::~StyleManager() { clear(); }

void StyleManager::clear() {
    // This pointer does not own its group, so it is cleared before the groups are destroyed. The
    // option values and the current card-set name keep what they had, and no signal is sent.
    currentSet_ = nullptr;
    kartensetSets_.clear();
    styles_.clear();
    gameStyles_.clear();
    backgrounds_.clear();
    currentStyle_.reset();
    currentKartenset_.reset();
    currentGameStyle_.reset();
    currentBackground_.reset();
}

bool StyleManager::loadStylesFile(const std::wstring& path) {
    Orvo::XMLNode root;
    const bool loaded = Orvo::loadConfig(root, path, Orvo::CONFIG_SOURCE_FILE);
    if (!loaded) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR,
                         L"Styles: cannot read \"" + path + L"\"; only the built-in styles are there\n");
    }
    // Runs after a failed load too: the node then has nothing to offer, and readConfig creates the
    // built-in styles. The return value still tells the caller about the failure.
    readConfig(root);
    return loaded;
}

void StyleManager::readConfig(Orvo::XMLNode& node) {
    // Sets the flag for the length of the reading and restores it on every way out, an exception
    // included. It restores the earlier value instead of false, so a nested reading would not end
    // the outer one.
    struct Reading {
        bool& flag;
        bool before;
        explicit Reading(bool& f) : flag(f), before(f) { flag = true; }
        ~Reading() { flag = before; }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
    } reading(readingConfig_);
    // Both factors are just stored here; they are applied and announced at the end, once the
    // current style and card set are settled.
    Orvo::readAttribute(node, L"STYLE_PARAM", styleParam_);
    Orvo::readAttribute(node, L"SCALE_PARAM", scaleParam_);

    // The children are walked once for each kind, so the order of different kinds in the file does
    // not matter. Within one kind it does: the first style or background added becomes current if
    // there is none yet.
    for (const auto& child : node.children) {
        if (child->name != L"KARTENSET") continue;
        const Orvo::XMLAttribute* file = child->findAttribute(L"FILE");
        if (!file) continue;
        Orvo::XMLNode setNode = loadNamedFile(*child, file->getValue());
        // adopt takes over the reference that comes with new, and addKartenset takes further ones
        // for its groups. When the local reference ends with this pass, the groups keep the object
        // alive.
        auto kartenset = Orvo::Ref<Kartenset>::adopt(new Kartenset(setNode));
        addKartenset(kartenset.get());
    }
    for (const auto& child : node.children) {
        if (child->name != L"BACKGROUND") continue;
        const Orvo::XMLAttribute* file = child->findAttribute(L"FILE");
        if (!file) continue;
        Orvo::XMLNode backgroundNode = loadNamedFile(*child, file->getValue());
        auto background = Orvo::Ref<Background>::adopt(new Background(backgroundNode));
        addBackground(background.get());
    }
    for (const auto& child : node.children) {
        if (child->name != L"STYLE") continue;
        auto style = Orvo::Ref<Style>::adopt(new Style(*child));
        addStyle(style.get());
    }
    // addStyle makes the first style current, so an empty current style means that none has been
    // added. On a second reading, such as the player's settings, the choice from the first is
    // still there and no further "DEFAULT" is added.
    if (!currentStyle_) {
        auto style = Orvo::Ref<Style>::adopt(new Style(L"DEFAULT"));
        addStyle(style.get());
    }
    for (const auto& child : node.children) {
        if (child->name != L"GAMESTYLE") continue;
        auto gameStyle = Orvo::Ref<GameStyle>::adopt(new GameStyle(*child));
        addGameStyle(gameStyle.get());
    }
    if (!currentGameStyle_) {
        auto gameStyle = Orvo::Ref<GameStyle>::adopt(new GameStyle(std::wstring(L"DEFAULT")));
        addGameStyle(gameStyle.get());
    }

    // The names are looked up after all objects have been entered; an unknown name leaves the
    // present choice in place.
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"ACTUAL_STYLE")) selectStyle(a->getValue());
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"ACTUAL_BACKGROUND")) selectBackground(a->getValue());
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"ACTUAL_GAMESTYLE")) selectGameStyle(a->getValue());

    int32_t value = 0;
    // A stored 257 has the low byte 1 and gives 1; a stored -1 has the low byte 255 and is clamped
    // to 1, the last of the two kinds. The member is set directly, without a signal.
    if (Orvo::readAttribute(node, L"CARDS_BG", value)) cardsBg_ = lowByteClamped(value, CARD_BACK_KINDS);
    if (Orvo::readAttribute(node, L"CARDS_BG_NR", value)) cardBackNr_ = lowByteClamped(value, CARD_BACK_DESIGNS);
    if (Orvo::readAttribute(node, L"TOOLTIP_TYPE", value)) tooltipType_ = TooltipType(value);
    Orvo::readAttribute(node, L"PARTIKEL_SPAWN_MULT", partikelSpawnMult_);

    if (const Orvo::XMLAttribute* a = node.findAttribute(L"ACTUAL_CARDSET_SET"))
        selectKartensetSetByName(a->getValue());
    // The group has to be settled before the card set, because selectKartenset searches the
    // current group alone. Without a usable name the first group is taken, and further below its
    // first entry if still no card set is current.
    if (!currentSet_ && !kartensetSets_.empty()) useKartensetSet(kartensetSets_.front().get());
    if (const Orvo::XMLAttribute* a = node.findAttribute(L"ACTUAL_CARDSET")) selectKartenset(a->getValue());
    if (!currentKartenset_ && currentSet_ && !currentSet_->getEntries().empty()) {
        setKartenset(currentSet_->getEntries().front().kartenset.get());
    }

    if (currentStyle_) {
        // The manager's parameter replaces the blend the style made with its own PARAM. The style
        // is announced again because signals sent earlier in this reading went out before this
        // blend.
        currentStyle_->applyParam(styleParam_);
        styleChanged(currentStyle_.get());
    }
    // Passing the stored value back in looks idle, but it recomputes the card size with the factor
    // just read and announces it.
    setScaleParam(scaleParam_);
}

// Writes names, not the objects behind them, so the styles file has to be read before this node
// for the names to be found again.
void StyleManager::writeConfig(Orvo::XMLNode& node) const {
    if (currentStyle_) node.addAttribute(L"ACTUAL_STYLE", currentStyle_->getName());
    if (currentSet_) node.addAttribute(L"ACTUAL_CARDSET_SET", currentSet_->getName());
    if (currentKartenset_) node.addAttribute(L"ACTUAL_CARDSET", currentEntryName());
    if (currentBackground_) node.addAttribute(L"ACTUAL_BACKGROUND", currentBackground_->getName());
    node.addAttribute(L"STYLE_PARAM", styleParam_);
    node.addAttribute(L"SCALE_PARAM", scaleParam_);
    node.addAttribute(L"CARDS_BG", cardsBg_);
    node.addAttribute(L"CARDS_BG_NR", cardBackNr_);
    node.addAttribute(L"TOOLTIP_TYPE", int32_t(tooltipType_));
    node.addAttribute(L"PARTIKEL_SPAWN_MULT", partikelSpawnMult_);
}

std::wstring StyleManager::currentEntryName() const {
    // The reader looks ACTUAL_CARDSET up among the entry names of the set,
    // which may differ from the card set's own name.
    if (currentSet_) {
        for (const auto& entry : currentSet_->getEntries()) {
            if (entry.kartenset == currentKartenset_) return entry.name;
        }
    }
    return currentKartenset_ ? currentKartenset_->getName() : std::wstring();
}

void StyleManager::addKartenset(Kartenset* kartenset) {
    if (!kartenset) return;
    std::vector<std::pair<std::wstring, std::wstring>> entries = kartenset->getSetEntries();
    // A card set that names no group goes into the group "DEFAULT" under its own name, so that it
    // can still be selected.
    if (entries.empty()) entries.emplace_back(L"DEFAULT", kartenset->getName());
    for (const auto& [setName, entryName] : entries) {
        KartensetSet* set = findKartensetSet(setName);
        // The groups live on the heap, so their addresses stay valid when the vector grows;
        // currentSet_ and the pointers handed out depend on that.
        if (!set) set = kartensetSets_.emplace_back(std::make_unique<KartensetSet>(setName)).get();
        set->addEntry(kartenset, entryName);
    }
}

namespace {

// Removes, from the end backwards, every object with that name; a removed
// current object stops being current.
template <class T>
void removeByName(std::vector<Orvo::Ref<T>>& list, Orvo::Ref<T>& current, const std::wstring& name) {
    // The test comes before the decrement, so the unsigned index stops cleanly at 0, and erasing
    // moves just elements that were already visited.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->getName() != name) continue;
        if (current == list[i]) current.reset();
        list.erase(list.begin() + std::ptrdiff_t(i));
    }
}

}  // namespace

void StyleManager::addBackground(Background* background) {
    if (!background) return;
    // If the replaced background was current, the choice is empty after this step and the new one
    // takes it over below. The replacement goes to the end of the list, so indices of later
    // entries shift down.
    removeByName(backgrounds_, currentBackground_, background->getName());
    backgrounds_.emplace_back(background);
    if (!currentBackground_) currentBackground_ = Orvo::Ref<Background>(background);
}

void StyleManager::addGameStyle(GameStyle* gameStyle) {
    if (!gameStyle) return;
    removeByName(gameStyles_, currentGameStyle_, gameStyle->getName());
    gameStyles_.emplace_back(gameStyle);
    if (!currentGameStyle_) {
        currentGameStyle_ = Orvo::Ref<GameStyle>(gameStyle);
        // Sent only when the new game style has become current, whether as the first one or in
        // place of a current one with the same name.
        gameStyleChanged(gameStyle);
    }
}

void StyleManager::addStyle(Style* style) {
    if (!style) return;
    // Styles with equal names stay side by side, unlike backgrounds and game styles; selectStyle
    // takes the first of them.
    styles_.emplace_back(style);
    if (!currentStyle_) {
        currentStyle_ = Orvo::Ref<Style>(style);
        styleChanged(style);
    }
}

void StyleManager::selectStyle(const std::wstring& name) {
    for (const auto& style : styles_) {
        if (style->getName() != name) continue;
        currentStyle_ = style;
        // Sent even if the style was current already, so listeners have to cope with a repeated
        // announcement.
        styleChanged(style.get());
        return;
    }
}

void StyleManager::selectGameStyle(const std::wstring& name) {
    for (const auto& gameStyle : gameStyles_) {
        if (gameStyle->getName() != name) continue;
        currentGameStyle_ = gameStyle;
        gameStyleChanged(gameStyle.get());
        return;
    }
}

void StyleManager::selectBackground(const std::wstring& name) {
    for (const auto& background : backgrounds_) {
        if (background->getName() != name) continue;
        currentBackground_ = background;
        return;
    }
}

void StyleManager::selectBackgroundByIndex(int32_t index) {
    // The negative test comes first, because the cast would turn -1 into a huge number.
    if (index < 0 || size_t(index) >= backgrounds_.size() || !backgrounds_[size_t(index)]) return;
    currentBackground_ = backgrounds_[size_t(index)];
}

void StyleManager::selectKartensetSet(int32_t index) {
    if (index < 0 || size_t(index) >= kartensetSets_.size()) return;
    useKartensetSet(kartensetSets_[size_t(index)].get());
}

void StyleManager::selectKartensetSetByName(const std::wstring& name) {
    if (KartensetSet* set = findKartensetSet(name)) useKartensetSet(set);
}

void StyleManager::useKartensetSet(KartensetSet* set) {
    if (!set) return;
    currentSet_ = set;
    // Looks for the same entry name in the new group. If it is not there, the old card set stays
    // current although the group has changed, and no card-set signal is sent.
    if (currentKartenset_) selectKartenset(currentKartensetName_);
}

void StyleManager::selectKartenset(const std::wstring& name) {
    if (!currentSet_) return;
    // Copies: setKartenset overwrites the current name, which callers pass
    // in, and its listeners may change the groups under the walk.
    const std::wstring wanted = name;
    const std::vector<KartensetSet::Entry> entries = currentSet_->getEntries();
    for (const auto& entry : entries) {
        // Each match is a full switch with its own signal, so with two entries of that name
        // listeners hear of both.
        if (entry.name == wanted) setKartenset(entry.kartenset.get());
    }
    // setKartenset has stored the card set's own name, which may differ from the entry name;
    // useKartensetSet needs the entry name. It is stored without a match too, so a later change of
    // group looks for it.
    currentKartensetName_ = wanted;
}

void StyleManager::setKartenset(Kartenset* kartenset) {
    if (!kartenset) return;
    // Held across the switch, so re-selecting the current card set never
    // lets it go away in between.
    Orvo::Ref<Kartenset> next(kartenset);
    // The current set chosen again keeps the pictures it has read.
    if (currentKartenset_ && currentKartenset_.get() != kartenset) currentKartenset_->setVisible(false);
    currentKartenset_ = next;
    if (readingConfig_) {
        kartenset->showOnFirstDraw();
    } else {
        kartenset->setVisible(true);
    }
    // Size and name are brought up to date before the signal, so that listeners find the new card
    // set ready to be asked.
    updateKartensetSize();
    currentKartensetName_ = kartenset->getName();
    kartensetChanged(kartenset);
}

void StyleManager::updateKartensetSize() {
    // With variant factor 2, scale 0.5, screen factor 1.5 and fit factor 2 the card set receives 1
    // and 3. The view screen factor is not part of either product.
    if (currentKartenset_)
        currentKartenset_->updateSize(variantCardScale_ * scaleParam_, screenScale_ * tableFitScale_);
}

// The comparison is negated so that NaN, for which it is false, is turned away as well; isfinite
// stops infinity. The factor is stored even without a current card set and counts once one is
// chosen.
void StyleManager::setTableFitScale(float scale) {
    // A broken measure keeps the size the cards have.
    if (!(scale > 0.0f) || !std::isfinite(scale)) return;
    tableFitScale_ = scale;
    if (!currentKartenset_) return;
    updateKartensetSize();
    kartensetChanged(currentKartenset_.get());
}

bool StyleManager::chooseKartensetForWidth(float width) {
    if (!currentSet_ || !currentKartenset_) return false;
    const KartensetSet::Entry* best = nullptr;
    const KartensetSet::Entry* largest = nullptr;
    for (const KartensetSet::Entry& entry : currentSet_->getEntries()) {
        if (!entry.kartenset) continue;
        const float pictures = entry.kartenset->getMaxSize().x;
        if (!largest || pictures > largest->kartenset->getMaxSize().x) largest = &entry;
        // With pictures 100, 150 and 200 wide, a width of 120 picks 150, and a width of 250 finds
        // no match and falls back to 200. The strict comparisons let the earlier of two equally
        // wide entries win.
        if (pictures >= width && (!best || pictures < best->kartenset->getMaxSize().x)) best = &entry;
    }
    if (!best) best = largest;
    // Without this test the current card set would be selected and announced again, and the caller
    // would be told of a change that did not happen.
    if (!best || best->kartenset.get() == currentKartenset_.get()) return false;
    selectKartenset(best->name);
    return true;
}

void StyleManager::setCardBackNr(int32_t number) {
    cardBackNr_ = std::clamp(number, 0, CARD_BACK_DESIGNS - 1);
    // Announces the clamped number, not the one passed in: 9 is stored and sent as 3.
    cardBackNrChanged(cardBackNr_);
}

void StyleManager::setTooltipType(TooltipType type) {
    tooltipType_ = type;
    tooltipTypeChanged(type);
}

void StyleManager::setPartikelSpawnMult(float mult) {
    partikelSpawnMult_ = mult;
    partikelSpawnMultChanged(mult);
}

void StyleManager::setStyleParam(float t) {
    // Stored before the test for a style, so the value is not lost when there is none yet; the end
    // of readConfig applies it.
    styleParam_ = t;
    if (!currentStyle_) return;
    currentStyle_->applyParam(t);
    styleChanged(currentStyle_.get());
}

void StyleManager::setScaleParam(float scale) {
    scaleParam_ = scale;
    if (!currentKartenset_) return;
    updateKartensetSize();
    // The pointer is the same as before; listeners get it again because the card size behind it
    // has changed.
    kartensetChanged(currentKartenset_.get());
}

uint32_t StyleManager::getBackgroundIndex(const Background* background) const {
    return indexIn(backgrounds_, background);
}

uint32_t StyleManager::getKartensetSetIndex(const KartensetSet* set) const { return indexIn(kartensetSets_, set); }

KartensetSet* StyleManager::findKartensetSet(const std::wstring& name) const {
    for (const auto& set : kartensetSets_) {
        // addKartenset creates a group just when this search finds none, so names are unique and
        // the first match is the one. The group still belongs to the manager and ends with clear.
        if (set->getName() == name) return set.get();
    }
    return nullptr;
}

}  // namespace Solitaire
