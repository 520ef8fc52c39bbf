#pragma once
// The engine's central object and the program's service locator: it creates
// or looks up every engine manager (those of the layers above the runtime
// through engineParts()), owns the engine parameters, the loop
// signals, the application window and the game's hook object, and runs the
// main loop.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "engine/core/console_command.h"
#include "engine/core/perf_timer.h"
#include "engine/core/sigslot.h"
#include "engine/runtime/engine_init_params.h"
#include "engine/runtime/user_globals.h"
#include "engine/runtime/window_message_types.h"

namespace Orvo {

class AppInfo;
class AppWindow;
class CameraManager;
class D3DInterface;
class D3DXFontInterface;
class DirectInputInterface;
struct DInputInitParams;
class GUISystem;
class Inputmanager;
class KeyState;
class TastaturLayout;
class LanguageManager;
class MeasureManager;
class ObjectRegistry;
class ObjektManager;
class RenderManager;
class SceneGraph;
class SoundInterface;
class SplineManager;
class Texture2D;
class TypedConsoleCommand;

// The device, input and sound steps the engine drives during init and the
// loop. The default forwards to the real singletons; tests put a fake in its
// place to watch the order and to run without a display.
class EngineDeviceSteps {
public:
    virtual ~EngineDeviceSteps() = default;
    virtual bool createDevice(D3DInitParams& params);
    virtual bool initInput(DInputInitParams& params);
    virtual bool initSound(SoundInitParams& params);
    virtual bool createAllFonts();
    virtual void createBoundingBoxMesh(ObjektManager* objektManager);
    virtual void setSceneGraph(RenderManager* renderManager, SceneGraph* sceneGraph);
    // Asked on every pass without a message; may reset a lost device.
    virtual bool isDeviceReady();
    virtual void updateSound();
    virtual void checkPendingModeChange();
    // The display's refresh rate in Hz, which the main loop holds rendering
    // to; 0 when unknown (no cap).
    virtual int32_t displayRefreshRate();
    // Shows the main window at the end of init.
    virtual void showMainWindow(AppWindow* window);
    // One splash-screen frame: the image scaled over the whole screen,
    // tinted with the colour (0xAARRGGBB), on black, presented.
    virtual void drawSplashFrame(Texture2D& image, uint32_t color);
};

class OrvoEngine : public ConsoleCommandReceiver {
public:
    // The process-wide engine, constructed on the first call.
    static OrvoEngine* getInstance();
    // Destroys the engine (and with it the managers it owns); the next
    // getInstance builds a fresh one. For tests.
    static void resetForTests();
    // True while an engine exists, so late destructors can avoid making one.
    static bool hasInstance();

    ~OrvoEngine() override;
    OrvoEngine(const OrvoEngine&) = delete;
    OrvoEngine& operator=(const OrvoEngine&) = delete;

    // Emitted once after the main loop, with the exit code.
    sigslot::signal1<const uint32_t&> onQuit;
    EngineInitParams initParams;
    sigslot::signal0<> onUpdate;
    sigslot::signal0<> onPreUpdate;
    sigslot::signal0<> onPostUpdate;
    sigslot::signal0<> onRender;
    sigslot::signal0<> onPreRender;
    sigslot::signal0<> onPostRender;
    sigslot::signal0<> onFrame;
    // Every message of the main window while the loop runs; slots may change
    // the values before the window handles the message.
    sigslot::signal4<WindowHandle&, MessageCode&, WParam&, LParam&> onWindowMessage;
    sigslot::signal1<const bool&> onWindowActive;
    sigslot::signal1<const bool&> onConsoleShown;
    sigslot::signal1<TypedConsoleCommand*> onConsoleLineChanged;
    sigslot::signal1<TypedConsoleCommand*> onConsoleLineRemoved;
    sigslot::signal2<TypedConsoleCommand*, const int&> onConsoleLineAdded;
    // Emitted by the game application once per second of real time.
    sigslot::signal0<> onSecondTick;

