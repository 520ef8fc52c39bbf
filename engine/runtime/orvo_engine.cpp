#include "engine/runtime/orvo_engine.h"

#include <cstdlib>

#include "engine/core/app_info.h"
#include "engine/core/logger.h"
#include "engine/core/measures.h"
#include "engine/core/spline_manager.h"
#include "engine/core/term.h"
#include "engine/core/typed_console_command.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/engine_parts.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/input_manager.h"
#include "engine/runtime/object_registry.h"
#include "engine/runtime/sound/sound_interface.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

OrvoEngine* engineInstance = nullptr;

void destroyEngineAtExit() { OrvoEngine::resetForTests(); }

}  // namespace

bool EngineDeviceSteps::createDevice(D3DInitParams& params) {
    // The sound device opens on its own thread meanwhile (initSound takes
    // it): opening it is a good part of the start.
    SoundInterface::openDeviceAhead();
    return D3DInterface::getInstance().createDevice(&params);
}

bool EngineDeviceSteps::initInput(DInputInitParams& params) {
    return DirectInputInterface::getInstance().init(&params);
}

bool EngineDeviceSteps::initSound(SoundInitParams& params) { return SoundInterface::getInstance()->init(&params); }

bool EngineDeviceSteps::createAllFonts() {
    const EngineParts& parts = engineParts();
    return parts.createAllFonts ? parts.createAllFonts() : true;
}

void EngineDeviceSteps::createBoundingBoxMesh(ObjektManager* objektManager) {
    const EngineParts& parts = engineParts();
    if (objektManager && parts.createBoundingBoxMesh) parts.createBoundingBoxMesh(*objektManager);
}

void EngineDeviceSteps::setSceneGraph(RenderManager* renderManager, SceneGraph* sceneGraph) {
    const EngineParts& parts = engineParts();
    if (renderManager && parts.setSceneGraph) parts.setSceneGraph(*renderManager, sceneGraph);
}

bool EngineDeviceSteps::isDeviceReady() { return D3DInterface::getInstance().isDeviceReady(); }

void EngineDeviceSteps::updateSound() { SoundInterface::getInstance()->update(); }

void EngineDeviceSteps::checkPendingModeChange() { D3DInterface::getInstance().checkPendingModeChange(); }

int32_t EngineDeviceSteps::displayRefreshRate() {
    // Full screen keeps the desktop's mode, so the desktop's rate is the
    // display's; a driver that does not tell gets the common 60 Hz.
    constexpr int32_t COMMON_REFRESH_RATE = 60;
    const int32_t rate = platform::window::desktopMode().refreshRate;
    return rate > 0 ? rate : COMMON_REFRESH_RATE;
}

void EngineDeviceSteps::showMainWindow(AppWindow* window) {
    if (window && window->getWindowHandle())
        platform::window::showWindow(window->getWindowHandle(), platform::window::SW_SHOW);
}

OrvoEngine* OrvoEngine::getInstance() {
    if (!engineInstance) {
        // The constructor publishes the instance itself, so managers created
        // inside it that ask for the engine get the one being built.
        new OrvoEngine();
        // Registered after the managers the engine looked up were built, so
        // the engine goes before them at exit.
        static const bool registered = (std::atexit(destroyEngineAtExit), true);
        (void)registered;
    }
    return engineInstance;
}

void OrvoEngine::resetForTests() {
    OrvoEngine* engine = engineInstance;
    if (!engine) return;
    delete engine;
}

bool OrvoEngine::hasInstance() { return engineInstance != nullptr; }

