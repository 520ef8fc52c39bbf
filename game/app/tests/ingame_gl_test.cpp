// The game object in play: who gets a key or a mouse press, screenshots,
// the start of a game with its in-game display, and the music modes.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/controls/gui_progress_bar.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/resources/language_manager.h"
#include "engine/resources/textures/render_to_texture.h"
#include "engine/runtime/orvo_engine.h"
#include "engine/runtime/sound/music_player.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/runtime/sound/sound_variables.h"
#include "game/app/tests/ingame_test_support.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/progress/story/story_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/my_globals.h"
#include "game/table/stats/achivement.h"
#include "game/table/stats/achivement_manager.h"
#include "game/table/stats/statistik.h"
#include "platform/gfx/image.h"
#include "platform/os/text.h"
#include "testing/media_fixtures.h"

namespace {

using ingametest::IngameGlTest;

// A keyboard scan code in DirectInput's numbering, not the character 'A' that has the same value
// in ASCII. It is what key() expects, as is the 0x42 in the F8 test.
constexpr unsigned char INGAMETEST_F7 = 0x41;

// Names the goal a window has been sent to, so a test can check it right after the call that sent
// it, without letting any time run. A missing window gives a marker text, which makes the
// comparison fail readably instead of dereferencing null.
std::wstring ingametestGoal(const wchar_t* window) {
    Orvo::GUIWindow* w = Orvo::GUISystem::getInstance()->findWindow(window);
    return w != nullptr ? w->getTargetGoal().name : L"(missing)";
}

// A dynamic_cast of null gives null, so a missing window and a window that is no label both end in
// the marker text.
std::wstring ingametestText(const wchar_t* window) {
    auto* label = dynamic_cast<Orvo::GUILabel*>(Orvo::GUISystem::getInstance()->findWindow(window));
    return label != nullptr ? label->getText() : L"(missing)";
}

// Width, height and centre pixel (0xAARRGGBB) of a picture file; zeros
// when it cannot be read.
std::array<uint32_t, 3> ingametestPicture(const std::filesystem::path& file) {
    // A file that cannot be opened leaves the stream failed, so the read below yields no bytes and
    // the function returns zeros.
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator matter: without them this line would declare
    // a function instead of a vector.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::gfx::Image image;
    // The order of the tests matters: decodeImage only sees a non-empty buffer, and the levels are
    // looked at only after it reported success, which is any result that is not negative.
    if (bytes.empty() || platform::gfx::decodeImage(bytes.data(), bytes.size(), image) < 0 || image.levels.empty()) {
        return {0, 0, 0};
    }
    const uint32_t w = image.info.width, h = image.info.height;
    // Byte offset of the centre pixel at four bytes per pixel with rows packed without padding. A
    // 140 x 120 picture gives (60 * 140 + 70) * 4 = 33880; a 2 x 2 picture gives (1 * 2 + 1) * 4 =
    // 12, its last pixel.
    const size_t at = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
    const std::vector<uint8_t>& px = image.levels[0];
    // With fewer bytes than the size promises, the size is still reported and only the pixel is 0,
    // so a failing comparison shows which part was wrong.
    if (px.size() < at + 4) return {w, h, 0};
    // The bytes lie as blue, green, red, alpha. Each is widened to uint32_t before its shift,
    // because a plain uint8_t would be promoted to a signed int, which a shift by 24 can overflow.
    return {w, h, uint32_t(px[at + 3]) << 24 | uint32_t(px[at + 2]) << 16 | uint32_t(px[at + 1]) << 8 | px[at]};
}

// ---------------------------------------------------------------- input

using IngameInputGlTest = IngameGlTest;

// Each row sets up who could claim a press and then checks two results: whether a card drag began,
// which shows that the press reached the table, and whether the god power is still waiting.
TEST_F(IngameInputGlTest, PressesGoToTheGuiTheTableOrTheWaitingGodPower) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
    struct Case {
        const char* what;
        bool inGame;
        float x, y;  // the button "T_KNOPF" covers (10, 10) to (110, 50)
        Orvo::OrvoMouseButton button;
        bool godPowerWaits;
        bool reachesTable;
        bool godPowerAfter;
    };
    // The last three rows belong together. A right press on the table cancels the waiting power
    // and is used up by that; a left press goes through to the table and leaves the power waiting;
    // a right press on a button belongs to the GUI, so it cancels nothing.
    const Case cases[] = {
        {"press on the table in a game", true, 600, 600, Orvo::MOUSE_LEFT, false, true, false},
        {"press on a GUI button in a game", true, 50, 30, Orvo::MOUSE_LEFT, false, false, false},
        {"press on the table outside a game", false, 600, 600, Orvo::MOUSE_LEFT, false, false, false},
        {"right press while a god power waits", true, 600, 600, Orvo::MOUSE_RIGHT, true, false, false},
        {"left press while a god power waits", true, 600, 600, Orvo::MOUSE_LEFT, true, true, true},
        {"right press on a button while a god power waits", true, 50, 30, Orvo::MOUSE_RIGHT, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activate(c.inGame ? L"INGAMEMENU" : L"STARTMENU");
        // Set anew in every row, since a row may end with the power still waiting and would
        // otherwise hand it to the next one. Any mode other than CLICK_MODE_NONE counts as waiting
        // in the check below.
        table.setClickMode(c.godPowerWaits ? Solitaire::CLICK_MODE_REMOVE : Solitaire::CLICK_MODE_NONE);
        moveMouse(c.x, c.y);
        press(c.button);
        // Has to be checked before the release, which ends the drag.
        EXPECT_EQ(access().cardDragActive(), c.reachesTable);
        EXPECT_EQ(table.getClickMode() != Solitaire::CLICK_MODE_NONE, c.godPowerAfter);
        release(c.button);
        // Holds for every row, also for those in which no drag had begun.
        EXPECT_FALSE(access().cardDragActive());
    }
    (void)game;
}

// The tooltip's host window sits under the mouse and becomes the hover window, so a rule that gave
// every press over a hover window to the GUI would block the table whenever a card shows its
// tooltip.
TEST_F(IngameInputGlTest, TheCardTooltipHostUnderTheMouseDoesNotKeepPressesFromTheTable) {
    startGameObject();
    activate(L"INGAMEMENU");
    moveMouse(600, 600);
    // onCardTooltip shows nothing in story mode, so the test needs a free game to get the tooltip
    // up at all.
    access().storyMode() = false;
    access().g.onCardTooltip(L"Herz Koenig", true);
    ASSERT_TRUE(access().cardTooltipShown());
    // Makes sure the awkward situation really exists. If another window, or none, were hovered,
    // the two checks that follow would pass without testing the exception for the host.
    ASSERT_EQ(Orvo::GUISystem::getInstance()->getHoverWindow(), find(L"TMPWINDOW"));
    EXPECT_FALSE(access().g.guiTakesMouse());
    press();
    EXPECT_TRUE(access().cardDragActive());
}

// Where a press goes depends on what lies under the mouse, but the release belongs to whoever has
// the drag. If the GUI swallowed it here, the drag would stay active with no button held.
TEST_F(IngameInputGlTest, ADragFromTheTableIsDroppedOnTheTableAlsoOverAGuiWindow) {
    startGameObject();
    activate(L"INGAMEMENU");
    moveMouse(600, 600);
    press();
    ASSERT_TRUE(access().cardDragActive());
    // Released over the button: the card manager still gets the release.
    moveMouse(50, 30);
    // Confirms that the GUI claims the mouse at this place, so the end of the drag cannot be
    // explained by the table still being under it.
    ASSERT_TRUE(access().g.guiTakesMouse());
    release();
    EXPECT_FALSE(access().cardDragActive());
}

// The deferred flag swallows exactly one event, whether key or mouse press. The test sends the
// same event twice each time: the first clears the flag and has no other effect, the second does
// its normal work.
TEST_F(IngameInputGlTest, HeldBackMenuTutorialsTakeOnlyTheFirstKeyOrPress) {
    startGameObject();
    // The screenshot serves as the sign that F7 was acted on: no file after the first press, a
    // file after the second.
    const std::filesystem::path shot = userFolder() / "Screenshot_0.png";
    activate(L"INGAMEMENU");

    access().menuTutorialsDeferred() = true;
    key(INGAMETEST_F7);
    EXPECT_FALSE(access().menuTutorialsDeferred());
    EXPECT_FALSE(std::filesystem::exists(shot)) << "the first key only starts the tutorials";
    key(INGAMETEST_F7);
    EXPECT_TRUE(std::filesystem::exists(shot));

    // Armed again, because the key above has already used up the flag and the mouse path needs its
    // own first event.
    access().menuTutorialsDeferred() = true;
    moveMouse(600, 600);
    press();
    EXPECT_FALSE(access().menuTutorialsDeferred());
    EXPECT_FALSE(access().cardDragActive()) << "the first press only starts the tutorials";
    press();
    EXPECT_TRUE(access().cardDragActive());
}

// Follows the chain of panels: a press takes the banner away and brings up the waiting help, the
// next event takes the help away, and only the one after that reaches the table.
TEST_F(IngameInputGlTest, APressWhileTheBannerShowsOnlyClosesItThenThePendingHelpComesUp) {
    startGameObject();
    activate(L"INGAMEMENU");
    moveMouse(600, 600);
    // Puts the game into the state a story level start leaves behind: the banner showing and a new
    // help text held back until it is gone.
    access().gameNamePresenceTarget() = 1.0f;
    access().helpPending() = true;

    press();
    EXPECT_FLOAT_EQ(access().gameNamePresenceTarget(), 0.0f);
    EXPECT_EQ(ingametestGoal(L"I_GameName"), L"AUS");
    // The help panel came up in place of the banner; the table saw nothing.
    EXPECT_FLOAT_EQ(access().helpPresenceTarget(), 1.0f);
    EXPECT_EQ(ingametestGoal(L"I_Help"), L"CENTER");
    EXPECT_FALSE(access().cardDragActive());

    // The next event closes the help panel, one panel per event.
    key(0x1E);
    // A key closes the panel just as a press does; the code sent here has no meaning of its own
    // for the test.
    EXPECT_FLOAT_EQ(access().helpPresenceTarget(), 0.0f);
    EXPECT_EQ(ingametestGoal(L"I_Help"), L"AUS");
    press();
    EXPECT_TRUE(access().cardDragActive());
}

// Skipping needs three things at once: an active presentation, time left on its timer and a single
// press. The test takes away the time and then the single press, one after the other.
TEST_F(IngameInputGlTest, APressDuringTheMedalPresentationAsksToSkipIt) {
    startGameObject();
    access().medalPresentationActive() = true;
    access().medalTimer() = 2.0f;
    // The mouse is over the GUI button on purpose: the request to skip is made there too, although
    // such a press never gets as far as the table.
    moveMouse(50, 30);
    press();
    EXPECT_TRUE(access().medalSkipRequested());

    // Once the presentation has run out, a press asks for nothing.
    access().medalSkipRequested() = false;
    // The presentation is still marked active, so it is the timer alone that stops the request
    // here.
    access().medalTimer() = 0.0f;
    press();
    EXPECT_FALSE(access().medalSkipRequested());
    // A double click never skips.
    access().medalTimer() = 2.0f;
    // Calls the handler directly with the current mouse state. The timer has been set back to 2
    // seconds, so the only difference from the first press is the kind of event.
    access().g.onMouseDoubleClick(Orvo::DirectInputInterface::getDirectInputState().mouseState, Orvo::MOUSE_LEFT);
    EXPECT_FALSE(access().medalSkipRequested());
}

// ---------------------------------------------------------------- screenshots

TEST_F(IngameInputGlTest, F7WritesNewNumberedPicturesOfTheBackBufferIntoTheUserFolder) {
    Solitaire::SolitaireGame2& game = startGameObject();
    // A picture of an earlier run stays as it is.
    std::filesystem::create_directories(userFolder());
    // A tiny picture in a colour of its own takes number 0. If F7 overwrote it, both its size and
    // its colour would give that away below.
    ASSERT_TRUE(platform::gfx::writePng((userFolder() / "Screenshot_0.png").string(), 2, 2,
                                        std::vector<uint32_t>(4, 0xFF00FF00u)));
    game.render();
    platform::gfx::Device* device = Orvo::D3DInterface::getInstance().getDevice();
    ASSERT_NE(device, nullptr);
    std::vector<uint32_t> frame;
    // The frame is read before the key is sent, so the saved files are compared with what the back
    // buffer held at that moment. Results below zero are errors.
    ASSERT_GE(device->readPixels(*device->getBackBuffer(), frame), 0);
    const uint32_t width = device->getBackBuffer()->width(), height = device->getBackBuffer()->height();
    // The alpha is forced to 255 because the saved picture is expected to be opaque whatever alpha
    // the back buffer holds.
    const uint32_t centre = frame[static_cast<size_t>(height / 2) * width + width / 2] | 0xFF000000u;
    // Two presses on the same frame must give two files, numbers 1 and 2, with equal content: the
    // search for a free number runs again for each picture.
    key(INGAMETEST_F7);
    key(INGAMETEST_F7);

    EXPECT_EQ(ingametestPicture(userFolder() / "Screenshot_0.png"), (std::array<uint32_t, 3>{2, 2, 0xFF00FF00u}));
    // The frame shown, opaque, at the back buffer's size.
    EXPECT_EQ(ingametestPicture(userFolder() / "Screenshot_1.png"), (std::array<uint32_t, 3>{width, height, centre}));
    EXPECT_EQ(ingametestPicture(userFolder() / "Screenshot_2.png"), (std::array<uint32_t, 3>{width, height, centre}));
    // Looks in the other place a relative file name could have led to.
    EXPECT_FALSE(std::filesystem::exists(root() / "Screenshot_1.png")) << "nothing goes to the working folder";
}

// Paints an opaque block into the table's render target after the table.
struct IngametestBlockPainter : sigslot::has_slots<> {
    // Left, top, right and bottom, so the block is 40 wide and 20 high. It lies exactly 50 pixels
    // below the top edge, which lets the widened box touch the edge without being cut.
    platform::gfx::Rect block{100, 50, 140, 70};
    // Clears only the colour inside the one rectangle, so the rest of the target stays as the
    // table left it and the block alone decides the box that gets saved.
    void paint(Orvo::RenderToTexture&) {
        Orvo::D3DInterface::getInstance().getDevice()->clear(1, &block, platform::gfx::CLEAR_TARGET, 0xFF3060C0u, 1.0f,
                                                             0);
    }
};

TEST_F(IngameInputGlTest, F8WritesTheTablesPictureIntoTheUserFolderUnderAPlainName) {
    startGameObject();
    // A selected variant is part of the setup, but no game is started: the table has no cards, and
    // the content comes from the painter further down.
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
    Solitaire::SolitaireRenderer& renderer = access().renderer();
    const std::filesystem::path inUserFolder = userFolder() / "vorschau.png";

    // An empty table leaves nothing to save; render-to-texture comes back off.
    renderer.setRect({0, 0, 400, 300}, false);
    // The code after INGAMETEST_F7, that is F8.
    key(0x42);
    // The renderer was set to draw without a texture, and it must be back in that state even
    // though nothing was saved.
    EXPECT_FALSE(renderer.isRenderToTexture());
    EXPECT_FALSE(std::filesystem::exists(inUserFolder));

    // Something on the table: its box, widened by 50 pixels and kept inside
    // the picture, goes to the user's folder; the data stays untouched.
    renderer.setRect({0, 0, 400, 300}, true);
    ASSERT_NE(renderer.getRenderTarget(), nullptr);
    IngametestBlockPainter painter;
    // Must be connected before the key is sent, since the block is painted while the table draws
    // into its target. The painter derives from has_slots, whose destructor takes the connection
    // down again at the end of the test.
    renderer.getRenderTarget()->onDraw.connect(&painter, &IngametestBlockPainter::paint);
    key(0x42);
    // The counterpart of the check above: render-to-texture was on before the key, so it is on
    // afterwards. The key restores the earlier setting and does not simply switch it off.
    EXPECT_TRUE(renderer.isRenderToTexture());
    EXPECT_FALSE(std::filesystem::exists(root() / "data" / "Level" / "vorschau.png"));
    // The block spans x 100 to 140 and y 50 to 70. Widened by 50 it spans x 50 to 190 and y 0 to
    // 120, hence 140 x 120. The centre (70, 60) of the saved picture is (120, 60) on the table,
    // which is inside the block, so its colour must appear.
    EXPECT_EQ(ingametestPicture(inUserFolder), (std::array<uint32_t, 3>{140, 120, 0xFF3060C0u}));
}

// ---------------------------------------------------------------- game start

class IngameStartGlTest : public IngameGlTest {
protected:
    struct StoryLevel {
        // A reference to the running game object, so a StoryLevel is only of use while that object
        // lives.
        Solitaire::SolitaireGame2& game;
        Solitaire::Statistik* stats;  // null when the level did not start
    };

