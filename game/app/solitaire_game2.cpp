/*
 * Brings the game up around the engine. The constructor hooks this object to the signals of table,
 * engine, display, input and profiles, then loadAll reads the data files in a fixed order. Between
 * the reads stepLoadingProgress moves the bar, handles window messages and draws the loading
 * screen; once a quit is seen it ends the loading early. The files pass through one shared node,
 * loadNode, so what readDataFile returns must be used before the next read. loadingDone is set
 * near the end of loadAll, and keepPlayerData saves the profiles only when it is set.
 */
#include "game/app/solitaire_game2.h"

#include <cmath>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/measures.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_stencil_bits.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/gui/menu/gui_menu_manager.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/fonts/font_interface.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/sprites/engine_sprites.h"
#include "engine/resources/sprites/frect.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "engine/runtime/input/direct_input_interface.h"
#include "engine/runtime/input/tastatur_layout_manager.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/runtime/start_log.h"
#include "engine/runtime/still_picture.h"
#include "engine/render/render_manager.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/runtime/input/direct_input_state.h"
#include "engine/runtime/sound/music_player.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "game/app/display_mode_match.h"
#include "game/app/story_links.h"
#include "game/progress/profil_manager.h"
#include "game/progress/wiring/progress_wiring.h"
#include "game/progress/story/story_manager.h"
#include "game/progress/tutorial/extended_tutorial.h"
#include "game/progress/tutorial/sol_tutorial_manager.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/table_services.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/cards/karten_objekt.h"
#include "game/table/flight/fly_splines.h"
#include "game/table/kartenmanager.h"
#include "game/table/my_globals.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/style/style_manager.h"
#include "platform/gfx/device.h"
#include "platform/os/clock.h"
#include "platform/os/heap.h"
#include "platform/os/test_reset.h"
#include "platform/window/window.h"

