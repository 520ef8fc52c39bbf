#pragma once
// The card table's game controller: one object for the program that owns
// the cards, piles and pile templates of the running game, holds the
// variant's settings, the score, the money and the time, the hints, the
// game status and the table's undo history, and tells the game application
// through its signals what happens on the table.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "game/table/cards/karte.h"
#include "game/table/piles/pile_table.h"
#include "game/table/rules/rule_vocabulary.h"
#include "game/table/table_style_reactions.h"
#include "game/table/undo/undo_objekt.h"
#include "platform/math/vector.h"

namespace Orvo {
class MouseState;
class Texture2D;
enum OrvoAchse : int32_t;
enum OrvoMouseButton : int32_t;
}  // namespace Orvo

namespace Solitaire {

class GameStyle;
class KartenObjekt;
class FlySpline;
class Kartenstapel;
class RenderList;
class RenderParams;
class SolitaireCamera;
struct PickRecord;

// The god power waiting for its click.
enum ClickMode : int32_t {
    CLICK_MODE_NONE = 0,
    CLICK_MODE_REVEAL = 1,     // a click on a pile of type showPileType
    CLICK_MODE_REMOVE = 2,     // removeSourceType, removeTargetName
    CLICK_MODE_SHUFFLE = 3,    // acts at once on shufflePileName
    CLICK_MODE_FREE_UNDO = 4,  // undoes one step at once
};

// The game status byte.
inline constexpr uint8_t GAME_RUNNING = 0;
inline constexpr uint8_t GAME_WON = 1;
inline constexpr uint8_t GAME_LOST = 255;

// STERNETYP picks one of the card set's EXTRA faces.
inline constexpr uint32_t STAR_TYPE_COUNT = 20;

class Kartenmanager : public UndoObjekt, public PileTable, public sigslot::has_slots<> {
public:
    using Vec2 = platform::math::Vector2;
    using Vec4 = platform::math::Vector4;
    using RunEntry = Karte::LinkedCard;
    using SuitRank = std::pair<int32_t, int32_t>;

    // What a legal move does.
    enum TippKind : uint32_t {
        TIPP_FLIP = 0,         // a click turns a face-down card
        TIPP_MOVE = 1,         // a run goes to another pile
        TIPP_CLICK_EMPTY = 2,  // a click on an empty pile does something
    };

    // One legal move or hint.
    struct Tipp {
        uint32_t kind = TIPP_FLIP;
        Kartenstapel* pile = nullptr;
        Kartenstapel* target = nullptr;
        KartenObjekt* object = nullptr;
        Karte* targetCard = nullptr;  // null: onto the empty target
        std::vector<RunEntry> run;
        float weight = 0.0f;
        uint32_t goalCount = 0;  // 1 when the move ends on a goal or pairs pile
        int32_t direction = 0;   // 1 onto a goal or pairs pile, -1 off a goal, 0 else
    };

    // A pile placed relative to the screen instead of on the table
    // (DYNAMIC_STAPEL_POSES → STAPEL_POS).
    struct StapelPos {
        std::wstring name;
        Vec2 positionRel{0.0f, 0.0f};
        float renderIndex = 0.5f;
        float scale = 1.0f;
        bool isEndSize = false;
        bool drawIfEmpty = true;
    };

    // A cue waiting for its delay to run out.
    struct PendingSound {
        float delay = 0.0f;
        std::wstring cue;
    };

    // Built and reset on first use.
    static Kartenmanager* getInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    Kartenmanager(const Kartenmanager&) = delete;
    Kartenmanager& operator=(const Kartenmanager&) = delete;
    ~Kartenmanager() override;

    // Empties the table and writes the variant defaults: the history is
    // dropped, cards, piles and templates released, the current game style
    // adopted, drag, hover, hint, sound and tooltip state cleared (emitting
    // tooltipChanged("", false)) and the bought and allowed lists emptied.
    // Money, shown money, status, settle state and names stay.
    void reset();
    // The shop's writer of the money; with alsoShown the display jumps,
    // else it runs to the new value.
    void setMoney(float value, bool alsoShown);

