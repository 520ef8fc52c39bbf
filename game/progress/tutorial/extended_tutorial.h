#pragma once
// Extended tutorials: scripted lessons played on the real card table. Each
// page restricts which cards and piles the player may touch, points arrows
// at named cards, piles and windows, shows a text strip after a short delay
// and names the page that follows a click or a card event.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"

namespace Orvo {
class TutorialPage;
class TutorialStrip;
class XMLNode;
}  // namespace Orvo

namespace Solitaire {

class ExtendedTutorialPage : public Orvo::NamedObject {
public:
    // One TUTORIAL_PAGE child: where its arrows point and the engine page
    // built for it.
    struct PageEntry {
        std::vector<std::wstring> arrowObjects;  // PFEIL_KO: user names of cards and piles
        std::vector<std::wstring> arrowWindows;  // GUI
        // OHNE_PFEIL: user names of the piles the text speaks of without
        // pointing at them; the box keeps clear of them.
        std::vector<std::wstring> quietPiles;
        std::wstring textId;        // TEXT_ID
        std::wstring startVorlage;  // PFEIL_VORLAGE_START
        std::wstring endVorlage;    // PFEIL_VORLAGE_END
        Orvo::Ref<Orvo::TutorialPage> enginePage;
    };

    // Results of the next-page look-ups.
    static constexpr int32_t NEXT_NONE = 0;
    static constexpr int32_t NEXT_END = 1;
    static constexpr int32_t NEXT_FOUND = 2;

    // Reads an EXTENDED_TUTORIALPAGE node.
    explicit ExtendedTutorialPage(Orvo::XMLNode& node);
    ~ExtendedTutorialPage() override;

    // Becoming active (true) applies the allowed-name changes and starts the
    // show timer; being left (false) applies the *_POST changes.
    void activate(bool on);
    // 2 and the next page's name when the map has the card or pile; else
    // END_ON_NF (success) or END_ON_NF_FAIL (failure).
    int32_t nextForCard(std::wstring& next, const std::wstring& userName, bool success) const;
    // 2 and the next name when the window has an entry, else 0.
    int32_t nextForGui(std::wstring& next, const std::wstring& windowName) const;
    // Slot of the engine pages' text request: an entry's page shows the
    // language text of its TEXT_ID.
    void onTextRequested(Orvo::TutorialPage& page, const std::wstring& textId, std::wstring& text, bool& useTextId);
    // Rebuilds the arrows of every entry on the current table and screen.
    void rebuildArrows();

    struct NameChanges {
        std::vector<std::wstring> cardsToAdd;
        std::vector<std::wstring> pilesToAdd;
        std::vector<std::wstring> cardsToRemove;
        std::vector<std::wstring> pilesToRemove;
        bool clearCards = false;
        bool clearPiles = false;
    };

    NameChanges onActivate;                                 // CARD_TO_ADD ... CLEAR_STAPEL
    NameChanges onLeave;                                    // the *_POST keys
    std::map<std::wstring, std::wstring> nextByCard;        // NEXT
    int32_t endWhenNotFound = 0;                            // END_ON_NF
    std::map<std::wstring, std::wstring> nextByFailedCard;  // NEXT_FAIL
    int32_t endWhenFailedNotFound = 0;                      // END_ON_NF_FAIL
    std::map<std::wstring, std::wstring> nextByWindow;      // NEXT_GUI
    Orvo::Ref<Orvo::TutorialStrip> ownStrip;                // held by the engine tutorials as well
    std::vector<PageEntry> entries;
    bool active = false;
    float timer = 0.0f;
    float showTimer = 0.5f;  // SHOW_TIMER
};

class ExtendedTutorial : public Orvo::NamedObject {
public:
    // Reads an EXTENDED_TUTORIAL node.
    explicit ExtendedTutorial(Orvo::XMLNode& node);
    ~ExtendedTutorial() override;

    // Activates the start page when the active profile still needs the
    // tutorial; the stop names are stopped and marked seen first.
    bool start();
    // Follow the current page's next entries; false once the tutorial ended
    // (or without a current page).
    bool onGuiClick(const std::wstring& windowName);
    bool onCardEvent(const std::wstring& userName, bool success);

    ExtendedTutorialPage* findPage(const std::wstring& name) const;

    std::map<std::wstring, Orvo::Ref<ExtendedTutorialPage>> pages;
    std::wstring startPage;  // START_PAGE
    ExtendedTutorialPage* currentPage = nullptr;
    std::vector<std::wstring> stopNames;  // STOP_CANCEL_TUTORIALS

private:
    bool follow(int32_t result, const std::wstring& next);
};

class ExtendedTutorialManager {
public:
    static ExtendedTutorialManager* getInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    ExtendedTutorialManager(const ExtendedTutorialManager&) = delete;
    ExtendedTutorialManager& operator=(const ExtendedTutorialManager&) = delete;
    ~ExtendedTutorialManager();

    // Appends every EXTENDED_TUTORIAL child of the root.
    void loadTutorials(Orvo::XMLNode& root);
    // Makes the tutorial of that name current and starts it; false, with no
    // tutorial current, when there is none or it does not start.
    bool startTutorial(const std::wstring& name);
    bool onGuiClick(const std::wstring& windowName);
    bool onCardEvent(const std::wstring& userName, const bool& success);
    // A tutorial stays current after its last page until another start.
    bool isRunning() const { return current != nullptr; }
    // Counts down the current page's show timer, starts its strip when it
    // runs out, then rebuilds the page's arrows every frame.
    void update(float& frameTime);

    ExtendedTutorial* getCurrent() const { return current.get(); }
    const std::vector<Orvo::Ref<ExtendedTutorial>>& getTutorials() const { return tutorials; }

private:
    ExtendedTutorialManager() = default;

    std::vector<Orvo::Ref<ExtendedTutorial>> tutorials;
    Orvo::Ref<ExtendedTutorial> current;
};

}  // namespace Solitaire