OrvoEngine::OrvoEngine() : initParams(nullptr), sleepFunction(platform::window::waitForMessage) {
    engineInstance = this;
    // The logger starts with the engine: its file is emptied now, not at the
    // first message, so a run that logs nothing leaves no stale log behind.
    MyLogger_buff::getInstance();
    deviceSteps_ = std::make_unique<EngineDeviceSteps>();

    d3d_ = &D3DInterface::getInstance();
    directInput_ = &DirectInputInterface::getInstance();
    inputManager_ = Inputmanager::getInstance();
    sound_ = SoundInterface::getInstance();
    // The managers of the layers above come through their slots.
    const EngineParts& parts = engineParts();
    if (parts.makeLanguageManager) texts_ = parts.makeLanguageManager();
    if (parts.guiSystem) gui_ = parts.guiSystem();
    if (parts.fontInterface) fonts_ = parts.fontInterface();
    if (parts.makeObjektManager) objektManager_ = parts.makeObjektManager();
    if (parts.makeSceneGraph) sceneGraph_ = parts.makeSceneGraph();
    if (parts.makeRenderManager) renderManager_ = parts.makeRenderManager();
    splineManager_ = std::make_unique<SplineManager>();
    appInfo_ = &Orvo::getAppInfo();
    measureManager_ = &getMeasureManager();
    if (parts.cameraManager) cameraManager_ = parts.cameraManager();
    window_ = std::make_unique<AppWindow>();
    // The parameter blocks were built before the window existed.
    initParams.getD3DParams().window = window_.get();
    initParams.getDInputParams().window = window_.get();
    objectRegistry_ = &getObjectRegistry();

    windowActive_ = true;
    // The sound object cannot reach the engine while it is being built, so
    // the engine connects it.
    if (sound_) onWindowActive.connect(sound_, &SoundInterface::onWindowActive);
    maxConsoleHistory_ = 10;
    setUpConsole();

    window_->setTitle(appInfo_->getProductName(), true);
    setTermTimer(&timer_);
}

OrvoEngine::~OrvoEngine() {
    userGlobals_.reset();
    objektManager_.reset();
    sceneGraph_.reset();
    renderManager_.reset();
    splineManager_.reset();
    currentLine_ = nullptr;
    consoleLines_.clear();
    if (D3DInterface* d3d = D3DInterface::peekInstance()) d3d->releaseDevice();
    // The engine owns the sound object: its device is closed here, at the
    // engine's shutdown, not left open for the process's end.
    if (sound_) onWindowActive.disconnect(sound_);
    sound_ = nullptr;
    SoundInterface::resetInstance();
    window_.reset();
    texts_.reset();
    if (getTermTimer() == &timer_) setTermTimer(nullptr);
    if (engineInstance == this) engineInstance = nullptr;
}

void OrvoEngine::setUserGlobals(UserGlobals* userGlobals) { userGlobals_.reset(userGlobals); }

void OrvoEngine::setDeviceSteps(std::unique_ptr<EngineDeviceSteps> steps) {
    deviceSteps_ = steps ? std::move(steps) : std::make_unique<EngineDeviceSteps>();
}

void OrvoEngine::setWindowActive(const bool& active) { windowActive_ = active; }

bool OrvoEngine::init() {
    if (initialised_) return true;
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    if (showConsoleFirst_) logger.showConsole(showConsole_);

    bool ok = true;
    initParams.onBeforeInit(ok);
    if (userGlobals_ && ok) ok = userGlobals_->preInit(initParams);

    initParams.getTexParams().apply();

    // Every device is attempted, so each one reports its own failure.
    EngineDeviceSteps& steps = *deviceSteps_;
    ok = steps.createDevice(initParams.getD3DParams()) && ok;
    ok = steps.initInput(initParams.getDInputParams()) && ok;
    // A machine without a sound device still plays, silently.
    if (!steps.initSound(initParams.getSoundParams()))
        logMessage(200, LOG_KIND_WARNING, L"OrvoEngine::init: no sound device, the game runs without sound\n");

    if (ok) {
        if (!steps.createAllFonts())
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"OrvoEngine::init: not every font was created\n");
        steps.createBoundingBoxMesh(objektManager_.get());
        steps.setSceneGraph(renderManager_.get(), sceneGraph_.get());
    }
    if (userGlobals_ && ok) ok = userGlobals_->postInit(initParams);

    initParams.onAfterInit(ok);
    if (ok) {
        onWindowActive.connect(this, &OrvoEngine::setWindowActive);
        initialised_ = true;
    }
    if (!showConsoleFirst_) {
        logger.showConsole(showConsole_);
        steps.showMainWindow(window_.get());
    }
    return ok;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineObject, Orvo::OrvoEngine::resetForTests)