    // The game object dealing the campaign's first level. The tiny table
    // ends at once; these tests look at the running game, so the game-end
    // settlement stays out.
    StoryLevel startFirstStoryLevel() {
        Solitaire::SolitaireGame2& game = startGameObject();
        // Has to happen before startGame, because the table can report its end while that call is
        // still running.
        Solitaire::Kartenmanager::getInstance()->gameFinished.disconnect(&game);
        Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();
        const bool selected = catalogue.selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0");
        // EXPECT instead of ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns one. A failure therefore travels on as a null stats
        // pointer, which callers check before they go on.
        EXPECT_TRUE(selected);
        // Without a selected variant the start is not attempted and counts as refused. The last
        // argument is false, so no story sequence can come in between and turn the result into 2.
        const int32_t started = selected ? game.startGame(false, true, L"", false, false) : 0;
        EXPECT_EQ(started, 1);
        return {game, started == 1 ? catalogue.getGameStatistik() : nullptr};
    }
};

// Covers the three results of startGame: 0 when it refuses, 1 when the game is dealt and 2 when a
// story sequence goes first. The in-game menu must be up only after a 1.
TEST_F(IngameStartGlTest, StartGameDealsAFreeGameRefusesWithoutAVariantAndDefersToAStory) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();
    Solitaire::Profil* profil = activeProfile();
    // A story sequence that waits for what the level grants when it starts.
    Orvo::XMLNode story;
    ASSERT_TRUE(
        Orvo::loadConfigText(story,
                             L"<STORY><STORY_PART NAME=\"S1\"><NEEDED_UNLOCKS>\"|VOR|\"</NEEDED_UNLOCKS>"
                             L"<SWITCH SWITCH_AT=\"1\" TIMER=\"5\"/><SWITCH SWITCH_AT=\"2\"/></STORY_PART></STORY>"));
    // Loaded before any start, so that the sequence is already waiting when the level hands out
    // its unlock.
    Solitaire::StoryManager::getInstance().loadStory(story);

