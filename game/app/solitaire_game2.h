#pragma once
// The game: the one object that turns the engine, the card table and the
// game's progress into the program. It lives from after the engine's
// initialisation until the main loop has returned. Its constructor connects
// it to the engine and loads every data file behind the loading screen's
// progress bar; afterwards the engine's update, render and frame signals
// drive it. Its destructor hands the style choices back to the settings.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/interpolation.h"
#include "engine/core/picture_changes.h"
#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/runtime/d3d_init_params.h"
#include "engine/runtime/input/input_codes.h"
#include "engine/runtime/second_ticker.h"
#include "game/progress/profil.h"
#include "game/progress/profil_file.h"
#include "game/table/kartenmanager.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/table_renderer.h"
#include "platform/math/vector.h"

namespace Orvo {
class BaseSprite;
class D3DInterface;
class FRect;
class GlobalSoundVariable;
class GUIAnimationsGoal;
class GUIButton;
class GUICheckbox;
class GUICheckboxButton;
class GUILabel;
class Language;
class GUIMenuManagerN;
class GUIMenuN;
class GUIProgressBar;
class GUISlider;
class GUISystem;
class GUITooltipParam;
class GUIWindow;
class KeyState;
class MouseState;
class Text;
class OrvoEngine;
class PlayingSoundCue;
class Texture2D;
class Texture2DAnimation;
class TutorialManager;
}  // namespace Orvo

namespace Solitaire {

class Achivement;
class AchivementManager;
enum AchivementMedal : int32_t;
class HighscoreEintrag;
class Karte;
class KartenObjekt;
class Kartenstapel;
class MyGlobals;
class ProfilManager;
class SolPartikelEmitter;
class SolPartikelManager;
class SolTutorialManager;
class SolitaireManager;
class StoryManager;
class StoryPart;
class StyleManager;
struct StoryStartEndParam;
enum TooltipType : int32_t;

// The loading screen's progress bar and its picture, inside "LoadingScreens".
inline constexpr wchar_t LOADING_SCREEN_WINDOW[] = L"LoadingScreens";
inline constexpr wchar_t LOADING_PROGRESS_WINDOW[] = L"LS_SplashProgress";
inline constexpr wchar_t LOADING_PICTURE_WINDOW[] = L"L_SplashScreen";
inline constexpr wchar_t PUBLISHER_SPLASH_TEXTURE[] = L"PUBLISHER_SPLASH";
inline constexpr uint32_t PUBLISHER_SPLASH_MS = 3000;
inline constexpr uint32_t BRANDING_IMAGE_MS = 2000;
// How long the start shows its pictures: each picture of "branding\" and
// the publisher's card. A time of 0 leaves that screen out (the branding
// pictures are then not even read).
struct StartPictureTimes {
    uint32_t brandingImageMs = BRANDING_IMAGE_MS;
    uint32_t publisherSplashMs = PUBLISHER_SPLASH_MS;
};
inline constexpr size_t CURSOR_ANIMATION_COUNT = 17;
// Logged once the whole loading sequence has run.
inline constexpr wchar_t LOADING_DONE_LOG_LINE[] = L"Game loaded: all data is there";
// The notice about the profile file, its text label, and its texts.
inline constexpr wchar_t PROFILE_NOTICE_MENU[] = L"PROFILE_NOTICE_MENU";
inline constexpr wchar_t PROFILE_NOTICE_TEXT_WINDOW[] = L"PN_Text";
inline constexpr wchar_t PROFILE_RESTORED_TEXT[] = L"PROFILE_RESTORED_TEXT";
inline constexpr wchar_t PROFILE_DAMAGED_TEXT[] = L"PROFILE_DAMAGED_TEXT";
inline constexpr wchar_t PROFILE_SAVE_FAILED_TEXT[] = L"PROFILE_SAVE_FAILED_TEXT";
// The same notice tells that the build looks for no updates, or that the
// update page could not be opened.
inline constexpr wchar_t NO_UPDATE_SERVICE_TEXT[] = L"NO_UPDATE_SERVICE_TEXT";
inline constexpr wchar_t UPDATE_PAGE_NOT_OPENED_TEXT[] = L"UPDATE_PAGE_NOT_OPENED_TEXT";
// And that the points do not reach a price in the shop.
inline constexpr wchar_t SHOP_TOO_FEW_POINTS_TEXT[] = L"SHOP_TOO_FEW_POINTS_TEXT";
// The language shown when the session's locale asks for one the texts lack.
inline constexpr wchar_t FALLBACK_LANGUAGE[] = L"EN";

// One bounce of a campaign building: time counts down from duration at
// speed; amplitude scales the squash. Time -1 means finished.
struct BounceRecord {
    float time = -1.0f;
    float duration = 0.0f;
    float amplitude = 0.0f;
    float speed = 1.0f;
};

// What each in-game display label was last filled from and the text it got
// (solitaire_game2_ingame.cpp): the displays are filled at every update,
// mostly with the values they show, so a label looks its text up again
// only when something it shows from changed. The labels' game object owns
// it; it is emptied when the GUI is wired anew or texts are loaded.
struct IngameDisplayMemo {
    struct Entry {
        std::wstring textId;
        const Orvo::Language* language = nullptr;
        // The text of the id in that language (null: none), and the
        // decimals it shows of each value (-1: as given).
        const Orvo::Text* text = nullptr;
        std::vector<int> decimals;
        uint64_t values = 0;
        std::wstring shown;
    };
    std::unordered_map<const Orvo::GUILabel*, Entry> labels;
    // The language manager's load count the entries were made under.
    uint64_t textsLoadCount = 0;
    // Texts looked up and formatted for a label (the work the memo saves).
    uint64_t lookups = 0;
    // The money display's number with its digits grouped, made again only
    // when the whole number or the language's grouping mark changes.
    std::optional<int64_t> groupedValue;
    wchar_t groupedSeparator = L'.';
    std::wstring groupedText;
    // A goal display's text id with "_GOAL" added, built in place.
    std::wstring goalTextId;
};

class SolitaireGame2 : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // Where the loading reads its data files into the node; false when the
    // file is missing. Empty: the default search order. Tests put a
    // recording source in its place.
    using DataFileSource = std::function<bool(Orvo::XMLNode& node, const std::wstring& path)>;
    static void setDataFileSource(DataFileSource source);
    // The times of the start's pictures for the games made from now on
    // (the player's are the defaults; tests that do not look at those
    // screens leave them out).
    static void setStartPictureTimes(const StartPictureTimes& times);

