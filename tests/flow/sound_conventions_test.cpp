// The click sound, soundcontrol and the self-hiding message panel.
#include <gtest/gtest.h>

#include "content/sounds/sounds.h"
#include "flow/clicksound.h"
#include "flow/errorpanel.h"
#include "flow/soundcontrol.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/scene.h"
#include "progress/alldata.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Builds small scenes by hand to test the click sound, the two sound switches and the message
// panel that hides itself, without booting the game. A test passes a builder to open(), runs a
// counted number of frames of known length, and reads the audio sources, the listener volume or
// the panel. The listener volume outlives a scene, so it is put back to 1 after each test.
struct SoundSceneTest : testing::EngineTest {
    void afterEngine() override { AudioListener::setVolume(1); }
    // The builder has run by the time this returns, so it may fill in locals by reference. The
    // name "t" is registered anew at each call, which lets one test open several scenes in turn.
    Scene& open(std::function<void(Scene&)> build) {
        engine->scenes().registerScene("t", std::move(build));
        engine->scenes().openNow("t");
        return engine->scene();
    }
};

TEST_F(SoundSceneTest, ClickPlaysTheSoundObjectsSecondSourceFromTheStart) {
    open([](Scene& s) { makeSoundObject(s, false); });
    AudioSource* click = soundObjectSource(1);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->clip, sounds::click());
    // Three frames of 0.01 s put the clock at 0.03, the start time expected below. After one more
    // frame the second click must move it to 0.04 and not let the first play on.
    frames(3, 0.01f);
    playClickSound();
    EXPECT_TRUE(click->isPlaying());
    EXPECT_NEAR(click->startedAt, 0.03, 1e-6);
    frames(1, 0.01f);
    playClickSound();  // again: from the start
    EXPECT_NEAR(click->startedAt, 0.04, 1e-6);
    EXPECT_EQ(click->playCount, 2);
    for (int i : {0, 2, 3, 4}) EXPECT_EQ(soundObjectSource(i)->playCount, 0) << i;
}

TEST_F(SoundSceneTest, ClickWithoutASoundObjectOrItsSecondSourceDoesNothing) {
    GameObject* g = nullptr;
    open([&](Scene& s) {
        g = &s.createObject("speaker");
        g->setTag("sound");
        g->addComponent<AudioSource>().clip = sounds::click();
    });
    playClickSound();  // only index 0 exists
    EXPECT_EQ(g->getComponent<AudioSource>()->playCount, 0);
    // Without the tag the object is no longer found at all, which is the second way for the click
    // to have nothing to play.
    g->setTag("Untagged");
    playClickSound();
    EXPECT_EQ(soundObjectSource(1), nullptr);
}

// soundcontrol with each setting of the two switches.
TEST_F(SoundSceneTest, SoundControlAppliesBothSwitchesWhenItsSceneStarts) {
    struct Case {
        bool backsound, gamesound;
    };
    for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        AudioListener::setVolume(c.gamesound ? 0.0f : 1.0f);  // the opposite, to see it change
        open([&](Scene& s) {
            auto& record = s.createObject("alldata").addComponent<alldata>();
            record.backsound = c.backsound;
            record.gamesound = c.gamesound;
            makeSoundObject(s, true);
        });
        ASSERT_NE(alldata::Instance, nullptr);
        // Set before the first frame, because that is when soundcontrol reads the record.
        alldata::Instance->backsound = c.backsound;  // the save file's values may have come in on awake
        alldata::Instance->gamesound = c.gamesound;
        frames(1);
        EXPECT_EQ(soundObjectSource(0)->isPlaying(), c.backsound);
        EXPECT_EQ(AudioListener::volume(), c.gamesound ? 1.0f : 0.0f);
        EXPECT_EQ(soundObjectSource(0)->clip, sounds::music());
        EXPECT_TRUE(soundObjectSource(0)->loop);
    }
}

TEST_F(SoundSceneTest, SoundControlWithoutARecordDoesNothing) {
    // Half volume is neither of the two values soundcontrol sets, so a change in either direction
    // would be seen.
    AudioListener::setVolume(0.5f);
    open([](Scene& s) { makeSoundObject(s, true); });
    ASSERT_EQ(alldata::Instance, nullptr);
    frames(2);
    EXPECT_FALSE(soundObjectSource(0)->isPlaying());
    EXPECT_EQ(AudioListener::volume(), 0.5f);
}

// Frames of a quarter second: exact in binary, so the 4 s boundary is exact.
struct ErrorPanelTest : SoundSceneTest {
    GameObject* panel = nullptr;
    errorpanel* script = nullptr;
    // The panel is hidden while the scene is still being built, so no shown time has been counted
    // when a test begins.
    void SetUp() override {
        open([this](Scene& s) {
            panel = &s.createObject("errorpanel");
            script = &panel->addComponent<errorpanel>();
            panel->setActive(false);
        });
    }
    void quarter(int n = 1) { frames(n, 0.25f); }
};

TEST_F(ErrorPanelTest, HiddenInTheFirstFrameAfterFourSeconds) {
    // Three frames while hidden, to show that the count begins with the showing and not with the
    // scene.
    quarter(3);
    panel->setActive(true);  // shown at t
    // 16 frames of 0.25 s make exactly 4.0, and the panel hides only beyond that. The 17th frame
    // reaches 4.25, hides it and sets the count back to 0.
    quarter(16);             // t + 4: not yet past
    EXPECT_TRUE(panel->activeSelf());
    quarter();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(script->shownFor(), 0);
    quarter(40);  // hidden: it counts nothing
    EXPECT_EQ(script->shownFor(), 0);
}

TEST_F(ErrorPanelTest, ShowingAgainWhileShownKeepsTheSameMoment) {
    panel->setActive(true);
    quarter(12);  // t + 3
    // Showing a panel that is already shown must not restart the count: 12 and 4 quarters make 4.0
    // s, and the next frame hides it. After a restart it would stand at only 1.25 s and remain
    // visible.
    panel->setActive(true);
    quarter(4);
    EXPECT_TRUE(panel->activeSelf());
    quarter();
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(ErrorPanelTest, HiddenByOtherMeansKeepsItsCountAndHidesSoonerNextTime) {
    panel->setActive(true);
    quarter(10);  // 2.5 s
    panel->setActive(false);
    // Five seconds pass while hidden and add nothing, so the count stays at 2.5.
    quarter(20);
    EXPECT_EQ(script->shownFor(), 2.5f);
    panel->setActive(true);
    // Six quarters add 1.5 to the 2.5 kept from before, giving 4.0, which is still shown. One more
    // frame makes 4.25 and hides the panel, after only 1.75 s of this second showing.
    quarter(6);  // 4.0 in all
    EXPECT_TRUE(panel->activeSelf());
    quarter();
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace mivrel