    EXPECT_EQ(game.startGame(false, false, L"", true, true), 0) << "no variant selected";
    EXPECT_FALSE(menuActive(L"INGAMEMENU"));

    ASSERT_TRUE(catalogue.selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0"));
    EXPECT_EQ(game.startGame(false, true, L"", true, true), 2);
    // The unlock is granted although no cards were dealt. It is what the sequence above needs, so
    // granting it only after the deal would let the level start past its own story.
    EXPECT_TRUE(profil->isUnlocked(L"VOR"));
    EXPECT_FALSE(menuActive(L"INGAMEMENU")) << "the level is not dealt while the story runs";
    // Restarting does not consult the story.
    EXPECT_EQ(game.startGame(false, true, L"", true, false), 1);
    EXPECT_TRUE(menuActive(L"INGAMEMENU"));
    EXPECT_TRUE(access().storyMode());

    ASSERT_TRUE(catalogue.selectVariant(L"Frei", L"Klein", L"Standard"));
    // The third argument gives the game its number, which comes back as the table's game name. The
    // same start also has to leave the story mode that the level before had set.
    EXPECT_EQ(game.startGame(false, false, L"77", true, true), 1);
    EXPECT_FALSE(access().storyMode());
    EXPECT_EQ(Solitaire::Kartenmanager::getInstance()->getGameName(), L"77");
    EXPECT_EQ(Solitaire::Kartenmanager::getInstance()->getCards().size(), 8u);
    EXPECT_EQ(ingametestText(L"I_LevelName"), L"Frei: Klein, Standard") << "the chosen variant";
}

// With true as its first argument, startGame takes the number from the seed field. The field is
// never empty, since it shows a placeholder, so the start must tell that text apart from a typed
// one.
TEST_F(IngameStartGlTest, TheSeedFieldGivesTheGameNumberOnlyWhenSomethingWasTypedOverThePlaceholder) {
    Solitaire::SolitaireGame2& game = startGameObject();
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
    auto* seed = dynamic_cast<Orvo::GUILabel*>(find(L"FG_SEED"));
    ASSERT_NE(seed, nullptr);

    ASSERT_EQ(game.startGame(true, false, L"", true, true), 1);
    EXPECT_EQ(access().gameNumber(), L"") << "the placeholder is no game number";
    // One number and one word: what was typed is passed on unchanged as text and need not consist
    // of digits.
    for (const wchar_t* typed : {L"4711", L"Hallo"}) {
        seed->setText(typed);
        ASSERT_EQ(game.startGame(true, false, L"", true, true), 1);
        EXPECT_EQ(access().gameNumber(), typed);
        // The number must reach the table as well, not only the game object's own copy.
        EXPECT_EQ(Solitaire::Kartenmanager::getInstance()->getGameName(), typed);
    }
}

TEST_F(IngameStartGlTest, AStoryLevelShowsItsBannerTitleAndTheUnlockedGodsWithTheirStoredCharge) {
    Solitaire::SolitaireGame2& game = startGameObject();
    // The tiny table ends at once; this test looks at the running game, so
    // the game-end settlement stays out.
    Solitaire::Kartenmanager::getInstance()->gameFinished.disconnect(&game);
    Solitaire::Profil* profil = activeProfile();
    // The unlock and the charge have to be in the profile before the start, which reads them to
    // set up the god displays.
    profil->addUnlock(L"GOD2", false);
    profil->setPercentGod(2, 0.5f);
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0"));

    ASSERT_EQ(game.startGame(false, true, L"", false, false), 1);
    EXPECT_EQ(ingametestText(L"I_LevelName"), L"Kapitel 1 - Der Anfang");
    EXPECT_EQ(ingametestText(L"I_GameName"), L"Level: Erster Tag");
    EXPECT_EQ(ingametestGoal(L"I_GameName"), L"AN");
    EXPECT_FLOAT_EQ(access().gameNamePresenceTarget(), 1.0f);
    EXPECT_EQ(ingametestGoal(L"I_GODS"), L"AN");
    // Gods count from 0 and their windows from 1, so god 2 with its charge of 0.5 belongs to
    // I_GODS_3. The loop below checks that the three other windows stay away, which would show a
    // shift by one.
    EXPECT_EQ(ingametestGoal(L"I_GODS_3"), L"AN");
    EXPECT_FLOAT_EQ(dynamic_cast<Orvo::GUIProgressBar*>(find(L"I_GODS_3"))->getFraction(), 0.5f);
    for (const wchar_t* locked : {L"I_GODS_1", L"I_GODS_2", L"I_GODS_4"}) EXPECT_EQ(ingametestGoal(locked), L"AUS");
    // The deal reported that the level has no special pile: the end-game
    // button came up; a refilled pile takes it down again.
    EXPECT_EQ(ingametestGoal(L"I_END_GAME"), L"AN");
    Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
    ASSERT_NE(table.findPile(L"LINKS"), nullptr);
    // The handler is called directly with an ordinary pile; the test is about the button it takes
    // down, not about which pile was refilled.
    game.onSpecialPileRefilled(*table.findPile(L"LINKS"));
    EXPECT_EQ(ingametestGoal(L"I_END_GAME"), L"AUS");
    // Once the game has ended (the tiny table of the test ends at once: no
    // move is possible) the button stays down.
    ASSERT_TRUE(table.isGameFinished());
    game.onSpecialPileMissing();
    EXPECT_EQ(ingametestGoal(L"I_END_GAME"), L"AUS");
    // Cleared by hand to show that the same call brings the button up as soon as the game counts
    // as running. Nothing else changes between the two calls.
    table.finished = false;
    game.onSpecialPileMissing();
    EXPECT_EQ(ingametestGoal(L"I_END_GAME"), L"AN");

    // A free game hides the gods and leaves the end-game button alone.
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
    ASSERT_EQ(game.startGame(false, false, L"", false, false), 1);
    EXPECT_EQ(ingametestGoal(L"I_GODS"), L"AUS");
    // Cleared again so that the end of the game cannot be the reason the button stays down. What
    // remains is that this is a free game.
    table.finished = false;
    game.onSpecialPileMissing();
    EXPECT_EQ(ingametestGoal(L"I_END_GAME"), L"AUS");
}

// A start compares the variant's help text with the one shown last. A new text brings the panel
// up, an unchanged one leaves it alone, and a new one that meets a banner is only marked as
// pending.
TEST_F(IngameStartGlTest, TheHelpPanelComesUpOnlyForANewStartTextAndGivesWayToTheBanner) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();
    ASSERT_TRUE(catalogue.selectVariant(L"Frei", L"Klein", L"Standard"));

