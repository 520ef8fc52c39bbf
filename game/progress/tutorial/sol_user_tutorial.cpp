// User tutorials: strips the game's tutorial files build from engine
// templates, their pages with pile arrows and assembled texts.
#include <string>

#include "engine/core/xml_node.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/gui/tutorial/tutorial_page.h"
#include "engine/gui/tutorial/tutorial_point.h"
#include "engine/gui/tutorial/tutorial_strip.h"
#include "engine/resources/language_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/rules/rule_vocabulary.h"

namespace Solitaire {

namespace {

// A missing attribute and an empty one both come back as an empty string, so callers cannot tell
// them apart.
std::wstring userTutAttribute(const Orvo::XMLNode& node, const wchar_t* key) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getValue().str() : std::wstring();
}

// USE_MODE: absent keeps every bit; present starts empty and adds ALL,
// SHORT and LONG.
uint32_t userTutUseMode(const Orvo::XMLNode& node) {
    const Orvo::XMLAttribute* attribute = node.findAttribute(L"USE_MODE");
    if (!attribute) return SolTutorialManager::USE_ALL;
    uint32_t mode = 0;
    for (const std::wstring& word : Orvo::splitAtBlanks(attribute->getValue())) {
        // ALL replaces the bits gathered so far, while SHORT and LONG add to them. Other words are
        // ignored, so an attribute with none of the three gives 0, and an entry with 0 fails the
        // USE_LONG test in onTextRequested.
        if (word == L"ALL") mode = SolTutorialManager::USE_ALL;
        if (word == L"SHORT") mode |= SolTutorialManager::USE_SHORT;
        if (word == L"LONG") mode |= SolTutorialManager::USE_LONG;
    }
    return mode;
}

// Asks hasInstance first, so a lookup without a running engine gives null and assemble turns that
// into an empty string.
Orvo::LanguageManager* userTutTexts() {
    if (!Orvo::OrvoEngine::hasInstance()) return nullptr;
    return Orvo::OrvoEngine::getInstance()->getLanguageManager();
}

}  // namespace

// The order of the parts is the order of the format arguments. Parts that are text ids are looked
// up again at each call instead of being stored as wording.
std::wstring SolTutorialManager::UserTutorialText::assemble() const {
    Orvo::LanguageManager* languages = userTutTexts();
    Orvo::Text* text = languages ? languages->getText(textId) : nullptr;
    if (!text) return {};
    std::vector<std::wstring> args;
    for (const UserTutorialTextPart& part : parts) {
        // languages cannot be null here: without it text is null as well and the method has
        // already returned.
        args.push_back(part.isTextId ? languages->getTextString(part.text) : part.text);
    }
    // format takes its arguments one by one, so each count needs a case of its own. Without parts
    // the text is used unformatted; with five or more the entry comes out empty.
    switch (args.size()) {
    case 0: return text->getString();
    case 1: return text->format(1, args[0]);
    case 2: return text->format(2, args[0], args[1]);
    case 3: return text->format(3, args[0], args[1], args[2]);
    case 4: return text->format(4, args[0], args[1], args[2], args[3]);
    default: return {};
    }
}