namespace Solitaire {

namespace {

// Behind the loading screen: the dark felt the border fills start from, so
// nothing grey shows while the picture comes up.
constexpr uint32_t SOLGAME_LOADING_BACK = 0xFF0C2416u;
constexpr uint32_t SOLGAME_SPLASH_WHITE = 0xFFFFFFFFu;
constexpr uint32_t SOLGAME_ALL_BUFFERS =
    platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER | platform::gfx::CLEAR_STENCIL;
constexpr uint32_t SOLGAME_TARGET_AND_DEPTH = platform::gfx::CLEAR_TARGET | platform::gfx::CLEAR_ZBUFFER;

// The position of a name is its index in cursorAnimations, which loadAll fills from this list, so
// the order must stay: the PFEIL names at 0 to 8, MOUSE_CURSOR1 to 4 at 9 to 12, MOUSE_GOD0 to 3
// at 13 to 16. Fewer names than CURSOR_ANIMATION_COUNT would leave null pointers at the end.
const std::array<const wchar_t*, CURSOR_ANIMATION_COUNT> solgameCursorNames = {
    L"PFEIL_LT",      L"PFEIL_CT",   L"PFEIL_RT",   L"PFEIL_LC",      L"PFEIL_CC",      L"PFEIL_RC",
    L"PFEIL_LB",      L"PFEIL_CB",   L"PFEIL_RB",   L"MOUSE_CURSOR1", L"MOUSE_CURSOR2", L"MOUSE_CURSOR3",
    L"MOUSE_CURSOR4", L"MOUSE_GOD0", L"MOUSE_GOD1", L"MOUSE_GOD2",    L"MOUSE_GOD3",
};

}  // namespace

// Packs four float channels into one number with alpha in the top byte, then red, green and blue.
// Each channel is limited to 0 to 1 first, since a larger one would spill into its neighbour's
// byte. Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, so opaque half red
// becomes 0xFF800000.
uint32_t SolitaireGame2::packColor(const platform::math::Color& color) {
    auto channel = [](float value) {
        const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
    };
    return channel(color.a) << 24 | channel(color.r) << 16 | channel(color.g) << 8 | channel(color.b);
}

namespace {

// Function-local, so it exists from the first call on, whatever order the static objects of the
// program are built in. While it is empty, readDataFile goes to Orvo::loadConfig.
SolitaireGame2::DataFileSource& solgameDataFileSource() {
    static SolitaireGame2::DataFileSource source;
    return source;
}

// Shared by all game objects in the process. A time of 0 makes loadAll skip the picture it belongs
// to.
StartPictureTimes& solgameStartPictureTimes() {
    static StartPictureTimes times;
    return times;
}

// The result starts as null and stays so without a manager, so callers have to expect null:
// drawBorders leaves such a border out and showPublisherSplash returns at once.
Orvo::Texture2D* solgameFindTexture(Orvo::TextureManager* textures, const wchar_t* name) {
    Orvo::Texture2D* texture = nullptr;
    if (textures != nullptr) textures->findTexture2D(name, texture);
    return texture;
}

}  // namespace

// Both settings are static and outlive a game object, so a test that set them would otherwise
// change the loading of the next one.
ORVO_REGISTER_TEST_RESET(EngineState, [] {
    SolitaireGame2::setDataFileSource({});
    SolitaireGame2::setStartPictureTimes({});
})

SolitaireGame2::SolitaireGame2()
    : engine(Orvo::OrvoEngine::getInstance()),
      d3dInterface(&Orvo::D3DInterface::getInstance()),
      guiSystem(Orvo::GUISystem::getInstance()),
      cursorAnimations(CURSOR_ANIMATION_COUNT, nullptr),
      menuManager(Orvo::GUIMenuManagerN::getInstance()),
      profilManager(&ProfilManager::getInstance()),
      solTutorialManager(SolTutorialManager::getInstance()),
      engineTutorials(Orvo::TutorialManager::getInstance()),
      storyManager(&StoryManager::getInstance()),
      camera(2.0f, 0.5f),
      styleManager(&StyleManager::getInstance()),
      kartenmanager(Kartenmanager::getInstance()),
      renderer(nullptr, &camera),
      partikelManager(&SolPartikelManager::getInstance()),
      solitaireManager(&SolitaireManager::getInstance()),
      secondTicker(engine->onSecondTick),
      achivementManager(&AchivementManager::getInstance()) {
    pointsCountUp.exponent = 1.5f;
    pointsCountUp.active = true;
    pointsCountUp.speed = 0.33f;
    pointsCountUp.step(0.0f);
    textSeparator = L" | ";
    Orvo::setGuiQualityStencil(true);
    Orvo::setMeasuringEnabled(false);
    // Null when the engine holds no user globals or an object of another type, which is why the
    // uses below test it. prepareEngine sets them before runProgram builds the game.
    globals = dynamic_cast<MyGlobals*>(engine->getUserGlobals());
    // The cursor is the game's choice, whatever "config.cfg" held.
    if (globals != nullptr) globals->setMouseCursor(3);

    // The signals are connected before loadAll, which dispatches window messages between its
    // steps. A handler can therefore be called while part of the data is still unread.
    setUpCamera();
    connectCardTable();
    connectEngine();
    takeDisplayModes();
    connectInput();
    engine->onWindowActive.connect(this, &SolitaireGame2::onWindowActive);
    profilManager->onProfilListChanged.connect(this, &SolitaireGame2::onProfileListChanged);
    profilManager->onActiveProfilChanged.connect(this, &SolitaireGame2::onActiveProfileChanged);
    guiSystem->hoverChanged.connect(this, &SolitaireGame2::onHoverWindowChanged);

    if (Orvo::EngineSprites* sprites = d3dInterface->getEngineSprites()) gameSprite = sprites->getSprite();
    // The table draws in its windows' place among the GUI's windows, so
    // with the GUI's sprite: the windows drawn after it cover it.
    renderer.setSprite(Orvo::getGUISprite());
    // The table reaches statistics, achievements and particles, the
    // tutorials and the story reach the profiles.
    connectTableServices(*kartenmanager);
    connectTableRenderer(renderer);
    connectProgressSeams();

    // Comes last because it draws and handles messages with everything connected above. A quit
    // during loading does not throw: the object is complete, but loadingDone has not been set.
    loadAll();
}

// The player's data is kept first, while the profiles and styles are still as the game left them.
// After that the music is stopped and the references, emitters and hooks that point into this game
// are dropped.
SolitaireGame2::~SolitaireGame2() {
    keepPlayerData();
    loadingScreen.reset();
    profileButtons.clear();
    newProfil.reset();
    stopMusic();
    for (Orvo::Ref<Orvo::PlayingSoundCue>* cue :
         {&fallbackMusicCue, &storyCue, &ingameMusicCue, &menuMusicCue, &auswahlMusicCue}) {
        // A cue that was never started may be an empty reference, so it is tested before the stop;
        // the reset then gives up this object's hold on it.
        if (*cue) (*cue)->stop();
        cue->reset();
    }
    // The globals stay with the engine after this object is gone, so the player is stopped and
    // then taken out of them.
    if (globals != nullptr && globals->getMusicPlayer() != nullptr) {
        globals->getMusicPlayer()->stop();
        globals->setMusicPlayer(nullptr);
    }
    achivementPopupEmitter.reset();
    achivementHoverEmitter.reset();
    // The table's hooks point at this game's renderer and the libraries.
    disconnectTableServices(*kartenmanager);
    renderer.setParticleHooks({});
}

// Runs from the destructor and also from the display-lost handler in runProgram. In both cases
// engine.writeEngineParams follows, so the settings node has to be filled here, before
// "config.cfg" is written. A failed save is logged and does not keep the settings from being
// collected.
void SolitaireGame2::keepPlayerData() {
    // Before loading has finished the profiles may not have been read, and saving that state could
    // replace the player's stored ones.
    if (loadingDone && !profilManager->save()) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_ERROR, Orvo::LOG_KIND_ERROR, L"Profiles could not be saved\n");
    }
    if (globals != nullptr) {
        Orvo::XMLNode& settings = globals->getSettings();
        // Emptied first, so the node holds just what the style manager writes now, and a second
        // call does not add to the first.
        settings.clear();
        styleManager->writeConfig(settings);
    }
}