    // Adopts a game style (null: none), holding one reference, and follows
    // its multiplier and combo signals (styleReactions).
    void useGameStyle(GameStyle* style);
    GameStyle* getGameStyle() const { return gameStyle; }

    float getScore() const { return scorePlus + scoreMinus; }
    float getScorePlus() const { return scorePlus; }
    float getScoreMinus() const { return scoreMinus; }
    float getShownScorePlus() const { return shownScorePlus; }
    float getMoney() const { return money; }
    float getShownMoney() const { return shownMoney; }
    float getTime() const { return time; }
    uint32_t getExtraCardsFound() const { return extraCardsFound; }
    ClickMode getClickMode() const { return clickMode; }
    std::wstring getGameName() const { return gameNumber; }
    bool isGameFinished() const { return finished; }
    uint8_t getStatus() const { return status; }
    void setUseRightMouse(bool on) { useRightMouse = on; }
    // STERNETYP; a value without a card-set face (20 or more) is refused
    // and logged, keeping the old one.
    bool setStarType(uint32_t type);
    uint32_t getStarType() const { return starType; }
    // The current card set's EXTRA face of the star type (the star of the
    // display); null without a card set.
    Orvo::Texture2D* getStarTexture() const;

    // Lets every card on the piles fly along the named flight path; returns
    // the flight's total time, 0 when no path has that name.
    float flyCards(const std::wstring& name);
    // Takes the piles' cards off top first and starts their flights; the
    // start cues are appended to sounds. Returns the total time.
    static float launchFlight(const FlySpline& flight, SolitaireCamera* camera, std::vector<Kartenstapel*> piles,
                              std::vector<PendingSound>& sounds);

    // Look-ups. findPile: the first pile of that name, else null.
    Kartenstapel* findPile(const std::wstring& name) const override;
    std::vector<Kartenstapel*> getPilesByName(const std::wstring& name) const;
    std::vector<Kartenstapel*> getPilesOfType(int32_t type) const;
    Kartenstapel* findTemplate(const std::wstring& name) const override;
    // JOKER, else WILDCARD_JOKER; WILDCARD, else WILDCARD_JOKER; else null.
    Kartenstapel* findJokerPile() const;
    Kartenstapel* findWildcardPile() const;
    // For each card and each name in order, the card when its user name is
    // that name (a card matching two names comes twice).
    std::vector<Karte*> findCardsByUserName(const std::vector<std::wstring>& names) const;
    // The wildcards (jokers) on their pile, else the bought ones.
    void getWildcardCards(std::vector<SuitRank>& out) const;
    void getJokerCards(std::vector<SuitRank>& out) const;
    bool isHoverOnDynamicPile() const;
    uint32_t getCardsNotOnGoal() const { return deckSize - goalCountAll; }

    // Tutorial restrictions: an empty list allows everything.
    bool isCardAllowed(const Karte* card) const;
    bool isPilePermitted(const Kartenstapel* pile) const;
    // KARTEN_FARBE and KARTEN_WERT.
    bool matchesSuitFilter(int32_t suit) const;
    bool matchesRankFilter(int32_t rank) const;

    // Reads one variant description node: included files, templates, piles,
    // post includes, dynamic pile places, then the root's settings. A file
    // already being read is not read again (a logged include cycle).
    void readVariant(Orvo::XMLNode& root);

