// The options panel of the main menu and the sound switches, on the real
// start-up, loading and main-menu scenes.
#include <gtest/gtest.h>

#include <vector>

#include "content/game_content.h"
#include "flow/clicksound.h"
#include "flow/options.h"
#include "game_test_support.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_components.h"
#include "progress/alldata.h"
#include "progress/saveandload.h"

namespace mivrel {
namespace {

// Drives the options panel on the booted main menu and follows each sound switch from its toggle
// to the record in alldata, then to what is heard and to the save file. A toggle changes the
// record at once, but music and listener volume follow only when a scene next starts, and the file
// changes only with the OK button. Tests therefore reload the menu and run two frames, one to
// switch scenes and one for the new menu's start. Pointers from opts() are fetched again after
// such a reload.
struct OptionsTest : testing::GameTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        ASSERT_TRUE(until([this] { return opts() != nullptr; }, 20)) << "the main menu has no options panel";
        frame();  // past the menu's first frame: start() has run
    }
    // The listener's volume is shared by the whole program, not held by the engine, so a test that
    // silenced it would otherwise leave later tests silent.
    void afterEngine() override { AudioListener::setVolume(1); }
    options* opts() { return engine->scene().findObjectOfType<options>(); }
    AudioSource* music() { return soundObjectSource(0); }
    AudioSource* clickSource() { return soundObjectSource(1); }

    // Clicks the middle of an object's rect, as a finger would.
    void tap(GameObject& g) {
        // Looks the object up in the canvas as laid out now, presses and releases at its centre,
        // then runs one frame that handles both. An object without a rect in the layout fails the
        // test instead of passing quietly.
        for (const UiElement& e : layoutCanvas(engine->scenes(), 1280, 720))
            if (e.object == &g) {
                float x = (e.screen.x0 + e.screen.x1) / 2, y = (e.screen.y0 + e.screen.y1) / 2;
                input().pointerDown(0, x, y);
                input().pointerUp(0, x, y);
                frame();
                return;
            }
        ADD_FAILURE() << g.name() << " is not on the screen";
    }
};

TEST_F(OptionsTest, TogglesShowTheRecordAndThePanelOpensAndCloses) {
    options* o = opts();
    ASSERT_TRUE(o && o->backsound && o->gamesound && o->optionspanel);
    EXPECT_TRUE(o->backsound->isOn());
    EXPECT_TRUE(o->gamesound->isOn());
    EXPECT_FALSE(o->optionspanel->activeSelf());
    EXPECT_TRUE(music()->isPlaying());
    int clicks = clickSource()->playCount;
    o->optionclick();
    EXPECT_TRUE(o->optionspanel->activeSelf());
    o->optionclick();
    EXPECT_FALSE(o->optionspanel->activeSelf());
    EXPECT_EQ(clickSource()->playCount, clicks + 2);
}

TEST_F(OptionsTest, MusicOffAndOkReopensTheMenuWithoutMusicAndSavesTheChoice) {
    opts()->optionclick();
    Toggle* musicToggle = opts()->backsound;
    tap(musicToggle->gameObject());
    EXPECT_FALSE(musicToggle->isOn());
    EXPECT_FALSE(alldata::Instance->backsound);
    EXPECT_TRUE(music()->isPlaying());  // heard differently only from the next scene start

    GameObject* ok = nullptr;
    std::vector<Transform*> under{&opts()->optionspanel->transform()};
    // Walks the panel's tree with a stack and takes the first object that has a Button as the OK
    // button. Another Button added to the panel could be found before it.
    while (!under.empty() && !ok) {
        Transform* t = under.back();
        under.pop_back();
        if (t->gameObject().getComponent<Button>()) ok = &t->gameObject();
        for (Transform* c : t->children()) under.push_back(c);
    }
    ASSERT_TRUE(ok);
    tap(*ok);  // the menu reloads at the end of this frame
    // The frame inside tap() ended with the new menu opened. This one is its first, in which the
    // music is started or left off.
    frame();
    ASSERT_EQ(engine->scenes().activeSceneName(), "mainmenu");
    ASSERT_NE(music(), nullptr);
    EXPECT_FALSE(music()->isPlaying());
    EXPECT_FALSE(opts()->backsound->isOn());
    auto saved = saveandload::load();
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->backsound);
    EXPECT_TRUE(saved->gamesound);
}

TEST_F(OptionsTest, GameSoundOffSilencesFromTheNextSceneStart) {
    opts()->gamesound->setIsOn(false);  // as the player's click does: fires toggleclick(1)
    EXPECT_FALSE(alldata::Instance->gamesound);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    frame();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    // Until here the volume has stayed at 1 although the record says off. The reload is what
    // applies it, and the same steps further down bring the sound back.
    engine->scenes().loadScene("mainmenu");
    frame();
    frame();
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    opts()->gamesound->setIsOn(true);
    engine->scenes().loadScene("mainmenu");
    frame();
    frame();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(OptionsTest, ToggleClickOfAnotherIndexOnlyClicks) {
    options* o = opts();
    // The second argument keeps the toggle from reporting its change, so both toggles now say off
    // while the record still says on. Any copying from toggle to record will show.
    o->backsound->setIsOn(false, false);  // toggles differ from the record
    o->gamesound->setIsOn(false, false);
    int clicks = clickSource()->playCount;
    o->toggleclick(2);
    o->toggleclick(-1);
    EXPECT_TRUE(alldata::Instance->backsound);
    EXPECT_TRUE(alldata::Instance->gamesound);
    EXPECT_EQ(clickSource()->playCount, clicks + 2);
    EXPECT_TRUE(clickSource()->isPlaying());
    // Index 0 copies the music toggle alone. The game sound toggle is off as well, yet its record
    // stays on.
    o->toggleclick(0);
    EXPECT_FALSE(alldata::Instance->backsound);
    EXPECT_TRUE(alldata::Instance->gamesound);
}

TEST_F(OptionsTest, LeavingWithoutOkKeepsTheChangeUnsavedInMemory) {
    opts()->backsound->setIsOn(false);
    EXPECT_FALSE(alldata::Instance->backsound);
    auto before = saveandload::load();
    // Without a save file the music counts as on. The same fallback is used after the reload, so
    // the comparison holds with or without a file.
    bool savedMusic = before ? before->backsound : true;
    engine->scenes().loadScene("mainmenu");
    frame();
    frame();
    EXPECT_FALSE(music()->isPlaying());  // heard from the next scene start on
    auto after = saveandload::load();
    EXPECT_EQ(after ? after->backsound : true, savedMusic);
}

}  // namespace
}  // namespace mivrel