void SolitaireGame2::setUpCamera() {
    camera.setBounded(false);
    camera.setMaxZoom(1.0f);
    // Both limits are 1, which leaves the zoom no room to move.
    camera.setMinZoom(1.0f);
    camera.setPanButtons(-2, 1);
    // No scrolling at the bottom edge: the in-game bar lives there.
    camera.setEdgeZones(0.1f, 0.1f, 0.1f, 0.0f);
    camera.setEdgeSpeeds(500.0f, 500.0f);
}

// The handlers are members of this object, so no signal of the table may reach them once it is
// destroyed. The same holds for the other connect functions.
void SolitaireGame2::connectCardTable() {
    Kartenmanager& table = *kartenmanager;
    table.tooltipChanged.connect(this, &SolitaireGame2::onCardTooltip);
    table.gameFinished.connect(this, &SolitaireGame2::onGameFinished);
    table.locksShown.connect(this, &SolitaireGame2::onLockedCardsFound);
    table.extraCardFreed.connect(this, &SolitaireGame2::onExtraCardFound);
    table.cardToGoal.connect(this, &SolitaireGame2::onGodCardFound);
    table.comboChanged.connect(this, &SolitaireGame2::onComboChanged);
    table.objectClicked.connect(this, &SolitaireGame2::onCardObjectEvent);
    table.wildcardFound.connect(this, &SolitaireGame2::onWildcardFound);
    table.jokerFound.connect(this, &SolitaireGame2::onJokerFound);
    table.locksOpened.connect(this, &SolitaireGame2::onCardsUnlocked);
    table.noSpecialPile.connect(this, &SolitaireGame2::onSpecialPileMissing);
    table.specialPileEmptied.connect(this, &SolitaireGame2::onSpecialPileEmptied);
    table.specialPileFilled.connect(this, &SolitaireGame2::onSpecialPileRefilled);
    table.clickModeUsed.connect(this, &SolitaireGame2::onGodPowerUsed);
}

// Keys are followed on the press alone, mouse buttons on press and release.
void SolitaireGame2::connectInput() {
    Orvo::DirectInputState& input = Orvo::DirectInputInterface::getDirectInputState();
    input.keyState.onKeyDown.connect(this, &SolitaireGame2::onKeyDown);
    input.mouseState.onButtonDown.connect(this, &SolitaireGame2::onMouseButtonDown);
    input.mouseState.onButtonUp.connect(this, &SolitaireGame2::onMouseButtonUp);
    input.mouseState.onAxisMoved.connect(this, &SolitaireGame2::onMouseAxis);
    input.mouseState.onDoubleClick.connect(this, &SolitaireGame2::onMouseDoubleClick);
}