    // Game numbers: a numeric text is its own seed (up to 2^32 - 1, read
    // back as the same 32 bits), any other text seeds by a character sum.
    static int32_t gameNumberToSeed(const std::wstring& text);
    static std::wstring formatGameNumber(uint32_t value);
    // Appends the deck (and the star cards) to cards.
    void buildDeck();
    // Seeds the run-time generator from the game number (empty: the tick
    // count, which becomes the game number), builds the deck, deals, adds
    // the bought wildcards and jokers, reveals cards, sets the table bounds
    // and records the dealt table, counted without points, as the first
    // undo step.
    void startGame(SolitaireCamera* gameCamera, const std::wstring& number, bool tutorial,
                   const std::vector<SuitRank>& wildcards, const std::vector<SuitRank>& jokers, float startMoney);
    // The deal: shuffles cards with the seeded run-time generator, sets
    // cards aside for the piles' card wishes and deals every pile its
    // face-down and face-up cards in table order. wildcardCount and
    // jokerCount are the special cards already owned and grow with every
    // card the deal promotes; quick (a tutorial) deals without start delays
    // or cues and lays the piles out at once. startGame calls it once.
    void dealCards(uint32_t& wildcardCount, uint32_t& jokerCount, const bool& quick);
    // Deal and undo.
    // Puts a card at once where its flight to the pile starts: far above the
    // table, or, when the game style has start positions, beyond the screen
    // edge in the pile's direction from the table centre. The deal measures
    // the table (getTableBounds) once before its first card, so cards waiting
    // at their start do not widen it.
    void placeAtDealStart(Karte& card, const Kartenstapel& pile) const;
    void placeAtDealStart(Karte& card, const Kartenstapel& pile, const std::array<float, 4>& tableBounds) const;
    // Records the table as a new undo step: arms the settlement of the move
    // just made (run at once when it has no delay), then the manager, every
    // card and every pile append their snapshots.
    void saveUndoStep();
    // Steps every history by steps (negative undoes, positive redoes) and
    // lays the piles out again. With charge the step counts as UNDOS and an
    // undo costs UNDO_PENALTY per step. Refused (0) once the game is over;
    // returns how far the manager's own history moved.
    int32_t undoStep(const int32_t& steps, const bool& charge);
    class KartenmanagerUndoData;
    // New cards for the shop and game start; null without a pile to take
    // them, counted in deckSize and the bought list either way.
    Karte* createWildcardCard(const int32_t& suit, const int32_t& rank);
    Karte* createJokerCard(const int32_t& suit, const int32_t& rank);
    // Union of the bounds of every pile not placed on the screen: min x,
    // max x, min y, max y; zero without piles.
    void getTableBounds(std::array<float, 4>& rect) const;
    // Saved game state (the variant's quick save).
    // Replaces the node's content (its name stays) with the running game:
    // a KARTE child per card, a STAPEL child per pile, SCORE_PLUS,
    // SCORE_MINUS, GAMESTATUS, TIME and GAME_NAME. Once the game is over
    // (won, lost or given up) nothing is written, the node stays as it was
    // and the result is false.
    bool writeQuickSave(Orvo::XMLNode& node);
    // Puts a saved game back onto this table, set up and dealt for the same
    // variant. A node that does not fit the table (a card listed twice or on
    // no pile, an unknown or missing pile or arrangement) is logged and
    // refused: the table stays untouched and the result is false, so the
    // caller deals afresh. On success the undo history holds one step, the
    // restored table.
    bool readQuickSave(Orvo::XMLNode& node);

    const std::vector<Karte*>& getCards() const override { return cards.items(); }
    const std::vector<Kartenstapel*>& getPiles() const override { return piles.items(); }
    const std::vector<Kartenstapel*>& getPileTemplates() const { return pileTemplates.items(); }
    // A table put together by hand (the variant reader and the deal fill
    // the lists otherwise). A card's id is expected to be its index; piles
    // come in table order. The table shares what it is given.
    void addCard(Orvo::Ref<Karte> card);
    void addPile(Orvo::Ref<Kartenstapel> pile);
    void addPileTemplate(Orvo::Ref<Kartenstapel> pileTemplate);
    // The table lets go of a card, of a pile (from the piles and the
    // templates) or of every card; the objects live on while others hold
    // them.
    void removeCard(Karte* card);
    void removePile(Kartenstapel* pile);
    void removeAllCards();
    std::vector<std::wstring>& getAllowedCardNames() { return allowedCardNames; }
    std::vector<std::wstring>& getAllowedPileNames() { return allowedPileNames; }