    ASSERT_EQ(game.startGame(false, false, L"", false, false), 1);
    EXPECT_EQ(ingametestText(L"I_HelpText"), L"So spielt man\n\n");
    EXPECT_FLOAT_EQ(access().helpPresenceTarget(), 1.0f);
    EXPECT_EQ(ingametestGoal(L"I_Help"), L"CENTER");

    // The same text again: the panel stays where the player put it.
    find(L"I_Help")->setGoal(L"AUS");
    ASSERT_EQ(game.startGame(false, false, L"", false, false), 1);
    EXPECT_FALSE(access().helpPending());
    EXPECT_FLOAT_EQ(access().helpPresenceTarget(), 0.0f);
    EXPECT_EQ(ingametestGoal(L"I_Help"), L"AUS");

    // A story level with its banner: the new help waits for the banner.
    ASSERT_TRUE(catalogue.selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0"));
    ASSERT_EQ(game.startGame(false, true, L"", false, false), 1);
    EXPECT_EQ(ingametestText(L"I_HelpText"), L"Das erste Level\n\n");
    // Pending and not up: the target stays 0 while the banner's is 1. The next press closes the
    // banner and brings the help up, as the banner test among the input tests shows.
    EXPECT_TRUE(access().helpPending());
    EXPECT_FLOAT_EQ(access().helpPresenceTarget(), 0.0f);
    EXPECT_FLOAT_EQ(access().gameNamePresenceTarget(), 1.0f);
    EXPECT_EQ(ingametestGoal(L"I_Help"), L"AUS");
}

// The animation window shows the medal reached so far and the text names the next threshold, both
// worked out from the best value in the statistics. The running combo stays 0 throughout, which is
// the first number in each text.
TEST_F(IngameStartGlTest, TheGoalDisplaysShowTheNextMedalThresholdOrTheBestValue) {
    const auto [game, stats] = startFirstStoryLevel();
    ASSERT_NE(stats, nullptr);
    Solitaire::SolitaireManager& catalogue = Solitaire::SolitaireManager::getInstance();

    // Combo goals bronze 2, silver 4, gold 6 against the best combo.
    struct Case {
        uint32_t best;
        const wchar_t* goal;
        const wchar_t* text;
    };
    // A best combo of 3 has passed bronze at 2 but not silver at 4, so the medal is BRONZE and the
    // next goal 4. A best of 6 equals the gold threshold, which counts as reached; no goal is
    // left, so the text changes to the best value.
    const Case cases[] = {{0, L"NIX", L"combo 0 next 2"},
                          {3, L"BRONZE", L"combo 0 next 4"},
                          {5, L"SILBER", L"combo 0 next 6"},
                          {6, L"GOLD", L"combo 0 best 6"}};
    for (const Case& c : cases) {
        // Written straight into the statistics of the running game, so each row needs only a
        // display update and no moves.
        stats->maxCombo = c.best;
        game.updateGameDisplay();
        EXPECT_EQ(ingametestGoal(L"I_ComboANI"), c.goal) << c.best;
        EXPECT_EQ(ingametestText(L"I_Combo"), c.text) << c.best;
    }
    // Stars: none found yet of bronze 1, silver 2, gold 3 (3 offered).
    EXPECT_EQ(ingametestGoal(L"I_ItemANI"), L"NIX");
    EXPECT_EQ(ingametestText(L"I_Item"), L"items 0 next 1");

    // Money in groups of three digits.
    Solitaire::Kartenmanager::getInstance()->setMoney(1234567.0f, true);
    game.updateGameDisplay();
    // Seven digits need two separators, so a grouping that stopped after the first one would be
    // caught.
    EXPECT_EQ(ingametestText(L"I_Points2"), L"1.234.567");

    // A variant without these goal kinds shows no goal windows.
    ASSERT_TRUE(catalogue.selectVariant(L"Frei", L"Klein", L"Standard"));
    ASSERT_EQ(game.startGame(false, false, L"", false, false), 1);
    EXPECT_EQ(ingametestGoal(L"I_ComboANI"), L"WEG");
    EXPECT_EQ(ingametestGoal(L"I_ItemANI"), L"WEG");
    // With no threshold to name, the text falls back to the number found and the number on offer,
    // both 0 here.
    EXPECT_EQ(ingametestText(L"I_Item"), L"items 0 of 0");
}

// The displays are filled at every update but look their texts up again
// only when something they show from changed: a new value, another
// language, a label that was given something else meanwhile, texts loaded
// anew or the GUI wired anew.
TEST_F(IngameStartGlTest, TheValueDisplaysFollowTheirValuesAndTheLanguage) {
    // The counter of text lookups is the measure throughout: each step changes one cause and
    // checks how far the counter moved, besides checking the text that results.
    const auto [game, stats] = startFirstStoryLevel();
    ASSERT_NE(stats, nullptr);
    Orvo::LanguageManager& texts = *Orvo::OrvoEngine::getInstance()->getLanguageManager();
    const Solitaire::SolitaireGame2TestAccess state{game};

    stats->maxCombo = 0;
    game.updateGameDisplay();
    // Taken after a first update, so the lookups that fill the displays for the first time are not
    // counted against the updates that follow.
    const uint64_t settled = state.ingameTextLookups();
    for (int i = 0; i < 3; ++i) game.updateGameDisplay();
    EXPECT_EQ(ingametestText(L"I_Combo"), L"combo 0 next 2");
    EXPECT_EQ(state.ingameTextLookups(), settled) << "unchanged values look nothing up";
    stats->maxCombo = 3;
    game.updateGameDisplay();
    EXPECT_EQ(ingametestText(L"I_Combo"), L"combo 0 next 4");
    // Exactly one more: going from 0 to 3 changes the next goal from 2 to 4 in the combo display,
    // and no other display may be drawn into the lookup.
    EXPECT_EQ(state.ingameTextLookups(), settled + 1) << "only the combo display changed";

    // The values stay as they are, so only noticing the change of language can bring the new text.
    ASSERT_TRUE(texts.setLanguage(L"EN"));
    game.updateGameDisplay();
    EXPECT_EQ(ingametestText(L"I_Combo"), L"EN combo 0 next 4");
    ASSERT_TRUE(texts.setLanguage(L"DE"));
    game.updateGameDisplay();
    EXPECT_EQ(ingametestText(L"I_Combo"), L"combo 0 next 4");

    // The money display groups its thousands as the language does, also
    // when only the language changed.
    Solitaire::Kartenmanager::getInstance()->setMoney(12345.0f, true);
    game.updateGameDisplay();
    // Searches for the grouped digits only, so this part tests the separator and does not depend
    // on the rest of the text.
    EXPECT_NE(ingametestText(L"I_Points2").find(L"12.345"), std::wstring::npos);
    ASSERT_TRUE(texts.setLanguage(L"EN"));
    game.updateGameDisplay();
    EXPECT_NE(ingametestText(L"I_Points2").find(L"12,345"), std::wstring::npos);
    // Back to the language that the remaining texts of this test are written in.
    ASSERT_TRUE(texts.setLanguage(L"DE"));
    game.updateGameDisplay();

    auto* combo = dynamic_cast<Orvo::GUILabel*>(Orvo::GUISystem::getInstance()->findWindow(L"I_Combo"));
    ASSERT_NE(combo, nullptr);
    // Overwrites the label behind the display's back. Comparing the value alone would call it
    // unchanged and leave the foreign text standing, so the label's own content has to be looked
    // at too.
    combo->setText(L"something else");
    game.updateGameDisplay();
    EXPECT_EQ(ingametestText(L"I_Combo"), L"combo 0 next 4");

    // Wiring the GUI anew forgets every label: each display looks its text
    // up once, then rests again.
    game.connectGuiControls();
    const uint64_t beforeFirstFill = state.ingameTextLookups();
    game.updateGameDisplay();
    // The number of displays is measured here, not written down, and used again for the reload
    // below. A new display then needs no change in this test; the 5 is only a lower bound.
    const uint64_t displays = state.ingameTextLookups() - beforeFirstFill;
    EXPECT_GE(displays, 5u) << "points, second points, multiplier, combo and item displays";
    game.updateGameDisplay();
    EXPECT_EQ(state.ingameTextLookups(), beforeFirstFill + displays);

    // Loading texts again (the same language stays current) makes every
    // display look its text up again.
    Orvo::XMLNode again;
    ASSERT_TRUE(Orvo::loadConfigText(again, platform::os::utf8ToWide(ingametest::INGAME_TEXTS)));
    // Taken before the reload, so any lookup during the load itself would be counted as well and
    // break the equality below.
    const uint64_t beforeReload = state.ingameTextLookups();
    texts.loadTexts(again);
    // Rules out a change of language as the cause: the code is the same as before, and still every
    // display has to look its text up again.
    ASSERT_EQ(texts.getCurrentLanguageCode(), L"DE");
    game.updateGameDisplay();
    EXPECT_EQ(state.ingameTextLookups(), beforeReload + displays);
    EXPECT_EQ(ingametestText(L"I_Combo"), L"combo 0 next 4");
    game.updateGameDisplay();
    EXPECT_EQ(state.ingameTextLookups(), beforeReload + displays);
}

// The running time changes at every update but its display shows whole
// seconds: the text is formatted again only when the second shown changes
// (rounded as the format rounds, half to even), and follows a language whose
// text shows tenths at every tenth.
TEST_F(IngameStartGlTest, TheTimeDisplayFormatsItsTextOnlyWhenTheShownValueChanges) {
    const auto [game, stats] = startFirstStoryLevel();
    ASSERT_NE(stats, nullptr);
    Orvo::LanguageManager& texts = *Orvo::OrvoEngine::getInstance()->getLanguageManager();
    const Solitaire::SolitaireGame2TestAccess state{game};

    // The German text shows whole seconds, so 9.6 appears as 10.
    stats->time = 9.6;
    game.updateGameDisplay();
    EXPECT_EQ(ingametestText(L"I_Time"), L"Zeit: 10 s");
    const uint64_t settled = state.ingameTextLookups();
    // Covers the range that still shows 10, up to its edge: 10.5 is exactly half way and goes to
    // the even 10. Rounding halves upwards when deciding whether to format would cause a needless
    // lookup at this value.
    for (const double time : {9.7, 10.0, 10.25, 10.49, 10.5}) {
        stats->time = time;
        game.updateGameDisplay();
        EXPECT_EQ(ingametestText(L"I_Time"), L"Zeit: 10 s") << time;
    }
    EXPECT_EQ(state.ingameTextLookups(), settled) << "the second shown stayed 10";
    // Just past the half, so the second shown becomes 11 and exactly one lookup is due.
    stats->time = 10.51;
    game.updateGameDisplay();
    EXPECT_EQ(ingametestText(L"I_Time"), L"Zeit: 11 s");
    EXPECT_EQ(state.ingameTextLookups(), settled + 1);

    ASSERT_TRUE(texts.setLanguage(L"EN"));
    game.updateGameDisplay();
    // The time is still 10.51, now shown with one decimal as 10.5.
    EXPECT_EQ(ingametestText(L"I_Time"), L"Time: 10.5 s");
    // Both 10.51 and 10.58 round to the whole second 11. The text must still change from 10.5 to
    // 10.6, so what counts as the shown value has to follow the precision of the current
    // language's text.
    stats->time = 10.58;
    game.updateGameDisplay();
    EXPECT_EQ(ingametestText(L"I_Time"), L"Time: 10.6 s");
    ASSERT_TRUE(texts.setLanguage(L"DE"));
    game.updateGameDisplay();
    EXPECT_EQ(ingametestText(L"I_Time"), L"Zeit: 11 s");
}

// The value displays tell the table where their particles fly: the score,
// multiplier and combo points are the displays' centres on the screen (the
// second points display wins), the star-card point is the item display's
// centre carried among the cards.
TEST_F(IngameStartGlTest, TheValueDisplaysPlaceTheTablesParticlePoints) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Solitaire::Kartenmanager::getInstance()->gameFinished.disconnect(&game);
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"Frei", L"Klein", L"Standard"));
    ASSERT_EQ(game.startGame(false, false, L"", false, false), 1);
    // Works out the expected point from the window's own rectangle, so the test does not depend on
    // the layout. A missing window is reported and then gives the centre of a default rectangle
    // instead of a crash.
    auto centre = [this](const wchar_t* name) {
        Orvo::GUIWindow* window = find(name);
        EXPECT_NE(window, nullptr) << std::string(name, name + std::wcslen(name));
        const Orvo::FRect r = window ? window->getScreenRect() : Orvo::FRect();
        return platform::math::Vector2{(r.x_min + r.x_max) * 0.5f, (r.y_min + r.y_max) * 0.5f};
    };
    const Solitaire::TableStyleReactions& points = Solitaire::Kartenmanager::getInstance()->styleReactions;
    // Both points displays could supply this point; the expected one is the centre of I_Points2.
    EXPECT_EQ(points.scorePoint, centre(L"I_Points2"));
    EXPECT_EQ(points.multiplierPoint, centre(L"I_Multiplier"));
    EXPECT_EQ(points.comboPoint, centre(L"I_Combo"));
    // Two steps in this order: from the window into the render target, then through the camera to
    // where the cards are. The three points above stay in screen coordinates, so the two kinds
    // must not be mixed.
    EXPECT_EQ(points.starCardPoint,
              access().camera().tableToView(access().renderer().windowToTarget(centre(L"I_Item")), false));
    // Guards against a point that was never set, which the comparisons above would name only as a
    // mismatch.
    for (const platform::math::Vector2& placed :
         {points.scorePoint, points.multiplierPoint, points.comboPoint, points.starCardPoint})
        EXPECT_NE(placed, Solitaire::TableStyleReactions::UNPLACED);
}