    // Connects and loads; when the player quits during loading it returns
    // early with isLoadingDone() false.
    SolitaireGame2();
    // Keeps the player's data (keepPlayerData) and lets go of the rest.
    ~SolitaireGame2() override;
    SolitaireGame2(const SolitaireGame2&) = delete;
    SolitaireGame2& operator=(const SolitaireGame2&) = delete;

    // The engine's update, render and frame signals.
    virtual void update();
    virtual void render();
    virtual void pollInput();

    // One loading step: sets the progress bar, handles the waiting window
    // messages and draws the loading screen when asked. False once the
    // player has quit (the rest of the loading is then skipped).
    bool stepLoadingProgress(float fraction, bool draw);
    // Draws the loading screen once and presents it.
    void renderLoadingScreen();

    // Frame handlers: window activation, the game tutorials' pause, a new
    // resolution, the cursor option and the border fill around the menus'
    // centre frame.
    void onWindowActive(const bool& active);
    void onTutorialStarted();
    void onTutorialEnded();
    void holdClockForRules(bool hold);
    void onResolutionChanged(const uint32_t& width, const uint32_t& height);
    // Once a second: what the last screen's reading freed goes back to the
    // system (platform::os::returnFreedHeapPages).
    void returnFreedHeapPages();
    void applyMouseCursorSetting();
    void onBorderFrameDrawn(Orvo::GUIWindow& window, const bool& drawn);

    // Input routing, screenshots, game start, in-game display, music:
    // solitaire_game2_input.cpp, solitaire_game2_ingame.cpp, solitaire_game2_music.cpp.
    void onKeyDown(Orvo::KeyState& keys, const unsigned char& key);
    void onMouseButtonDown(Orvo::MouseState& mouse, const Orvo::OrvoMouseButton& button);
    void onMouseButtonUp(Orvo::MouseState& mouse, const Orvo::OrvoMouseButton& button);
    void onMouseDoubleClick(Orvo::MouseState& mouse, const Orvo::OrvoMouseButton& button);
    void onMouseAxis(Orvo::MouseState& mouse, const Orvo::OrvoAchse& axis);
    void onHoverWindowChanged(Orvo::GUIWindow* window);
    // F7: the back buffer as "Screenshot_<n>.png"; F8: the table's visible
    // area as the selected variant's preview picture.
    bool takeScreenshot();
    bool saveVariantPreview();

    // 0 nothing started, 1 a game was dealt, 2 a story sequence started
    // first and the game was not dealt.
    int32_t startGame(const bool& seedFromField, const bool& story, const std::wstring& number, const bool& tutorials,
                      const bool& checkStory);
    void showHelpPanel();
    void updateChapterStarBars();
    void updateGameDisplay();
    void onHelpHoverEnter(Orvo::GUIWindow& window);
    void onHelpHoverLeave(Orvo::GUIWindow& window);
    void onStatisticsHoverEnter(Orvo::GUIWindow& window);
    void onStatisticsHoverLeave(Orvo::GUIWindow& window);
    void onGameNamePreDraw(Orvo::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& drawTooltip);
    void onHelpPreDraw(Orvo::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& drawTooltip);
    void onStatisticsPreDraw(Orvo::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& drawTooltip);
    void onResultStarPreDraw(Orvo::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& drawTooltip);
    void onPointsTooltip(Orvo::GUIWindow& window, Orvo::GUITooltipParam& param, std::wstring& text);
    void onCardTooltipText(Orvo::GUIWindow& window, Orvo::GUITooltipParam& param, std::wstring& text);
    void onCardTooltip(const std::wstring& text, const bool& show);
    void onComboChanged(const uint32_t& combo);
    void onSpecialPileEmptied(Kartenstapel& pile);
    void onSpecialPileRefilled(Kartenstapel& pile);
    void onSpecialPileMissing();
    void onTipUsed();
    void onTipCooldownEnded(Orvo::Interpolation<float, float>& cooldown);
    void onTipCooldownChanged(Orvo::Interpolation<float, float>& cooldown);
    void onTutorialPointToScreen(platform::math::Vector2& point);
    // The table rectangle a tutorial arrow's goal stands for, on the screen.
    void onTutorialAreaToScreen(Orvo::FRect& area);

