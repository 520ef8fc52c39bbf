#pragma once
// The game: the one object that turns the engine, the card table and the
// game's progress into the program. It lives from after the engine's
// initialisation until the main loop has returned. Its constructor connects
// it to the engine and loads every data file behind the loading screen's
// progress bar; afterwards the engine's update, render and frame signals
// drive it. Its destructor hands the style choices back to the settings.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/d3d_init_params.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/render/table_renderer.h"

namespace Orvo {
class BaseSprite;
class D3DInterface;
class GUIMenuManagerN;
class GUISystem;
class GUIWindow;
class OrvoEngine;
class Texture2D;
class Texture2DAnimation;
class TutorialManager;
}  // namespace Orvo

namespace Solitaire {

class AchivementManager;
class Kartenmanager;
class MyGlobals;
class SolPartikelManager;
class SolitaireManager;

// The loading screen's progress bar and its picture, inside "LoadingScreens".
inline constexpr wchar_t LOADING_SCREEN_WINDOW[] = L"LoadingScreens";
inline constexpr wchar_t LOADING_PROGRESS_WINDOW[] = L"LS_SplashProgress";
inline constexpr wchar_t LOADING_PICTURE_WINDOW[] = L"L_SplashScreen";
inline constexpr wchar_t PUBLISHER_SPLASH_TEXTURE[] = L"PUBLISHER_SPLASH";
inline constexpr uint32_t PUBLISHER_SPLASH_MS = 3000;
inline constexpr uint32_t BRANDING_IMAGE_MS = 2000;
inline constexpr size_t CURSOR_ANIMATION_COUNT = 17;

class SolitaireGame2 : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // Connects and loads; when the player quits during loading it returns
    // early with isLoadingDone() false.
    SolitaireGame2();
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

    void onWindowActive(const bool& active);

    bool isLoadingDone() const { return loadingDone; }
    bool isWindowActive() const { return windowActive; }
    int32_t getCurrentModeIndex() const { return currentModeIndex; }
    int32_t getChosenModeIndex() const { return chosenModeIndex; }
    Orvo::GUIWindow* getLoadingScreen() const { return loadingScreen; }
    Orvo::BaseSprite* getGameSprite() const { return gameSprite; }
    const std::vector<Orvo::Texture2DAnimation*>& getCursorAnimations() const { return cursorAnimations; }
    // Frames presented by render() (the loading screen not counted).
    uint64_t getFramesPresented() const { return framesPresented; }

private:
    // The engine's signals reach the virtual slots through these.
    void forwardUpdate() { update(); }
    void forwardRender() { render(); }
    void forwardFrame() { pollInput(); }

    void setUpCamera();
    void connectEngine();
    void takeDisplayModes();
    // The loading table; stops at the first step whose progress step fails.
    void loadAll();
    // Reads the file through the default search order into the shared node
    // (empty when the file is missing).
    Orvo::XMLNode& readDataFile(const std::wstring& path);
    void showMainWindow();
    void showPublisherSplash();
    void drawPublisherFrame(Orvo::Texture2D& texture);
    // True once the player asked to quit (also in a splash, before the loop).
    bool quitRequested() const;
    void drawBorders(const Orvo::GUIWindow& window);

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
    Orvo::GUIWindow* loadingScreen = nullptr;
    Orvo::GUIMenuManagerN* menuManager = nullptr;
    Orvo::TutorialManager* engineTutorials = nullptr;
    double stepAccumulator = 0.0;
    double stepLength = 1.0 / 60.0;
    SolitaireCamera camera;
    Kartenmanager* kartenmanager = nullptr;
    SolitaireRenderer renderer;
    SolPartikelManager* partikelManager = nullptr;
    SolitaireManager* solitaireManager = nullptr;
    bool loadingDone = false;
    Orvo::Texture2D* borderLeft = nullptr;
    Orvo::Texture2D* borderRight = nullptr;
    Orvo::Texture2D* borderTop = nullptr;
    Orvo::Texture2D* borderBottom = nullptr;
    double secondAccumulator = 0.0;
    AchivementManager* achivementManager = nullptr;

    Orvo::BaseSprite* gameSprite = nullptr;
    Orvo::XMLNode loadNode;
    // A quit message taken from the queue while no progress step looked:
    // the next progress step ends the loading.
    bool quitSeen = false;
    uint64_t framesPresented = 0;
};

}  // namespace Solitaire