    D3DInterface* getD3DInterface() const { return d3d_; }
    DirectInputInterface* getDirectInputInterface() const { return directInput_; }
    D3DXFontInterface* getFontInterface() const { return fonts_; }
    ObjektManager* getObjektManager() const { return objektManager_.get(); }
    SceneGraph* getSceneGraph() const { return sceneGraph_.get(); }
    RenderManager* getRenderManager() const { return renderManager_.get(); }
    SplineManager* getSplineManager() const { return splineManager_.get(); }
    AppInfo* getAppInfo() const { return appInfo_; }
    UserGlobals* getUserGlobals() const { return userGlobals_.get(); }
    PerfTimer* getPerfTimer() { return &timer_; }
    LanguageManager* getLanguageManager() { return texts_.get(); }
    AppWindow* getWindow() { return window_.get(); }

    // Takes ownership of the game's hook object. A previous one is replaced
    // and deleted (holding on to it would leak it).
    void setUserGlobals(UserGlobals* userGlobals);

    bool isConsoleOpen() const { return consoleOpen_; }
    void setConsoleOpen(bool open) { consoleOpen_ = open; }
    bool isIngameConsoleEnabled() const { return ingameConsoleEnabled_; }
    void setIngameConsoleEnabled(bool enabled) { ingameConsoleEnabled_ = enabled; }
    // True while the main loop runs; the window forwards messages only then.
    bool isRunning() const { return state_ > 0; }
    bool isInitialised() const { return initialised_; }
    bool isDebug() const { return debug_; }
    void setDebug(bool debug) { debug_ = debug; }
    bool getShowConsole() const { return showConsole_; }
    bool getShowConsoleFirst() const { return showConsoleFirst_; }
    bool isWindowActive() const { return windowActive_; }
    int32_t getMaxConsoleHistory() const { return maxConsoleHistory_; }
    void setMaxConsoleHistory(int32_t lines) { maxConsoleHistory_ = lines; }
    std::list<std::unique_ptr<TypedConsoleCommand>>& getConsoleLines() { return consoleLines_; }
    TypedConsoleCommand* getCurrentLine() const { return currentLine_; }
    void setCurrentLine(TypedConsoleCommand* line) { currentLine_ = line; }
    // How far back Up and Down have gone in the console history.
    int32_t getConsoleHistoryIndex() const { return consoleHistoryIndex_; }

    // The in-game console's line editor (engine_console.cpp). Slot of the
    // keyboard state's onKeyPressedConsole.
    void onConsoleKey(KeyState& keys, const unsigned char& key);
    // Appends an empty line to the history, makes it current and trims.
    void newConsoleLine();
    // Keeps at most maxConsoleHistory (at least 2) lines; the newest line is
    // always the current one.
    void trimConsoleHistory();
    // Inserts at the cursor of the current line (appends when the cursor is
    // unset or past the end).
    void insertConsoleText(const std::wstring& text);
    // The E_ console commands.
    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line) override;

    void setRenderRate(const double& rate) { renderInterval_ = 1.0 / rate; }
    void setUpdateRate(const double& rate) { updateInterval_ = 1.0 / rate; }
    double getRenderInterval() const { return renderInterval_; }
    double getUpdateInterval() const { return updateInterval_; }
    double getFrameInterval() const { return frameInterval_; }
    // Drawing on demand: the render step runs only when the picture changed
    // since the last one (engine/core/picture_changes.h). Off by default.
    void setRenderOnDemand(bool onDemand) { renderOnDemand_ = onDemand; }
    bool isRenderOnDemand() const { return renderOnDemand_; }
    // The shortest time between two render steps: one refresh of the
    // display, taken when the loop starts (0: no cap).
    double getRenderCapInterval() const { return renderCapInterval_; }

    // Creates the devices; true once they all succeeded (then again without
    // doing anything).
    bool init();
    // Initialises, then runs the main loop until a quit; the exit code, or -1
    // when init failed or quit came before the loop.
    int run();
    // Ends the loop after the current pass; before the loop, makes the next
    // run return -1.
    void quit(const int& exitCode);
    int32_t getExitCode() const { return exitCode_; }
    int32_t getState() const { return state_; }