    // Music: sound-bank cues with fades, or MP3 tracks through the music
    // player; setUpMusic runs once while loading, after the sounds.
    void setUpMusic();
    void selectMusic(const bool& restart);
    void stopMusic();
    void updateMusicFades(const float& dt);
    void onStoryMusicResume();
    void onStoryMusicPause();
    void onStoryCuePlay(const std::wstring& cue);
    void onStoryCueStop();
    // The level-select code's entry, used by startGame: true when a story
    // part runs afterwards (one already running counts).
    bool startNextStorySequence();
    // Parts of the input routing: the menu tutorials held back until the
    // first key or press (true when they were pending), the closing of the
    // in-game info panels (true when one closed) and whether a GUI window
    // takes the mouse.
    bool runDeferredMenuTutorials();
    bool closeInfoPanels();
    bool guiTakesMouse() const;
    // Whether the tutorial menu takes the input now (it is modal while a
    // story sequence shows or while it covers the campaign map).
    void updateOverlayInput();
    // Tests stand in for the control wiring through this.
    friend struct SolitaireGame2TestAccess;
    // End of the input, in-game and music block.

    // Menu dispatchers and control wiring: solitaire_game2_dispatch.cpp.
    void onMenuChanged(Orvo::GUIMenuN& menu, Orvo::GUIMenuN* previous);
    void onButtonClicked(Orvo::GUIWindow& window);
    void connectGuiControls();
    // The wallpaper folder below the user's data folder (made when missing;
    // empty when it cannot be): the wallpaper buttons write into it and the
    // wallpaper menu opens it.
    static std::wstring wallpaperFolder();
    // Opens a folder in the desktop's file manager (xdg-open, no shell);
    // false when it could not be started.
    static bool openFolderInFileManager(const std::wstring& folder);
    // Tests reach the dispatchers' state through this.
    friend struct MenuDispatchTestAccess;
    // End of this block.

    // Evaluation, highscores, statistics, game end and campaign progress:
    // solitaire_game2_results.cpp.
    void onGameFinished(const bool& won, const float& money, const float& time, const uint32_t& extraCards,
                        const uint32_t& cardsLeft, const float& goalRatio);
    void refreshCampaignProgress();
    // 1234567 with its digits grouped in the current language ("1.234.567"
    // in German, "1,234,567" in English), with a leading minus below zero.
    static std::wstring formatNumber(int32_t value);
    // The current language's mark between groups of three digits.
    static wchar_t currentThousandsSeparator();
    // The evaluation ("AUSWERTUNGMENU"): result 0..5; the flags are read only.
    void fillEvaluationMenu(const int32_t& result, const bool& storeResult, const bool& freeGame,
                            const bool& pointsMissed, const bool& comboMissed, const bool& extraCardsMissed);
    // Highscores and statistics of the current variant ("STATISTIKENGAMEMENU")
    // and the statistics over all games ("STATISTIKENMENU").
    void fillGameStatisticsMenu();
    void fillStatisticsMenu();
    // The shop's points and prices, filled when it opens.
    void fillShopMenu();
    void onGameStatisticsFrameGoalReached(Orvo::GUIWindow& window, Orvo::GUIAnimationsGoal& goal);
    // A highscore line: its entry in "HIGHSCOREEDITMENU".
    void onHighscoreEntryClicked(Orvo::GUIWindow& window);
    // Every chapter flag jumps to the goal of its state.
    void applyChapterFlags();
    // The results tests reach the game's state through this.
    friend struct ResultsTestAccess;

private:
    // The count-up of the evaluation's points restarted from 0 on label.
    void restartPointsCountUp(Orvo::GUILabel* label);
    // A finished campaign level into the profile: level and chapter
    // records, the next level, unlocks and the campaign achievements.
    void settleCampaignLevel(Profil* profil, bool won, int32_t result, uint32_t extraCards);

public:
    // End of this block.