    // One step of the table: delayed cues, piles and cards, the shown
    // values, score decay and game time, and a due settlement. The game step
    // drives the clock, the decay and the settle delay; the animation step
    // everything that moves.
    void update(double gameStep, double animationStep, const Vec2& pointer);
    // Per-frame upkeep of hover, camera and view-fixed piles.
    // The hover marks and tooltips under the pointer (the drag hover while a
    // run is dragged), at most every 100 ms and not right after an input.
    void updateHover(const Vec2& pointer);
    // After a deal the cards are sized to the view and the camera is
    // bounded to the table and fits it; after a layout change the table area
    // is measured again and a table grown past the view is sized down.
    void updateCameraLayout();
    // Sizes the cards so that the table (with its extra space) fits the
    // camera's view: the largest card size of the player's scale fills it,
    // a smaller one leaves that share. On a deal the card set of the
    // player's group whose pictures suit the size is chosen and the size is
    // kept as the table's largest; afterwards the cards only shrink to keep
    // a grown table in view, and grow back no further than that. True when
    // the size changed.
    bool fitCardsToView(bool deal);
    // Widens the camera's allowed area to the stored table area (with
    // NEW_BORDER_CALC also to the piles' present bounds).
    void updateCameraArea();
    // Scales and places the STAPEL_POS piles at their places in the view.
    void placeViewFixedPiles();
    // Fills the list for one drawing or picking pass: piles, cards and the
    // background as the parameters' flags ask. Every build gets a new stamp.
    void buildRenderList(RenderParams& params, RenderList& list);
    uint32_t getRenderStamp() const { return renderStamp; }
    // The hover mark of an object that may be picked up: 2, at least 16 when
    // a listed move moves it, at least 32 when such a move ends on a goal.
    int32_t getHintMark(const KartenObjekt* object) const;
    // Emits locksShown with the component-wise largest lock vector of the
    // locked cards; nothing when no card is locked.
    void reportLockedCards();

    // Move settlement, scoring, win and loss.
    // Adds to the score and the money, neither falling below 0.
    void addScore(const float& points);
    // Hands free star cards on, opens locks whose keys reached a goal,
    // collects free wildcards and jokers, and counts (and with countPoints
    // scores) the cards on goal piles.
    void settleMove(const bool& countPoints);
    // Arms the settlement of the move just made, with a delay when cards
    // are about to be collected or an automatic finish runs.
    void finishMove();
    // Whether the game has ended; wins when the cards left off the goals
    // are exactly ANZ_NOT_IN_GOAL.
    bool checkWin();
    // Whether the game has ended; loses when no legal move is left.
    bool checkLoss();
    // Gives the game up: gameFinished goes out once.
    void endGame();
    void notifySpecialPile(const bool& emit);
    // Share of the deck on goal piles; 0 for an empty deck.
    float getGoalRatio() const;

    // Rebuilds legalMoves, best first, with cumulative weights.
    void buildLegalMoves();

    // God powers, the shuffle bonus and the hints shown.
    // Selects a god power: 1 (reveal) waits for a click when some pile of
    // showPileType holds a face-down card, else it is refused (false) and
    // no mode waits; 3 shuffles the pile shufflePileName at once (false when
    // all its cards lie in its root arrangement); 4 undoes one step at once
    // for free; 0 and 2 are simply set. clickModeUsed reports what acted.
    bool setClickMode(const ClickMode& mode);
    // The click that a waiting reveal or remove power waits for, on a card
    // and the pile it lies on. True when the power was applied; otherwise
    // the mode keeps waiting.
    bool applyGodClick(Kartenstapel* pile, Karte* card);
    // The shuffle bonus: the shufflable cards of all piles trade places at
    // random, for MISCHEN_PENALTY; nothing at all with fewer than two.
    void shuffleCards();
    // Shows a hint: automatic, the first one that ends on a goal pile, for
    // free; asked for, the next one in turn, counted and charged.
    void showHint(bool automatic);
    // The marks and emitters of one hint.
    void showHintEntry(const Tipp& entry);
    // What a pile's MAKE_AUTOTIP click asks for: an automatic hint.
    void requestHint() override;
    bool cardsAtRest() const override { return cardsResting && Karte::changeCount() == cardChangesSeen; }
    // A pile's free star card: the style reactions collect it.
    void reportExtraCard(Kartenstapel& pile, Karte& card) override;