// Reads all settings before it touches the engine. If the strip or the page template is missing,
// the settings stay readable but enginePage remains null, and placeArrows passes over such a page.
SolTutorialManager::UserTutorialPage::UserTutorialPage(Orvo::XMLNode& node, Orvo::TutorialStrip* strip)
    : NamedObject(node) {
    if (const Orvo::XMLAttribute* type = node.findAttribute(L"STAPEL_TYP")) {
        hasPileType = true;
        for (const std::wstring& word : Orvo::splitAtBlanks(type->getValue()))
            pileTypes.push_back(stringToStapelTyp(word));
        // A value without any words still adds one entry, which keeps the front() call below
        // valid.
        if (pileTypes.empty()) pileTypes.push_back(stringToStapelTyp(type->getValue()));
        pileType = pileTypes.front();
    }
    // These types take effect just on pages that also have STAPEL_TYP, because placeArrows leaves
    // the other pages before it reads them.
    if (const Orvo::XMLAttribute* quiet = node.findAttribute(L"STAPEL_OHNE_PFEIL"))
        for (const std::wstring& word : Orvo::splitAtBlanks(quiet->getValue()))
            quietPileTypes.push_back(stringToStapelTyp(word));
    // The arrow templates are kept by name and looked up during placeArrows, so they need not
    // exist yet when the page is read.
    arrowStartVorlage = userTutAttribute(node, L"PFEIL_VORLAGE_START");
    arrowGoalVorlage = userTutAttribute(node, L"PFEIL_VORLAGE_GOAL");
    useMode = userTutUseMode(node);
    for (const auto& child : node.children) {
        if (child->name != L"TEXT") continue;
        UserTutorialText text;
        text.textId = userTutAttribute(*child, L"TEXT_ID");
        text.useMode = userTutUseMode(*child);
        for (const auto& partNode : child->children) {
            if (partNode->name != L"TEXT_PART") continue;
            UserTutorialTextPart part;
            // A literal TEXT wins over TEXT_ID when a part has both. A part with neither is still
            // added as an empty argument, so the parts after it keep their positions in the
            // format.
            if (const Orvo::XMLAttribute* literal = partNode->findAttribute(L"TEXT")) {
                part.text = literal->getValue();
            } else if (const Orvo::XMLAttribute* id = partNode->findAttribute(L"TEXT_ID")) {
                part.text = id->getValue();
                part.isTextId = true;
            }
            text.parts.push_back(part);
        }
        texts.push_back(std::move(text));
    }
    const Orvo::XMLAttribute* pageVorlage = node.findAttribute(L"PAGE");
    if (!strip || !pageVorlage) return;
    const Orvo::TutorialPage* vorlage = Orvo::TutorialManager::getInstance()->findPageVorlage(pageVorlage->getValue());
    if (!vorlage) return;
    // The page is a copy, so its name and its signal connection stay off the template, which other
    // pages may be built from.
    auto* page = new Orvo::TutorialPage(*vorlage, strip);
    page->setName(getName());
    page->textRequested.connect(this, &UserTutorialPage::onTextRequested);
    // This Ref adds a reference of its own, unlike adopt. The page then has two, one for this
    // object and one for the strip.
    enginePage = Orvo::Ref<Orvo::TutorialPage>(page);
    strip->addPage(page);  // the strip takes over the first reference
}

SolTutorialManager::UserTutorialPage::~UserTutorialPage() = default;

void SolTutorialManager::UserTutorialPage::onTextRequested(Orvo::TutorialPage& page, const std::wstring& /*textId*/,
                                                           std::wstring& text, bool& useTextId) {
    // The signal names the page that asks; a request for any other page leaves text and useTextId
    // as they were.
    if (&page != enginePage.get()) return;
    std::wstring lines;
    for (const UserTutorialText& entry : texts) {
        // The line break follows every entry, whether or not its text was added. A long entry "A"
        // followed by a short-only one gives "A" and two line breaks.
        if (entry.useMode & USE_LONG) lines += entry.assemble();
        lines += L"\n";
    }
    text = lines;
    // The answer is finished wording, so it must not be taken for a text id.
    useTextId = false;
}

// Copies the strip template, registers the copy with the engine and fills it with pages. Without a
// STRIP attribute or a matching template the tutorial keeps its name but has no pages, and
// placeArrows does nothing for it.
SolTutorialManager::UserTutorial::UserTutorial(Orvo::XMLNode& node) : NamedObject(node) {
    const Orvo::XMLAttribute* stripVorlage = node.findAttribute(L"STRIP");
    if (!stripVorlage) return;
    Orvo::TutorialManager* engine = Orvo::TutorialManager::getInstance();
    const Orvo::TutorialStrip* vorlage = engine->findStripVorlage(stripVorlage->getValue());
    if (!vorlage) return;
    // adopt takes over the reference that new created. The local Ref gives it up when the
    // constructor ends, and this object keeps no pointer to the strip.
    auto strip = Orvo::Ref<Orvo::TutorialStrip>::adopt(new Orvo::TutorialStrip(*vorlage));
    strip->setName(getName());
    engine->addStrip(strip.get());
    for (const auto& child : node.children) {
        if (child->name == L"TUTORIAL_PAGE") {
            // The page's constructor adds its engine page to the strip itself, so the order of the
            // child nodes becomes the order of the pages.
            pages.push_back(Orvo::Ref<UserTutorialPage>::adopt(new UserTutorialPage(*child, strip.get())));
        }
    }
}

SolTutorialManager::UserTutorial::~UserTutorial() = default;