void SolitaireGame2::connectEngine() {
    engine->onUpdate.connect(this, &SolitaireGame2::forwardUpdate);
    engine->onRender.connect(this, &SolitaireGame2::forwardRender);
    engine->onFrame.connect(this, &SolitaireGame2::forwardFrame);
    // The render rate is a thousand times the update rate, so drawing is not tied to the pace of
    // the updates.
    engine->setRenderRate(60000.0);
    engine->setUpdateRate(60.0);
    // A screen where nothing moves is not drawn again.
    engine->setRenderOnDemand(true);
}

void SolitaireGame2::takeDisplayModes() {
    // A pointer to the interface's own list and no copy, so it is good only as long as that list.
    displayModes = &d3dInterface->getDisplayModes();
    matchDisplayMode(engine->initParams.getD3DParams());
    d3dInterface->onResolutionClamped.connect(this, &SolitaireGame2::onDisplayModeWarning);
    d3dInterface->onModeConfirmStarted.connect(this, &SolitaireGame2::onDisplayModeConfirmRequested);
    d3dInterface->onModeConfirmed.connect(this, &SolitaireGame2::onDisplayModeConfirmed);
    d3dInterface->onModeConfirmProgress.connect(this, &SolitaireGame2::onDisplayModeCountdown);
}

// Has to be called before a game is built, because the constructor already does the loading.
void SolitaireGame2::setDataFileSource(DataFileSource source) { solgameDataFileSource() = std::move(source); }

// As with the data source, a change reaches only games built afterwards: loadAll copies the times
// near its start and does not look again.
void SolitaireGame2::setStartPictureTimes(const StartPictureTimes& times) { solgameStartPictureTimes() = times; }

// Reads one data file into loadNode and returns that same node. Each call empties it first, so a
// reference from an earlier call then shows the new content, and two results can never be used
// side by side. A source set by setDataFileSource takes the place of the normal reading entirely;
// there is no second try when it finds nothing.
Orvo::XMLNode& SolitaireGame2::readDataFile(const std::wstring& path) {
    loadNode.clear();
    const DataFileSource& source = solgameDataFileSource();
    const bool found = source ? source(loadNode, path) : Orvo::loadConfig(loadNode, path, Orvo::CONFIG_SOURCE_FILE);
    if (!found) {
        // Some files are optional (the publisher splash, the render passes):
        // a notice, and the loader goes on with an empty node.
        Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_WARNING, L"Game data not found: " + path + L"\n");
        // A read that failed may have left part of a tree behind; the loaders get an empty node
        // instead.
        loadNode.clear();
    }
    return loadNode;
}

// Asks the shared texture manager first and the device's manager second, so the shared animation
// wins when both know the name. Null when neither does.
Orvo::Texture2DAnimation* SolitaireGame2::findAnimation(const std::wstring& name) const {
    if (Orvo::Texture2DAnimation* shared = Orvo::TextureManager::getInstance()->getAnimation(name)) return shared;
    Orvo::TextureManager* device = d3dInterface != nullptr ? d3dInterface->getTextureManager() : nullptr;
    return device != nullptr ? device->getAnimation(name) : nullptr;
}