TEST_F(IngameStartGlTest, TheCardTooltipFollowsTheMouseInFreeGamesOnly) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Orvo::GUIWindow* host = find(L"TMPWINDOW");
    ASSERT_NE(host, nullptr);
    // The host is placed 20 pixels left of and above the mouse, hence 480 and 380 in the checks
    // below.
    moveMouse(500, 400);

    access().storyMode() = false;
    game.onCardTooltip(L"Pik Dame", true);
    EXPECT_TRUE(access().cardTooltipShown());
    EXPECT_FLOAT_EQ(host->getScreenRect().x_min, 480.0f);
    EXPECT_FLOAT_EQ(host->getScreenRect().y_min, 380.0f);
    EXPECT_EQ(Orvo::GUISystem::getInstance()->getHoverWindow(), host);

    struct Case {
        const char* what;
        bool story;
        const wchar_t* text;
        bool show;
    };
    // Each row differs in one way from a call that shows the tooltip: the show flag, the text or
    // the kind of game.
    const Case hidden[] = {{"hidden", false, L"Pik Dame", false},
                           {"empty text", false, L"", true},
                           {"story game", true, L"Pik Dame", true}};
    for (const Case& c : hidden) {
        SCOPED_TRACE(c.what);
        // Shows the tooltip first, so that each row has something to hide. The story mode is set
        // only afterwards, since in a story game this call would show nothing.
        game.onCardTooltip(L"Pik Dame", true);
        access().storyMode() = c.story;
        game.onCardTooltip(c.text, c.show);
        EXPECT_FALSE(access().cardTooltipShown());
        // Hiding moves the host far off the screen. It must also stop being the hover window, or
        // it would go on counting as the window under the mouse.
        EXPECT_FLOAT_EQ(host->getScreenRect().x_min, -1000.0f);
        EXPECT_NE(Orvo::GUISystem::getInstance()->getHoverWindow(), host);
        // Puts the free game back, which the first call of the next row relies on.
        access().storyMode() = false;
    }
}