// Rebuilds the arrows from the piles on the table at the time of the call. It can be called again
// after the table changes, because the earlier pairs are dropped first.
void SolTutorialManager::UserTutorial::placeArrows(SolTutorialManager& manager) {
    Orvo::TutorialManager* engine = Orvo::TutorialManager::getInstance();
    for (const Orvo::Ref<UserTutorialPage>& page : pages) {
        if (!page->enginePage) continue;
        // Arrows onto the screen's buttons keep off the cards too: the
        // table's columns may reach down to the button bar.
        page->enginePage->setArrowObstacles(manager.cardAreas());
        // Pages without STAPEL_TYP keep the point pairs they have; just their obstacles are
        // renewed.
        if (!page->hasPileType) continue;
        page->enginePage->clearPointPairs();
        std::vector<Kartenstapel*> piles;
        const auto addOfTypes = [&piles](const std::vector<int32_t>& types) {
            for (const int32_t type : types) {
                const std::vector<Kartenstapel*> ofType = Kartenmanager::getInstance()->getPilesOfType(type);
                piles.insert(piles.end(), ofType.begin(), ofType.end());
            }
        };
        addOfTypes(page->pileTypes);
        // Marks where the piles with arrows end. With two piles from pileTypes and three from
        // quietPileTypes it is 2, so indices 2 to 4 get a pair without a drawn arrow.
        const size_t pointed = piles.size();
        addOfTypes(page->quietPileTypes);
        for (size_t i = 0; i < piles.size(); ++i) {
            const Orvo::TutPoint* start = engine->findPointVorlage(page->arrowStartVorlage);
            const Orvo::TutPoint* goal = engine->findPointVorlage(page->arrowGoalVorlage);
            // Both templates are needed. If either is missing the page ends up with no pairs,
            // since the old ones are already cleared.
            if (!start || !goal) continue;
            // Each pile gets its own copies, because the goal is changed below to fit that one
            // pile.
            auto startCopy = Orvo::Ref<Orvo::TutPoint>::adopt(new Orvo::TutPoint(*start));
            auto goalCopy = Orvo::Ref<Orvo::TutPoint>::adopt(new Orvo::TutPoint(*goal));
            manager.aimAtPile(*goalCopy, *piles[i]);
            // A pile the text speaks of without an arrow: the box keeps
            // clear of it all the same.
            if (i >= pointed) goalCopy->drawPfeil = false;
            page->enginePage->addPointPair(startCopy.get(), goalCopy.get());
        }
    }
}

// Stores the spot and the area in the goal after passing each through a signal, which lets a
// listener adjust them first. spot is taken by value and the area is copied below, so the caller's
// values stay untouched.
void SolTutorialManager::aimAtTable(Orvo::TutPoint& goal, platform::math::Vector2 spot, const Orvo::FRect& tableArea) {
    arrowTargetRequested.emit(spot);
    goal.offset = spot;
    goal.hasOffset = true;  // else the arrow ends at the screen's corner
    Orvo::FRect area = tableArea;
    arrowAreaRequested.emit(area);
    goal.area = area;
    goal.hasArea = true;
}

std::vector<Orvo::FRect> SolTutorialManager::cardAreas() {
    std::vector<Orvo::FRect> areas;
    for (const Kartenstapel* pile : Kartenmanager::getInstance()->getPiles()) {
        // An empty pile has no cards to keep clear of, so it gives no obstacle.
        if (pile->getCards(true, true).empty()) continue;
        Orvo::FRect area;
        pile->getBounds(area, true);
        // The same signal as in aimAtTable, so obstacles and arrow goals go through the same
        // adjustment.
        arrowAreaRequested.emit(area);
        areas.push_back(area);
    }
    return areas;
}

void SolTutorialManager::aimAtPile(Orvo::TutPoint& goal, const Kartenstapel& pile) {
    Orvo::FRect bounds;
    pile.getBounds(bounds, true);
    // The arrow ends at the pile's top position, while the area covers the bounds of the whole
    // pile.
    aimAtTable(goal, pile.getTopPosition(), bounds);
}

void SolTutorialManager::aimAtCard(Orvo::TutPoint& goal, const Karte& card) {
    Orvo::FRect bounds;
    card.getScreenRect(bounds, nullptr, true);
    // getPosition(true) is the place the card has reached now. For a card still moving, that
    // differs from the place it is heading for.
    aimAtTable(goal, card.getPosition(true), bounds);
}

}  // namespace Solitaire