    // Level select and story sequences, shop and god powers, achievements:
    // solitaire_game2_campaign.cpp.
    void onLockedCardsFound(const platform::math::Vector4& locks);
    void onExtraCardFound(Karte& card, const uint32_t& found, const uint32_t& total);
    void onGodCardFound(Karte& card);
    void onWildcardFound(Karte& card);
    void onJokerFound(Karte& card);
    void onCardsUnlocked(const platform::math::Vector4& unlocked);
    void onGodPowerUsed(const ClickMode& mode);
    bool endStorySequence();
    bool canShowAchivementPopup(Achivement* achivement);
    bool showAchivementPopup(Achivement* achivement);
    void hideAchivementPopup();
    // Level select.
    void buildLevelSelect();
    void markLevelToBlink();
    void showLevelInfo(const int32_t& chapter, const int32_t& level);
    // 0 not started, 1 started, 2 a story sequence started first.
    int32_t startCampaignLevel(const int32_t& chapter, const int32_t& level, const bool& tutorials);
    void onChapterHover(Orvo::GUIWindow& window);
    void onChapterTooltip(Orvo::GUIWindow& window, Orvo::GUITooltipParam& param, std::wstring& text);
    void onLevelHover(Orvo::GUIWindow& window);
    void onLevelHoverLeave(Orvo::GUIWindow& window);
    void onLevelTooltip(Orvo::GUIWindow& window, Orvo::GUITooltipParam& param, std::wstring& text);
    void onLevelClicked(Orvo::GUIWindow& window);
    void onLevelButtonPreDraw(Orvo::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& drawTooltip);
    void onChapterBuildingShown(Orvo::GUIWindow& window, Orvo::GUIAnimationsGoal& goal);
    void onMapFrameDrawn(Orvo::GUIWindow& window, const bool& drawn);
    void onParticleLayerDrawn(Orvo::GUIWindow& window, const bool& drawn);
    void onStoryPictureDrawn(Orvo::GUIWindow& window, const bool& drawn);
    // Shop and god powers: solitaire_game2_shop.cpp.
    void onWildcardNext(Orvo::GUIWindow& window);
    void onWildcardPrev(Orvo::GUIWindow& window);
    void onBuyWildcard(Orvo::GUIWindow& window);
    void onBuyJoker(Orvo::GUIWindow& window);
    void onWildcardPictureDrawn(Orvo::GUIWindow& window, const bool& drawn);
    void onJokerPictureDrawn(Orvo::GUIWindow& window, const bool& drawn);
    void onGodButtonClicked(Orvo::GUIWindow& window);
    void onGodBarFull(Orvo::GUIProgressBar& bar);
    void onGodBarTooltip(Orvo::GUIWindow& window, Orvo::GUITooltipParam& param, std::wstring& text);
    // Achievement menu and pop-ups: solitaire_game2_achivements.cpp.
    void onAchivementMedalChanged(Achivement& achivement, const AchivementMedal& medal);
    void fillAchivementsMenu();
    void onAchivementEntryEntered(Orvo::GUIWindow& window);
    void onAchivementEntryLeft(Orvo::GUIWindow& window);
    friend struct CampaignTestAccess;
    // End of this block.