TEST_F(IngameStartGlTest, CombosRaiseTheBestComboAndCountEveryComboOfTwo) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Solitaire::AchivementManager& achievements = Solitaire::AchivementManager::getInstance();
    ASSERT_NE(achievements.find(L"MAX_COMBO"), nullptr);
    ASSERT_NE(achievements.find(L"COMBOS"), nullptr);
    struct Step {
        uint32_t combo;
        double best, combos;
    };
    // The best value is a running maximum: 3 stays through the smaller combos and rises to 5. The
    // other counter goes up each time the combo is exactly 2, so it moves at the second and fourth
    // step, while 3 and 5 leave it alone.
    const Step steps[] = {{3, 3, 0}, {2, 3, 1}, {1, 3, 1}, {2, 3, 2}, {5, 5, 2}, {0, 5, 2}};
    for (const Step& step : steps) {
        game.onComboChanged(step.combo);
        EXPECT_DOUBLE_EQ(achievements.find(L"MAX_COMBO")->getValue(), step.best) << step.combo;
        EXPECT_DOUBLE_EQ(achievements.find(L"COMBOS")->getValue(), step.combos) << step.combo;
    }
}

TEST_F(IngameStartGlTest, TheTipButtonIsDisabledWhileItsCooldownFillsIt) {
    Solitaire::SolitaireGame2& game = startGameObject();
    auto* tip = dynamic_cast<Orvo::GUIProgressBar*>(find(L"I_TIPP"));
    ASSERT_NE(tip, nullptr);
    Orvo::Interpolation<float, float>& cooldown = access().tipCooldown();
    // Using the tip has to do both at once: disable the button and set the cooldown back to 0,
    // from where the bar fills.
    game.onTipUsed();
    EXPECT_FALSE(tip->getOptions().enabled);
    EXPECT_FLOAT_EQ(cooldown.progress, 0.0f);

    cooldown.setProgress(0.5f);
    // The test plays the cooldown's part itself: it sets the progress and then calls the handler,
    // so no time has to pass.
    game.onTipCooldownChanged(cooldown);
    EXPECT_FLOAT_EQ(tip->getFraction(), 0.5f);
    EXPECT_LT(access().tipReminderTimer(), 5.0f) << "no reminder before the bar is full";
    cooldown.setProgress(1.0f);
    game.onTipCooldownChanged(cooldown);
    EXPECT_FLOAT_EQ(tip->getFraction(), 1.0f);
    // A full bar sets the reminder timer to a value from 5 to 10, so the test checks the range.
    // Half way the timer was still below 5, which tells the two cases apart.
    EXPECT_GE(access().tipReminderTimer(), 5.0f);
    EXPECT_LE(access().tipReminderTimer(), 10.0f);
    game.onTipCooldownEnded(cooldown);
    EXPECT_TRUE(tip->getOptions().enabled);
}