// Each step moves the bar, lets messages through and then reads its file. When a step reports a
// quit, the function returns at once: later files stay unread, later signals unconnected and
// loadingDone unset. The order carries meaning, as several steps build on earlier ones, so a new
// file belongs after whatever it needs and behind its own progress check.
void SolitaireGame2::loadAll() {
    Orvo::TextureManager* textures = d3dInterface->getTextureManager();

    if (Orvo::EffectManager* effects = d3dInterface->getEffectManager()) {
        effects->loadEffects(readDataFile(L"data\\FX\\effecte.fxf"));
        // The cast gives null when the game sprite is missing or of another kind; the effect is
        // then simply not set.
        if (auto* sprite = dynamic_cast<Orvo::Sprite*>(gameSprite)) sprite->setEffect(effects->getEffect(L"Sprite"));
    }
    showMainWindow();
    const StartPictureTimes times = solgameStartPictureTimes();
    if (times.brandingImageMs > 0) engine->showSplashScreens(L"branding\\", times.brandingImageMs, 0, 0);
    if (textures != nullptr) {
        textures->loadTextures(readDataFile(L"data\\textures\\publisher.tex"),
                               Orvo::TextureSizeLimits(1, Orvo::NO_SIZE_LIMIT, true, true));
        if (times.publisherSplashMs > 0) showPublisherSplash(times.publisherSplashMs);
        // Shown once: the picture goes now, not with the game (nothing
        // else looks it up by name).
        textures->releaseTexture2D(PUBLISHER_SPLASH_TEXTURE);
    }
    Orvo::TastaturLayoutManager::getInstance().loadLayouts(&readDataFile(L"tastaturlayout.lay"));
    if (Orvo::RenderManager* render = engine->getRenderManager())
        render->load(readDataFile(L"data\\GUI\\renderpass.rp"));

    // The loading window and its border textures have to be there before the first progress step
    // below, since that step already draws them.
    guiSystem->load(readDataFile(L"data\\GUI\\Loadscreen.gui"));
    borderLeft = solgameFindTexture(textures, L"R_LEFT");
    borderRight = solgameFindTexture(textures, L"R_RIGHT");
    borderTop = solgameFindTexture(textures, L"R_TOP");
    borderBottom = solgameFindTexture(textures, L"R_BOTTOM");
    loadingScreen = Orvo::Ref<Orvo::GUIWindow>(guiSystem->findWindow(LOADING_SCREEN_WINDOW));

    if (!stepLoadingProgress(0.1f, true)) return;
    if (Orvo::LanguageManager* texts = engine->getLanguageManager()) {
        texts->loadTexts(readDataFile(L"data\\texte.lng"));
        // The player's language is the session's, as the keyboard is: German
        // in a German locale, English in every other.
        texts->useLocaleLanguage(FALLBACK_LANGUAGE);
    }
    if (Orvo::D3DXFontInterface* fonts = engine->getFontInterface()) fonts->loadFonts(readDataFile(L"data\\font.fnt"));

    if (!stepLoadingProgress(0.15f, true)) return;
    menuManager->load(readDataFile(L"data\\GUI\\menus.mnu"));

    if (!stepLoadingProgress(0.4f, true)) return;
    engineTutorials->load(readDataFile(L"data\\tutorial.tut"));
    ExtendedTutorialManager::getInstance()->loadTutorials(readDataFile(L"data\\exttutorial.tut"));

    if (!stepLoadingProgress(0.45f, true)) return;
    solTutorialManager->loadTutorials(readDataFile(L"data\\loctutorials.tut"));
    solTutorialManager->tutorialStarted.connect(this, &SolitaireGame2::onTutorialStarted);
    solTutorialManager->tutorialsEnded.connect(this, &SolitaireGame2::onTutorialEnded);
    solTutorialManager->arrowTargetRequested.connect(this, &SolitaireGame2::onTutorialPointToScreen);
    solTutorialManager->arrowAreaRequested.connect(this, &SolitaireGame2::onTutorialAreaToScreen);

    if (!stepLoadingProgress(0.5f, true)) return;
    if (textures != nullptr) textures->loadAnimations(readDataFile(L"data\\menu\\mouse.ani"));

    if (!stepLoadingProgress(0.55f, true)) return;
    if (textures != nullptr) {
        textures->loadTextures(readDataFile(L"data\\menu\\dot.tex"),
                               Orvo::TextureSizeLimits(0, Orvo::NO_SIZE_LIMIT, true, true));
    }

    // The fraction is the same as in the step before, and 0.75 comes several times further down.
    // The bar stands still there, but messages are still handled and a quit is still noticed
    // between two files.
    if (!stepLoadingProgress(0.55f, true)) return;
    // The styles from the data come first and the player's stored settings are read over them. In
    // the other order the file would override the player's choice.
    styleManager->readConfig(readDataFile(L"data\\Styles.sty"));
    if (globals != nullptr) styleManager->readConfig(globals->getSettings());

    if (!stepLoadingProgress(0.7f, true)) return;
    solitaireManager->loadCatalogue(readDataFile(L"data\\Level\\Level.dat"));

    if (!stepLoadingProgress(0.75f, true)) return;
    partikelManager->load(readDataFile(L"data\\Level\\Partikel.par"));
    partikelManager->load(readDataFile(L"data\\Partikel.par"));

    if (!stepLoadingProgress(0.75f, true)) return;
    FlySpline::loadList(readDataFile(L"data\\FlySplines.fsp"));

    if (!stepLoadingProgress(0.75f, true)) return;
    storyManager->loadStory(readDataFile(L"data\\Story\\Story.str"));
    connectStoryEmitters();
    // Connected after the story has been read, so nothing raised during the reading reaches the
    // music handlers.
    storyManager->resumeStdMusik.connect(this, &SolitaireGame2::onStoryMusicResume);
    storyManager->pauseStdMusik.connect(this, &SolitaireGame2::onStoryMusicPause);
    storyManager->playMusik.connect(this, &SolitaireGame2::onStoryCuePlay);
    storyManager->stopMusik.connect(this, &SolitaireGame2::onStoryCueStop);

    if (!stepLoadingProgress(0.75f, true)) return;
    achivementManager->load(readDataFile(L"data\\achivement.acv"));

    if (!stepLoadingProgress(0.825f, true)) return;
    if (Orvo::SoundInterface* sound = Orvo::SoundInterface::getInstance()) {
        sound->loadSounds(readDataFile(L"data\\Sounds\\sounds.snd"));
    }
    // The saved volumes were read before the sound description made the
    // volume variables: they are handed over now, not first when a slider
    // of the options moves.
    if (globals != nullptr) globals->applyVolumes();
    setUpMusic();

    if (!stepLoadingProgress(0.85f, true)) return;
    for (size_t i = 0; i < CURSOR_ANIMATION_COUNT; ++i) {
        // A name that is not found leaves null in its place, so whoever uses an entry has to test
        // it.
        cursorAnimations[i] = findAnimation(solgameCursorNames[i]);
    }

    if (!stepLoadingProgress(0.9f, true)) return;
    menuManager->menuChanged.connect(this, &SolitaireGame2::onMenuChanged);
    connectGuiControls();
    // A damaged file is told to the player once the menus show.
    noteProfileLoad(profilManager->load());
    // The layout holds one number for each chapter, the count of its level windows: chapters with
    // 10 and 12 windows give {10, 12}. It is handed over after the profiles are loaded, so that
    // the loaded ones are matched to it.
    Profil::KampagneLayout layout;
    for (const std::vector<Orvo::GUIWindow*>& chapter : campaignLayout) layout.push_back(uint32_t(chapter.size()));
    profilManager->syncKampagne(layout);
    // Called directly so that the display follows the profiles as they stand after the matching,
    // whether or not a signal was raised for it.
    onProfileListChanged();

    if (!stepLoadingProgress(1.0f, true)) return;
    d3dInterface->onResolutionChanged.connect(this, &SolitaireGame2::onResolutionChanged);
    // The handler was connected only just now, so a change of resolution during loading did not
    // reach it; this direct call makes up for that.
    onResolutionChanged(0, 0);
    solitaireManager->connectFreeGameFrame();
    refreshCampaignProgress();
    // The loading time must not arrive as one frame's time step.
    engine->getPerfTimer()->update();
    // The first call takes in the whole loading time. The second measures from there, so the step
    // left over is close to zero.
    engine->getPerfTimer()->update();
    selectMusic(true);
    // Emptied before the heap pages are returned below, so that the memory of the last data tree
    // can go with them.
    loadNode.clear();
    // From here on keepPlayerData also writes the profiles.
    loadingDone = true;
    // The loading's short-lived blocks are free now: their pages go before
    // the menu's first frames read its pictures.
    platform::os::returnFreedHeapPages(0);
    engine->onSecondTick.connect(this, &SolitaireGame2::returnFreedHeapPages);
    if (Orvo::LanguageManager* texts = engine->getLanguageManager()) {
        Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO,
                         L"Language: " + texts->getCurrentLanguageCode() + L"\n");
    }
    Orvo::logMessage(Orvo::LOG_PRIORITY_NOTICE, Orvo::LOG_KIND_INFO, std::wstring(LOADING_DONE_LOG_LINE) + L"\n");
}