    // The narrow command line without the program name; false without any
    // change once init has succeeded.
    bool parseCommandLine(const std::string& commandLine);
    // Reads "config.cfg"; false when the file cannot be loaded.
    bool readEngineParams(const std::wstring& path);
    // Saves the parameters and the game's part; the save's result is ignored.
    bool writeEngineParams(const std::wstring& path);

    // Shows every ".jpg" and ".png" file of the folder (given with its
    // trailing backslash), sorted by name, full screen for timePerImage ms
    // each, fading in from and out to black. Runs its own message pump: a
    // key or mouse-button press skips to the next image; a quit message (or
    // closing the window) quits the engine with its code and ends at once.
    void showSplashScreens(const std::wstring& folder, const uint32_t& timePerImage, const uint32_t& fadeIn,
                           const uint32_t& fadeOut);

    // Slot of onWindowActive once init has succeeded.
    void setWindowActive(const bool& active);

    // The loop sleeps through this; tests record the calls instead.
    std::function<void(uint32_t)> sleepFunction;
    // Replaces the device steps (tests); null restores the real ones.
    void setDeviceSteps(std::unique_ptr<EngineDeviceSteps> steps);
    EngineDeviceSteps& getDeviceSteps() { return *deviceSteps_; }

private:
    OrvoEngine();
    // One pass of the main loop; the stopwatch and accumulators live in run.
    struct LoopState;
    void runPass(LoopState& loop);
    // Registers the E_ commands and connects the editor to the keyboard.
    void setUpConsole();
    // Keys whose type is a character, Backspace or Delete.
    void editConsoleLine(const TastaturLayout& layout, KeyState& keys, unsigned char key, int type);
    // Completion, execution, history and cursor keys.
    void handleConsoleControlKey(unsigned char key);

    bool debug_ = false;
    bool consoleOpen_ = false;
    bool ingameConsoleEnabled_ = false;
    std::list<std::unique_ptr<TypedConsoleCommand>> consoleLines_;
    TypedConsoleCommand* currentLine_ = nullptr;
    int32_t consoleHistoryIndex_ = 0;
    D3DInterface* d3d_ = nullptr;
    DirectInputInterface* directInput_ = nullptr;
    Inputmanager* inputManager_ = nullptr;
    SoundInterface* sound_ = nullptr;
    PerfTimer timer_;
    // Managers of the layers above (engineParts()): shared pointers, so the
    // engine can drop them without knowing their types.
    std::shared_ptr<LanguageManager> texts_;
    GUISystem* gui_ = nullptr;
    D3DXFontInterface* fonts_ = nullptr;
    std::shared_ptr<ObjektManager> objektManager_;
    std::shared_ptr<SceneGraph> sceneGraph_;
    std::shared_ptr<RenderManager> renderManager_;
    std::unique_ptr<SplineManager> splineManager_;
    AppInfo* appInfo_ = nullptr;
    MeasureManager* measureManager_ = nullptr;
    CameraManager* cameraManager_ = nullptr;
    std::unique_ptr<AppWindow> window_;
    ObjectRegistry* objectRegistry_ = nullptr;
    std::unique_ptr<UserGlobals> userGlobals_;
    int32_t exitCode_ = 0;
    int32_t state_ = 0;
    bool initialised_ = false;
    double updateInterval_ = 1.0 / 600.0;
    double renderInterval_ = 0.025;
    double frameInterval_ = 1.0 / 600.0;
    double renderCapInterval_ = 0.0;
    bool renderOnDemand_ = false;
    bool showConsole_ = false;
    bool showConsoleFirst_ = false;
    int32_t maxConsoleHistory_ = 10;
    bool windowActive_ = true;
    std::unique_ptr<EngineDeviceSteps> deviceSteps_;
};

}  // namespace Orvo