    // Table input: the game application's mouse handlers call these with
    // the pointer already mapped to a table point.
    // A press: right clicks move to the goal piles, left clicks double
    // click, turn, lift a run or apply a waiting god power.
    void handleClick(Orvo::MouseState& mouse, const Orvo::OrvoMouseButton& button, const Vec2& tablePoint);
    // A double click reported by the input layer: marks it, then presses.
    void onMouseButton(Orvo::MouseState& mouse, const Orvo::OrvoMouseButton& button, const Vec2& tablePoint);
    // Counts the distance and lets a dragged run follow the pointer.
    void onMouseMove(Orvo::MouseState& mouse, const Orvo::OrvoAchse& axis, const Vec2& tablePoint);
    // The drop: the pile aimed at takes the run, else it flies back.
    void onMouseRelease(Orvo::MouseState& mouse, const Orvo::OrvoMouseButton& button, const Vec2& tablePoint);
    // What lies under the probe: 0 nothing, 1 a card without a pile, 2 a
    // pile (card null), 3 a card on a pile. Cards of excluded are skipped.
    int32_t pick(const PickRecord& probe, Karte*& card, Kartenstapel*& pile, const std::vector<RunEntry>& excluded);
    // pick first; over empty table the card or pile the run overlaps most.
    int32_t pickDropTarget(const PickRecord& probe, Karte*& card, Kartenstapel*& pile,
                           const std::vector<RunEntry>& run);
    // The first pile in table order that accepts the run takes it.
    bool moveToAnyPile(Karte* card, Kartenstapel* source, const std::vector<RunEntry>& run);
    // The same among goal piles (and, unless goalOnly, pairs piles); the
    // moved cards start staggerIndex waits later.
    bool moveToGoalPile(Karte* card, Kartenstapel* source, const std::vector<RunEntry>& run,
                        const int32_t& staggerIndex, const bool& goalOnly);
    // Moves whatever can go to a goal, from the pile or (null) from every
    // pile but the wildcard and joker piles, until a pass moves nothing.
    bool autoMoveToGoal(Kartenstapel* pile);
    // Takes the hover marks off the hovered card and pile.
    void clearHover();

    // Signals to the game application, in this order.
    sigslot::signal6<const bool&, const float&, const float&, const uint32_t&, const uint32_t&, const float&>
        gameFinished;  // won, money, time, extra cards found, cards left, goal ratio
    sigslot::signal2<const std::wstring&, const bool&> tooltipChanged;  // text, show
    sigslot::signal1<const Vec4&> locksShown;
    sigslot::signal1<const Vec4&> locksOpened;
    sigslot::signal1<Karte&> wildcardFound;
    sigslot::signal1<Karte&> jokerFound;
    sigslot::signal3<Karte&, const uint32_t&, const uint32_t&> extraCardFreed;  // card, found, star count
    sigslot::signal1<const uint32_t&> cardsToGoal;
    sigslot::signal1<Karte&> cardToGoal;
    sigslot::signal2<KartenObjekt&, const bool&> objectClicked;  // object, something changed
    sigslot::signal1<const uint32_t&> comboChanged;
    sigslot::signal0<> noSpecialPile;
    sigslot::signal1<Kartenstapel&> specialPileEmptied;
    sigslot::signal1<Kartenstapel&> specialPileFilled;
    sigslot::signal1<const ClickMode&> clickModeUsed;  // a god power was just applied