// Connected to the second tick at the end of loadAll, so it does not run during the loading
// itself.
void SolitaireGame2::returnFreedHeapPages() { platform::os::returnFreedHeapPages(); }

// Does nothing without a window or handle. The window is shown before it is brought forward, as a
// hidden window cannot usefully take the focus.
void SolitaireGame2::showMainWindow() {
    Orvo::AppWindow* window = engine->getWindow();
    if (window == nullptr || window->getWindowHandle() == nullptr) return;
    platform::window::showWindow(window->getWindowHandle(), platform::window::SW_SHOW);
    // Raises, activates and focuses it in one.
    platform::window::setForegroundWindow(window->getWindowHandle());
}

// A quit can be known in two ways: quitSeen remembers a quit message taken from the queue by the
// loops below, and a negative engine state covers one the engine already holds.
bool SolitaireGame2::quitRequested() const { return quitSeen || engine->getState() < 0; }

// Holds the loading for the given time while messages are still handled. It returns early on a
// quit, and at once when the picture is missing or a quit came before.
void SolitaireGame2::showPublisherSplash(uint32_t milliseconds) {
    Orvo::Texture2D* texture = solgameFindTexture(d3dInterface->getTextureManager(), PUBLISHER_SPLASH_TEXTURE);
    if (texture == nullptr || quitRequested()) return;
    const uint32_t start = platform::os::tickCount();
    // Logs the time in its destructor, so every way out from here on is covered, the return on a
    // quit included.
    struct ShownTime {
        uint32_t from;
        ~ShownTime() { Orvo::logShownFor(L"Publisher splash", platform::os::tickCount() - from); }
    } shownTime{start};
    // The card is still: drawn when the splash starts, and again only after
    // a message or when the device is back after a loss.
    Orvo::StillPicture card;
    while (platform::os::tickCount() - start < milliseconds) {
        platform::window::Message message;
        // The message is only looked at here and taken by getMessage below, which therefore finds
        // one waiting and does not block.
        if (platform::window::peekMessage(message, nullptr, 0, 0, platform::window::PM_NOREMOVE)) {
            // The quit message is taken from the queue here, so it has to be
            // remembered, or closing the window during the splash is lost.
            if (platform::window::getMessage(message, nullptr, 0, 0) == 0) {
                engine->quit(0);
                quitSeen = true;
                return;
            }
            platform::window::translateMessage(message);
            platform::window::dispatchMessage(message);
            // Asks for a new drawing of the card. The continue then empties the queue first, so
            // ten waiting messages lead to one drawing and not ten.
            card.messageSeen();
            continue;
        }
        const bool onScreen = card.show(d3dInterface->isDeviceReady(), SOLGAME_SPLASH_WHITE,
                                        [&](uint32_t) { drawPublisherFrame(*texture); });
        // Without a wait the loop would keep a processor core busy for the whole time of the
        // splash.
        engine->sleepFunction(onScreen ? Orvo::STILL_PICTURE_WAIT_MS : Orvo::PICTURE_PASS_WAIT_MS);
    }
}

