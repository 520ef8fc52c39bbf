// A scene object's sounds on a loopback sound engine: a cue played at the
// object, moved with it, dropped when it ends, stopped with the object.
#include <gtest/gtest.h>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/sound/playing_sound_cue.h"
#include "engine/runtime/sound/sound_banks.h"
#include "engine/runtime/sound/sound_interface.h"
#include "engine/scene/base_objekt.h"
#include "testing/loopback_sound.h"

namespace {

using namespace Orvo;
using platform::math::Vector3;

const char* const SETTINGS = R"(<GLOBAL_SETTINGS>
  <VARIABLE NAME="SoundVolume" VALUE="1"/>
  <CATEGORY NAME="Effects" VARIABLE="SoundVolume"><POINT VALUE="0" GAIN="0"/><POINT VALUE="1" GAIN="1"/></CATEGORY>
</GLOBAL_SETTINGS>)";

const wchar_t* const DESCRIPTION =
    LR"(<SOUNDS DEFAULT_SOUNDBANK="Effects">
  <SOUND_BANK NAME="Effects" UPDATE_TICKS="0"><FILE FILENAME="effects.ssb"/></SOUND_BANK>
  <WAVE_BANK NAME="Waves"><FILE FILENAME="waves.swb"/></WAVE_BANK>
</SOUNDS>)";

class Glocke : public BaseObjekt {
public:
    using BaseObjekt::BaseObjekt;
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
};

class ObjektSoundTest : public audio_test::LoopbackSoundTest {
protected:
    ObjektSoundTest() : LoopbackSoundTest("orvo_scene_sound") {}

    void SetUp() override {
        LoopbackSoundTest::SetUp();
        params.init3D = true;
        startLoopback(SETTINGS, DESCRIPTION);
    }
};

TEST_F(ObjektSoundTest, CuesPlayAtTheObjectFollowItAndEndWithIt) {
    XMLNode description;
    ASSERT_TRUE(loadConfigText(description,
                               LR"(<OBJEKT NAME="Glocke">
        <BASE_DATA><POSITION X="2" Z="3"></POSITION></BASE_DATA>
        <SOUNDS><SOUND NAME="klang" SOUNDBANK="Effects" CUE_NAME="LOOP"></SOUND>
                <SOUND NAME="kurz" SOUNDBANK="Effects" CUE_NAME="BLIP"></SOUND>
                <SOUND NAME="stumm" SOUNDBANK="Fehlt" CUE_NAME="LOOP"></SOUND></SOUNDS></OBJEKT>)"));
    auto* glocke = new Glocke(description, nullptr);
    const BaseObjekt::PlayableSound& klang = *glocke->getSounds()[0];
    const BaseObjekt::PlayableSound& kurz = *glocke->getSounds()[1];

    Ref<PlayingSoundCue> loop = glocke->playSound(L"klang", glocke);
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(loop->isStopped());
    EXPECT_EQ(klang.getPlayingCount(), 1u);
    auto* positioned = static_cast<Playing3DSoundCue*>(loop.get());
    EXPECT_EQ(positioned->getPosition(), Vector3(2, 0, 3));
    // The cues follow the object.
    glocke->setPosition({5, 0, 0});
    glocke->updateSoundPositions();
    EXPECT_EQ(positioned->getPosition(), Vector3(5, 0, 0));
    // An unknown bank plays nothing.
    EXPECT_EQ(glocke->playSound(L"stumm", nullptr), nullptr);

    // A short cue leaves the sound's list when it ends.
    Ref<PlayingSoundCue> blip = glocke->playSound(L"kurz", nullptr);
    ASSERT_NE(blip, nullptr);
    blip.reset();
    EXPECT_EQ(kurz.getPlayingCount(), 1u);
    render(0.2);
    sound->update();
    EXPECT_EQ(kurz.getPlayingCount(), 0u);
    EXPECT_FALSE(loop->isStopped());

    // The object going away stops the cues it still plays.
    glocke->release();
    EXPECT_TRUE(loop->isStopped());
}

}  // namespace