    // The game's state; the variant reader, the deal, the settlement and
    // the table input work on it directly.
    float scorePlus = 1000.0f;  // SCORE_START; never below 0
    float shownScorePlus = 1000.0f;
    float scoreMinus = 0.0f;  // the time part of the score
    float shownScoreMinus = 0.0f;
    uint32_t extraCardsFound = 0;
    float money = 0.0f;  // never below 0
    float shownMoney = 0.0f;
    float time = 0.0f;         // seconds played
    std::wstring variantName;  // NAME
    // A variant's counts read from its file are bounded there (a larger
    // count is logged and the bound used): ten decks of cards, one deck of
    // star cards. More never fits on a table and only hangs the deal.
    static constexpr uint32_t MAX_DECK_SIZE = 520;
    static constexpr uint32_t MAX_STAR_COUNT = 52;
    uint32_t deckSize = 52;              // ANZAHL_KARTEN
    int32_t suitFilter = FARBE_ALLES;    // KARTEN_FARBE
    int32_t rankFilterLow = WERT_ALLES;  // KARTEN_WERT
    int32_t rankFilterHigh = WERT_ALLES;
    bool rankMajorDeck = false;  // ALTERNATE_CARD_CREATION
    uint32_t starCount = 0;      // ANZAHL_STERNE

    // Drag and hover.
    Karte* dragCard = nullptr;
    Karte* lastPressedCard = nullptr;
    Karte* hoverLiftedCard = nullptr;
    Karte* hoverCard = nullptr;
    Kartenstapel* hoverPile = nullptr;
    Kartenstapel* dragSource = nullptr;
    std::vector<RunEntry> dragRun;
    Vec2 mousePosition{0.0f, 0.0f};
    // Table input.
    // Where the input reaches counters and particles kept elsewhere; empty
    // hooks do nothing.
    struct TableInputHooks {
        // Adds to an achievement value (KARTEN_MOVED, KARTEN_MOVE_ERROR,
        // SCORE_CHANGED, KARTEN_MOVE_TO_ZIEL); the amount may be negative.
        std::function<void(const std::wstring& name, double amount)> countAchievement;
        // Starts the emitter that follows a dragged card, and ends it at once.
        std::function<void(const std::wstring& emitter, KartenObjekt& card)> startDragEmitter;
        std::function<void()> endDragEmitter;
        // Takes the click of a waiting god power in place of applyGodClick
        // (card and pile clicked, either may be null); true when it acted.
        // Unset, the card manager's own powers act.
        std::function<bool(Kartenstapel* pile, Karte* card)> applyGodClick;
    };
    TableInputHooks inputHooks;
    bool dragEmitterRunning = false;
    Vec2 grabCardPosition{0.0f, 0.0f};
    Vec2 grabPointer{0.0f, 0.0f};
    Vec2 grabCameraPan{0.0f, 0.0f};
    uint32_t lastLeftPress = 0;   // tick of the last left press; later than now after a double click
    uint32_t lastRightPress = 0;  // the same for the right button
    uint32_t lastInputTick = 0;   // end of the last press or release handled; hover idles from it

    KartenObjekt* tooltipObject = nullptr;
    std::wstring tooltipText;
    SolitaireCamera* camera = nullptr;  // given by game start, not owned