// The handler gets the tooltip's text by reference and may replace it. Left alone, the text stays
// as the GUI data defines it.
TEST_F(IngameStartGlTest, ThePointsTooltipNamesTheLevelsGoalsInStoryGamesOnly) {
    Solitaire::SolitaireGame2& game = startGameObject();
    Orvo::GUIWindow& points = *find(L"I_Points");
    Orvo::XMLNode paramNode;
    ASSERT_TRUE(Orvo::loadConfigText(paramNode, L"<TOOLTIP NAME=\"DEF\"/>"));
    Orvo::GUITooltipParam param(paramNode);
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0"));
    std::wstring text = L"wie definiert";
    // The story level stays selected while the mode says free game, so the first call shows that
    // the mode decides and not the selected variant.
    access().storyMode() = false;
    game.onPointsTooltip(points, param, text);
    EXPECT_EQ(text, L"wie definiert");
    access().storyMode() = true;
    game.onPointsTooltip(points, param, text);
    EXPECT_EQ(text, L"Gold 900, Silber 600, Bronze 300");
}

TEST_F(IngameStartGlTest, TheChapterStarBarsShowStoredAndCurrentStarsWithTheMedalMarks) {
    Solitaire::SolitaireGame2& game = startGameObject();
    ASSERT_TRUE(Solitaire::SolitaireManager::getInstance().selectVariant(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0"));
    Solitaire::Profil::Kapitel kapitel;
    // The chapter and its one level are built by hand, with stored and current stars differing, so
    // that a bar fed from the wrong field shows up.
    kapitel.result = 1;
    Solitaire::Profil::Level level;
    level.result = 2;
    level.bestStarsFound = 1;  // stored
    level.starsFound = 2;      // with the running game
    kapitel.levels.push_back(level);
    // Points the game at a local object. The pointer is set back to null at the end, because the
    // chapter is gone once the test returns.
    access().currentKapitel() = &kapitel;

    game.updateChapterStarBars();
    auto* current = dynamic_cast<Orvo::GUIProgressBar*>(find(L"I_PROGRESS_BAR"));
    auto* stored = dynamic_cast<Orvo::GUIProgressBar*>(find(L"I_PROGRESS_BAR2"));
    ASSERT_NE(current, nullptr);
    ASSERT_NE(stored, nullptr);
    EXPECT_FLOAT_EQ(current->getMaxValue(), 3.0f);
    EXPECT_FLOAT_EQ(stored->getMaxValue(), 3.0f);
    EXPECT_FLOAT_EQ(current->getValue(), 2.0f);
    EXPECT_FLOAT_EQ(stored->getValue(), 1.0f);
    // Each mark sits at 1 - threshold / total, centred on its own height.
    const std::pair<const wchar_t*, float> marks[] = {
        {L"I_PROGRESS_BRONZE", 1.0f - 1.0f / 3.0f - 0.05f},
        {L"I_PROGRESS_SILBER", 1.0f - 2.0f / 3.0f - 0.05f},
        {L"I_PROGRESS_GOLD", -0.05f},
    };
    // Half of a mark's own height is 0.05. Bronze at 1 of 3 stars gives 1 - 1/3 - 0.05 = 0.6167
    // and silver at 2 of 3 gives 0.2833; gold needs all 3, so 1 - 1 leaves only -0.05, a mark
    // centred on the bar's upper end.
    for (const auto& [name, y] : marks) EXPECT_NEAR(find(name)->getRectParams().position.y_rel, y, 1e-5f) << name;
    access().currentKapitel() = nullptr;
}

// ---------------------------------------------------------------- music

using IngameMusicGlTest = IngameGlTest;

TEST_F(IngameMusicGlTest, WithoutVolumeVariablesTheMp3FilesPlayInTurn) {
    media_test::TempFolder tones;
    const std::string tone = media_test::makeTone(tones, "mp3", 0.2);
    std::filesystem::create_directories(root() / "musik");
    for (const char* name : {"eins.mp3", "zwei.mp3", "drei.mp3"})
        std::filesystem::copy_file(tone, root() / "musik" / name);
    Solitaire::SolitaireGame2& game = startGameObject();
    // The sound description has no volume variables here, which is what selects playing from
    // files.
    ASSERT_FALSE(access().musicAvailable());

    std::vector<std::wstring> files;
    // The expected order is taken from the listing itself, so the test makes no assumption about
    // how the file system sorts the names.
    Orvo::listFiles(L"musik\\*.mp3", files, nullptr);
    ASSERT_EQ(files.size(), 3u);
    auto* globals = dynamic_cast<Solitaire::MyGlobals*>(Orvo::OrvoEngine::getInstance()->getUserGlobals());
    ASSERT_NE(globals, nullptr);
    // The end of loading started the first file; three switches later the
    // fourth start wraps round.
    for (size_t start = 0; start < 4; ++start) {
        if (start > 0) {
            // Moves to another kind before each switch: 1, 2 and then 0. The first round changes
            // nothing and looks at the file that loading has started.
            access().musicKind() = static_cast<int32_t>(start % 3);
            game.selectMusic(true);
        }
        ASSERT_NE(globals->getMusicPlayer(), nullptr);
        // The files expected are 0, 1, 2 and then 0 again.
        EXPECT_EQ(globals->getMusicPlayer()->getFileName(), files[start % 3]) << start;
        EXPECT_EQ(globals->getMusicPlayer()->getState(), Solitaire::MusicPlayer::STATE_PLAYING);
    }
    // The index counts every start and is not wrapped itself; only the choice of the file takes
    // the remainder.
    EXPECT_EQ(access().mp3TrackIndex(), 4u);

    // A story pause stops the player for good only through stopMusic.
    game.onStoryMusicPause();
    // Pausing keeps the player object, so the same piece can go on afterwards. stopMusic lets the
    // player go, and the globals then return null.
    EXPECT_EQ(globals->getMusicPlayer()->getState(), Solitaire::MusicPlayer::STATE_PAUSED);
    game.onStoryMusicResume();
    EXPECT_EQ(globals->getMusicPlayer()->getState(), Solitaire::MusicPlayer::STATE_PLAYING);
    game.stopMusic();
    EXPECT_EQ(globals->getMusicPlayer(), nullptr);
}

TEST_F(IngameMusicGlTest, WithTheFourVolumeVariablesButNoMusicBankNothingPlays) {
    // Must be written before startGameObject, since the variables decide while loading whether the
    // music comes from the sound bank or from files.
    write("data/Sounds/sounds.snd",
          "<SOUNDS><GLOBAL_VARIABLE NAME=\"IngameMusikVolume\" VAR_NAME=\"IngameMusikVolume\"/>"
          "<GLOBAL_VARIABLE NAME=\"AuswahlMusikVolume\" VAR_NAME=\"AuswahlMusikVolume\"/>"
          "<GLOBAL_VARIABLE NAME=\"MenuMusikVolume\" VAR_NAME=\"MenuMusikVolume\"/>"
          "<GLOBAL_VARIABLE NAME=\"STDMusikVolume\" VAR_NAME=\"STDMusikVolume\"/>"
          "<GLOBAL_VARIABLE NAME=\"StoryMusikVolume\" VAR_NAME=\"StoryMusikVolume\"/></SOUNDS>");
    media_test::TempFolder tones;
    std::filesystem::create_directories(root() / "musik");
    // A playable file is there on purpose: a missing player then shows that the sound-bank mode
    // ignores files, and not that there was nothing to play.
    std::filesystem::copy_file(media_test::makeTone(tones, "mp3", 0.2), root() / "musik" / "eins.mp3");
    Solitaire::SolitaireGame2& game = startGameObject();
    // Without a sound engine the variables do not exist, and there is nothing this test could
    // observe.
    if (Orvo::SoundInterface::existingInstance() == nullptr ||
        Orvo::SoundInterface::existingInstance()->getGlobalVariable(L"STDMusikVolume") == nullptr) {
        GTEST_SKIP() << "no sound engine here";
    }
    ASSERT_TRUE(access().musicAvailable());
    game.selectMusic(true);
    auto* globals = dynamic_cast<Solitaire::MyGlobals*>(Orvo::OrvoEngine::getInstance()->getUserGlobals());
    EXPECT_EQ(globals->getMusicPlayer(), nullptr) << "no MP3 file in sound-bank mode";
    EXPECT_EQ(access().menuMusicCue(), nullptr);
    EXPECT_EQ(access().fallbackMusicCue(), nullptr);

    // The STD channel fades in over one second, and out again on a pause.
    game.updateMusicFades(0.5f);
    EXPECT_NEAR(access().stdMusicFadeValue(), 50.0f, 0.01f);
    game.updateMusicFades(0.6f);
    EXPECT_FLOAT_EQ(access().stdMusicFadeValue(), 100.0f);
    // The value must arrive in the sound engine's variable, not only in the game's own fade.
    EXPECT_FLOAT_EQ(Orvo::SoundInterface::existingInstance()->getGlobalVariable(L"STDMusikVolume")->getValue(), 100.0f);
    game.onStoryMusicPause();
    game.updateMusicFades(1.0f);
    EXPECT_FLOAT_EQ(access().stdMusicFadeValue(), 0.0f);

    // A story cue without the music bank plays nothing; its channel still
    // fades in, and falls to 0 within a second of the stop.
    game.onStoryCuePlay(L"abenteuer");
    EXPECT_EQ(access().storyCue(), nullptr);
    // The fade works without a cue, so one full second takes the story channel from 0 to 100 even
    // though nothing plays.
    game.updateMusicFades(1.0f);
    EXPECT_FLOAT_EQ(access().storyMusicFadeValue(), 100.0f);
    game.onStoryCueStop();
    game.updateMusicFades(0.25f);
    EXPECT_NEAR(access().storyMusicFadeValue(), 75.0f, 0.01f);
    // Together with the 0.25 s before, which left 75, this makes one second and ends at exactly 0.
    game.updateMusicFades(0.75f);
    EXPECT_FLOAT_EQ(access().storyMusicFadeValue(), 0.0f);
    EXPECT_FLOAT_EQ(Orvo::SoundInterface::existingInstance()->getGlobalVariable(L"StoryMusikVolume")->getValue(), 0.0f);
}

// The volumes of "config.cfg" are read before the sound engine exists; the
// sounds take them once the game has loaded its sound description, without
// waiting for the options' sliders.
TEST_F(IngameMusicGlTest, TheSavedVolumesReachTheSoundsWhenTheyLoad) {
    // The configuration and both sound files have to exist before the game object starts, because
    // everything under test happens while it loads.
    writeConfig(
        "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS>"
        "<DISP_MODE RES_X=\"1024\" RES_Y=\"768\" REFRESH_RATE=\"0\"/><PRESENTER_PARAMS FULLSCREEN=\"0\"/>"
        "</D3DINITPARAMS></ENGINE_PARAMS>"
        "<API_PARAMS><VOLUME SOUNDVOLUME=\"30\" MUSICVOLUME=\"60\"/></API_PARAMS></MyEngineParams>");
    // The defaults of 100 differ from the saved 30 and 60, so the values checked at the end can
    // only come from the configuration.
    write("data/sounds/solitaire.sgs",
          "<GLOBAL_SETTINGS><VARIABLE NAME=\"SoundVolume\" VALUE=\"100\" MIN=\"0\" MAX=\"100\"/>"
          "<VARIABLE NAME=\"MusicVolume\" VALUE=\"100\" MIN=\"0\" MAX=\"100\"/></GLOBAL_SETTINGS>");
    write("data/Sounds/sounds.snd",
          "<SOUNDS><GLOBAL_VARIABLE NAME=\"SoundVolume\" VAR_NAME=\"SoundVolume\"/>"
          "<GLOBAL_VARIABLE NAME=\"MusicVolume\" VAR_NAME=\"MusicVolume\"/></SOUNDS>");
    startGameObject();
    Orvo::SoundInterface* sound = Orvo::SoundInterface::existingInstance();
    if (sound == nullptr || sound->getGlobalVariable(L"SoundVolume") == nullptr) GTEST_SKIP() << "no sound engine here";
    auto* globals = dynamic_cast<Solitaire::MyGlobals*>(Orvo::OrvoEngine::getInstance()->getUserGlobals());
    ASSERT_NE(globals, nullptr);
    // Checked first, so that a failure to read the configuration is not mistaken for a failure to
    // hand the volumes on.
    ASSERT_FLOAT_EQ(globals->getSoundVolume(), 30.0f);
    EXPECT_FLOAT_EQ(sound->getGlobalVariable(L"SoundVolume")->getValue(), 30.0f);
    EXPECT_FLOAT_EQ(sound->getGlobalVariable(L"MusicVolume")->getValue(), 60.0f);
}

}  // namespace