    // Options, profile menus, help, credits and tutorials:
    // solitaire_game2_settings.cpp.
    void onCardObjectEvent(KartenObjekt& object, const bool& changed);
    void onDisplayModeWarning();
    void onDisplayModeConfirmRequested();
    void onDisplayModeConfirmed(const bool& kept);
    void onDisplayModeCountdown(const float& secondsLeft);
    void onProfileListChanged();
    void onActiveProfileChanged(Profil* oldProfil, Profil* newProfil);
    // Options: the controls' handlers act at once; the display mode is
    // applied by leaveOptionsMenu with a timed confirmation.
    void onResolutionSliderChanged(Orvo::GUISlider& slider, const float& value);
    void onFullscreenSliderChanged(Orvo::GUISlider& slider, const float& value);
    void onFullscreenCheckboxChanged(Orvo::GUICheckboxButton& button);
    void onSoundVolumeChanged(Orvo::GUISlider& slider, const float& value);
    void onMusicVolumeChanged(Orvo::GUISlider& slider, const float& value);
    void onScaleSliderChanged(Orvo::GUISlider& slider, const float& value);
    void onRandomSliderChanged(Orvo::GUISlider& slider, const float& value);
    void onCardSetSet0Checked(Orvo::GUICheckboxButton& button);
    void onCardSetSet1Checked(Orvo::GUICheckboxButton& button);
    void onCardSetSet2Checked(Orvo::GUICheckboxButton& button);
    void onCardSetSet3Checked(Orvo::GUICheckboxButton& button);
    void onCardSetSet4Checked(Orvo::GUICheckboxButton& button);
    void onCardSetNext(Orvo::GUIWindow& window);
    void onCardSetPrev(Orvo::GUIWindow& window);
    void onCardBackNext(Orvo::GUIWindow& window);
    void onCardBackPrev(Orvo::GUIWindow& window);
    void onBackgroundNext(Orvo::GUIWindow& window);
    void onBackgroundPrev(Orvo::GUIWindow& window);
    void onBackgroundPreviewDrawn(Orvo::GUIWindow& window, const bool& drawn);
    void onCardSetPreviewDrawn(Orvo::GUIWindow& window, const bool& drawn);
    void onCardBackPreviewDrawn(Orvo::GUIWindow& window, const bool& drawn);
    void onCursor0Clicked(Orvo::GUIWindow& window);
    void onCursor1Clicked(Orvo::GUIWindow& window);
    void onCursor2Clicked(Orvo::GUIWindow& window);
    void onCursor3Clicked(Orvo::GUIWindow& window);
    void onTooltipTypeChanged(TooltipType type);
    void onParticleAmountChanged(float factor);
    void onOptionsFrameGoalReached(Orvo::GUIWindow& window, Orvo::GUIAnimationsGoal& goal);
    // "O_Back": back past the options and the confirmation menus, then the
    // collected display mode, when it differs from the one in effect.
    void leaveOptionsMenu();
    // "US_OK" (keep) and "US_CANCEL".
    void answerDisplayModeConfirmation(bool keep);
    // Both mode indices and full-screen flags from the device's mode.
    void readCurrentDisplayMode();
    // The mode list's entry for params' display mode (-1 when none) and its
    // window state, as current and chosen.
    void matchDisplayMode(const Orvo::D3DInitParams& params);
    // Opening the options: the resolution slider shows the mode in effect
    // and no resolution choice is left pending (also when the mode in
    // effect is not in the list).
    void showCurrentDisplayMode();
    // Profiles.
    // Saves every profile. A failure is logged and told to the player by
    // the profile notice, once until a save succeeds again; a save the
    // player asked for tells every failure. False when it failed.
    bool saveProfiles(bool askedByPlayer = false);
    // The notice the profile file's load calls for (restored from the
    // backup, or damaged and kept aside), shown once the menus are idle.
    void noteProfileLoad(ProfilLoadResult result);
    // Opens the first waiting notice over the open menu, when no menu
    // switch or tutorial is in the way.
    void showWaitingDataNotice();
    void showNewProfileMenu();
    std::wstring getDefaultPlayerName();
    void onProfileMenuGoalReached(Orvo::GUIWindow& window, Orvo::GUIAnimationsGoal& goal);
    void onProfileButtonClicked(Orvo::GUIWindow& window);
    // Leaving the start menu without any profile: the new-profile menu that
    // cannot be cancelled.
    void beginFirstProfile();
    // "P_NEUButton", "P_DELButton", "P_Back", "NP_CancelButton", "NP_OKButton".
    void requestNewProfile();
    void deleteActiveProfile();
    void leaveProfileMenu();
    void cancelNewProfile();
    void confirmNewProfile();
    // Help book, credits and tutorial texts.
    void showHelpPage(const int32_t& page, const int32_t& subPage);
    void stepHelpPage(int32_t& page, int32_t& subPage, bool forward);
    void onHelpMenuGoalReached(Orvo::GUIWindow& window, Orvo::GUIAnimationsGoal& goal);
    void onHelpLabelResized(Orvo::GUIWindow& window);
    void onTutorialMenuGoalReached(Orvo::GUIWindow& window, Orvo::GUIAnimationsGoal& goal);
    void onTutorialHelpTextResized(Orvo::GUIWindow& window);
    void onTutorialHelpTextChanged(Orvo::GUILabel& label);
    void layoutTutorialHelpScrolls();
    void onShowTutorialsChanged(Orvo::GUICheckboxButton& button);
    int32_t getHelpPage() const { return helpPage; }
    int32_t getHelpSubPage() const { return helpSubPage; }
    friend struct SolitaireGame2SettingsTestAccess;
    // End of this block.

    bool isLoadingDone() const { return loadingDone; }
    // What the end of the program keeps: the profiles saved (once loaded)
    // and the table's settings handed to the engine's parameters. Touches
    // no window or device, so it also serves a program whose display is
    // gone.
    void keepPlayerData();
    bool isWindowActive() const { return windowActive; }
    int32_t getCurrentModeIndex() const { return currentModeIndex; }
    int32_t getChosenModeIndex() const { return chosenModeIndex; }
    Orvo::GUIWindow* getLoadingScreen() const { return loadingScreen.get(); }
    Orvo::BaseSprite* getGameSprite() const { return gameSprite; }
    const std::vector<Orvo::Texture2DAnimation*>& getCursorAnimations() const { return cursorAnimations; }
    // Frames presented by render() (the loading screen not counted).
    uint64_t getFramesPresented() const { return framesPresented; }
    // Frames that redrew only the part of the screen that changed.
    uint64_t getPartialFramesDrawn() const { return partialFramesDrawn; }
    // Passes that drew the table themselves, no GUI window showing it.
    uint64_t getTablesDrawnWithoutWindow() const { return tablesDrawnWithoutWindow; }
    // Updates that looked through every card for a change of the picture.
    uint64_t getCardPictureWalks() const { return cardPictureWalks; }

private:
    // The engine's signals reach the virtual slots through these.
    void forwardUpdate() { update(); }
    void forwardRender() { render(); }
    void forwardFrame() { pollInput(); }