void SolitaireGame2::drawPublisherFrame(Orvo::Texture2D& texture) {
    platform::gfx::Device* device = d3dInterface->getDevice();
    // Drawn as the branding pictures are just before: with the same
    // renderer and states the driver makes no shader variant for the card
    // alone (the batcher with the game's sprite effect would, about 0.8 MiB
    // more at the start's peak).
    Orvo::BaseSprite* sprite = d3dInterface->getEngineSprites();
    // Tested before beginScene, so that the begin and end calls below stay paired.
    if (device == nullptr || sprite == nullptr) return;
    // As the branding pictures' frames: each waits for the frame before, or
    // the driver may keep the picture after its release.
    device->waitForQueuedDraws();
    device->clear(0, nullptr, SOLGAME_ALL_BUFFERS, SOLGAME_SPLASH_WHITE, 1.0f, 0);
    device->beginScene();
    const uint32_t white = SOLGAME_SPLASH_WHITE;
    sprite->Begin(Orvo::fullScreenPictureFlags(texture, white));
    platform::gfx::Rect screen{};
    d3dInterface->getScreenRect(screen);
    const Orvo::FRect target(screen);
    sprite->drawTextureInRect(&texture, nullptr, &target, 1, 1, &white);
    sprite->End();
    device->endScene();
    device->present();
}

// Returns false when the loading should stop. A quit known from before ends it without drawing;
// without a loading window it returns true and the loading goes on unseen. The bar is set before
// the drawing, so the new value is on the screen while the caller works on its next file.
bool SolitaireGame2::stepLoadingProgress(float fraction, bool draw) {
    if (quitRequested()) return false;
    if (loadingScreen == nullptr) return true;
    // A missing window or one that is no progress bar gives null; the bar is then left alone and
    // the loading continues.
    if (auto* bar = dynamic_cast<Orvo::GUIProgressBar*>(loadingScreen->findWindow(LOADING_PROGRESS_WINDOW))) {
        bar->setFraction(fraction);
    }
    bool keepLoading = true;
    platform::window::Message message;
    // Unlike the splash, this loop goes on after a quit message until the queue is empty.
    // keepLoading carries the quit to the caller, and quitSeen makes later calls return false as
    // well.
    while (platform::window::peekMessage(message, nullptr, 0, 0, platform::window::PM_NOREMOVE)) {
        if (platform::window::getMessage(message, nullptr, 0, 0) == 0) {
            engine->quit(0);
            quitSeen = true;
            keepLoading = false;
        }
        platform::window::translateMessage(message);
        platform::window::dispatchMessage(message);
    }
    // While the device is not ready the frame is left out, but the loading does not wait for it.
    if (draw && d3dInterface->isDeviceReady()) renderLoadingScreen();
    return keepLoading;
}