    std::array<float, 4> extraSpace{0.05f, 0.05f, 0.05f, 0.05f};  // EXTRA_SPACE: left, top, right, bottom
    bool newBorderCalc = false;                                   // NEW_BORDER_CALC
    uint8_t status = GAME_RUNNING;
    bool finished = false;
    bool settlePending = false;
    float settleDelay = -1.0f;
    // Every card rested after the last walk, when the cards' change count
    // stood at cardChangesSeen.
    bool cardsResting = false;
    uint32_t cardChangesSeen = 0;
    bool refitCamera = false;
    bool layoutChanged = false;
    float dealtCardWidth = 0.0f;  // card width the last deal was fitted to
    bool useRightMouse = true;    // USE_RIGHT_MOUSE
    bool autoCheckEnd = true;     // AUTO_CHECK_END
    std::vector<Tipp> legalMoves;
    uint32_t hintIndex = 0;
    std::wstring gameNumber;  // GAME_NAME: the text the deal was seeded from
    std::array<float, 4> tableRect{0.0f, 0.0f, 0.0f, 0.0f};
    float revealChance = 0.0f;    // GLOBAL_MAKE_KARTEN_VISIBLE_VERH
    float wildcardChance = 0.0f;  // GLOBAL_MAKE_WILDCARD_VERH
    float jokerChance = 0.0f;     // GLOBAL_MAKE_JOKER_VERH
    uint32_t goalCount1 = 0;      // cards on IS_ZIELSTAPEL 1 piles
    uint32_t goalCount2 = 0;      // on IS_ZIELSTAPEL 2 piles
    uint32_t goalCountAll = 0;
    std::vector<SuitRank> boughtWildcards;
    std::vector<SuitRank> boughtJokers;
    // The cards the bought wildcards and jokers were made as: they come on
    // top of the deck, so a bought wildcard laid out makes one card of its
    // suit and rank more than the goals can take (settleMove puts it away).
    std::vector<const Karte*> boughtCards;
    std::vector<StapelPos> dynamicPiles;
    GameStyle* gameStyle = nullptr;  // its reference is held by styleReactions
    // Follows the style manager and the game style: cues, particles and
    // statistics of combos and multipliers, card-set and card-back changes.
    TableStyleReactions styleReactions{*this};
    ClickMode clickMode = CLICK_MODE_NONE;
    int32_t showPileType = STAPELTYP_TABLEAU;          // SHOW_STAPEL_TYP
    int32_t removeSourceType = STAPELTYP_TABLEAU;      // REMOVE_QUELLSTAPEL_TYP
    std::wstring removeTargetName = L"STAPEL_ABLAGE";  // REMOVE_ZIELSTAPEL_NAME
    std::wstring shufflePileName = L"STAPEL_ABLAGE";   // SHUFFLE_STAPEL_NAME
    std::wstring specialPileName;                      // SPECIAL_STAPEL
    bool specialPileEmpty = false;
    bool dblClickGoalOnly = false;  // DBL_CLICK_ZIEL_ONLY
    std::vector<PendingSound> pendingSounds;
    std::vector<std::wstring> allowedCardNames;
    std::vector<std::wstring> allowedPileNames;
    int32_t cardsNotInGoal = 0;   // ANZ_NOT_IN_GOAL
    int32_t autoMoveNumber = -1;  // -1: no automatic move runs
    uint32_t moveCount = 0;
    uint32_t renderStamp = 0;  // stamp of the last render-list build

private:
    Kartenmanager();

    void releaseTable();
    static void releasePiles(Orvo::RefList<Kartenstapel>& list);
    // reset with the given game style adopted.
    void resetTo(GameStyle* style);
    void writeVariantDefaults();
    // Hides a shown tooltip.
    void hideTooltip();
    // A delayed cue whose time has come.
    void playCue(const std::wstring& cue);
    // A due move settlement: goal points, the hint list, the win and loss
    // tests.
    void settle();

    uint32_t starType = 0;  // STERNETYP, below STAR_TYPE_COUNT

    // The table's own references to its cards, piles and templates; others
    // read them through getCards, getPiles and getPileTemplates.
    Orvo::RefList<Karte> cards;                 // index = id
    Orvo::RefList<Kartenstapel> piles;          // file order
    Orvo::RefList<Kartenstapel> pileTemplates;  // STAPEL_VORLAGE

    void readVariantFile(const std::wstring& file);
    void readVariantSettings(Orvo::XMLNode& root);
    Karte* createSpecialCard(Kartenstapel* pile, const int32_t& suit, const int32_t& rank, bool joker);
    // Description files being read, to stop an include cycle.
    std::vector<std::wstring> openVariantFiles;
};

}  // namespace Solitaire