    void setUpCamera();
    void connectCardTable();
    void connectEngine();
    void takeDisplayModes();
    void connectInput();
    // The loading table; stops at the first step whose progress step fails.
    void loadAll();
    // Reads the file through the default search order into the shared node
    // (empty when the file is missing).
    Orvo::XMLNode& readDataFile(const std::wstring& path);
    // A 2D animation by name, wherever it was loaded: the GUI descriptions,
    // tutorials, story and particles keep theirs in the process-wide texture
    // manager, the game's own files (the cursors) in the device's.
    Orvo::Texture2DAnimation* findAnimation(const std::wstring& name) const;
    void showMainWindow();
    // The publisher's card over the whole screen on white for the time, or
    // until the player quits; nothing when its picture is not loaded.
    void showPublisherSplash(uint32_t milliseconds);
    void drawPublisherFrame(Orvo::Texture2D& texture);
    // True once the player asked to quit (also in a splash, before the loop).
    bool quitRequested() const;
    // A window's draw colour as packed ARGB (channels clamped, rounded).
    static uint32_t packColor(const platform::math::Color& color);
    // Fills the screen between outer and inner with the border textures.
    void drawBorders(Orvo::BaseSprite& sprite, const Orvo::FRect& outer, const Orvo::FRect& inner, uint32_t color);

    // Parts of update() and render().
    void updateGameBlock(double dtGame, double dtReal);
    void updateMenuBlock(double dtReal);
    void updateMedalPresentation(double dtReal);
    void updateCountUp(double dtReal);
    void updateCardTooltipPosition();
    // Puts the card tooltip's window at (x, y) from its parent's corner.
    void placeCardTooltipWindow(float x, float y);
    void updatePanelPresence(double dtReal);
    void updateAnimations(double dtReal);
    void updateBounces(double dtReal);
    void updateNewProfileFont();
    void updateOptionsTimers(double dtReal);
    void updateAchivementPopups(double dtReal);
    // Marks the picture changed (engine/core/picture_changes.h) when
    // something the game draws itself moved in this update: the input, the
    // table, particles, the story, animations. The GUI marks its own.
    void notePictureChanges();
    void remindWhenFull(Orvo::GUIProgressBar* bar, float& timer, float dtReal, const wchar_t* emitter);
    bool isMenuActive(const wchar_t* name) const;
    // The same for a menu asked for at every update or frame, its look-up
    // kept.
    bool isMenuActive(Orvo::KeptMenu& menu) const;
    bool tableHasFocus() const;
    // The mouse in back-buffer pixels, and mapped into the table.
    platform::math::Vector2 mousePosition() const;
    platform::math::Vector2 mappedMousePosition() const;
    void drawTableWithoutTableWindow();
    // Whether a window of the GUI shows the table ("I_DRAW").
    bool guiShowsTable();
    // Everything a frame shows, once; clipped to changedRect when given.
    void drawPass(const platform::math::Vector2& pointer, const Orvo::FRect* changedRect);
    // Into the open batch of `sprite`.
    void drawPauseOverlay(Orvo::BaseSprite& sprite);
    void drawCursor(Orvo::BaseSprite& sprite, const platform::math::Vector2& at);