void SolitaireGame2::renderLoadingScreen() {
    if (loadingScreen == nullptr) return;
    Orvo::GUIWindow* picture = loadingScreen->findWindow(LOADING_PICTURE_WINDOW);
    platform::gfx::Device* device = d3dInterface->getDevice();
    if (picture == nullptr || device == nullptr || gameSprite == nullptr) return;

    // Visible for this one drawing only and hidden again at the end, so that the GUI's ordinary
    // drawing does not show it. The tests that can return all stand above this line; a return
    // added further down would leave the picture visible.
    picture->getOptions().visible = true;
    device->clear(0, nullptr, SOLGAME_TARGET_AND_DEPTH, SOLGAME_LOADING_BACK, 1.0f, 0);
    device->beginScene();
    // The picture and its progress bar through the GUI's own sprite batch
    // (the game sprite's batch does not carry the GUI's drawing: the
    // picture stayed blank), with the screen as its clip.
    picture->render(true);
    // The borders with the GUI's sprite too, as the borders of a game are:
    // the sprite batcher's effect is then never built for the loading alone.
    Orvo::BaseSprite* sprite = Orvo::getGUISprite();
    // The game's sprite was tested above, so there is one to draw with even when the GUI has none.
    if (sprite == nullptr) sprite = gameSprite;
    sprite->Begin(Orvo::D3DXSPRITE_ALPHABLEND);
    platform::gfx::Rect screen{};
    d3dInterface->getScreenRect(screen);
    // The borders take the picture's own draw colour, so they change in tint and alpha together
    // with it.
    drawBorders(*sprite, Orvo::FRect(screen), picture->getScreenRect(), packColor(picture->getDrawColor()));
    sprite->End();
    device->endScene();
    device->present();
    picture->getOptions().visible = false;
}

// Fills the space between the screen (outer) and the picture (inner). The edges are cut to whole
// pixels; each border reaches one pixel into the picture, so no gap shows, and 5000 beyond the
// screen. With a screen of 0 to 1920 and a picture of 240 to 1680, the left border runs from -5000
// to 241 and the right one from 1679 to 6920.
void SolitaireGame2::drawBorders(Orvo::BaseSprite& sprite, const Orvo::FRect& outer, const Orvo::FRect& inner,
                                 uint32_t color) {
    const float sl = std::trunc(outer.x_min), st = std::trunc(outer.y_min);
    const float sr = std::trunc(outer.x_max), sb = std::trunc(outer.y_max);
    const float wl = std::trunc(inner.x_min), wt = std::trunc(inner.y_min);
    const float wr = std::trunc(inner.x_max), wb = std::trunc(inner.y_max);
    struct Border {
        Orvo::Texture2D* texture;
        Orvo::FRect target;
        uint32_t modeX, modeY;
    };
    // The order counts where they meet: left and right take the full height, top and bottom the
    // full width, so the last two are drawn over the first two in the corners.
    const Border borders[] = {
        {borderLeft, Orvo::FRect(sl - 5000.0f, st, wl + 1.0f, sb), 20, 4},
        {borderRight, Orvo::FRect(wr - 1.0f, st, sr + 5000.0f, sb), 12, 4},
        {borderTop, Orvo::FRect(sl, st - 5000.0f, sr, wt + 1.0f), 4, 20},
        {borderBottom, Orvo::FRect(sl, wb - 1.0f, sr, sb + 5000.0f), 4, 12},
    };
    for (const Border& border : borders) {
        // A texture that was not found at loading leaves its side with the colour the screen was
        // cleared to.
        if (border.texture == nullptr) continue;
        sprite.drawTextureInRect(border.texture, nullptr, &border.target, border.modeX, border.modeY, &color);
    }
}

// The handlers connected in connectInput hang on this interface's state, so they may run inside
// this call.
void SolitaireGame2::pollInput() { Orvo::DirectInputInterface::getInstance().update(); }

}  // namespace Solitaire
