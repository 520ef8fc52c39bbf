#pragma once
// The game's layer over the engine tutorials: decides through the player's
// profile whether a named tutorial is shown, queues requests so that one
// runs at a time, switches to the tutorial menu while one runs and back
// afterwards, places tutorial arrows on the piles of the card table and
// fills tutorial pages with texts assembled from language texts. User
// tutorials are strips the game's tutorial files build from engine
// templates, with pages of their own.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "platform/math/vector.h"

namespace Orvo {
class FRect;
class GUIWindow;
class TutPoint;
class TutorialPage;
class TutorialStrip;
class XMLNode;
}  // namespace Orvo

namespace Solitaire {

class Karte;
class Kartenstapel;
class TutorialProfile;

class SolTutorialManager {
public:
    // USE_MODE bits of pages and texts.
    static constexpr uint32_t USE_SHORT = 1;
    static constexpr uint32_t USE_LONG = 2;
    static constexpr uint32_t USE_ALL = 0xFFFFFFFFu;

    struct TutorialRequest {
        std::wstring name;
        bool force = false;
        bool hasPosition = false;
        platform::math::Vector2 position;
    };

    struct UserCoords {
        std::wstring strip;
        std::wstring page;
        std::wstring point;
    };

    struct UserTutorialTextPart {
        std::wstring text;
        bool isTextId = false;
    };

    struct UserTutorialText {
        std::vector<UserTutorialTextPart> parts;
        std::wstring textId;
        uint32_t useMode = USE_ALL;

        // The language text with the parts filled in: 0 parts the text
        // itself, 1 to 4 the text formatted with them, 5 or more nothing;
        // empty when the text id names no text.
        std::wstring assemble() const;
    };

    class UserTutorialPage : public Orvo::NamedObject {
    public:
        // Reads a TUTORIAL_PAGE node; with a strip, a PAGE naming a page
        // template adds a copy of it to the strip.
        UserTutorialPage(Orvo::XMLNode& node, Orvo::TutorialStrip* strip);
        ~UserTutorialPage() override;

        // Slot of the engine page's text request: the page's own engine page
        // shows the long texts, one per line.
        void onTextRequested(Orvo::TutorialPage& page, const std::wstring& textId, std::wstring& text, bool& useTextId);

        bool hasPileType = false;
        int32_t pileType = 0;  // the first of STAPEL_TYP's words
        // Every word of STAPEL_TYP: the page points at the piles of each
        // type, in this order.
        std::vector<int32_t> pileTypes;
        // STAPEL_OHNE_PFEIL: the types of the piles the page's text speaks
        // of without pointing at them; the box keeps clear of them.
        std::vector<int32_t> quietPileTypes;
        std::vector<UserTutorialText> texts;
        Orvo::Ref<Orvo::TutorialPage> enginePage;  // owned by the strip; null when none
        std::wstring arrowStartVorlage;            // PFEIL_VORLAGE_START
        std::wstring arrowGoalVorlage;             // PFEIL_VORLAGE_GOAL
        uint32_t useMode = USE_ALL;
    };

    class UserTutorial : public Orvo::NamedObject {
    public:
        // Reads a USER_TUTORIAL node; a STRIP naming a strip template makes a
        // copy named like the tutorial, held by the engine tutorials, and
        // reads the pages into it.
        explicit UserTutorial(Orvo::XMLNode& node);
        ~UserTutorial() override;

        // Points the arrows of every page with an engine page and a pile type
        // at the top of each pile of that type on the table.
        void placeArrows(SolTutorialManager& manager);

        std::vector<Orvo::Ref<UserTutorialPage>> pages;
    };

    static SolTutorialManager* getInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    SolTutorialManager(const SolTutorialManager&) = delete;
    SolTutorialManager& operator=(const SolTutorialManager&) = delete;
    ~SolTutorialManager();

    sigslot::signal0<> tutorialStarted;
    sigslot::signal0<> tutorialsEnded;
    // The table position an arrow is to point at; listeners may rewrite it
    // (into screen coordinates).
    sigslot::signal1<platform::math::Vector2&> arrowTargetRequested;
    // The table rectangle an arrow's goal stands for (a pile with its
    // cards); listeners may rewrite it (into screen coordinates).
    sigslot::signal1<Orvo::FRect&> arrowAreaRequested;

    // An arrow's goal point onto the table, on the screen: its OFFSET at
    // the spot (through arrowTargetRequested) and its area the table
    // rectangle (through arrowAreaRequested). A pile is aimed at where its
    // next card goes and stands for all its cards; a card for itself.
    void aimAtTable(Orvo::TutPoint& goal, platform::math::Vector2 spot, const Orvo::FRect& tableArea);
    void aimAtPile(Orvo::TutPoint& goal, const Kartenstapel& pile);
    void aimAtCard(Orvo::TutPoint& goal, const Karte& card);
    // The piles on the table that hold cards, each with all its cards, on
    // the screen (through arrowAreaRequested): what arrows keep off.
    std::vector<Orvo::FRect> cardAreas();

    // Reads a tutorial file's root; each call adds to what is there.
    void loadTutorials(Orvo::XMLNode& root);

    // Starts the tutorial, queues it while another runs, or skips it when
    // the profile has seen it (unless forced). True when started or queued.
    bool startTutorial(const std::wstring& name, const bool& force, const bool& hasPosition,
                       const platform::math::Vector2& position);
    bool startTutorial(const TutorialRequest& request);
    // Stops the running tutorial and starts the next queued one, or returns
    // from the tutorial menu.
    void endTutorial();
    // True when the window is one of the next-on-click windows; a click on
    // one advances the running tutorial.
    bool onGuiClick(Orvo::GUIWindow& window);
    // The user tutorial's assembled text (long or short), one line per page.
    std::wstring getUserTutorialText(const std::wstring& name, const bool& longText) const;

    // The profile used for the seen tests instead of the active one; null
    // clears.
    void setProfil(std::shared_ptr<TutorialProfile> profil);
    // The override, else the active profile; may be null.
    TutorialProfile* getProfil() const;

    bool isRunning() const { return running; }
    Orvo::TutorialStrip* getCurrentStrip() const { return currentStrip.get(); }
    const std::wstring& getTutorialMenu() const { return tutorialMenu; }
    const std::deque<TutorialRequest>& getQueue() const { return queue; }
    const std::vector<std::wstring>& getNextOnClickNames() const { return nextOnClickNames; }
    const std::vector<Orvo::Ref<UserTutorial>>& getUserTutorials() const { return userTutorials; }
    const std::vector<UserCoords>& getUserCoords() const { return userCoords; }

private:
    SolTutorialManager() = default;

    void placeArrowsFor(const std::wstring& name);
    void leaveTutorialMenu();

    std::wstring tutorialMenu;
    std::deque<TutorialRequest> queue;
    bool running = false;
    Orvo::Ref<Orvo::TutorialStrip> currentStrip;
    std::vector<std::wstring> nextOnClickNames;
    std::shared_ptr<TutorialProfile> profileOverride;
    std::vector<Orvo::Ref<UserTutorial>> userTutorials;
    std::vector<UserCoords> userCoords;
};

}  // namespace Solitaire