    bool windowActive = true;
    Orvo::OrvoEngine* engine = nullptr;
    Orvo::D3DInterface* d3dInterface = nullptr;
    Orvo::GUISystem* guiSystem = nullptr;
    const std::vector<Orvo::DisplayMode>* displayModes = nullptr;
    int32_t currentModeIndex = -1;
    int32_t chosenModeIndex = -1;
    bool currentFullscreen = false;
    bool chosenFullscreen = false;
    bool confirmModeChange = true;
    std::vector<Orvo::Texture2DAnimation*> cursorAnimations;
    MyGlobals* globals = nullptr;
    Orvo::Ref<Orvo::GUIWindow> loadingScreen;
    Orvo::GUIMenuManagerN* menuManager = nullptr;
    // The menus the updates and frames ask for.
    mutable Orvo::KeptMenu ingameMenu{L"INGAMEMENU"};
    mutable Orvo::KeptMenu tutorialMenu{L"TUTORIALMENU"};
    mutable Orvo::KeptMenu levelSelectMenu{L"LEVELAUSWAHLMENU"};
    mutable Orvo::KeptMenu newProfileMenu{L"NEUESPROFIL"};
    mutable Orvo::KeptMenu optionsMenu{L"OPTIONENMENU"};
    mutable Orvo::KeptMenu pauseMenu{L"PAUSEMENU"};
    ProfilManager* profilManager = nullptr;
    // Profile menus.
    std::vector<Orvo::Ref<Orvo::GUIButton>> profileButtons;
    Orvo::GUIButton* activeProfileButton = nullptr;
    bool firstProfilePending = false;
    Orvo::Ref<Profil> newProfil;
    // The profile notice: the text ids waiting to be shown, whether the
    // last failing save was told already, and the menu it was opened over.
    std::vector<std::wstring> waitingDataNotices;
    bool saveFailureTold = false;
    Orvo::GUIMenuN* dataNoticeOver = nullptr;
    SolTutorialManager* solTutorialManager = nullptr;
    Orvo::TutorialManager* engineTutorials = nullptr;
    Orvo::GUICheckbox* tutorialMenuShowTutsBox = nullptr;
    Orvo::GUICheckbox* helpMenuShowTutsBox = nullptr;
    Orvo::GUICheckbox* newProfileShowTutsBox = nullptr;
    bool syncingShowTutsBoxes = false;
    bool menuTutorialsDeferred = false;
    Orvo::Texture2DAnimation* tutorialArrowAnimation = nullptr;
    StoryManager* storyManager = nullptr;
    StoryPart* currentStoryPart = nullptr;
    Orvo::GUIWindow* storyPictureWindow = nullptr;
    int32_t helpSubPage = -1;
    int32_t helpPage = -2;
    HighscoreEintrag* editedHighscore = nullptr;
    // Music.
    int32_t musicKind = 0;  // 0 menu, 1 level select, 2 in game
    uint32_t mp3TrackIndex = 0;
    Orvo::Ref<Orvo::PlayingSoundCue> fallbackMusicCue;
    bool musicAllowed = true;
    bool musicRestart = true;
    bool musicAvailable = false;
    Orvo::Ref<Orvo::PlayingSoundCue> ingameMusicCue;
    Orvo::Ref<Orvo::PlayingSoundCue> menuMusicCue;
    Orvo::Ref<Orvo::PlayingSoundCue> auswahlMusicCue;
    Orvo::GlobalSoundVariable* ingameMusicVolume = nullptr;
    Orvo::GlobalSoundVariable* auswahlMusicVolume = nullptr;
    Orvo::GlobalSoundVariable* menuMusicVolume = nullptr;
    Orvo::GlobalSoundVariable* stdMusicVolume = nullptr;
    Orvo::GlobalSoundVariable* storyMusicVolume = nullptr;
    Orvo::Interpolation<float, double> ingameMusicFade{0.0f};
    Orvo::Interpolation<float, double> auswahlMusicFade{0.0f};
    Orvo::Interpolation<float, double> menuMusicFade{0.0f};
    Orvo::Interpolation<float, double> stdMusicFade{0.0f};
    Orvo::Interpolation<float, double> storyMusicFade{0.0f};
    Orvo::Ref<Orvo::PlayingSoundCue> storyCue;
    // The card table.
    double stepAccumulator = 0.0;
    double stepLength = 1.0 / 60.0;
    int32_t edgeScrollFlags = 0;  // bit 1 left, 2 top, 4 right, 8 bottom
    SolitaireCamera camera;
    IngameDisplayMemo ingameDisplayMemo;
    StyleManager* styleManager = nullptr;
    Kartenmanager* kartenmanager = nullptr;
    SolitaireRenderer renderer;
    SolPartikelManager* partikelManager = nullptr;
    Orvo::GUIWindow* cardTooltipWindow = nullptr;
    Orvo::GUILabel* tooltipTypeLabel = nullptr;
    std::wstring cardTooltipText;
    bool cardTooltipShown = false;
    // Evaluation count-up.
    Orvo::GUILabel* countUpLabel = nullptr;
    Orvo::Interpolation<float, float> pointsCountUp;
    // In-game display.
    Orvo::GUIWindow* endGameButton = nullptr;
    Orvo::GUIWindow* pointsWindow = nullptr;      // "I_Points"
    Orvo::GUIWindow* points2Window = nullptr;     // "I_Points2"
    Orvo::GUIWindow* multiplierWindow = nullptr;  // "I_Multiplier"
    Orvo::GUIWindow* timeWindow = nullptr;        // "I_Time"
    Orvo::GUIWindow* comboWindow = nullptr;       // "I_Combo"
    Orvo::GUIWindow* comboGoalWindow = nullptr;   // "I_ComboANI"
    Orvo::GUIWindow* itemGoalWindow = nullptr;    // "I_ItemANI"
    Orvo::GUIProgressBar* tipButton = nullptr;    // "I_TIPP"
    float tipReminderTimer = -1.0f;
    Orvo::Interpolation<float, float> tipCooldown{0.0f};
    Orvo::GUIWindow* statisticsPanel = nullptr;
    Orvo::GUIWindow* statisticsHoverZone = nullptr;
    Orvo::GUIWindow* helpPanel = nullptr;
    Orvo::GUIWindow* helpHoverZone = nullptr;
    float helpPresence = 0.0f;
    float helpPresenceTarget = 0.0f;
    bool helpPending = false;
    Orvo::GUIWindow* gameNameLabel = nullptr;
    float gameNamePresence = 0.0f;
    float gameNamePresenceTarget = 0.0f;
    Orvo::GUIWindow* itemWindow = nullptr;
    Orvo::GUIWindow* medalTotalWindow = nullptr;
    int32_t lastResult = 0;
    bool medalSkipRequested = false;
    std::array<Orvo::GUIWindow*, 5> resultWindows{};      // NIX, BRONZE, SILBER, GOLD, PERFEKT
    std::array<Orvo::GUIWindow*, 5> resultStarWindows{};  // the first slot stays empty
    Orvo::Texture2DAnimation* medalStarAnimation = nullptr;
    SolitaireManager* solitaireManager = nullptr;
    float medalTimer = 5.0f;
    float medalShowTime = 5.0f;
    float freeGameMedalTime = 2.0f;
    bool medalPresentationActive = false;
    std::wstring gameNumber;
    bool gameLeft = false;
    bool loadingDone = false;
    // Level select and story.
    std::vector<BounceRecord> bounceRecords;
    std::vector<Orvo::GUIAnimationsGoal*> bounceGoals;
    std::vector<std::vector<Orvo::GUIWindow*>> campaignLayout;  // chapter, level
    Orvo::GUIWindow* levelSelectWindow = nullptr;
    Orvo::GUIWindow* chapterScoreWindow = nullptr;
    Orvo::GUILabel* levelInfoLabel = nullptr;
    std::wstring levelInfoText;
    std::wstring chapterInfoText;
    Orvo::GUIWindow* blinkingLevelButton = nullptr;
    double levelBlinkTimer = 0.0;
    int32_t selectedChapter = -1;
    int32_t selectedLevel = -1;
    Profil::Kapitel* currentKapitel = nullptr;
    Profil::Level* currentLevel = nullptr;
    const StoryStartEndParam* storyPartParams = nullptr;
    bool hasNextLevel = false;
    int32_t nextChapter = 0;
    int32_t nextLevel = 0;
    // Gods.
    Orvo::GUIWindow* godsWindow = nullptr;
    std::vector<Orvo::GUIProgressBar*> godBars;
    std::vector<float> godReminderTimers;
    bool nextLevelAvailable = false;
    bool storyMode = false;
    std::vector<Orvo::GUIWindow*> levelAnimationWindows;
    std::vector<Orvo::Texture2DAnimation*> levelAnimations;
    std::vector<Orvo::GUIWindow*> bounceWindows;
    std::vector<std::pair<Orvo::GUIWindow*, int32_t>> chapterFlags;
    Orvo::GUIWindow* randCenterWindow = nullptr;
    Orvo::GUIWindow* randMenuWindow = nullptr;
    Orvo::Texture2D* borderLeft = nullptr;
    Orvo::Texture2D* borderRight = nullptr;
    Orvo::Texture2D* borderTop = nullptr;
    Orvo::Texture2D* borderBottom = nullptr;
    // Toward the once-a-second tick; it also runs the textures' clock.
    Orvo::SecondTicker secondTicker;
    bool cardDragActive = false;
    // The last press went to a window (or was swallowed) rather than to the
    // table: the double click it starts is not the table's.
    bool pressTakenAboveTable = false;
    // Shop.
    Orvo::GUIWindow* wildcardWindow = nullptr;
    Orvo::GUIWindow* jokerWindow = nullptr;
    int32_t wildcardRank = 0;
    int32_t wildcardSuit = 3;
    // Achievements.
    AchivementManager* achivementManager = nullptr;
    Achivement* playTimeAchivement = nullptr;
    Orvo::GUIWindow* achivementPopup = nullptr;
    Orvo::GUIWindow* achivementPopupParticleWindow = nullptr;
    Orvo::Ref<SolPartikelEmitter> achivementPopupEmitter;
    float achivementPopupTime = -1.0f;
    std::vector<Achivement*> achivementQueue;
    Orvo::Ref<SolPartikelEmitter> achivementHoverEmitter;
    Achivement* hoveredAchivement = nullptr;
    // Options.
    double optionsMenuTime = 0.0;
    double backgroundPreviewTimer = 0.0;
    Orvo::GUILabel* particleAmountLabel = nullptr;

