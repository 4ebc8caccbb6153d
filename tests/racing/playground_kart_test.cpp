// The playground's go-kart on the simple wheel controller: the switch moves
// the camera and the controls to it and back, it drives on its wheels, and
// its sounds play by index.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "canvas_test_support.h"
#include "content/game_content.h"
#include "content/playground_kart.h"
#include "driving/CarUserControl.h"
#include "driving/SimpleCarController.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input_system.h"
#include "platform/physics/rigidbody.h"
#include "test_support.h"

namespace mivrel {
namespace {

struct KartTest : ::testing::Test, testing::EngineFixture {
    InputSystem& in = engine->input();
    VehicleSwitch* vehicles = nullptr;
    SimpleCarController* kart = nullptr;
    CarUserControl* car = nullptr;

    void SetUp() override {
        registerGameScenes(engine->scenes());
        engine->scenes().openNow("playground");
        run(20);
        vehicles = engine->scene().findObjectOfType<VehicleSwitch>();
        kart = engine->scene().findObjectOfType<SimpleCarController>();
        car = engine->scene().findObjectOfType<CarUserControl>();
        ASSERT_TRUE(vehicles && kart && car);
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            in.beginFrame(engine->scenes(), 1280, 720);
            engine->frame(0.02f);
        }
    }
    void tap(int key) {
        in.keyDown(key);
        run(1);
        in.keyUp(key);
        run(1);
    }
    AudioSource* sound(size_t i) { return kart->gameObject().getComponents<AudioSource>().at(i); }
    static float speed(Component& c) { return c.gameObject().getComponent<Rigidbody>()->velocity().length(); }
};

TEST_F(KartTest, TheSwitchTakesCameraAndControlsToTheKartAndBack) {
    SmoothLookAtMain* cam = engine->scene().findObjectOfType<SmoothLookAtMain>();
    ASSERT_EQ(cam->target, &car->transform());
    tap(SDLK_k);
    EXPECT_TRUE(vehicles->onKart());
    EXPECT_EQ(cam->target, &kart->transform());

    const Vec3 carAt = car->transform().position();
    in.keyDown(SDLK_UP);
    run(100);
    EXPECT_EQ(kart->pedal(), 1);
    EXPECT_GT(speed(*kart), 4);                                       // torque straight onto its rear wheels
    EXPECT_LT((car->transform().position() - carAt).length(), 0.1f);  // the car stays put
    EXPECT_TRUE(sound(2)->isPlaying());                               // the engine while the pedal is held
    in.keyDown(SDLK_RIGHT);
    run(2);
    EXPECT_TRUE(sound(0)->isPlaying());  // steering
    in.keyUp(SDLK_RIGHT);
    in.keyUp(SDLK_UP);
    run(2);
    EXPECT_FALSE(sound(0)->isPlaying());
    EXPECT_FALSE(sound(2)->isPlaying());

    // Back on the car: the kart lets go and the car takes the pedal.
    in.keyDown(SDLK_UP);
    run(1);
    tap(SDLK_k);
    EXPECT_FALSE(vehicles->onKart());
    EXPECT_EQ(kart->pedal(), 0);
    in.keyUp(SDLK_UP);
    in.keyDown(SDLK_UP);
    run(50);
    EXPECT_EQ(car->pedal(), 1);
    EXPECT_GT(speed(*car), 3);
}

TEST_F(KartTest, TheHudButtonSwitchesToo) {
    testing::clickOn(engine->scenes(), testing::named(engine->scene(), "vehicle"), 1280, 720, [this] { run(1); });
    EXPECT_TRUE(vehicles->onKart());
}

}  // namespace
}  // namespace mivrel