    // The engine's sprite batcher (with the game's sprite effect): the
    // overlays and the loading screen's borders fall back to it only where
    // the GUI has no sprite of its own.
    Orvo::BaseSprite* gameSprite = nullptr;
    // Handed to the table renderer when no GUI window shows the table.
    Orvo::Ref<Orvo::GUIWindow> tableStandIn;
    // The GUI window that shows the table, as last found: checked at each
    // pass to be still in the GUI under its name, else looked up again.
    Orvo::Ref<Orvo::GUIWindow> tableWindowFound;
    Orvo::XMLNode loadNode;
    // A quit message taken from the queue while no progress step looked:
    // the next progress step ends the loading.
    bool quitSeen = false;
    uint64_t framesPresented = 0;
    uint64_t partialFramesDrawn = 0;
    uint64_t tablesDrawnWithoutWindow = 0;
    // The areas the frame being drawn redraws (kept for its capacity).
    std::vector<Orvo::PictureArea> changedAreas;
    uint64_t lastPictureStamp = 0;
    // The cards' part of that stamp and what it was taken under: a table of
    // resting cards whose change count has not moved since shows the same.
    uint64_t cardPictureStamp = 0;
    uint64_t cardPictureWalks = 0;
    const Kartenmanager* cardPictureTable = nullptr;
    const void* cardPictureList = nullptr;
    size_t cardPictureListSize = 0;
    uint32_t cardPictureChanges = 0;
    bool cardPictureResting = false;
    // Where the screen-layer particles were drawn last (their old places are
    // drawn again when they move or end); unused while there were none.
    bool lastParticleAreaUsed = false;
    Orvo::PictureArea lastParticleArea;
    // The animations whose frames the last frame drew (the cursor, the
    // map's level animations, the medal star): only their frames moving
    // makes a new picture.
    std::vector<const Orvo::Texture2DAnimation*> animationsDrawn;
    void noteAnimationDrawn(const Orvo::Texture2DAnimation* animation);
};

}  // namespace Solitaire
